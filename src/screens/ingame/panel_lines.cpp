#include "screens/ingame/panel_lines.h"

#include <algorithm>

#include "game.h"
#include "screens/gui_frame.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr double kHeadingY = 12;
constexpr double kLineStep = 22;

}  // namespace

PanelLines::PanelLines(const GuiFrame& f, double x, double y, double width)
    : f_(f), x_(x + 16), y_(y + kHeadingY), width_(std::max(1.0, width)) {}

PanelLines::PanelLines(const GuiFrame& f)
    : PanelLines(f, f.v.PanelX, f.v.PanelY, f.v.PanelWidth - 32) {}

void PanelLines::heading(std::string_view text) {
    scr_UIFont(f_.g, f_.d, 3);
    f_.d.setColour(kPanelTextColour);
    f_.d.setAlpha(1);
    f_.d.setAlign(HAlign::Left, VAlign::Top);
    scr_DrawTextFitLine(f_.d, x_, y_, text, width_);
    lines_ = 1;
}

void PanelLines::line(std::string_view text, Rgb colour) {
    scr_UIFont(f_.g, f_.d, 1);
    f_.d.setColour(colour);
    f_.d.setAlpha(1);
    f_.d.setAlign(HAlign::Left, VAlign::Top);
    scr_DrawTextFitLine(f_.d, x_, y_ + kLineStep * lines_, text, width_);
    ++lines_;
}
