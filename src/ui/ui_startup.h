// The GUI's share of the application: the presentation step's host rule and the buttons a
// scripted click may press (the layout pass and the GUI frame have their own files).
#pragma once
#include <vector>

#include "platform/frame_loop.h"
#include "ui/layout_pass.h"

struct Game;
// Outside phase 0 nothing more happens here; a dedicated host that draws nothing leaves the
// intro for phase 2 at once. The intro video itself is not in this build: phase 0 stays.
void scr_StartupPresentationStep(Game& g);
// The listed buttons (none under the start-up's progress screen; width 0 is hidden), labels as
// drawn, rectangles in window pixels at `pixelsPerUnit`; appended to `out`.
void uiVisibleButtons(const Game& g, double pixelsPerUnit, std::vector<VisibleButton>& out);
