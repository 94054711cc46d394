/*
 * Resolves one player's combat orders in two phases: combat moves first depart through
 * scr_ResolveMove, then the moved rows are grouped and each group is settled at the star it
 * reached. The phases hand data on through the controller's batch arrays, indexed by order row.
 * CombatIncomingAR, a grid of stars by ship types, gathers one group's arriving ships and has that
 * star's row zeroed when the group is done. Ownership is read when a group is resolved, not at
 * departure, so a later group meets the star as an earlier one left it. The work can suspend
 * between rows and groups.
 */
#include "sim/combat_orders.h"

#include <algorithm>
#include <string>

#include "game.h"
#include "sim/fleet_battle.h"
#include "sim/intel.h"
#include "sim/move_orders.h"
#include "sim/npc_combat_intel_record.h"
#include "sim/result_row.h"
#include "sim/star_claims.h"
#include "sim/turn_replay_writer.h"

namespace {

// Fields every batch row starts with.
void fillCommonFields(ResultRow& res, const OrderRow& row, int r) {
    res.fill(0);
    res[kResultSource] = row[kOrderSource];
    res[kResultDestination] = row[kOrderDestination];
    // Each row names itself as leader until resolveGroup overwrites this with the real leader, so
    // rows that never join a group still hold a usable number.
    res[kResultGroupLeader] = uint32_t(r + 1);
    res[kResultGroup] = row[kOrderGroup];
    res[kResultShipType] = row[kOrderShipType];
    if (row[kOrderDestination] != 0) {
        // The count comes from the order row, so it is capped before it serves as a loop bound; a
        // larger value would index past the route fields.
        const uint32_t n = std::min<uint32_t>(row[kOrderRouteCount], kMaxRouteNodes);
        res[kResultRouteCount] = n;
        for (uint32_t i = 0; i < n; ++i)
            res[size_t(kResultRouteFirst) + i] = row[size_t(kOrderRouteFirst) + i];
    }
}

// Packs a yes/no answer per structure type into one word, bit t for type t: types 0, 2 and 5
// standing give 1 + 4 + 32 = 37. Types from 32 upward are left out, since the result has 32 bits
// and a shift by 32 or more is undefined.
uint32_t structureMask(const Game& g, auto&& standing) {
    uint32_t mask = 0;
    for (int t = 0; t < g.WorldState.StructureTypeCount && t < 32; ++t)
        if (standing(t)) mask |= uint32_t(1) << t;
    return mask;
}

// The star's fleet summary after its ships changed: units, representative type, unit owner.
void refreshStarSummary(obj_WorldState& w, int star) {
    int units = 0;
    int representative = 0;
    for (int s = 0; s < w.ShipTypeCount; ++s) {
        const int c = w.StarShipCountAR(star, s);
        units += c;
        // The last type present wins, so counts of 3, 0 and 2 give 5 units and the ID of the third
        // type. An empty star gets 0.
        if (c > 0) representative = w.ShipTypeIDAR[size_t(s)];
    }
    w.StarUnitsAR[size_t(star)] = units;
    w.StarShipTypeIDAR[size_t(star)] = representative;
    // The unit owner is copied from the star owner, so this has to run after a claim, as
    // resolveGroup does; run earlier, it would keep the previous owner.
    w.StarUnitOwnerAR[size_t(star)] = units > 0 ? w.StarOwnerAR[size_t(star)] : 0;
}

void ensureIncomingSize(Game& g) {
    auto& in = g.SimulationController.CombatIncomingAR;
    const obj_WorldState& w = g.WorldState;
    // A grid that already fits is kept with its contents, which relies on resolveGroup zeroing the
    // row it used.
    if (in.rows() != w.StarCount || in.cols() != w.ShipTypeCount)
        in.resize(w.StarCount, w.ShipTypeCount, 0);
}

}  // namespace

Resumable<std::vector<int>> scr_CombatGroupPlan(Game& g, int rowCount, std::vector<OrderRow> rows,
                                                std::vector<int> arrival, std::vector<bool> moved,
                                                std::vector<bool> early) {
    // The shortest vector bounds the plan, so every index below is valid whatever rowCount says; a
    // negative count gives an empty plan.
    const int n = std::clamp(
        rowCount, 0, int(std::min({rows.size(), arrival.size(), moved.size(), early.size()})));
    auto combatMoved = [&](int q) {
        return moved[size_t(q)] && orderIsCombatMove(rows[size_t(q)]);
    };
    std::vector<int> group(size_t(n), 0);
    for (int r = 0; r < n; ++r) {
        co_await scr_ServerWorkBudget(g);
        group[size_t(r)] = r + 1;
        if (!combatMoved(r)) continue;
        const int at = arrival[size_t(r)];
        // This looks at all rows, not just the earlier ones, so an early stop in the last row also
        // joins the rows before it that arrive at the same star.
        bool earlyHere = false;
        for (int q = 0; q < n && !earlyHere; ++q)
            earlyHere = combatMoved(q) && arrival[size_t(q)] == at && early[size_t(q)];
        const uint32_t number = rows[size_t(r)][kOrderGroup];
        // The first match is the lowest matching row, which had no earlier match itself, so a row
        // always points straight at a leader and never at another follower. Three moves to one
        // star with group numbers 4, 0 and 4 give 1, 2, 1; if one of them stopped early, the
        // result is 1, 1, 1.
        for (int q = 0; q < r; ++q) {
            if (!combatMoved(q) || arrival[size_t(q)] != at) continue;
            if (earlyHere || (number > 0 && rows[size_t(q)][kOrderGroup] == number)) {
                group[size_t(r)] = q + 1;
                break;
            }
        }
    }
    co_return group;
}

namespace {

// Departure: every attack leaves its star before the first battle is fought. `rows` is the
// caller's, alive while this runs.
Resumable<void> departCombatMoves(Game& g, int playerId, int n, const std::vector<OrderRow>& rows,
                                  int round) {
    obj_SimulationController& sim = g.SimulationController;
    const FleetGrids resultFleets = sim.resultFleets();
    // The flag covers the departures only and is lowered again before grouping and the first
    // battle.
    sim.CombatCollectOrders = true;
    for (int r = 0; r < n; ++r) {
        co_await scr_ServerWorkBudget(g);
        const OrderRow& row = rows[size_t(r)];
        ResultRow& res = sim.BatchResultAR[size_t(r)];
        // The row's results are reset before the test for a combat move, so a row of another kind
        // leaves nothing from the previous batch and counts as unmoved, standing at its source.
        fillCommonFields(res, row, r);
        sim.BatchReplayTextAR[size_t(r)].clear();
        resultFleets.clearRow(r);
        sim.ResultArrivalAR[size_t(r)] = int(row[kOrderSource]);
        sim.BatchMovedAR[size_t(r)] = false;
        sim.BatchEarlyAR[size_t(r)] = false;
        sim.BatchMovedQuantityAR[size_t(r)] = 0;
        // A travel list starts with its own length, so a single 0 is an empty route. resolveGroup
        // reads element 0 without checking the size, which is why the list must never be left
        // empty.
        sim.BatchTravelAR[size_t(r)].assign(1, 0);
        if (!orderIsCombatMove(row)) continue;

        const MoveResolution move =
            co_await scr_ResolveMove(g, playerId, int(row[kOrderSource]),
                                     int(row[kOrderDestination]), int(row[kOrderQuantity]), round,
                                     moveOrderRowRoute(row), true, true, int(row[kOrderShipType]));
        const bool moved = move.moved;
        // An early stop counts only if ships really moved; otherwise a failed move could pull
        // other rows into a common group.
        const bool early = move.earlyCombat && moved;
        sim.ResultArrivalAR[size_t(r)] = move.arrivalID;
        sim.BatchMovedAR[size_t(r)] = moved;
        sim.BatchEarlyAR[size_t(r)] = early;
        sim.BatchTravelAR[size_t(r)] = moveTravelledRoute(move);
        // The result fields are unsigned, so a negative arrival is raised to 0 instead of wrapping
        // to a huge number.
        res[kResultArrival] = uint32_t(std::max(0, move.arrivalID));
        res[kResultCode] = kCodeCombatOffset + uint32_t(moveResultCode(move.why, moved));
        if (moved) {
            const int qty = std::max(0, move.quantity);
            sim.BatchMovedQuantityAR[size_t(r)] = qty;
            // A moved row reports the star it reached, which for an early stop may differ from the
            // ordered one. A failed move keeps the ordered destination and a quantity of 0.
            res[kResultDestination] = res[kResultArrival];
            res[kResultQuantity] = uint32_t(qty);
            res[kResultMoved] = uint32_t(qty);
            if (early) res[kResultCode] = kCodeCombatOffset;
        }
    }
    sim.CombatCollectOrders = false;
}

// Leaders in the order their groups fight: early stops first, then the planned targets.
// `group` is the caller's, alive while this runs.
Resumable<std::vector<int>> groupLeaders(Game& g, int n, const std::vector<int>& group) {
    obj_SimulationController& sim = g.SimulationController;
    std::vector<int> leaders;
    // Indexed by the leader's row, so an early stop by any member marks the whole group. The
    // planned group numbers are one higher than the row index, hence the subtraction below.
    std::vector<bool> hasEarly(size_t(n), false);
    for (int r = 0; r < n; ++r) {
        co_await scr_ServerWorkBudget(g);
        sim.BatchGroupAR[size_t(r)] = group[size_t(r)];
        if (sim.BatchMovedAR[size_t(r)] && sim.BatchEarlyAR[size_t(r)])
            hasEarly[size_t(group[size_t(r)] - 1)] = true;
    }
    // Two passes keep row order within each half: with leaders in rows 0, 2 and 4 and an early
    // stop only in the group of row 2, the order is 2, 0, 4.
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < n; ++r) {
            co_await scr_ServerWorkBudget(g);
            if (sim.BatchMovedAR[size_t(r)] && group[size_t(r)] == r + 1 &&
                hasEarly[size_t(r)] == (pass == 0))
                leaders.push_back(r);
        }
    }
    co_return leaders;
}

// One group's arrival at its star: who arrives, and what the defender is shown of it.
struct GroupArrival {
    int playerId = 0;
    int leader = 0;
    // starId is the one-based ID and star the zero-based index, so ID 12 goes with index 11.
    // Result rows carry the ID, the world arrays take the index.
    int starId = 0, star = -1;
    // The owner before the group acts, kept here because the star's own entry can change during
    // the claim. It may be the arriving player; a value not above 0 gets no defence report.
    int defender = 0;
    int sequence = 0;
    int arriving = 0;
    // The star passed just before the arrival on the leader's route, or 0 when the route has no
    // such star.
    int entryStar = 0;
    bool defendedByPlayer = false;
    std::vector<int> members;
    std::string defenderView;
};

// The members' routes as `viewer` sees them.
std::string routesSeenBy(Game& g, const GroupArrival& a, const std::vector<OrderRow>& rows,
                         int viewer) {
    const obj_SimulationController& sim = g.SimulationController;
    std::string records;
    for (const int m : a.members)
        records += scr_TurnReplayRoute(g, a.playerId, int(rows[size_t(m)][kOrderShipType]),
                                       sim.BatchMovedQuantityAR[size_t(m)],
                                       sim.BatchTravelAR[size_t(m)], viewer);
    return records;
}

// The next defence report of the batch, for the star's defender, cleared.
int beginDefenseReport(Game& g, int defender) {
    obj_SimulationController& sim = g.SimulationController;
    // The count doubles as the next free index. The replay text of the new report is not cleared
    // here, so each caller has to assign it.
    const int i = sim.BatchDefenseCount++;
    sim.BatchDefenseOwnerAR[size_t(i)] = defender;
    sim.BatchDefenseAR[size_t(i)].fill(0);
    sim.defenseFleets().clearRow(i);
    return i;
}

// The battle's outcome on the star's ships and in the leader's result row and fleets.
void recordBattle(Game& g, const GroupArrival& a, int survivors) {
    obj_SimulationController& sim = g.SimulationController;
    obj_WorldState& w = g.WorldState;
    const FleetGrids resultFleets = sim.resultFleets();
    const int defenderEra = a.defender > 0 ? w.PlayerEraAR[size_t(a.defender - 1)] : 1;
    int attackTypes = 0, attackType = 0, attackUnits = 0;
    int defendTypes = 0, defendType = 0, defendUnits = 0;
    bool liveStructure = false;
    for (int s = 0; s < w.ShipTypeCount; ++s) {
        const int as = sim.CombatAttackerFleetStartAR[size_t(s)];
        const int ds = sim.CombatDefenderFleetStartAR[size_t(s)];
        if (as > 0) ++attackTypes, attackType = w.ShipTypeIDAR[size_t(s)], attackUnits += as;
        if (ds > 0) ++defendTypes, defendType = w.ShipTypeIDAR[size_t(s)], defendUnits += ds;
        // The winner's remaining ships replace the star's count, they are not added to it. With no
        // attacker left the defender's remainder stands, even if that is zero on both sides.
        w.StarShipCountAR(a.star, s) = survivors > 0 ? sim.CombatAttackerFleetLeftAR[size_t(s)]
                                                     : sim.CombatDefenderFleetLeftAR[size_t(s)];
        resultFleets.set(a.leader, s,
                         {as, sim.CombatAttackerFleetLeftAR[size_t(s)], ds,
                          sim.CombatDefenderFleetLeftAR[size_t(s)]});
    }
    // Each standing structure with hit points in the defender's era counts as one defending unit.
    // Ten ships of one type beside two such structures give 12 units and a defender type of 0,
    // because a single type is reported only when ships of that type were the whole defence.
    for (int t = 0; t < w.StructureTypeCount; ++t)
        if (sim.CombatDefenderStructureStartAR[size_t(t)] &&
            scr_StructureHP(g, t, defenderEra) > 0) {
            liveStructure = true;
            ++defendUnits;
        }

    ResultRow& lead = sim.BatchResultAR[size_t(a.leader)];
    // From here the leader's quantity is the survivors of the whole group, while kResultMoved
    // keeps what its own row sent.
    lead[kResultQuantity] = uint32_t(std::max(0, survivors));
    lead[kResultAttackerType] = attackTypes == 1 ? uint32_t(attackType) : 0;
    lead[kResultAttackerUnits] = uint32_t(attackUnits);
    lead[kResultDefenderType] = defendTypes == 1 && !liveStructure ? uint32_t(defendType) : 0;
    lead[kResultDefenderUnits] = uint32_t(defendUnits);
    lead[kResultDefenderLeft] = uint32_t(std::max(0, sim.CombatDefenderSurvivors));
    lead[kResultStructuresStart] = structureMask(
        g, [&](int t) { return bool(sim.CombatDefenderStructureStartAR[size_t(t)]); });
    lead[kResultStructuresLeft] =
        structureMask(g, [&](int t) { return bool(sim.CombatDefenderStructureLeftAR[size_t(t)]); });
    sim.BatchReplayTextAR[size_t(a.leader)] = sim.CombatReplayText;
}

// The defender's report of a battle it fought: the leader's row seen from its side.
void reportBattleToDefender(Game& g, const GroupArrival& a) {
    obj_SimulationController& sim = g.SimulationController;
    const obj_ServerController& sc = g.ServerController;
    const int i = beginDefenseReport(g, a.defender);
    const ResultRow& lead = sim.BatchResultAR[size_t(a.leader)];
    ResultRow& rep = sim.BatchDefenseAR[size_t(i)];
    rep = lead;
    // The order is copy, blank, then write: kResultEntryStar lies inside the blanked range, so
    // setting it earlier would lose it. Blanking keeps the attacker's grouping and route fields
    // from reaching the defender unless they are set again below.
    for (int f = kResultGroupLeader; f <= kResultEntryStar; ++f) rep[size_t(f)] = 0;
    rep[kResultCode] = kCodeDefenseReport;
    rep[kResultStructuresStart] = lead[kResultStructuresStart];
    rep[kResultStructuresLeft] = lead[kResultStructuresLeft];
    rep[kResultDefenderResolved] = sc.PlayerTurnResolvedAR[size_t(a.defender - 1)] ? 1 : 0;
    rep[kResultAttacker] = uint32_t(a.playerId);
    rep[kResultEntryStar] = uint32_t(a.entryStar);
    sim.resultFleets().copyRow(a.leader, sim.defenseFleets(), i, g.WorldState.ShipTypeCount);
    // The battle text is taken from the controller, not from the leader's row, and is joined with
    // the routes as the defender sees them.
    sim.BatchDefenseReplayTextAR[size_t(i)] =
        replayTextCap(sim.CombatReplayText + turnReplaySection(a.defenderView));
}

// The battle at a defended star, its reports, and the star claimed when the attack survives.
// `a` is the caller's, alive while this runs.
Resumable<void> fightAtStar(Game& g, const GroupArrival& a, int race, int round) {
    obj_SimulationController& sim = g.SimulationController;
    obj_WorldState& w = g.WorldState;
    // These two values are shared state, set for this battle and its intel record and cleared once
    // both are done.
    sim.CombatInterdimensionalAttack = race == 13;
    sim.CombatInterdimensionalOwner = a.playerId;
    const int survivors = co_await scr_ResolveFleetCombat(g, a.star, a.playerId);
    if (w.NPCCombatIntelVersion != 0)
        scr_NPCCombatIntelRecord(g, a.star, a.playerId, a.defender, round, a.sequence);
    sim.CombatInterdimensionalAttack = false;
    sim.CombatInterdimensionalOwner = 0;
    recordBattle(g, a, survivors);
    if (a.defender > 0) reportBattleToDefender(g, a);
    // Survivors decide the ownership: when the attack is wiped out the star is not claimed, even
    // if no defending ship is left.
    if (survivors > 0) {
        scr_ClaimStar(g, a.star, a.playerId);
        co_await scr_DiscoverStar(g, a.playerId, a.star);
    }
}

// An arrival no defence meets: the defender told, the ships join the star, the star claimed.
// `a` is the caller's, alive while this runs.
Resumable<void> arriveUnopposed(Game& g, const GroupArrival& a) {
    obj_SimulationController& sim = g.SimulationController;
    obj_WorldState& w = g.WorldState;
    const obj_ServerController& sc = g.ServerController;
    const int star = a.star;
    // The report is written before the ships join and the star is claimed, so the structure mask
    // shows what stood there under the defender.
    if (a.defendedByPlayer) {
        const int i = beginDefenseReport(g, a.defender);
        ResultRow& rep = sim.BatchDefenseAR[size_t(i)];
        rep[kResultSource] = uint32_t(a.starId);
        rep[kResultDestination] = uint32_t(a.starId);
        rep[kResultArrival] = uint32_t(a.starId);
        rep[kResultQuantity] = uint32_t(a.arriving);
        rep[kResultAttackerUnits] = uint32_t(a.arriving);
        rep[kResultCode] = kCodeDefenseReport;
        rep[kResultStructuresStart] =
            structureMask(g, [&](int t) { return bool(w.StarStructureAR(star, t)); });
        rep[kResultDefenderResolved] = sc.PlayerTurnResolvedAR[size_t(a.defender - 1)] ? 1 : 0;
        rep[kResultAttacker] = uint32_t(a.playerId);
        rep[kResultEntryStar] = uint32_t(a.entryStar);
        rep[kResultSequence] = uint32_t(a.sequence);
        const FleetGrids defenseFleets = sim.defenseFleets();
        for (int s = 0; s < w.ShipTypeCount; ++s) {
            const int incoming = sim.CombatIncomingAR(star, s);
            // Start and remainder are equal because nobody fought: 12 arriving ships are stored as
            // 12, 12, 0, 0.
            defenseFleets.set(i, s, {incoming, incoming, 0, 0});
        }
        sim.BatchDefenseReplayTextAR[size_t(i)] = replayTextCap(turnReplaySection(a.defenderView));
    }
    // Added rather than assigned, so ships already stationed at the player's own star stay there.
    for (int s = 0; s < w.ShipTypeCount; ++s)
        w.StarShipCountAR(star, s) += sim.CombatIncomingAR(star, s);
    if (a.defender != a.playerId) {
        scr_ClaimStar(g, star, a.playerId);
        co_await scr_DiscoverStar(g, a.playerId, star);
    }
}

// The group `leader` leads arrives at its star: its members' ships gather there, it fights or
// arrives unopposed, and the leader's replay gains the routes. `rows` and `group` are the
// caller's, alive while this runs.
Resumable<void> resolveGroup(Game& g, int playerId, int race, const std::vector<OrderRow>& rows,
                             int n, const std::vector<int>& group, int leader, int round) {
    obj_SimulationController& sim = g.SimulationController;
    obj_WorldState& w = g.WorldState;
    GroupArrival a;
    a.playerId = playerId;
    a.leader = leader;
    a.starId = sim.ResultArrivalAR[size_t(leader)];
    a.star = a.starId - 1;
    // An arrival that is no valid star ends here, before a sequence number is used or any ship is
    // counted.
    if (a.star < 0 || a.star >= w.StarCount) co_return;
    a.defender = w.StarOwnerAR[size_t(a.star)];
    // The search can start at the leader because a group's leader is its lowest row.
    for (int r = leader; r < n; ++r)
        if (sim.BatchMovedAR[size_t(r)] && group[size_t(r)] == leader + 1) a.members.push_back(r);

    a.sequence = ++g.ServerController.CombatEventSequence;
    for (const int m : a.members) {
        const int qty = sim.BatchMovedQuantityAR[size_t(m)];
        const int shipRow = scr_ShipIndexFromID(g, int(rows[size_t(m)][kOrderShipType]));
        // Members with the same ship type share a cell, so 5 and 7 ships arrive as 12.
        if (shipRow >= 0) sim.CombatIncomingAR(a.star, shipRow) += qty;
        a.arriving += qty;
        sim.BatchResultAR[size_t(m)][kResultGroupLeader] = uint32_t(leader + 1);
        sim.BatchResultAR[size_t(m)][kResultSequence] = uint32_t(a.sequence);
    }
    // The defender's view is taken before the star can change hands.
    a.defendedByPlayer = a.defender > 0 && a.defender != playerId;
    if (a.defendedByPlayer) a.defenderView = routesSeenBy(g, a, rows, a.defender);
    const std::vector<int>& leaderTravel = sim.BatchTravelAR[size_t(leader)];
    // With a travel list of 3, 4, 9, 12 the length is 3 and element 2 is star 9, the one before
    // the arrival at 12. Lengths 0 and 1 have no star before the last.
    a.entryStar = leaderTravel[0] > 1 ? leaderTravel[size_t(leaderTravel[0] - 1)] : 0;

    // An arrival at the player's own star never becomes a battle, whatever defence stands there.
    if (a.defender != playerId && scr_StarHasCombatDefense(g, a.star))
        co_await fightAtStar(g, a, race, round);
    else
        co_await arriveUnopposed(g, a);

    // The summary follows the claim so that it picks up the new owner. The incoming row is zeroed
    // only after both outcomes have read it; left filled, its ships would be counted again by the
    // next group arriving here.
    refreshStarSummary(w, a.star);
    sim.CombatIncomingAR.fillRow(a.star, 0);
    std::string& text = sim.BatchReplayTextAR[size_t(leader)];
    // The routes are appended last because recordBattle assigns the leader's text and would erase
    // them. After an unopposed arrival the text is still empty from the departure, so it holds the
    // routes alone.
    text = replayTextCap(text + turnReplaySection(routesSeenBy(g, a, rows, playerId)));
}

}  // namespace

Resumable<bool> scr_ResolveCombatOrders(Game& g, int playerId, int rowCount,
                                        std::vector<OrderRow> rows, int round) {
    obj_SimulationController& sim = g.SimulationController;
    obj_WorldState& w = g.WorldState;
    sim.BatchDefenseCount = 0;
    const int n = std::clamp(rowCount, 0, std::min(int(rows.size()), kMaxOrderRows));
    if (n == 0) co_return true;
    // IDs outside the human range have no race entry to read and get race 0.
    const int race =
        playerId >= 1 && playerId <= kMaxHumanPlayers ? w.PlayerRaceIDAR[size_t(playerId - 1)] : 0;
    ensureIncomingSize(g);

    co_await departCombatMoves(g, playerId, n, rows, round);
    // The controller's arrays are cut to the first n rows, since entries beyond them do not belong
    // to this batch.
    const std::vector<int> group = co_await scr_CombatGroupPlan(
        g, n, rows, std::vector<int>(sim.ResultArrivalAR.begin(), sim.ResultArrivalAR.begin() + n),
        std::vector<bool>(sim.BatchMovedAR.begin(), sim.BatchMovedAR.begin() + n),
        std::vector<bool>(sim.BatchEarlyAR.begin(), sim.BatchEarlyAR.begin() + n));
    const std::vector<int> leaders = co_await groupLeaders(g, n, group);
    // Groups are settled strictly one after another. If two separate groups reach the same enemy
    // star and the first one claims it, the second finds its own player as owner and joins the
    // ships there.
    for (const int leader : leaders) {
        co_await scr_ServerWorkBudget(g);
        co_await resolveGroup(g, playerId, race, rows, n, group, leader, round);
    }
    co_return true;
}
