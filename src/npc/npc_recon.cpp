// NPC recon probes and their replacement hulls.
#include "npc/npc_recon.h"

#include <vector>

#include "game.h"
#include "npc/npc_plan_state.h"
#include "npc/npc_purchase_rules.h"
#include "npc/npc_routes.h"
#include "npc/npc_threat.h"
#include "sim/purchases.h"
#include "sim/ship_stats.h"

namespace {

// Starting value for the cheapest-hull searches, meant to lie above any real ship cost.
constexpr int kNoCost = 1000000000;

// The range test comes first, so callers may pass -1, as scr_NPCReconSupply does through
// scr_NPCReconDistances when a target has no border star.
bool ownStar(const obj_SimulationController& c, int s) {
    return s >= 0 && s < c.NPCStarCount && c.NPCOwnerAR[s] == c.NPCPlayerID;
}

int shipMovement(const Game& g, int t) {
    return scr_WorldShipStat(g, g.SimulationController.NPCPlayerID, t, ShipStatID::MOV);
}

// The published cost, used to rank hulls against each other. Affordability and payment go through
// npcShipPurchasePrice instead, which may charge a different amount.
int shipCost(const Game& g, int t) {
    return scr_WorldShipCost(g, g.SimulationController.NPCPlayerID, t);
}

// The home star would keep its required defence without this ship.
bool homeKeepsDefense(const obj_SimulationController& c, int s, int t) {
    // Stars other than home may be stripped freely. At home, a friendly defence of 50 with 40
    // required can't spare a ship worth 12, since 38 would remain.
    return s != c.NPCHomeStar ||
           c.NPCFriendlyDefenseAR[s] - npcDefensePower(c, s, t) >= c.NPCRequiredDefenseAR[s];
}

// The four arrays run in parallel and grow together, so one index describes a row in all of them.
// The returned index stays valid for the whole plan because rows are switched off, not erased.
int addReconRow(obj_SimulationController& c, const OrderRow& row, const char* purpose, int target) {
    c.NPCReconOrderAR.push_back(row);
    c.NPCReconOrderPurposeAR.emplace_back(purpose);
    c.NPCReconOrderTargetAR.push_back(target);
    c.NPCReconOrderActiveAR.push_back(true);
    return c.NPCReconOrderCount++;
}

// Returns the lowest-numbered own star linked to the target, or -1 when none is.
int borderOf(const obj_SimulationController& c, int target) {
    for (int s = 0; s < c.NPCStarCount; ++s) {
        if (!ownStar(c, s)) continue;
        for (int o : c.NPCLinksAR[s])
            if (o == target) return s;
    }
    return -1;
}

}  // namespace

void npcReconBegin(Game& g) {
    obj_SimulationController& c = g.SimulationController;
    const size_t n = static_cast<size_t>(std::max(0, c.NPCStarCount));
    c.NPCReconOrderAR.clear();
    c.NPCReconOrderPurposeAR.clear();
    c.NPCReconOrderTargetAR.clear();
    c.NPCReconOrderActiveAR.clear();
    c.NPCReconOrderCount = 0;
    c.NPCReconProbeCount = 0;
    // The per-star arrays are refilled at the current star count, so nothing from the previous
    // plan survives. The budget and group seed are not touched here; scr_NPCReconPlan sets them.
    c.NPCReconStatusAR.assign(n, "NOT_APPLICABLE");
    c.NPCReconSupplyStatusAR.assign(n, "NOT_REQUESTED");
    c.NPCReconProbeRowAR.assign(n, -1);
    c.NPCReconProbeShipAR.assign(n, -1);
    c.NPCReconBorderAR.assign(n, -1);
    c.NPCReconSupplyDistanceAR.assign(n, -1);
    c.NPCReconSupplyReservedAR.resize(c.NPCStarCount, c.NPCShipTypeCount, 0);
}

bool scr_NPCReconRoute(Game& g, int source, int target, int t) {
    obj_SimulationController& c = g.SimulationController;
    // Clearing the route before any test is what leaves it empty on every refusal below.
    c.NPCPlanRouteAR.assign(kNPCMaxRouteStars + 1, 0);
    const int P = c.NPCPlayerID;
    // The readiness and range tests must precede the table reads later in this condition. The
    // target has to be known and held by another player; an owner of 0 or less is refused.
    if (!npcPlanStateReady(c) || source < 0 || source >= c.NPCStarCount || target < 0 ||
        target >= c.NPCStarCount || source == target || t < 0 || t >= c.NPCShipTypeCount ||
        !ownStar(c, source) || !c.NPCKnownAR[target] || c.NPCOwnerAR[target] <= 0 ||
        c.NPCOwnerAR[target] == P)
        return false;
    // Movement is looked up for this star and ship type together, then held to the longest route
    // the array has room for.
    const int reach = std::min(kNPCMaxRouteStars - 1, c.NPCMovementAR.get(source, t, 0));
    if (reach < 1) return false;
    // A probe goes where an attack would: the combat search, from an own star to a seen target.
    return npcSearchRoute(c, NPCRouteRule::Combat, source, target, reach);
}

bool scr_NPCReconReleaseProbe(Game& g, int target) {
    obj_SimulationController& c = g.SimulationController;
    if (!npcPlanStateReady(c) || target < 0 || target >= c.NPCStarCount) return false;
    const int row = c.NPCReconProbeRowAR[target];
    // The active flag makes a second release of the same probe fail, so its ship can't be credited
    // twice.
    if (row < 0 || row >= c.NPCReconOrderCount || !c.NPCReconOrderActiveAR[row]) return false;
    // Order rows number stars from 1, hence the step back to an index.
    const int source = static_cast<int>(c.NPCReconOrderAR[row][kOrderSource]) - 1;
    const int t = c.NPCReconProbeShipAR[target];
    c.NPCPlanFreeShipAR(source, t) += 1;
    npcArriveShips(c, source, source, t, 1);
    // The row stays in place, switched off, so row indexes held for other targets remain right and
    // npcReconRestoreProbe can switch it on again.
    c.NPCReconOrderActiveAR[row] = false;
    --c.NPCReconProbeCount;
    c.NPCReconStatusAR[target] = "FULL_ATTACK";
    return true;
}

// Undoes a successful scr_NPCReconReleaseProbe for the same target and checks nothing itself:
// without a recorded probe, the row index would be -1. The caller must copy the old status before
// the release, because the release overwrites that entry with "FULL_ATTACK".
void npcReconRestoreProbe(Game& g, int target, const std::string& status) {
    obj_SimulationController& c = g.SimulationController;
    const int row = c.NPCReconProbeRowAR[target];
    const int source = static_cast<int>(c.NPCReconOrderAR[row][kOrderSource]) - 1;
    npcCommitShips(c, source, c.NPCReconProbeShipAR[target], 1);
    c.NPCReconOrderActiveAR[row] = true;
    ++c.NPCReconProbeCount;
    c.NPCReconStatusAR[target] = status;
}

Resumable<bool> scr_NPCReconDistances(Game& g, int border) {
    obj_SimulationController& c = g.SimulationController;
    // This array is shared and rewritten by each call, so the distances describe only the latest
    // border star.
    std::vector<int>& dist = c.NPCReconSupplyDistanceAR;
    dist.assign(static_cast<size_t>(std::max(0, c.NPCStarCount)), -1);
    // The array is already filled with -1 at this point, so a failed call leaves every star marked
    // as unreached.
    if (!npcPlanViewReady(c) || !ownStar(c, border)) co_return false;
    std::vector<int> queue;
    queue.reserve(dist.size());
    dist[border] = 0;
    queue.push_back(border);
    // The loop goes by index because the queue grows while it is being read.
    for (size_t head = 0; head < queue.size(); ++head) {
        co_await scr_ServerWorkBudget(g);
        const int at = queue[head];
        for (int o : c.NPCLinksAR[at]) {
            if (!ownStar(c, o) || !c.NPCKnownAR[o] || dist[o] >= 0) continue;
            dist[o] = dist[at] + 1;
            queue.push_back(o);
        }
    }
    co_return true;
}

Resumable<bool> scr_NPCReconSupply(Game& g, int target, int capacity) {
    obj_SimulationController& c = g.SimulationController;
    if (!npcPlanStateReady(c) || target < 0 || target >= c.NPCStarCount) co_return false;
    const int types = c.NPCShipTypeCount;
    // Each stage writes its failure reason before trying, so an early return leaves the right
    // status behind.
    c.NPCReconSupplyStatusAR[target] = "NO_BORDER";
    const int border = c.NPCReconBorderAR[target];
    const bool reached = co_await scr_NPCReconDistances(g, border);
    if (!reached) co_return false;
    const std::vector<int>& dist = c.NPCReconSupplyDistanceAR;

    for (int t = 0; t < types; ++t) {
        if (shipMovement(g, t) < 1) continue;
        // Reservations keep one hull from being promised to two targets. With 2 hulls of a type
        // here and 1 reserved, one more target can be served; after that the type is passed over.
        if (c.NPCPlanShipCountAR(border, t) <= c.NPCReconSupplyReservedAR(border, t)) continue;
        c.NPCReconSupplyReservedAR(border, t) += 1;
        c.NPCReconSupplyStatusAR[target] = "BORDER_STOCK";
        co_return true;
    }
    c.NPCReconSupplyStatusAR[target] = "QUEUE_LIMIT";
    // Border stock needs no order row, so the row limit matters only from here on.
    if (c.NPCReconOrderCount >= capacity) co_return false;

    // A hull from behind the border, moved to the star nearest the border it can reach.
    int bestCost = kNoCost, bestDist = c.NPCStarCount + 1;
    int stageFrom = -1, stageTo = -1, stageShip = -1;
    std::vector<int> stageRoute;
    for (int s = 0; s < c.NPCStarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        // Skips the border star itself, at distance 0, and stars not linked to it through the
        // seat's known stars, at -1.
        if (dist[s] <= 0) continue;
        for (int t = 0; t < types; ++t) {
            if (c.NPCPlanFreeShipAR(s, t) <= c.NPCReconSupplyReservedAR(s, t)) continue;
            const int cost = shipCost(g, t);
            // Equal cost stays in the running, because a ship of the same price may get nearer to
            // the border.
            if (cost > bestCost || !homeKeepsDefense(c, s, t)) continue;
            for (int d = 0; d < c.NPCStarCount; ++d) {
                // Only a star strictly nearer the border than the source is a useful destination.
                if (dist[d] < 0 || dist[d] >= dist[s]) continue;
                if (cost == bestCost && dist[d] >= bestDist) continue;
                // The route search is the last test, after the plain comparisons. It leaves its
                // result in NPCPlanRouteAR, which the next search overwrites, so the best route is
                // copied out below.
                if (!scr_NPCFindKnownMoveRoute(g, s, d, t)) continue;
                bestCost = cost;
                bestDist = dist[d];
                stageFrom = s;
                stageTo = d;
                stageShip = t;
                stageRoute = c.NPCPlanRouteAR;
            }
        }
    }
    if (stageFrom >= 0) {
        const int t = stageShip;
        addReconRow(c, npcRouteRow(stageRoute, 1, g.WorldState.ShipTypeIDAR[t], false, 0),
                    "PROBE_STAGE", target);
        // The hull is taken from its source and added at its destination, so later searches see it
        // where it will be.
        npcCommitShips(c, stageFrom, t, 1);
        npcArriveShips(c, stageFrom, stageTo, t, 1);
        // The reservation is made at the destination; without it the next target could count the
        // same hull as free stock.
        c.NPCReconSupplyReservedAR(stageTo, t) += 1;
        c.NPCReconSupplyStatusAR[target] = "STAGED";
        co_return true;
    }

    // A hull bought at a yard linked to the border through the seat's stars.
    const obj_WorldState& w = g.WorldState;
    // The purchase search starts afresh; keeping the staging values would compare yards with
    // hulls.
    bestCost = kNoCost;
    bestDist = c.NPCStarCount + 1;
    int yard = -1, yardShip = -1;
    for (int y = 0; y < c.NPCStarCount; ++y) {
        co_await scr_ServerWorkBudget(g);
        // The border star may itself be the yard, since its distance is 0.
        if (dist[y] < 0 || !c.NPCStructureAR.get(y, kStructureShipyard, false)) continue;
        for (int t = 0; t < types; ++t) {
            if (w.ShipEraAR[t] != c.NPCEra || shipMovement(g, t) < 1) continue;
            if (!scr_NPCCanAfford(g, npcShipPurchasePrice(g, t), c.NPCReconPlannedBudget)) continue;
            const int cost = shipCost(g, t);
            // The cheapest hull wins, and at equal cost the yard nearer the border.
            if (cost > bestCost || (cost == bestCost && dist[y] >= bestDist)) continue;
            bestCost = cost;
            bestDist = dist[y];
            yard = y;
            yardShip = t;
        }
    }
    c.NPCReconSupplyStatusAR[target] = "NO_HULL_OR_AFFORDABLE_YARD";
    if (yard < 0) co_return false;
    // The payment may come out of scrap, in which case the recon budget returns unchanged. The
    // quantity and mode it sets are read just below, before another purchase can replace them.
    c.NPCReconPlannedBudget =
        scr_NPCPayPurchase(g, npcShipPurchasePrice(g, yardShip), 1, c.NPCReconPlannedBudget);
    if (c.NPCPurchaseQuantity < 1) co_return false;
    addReconRow(c,
                npcPurchaseRow(yard + 1, c.NPCPurchaseQuantity, w.ShipTypeIDAR[yardShip],
                               c.NPCPurchasePaymentMode),
                "PROBE_REPLACEMENT", target);
    npcAddBoughtShips(g, yard, yardShip, c.NPCPurchaseQuantity);
    // The bought hull belongs to this target, so it is reserved at the yard at once.
    c.NPCReconSupplyReservedAR(yard, yardShip) += 1;
    c.NPCReconSupplyStatusAR[target] = "PURCHASED";
    co_return true;
}

Resumable<bool> scr_NPCReconPlan(Game& g, int budget, int capacity, int groupSeed) {
    obj_SimulationController& c = g.SimulationController;
    // Both values are stored before the first refusal, so a planner that reads them back after a
    // false result gets its own numbers.
    c.NPCReconPlannedBudget = budget;
    c.NPCReconGroupSeed = groupSeed;
    const int home = c.NPCHomeStar;
    if (!npcPlanStateReady(c) || !ownStar(c, home) || c.NPCDefenseGapAR[home] > 0) co_return false;
    const int stars = c.NPCStarCount, types = c.NPCShipTypeCount;
    const obj_WorldState& w = g.WorldState;

    for (int target = 0; target < stars; ++target) {
        co_await scr_ServerWorkBudget(g);
        if (!c.NPCProbeRequiredAR[target]) continue;
        // A target already due to be captured needs no probe, and the second pass skips it by this
        // status.
        if (c.NPCProjectedCapturedAR[target]) {
            c.NPCReconStatusAR[target] = "FULL_ATTACK";
            continue;
        }
        c.NPCReconStatusAR[target] = "NO_SHIP_OR_ROUTE";
        if (c.NPCReconOrderCount >= capacity) {
            c.NPCReconStatusAR[target] = "QUEUE_LIMIT";
            continue;
        }
        int bestCost = kNoCost, from = -1, ship = -1;
        std::vector<int> route;
        for (int s = 0; s < stars; ++s) {
            if (!ownStar(c, s)) continue;
            for (int t = 0; t < types; ++t) {
                if (c.NPCPlanFreeShipAR(s, t) <= 0) continue;
                const int cost = shipCost(g, t);
                // The strict comparison keeps the first hull found among equals, that is, the
                // lowest star and then the lowest ship row.
                if (cost >= bestCost || !homeKeepsDefense(c, s, t)) continue;
                if (!scr_NPCReconRoute(g, s, target, t)) continue;
                bestCost = cost;
                from = s;
                ship = t;
                route = c.NPCPlanRouteAR;
            }
        }
        if (from < 0) continue;
        // Raising the seed before use gives each probe its own combat group: with a seed of 7, the
        // first two probes get 8 and 9.
        const int row =
            addReconRow(c, npcRouteRow(route, 1, w.ShipTypeIDAR[ship], true, ++c.NPCReconGroupSeed),
                        "PROBE", target);
        c.NPCReconProbeRowAR[target] = row;
        c.NPCReconProbeShipAR[target] = ship;
        ++c.NPCReconProbeCount;
        c.NPCReconStatusAR[target] = "PROBE";
        // The commit comes before the next target is looked at, so one hull can't be sent on two
        // probes.
        npcCommitShips(c, from, ship, 1);
    }

    // Replacements wait until all probes are placed, so a replacement for one target can't take
    // the hull or order row that another target's probe needs. Targets left without a probe for
    // lack of a ship, route or row still get a supply attempt.
    for (int target = 0; target < stars; ++target) {
        co_await scr_ServerWorkBudget(g);
        const std::string& status = c.NPCReconStatusAR[target];
        if (status == "NOT_APPLICABLE" || status == "FULL_ATTACK") continue;
        c.NPCReconBorderAR[target] = borderOf(c, target);
        (void)co_await scr_NPCReconSupply(g, target, capacity);
    }
    // True means the planning ran, not that any probe was found.
    co_return true;
}
