// The GUI's share of the application: the presentation step's host rule (the layout pass and
// the GUI frame have their own files).
#pragma once
#include "ui/layout_pass.h"

struct Game;
// Outside phase 0 nothing more happens here; a dedicated host that draws nothing leaves the
// intro for phase 2 at once. The intro video itself is not in this build: phase 0 stays.
void scr_StartupPresentationStep(Game& g);
