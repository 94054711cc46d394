#include "screens/ingame/panel_lines.h"

#include <algorithm>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/reader/reader_geometry.h"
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

// The reader's quick buttons are drawn after the panels, in the column's top right corner
// (large menus make them reach down past the panel's top): a line that would run under one of
// them ends 8 before it instead.
double PanelLines::widthAt(double top, double height) const {
    const Game& g = f_.g;
    const obj_ClientController& c = g.ClientController;
    if (f_.v.ReaderKind != 0 || c.CheatMenuOpen) return width_;
    const ReaderQuickRects q = readerQuickRectsFor(g.UIController);
    double width = width_;
    auto avoid = [&](double x, double y) {
        if (x > x_ && x < x_ + width && top < y + q.height && top + height > y)
            width = std::max(1.0, x - 8 - x_);
    };
    avoid(q.menuX, q.menuY);
    if (c.SelectedStarID > 0 || c.PlanningInspectStarID > 0) avoid(q.inventoryX, q.inventoryY);
    return width;
}

void PanelLines::heading(std::string_view text) {
    scr_UIFont(f_.g, f_.d, 3);
    f_.d.setColour(kPanelTextColour);
    f_.d.setAlpha(1);
    f_.d.setAlign(HAlign::Left, VAlign::Top);
    scr_DrawTextFitLine(f_.d, x_, y_, text, widthAt(y_, f_.d.textHeight(text)));
    lines_ = 1;
}

void PanelLines::line(std::string_view text, Rgb colour) {
    scr_UIFont(f_.g, f_.d, 1);
    f_.d.setColour(colour);
    f_.d.setAlpha(1);
    f_.d.setAlign(HAlign::Left, VAlign::Top);
    const double y = y_ + kLineStep * lines_;
    scr_DrawTextFitLine(f_.d, x_, y, text, widthAt(y, f_.d.textHeight(text)));
    ++lines_;
}
