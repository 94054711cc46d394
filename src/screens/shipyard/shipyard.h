// The shipyard (reader kind 11): the designer of the current Era's custom ship, with its
// build rules, its geometry, input and drawing, and the race's scene picture behind it.
#pragma once
#include <array>
#include <utility>
#include <vector>

#include "platform/frame_loop.h"
#include "ui/ui_controller.h"

struct Game;
struct GuiFrame;

// Movement, hit points, defence, attack, cards.
using ShipyardStats = std::array<int, 5>;

// What prepare would leave in place, computed without changing anything, so that the drawing
// (which may not change state) shows exactly what the input edits.
struct ShipyardPreview {
    bool ready = false;
    int raceId = 0;
    int era = 0;
    ShipyardStats assigned{1, 1, 1, 1, 1};
};
ShipyardPreview shipyardPreview(const Game& g);

// True when a design can be edited; loads the design when the race, Era or turn changed, and
// looks for the race's scene picture once per race.
bool scr_ShipyardPrepare(Game& g);
// The geometry fields from the GUI size and menu size.
void scr_ShipyardGeometry(Game& g);
ShipyardGeometry shipyardGeometryOf(const Game& g);
// The least and most point total of an Era (any value beyond 1 to 4 takes Era 5's band).
std::pair<int, int> scr_ShipyardPointRange(int era);
int scr_ShipyardPointTotal(const ShipyardStats& stats);
// Whether raising (+1) or lowering (-1) one stat keeps the design within the Era's rules; the
// band's least is left to the submission, so editing may pass through lower totals.
bool scr_ShipyardCanAdjust(const Game& g, int stat, int step);
// The whole screen, drawn in place of the reader panel.
void scr_DrawShipyard(const GuiFrame& f);
// The stat controls as a script sees them: "-" and "+" per row, each also named by its stat
// ("HP +"), in window pixels at `pixelsPerUnit`.
void scr_ShipyardVisibleButtons(const Game& g, double pixelsPerUnit,
                                std::vector<VisibleButton>& out);
// The frame's input while the shipyard shows; always consumed (true).
bool scr_ShipyardInput(Game& g);
// Frees the scene picture and forgets its race, so the next visit looks for it again.
void scr_ShipyardReleaseScene(Game& g);
