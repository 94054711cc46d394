// Drawing of the combat replay viewer over the screens.
#pragma once
#include <cstdint>

#include "platform/drawing.h"

struct Game;

// The whole viewer for this frame; nothing while it is not loaded.
void scr_CombatReplayDraw(const Game& g, Drawing& d);
// Draws the dense-mode fleet image afresh; false when no surface could be made.
bool scr_CombatReplaySurfaceRebuild(const Game& g, Drawing& d);
void scr_CombatReplayVolleyDraw(const Game& g, Drawing& d);
void scr_CombatReplayArcDraw(const Game& g, Drawing& d);
double scr_CombatReplayArcHash(int64_t n);
void scr_CombatReplayArcStroke(Drawing& d, double x1, double y1, double x2, double y2, int64_t seed,
                               double width, double growth);
void scr_CombatReplayArcBranch(Drawing& d, double x1, double y1, double x2, double y2, int64_t seed,
                               int depth, int maxDepth, double width, double growth);
