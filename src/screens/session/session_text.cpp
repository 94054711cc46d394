/*
 * Measures and draws the text of the pre-game panels. The measuring function and the paragraph
 * drawing wrap with the same font role and the same width, so the height given to the layout
 * matches the lines that appear; a change to one has to be made in both.
 */
#include "screens/session/session_text.h"

#include <algorithm>

#include "game.h"
#include "screens/gui_frame.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};

double span(double panelWidth) {
    // The floor of 1 keeps the width positive: a panel 20 wide gives 1, not -12.
    return std::max(1.0, panelWidth - 32);
}

// Sets font, colour, alpha and alignment together, so no text depends on what was drawn before it.
void prepare(const GuiFrame& f, int role) {
    scr_UIFont(f.g, f.d, role);
    f.d.setColour(kWhite);
    f.d.setAlpha(1);
    f.d.setAlign(HAlign::Left, VAlign::Top);
}

}  // namespace

double sessionParagraphHeight(Game& g, std::string_view text) {
    Drawing* d = g.platform.drawing();
    if (d == nullptr) return kSessionParagraphLine;
    scr_UIFont(g, *d, 1);
    const std::string w = uiWrapText(*d, text, span(g.UIController.PanelWidth));
    // Two line breaks mean three lines, so 54 units.
    return kSessionParagraphLine * static_cast<double>(1 + std::count(w.begin(), w.end(), '\n'));
}

void sessionHeading(const GuiFrame& f, std::string_view text) {
    prepare(f, 3);
    scr_DrawTextFitLine(f.d, f.v.PanelX + 16, f.v.PanelY + kSessionHeadingY, text,
                        span(f.v.PanelWidth));
}

void sessionLine(const GuiFrame& f, double y, std::string_view text) {
    prepare(f, 0);
    scr_DrawTextFitLine(f.d, f.v.PanelX + 16, f.v.PanelY + y, text, span(f.v.PanelWidth));
}

void sessionParagraph(const GuiFrame& f, double y, std::string_view text) {
    prepare(f, 1);
    const std::string w = uiWrapText(f.d, text, span(f.v.PanelWidth));
    // One line at a time so that every line keeps the 18-unit pitch the layout counted.
    size_t start = 0, line = 0;
    // The comparison includes the end of the text, so an empty text or a trailing break still
    // takes a line, just as the height counts it.
    while (start <= w.size()) {
        size_t end = w.find('\n', start);
        if (end == std::string::npos) end = w.size();
        f.d.drawText(f.v.PanelX + 16, f.v.PanelY + y + kSessionParagraphLine * double(line),
                     std::string_view(w).substr(start, end - start));
        start = end + 1;
        ++line;
    }
}
