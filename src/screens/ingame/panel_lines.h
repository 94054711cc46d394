// The in-game panels' text kit: a heading and the lines below it, each one line fitted to the
// column and never wrapped.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/drawing.h"

struct Game;
struct GuiFrame;

// The panels' plain text colour, and the amber of their warnings.
inline constexpr Rgb kPanelTextColour{255, 255, 255};
inline constexpr Rgb kPanelWarningColour{255, 190, 90};

// Where a line of the body font too long for `width` would shrink under the least readable
// size, the cut (a blank near its middle) it breaks at onto the next row; npos to fit it whole.
size_t panelLineBreak(const Game& g, Drawing& d, std::string_view text, double width);

// Writes top to bottom from (x, y): the heading 12 below y, then a line every 22 units.
class PanelLines {
  public:
    PanelLines(const GuiFrame& f, double x, double y, double width);
    // Starts at the panel origin, fitted to the panel width less 32.
    explicit PanelLines(const GuiFrame& f);
    void heading(std::string_view text);
    void line(std::string_view text, Rgb colour = kPanelTextColour);

  private:
    // The width left to a line from `top`, `height` high, by what is drawn over the panel.
    double widthAt(double top, double height) const;
    void drawRow(std::string_view text, double y, double k) const;

    const GuiFrame& f_;
    double x_, y_, width_;
    int lines_ = 0;
};
