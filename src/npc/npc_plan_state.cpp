// NPC plan state: measures and bookkeeping shared by the planner's phases.
#include "npc/npc_plan_state.h"

#include <algorithm>

#include "game.h"
#include "npc/npc_threat.h"
#include "sim/rule_tables.h"
#include "sim/ship_stats.h"

// Checks that the NPC view has the shape planning needs, measures attack and defense strength,
// builds order rows and keeps the running fleet counts of a plan. npcPlanShipsBegin copies the
// seat's fleets into two grids: ships still free to send, and ships counted at a star. Sending,
// arriving and buying then shift those counts and the friendly defense together, and finish by
// recomputing the star's gap. The helpers index the view directly, so the readiness checks belong
// before them.
bool npcPlanViewReady(const obj_SimulationController& c) {
    const size_t n = static_cast<size_t>(std::max(0, c.NPCStarCount));
    return c.NPCSnapshotReady && c.NPCOwnerAR.size() >= n && c.NPCLinksAR.size() >= n &&
           c.NPCIntelAR.size() >= n && c.NPCKnownAR.size() >= n && c.NPCDefenseGapAR.size() >= n &&
           c.NPCFriendlyDefenseAR.size() >= n && c.NPCRequiredDefenseAR.size() >= n &&
           c.NPCDefensePowerAR.size() >= n && c.NPCPossibleIncomingAttackAR.size() >= n &&
           c.NPCStructureAR.rows() >= c.NPCStarCount &&
           // The planner names every structure type; a world without the full structure table
           // has nothing it could plan with.
           c.NPCStructureAR.cols() >= kStructureTypeCount &&
           c.NPCCARDStatAR.rows() >= c.NPCStarCount && c.NPCMovementAR.cols() >= c.NPCShipTypeCount;
}

// The plan's own grids must match the view exactly, where the view's arrays may be larger. Grids
// left from a galaxy of another size are refused this way.
bool npcPlanStateReady(const obj_SimulationController& c) {
    const size_t n = static_cast<size_t>(std::max(0, c.NPCStarCount));
    return npcPlanViewReady(c) && c.NPCPlanFreeShipAR.rows() == c.NPCStarCount &&
           c.NPCPlanFreeShipAR.cols() == c.NPCShipTypeCount &&
           c.NPCPlanShipCountAR.rows() == c.NPCStarCount &&
           c.NPCPlanShipCountAR.cols() == c.NPCShipTypeCount && c.NPCReconStatusAR.size() == n &&
           c.NPCReconSupplyReservedAR.rows() == c.NPCStarCount;
}

// Strength of a single ship; callers multiply by the quantity. The cast comes before the product
// because 50000 * 50000 would already overflow an int.
double npcAttackPower(const obj_SimulationController& c, int star, int shipRow) {
    return static_cast<double>(c.NPCCARDStatAR.get(star, shipRow, 0)) *
           c.NPCAttackStatAR.get(star, shipRow, 0);
}

double npcDefensePower(const obj_SimulationController& c, int star, int shipRow) {
    return static_cast<double>(c.NPCCARDStatAR.get(star, shipRow, 0)) *
           c.NPCDefenseStatAR.get(star, shipRow, 0);
}

// The floor of 1 keeps an undefended star from costing nothing: with a multiplier of 1.5, a
// defense of 0 gives 1.5 and a defense of 40 gives 60. A race index outside the table uses a
// multiplier of 1.
double npcTargetDefense(const Game& g, int star) {
    const obj_SimulationController& c = g.SimulationController;
    const std::vector<double>& rate = g.WorldState.RaceNPCAttackCommitmentMultiplierAR;
    const int race = c.NPCRaceIndex;
    const double multiplier = race >= 0 && static_cast<size_t>(race) < rate.size() ? rate[race] : 1;
    return std::max(1.0, c.NPCDefensePowerAR[star]) * multiplier;
}

// Positive means defense to spare: 80 friendly against 60 required gives 20, and 40 against 60
// gives -20.
double npcAllowance(const obj_SimulationController& c, int star) {
    return c.NPCFriendlyDefenseAR[star] - c.NPCRequiredDefenseAR[star];
}

// The gap is stored, not worked out on reading, so it has to be refreshed after a change to either
// of its two inputs.
void npcRecomputeGap(obj_SimulationController& c, int star) {
    c.NPCDefenseGapAR[star] =
        npcDefenseGap(c.NPCRequiredDefenseAR[star], c.NPCFriendlyDefenseAR[star]);
}

// An applied report counts as intel just as sight does, so either one at the other end takes a
// link off the border. A star without links is not a border star.
bool npcBorderStar(const obj_SimulationController& c, int star) {
    for (int o : c.NPCLinksAR[star])
        if (o >= 0 && o < c.NPCStarCount && !c.NPCIntelAR[o]) return true;
    return false;
}

// A race whose ships all scout settles the question before the ship row is looked at.
bool npcShipScouts(const Game& g, int shipRow) {
    const obj_WorldState& w = g.WorldState;
    const int race = g.SimulationController.NPCRaceIndex;
    if (race >= 0 && static_cast<size_t>(race) < w.RaceAllShipsScoutAR.size() &&
        w.RaceAllShipsScoutAR[race])
        return true;
    return shipRow >= 0 && static_cast<size_t>(shipRow) < w.ShipBaseScoutingAR.size() &&
           w.ShipBaseScoutingAR[shipRow];
}

// Uses the world's stats for this seat, not the figures captured at a star, because a ship yet to
// be bought has no cell in the view.
double npcPurchaseDefenseValue(const Game& g, int shipRow) {
    const int p = g.SimulationController.NPCPlayerID;
    return static_cast<double>(scr_WorldShipStat(g, p, shipRow, ShipStatID::CARD)) *
           scr_WorldShipStat(g, p, shipRow, ShipStatID::DEF);
}

double npcPurchaseAttackValue(const Game& g, int shipRow) {
    const int p = g.SimulationController.NPCPlayerID;
    return static_cast<double>(scr_WorldShipStat(g, p, shipRow, ShipStatID::CARD)) *
           scr_WorldShipStat(g, p, shipRow, ShipStatID::ATK);
}

OrderRow npcRouteRow(const std::vector<int>& route, int quantity, int shipTypeId, bool combat,
                     int group) {
    OrderRow r{};
    // The first entry of a route is its node count and the nodes follow: {3, 7, 9, 12} gives
    // source 7, destination 12 and three route nodes. Fewer than two nodes, or a list shorter than
    // its count, gives back a row of zeros, which callers must not take for an order.
    const int count = route.empty() ? 0 : std::clamp(route[0], 0, kMaxRouteNodes);
    if (count < 2 || static_cast<int>(route.size()) < count + 1) return r;
    r[kOrderSource] = static_cast<uint32_t>(route[1]);
    r[kOrderDestination] = static_cast<uint32_t>(route[count]);
    r[kOrderQuantity] = static_cast<uint32_t>(quantity);
    r[kOrderRouteCount] = static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) r[kOrderRouteFirst + i] = static_cast<uint32_t>(route[1 + i]);
    r[kOrderCombat] = combat ? 1 : 0;
    r[kOrderShipType] = static_cast<uint32_t>(shipTypeId);
    r[kOrderGroup] = combat ? static_cast<uint32_t>(group) : 0;
    return r;
}

OrderRow npcPurchaseRow(int starId, int quantity, int code, int paymentMode) {
    OrderRow r{};
    r[kOrderSource] = static_cast<uint32_t>(starId);
    r[kOrderQuantity] = static_cast<uint32_t>(quantity);
    r[kOrderPurchaseCode] = static_cast<uint32_t>(code);
    // A purchase carries its payment mode in the slot where a combat move has its group.
    r[kOrderGroup] = static_cast<uint32_t>(paymentMode);
    return r;
}

// The quantity is not checked here, so the caller must not pass more than the free count. Sending
// 4 ships of defense power 6 lowers both counts by 4 and the friendly defense by 24.
void npcCommitShips(obj_SimulationController& c, int star, int shipRow, int quantity) {
    c.NPCPlanFreeShipAR(star, shipRow) -= quantity;
    c.NPCPlanShipCountAR(star, shipRow) -= quantity;
    c.NPCFriendlyDefenseAR[star] -= quantity * npcDefensePower(c, star, shipRow);
    npcRecomputeGap(c, star);
}

// The defense power is read at the star the ships come from, since the view may hold no stats for
// that type at the destination. The free count is left alone, so ships that arrive in a plan are
// not offered for another move.
void npcArriveShips(obj_SimulationController& c, int from, int star, int shipRow, int quantity) {
    c.NPCPlanShipCountAR(star, shipRow) += quantity;
    c.NPCFriendlyDefenseAR[star] += quantity * npcDefensePower(c, from, shipRow);
    npcRecomputeGap(c, star);
}

// Bought ships strengthen the star at once but, like arriving ones, do not become free to send.
void npcAddBoughtShips(Game& g, int star, int shipRow, int quantity) {
    obj_SimulationController& c = g.SimulationController;
    c.NPCPlanShipCountAR(star, shipRow) += quantity;
    c.NPCFriendlyDefenseAR[star] += quantity * npcPurchaseDefenseValue(g, shipRow);
    npcRecomputeGap(c, star);
}

void npcPlanShipsBegin(obj_SimulationController& c) {
    const int stars = c.NPCStarCount, types = c.NPCShipTypeCount;
    c.NPCPlanFreeShipAR.resize(stars, types, 0);
    for (int s = 0; s < stars; ++s) {
        // A star whose fleet is not this seat's adds no ships to the plan, and that includes the
        // owner values 0 and -1.
        if (c.NPCUnitOwnerAR[s] != c.NPCPlayerID) continue;
        for (int t = 0; t < types; ++t)
            c.NPCPlanFreeShipAR(s, t) = std::max(0, c.NPCShipCountAR.get(s, t, 0));
    }
    // Copied after the loop so that both grids start out equal. They drift apart as ships arrive
    // or are bought.
    c.NPCPlanShipCountAR = c.NPCPlanFreeShipAR;
}
