// The full-window overlays drawn last in a frame: the galaxy options help and the victory
// panel (the tutorial pop-up has its own file).
#pragma once

struct Game;
struct GuiFrame;
struct VictoryGeometry;

// The victory panel and buttons for a window of this size.
VictoryGeometry victoryGeometryFor(double guiWidth, double guiHeight);

// Frame steps.
bool galaxyOptionsHelpDraw(const GuiFrame& f);
bool victoryOverlayDraw(const GuiFrame& f);
