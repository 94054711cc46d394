// The client's route planner: shortest routes under a route mode, planning of move rows on the
// mirror, their completeness test, and the column alignment of a combat group's routes.
#pragma once
#include <vector>

#include "sim/order_row.h"

struct Game;

// Which stars a route may enter (see scr_FindMoveRoute).
struct RouteMode {
    static constexpr int Own = 0;             // the mover's stars; destination the mover's
    static constexpr int OwnReversed = 1;     // the same, neighbours taken last to first
    static constexpr int Any = 2;             // every star (development mode's test route)
    static constexpr int Combat = 3;          // own and unowned stars, and the destination
    static constexpr int Interdimension = 4;  // every star (race 13's combat move)
};
inline constexpr int kInterdimensionalRaceID = 13;

// A route array [n, first, ..., last]; [0] is no route. `units` is taken for the callers'
// sake and not consulted.
std::vector<int> scr_FindMoveRoute(int ownerId, int sourceId, int targetId, int count,
                                   const std::vector<int>& linkCounts,
                                   const std::vector<std::vector<int>>& links,
                                   const std::vector<int>& owners, const std::vector<int>& units,
                                   int mode);

// Plans fields 3 to 19 of the first `count` rows (move rows of the local seat) on the
// client's mirror. A route longer than 16 stars keeps its true length in field 3.
void scr_PlanMoveBatch(Game& g, OrderRow* rows, int count, int mode);
// One scratch row from source to destination, planned.
OrderRow clientPlanMove(Game& g, int sourceId, int targetId, int quantity, int mode);

// A stored route of length 2 to 16 from the row's source to its destination, no star 0.
bool scr_PlannedMoveRouteComplete(const OrderRow* rows, int row);

// Merges the routes (each [n, s1, ..., sn]) into one column sequence [L, c1, ..., cL] of
// which every route is a subsequence.
std::vector<int> scr_AlignCombatRoutes(const std::vector<std::vector<int>>& routes, int count);

// A queued row's route as every reader takes it: the count held to 2..16 and the stars up to
// the first id outside 1..starCount, as [n, s1, ..., sn]; [0] when nothing usable is left.
std::vector<int> clientRowRoute(const OrderRow& row, int starCount);
