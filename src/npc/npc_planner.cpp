// NPC planner: the frame of one seat's plan and its phases, in priority order: the home star,
// single captures, recon, the other stars, then offense, scouting, construction and spending.
#include "npc/npc_planner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game.h"
#include "npc/npc_attack_bundle.h"
#include "npc/npc_purchase_rules.h"
#include "npc/npc_recon.h"
#include "npc/npc_recovery.h"
#include "npc/npc_routes.h"
#include "npc/npc_threat.h"
#include "sim/purchases.h"
#include "sim/ship_stats.h"

namespace {

// Turns one seat's evaluated view into order rows. scr_NPCPhase2Plan checks the seat, resets the
// shared planning fields, then runs the phases in turn, passing one PlanLocal that carries the
// budget, row lists and security flags. The phases search through helpers that leave their answers
// in SimulationController fields (bundle, route, purchase quantity), so a result must be used or
// copied before the next search or payment. Each order taken also updates projected ships, defence
// and captures, which later phases read. npcWritePlan copies the finished lists into the seat's
// order slots at the end.
constexpr int kMaxActions = 256;
constexpr int kStructureCodeBase = 2001;

// Working state of one plan, created fresh by scr_NPCPhase2Plan and changed by the phases as they
// go.
struct PlanLocal {
    // Credits left to plan with. Payment calls take it and return the new amount, so it must be
    // reassigned after each one.
    int PlannedBudget = 0;
    int StartingEra = 1;
    int HomeStar = -1;
    NPCPlanRows AttackOrders;
    NPCPlanRows PendingOrders;
    // Last combat group number handed out. Attacks increment it before use, so their groups start
    // at 1, while plain moves carry group 0.
    int AttackGroup = 0;
    // Counts defence actions over the whole plan and is not reset between stars, so they share the
    // kMaxActions allowance.
    int Actions = 0;
    bool HomeSecure = true;
    bool SecurityComplete = false;
    bool GapLeft = false;  // a defence loop ended with its star's gap open
    // Row ceiling for offense and scouting, lowered after security to leave rows for purchases.
    // The purchase steps test kMaxOrderRows instead.
    int OrderLimit = kMaxOrderRows;
};

// Probes are counted separately because their rows stay in the recon tables until the end of the
// plan. Leaving them out would let other phases take the rows they need.
int usedRows(const Game& g, const PlanLocal& L) {
    return L.AttackOrders.size() + L.PendingOrders.size() +
           g.SimulationController.NPCReconProbeCount;
}

bool ownStar(const obj_SimulationController& c, int s) {
    return c.NPCOwnerAR[s] == c.NPCPlayerID;
}

int shipCost(const Game& g, int t) {
    return scr_WorldShipCost(g, g.SimulationController.NPCPlayerID, t);
}

// Reads the stored gaps without recomputing them, so the answer is as fresh as the last update of
// NPCDefenseGapAR.
bool noOwnGap(const obj_SimulationController& c) {
    for (int s = 0; s < c.NPCStarCount; ++s)
        if (ownStar(c, s) && c.NPCDefenseGapAR[s] > 0) return false;
    return true;
}

// The bundle just found becomes attack rows of one new combat group.
void writeBundleAttack(Game& g, PlanLocal& L) {
    obj_SimulationController& c = g.SimulationController;
    // The bundle's rows share one group so that they form one attack. With AttackGroup at 2, a
    // bundle of three source and ship pairs gives three rows in group 3.
    const int group = ++L.AttackGroup;
    for (int i = 0; i < c.NPCBundleCount; ++i) {
        const int source = c.NPCBundleSourceAR[i], t = c.NPCBundleShipAR[i];
        const int q = c.NPCBundleQuantityAR[i];
        L.AttackOrders.add(
            npcRouteRow(c.NPCBundleRouteAR[i], q, g.WorldState.ShipTypeIDAR[t], true, group));
        // Taking the ships out of the plan here keeps later phases from ordering the same ships
        // again.
        npcCommitShips(c, source, t, q);
    }
}

// A planned attack on the target: its probe released for good, its bundle written, the star
// counted as the seat's from now on.
Resumable<void> commitAttack(Game& g, PlanLocal& L, int target) {
    obj_SimulationController& c = g.SimulationController;
    (void)scr_NPCReconReleaseProbe(g, target);
    writeBundleAttack(g, L);
    // The capture mark must be set before the crawl below, so that reachability is worked out with
    // this star counted as taken. It also keeps offense from choosing the star again.
    c.NPCProjectedCapturedAR[target] = true;
    if (c.NPCProbeRequiredAR[target]) c.NPCReconStatusAR[target] = "FULL_ATTACK";
    (void)co_await scr_NPCCrawlReachability(g);
}

// Runs one bundle search and leaves the bundle in the controller's fields. A search cut short sets
// NPCPlannerSearchLimited, which stays set for the rest of the plan even if later searches finish.
Resumable<bool> selectAttack(Game& g, int target, double need, int rowLimit) {
    const bool found = co_await scr_NPCSelectNormalAttack(g, target, need, rowLimit);
    if (g.SimulationController.NPCBundleSearchLimited)
        g.SimulationController.NPCPlannerSearchLimited = true;
    co_return found;
}

// The attack on another player's star whose capture lowers the threat at `star` most.
Resumable<bool> threatReducingAttack(Game& g, PlanLocal& L, int star) {
    // Tries each candidate as a pretended capture, recrawls, and compares the threat at `star`
    // with the value noted before. The winner is then searched again and committed. Returns false,
    // with the trial cleared, when no capture both lowers the threat and can be mounted.
    obj_SimulationController& c = g.SimulationController;
    const int P = c.NPCPlayerID;
    // Must be read before the first trial, because each crawl below rewrites the threat values.
    const double noted = c.NPCPossibleIncomingAttackAR[star];
    int best = -1;
    double bestReduction = 0, bestDefense = 0;
    for (int s = 0; s < c.NPCStarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        const int owner = c.NPCOwnerAR[s];
        // Unowned stars (owner 0 or less) are skipped along with the seat's own and those already
        // planned as captured.
        if (!c.NPCIntelAR[s] || owner <= 0 || owner == P || c.NPCProjectedCapturedAR[s]) continue;
        c.NPCTrialCaptureStar = s;
        (void)co_await scr_NPCCrawlReachability(g);
        const double reduction = noted - c.NPCPossibleIncomingAttackAR[star];
        if (!(reduction > 0)) continue;
        const double defense = npcTargetDefense(g, s);
        // A larger reduction wins, and an equal one goes to the weaker target. If the noted threat
        // is 100 and two trials both leave 60, each reduces it by 40, so a target needing 20
        // replaces one needing 30. Testing this first spares a bundle search for candidates that
        // could not win.
        if (best >= 0 &&
            !(reduction > bestReduction || (reduction == bestReduction && defense < bestDefense)))
            continue;
        const bool found = co_await selectAttack(g, s, defense, kMaxOrderRows - usedRows(g, L));
        if (!found) continue;
        best = s;
        bestReduction = reduction;
        bestDefense = defense;
    }
    // Clearing the trial and crawling again restores the real threat picture, which matters most
    // when the function returns without an attack.
    c.NPCTrialCaptureStar = -1;
    (void)co_await scr_NPCCrawlReachability(g);
    if (best < 0) co_return false;

    // The bundle fields hold the last search, which may have been for another star, so the winner
    // is searched again under the same trial capture as in the loop.
    c.NPCTrialCaptureStar = best;
    (void)co_await scr_NPCCrawlReachability(g);
    const bool found = co_await selectAttack(g, best, bestDefense, kMaxOrderRows - usedRows(g, L));
    if (found) {
        (void)scr_NPCReconReleaseProbe(g, best);
        writeBundleAttack(g, L);
        c.NPCProjectedCapturedAR[best] = true;
        if (c.NPCProbeRequiredAR[best]) c.NPCReconStatusAR[best] = "FULL_ATTACK";
    }
    // The trial ends before the final crawl, so from here the star counts as taken only if
    // NPCProjectedCapturedAR was set above.
    c.NPCTrialCaptureStar = -1;
    (void)co_await scr_NPCCrawlReachability(g);
    co_return found;
}

// Ships moved in from the first other own star that can spare them.
bool reinforcementMove(Game& g, PlanLocal& L, int star) {
    // Makes at most one move per call. defendStar calls again while a gap remains, so several
    // stars or ship types can contribute.
    obj_SimulationController& c = g.SimulationController;
    for (int s = 0; s < c.NPCStarCount; ++s) {
        if (s == star || !ownStar(c, s)) continue;
        const double allowance = std::max(0.0, npcAllowance(c, s));
        for (int t = 0; t < c.NPCShipTypeCount; ++t) {
            const double defense = npcDefensePower(c, s, t);
            const int free = c.NPCPlanFreeShipAR(s, t);
            if (!(defense > 0) || free <= 0) continue;
            // The floor keeps the source at or above its own requirement, and the ceiling sends
            // enough to close the gap. With 5 free ships of defence 10, an allowance of 25 and a
            // gap of 12, both come to 2, so 2 ships go.
            const double q =
                std::min({double(kNPCMaxRowQuantity), double(free), std::floor(allowance / defense),
                          std::ceil(c.NPCDefenseGapAR[star] / defense)});
            if (q < 1) continue;
            if (!scr_NPCFindKnownMoveRoute(g, s, star, t)) continue;
            const int n = static_cast<int>(q);
            L.PendingOrders.add(
                npcRouteRow(c.NPCPlanRouteAR, n, g.WorldState.ShipTypeIDAR[t], false, 0));
            npcCommitShips(c, s, t, n);
            npcArriveShips(c, s, star, t, n);
            return true;
        }
    }
    return false;
}

// The structure or ships at the star that buy the most defence per credit.
bool defensivePurchase(Game& g, PlanLocal& L, int star) {
    // Compares structures and ships on one scale, defence per credit, and buys only the winner.
    // Returns false when nothing qualifies or the payment covers no unit.
    obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    double bestValue = 0;
    int structure = -1, ship = -1;
    for (int k = 0; k < w.StructureTypeCount; ++k) {
        const int gain = scr_NPCStructureDefenseGain(g, k);
        if (gain <= 0 || !scr_NPCCanPlanStructure(g, star, k, L.PlannedBudget)) continue;
        const double value = double(gain) / w.StructureCostAR[k];
        // The strict comparison keeps the earlier choice on a tie, so a structure beats a ship of
        // equal value.
        if (value > bestValue) {
            bestValue = value;
            structure = k;
        }
    }
    if (c.NPCStructureAR.get(star, kStructureShipyard, false)) {
        for (int t = 0; t < c.NPCShipTypeCount; ++t) {
            if (w.ShipEraAR[t] != L.StartingEra) continue;
            if (!scr_NPCCanAfford(g, npcShipPurchasePrice(g, t), L.PlannedBudget)) continue;
            const double defense = npcPurchaseDefenseValue(g, t);
            const int cost = shipCost(g, t);
            if (!(defense > 0) || cost <= 0) continue;
            const double value = defense / cost;
            if (value > bestValue) {
                bestValue = value;
                // Clearing the structure matters because the structure branch below is tested
                // first. A structure giving 50 for 100 credits scores 0.5, and a ship giving 6 for
                // 10 scores 0.6 and replaces it.
                structure = -1;
                ship = t;
            }
        }
    }
    if (structure >= 0) {
        L.PlannedBudget =
            scr_NPCPayPurchase(g, npcStructurePurchasePrice(g, structure), 1, L.PlannedBudget);
        if (c.NPCPurchaseQuantity < 1) return false;
        L.PendingOrders.add(
            npcPurchaseRow(star + 1, 1, kStructureCodeBase + structure, c.NPCPurchasePaymentMode));
        scr_NPCProjectStructure(g, star, structure);
        return true;
    }
    if (ship < 0) return false;
    // Rounds up so the purchase covers the gap: a gap of 25 at 6 defence per ship asks for 5
    // ships.
    const double units =
        std::min(double(kNPCMaxRowQuantity),
                 std::ceil(c.NPCDefenseGapAR[star] / npcPurchaseDefenseValue(g, ship)));
    L.PlannedBudget = scr_NPCPayPurchase(g, npcShipPurchasePrice(g, ship), units, L.PlannedBudget);
    // The row and the projection use the quantity the payment reported, not the number asked for.
    const int q = c.NPCPurchaseQuantity;
    if (q < 1) return false;
    L.PendingOrders.add(
        npcPurchaseRow(star + 1, q, w.ShipTypeIDAR[ship], c.NPCPurchasePaymentMode));
    npcAddBoughtShips(g, star, ship, q);
    return true;
}

Resumable<void> defendStar(Game& g, PlanLocal& L, int star) {
    obj_SimulationController& c = g.SimulationController;
    // Each pass takes one action and then starts again with the attack option, since that action
    // may have changed the gap. The loop can also end on the row limit, the action limit or a lack
    // of options, so callers must check the gap again.
    while (c.NPCDefenseGapAR[star] > 0 && L.Actions < kMaxActions &&
           usedRows(g, L) < kMaxOrderRows) {
        co_await scr_ServerWorkBudget(g);
        const bool attacked = co_await threatReducingAttack(g, L, star);
        // Short-circuit order sets the preference: attack, then moving ships, then spending
        // credits. The later options are not tried once one succeeds.
        if (!attacked && !reinforcementMove(g, L, star) && !defensivePurchase(g, L, star)) break;
        ++L.Actions;
    }
}

// Looks for targets that a single ship can take alone, in star order, and gives each its own
// combat group.
Resumable<void> singleCaptures(Game& g, PlanLocal& L) {
    obj_SimulationController& c = g.SimulationController;
    const int P = c.NPCPlayerID;
    const int home = L.HomeStar;
    for (int target = 0; target < c.NPCStarCount; ++target) {
        co_await scr_ServerWorkBudget(g);
        if (L.AttackOrders.size() + L.PendingOrders.size() >= kMaxOrderRows) break;
        if (!c.NPCIntelAR[target] || !c.NPCCombatTargetKnownAR[target] || !c.NPCKnownAR[target] ||
            c.NPCOwnerAR[target] == P || c.NPCProjectedCapturedAR[target])
            continue;
        const double need = npcTargetDefense(g, target);
        int from = -1, ship = -1;
        double bestDefense = 0;
        int bestCost = 0;
        std::vector<int> route;
        for (int s = 0; s < c.NPCStarCount; ++s) {
            if (!ownStar(c, s)) continue;
            for (int t = 0; t < c.NPCShipTypeCount; ++t) {
                if (c.NPCPlanFreeShipAR(s, t) <= 0 || npcAttackPower(c, s, t) < need) continue;
                const double defense = npcDefensePower(c, s, t);
                const int cost = shipCost(g, t);
                // Among ships strong enough, the one whose departure costs the least defence is
                // sent, with the lower price breaking ties.
                if (from >= 0 &&
                    !(defense < bestDefense || (defense == bestDefense && cost < bestCost)))
                    continue;
                // Home may not drop below its requirement: with 50 friendly defence, 45 required
                // and a ship worth 6, 44 would remain, so the ship stays. Other sources have no
                // such check here, and security runs their defence loops afterwards.
                if (s == home && c.NPCFriendlyDefenseAR[s] - defense < c.NPCRequiredDefenseAR[s])
                    continue;
                if (!scr_NPCFindKnownCombatRoute(g, s, target, t)) continue;
                from = s;
                ship = t;
                bestDefense = defense;
                bestCost = cost;
                // Copied because the search for a later candidate can overwrite NPCPlanRouteAR.
                route = c.NPCPlanRouteAR;
            }
        }
        if (from < 0) continue;
        L.AttackOrders.add(
            npcRouteRow(route, 1, g.WorldState.ShipTypeIDAR[ship], true, ++L.AttackGroup),
            "SINGLE_CAPTURE", target);
        npcCommitShips(c, from, ship, 1);
        c.NPCProjectedCapturedAR[target] = true;
        (void)co_await scr_NPCCrawlReachability(g);
    }
}

Resumable<void> recon(Game& g, PlanLocal& L) {
    obj_SimulationController& c = g.SimulationController;
    const int capacity = kMaxOrderRows - L.AttackOrders.size() - L.PendingOrders.size();
    (void)co_await scr_NPCReconPlan(g, L.PlannedBudget, capacity, L.AttackGroup);
    // The recon planner hands back its budget and last group number through the controller. Both
    // must be taken over, or later phases would spend credits twice and reuse group numbers.
    L.PlannedBudget = c.NPCReconPlannedBudget;
    L.AttackGroup = c.NPCReconGroupSeed;
    // Probe rows are held back because a later attack on the same star can release its probe. The
    // ones still active are added at the end of the plan.
    for (int i = 0; i < c.NPCReconOrderCount; ++i)
        if (c.NPCReconOrderPurposeAR[i] != "PROBE")
            L.PendingOrders.add(c.NPCReconOrderAR[i], c.NPCReconOrderPurposeAR[i].c_str(),
                                c.NPCReconOrderTargetAR[i]);
}

Resumable<void> security(Game& g, PlanLocal& L) {
    obj_SimulationController& c = g.SimulationController;
    const int home = L.HomeStar;
    co_await defendStar(g, L, home);
    // With home still short, captures, recon and the other stars' defence are skipped, keeping
    // ships and credits from going elsewhere first.
    if (c.NPCDefenseGapAR[home] > 0) {
        L.HomeSecure = false;
        co_return;
    }
    co_await singleCaptures(g, L);
    co_await recon(g, L);
    for (int s = 0; s < c.NPCStarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        if (s == home || !ownStar(c, s)) continue;
        co_await defendStar(g, L, s);
        if (c.NPCDefenseGapAR[s] > 0) L.GapLeft = true;
    }
}

// Each round of the outer loop commits one attack, on the least defended star for which a bundle
// exists. It stops when no target is left, the row limit is reached or a search is cut short.
Resumable<void> offense(Game& g, PlanLocal& L) {
    obj_SimulationController& c = g.SimulationController;
    const int P = c.NPCPlayerID;
    while (L.SecurityComplete && usedRows(g, L) < L.OrderLimit) {
        int best = -1;
        double bestDefense = std::numeric_limits<double>::infinity();
        for (int s = 0; s < c.NPCStarCount; ++s) {
            co_await scr_ServerWorkBudget(g);
            if (!c.NPCIntelAR[s] || c.NPCOwnerAR[s] == P || c.NPCProjectedCapturedAR[s]) continue;
            const double defense = npcTargetDefense(g, s);
            // Only a strictly weaker star is worth a search, so on equal defence the lower star
            // index wins.
            if (!(defense < bestDefense)) continue;
            const bool found = co_await selectAttack(g, s, defense, L.OrderLimit - usedRows(g, L));
            // A search cut short cannot show which target is best, so offense stops here. The
            // cleared flag also makes the caller skip scouting and construction.
            if (c.NPCBundleSearchLimited) {
                c.NPCOffenseSearchComplete = false;
                co_return;
            }
            if (!found) continue;
            best = s;
            bestDefense = defense;
        }
        if (best < 0) co_return;
        // Rebuilds the winner's bundle, since searches for other stars may have replaced it.
        const bool found =
            co_await selectAttack(g, best, bestDefense, L.OrderLimit - usedRows(g, L));
        if (!found) {
            c.NPCOffenseSearchComplete = false;
            co_return;
        }
        co_await commitAttack(g, L, best);
    }
}

// Sends one scouting ship to each own border star that has none in the plan's ship counts, as long
// as rows and spare scouts last.
void scouting(Game& g, PlanLocal& L) {
    obj_SimulationController& c = g.SimulationController;
    const int types = c.NPCShipTypeCount;
    for (int star = 0; star < c.NPCStarCount && usedRows(g, L) < L.OrderLimit; ++star) {
        if (!ownStar(c, star) || !npcBorderStar(c, star)) continue;
        bool scouted = false;
        for (int t = 0; t < types && !scouted; ++t)
            scouted = npcShipScouts(g, t) && c.NPCPlanShipCountAR(star, t) > 0;
        if (scouted) continue;
        bool sent = false;
        for (int s = 0; s < c.NPCStarCount && !sent; ++s) {
            if (s == star || !ownStar(c, s)) continue;
            for (int t = 0; t < types && !sent; ++t) {
                if (!npcShipScouts(g, t) || c.NPCPlanFreeShipAR(s, t) <= 0) continue;
                // The source must still meet its requirement afterwards: with 30 friendly defence
                // and 25 required, a scout worth 5 may leave, but one worth 6 may not.
                if (c.NPCFriendlyDefenseAR[s] - npcDefensePower(c, s, t) <
                    c.NPCRequiredDefenseAR[s])
                    continue;
                if (!scr_NPCFindKnownMoveRoute(g, s, star, t)) continue;
                L.PendingOrders.add(
                    npcRouteRow(c.NPCPlanRouteAR, 1, g.WorldState.ShipTypeIDAR[t], false, 0));
                npcCommitShips(c, s, t, 1);
                npcArriveShips(c, s, star, t, 1);
                sent = true;
            }
        }
    }
}

// Buys structure row k at the star when the purchase rules allow it.
bool buyStructure(Game& g, PlanLocal& L, int star, int k) {
    obj_SimulationController& c = g.SimulationController;
    // Tests the full row limit rather than OrderLimit, so structures may use the rows reserved for
    // purchases.
    if (usedRows(g, L) >= kMaxOrderRows || !scr_NPCCanPlanStructure(g, star, k, L.PlannedBudget))
        return false;
    L.PlannedBudget = scr_NPCPayPurchase(g, npcStructurePurchasePrice(g, k), 1, L.PlannedBudget);
    if (c.NPCPurchaseQuantity < 1) return false;
    L.PendingOrders.add(
        npcPurchaseRow(star + 1, 1, kStructureCodeBase + k, c.NPCPurchasePaymentMode));
    scr_NPCProjectStructure(g, star, k);
    return true;
}

Resumable<void> construction(Game& g, PlanLocal& L) {
    obj_SimulationController& c = g.SimulationController;
    const int home = L.HomeStar;
    const std::vector<int>& around = c.NPCLinksAR[home];
    // Base stations around home wait until its links are known and home and all its linked stars
    // are owned. The range test comes before ownStar so that an id out of range is never used as
    // an index.
    bool ringOwned = ownStar(c, home) && c.NPCConnectionsKnownAR[home];
    for (int o : around) ringOwned = ringOwned && o >= 0 && o < c.NPCStarCount && ownStar(c, o);
    if (ringOwned)
        for (const bool border : {true, false})
            for (int o : around)
                if (npcBorderStar(c, o) == border) buyStructure(g, L, o, kStructureBaseStation);
    for (int s = 0; s < c.NPCStarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        // Chooses the next step for the star: a star base where a battle station stands, otherwise
        // the battle station. Whether the star may take it is left to scr_NPCCanPlanStructure.
        const int upgrade = c.NPCStructureAR(s, kStructureBattleStation) ? kStructureStarBase
                                                                         : kStructureBattleStation;
        buyStructure(g, L, s, upgrade);
    }
    for (int s = 0; s < c.NPCStarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        buyStructure(g, L, s, kStructureScienceStation);
    }
    int yard = -1;
    for (int s = 0; s < c.NPCStarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        // Finds the farthest eligible star from home for a single shipyard. Negative distances are
        // skipped and ties keep the first star, so distances 2, 5 and 5 choose the first 5.
        if (c.NPCHomeDistanceAR[s] < 0 ||
            (yard >= 0 && c.NPCHomeDistanceAR[s] <= c.NPCHomeDistanceAR[yard]))
            continue;
        if (scr_NPCCanPlanStructure(g, s, kStructureShipyard, L.PlannedBudget)) yard = s;
    }
    if (yard >= 0) buyStructure(g, L, yard, kStructureShipyard);
}

// The cheapest structure any star (or, on the first pass, any border star) may still take.
bool cheapestStructure(Game& g, PlanLocal& L, bool borderOnly) {
    obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    int star = -1, structure = -1;
    for (int s = 0; s < c.NPCStarCount; ++s) {
        if (borderOnly && !npcBorderStar(c, s)) continue;
        for (int k = 0; k < w.StructureTypeCount; ++k) {
            // The price test comes first to avoid the rule check for structures that cannot win.
            // Equal prices keep the earlier star and structure.
            if (structure >= 0 && w.StructureCostAR[k] >= w.StructureCostAR[structure]) continue;
            if (!scr_NPCCanPlanStructure(g, s, k, L.PlannedBudget)) continue;
            star = s;
            structure = k;
        }
    }
    return structure >= 0 && buyStructure(g, L, star, structure);
}

// Spends what is left, one row per pass: the cheapest affordable ship while there is one, then the
// cheapest structure. Unlike offense and construction it also runs when security is incomplete.
Resumable<void> spending(Game& g, PlanLocal& L) {
    obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    while (usedRows(g, L) < kMaxOrderRows) {
        co_await scr_ServerWorkBudget(g);
        int star = -1, ship = -1, bestCost = 0;
        for (int s = 0; s < c.NPCStarCount; ++s) {
            if (!ownStar(c, s) || !c.NPCStructureAR(s, kStructureShipyard)) continue;
            for (int t = 0; t < c.NPCShipTypeCount; ++t) {
                if (w.ShipEraAR[t] != L.StartingEra) continue;
                const int cost = shipCost(g, t);
                // The price does not depend on the star, so a later shipyard can only tie, and the
                // purchase stays at the first own star with a shipyard.
                if (ship >= 0 && cost >= bestCost) continue;
                if (!scr_NPCCanAfford(g, npcShipPurchasePrice(g, t), L.PlannedBudget)) continue;
                star = s;
                ship = t;
                bestCost = cost;
            }
        }
        if (ship >= 0) {
            L.PlannedBudget = scr_NPCPayPurchase(g, npcShipPurchasePrice(g, ship),
                                                 kNPCMaxRowQuantity, L.PlannedBudget);
            const int q = c.NPCPurchaseQuantity;
            if (q < 1) break;
            L.PendingOrders.add(
                npcPurchaseRow(star + 1, q, w.ShipTypeIDAR[ship], c.NPCPurchasePaymentMode));
            npcAddBoughtShips(g, star, ship, q);
            continue;
        }
        // The border pass is tried first only when security is complete. If it buys something, the
        // pass over all stars is skipped for this round of the loop.
        const bool bought =
            (L.SecurityComplete && cheapestStructure(g, L, true)) || cheapestStructure(g, L, false);
        if (!bought) break;
    }
}

}  // namespace

void npcWritePlan(Game& g, const NPCPlanRows& attacks, const NPCPlanRows& pending, int credits,
                  bool homeSecure) {
    obj_SimulationController& c = g.SimulationController;
    obj_ServerController& s = g.ServerController;
    const int seat = c.NPCPlayerID - 1;
    // Without a store slot for the seat nothing is written, and the seat is not marked submitted.
    const int base = roundStoreSlot(s, seat, 0);
    if (base < 0) return;
    int count = 0;
    // One count runs across both lists, so attacks take the first slots and overflow falls on
    // pending rows: with 256 slots, 250 attacks leave room for 6 of 10 pending rows. The purpose
    // tables must already have kMaxOrderRows entries, as scr_NPCPhase2Plan sets up.
    for (const NPCPlanRows* list : {&attacks, &pending})
        for (int i = 0; i < list->size() && count < kMaxOrderRows; ++i, ++count) {
            s.NetworkOrderAR[size_t(base + count)] = list->rows[size_t(i)];
            c.NPCOrderPurposeAR[size_t(count)] = list->purpose[size_t(i)];
            c.NPCOrderPurposeTargetAR[size_t(count)] = list->target[size_t(i)];
        }
    s.OrderCountAR[size_t(seat)] = count;
    s.SubmittedAR[size_t(seat)] = true;
    c.NPCPlannedBudget = credits;
    // The gaps are recomputed first because noOwnGap below reads the stored values.
    for (int star = 0; star < c.NPCStarCount; ++star)
        if (ownStar(c, star)) npcRecomputeGap(c, star);
    c.NPCPlannedSecurityComplete = homeSecure && noOwnGap(c);
}

Resumable<bool> scr_NPCPhase2Plan(Game& g, int playerId, int round) {
    obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    const obj_ServerController& server = g.ServerController;
    const int seat = playerId - 1;
    // The seat range is settled before any per-seat table is indexed below.
    if (seat < 0 || seat >= w.PlayerCount || seat >= kMaxHumanPlayers) co_return false;
    if (c.RoundIntelTurn != round || server.PlayerIdentityKindAR[size_t(seat)] > 0) co_return false;
    if (!npcPlanViewReady(c) || c.NPCPlayerID != playerId) co_return false;
    if (roundStoreSlot(server, seat, 0) < 0 ||
        static_cast<size_t>(seat) >= c.RoundIntelCreditsAR.size() ||
        static_cast<size_t>(seat) >= c.RoundIntelEraAR.size())
        co_return false;

    // Lives in the coroutine's frame, so it stays in force across suspensions until the plan ends.
    const NPCReachMemoScope reachMemo{g};

    // Also kept in this frame, so the references held by the phases remain valid while they are
    // suspended.
    PlanLocal L;
    L.PlannedBudget = c.RoundIntelCreditsAR[size_t(seat)];
    L.StartingEra = c.RoundIntelEraAR[size_t(seat)];
    L.HomeStar = c.NPCHomeStar;
    c.NPCPlannedScrap = c.NPCScrapBudget;
    c.NPCTrialCaptureStar = -1;
    c.NPCPlannerSearchLimited = false;
    c.NPCOffenseSearchComplete = true;
    c.NPCOrderPurposeAR.assign(kMaxOrderRows, "NORMAL");
    c.NPCOrderPurposeTargetAR.assign(kMaxOrderRows, -1);
    // These three set up the recon, ship and structure bookkeeping that the phases then change, so
    // they must run before the first phase.
    npcReconBegin(g);
    npcPlanShipsBegin(c);
    npcPlanStructuresBegin(g);

    const int home = L.HomeStar;
    // Without an owned home star the phases have no centre to work from, so the recovery planner
    // takes over and its result is returned directly.
    if (home < 0 || home >= c.NPCStarCount || !ownStar(c, home)) {
        const bool planned =
            co_await scr_NPCRecoveryPlan(g, playerId, L.PlannedBudget, L.StartingEra);
        co_return planned;
    }

    co_await security(g, L);
    // GapLeft remembers a star whose loop ended short, while noOwnGap also catches a gap opened at
    // a star after its own turn.
    L.SecurityComplete = L.HomeSecure && !L.GapLeft && noOwnGap(c);
    c.NPCOffenseSearchComplete = true;
    const int reserve = co_await scr_NPCPurchaseReserveRows(g, L.PlannedBudget);
    // With 256 rows and a reserve of 20 the limit is 236. If 240 rows are already used it becomes
    // 240, so offense and scouting add nothing but the remaining rows stay open to purchases.
    L.OrderLimit = std::max(usedRows(g, L), kMaxOrderRows - reserve);
    if (L.SecurityComplete) {
        co_await offense(g, L);
        if (c.NPCOffenseSearchComplete) scouting(g, L);
    }
    if (L.SecurityComplete && c.NPCOffenseSearchComplete) co_await construction(g, L);
    co_await spending(g, L);

    // Probes that no attack released now become attack rows. The active flag filters out the
    // released ones.
    for (int i = 0; i < c.NPCReconOrderCount; ++i)
        if (c.NPCReconOrderPurposeAR[i] == "PROBE" && c.NPCReconOrderActiveAR[i])
            L.AttackOrders.add(c.NPCReconOrderAR[i], "PROBE", c.NPCReconOrderTargetAR[i]);
    // The probes are in AttackOrders now, so leaving the count would make usedRows count them
    // twice.
    c.NPCReconProbeCount = 0;
    npcWritePlan(g, L.AttackOrders, L.PendingOrders, L.PlannedBudget, L.HomeSecure);
    co_return true;
}
