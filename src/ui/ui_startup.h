// The buttons and map stars a scripted click may press (the layout pass, the GUI frame and the
// start-up presentation have their own files).
#pragma once
#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "ui/layout_pass.h"

struct Game;
// The listed buttons (none under the start-up's progress screen; width 0 is hidden), labels as
// drawn, rectangles in window pixels at `pixelsPerUnit`; appended to `out`.
void uiVisibleButtons(const Game& g, double pixelsPerUnit, std::vector<VisibleButton>& out);

// The window point (at `pixelsPerUnit`) of the map star a scripted click names: "own" is the
// lowest star holding the local player's ships, "near" the known star nearest that one (the
// lower index on a tie), else the known star whose formatted location is `which`. False off
// the playing map or when that star lies outside the map's viewport.
bool uiScriptStarPoint(Game& g, const std::string& which, double pixelsPerUnit, double& x,
                       double& y);
