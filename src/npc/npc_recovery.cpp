// NPC recovery plan: recapture attacks, gathering at stage stars, a yard or attack ships.
#include "npc/npc_recovery.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game.h"
#include "npc/npc_attack_bundle.h"
#include "npc/npc_plan_state.h"
#include "npc/npc_planner.h"
#include "npc/npc_purchase_rules.h"
#include "npc/npc_routes.h"
#include "npc/npc_threat.h"
#include "sim/price.h"
#include "sim/purchases.h"
#include "sim/ship_stats.h"

namespace {

// Stands in for the distance of a star with no path, and has to stay above every real hop count.
constexpr int kUnreached = 1000000;

bool ownStar(const obj_SimulationController& c, int s) {
    return s >= 0 && s < c.NPCStarCount && c.NPCOwnerAR[s] == c.NPCPlayerID;
}

// Division rounded up, so a partly filled last row still counts as one.
long long rowsOf(long long quantity) {
    return (quantity + kNPCMaxRowQuantity - 1) / kNPCMaxRowQuantity;
}

// Breadth-first hops from `from` into `dist`, over links to stars that `enter` allows.
template <class Enter>
void hopsFrom(const obj_SimulationController& c, int from, std::vector<int>& dist, Enter enter) {
    dist.assign(static_cast<size_t>(c.NPCStarCount), -1);
    // A source outside the map, such as a missing home star, leaves every distance at -1.
    if (from < 0 || from >= c.NPCStarCount) return;
    std::vector<int> queue{from};
    dist[from] = 0;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int at = queue[head];
        for (int o : c.NPCLinksAR[at]) {
            // `enter` is asked about stars being reached, not about the source, so a search can
            // start from a home star the NPC no longer holds.
            if (o < 0 || o >= c.NPCStarCount || dist[o] >= 0 || !enter(o)) continue;
            dist[o] = dist[at] + 1;
            queue.push_back(o);
        }
    }
}

// Units a budget pays at a unit price, the whole purchase rounded up once.
long long unitsFor(double price, double budget) {
    if (!(price > 0) || !(budget > 0)) return 0;
    // The quotient is a first estimate; the loop below lowers it while the rounded-up total is
    // more than the budget.
    long long n = static_cast<long long>(priceFloor(budget / price));
    while (n > 0 && priceCeil(price * double(n)) > budget) --n;
    return n;
}

// The rows kept free for purchases: ship rows with a yard, one shipyard row without.
int reserveRows(Game& g, int credits, int era, bool yard) {
    const obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    if (!yard)
        return scr_NPCCanAfford(g, npcStructurePurchasePrice(g, kStructureShipyard), credits) ? 1
                                                                                              : 0;
    NPCPurchasePrice cheapest;
    for (int t = 0; t < c.NPCShipTypeCount; ++t) {
        if (w.ShipEraAR[t] != era) continue;
        const NPCPurchasePrice price = npcShipPurchasePrice(g, t);
        if (price.credits > 0 && (!(cheapest.credits > 0) || price.credits < cheapest.credits))
            cheapest = price;
    }
    // If no ship of the era has a price, `cheapest` is still zero and no row is reserved.
    if (!scr_NPCCanAfford(g, cheapest, credits)) return 0;
    const long long byCredits = unitsFor(cheapest.credits, std::max(0, credits));
    const long long byScrap = unitsFor(cheapest.scrap, c.NPCPlannedScrap);
    // Two rows for each ship type and two over, plus the rows needed if everything went into the
    // cheapest ship, by credits and by scrap.
    const long long spread = 2LL * (c.NPCShipTypeCount + 1) + rowsOf(byCredits) + rowsOf(byScrap);
    // The smallest bound wins. With 10 ship types, credits for 3 ships and no scrap, the spread is
    // 22 + 1 = 23, but 3 ships never need more than 3 rows.
    return static_cast<int>(
        std::min({static_cast<long long>(kMaxOrderRows), byCredits + byScrap, spread}));
}

}  // namespace

Resumable<bool> scr_NPCRecoveryBundle(Game& g, int target, double need, int freeRows) {
    obj_SimulationController& c = g.SimulationController;
    // The bundle is shared state, cleared first so that a refused call doesn't leave an earlier
    // target's ships in it.
    npcClearBundle(c);
    const std::vector<int>& dist = c.NPCRecoveryDistanceAR;
    // Needs the hop counts that scr_NPCRecoveryPlan fills for the current star count; a stale
    // size, an unseen target or one without a path to home is refused.
    if (!npcPlanStateReady(c) || freeRows < 1 || target < 0 || target >= c.NPCStarCount ||
        dist.size() != static_cast<size_t>(c.NPCStarCount) || !c.NPCIntelAR[target] ||
        !c.NPCCombatTargetKnownAR[target] || dist[target] < 0)
        co_return false;
    double power = 0;
    long long rows = 0;
    for (int s = 0; s < c.NPCStarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        // Only stars farther from home than the target take part, so attacks press inward. For a
        // target 2 hops from home, stars at 3 or more may join; stars at 2 or less, or with no
        // path, stay out.
        if (!ownStar(c, s) || dist[s] <= dist[target]) continue;
        for (int t = 0; t < c.NPCShipTypeCount; ++t) {
            const int free = c.NPCPlanFreeShipAR(s, t);
            const double attack = npcAttackPower(c, s, t);
            if (free <= 0 || !(attack > 0) || !scr_NPCFindKnownCombatRoute(g, s, target, t))
                continue;
            // One group too many ends the whole search, even if the power gathered so far would
            // do. The bundle may then be half built, so its rows must not be used after a false
            // result.
            if (rows + rowsOf(free) > freeRows) {
                c.NPCBundleSearchLimited = true;
                co_return false;
            }
            // All free ships of a type join, not just enough to reach `need`.
            power += free * attack;
            rows += rowsOf(free);
            // Element 0 of the route holds its length, so the copy takes that element and as many
            // entries as it counts, leaving the unused tail behind.
            npcAddBundleRows(c, s, t, free,
                             std::vector<int>(c.NPCPlanRouteAR.begin(),
                                              c.NPCPlanRouteAR.begin() + 1 + c.NPCPlanRouteAR[0]));
        }
    }
    // The count test keeps an empty bundle from passing when `need` is 0 or less.
    const bool reached = power >= need && c.NPCBundleCount > 0;
    co_return reached;
}

namespace {

// Stages: each group of linked own stars gathers at its member nearest the home star (-1 for
// stars not the NPC's). `stage` is the caller's, alive while this runs.
Resumable<void> findStages(Game& g, std::vector<int>& stage) {
    const obj_SimulationController& c = g.SimulationController;
    const int stars = c.NPCStarCount, types = c.NPCShipTypeCount;
    const std::vector<int>& dist = c.NPCRecoveryDistanceAR;
    const auto own = [&](int o) { return ownStar(c, o); };
    stage.assign(static_cast<size_t>(stars), -1);
    std::vector<int> group;
    for (int s = 0; s < stars; ++s) {
        co_await scr_ServerWorkBudget(g);
        // A stage of 0 or more doubles as the visited mark, so a group is collected just once,
        // from its lowest-numbered star.
        if (!own(s) || stage[s] >= 0) continue;
        group.assign(1, s);
        stage[s] = s;
        for (size_t head = 0; head < group.size(); ++head)
            for (int o : c.NPCLinksAR[group[head]])
                if (own(o) && stage[o] < 0) {
                    // The first star is a temporary mark; it is replaced when the group's real
                    // stage is known.
                    stage[o] = s;
                    group.push_back(o);
                }
        int best = -1;
        double bestDist = 0, bestPower = 0;
        for (int m : group) {
            double d = dist[m];
            // Without a path to home, a border star ranks just ahead of an inner one, so a cut-off
            // group still gathers at its front.
            if (d < 0) d = npcBorderStar(c, m) ? kUnreached - 1 : kUnreached;
            double power = 0;
            for (int t = 0; t < types; ++t)
                power += c.NPCPlanFreeShipAR(m, t) * npcAttackPower(c, m, t);
            // Distance decides first, then free attack power, then the lower index. Members at 3,
            // 2 and 2 hops with power 10, 5 and 8 gather at the third.
            if (best < 0 || d < bestDist ||
                (d == bestDist && (power > bestPower || (power == bestPower && m < best)))) {
                best = m;
                bestDist = d;
                bestPower = power;
            }
        }
        // Only now does the whole group share one value, which planGathering walks toward and
        // scoutWanted compares to tell groups apart.
        for (int m : group) stage[m] = best;
    }
}

// Recapture attacks, nearest the home star first, until the home star itself is attacked.
// `rows` is the caller's, alive while this runs.
Resumable<void> planRecaptures(Game& g, NPCPlanRows& rows, int orderLimit) {
    obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    const int stars = c.NPCStarCount;
    const std::vector<int>& dist = c.NPCRecoveryDistanceAR;
    // Each pass settles one star and then searches again, since the commitments and the projected
    // capture change what is possible next.
    while (rows.size() < orderLimit) {
        int best = -1, bestDist = 0;
        double bestNeed = 0;
        for (int s = 0; s < stars; ++s) {
            co_await scr_ServerWorkBudget(g);
            if (!c.NPCIntelAR[s] || ownStar(c, s) || c.NPCProjectedCapturedAR[s] || dist[s] < 0)
                continue;
            // An undefended star still asks for a power of 1, so a bundle must bring some attack.
            const double need = std::max(1.0, c.NPCDefensePowerAR[s]);
            // Candidates no better than the current best are dropped before the costly bundle
            // search. Nearer home wins, then the smaller need.
            if (best >= 0 && !(dist[s] < bestDist || (dist[s] == bestDist && need < bestNeed)))
                continue;
            const bool found = co_await scr_NPCRecoveryBundle(g, s, need, orderLimit - rows.size());
            // A search cut short by the row limit is recorded even if another star is chosen, so
            // the plan isn't taken for an exhaustive one.
            if (c.NPCBundleSearchLimited) {
                c.NPCPlannerSearchLimited = true;
                c.NPCOffenseSearchComplete = false;
            }
            if (!found) continue;
            best = s;
            bestDist = dist[s];
            bestNeed = need;
        }
        if (best < 0) break;
        // The bundle holds whatever was searched last, which need not be the best star, so it is
        // built again for the winner.
        const bool found =
            co_await scr_NPCRecoveryBundle(g, best, bestNeed, orderLimit - rows.size());
        if (!found) break;
        for (int i = 0; i < c.NPCBundleCount; ++i) {
            const int t = c.NPCBundleShipAR[i], q = c.NPCBundleQuantityAR[i];
            // All rows of one attack carry the same group number, taken from the target, so ships
            // from different stars strike together.
            rows.add(npcRouteRow(c.NPCBundleRouteAR[i], q, w.ShipTypeIDAR[t], true, best + 1));
            // Committing the ships keeps the next pass from sending them a second time.
            npcCommitShips(c, c.NPCBundleSourceAR[i], t, q);
        }
        // The mark stops the star from being picked again and has to be in place before
        // reachability is worked out anew.
        c.NPCProjectedCapturedAR[best] = true;
        (void)co_await scr_NPCCrawlReachability(g);
        // Taking the home star is the goal of these attacks, so no further target is sought.
        if (best == c.NPCHomeStar) break;
    }
}

// Gathering: free ships step toward their group's stage star. `rows` and `stage` are the
// caller's, alive while this runs.
Resumable<void> planGathering(Game& g, NPCPlanRows& rows, const std::vector<int>& stage,
                              int orderLimit) {
    obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    const int stars = c.NPCStarCount, types = c.NPCShipTypeCount;
    const auto own = [&](int o) { return ownStar(c, o); };
    std::vector<int> toStage;
    for (int s = 0; s < stars && rows.size() < orderLimit; ++s) {
        co_await scr_ServerWorkBudget(g);
        // Ships already at their stage stay put, and stars of other owners have none to move.
        if (!own(s) || stage[s] == s) continue;
        // Distances are measured from the stage through own stars only, so each star of the group
        // knows how far it still has to go.
        hopsFrom(c, stage[s], toStage, own);
        if (toStage[s] < 0) continue;
        for (int t = 0; t < types && rows.size() < orderLimit; ++t) {
            if (c.NPCPlanFreeShipAR(s, t) <= 0) continue;
            int dest = -1;
            std::vector<int> route;
            for (int d = 0; d < stars; ++d) {
                // Only stars strictly closer to the stage qualify, so a move never leads sideways
                // or back.
                if (toStage[d] < 0 || toStage[d] >= toStage[s]) continue;
                // The destination closest to the stage wins, and the route search is spared for
                // stars that can't improve on it.
                if (dest >= 0 && toStage[d] >= toStage[dest]) continue;
                if (!scr_NPCFindKnownMoveRoute(g, s, d, t)) continue;
                dest = d;
                route = c.NPCPlanRouteAR;
            }
            if (dest < 0) continue;
            // Large stacks are split into rows of the permitted size, and the loop counts on each
            // commit lowering the free ships. If the order limit is reached first, the rest stay
            // where they are.
            while (c.NPCPlanFreeShipAR(s, t) > 0 && rows.size() < orderLimit) {
                const int q = std::min(c.NPCPlanFreeShipAR(s, t), kNPCMaxRowQuantity);
                rows.add(npcRouteRow(route, q, w.ShipTypeIDAR[t], false, 0));
                npcCommitShips(c, s, t, q);
                npcArriveShips(c, s, dest, t, q);
            }
        }
    }
}

// The yard star: a standing yard, or where a new one may stand, nearest the home star; -1
// for none.
int findYardStar(Game& g, bool yard, int credits) {
    const obj_SimulationController& c = g.SimulationController;
    const std::vector<int>& dist = c.NPCRecoveryDistanceAR;
    int yardStar = -1, yardDist = 0;
    for (int s = 0; s < c.NPCStarCount; ++s) {
        if (!ownStar(c, s)) continue;
        // With a yard standing somewhere, only stars that have one qualify; otherwise the star
        // must pass the full planning test for a new shipyard.
        const bool fits = yard ? c.NPCStructureAR(s, kStructureShipyard)
                               : scr_NPCCanPlanStructure(g, s, kStructureShipyard, credits);
        // A star without a path to home counts as very far, so it is used only when nothing better
        // fits.
        const int d = dist[s] < 0 ? kUnreached : dist[s];
        if (!fits || (yardStar >= 0 && d >= yardDist)) continue;
        yardStar = s;
        yardDist = d;
    }
    return yardStar;
}

// A scout is wanted while the home star is out of sight, unless the yard's group has one.
bool scoutWanted(Game& g, const std::vector<int>& stage, bool yard, int yardStar) {
    // Visibility of the home star decides first; an invalid home index counts as out of sight.
    // Ships are then looked for only in the group around a standing yard, because scouts in
    // another group are cut off from it.
    const obj_SimulationController& c = g.SimulationController;
    const int stars = c.NPCStarCount, home = c.NPCHomeStar;
    bool scoutNeeded = home < 0 || home >= stars || !c.NPCIntelAR[home];
    if (scoutNeeded && yard && yardStar >= 0) {
        std::vector<bool> inGroup(static_cast<size_t>(stars), false);
        // Stars belong to the yard's group when they share its stage star.
        for (int s = 0; s < stars; ++s) inGroup[s] = ownStar(c, s) && stage[s] == stage[yardStar];
        for (int s = 0; s < stars && scoutNeeded; ++s)
            for (int t = 0; t < c.NPCShipTypeCount && inGroup[s] && scoutNeeded; ++t)
                if (npcShipScouts(g, t) && c.NPCPlanShipCountAR(s, t) > 0) scoutNeeded = false;
    }
    return scoutNeeded;
}

// Ships bought at the yard, the best attack for the credits (a scout first when one is
// wanted); the credits left. `rows` is the caller's, alive while this runs.
Resumable<int> buyAtYard(Game& g, NPCPlanRows& rows, int yardStar, int era, int credits,
                         bool scoutNeeded) {
    obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    // The limit here is the full order count, so this is where the rows held back by reserveRows
    // get used.
    while (rows.size() < kMaxOrderRows) {
        co_await scr_ServerWorkBudget(g);
        int ship = -1;
        double bestValue = 0;
        for (int t = 0; t < c.NPCShipTypeCount; ++t) {
            // While a scout is wanted, other ships are passed over.
            if (w.ShipEraAR[t] != era || (scoutNeeded && !npcShipScouts(g, t))) continue;
            if (!scr_NPCCanAfford(g, npcShipPurchasePrice(g, t), credits)) continue;
            const double attack = npcPurchaseAttackValue(g, t);
            const int cost = scr_WorldShipCost(g, c.NPCPlayerID, t);
            if (!(attack > 0) || cost <= 0) continue;
            // Ships are ranked by attack per published credit: attack 30 at cost 10 beats attack
            // 50 at cost 20, 3 to 2.5.
            if (ship < 0 || attack / cost > bestValue) {
                ship = t;
                bestValue = attack / cost;
            }
        }
        if (ship < 0) {
            if (!scoutNeeded) break;
            // If no scout can be bought, the wish is dropped and the same row is tried again with
            // every ship. This can happen only once.
            scoutNeeded = false;
            continue;
        }
        // A wanted scout is bought singly; otherwise as many ships as one row holds and the
        // payment covers.
        credits = scr_NPCPayPurchase(g, npcShipPurchasePrice(g, ship),
                                     scoutNeeded ? 1 : kNPCMaxRowQuantity, credits);
        const int q = c.NPCPurchaseQuantity;
        // A payment that buys nothing ends the loop, which would otherwise choose the same ship
        // forever.
        if (q < 1) break;
        rows.add(npcPurchaseRow(yardStar + 1, q, w.ShipTypeIDAR[ship], c.NPCPurchasePaymentMode));
        npcAddBoughtShips(g, yardStar, ship, q);
        scoutNeeded = false;
    }
    co_return credits;
}

}  // namespace

Resumable<bool> scr_NPCRecoveryPlan(Game& g, int playerId, int credits, int era) {
    obj_SimulationController& c = g.SimulationController;
    // The tables describe one seat, so a plan for another player is refused.
    if (!npcPlanStateReady(c) || playerId != c.NPCPlayerID) co_return false;
    const int stars = c.NPCStarCount;
    // Starts as true; planRecaptures lowers it when a search hits the row limit.
    c.NPCOffenseSearchComplete = true;
    // These distances must be ready before any step below, since stages, attacks and the yard
    // choice all read them. The search passes through known stars of any owner.
    hopsFrom(c, c.NPCHomeStar, c.NPCRecoveryDistanceAR, [&](int o) { return c.NPCKnownAR[o]; });

    std::vector<int> stage;
    // Stages are chosen before attacks commit ships, so ties in distance are judged on the full
    // free strength.
    co_await findStages(g, stage);
    bool yard = false;
    for (int s = 0; s < stars; ++s)
        yard = yard || (ownStar(c, s) && c.NPCStructureAR(s, kStructureShipyard));
    // Attacks and gathering stop at this lower limit, so they can't crowd out the yard or ship
    // purchases that follow.
    const int orderLimit = kMaxOrderRows - reserveRows(g, credits, era, yard);
    NPCPlanRows rows;
    // Attacks come first; gathering then moves only the ships they left free.
    co_await planRecaptures(g, rows, orderLimit);
    co_await planGathering(g, rows, stage, orderLimit);

    const int yardStar = findYardStar(g, yard, credits);
    if (!yard && yardStar >= 0 && rows.size() < kMaxOrderRows) {
        credits =
            scr_NPCPayPurchase(g, npcStructurePurchasePrice(g, kStructureShipyard), 1, credits);
        // The quantity decides whether the yard was really paid for; without a unit, neither the
        // order row nor the projection is made.
        if (c.NPCPurchaseQuantity > 0) {
            rows.add(npcPurchaseRow(yardStar + 1, 1, 2001 + kStructureShipyard,
                                    c.NPCPurchasePaymentMode));
            scr_NPCProjectStructure(g, yardStar, kStructureShipyard);
        }
    }
    // Ships are bought only at a yard that already stood when planning began; one ordered just
    // above sells nothing in this plan.
    if (yard && yardStar >= 0)
        credits = co_await buyAtYard(g, rows, yardStar, era, credits,
                                     scoutWanted(g, stage, yard, yardStar));

    npcWritePlan(g, rows, NPCPlanRows{}, credits, false);
    c.NPCPlannedSecurityComplete = false;
    co_return true;
}
