// The pre-game panels' text kit: the heading, fitted lines and wrapped paragraphs at the
// panel's margins, and the height a paragraph takes, which layouts keep buttons clear of.
#pragma once
#include <string_view>

struct Game;
struct GuiFrame;

// Places below the panel's top, shared by the layouts and the drawing.
inline constexpr double kPanelHeadingY = 12;
inline constexpr double kPanelFirstLineY = 40;
// Successive lines, and the lines of a paragraph, advance by this much.
inline constexpr double kPanelLineStep = 18;

// The height of the paragraph wrapped to the panel less 32 in the body font; one line where
// nothing measures.
double panelParagraphHeight(Game& g, std::string_view text);

// Text 16 in from the panel's left edge, fitted or wrapped to its width less 32, in white.
// Every `y` is measured from the panel's top.
struct PanelText {
    const GuiFrame& f;
    double left() const;
    double width() const;
    // The heading in the heading font, one line 12 below the panel's top.
    void heading(std::string_view text) const;
    // One line in font `role`, shrunk to the width.
    void line(double y, std::string_view text, int role) const;
    // The text wrapped at word boundaries in font `role`, one line every 18 units whatever the
    // font's own line height; the y below its last line (y itself for no text).
    double paragraph(double y, std::string_view text, int role = 1) const;
};
