// The buttons a scripted click may press (the layout pass, the GUI frame and the start-up
// presentation have their own files).
#pragma once
#include <vector>

#include "platform/frame_loop.h"
#include "ui/layout_pass.h"

struct Game;
// The listed buttons (none under the start-up's progress screen; width 0 is hidden), labels as
// drawn, rectangles in window pixels at `pixelsPerUnit`; appended to `out`.
void uiVisibleButtons(const Game& g, double pixelsPerUnit, std::vector<VisibleButton>& out);
