/*
 * Draws a panel's heading, lines and wrapped paragraphs within its side margins, and shortens text
 * to the tail that fits. heading() sets colour, alignment and font; line() and paragraph() set
 * none, so they draw with whatever is current.
 */
#include "screens/dialogs/dialog_text.h"

#include <algorithm>

#include "game.h"
#include "screens/gui_frame.h"
#include "text/utf8.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {
constexpr Rgb kWhite{255, 255, 255};
constexpr double kParagraphLine = 18;
}  // namespace

double PanelText::left() const {
    return f.v.PanelX + 16;
}

double PanelText::width() const {
    // Takes off a margin of 16 on both sides, but stays at least 1 on a very narrow panel.
    return std::max(1.0, f.v.PanelWidth - 32);
}

void PanelText::heading(std::string_view text) const {
    f.d.setColour(kWhite);
    f.d.setAlpha(1);
    f.d.setAlign(HAlign::Left, VAlign::Top);
    scr_UIFont(f.g, f.d, 3);
    scr_DrawTextFitLine(f.d, left(), f.v.PanelY + 12, text, width());
}

void PanelText::line(double y, std::string_view text) const {
    scr_DrawTextFitLine(f.d, left(), y, text, width());
}

double PanelText::paragraph(double y, std::string_view text) const {
    if (text.empty()) return y;
    const std::string wrapped = uiWrapText(f.d, text, width());
    f.d.drawText(left(), y, wrapped);
    // Two breaks make three lines, so the result is y + 54.
    return y + kParagraphLine * double(1 + std::count(wrapped.begin(), wrapped.end(), '\n'));
}

std::string dialogTailThatFits(Drawing& d, std::string_view text, double width) {
    size_t start = 0;
    while (start < text.size() && d.textWidth(text.substr(start)) > width) {
        // Drops one whole UTF-8 character, so the tail never starts inside one.
        ++start;
        while (start < text.size() && utf8Continuation(text[start])) ++start;
    }
    return std::string(text.substr(start));
}
