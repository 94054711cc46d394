// What a click on the map means: the hit test over the known stars, the drafting state's use
// of the hit (fleet source, destination inspection and confirmation, purchase location, plain
// selection), and manual routes clicked star by star.
#pragma once

struct Game;
struct obj_ClientController;

// The star the footer shows and the I key opens: the selected star, but the inspected one
// while a fleet is being planned from (move menu, target choice, route-edit selection) or
// when no star is selected. 0 for none.
int clientDisplayedStar(const obj_ClientController& c);

// The star id a GUI point hits (the nearest candidate, the lower index on a tie), 0 for none.
int clientStarAtPoint(Game& g, double x, double y);
// The star's GUI position under the current camera.
void clientStarGuiPosition(Game& g, int starIndex, double& x, double& y);

// "SelectStar": true when the click selected, inspected or queued.
bool scr_SelectStar(Game& g, double x, double y);
// "BeginManualRoute": true when a manual route was started.
bool scr_BeginManualRoute(Game& g);
// The next star of the manual route; true when it was added.
bool scr_ManualRouteStar(Game& g, int starId);
// "CommitManualRoute".
void clientCommitManualRoute(Game& g);
