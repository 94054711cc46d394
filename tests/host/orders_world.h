// A small hand-built galaxy for the order resolution tests: stars placed by hand, routes,
// owners, fleets and structures, and order rows written the way a client drafts them.
#pragma once
#include <initializer_list>
#include <memory>
#include <vector>

#include "sim/intel.h"
#include "sim/order_row.h"
#include "sim/world_state.h"
#include "test_support.h"

struct OrdersWorld {
    std::unique_ptr<TestGame> tg = makeTestGame();
    Game& g = tg->game;
    obj_WorldState& w = g.WorldState;

    // `stars` stars at (100 x id, 50 x id), `players` players of race 1 in era 1, every seat
    // a human turn player; turn positions follow the player ids.
    OrdersWorld(int stars, int players) {
        worldStateCreate(g);
        worldSetStarCount(w, stars);
        for (int i = 0; i < stars; ++i) {
            w.StarXAR[size_t(i)] = 100.0 * (i + 1);
            w.StarYAR[size_t(i)] = 50.0 * (i + 1);
        }
        w.PlayerCount = players;
        roundStoresSize(g.ServerController, players);
        w.TurnNumber = 1;
        for (int p = 0; p < players; ++p) {
            w.PlayerRaceIDAR[size_t(p)] = 1;
            w.PlayerCreditsAR[size_t(p)] = 30;
            g.ServerController.PlayerIdentityKindAR[size_t(p)] = 1;
            g.ServerController.TurnPlayerAR[size_t(p)] = true;
            g.ServerController.PlayerTurnOrderAR[size_t(p)] = p + 1;
            g.ServerController.TurnOrderPlayerAR[size_t(p)] = p;
        }
        g.ServerController.TurnOrderCount = players;
        playerIntelClear(g);
    }

    int idx(int starId) const { return starId - 1; }

    // Routes along the ids given, a-b, b-c, ...
    void chain(std::initializer_list<int> ids) {
        const int* prev = nullptr;
        for (const int& id : ids) {
            if (prev) addStarConnection(w, idx(*prev), idx(id));
            prev = &id;
        }
    }
    void own(int starId, int player) { w.StarOwnerAR[size_t(idx(starId))] = player; }
    // Puts `count` ships of the type at the star for its unit owner `player`.
    void ships(int starId, int player, int shipTypeId, int count) {
        const int s = idx(starId);
        w.StarShipCountAR(s, shipTypeId - 1) += count;
        int units = 0;
        for (int t = 0; t < w.ShipTypeCount; ++t) units += w.StarShipCountAR(s, t);
        w.StarUnitsAR[size_t(s)] = units;
        w.StarUnitOwnerAR[size_t(s)] = units > 0 ? player : 0;
        w.StarShipTypeIDAR[size_t(s)] = units > 0 ? shipTypeId : 0;
    }
    int shipsAt(int starId, int shipTypeId) const {
        return w.StarShipCountAR(idx(starId), shipTypeId - 1);
    }
    void structure(int starId, int row, bool standing = true) {
        w.StarStructureAR(idx(starId), row) = standing;
    }
};

// A move row: source, destination and the route between them (source first).
inline OrderRow moveRow(std::vector<int> route, int quantity, int shipTypeId, bool combat,
                        int group = 0) {
    OrderRow r{};
    r[kOrderSource] = uint32_t(route.front());
    r[kOrderDestination] = uint32_t(route.back());
    r[kOrderQuantity] = uint32_t(quantity);
    r[kOrderRouteCount] = uint32_t(route.size());
    for (size_t i = 0; i < route.size() && i < size_t(kMaxRouteNodes); ++i)
        r[size_t(kOrderRouteFirst) + i] = uint32_t(route[i]);
    r[kOrderCombat] = combat ? 1 : 0;
    r[kOrderShipType] = uint32_t(shipTypeId);
    r[kOrderGroup] = uint32_t(group);
    return r;
}

// A purchase row: ships (code = ship type id), an era (1002..1005, star 0), a structure
// (2001..2009) or a design (3001..3005, star 0, stats in fields 4..8).
inline OrderRow purchaseRow(int starId, int code, int quantity, int payment = 0,
                            std::vector<int> stats = {}) {
    OrderRow r{};
    r[kOrderSource] = uint32_t(starId);
    r[kOrderQuantity] = uint32_t(quantity);
    r[kOrderPurchaseCode] = uint32_t(code);
    for (size_t i = 0; i < stats.size() && i < 5; ++i)
        r[size_t(kOrderRouteFirst) + i] = uint32_t(stats[i]);
    r[kOrderGroup] = uint32_t(payment);
    return r;
}
