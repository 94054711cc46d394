// The GUI's share of the application: the layout and the draw.
#pragma once
#include <cstdint>

struct Game;
// Pixels per GUI unit for a window: min(w/640, h/360, max(1, min(w/1280, h/720))).
double uiGuiScale(double width, double height);
// The sum of the lower layers' screen revisions: it moves whenever what a screen shows may have.
uint64_t uiScreenRevision(const Game& g);
// Runs the layout pass again when it is due (a command just changed a screen), so later input
// of the same frame hit-tests the new list.
void uiRelayoutIfDue(Game& g);
// True when the screens' state moved past what the last layout pass saw (`revision` sums the
// lower layers' screen revisions) or the window changed size.
bool uiLayoutDue(Game& g, uint64_t revision);
// The layout pass for `revision`: the GUI geometry follows the window.
void scr_UpdateLayout(Game& g, uint64_t revision);
// The GUI draw event: the galaxy start-up's progress screen, else the intro or the title,
// else the button list.
void uiGuiDraw(Game& g);
