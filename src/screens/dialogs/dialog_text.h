// The text kit the dialog panels share: the heading, fitted lines and wrapped paragraphs at
// the panel's margins.
#pragma once
#include <string>
#include <string_view>

struct GuiFrame;
class Drawing;

// Panels draw 16 in from the panel's left edge, lines fitted to its width less 32.
struct PanelText {
    const GuiFrame& f;
    double left() const;
    double width() const;
    // The heading in the heading font, 12 below the panel's top; white from here on.
    void heading(std::string_view text) const;
    // One line in the current font, shrunk to the width.
    void line(double y, std::string_view text) const;
    // The text wrapped at word boundaries, 18 per line; returns the y below its last line.
    double paragraph(double y, std::string_view text) const;
};

// The longest tail of the text that fits the width (whole UTF-8 characters).
std::string dialogTailThatFits(Drawing& d, std::string_view text, double width);
