// The GUI's share of the application: the presentation step's host rule and the draw (the
// layout pass has its own file).
#pragma once
#include "ui/layout_pass.h"

struct Game;
// Outside phase 0 nothing more happens here; a dedicated host that draws nothing leaves the
// intro for phase 2 at once. The intro video itself is not in this build: phase 0 stays.
void scr_StartupPresentationStep(Game& g);
// The GUI draw event: the galaxy start-up's progress screen, else the button list.
void uiGuiDraw(Game& g);
