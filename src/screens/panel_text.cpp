/*
 * Lays out and draws panel text in white, with measuring and drawing sharing one width rule and
 * one line step. A layout can therefore ask for a paragraph's height first and place its controls
 * before the text is drawn.
 */
#include "screens/panel_text.h"

#include <algorithm>
#include <string>

#include "game.h"
#include "screens/gui_frame.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr double kInset = 16;

// Takes the inset off both sides, with a floor of 1 so wrapping and fitting never get a zero or
// negative width: 300 gives 268, 20 gives 1.
double span(double panelWidth) {
    return std::max(1.0, panelWidth - 2 * kInset);
}

void prepare(const GuiFrame& f, int role) {
    scr_UIFont(f.g, f.d, role);
    f.d.setColour(kWhite);
    f.d.setAlpha(1);
    f.d.setAlign(HAlign::Left, VAlign::Top);
}

}  // namespace

double panelParagraphHeight(Game& g, std::string_view text) {
    Drawing* d = g.platform.drawing();
    if (d == nullptr) return kPanelLineStep;
    scr_UIFont(g, *d, 1);
    // Font 1 is also the default role of PanelText::paragraph; a paragraph drawn in another role
    // may wrap differently from this count.
    const std::string w = uiWrapText(*d, text, span(g.UIController.PanelWidth));
    return kPanelLineStep * static_cast<double>(1 + std::count(w.begin(), w.end(), '\n'));
}

double PanelText::left() const {
    return f.v.PanelX + kInset;
}

double PanelText::width() const {
    return span(f.v.PanelWidth);
}

void PanelText::heading(std::string_view text) const {
    prepare(f, 3);
    scr_DrawTextFitLine(f.d, left(), f.v.PanelY + kPanelHeadingY, text, width());
}

void PanelText::line(double y, std::string_view text, int role) const {
    prepare(f, role);
    scr_DrawTextFitLine(f.d, left(), f.v.PanelY + y, text, width());
}

double PanelText::paragraph(double y, std::string_view text, int role) const {
    if (text.empty()) return y;
    prepare(f, role);
    const std::string w = uiWrapText(f.d, text, width());
    // One line at a time, so every line keeps the pitch that the layouts counted.
    size_t start = 0;
    double at = y;
    // The `<=` keeps the empty line after a trailing break, matching the breaks-plus-one count in
    // panelParagraphHeight. Without a break, end is w.size() and start passes it, ending the loop.
    while (start <= w.size()) {
        size_t end = w.find('\n', start);
        if (end == std::string::npos) end = w.size();
        f.d.drawText(left(), f.v.PanelY + at, std::string_view(w).substr(start, end - start));
        at += kPanelLineStep;
        start = end + 1;
    }
    return at;
}
