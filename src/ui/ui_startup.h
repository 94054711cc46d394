// The GUI's share of the application: its seams, the presentation step's host rule, the draw.
#pragma once

struct Game;

// Sets the application's GUI seams to this layer's operations; before scr_ApplicationCreate.
void registerUiSeams(Game& g);
// Outside phase 0 nothing more happens here; a dedicated host that draws nothing leaves the
// intro for phase 2 at once. The intro video itself is not in this build: phase 0 stays.
void scr_StartupPresentationStep(Game& g);
// Pixels per GUI unit for a window: min(w/640, h/360, max(1, min(w/1280, h/720))).
double uiGuiScale(double width, double height);
// The GUI draw event: the galaxy start-up's progress screen, else the button list.
void uiGuiDraw(Game& g);
