/*
 * Writes a heading and body lines down a panel column, shrinking each text to the width left and
 * splitting a line over two rows when shrinking would make it too small to read. A row counter
 * carries the position: the heading sets it to 1 and each line advances it by the rows it used, so
 * calls must come in screen order with the heading first.
 */
#include "screens/ingame/panel_lines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/reader/reader_geometry.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr double kHeadingY = 12;
constexpr double kLineStep = 22;
// No line is drawn under this many window pixels.
constexpr double kLeastPixels = 11;

}  // namespace

// Selects the body font on `d` before measuring and leaves it selected.
size_t panelLineBreak(const Game& g, Drawing& d, std::string_view text, double width) {
    scr_UIFont(g, d, 1);
    const std::string shown = uiDisplayText(text);
    // The smallest allowed scale. At font size 22 and GUI scale 1 it is 11 / 22 = 0.5: a text 500
    // wide fits whole in 300 (0.6) but is broken in 200 (0.4).
    const double least = kLeastPixels / (uiFontSize(g, 1) * d.guiScale());
    if (std::max(1.0, width) / std::max(1.0, d.textWidth(shown)) >= least ||
        shown.find('\n') != std::string::npos)
        return std::string::npos;
    size_t cut = std::string::npos;
    const double middle = double(shown.size()) / 2;
    // Keeps the blank nearest the middle, the earlier one on a tie. "one two three" has its middle
    // at 6.5 and blanks at 3 and 7, so it is cut at 7. Without a blank the result stays npos and
    // the line is shrunk whole.
    for (size_t i = shown.find(' '); i != std::string::npos; i = shown.find(' ', i + 1))
        if (cut == std::string::npos ||
            std::abs(double(i) - middle) < std::abs(double(cut) - middle))
            cut = i;
    return cut;
}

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
        // Only a button whose left edge lies inside the line and whose height overlaps it shortens
        // the line.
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
    // Assigned, not added: rows are counted from the heading, which takes the first.
    lines_ = 1;
}

void PanelLines::drawRow(std::string_view text, double y, double k) const {
    f_.d.drawText(x_, y, text, k, k);
}

void PanelLines::line(std::string_view text, Rgb colour) {
    scr_UIFont(f_.g, f_.d, 1);
    f_.d.setColour(colour);
    f_.d.setAlpha(1);
    f_.d.setAlign(HAlign::Left, VAlign::Top);
    const double y = y_ + kLineStep * lines_;
    const double h = f_.d.textHeight(text);
    double width = widthAt(y, h);
    // The break is judged on the full column width; the room lost to quick buttons only affects
    // the scale.
    const size_t cut = panelLineBreak(f_.g, f_.d, text, width_);
    if (cut != std::string::npos) {
        // Each half on its own row, both at one size.
        const std::string shown = uiDisplayText(text);
        const std::string first = shown.substr(0, cut), second = shown.substr(cut + 1);
        width = std::min(width, widthAt(y + kLineStep, h));
        const double widest = std::max(f_.d.textWidth(first), f_.d.textWidth(second));
        const double k = std::min(1.0, width / std::max(1.0, widest));
        drawRow(first, y, k);
        drawRow(second, y + kLineStep, k);
        // Both rows are counted, or the next line would be written over the second half.
        lines_ += 2;
        return;
    }
    scr_DrawTextFitLine(f_.d, x_, y, text, width);
    ++lines_;
}
