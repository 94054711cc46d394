// NPC known routes: the one breadth-first route search over a seat's NPC view, and its finders.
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

// Which stars a route may use, the one thing the searches differ in. Combat: from the source
// through the seat's stars and seen stars of nobody's where nothing would fight, into stars
// known and seen now, the seat's own or the target. Move: the seat's own stars only.
enum class NPCRouteRule { Combat, Move };

// The search every route finder runs, the recon probe's too, once its own checks pass: from
// star index `source` to `target` within `range` jumps (1 to 15) under the rule. True with the
// route in NPCPlanRouteAR (kNPCMaxRouteStars + 1 entries); false leaving that as it was.
bool npcSearchRoute(obj_SimulationController& c, NPCRouteRule rule, int source, int target,
                    int range);

// Sizes the finders' scratch tables (NPCRouteDistanceAR, NPCRoutePreviousAR, NPCRouteQueueAR) to
// the view's stars. A search that borrows them sets every distance it wrote back to -1.
void npcRouteScratchReady(obj_SimulationController& c);
