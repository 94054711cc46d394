// NPC known routes: breadth-first route finders over the stars and links of a seat's NPC view.
#pragma once

struct Game;
struct obj_SimulationController;

// The most stars a planned route holds (15 jumps).
inline constexpr int kNPCMaxRouteStars = 16;

// A route for an attack from star index `source` to `target` for ship row `shipRow`: through
// the seat's own stars and seen, unowned stars where nothing would fight, to a target seen
// now, within the ships' movement. True with the route in NPCPlanRouteAR ([0] the number of
// stars, then star ids from source to target); false with an empty route.
bool scr_NPCFindKnownCombatRoute(Game& g, int source, int target, int shipRow);

// A route for an ordinary move between two different stars of the seat, over its own stars
// only, within the ships' movement capped at 15 jumps. Result as for the combat route.
bool scr_NPCFindKnownMoveRoute(Game& g, int source, int target, int shipRow);

// Sizes the finders' scratch tables (NPCRouteDistanceAR, NPCRoutePreviousAR, NPCRouteQueueAR) to
// the view's stars. A search that borrows them sets every distance it wrote back to -1.
void npcRouteScratchReady(obj_SimulationController& c);
