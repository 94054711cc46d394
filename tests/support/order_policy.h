// The small scripted order policy that test and benchmark clients play: buy, move, attack.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/order_queue.h"
#include "game.h"
#include "sim/ship_stats.h"

// The policy's row that sends one ship of `type` from `star` to its neighbour `to`.
inline OrderRow policyMoveRow(int star, int to, int type, bool attack) {
    OrderRow r{};
    r[kOrderSource] = uint32_t(star + 1);
    r[kOrderDestination] = uint32_t(to + 1);
    r[kOrderQuantity] = 1;
    r[kOrderRouteCount] = 2;
    r[kOrderRouteFirst] = uint32_t(star + 1);
    r[kOrderRouteFirst + 1] = uint32_t(to + 1);
    r[kOrderCombat] = attack ? 1 : 0;
    r[kOrderShipType] = uint32_t(type);
    return r;
}

// The policy's row that buys one ship of the type `shipTypeId` at `home`.
inline OrderRow policyPurchaseRow(int home, int shipTypeId) {
    OrderRow r{};
    r[kOrderSource] = uint32_t(home + 1);
    r[kOrderQuantity] = 1;
    r[kOrderPurchaseCode] = uint32_t(shipTypeId);
    return r;
}

// The policy's move from a held star with ships to spare: one ship of its type to its first
// neighbour, an attack where that neighbour is not ours. False when the star makes no move.
inline bool policyMoveFrom(Game& g, int star, int& type, int& to, bool& attack) {
    const obj_ClientController& c = g.ClientController;
    const int me = c.LocalPlayerID;
    type = c.StarShipTypeIDAR[size_t(star)];
    const int row = scr_ShipIndexFromID(g, type);
    if (row < 0 || c.StarShipCountAR.get(star, row, 0) < 2) return false;
    if (size_t(star) >= c.ConnectionAR.size() || c.ConnectionAR[size_t(star)].empty()) return false;
    to = c.ConnectionAR[size_t(star)].front();
    attack = c.StarOwnerAR[size_t(to)] != me;
    return attack || c.StarOwnerAR[size_t(star)] == me;
}

// Replaces the client's queue with the policy's orders for its round: one ship sent from every
// held star (while fewer than `moveCap` orders are queued), then one ship of the seat's era
// bought at its first home star.
inline void policyDraftOrders(Game& g, int moveCap) {
    obj_ClientController& c = g.ClientController;
    const int me = c.LocalPlayerID;
    c.PendingCount = 0;
    c.PendingTurn = c.TurnNumber;
    int home = -1;
    for (int i = 0; i < c.StarCount && c.PendingCount < moveCap; ++i) {
        if (c.StarUnitOwnerAR[size_t(i)] != me || c.StarUnitsAR[size_t(i)] < 2) continue;
        if (home < 0 && c.StarOwnerAR[size_t(i)] == me) home = i;
        int type = 0, to = 0;
        bool attack = false;
        if (!policyMoveFrom(g, i, type, to, attack)) continue;
        (void)clientQueueAppend(c, policyMoveRow(i, to, type, attack));
    }
    if (home < 0) return;
    const int era = c.PlayerEraAR[size_t(me - 1)];
    for (int t = 0; t < c.ShipTypeCount; ++t) {
        if (c.ShipEraAR[size_t(t)] != era || c.ShipCostAR[size_t(t)] <= 0 ||
            c.ShipModelAR[size_t(t)] == "CS")
            continue;
        (void)clientQueueAppend(c, policyPurchaseRow(home, c.ShipTypeIDAR[size_t(t)]));
        break;
    }
}
