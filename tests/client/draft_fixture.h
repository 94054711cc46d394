// A client in a running game with a hand-built mirror: stars on a line, routes, owners and
// fleets, so drafting verbs can be driven through the dispatcher.
#pragma once
#include <initializer_list>
#include <string>

#include "client/client_command.h"
#include "client_fixture.h"

struct DraftingTest : ClientTest {
    // `stars` known stars at world (100 x id, 100), seat 1 of 2 (race 1, era 1) in play.
    void mirror(int stars) {
        c.StarCount = stars;
        c.PlayerCount = 2;
        const size_t n = size_t(stars);
        c.StarIDAR.assign(n, 0);
        for (int i = 0; i < stars; ++i) c.StarIDAR[size_t(i)] = i + 1;
        c.StarKnownAR.assign(n, true);
        c.StarXAR.assign(n, 0);
        c.StarYAR.assign(n, 100);
        for (int i = 0; i < stars; ++i) c.StarXAR[size_t(i)] = 100.0 * (i + 1);
        c.StarOwnerAR.assign(n, 0);
        c.StarUnitsAR.assign(n, 0);
        c.StarUnitOwnerAR.assign(n, 0);
        c.StarShipTypeIDAR.assign(n, 0);
        c.ConnectionCountAR.assign(n, 0);
        c.ConnectionAR.assign(n, {});
        c.StarShipCountAR = Grid<int>(stars, kShipTypeCount, 0);
        c.StarStructureAR = Grid<bool>(stars, kStructureTypeCount, false);
        c.LocalPlayerID = 1;
        c.PlayerRaceIDAR[0] = c.PlayerRaceIDAR[1] = 1;
        c.SessionPhase = 1;
        c.TurnNumber = 4;
        cam.CameraX = 0;
        cam.CameraY = 0;
        cam.WorldScale = 1;
        cam.MapTop = 0;
        cam.WorldWidth = cam.WorldHeight = 100000;  // far from fully zoomed out
    }
    void link(int a, int b) {
        c.ConnectionAR[size_t(a - 1)].push_back(b - 1);
        c.ConnectionAR[size_t(b - 1)].push_back(a - 1);
        c.ConnectionCountAR[size_t(a - 1)]++;
        c.ConnectionCountAR[size_t(b - 1)]++;
    }
    void chain(std::initializer_list<int> ids) {
        int prev = 0;
        for (int id : ids) {
            if (prev) link(prev, id);
            prev = id;
        }
    }
    void own(std::initializer_list<int> ids, int player = 1) {
        for (int id : ids) c.StarOwnerAR[size_t(id - 1)] = player;
    }
    void ships(int star, int typeId, int count, int player = 1) {
        c.StarShipCountAR(star - 1, typeId - 1) += count;
        c.StarUnitsAR[size_t(star - 1)] += count;
        c.StarUnitOwnerAR[size_t(star - 1)] = player;
    }
    void cmd(const std::string& verb, double x = 0, double y = 0) {
        scr_ClientCommand(g, verb, x, y);
    }
    // A click on the star's map position.
    void click(int star) { cmd("SelectStar", c.StarXAR[size_t(star - 1)], 100); }
    // Opens a fleet at the source with `count` ships of each type in order, ready for a target.
    void fleet(int source, std::initializer_list<std::pair<int, int>> picks, bool combat = false) {
        c.SelectedStarID = source;
        cmd(combat ? "BeginCombat" : "BeginMove");
        for (auto [type, count] : picks)
            for (int k = 0; k < count; ++k) cmd("ChooseMoveShip", type);
        cmd("ConfirmMoveFleet");
    }
    void fillQueue(int rows) {
        for (int r = 0; r < rows; ++r) {
            OrderRow o{};
            o[kOrderSource] = 1;
            o[kOrderQuantity] = 1;
            o[kOrderPurchaseCode] = 1;
            c.PendingOrderAR[size_t(r)] = o;
        }
        c.PendingCount = rows;
    }
};
