/*
 * Turns one seat's stored order rows into result rows, phase by phase, with order row i reported
 * in the seat's result slot i. scr_NetworkResolvePlayer takes a copy of the rows and awaits the
 * helpers one after another. Each phase changes the world that the next one reads, so their order
 * is part of the rules. The combat batch fills buffers in SimulationController, which are copied
 * to ServerController before ordinary moves and purchases write their own rows over them. The
 * phases are coroutines that may pause at a work budget between rows or stars.
 */
#include "host/player_resolution.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game.h"
#include "host/server_work.h"
#include "sim/combat_orders.h"
#include "sim/move_orders.h"
#include "sim/purchases.h"
#include "sim/turn_replay_writer.h"

namespace {

// The buffers ordinary moves fill and the batch's fleets, sized to the galaxy and empty.
void clearArrivalBuffers(Game& g) {
    arrivalBuffersClear(g);
    g.SimulationController.CombatIncomingAR.resize(g.WorldState.StarCount,
                                                   g.WorldState.ShipTypeCount, 0);
}

// The rows' Custom designs recorded first: they count for this turn's battles and purchases.
// `rows` is the caller's, alive while this runs.
Resumable<void> recordDesigns(Game& g, int playerId, const std::vector<OrderRow>& rows, int round) {
    obj_WorldState& w = g.WorldState;
    for (const OrderRow& row : rows) {
        co_await scr_ServerWorkBudget(g);
        if (!orderIsDesign(row) || !w.HumanCustomEnabled) continue;
        // The code's offset from 3000 is the design's number: 3002 is design 2 of this player. A
        // later row with the same code writes over the earlier one.
        const int slot = humanCustomDesignSlot(playerId, int(row[kOrderPurchaseCode]) - 3000);
        if (slot < 0) continue;
        w.HumanCustomDefinedAR[size_t(slot)] = true;
        w.HumanCustomLegacyAR[size_t(slot)] = false;
        w.HumanCustomSubmittedTurnAR[size_t(slot)] = round;
        for (int s = 0; s < 5; ++s)
            w.HumanCustomStatAR(slot, s) = int(row[size_t(kOrderRouteFirst + s)]);
    }
}

// The combat batch's rows become the player's own result rows.
Resumable<void> storeBatchResults(Game& g, int p, int count, int types) {
    obj_ServerController& sc = g.ServerController;
    obj_SimulationController& sim = g.SimulationController;
    const FleetGrids resultFleets = sc.resultFleets();
    // Takes over the batch's row for every order, attack or not. The move and purchase phases run
    // later and replace the rows that belong to them, so this copy must come before both.
    for (int i = 0; i < count; ++i) {
        co_await scr_ServerWorkBudget(g);
        const int slot = roundStoreSlot(sc, p, i);
        if (slot < 0) continue;
        sc.NetworkResultAR[size_t(slot)] = sim.BatchResultAR[size_t(i)];
        sim.resultFleets().copyRow(i, resultFleets, slot, types);
        // The batch's texts are rebuilt by the next batch: moved, not copied.
        sc.NetworkCombatReplayTextAR[size_t(slot)] = std::move(sim.BatchReplayTextAR[size_t(i)]);
    }
}

// Defence reports go to the defenders; a full defender drops the rest of its reports.
Resumable<void> storeDefenseReports(Game& g, int round, int types) {
    obj_ServerController& sc = g.ServerController;
    obj_SimulationController& sim = g.SimulationController;
    const FleetGrids defenseFleets = sc.defenseFleets();
    for (int i = 0; i < sim.BatchDefenseCount; ++i) {
        co_await scr_ServerWorkBudget(g);
        // Owners are numbered from 1, so owner 0 becomes -1 and is skipped, as is an owner beyond
        // the human seats.
        const int d = sim.BatchDefenseOwnerAR[size_t(i)] - 1;
        if (d < 0 || d >= kMaxHumanPlayers) continue;
        // The count doubles as the next free index: at 2, the report goes to index 2 and the count
        // becomes 3. Nothing here sets it back to zero, so reports from several attackers' turns
        // add up. It rises only after a report has been stored.
        int& reports = sc.DefenseResultCountAR[size_t(d)];
        const int slot = roundStoreSlot(sc, d, reports);
        if (slot < 0) continue;
        sc.NetworkDefenseResultAR[size_t(slot)] = sim.BatchDefenseAR[size_t(i)];
        sim.defenseFleets().copyRow(i, defenseFleets, slot, types);
        sc.NetworkDefenseReplayTextAR[size_t(slot)] =
            std::move(sim.BatchDefenseReplayTextAR[size_t(i)]);
        ++reports;
        // The defender's results are stamped with this round too, since its own turn may not have
        // been resolved yet.
        sc.ResultTurnAR[size_t(d)] = round;
    }
}

// An ordinary move's result row and its replay section.
void storeMoveResult(Game& g, int playerId, int slot, const OrderRow& row,
                     const MoveResolution& move) {
    obj_ServerController& sc = g.ServerController;
    ResultRow& res = sc.NetworkResultAR[size_t(slot)];
    const bool moved = move.moved;
    // Clamped before the unsigned cast, where -1 would turn into 4294967295.
    const int qty = std::max(0, move.quantity);
    res[kResultSource] = row[kOrderSource];
    res[kResultDestination] = row[kOrderDestination];
    res[kResultQuantity] = uint32_t(qty);
    res[kResultArrival] = uint32_t(std::max(0, move.arrivalID));
    res[kResultCode] = uint32_t(moveResultCode(move.why, moved));
    res[kResultAttackerType] = row[kOrderShipType];
    // The quantity ordered, while the quantity and moved fields hold what the move resolved to:
    // with 10 ordered and 7 sent, this is 10 and those are 7.
    res[kResultAttackerUnits] = row[kOrderQuantity];
    res[kResultDefenderType] = 0;
    res[kResultDefenderUnits] = 0;
    res[kResultDefenderLeft] = 0;
    res[kResultMoved] = uint32_t(qty);
    // Removes the fleets that the batch copy left in this slot; the text below is replaced for the
    // same reason, with an empty one when the move failed.
    sc.resultFleets().clearRow(slot);
    sc.NetworkCombatReplayTextAR[size_t(slot)] =
        moved ? turnReplaySection(scr_TurnReplayRoute(g, playerId, int(row[kOrderShipType]), qty,
                                                      moveTravelledRoute(move), playerId))
              : std::string();
}

// Ordinary moves: their ships wait in the arrival buffers until every move is done. `rows` is
// the caller's, alive while this runs.
Resumable<void> resolveMoves(Game& g, int p, const std::vector<OrderRow>& rows, int round) {
    const int playerId = p + 1;
    clearArrivalBuffers(g);
    for (int i = 0; i < int(rows.size()); ++i) {
        co_await scr_ServerWorkBudget(g);
        const OrderRow& row = rows[size_t(i)];
        // Leaves out purchases (destination 0) and attacks, which the combat batch has already
        // handled.
        if (row[kOrderDestination] == 0 || row[kOrderCombat] != 0) continue;
        const MoveResolution move =
            co_await scr_ResolveMove(g, playerId, int(row[kOrderSource]),
                                     int(row[kOrderDestination]), int(row[kOrderQuantity]), round,
                                     moveOrderRowRoute(row), false, true, int(row[kOrderShipType]));
        const int slot = roundStoreSlot(g.ServerController, p, i);
        // The move itself has been resolved by now; without a slot only its report is dropped.
        if (slot < 0) continue;
        storeMoveResult(g, playerId, slot, row, move);
    }
}

// Arrivals: the ships of this turn's ordinary moves stand at their stars from now on.
Resumable<void> landArrivals(Game& g) {
    obj_SimulationController& sim = g.SimulationController;
    obj_WorldState& w = g.WorldState;
    for (int s = 0; s < w.StarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        const int units = sim.ArrivalUnitsAR[size_t(s)];
        if (units <= 0) continue;
        // Arrivals add to the ships already there: 5 standing and 3 arriving make 8. Owner and
        // main ship type are taken from the arrivals instead. There is no await between here and
        // the end of the loop body, so a pause never shows a star half landed.
        w.StarUnitsAR[size_t(s)] += units;
        w.StarUnitOwnerAR[size_t(s)] = sim.ArrivalOwnerAR[size_t(s)];
        w.StarShipTypeIDAR[size_t(s)] = sim.ArrivalShipTypeIDAR[size_t(s)];
        for (int t = 0; t < w.ShipTypeCount; ++t)
            w.StarShipCountAR(s, t) += sim.ArrivalShipCountAR(s, t);
        // Emptied once landed, so the same ships cannot be added twice.
        sim.ArrivalUnitsAR[size_t(s)] = 0;
        sim.ArrivalOwnerAR[size_t(s)] = 0;
        sim.ArrivalShipTypeIDAR[size_t(s)] = 0;
        sim.ArrivalShipCountAR.fillRow(s, 0);
    }
}

// A purchase's result row and its replay section.
void storePurchaseResult(Game& g, int playerId, int slot, const OrderRow& row,
                         const PurchaseResolution& purchase) {
    obj_ServerController& sc = g.ServerController;
    ResultRow& res = sc.NetworkResultAR[size_t(slot)];
    const uint32_t code = row[kOrderPurchaseCode];
    const int source = int(row[kOrderSource]);
    const bool done = purchase.why == PurchaseReason::None;
    // A refused purchase reports 0 bought at cost 0, but the moved field below still holds the
    // quantity asked for.
    const int bought = done ? std::max(0, purchase.quantity) : 0;
    res[kResultSource] = uint32_t(source);
    res[kResultDestination] = uint32_t(source);
    res[kResultQuantity] = uint32_t(bought);
    // Purchases reuse the move fields: arrival carries the purchase code and attacker type the
    // cost paid.
    res[kResultArrival] = code;
    res[kResultCode] = purchaseResultCode(purchase.why);
    res[kResultAttackerType] = done ? uint32_t(std::max(0, purchase.cost)) : 0;
    // Relies on the field numbers from attacker units to defender left being consecutive.
    for (int f = kResultAttackerUnits; f <= kResultDefenderLeft; ++f) res[size_t(f)] = 0;
    res[kResultShipType] = code;
    res[kResultMoved] = row[kOrderQuantity];
    if (done)
        sc.NetworkCombatReplayTextAR[size_t(slot)] =
            scr_TurnReplayPurchase(g, playerId, source, int(code), bought);
}

// Purchases in row order; the era bought among them (0 for none), which takes effect after
// the last of them. `rows` is the caller's, alive while this runs.
Resumable<int> resolvePurchases(Game& g, int p, const std::vector<OrderRow>& rows, int round) {
    obj_ServerController& sc = g.ServerController;
    obj_SimulationController& sim = g.SimulationController;
    const int playerId = p + 1;
    int eraBought = 0;
    for (int i = 0; i < int(rows.size()); ++i) {
        co_await scr_ServerWorkBudget(g);
        const OrderRow& row = rows[size_t(i)];
        if (row[kOrderDestination] != 0) continue;
        const int slot = roundStoreSlot(sc, p, i);
        if (slot < 0) continue;
        // Cleared before any branch, because designs and refused purchases write no fleets or text
        // of their own and would keep the batch's.
        sc.resultFleets().clearRow(slot);
        sc.NetworkCombatReplayTextAR[size_t(slot)].clear();
        const uint32_t code = row[kOrderPurchaseCode];
        // The design was recorded in the first phase, so only its result row is written here.
        if (orderIsDesign(row)) {
            ResultRow& res = sc.NetworkResultAR[size_t(slot)];
            res.fill(0);
            res[kResultQuantity] = 1;
            res[kResultArrival] = code;
            res[kResultCode] = kCodeDesign;
            continue;
        }
        const int source = int(row[kOrderSource]);
        PurchaseResolution purchase;
        sim.ResolvedPurchaseQuantity = 0;
        sim.ResolvedPurchaseCost = 0;
        // Code 1003 with no source star asks for era 3. The same code with a source falls through
        // to the ordinary purchase below.
        if (source == 0 && code >= 1002 && code <= 1005) {
            purchase = scr_ResolveEraPurchase(g, playerId, int(code) - 1000, round, false);
            if (purchase.why == PurchaseReason::None) eraBought = int(code) - 1000;
        } else if (code >= 2001 && code <= 2009) {
            // Codes 2001..2009 become structure indexes 0..8, so 2004 is index 3.
            purchase = row[kOrderGroup] == 1 ? scr_ResolveStructurePurchaseScrap(
                                                   g, playerId, source, int(code) - 2001, round)
                                             : scr_ResolveStructurePurchase(
                                                   g, playerId, source, int(code) - 2001, round);
        } else {
            purchase = co_await scr_ResolvePurchase(g, playerId, source, int(row[kOrderQuantity]),
                                                    round, int(code), int(row[kOrderGroup]));
        }
        storePurchaseResult(g, playerId, slot, row, purchase);
    }
    // Handed back instead of applied, so rows after the era order are still resolved under the old
    // era. With several successful era rows the last one counts.
    co_return eraBought;
}

}  // namespace

Resumable<bool> scr_NetworkResolvePlayer(Game& g, int playerIndex, int round) {
    obj_ServerController& sc = g.ServerController;
    obj_WorldState& w = g.WorldState;
    const int p = playerIndex;
    // Checked before the first write, so a refused call leaves no trace.
    if (p < 0 || p >= kMaxHumanPlayers || sc.CurrentResolvingPlayerID != p + 1) co_return false;
    const int playerId = p + 1;
    const int types = std::min(w.ShipTypeCount, kShipTypeCount);

    const int count = roundStoreRows(sc, p, sc.OrderCountAR[size_t(p)]);
    sc.ResultCountAR[size_t(p)] = count;
    sc.ResultTurnAR[size_t(p)] = round;
    // A copy held in this coroutine's frame: it outlives every phase awaited below, which take it
    // by reference, and stays the same across their pauses.
    std::vector<OrderRow> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows[size_t(i)] = sc.NetworkOrderAR[size_t(roundStoreSlot(sc, p, i))];

    co_await recordDesigns(g, playerId, rows, round);
    co_await scr_ResolveCombatOrders(g, playerId, count, rows, round);
    co_await storeBatchResults(g, p, count, types);
    co_await storeDefenseReports(g, round, types);
    co_await resolveMoves(g, p, rows, round);
    // Must follow all the moves, so that no move can send on ships that arrived this turn, and
    // precede the purchases, which see the stars with their arrivals.
    co_await landArrivals(g);
    const int eraBought = co_await resolvePurchases(g, p, rows, round);
    if (eraBought > 0) w.PlayerEraAR[size_t(p)] = eraBought;

    // An NPC seat rises one era when its plan for this round could have paid for it.
    if (sc.PlayerIdentityKindAR[size_t(p)] <= 0 && sc.NPCPlanTurnAR[size_t(p)] == round) {
        // Counted from the era in the plan: a plan made in era 2 needs credits for era 3. The
        // price is only compared, not deducted, and a seat already in the last era stays there.
        const int next = sc.NPCPlanEraAR[size_t(p)] + 1;
        if (next >= 2 && next <= kEraCount &&
            sc.NPCPlanCreditsAR[size_t(p)] >= eraPurchasePrice(next))
            w.PlayerEraAR[size_t(p)] = next;
    }
    co_return true;
}
