// The full-window overlays drawn last in a frame: the galaxy options help and the victory
// panel (the tutorial pop-up has its own file).
#pragma once
#include <vector>

#include "platform/frame_loop.h"

struct Game;
struct GuiFrame;
struct VictoryGeometry;

// The victory panel and buttons for a window of this size.
VictoryGeometry victoryGeometryFor(double guiWidth, double guiHeight);

// The victory panel stands over the frame: the seat has won and its final report is not open.
bool victoryOverlayShows(const Game& g);
// The layout pass's last step: while the victory panel stands, its two buttons are the whole
// list, at the rectangles it draws them in (its layer takes every tap before what lies under).
void victoryLayout(Game& g);

// Frame steps.
bool galaxyOptionsHelpDraw(const GuiFrame& f);
// While the galaxy options help shows, its "Close [Esc]" is the only button a tap can reach
// (any tap closes it): that one goes to `out`, scaled by k, and the result is true.
bool galaxyOptionsHelpVisibleButtons(const Game& g, double k, std::vector<VisibleButton>& out);
bool victoryOverlayDraw(const GuiFrame& f);
