// NPC view test world: a hand-built galaxy whose seats, routes, fleets, structures and intel
// flags a test sets directly, then captured and perceived for one NPC seat.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "game.h"
#include "host/server_work.h"
#include "npc/npc_perception.h"
#include "sim/intel.h"
#include "test_support.h"

namespace npc_world {

// Ship rows.
constexpr int SC1 = 0, DR1 = 1, FR1 = 2, CS1 = 3, FR2 = 6, SC3 = 8, DR3 = 9, FR3 = 10, CS3 = 11,
              SC4 = 13;
// Structure rows.
constexpr int SY = 0, WP = 1, DP = 2, AB = 3, LP = 4, SS = 5, BS = 6, BTS = 7, SB = 8;

struct ViewWorld : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    obj_ServerController& server = g.ServerController;

    void build(int stars) {
        worldStateCreate(g);
        worldSetStarCount(w, stars);
        w.TurnNumber = 3;
        w.PlayerCount = 0;
    }
    // A seat: kind above 0 is a human. Returns its player id.
    int seat(int race, int kind = 0, int era = 1, int home = -1) {
        const int p = ++w.PlayerCount;
        w.PlayerRaceIDAR[p - 1] = race;
        w.PlayerEraAR[p - 1] = era;
        server.PlayerIdentityKindAR[p - 1] = kind;
        server.NPCOriginalHomeStarAR[p - 1] = home;
        playerIntelEnsureSize(g);
        return p;
    }
    void link(int a, int b) { ASSERT_TRUE(scr_AddStarConnection(g, a, b)) << a << "-" << b; }
    void chain(std::initializer_list<int> stars) {
        int prev = -1;
        for (int s : stars) {
            if (prev >= 0) link(prev, s);
            prev = s;
        }
    }
    void own(int star, int p) { w.StarOwnerAR[star] = p; }
    void ships(int star, int p, int row, int n) {
        w.StarShipCountAR(star, row) += n;
        w.StarUnitsAR[star] += n;
        w.StarUnitOwnerAR[star] = p;
        w.StarShipTypeIDAR[star] = row + 1;
    }
    void stand(int star, int row) { w.StarStructureAR(star, row) = true; }
    // The seat's knowledge of stars: known, seen this round, routes known.
    void know(int p, std::initializer_list<int> stars) {
        for (int s : stars) server.PlayerKnownStarAR(p - 1, s) = true;
    }
    void see(int p, std::initializer_list<int> stars) {
        for (int s : stars) {
            server.PlayerKnownStarAR(p - 1, s) = true;
            server.PlayerCurrentIntelAR(p - 1, s) = true;
        }
    }
    void routesKnown(int p, std::initializer_list<int> stars) {
        for (int s : stars) {
            server.PlayerKnownStarAR(p - 1, s) = true;
            server.PlayerKnownConnectionsAR(p - 1, s) = true;
        }
    }
    // The sample galaxy of 20 stars, seen by seat 1 (race 5, no bonuses, home star 0).
    // Routes: 0-1-2-3-4-5, 5-6-7-1, 0-8-5, 2-10-11, 12-13-14, 12-15-16, 17-18-19, 12-9.
    // Seat 1 owns 0 1 3 11 14 16 17 18; seat 2 (race 6) owns 5 and 12, seat 4 (race 6) 13,
    // seat 5 (race 13) 15; human seat 3 (race 12) has a fleet on unowned star 10; seat 6
    // (race 17) a fleet on 15. Stars 6 7 8 19 are known but not seen, 9 is unknown; 8-5 and
    // 12-9 are not in the view (neither end's routes known; 9 unknown).
    // With `fogged`, only what seat 1 cannot see differs.
    static constexpr int kSampleStars = 20;
    void buildSampleGalaxy(bool fogged = false) {
        build(kSampleStars);
        seat(5, 0, 1, 0);  // 1: the NPC seat
        seat(6, 0, 2);     // 2
        seat(12, 1);       // 3: a human
        seat(6);           // 4
        seat(13);          // 5
        seat(17);          // 6: low profile
        chain({0, 1, 2, 3, 4, 5});
        chain({5, 6, 7, 1});
        chain({0, 8, 5});
        chain({2, 10, 11});
        chain({12, 13, 14});
        chain({12, 15, 16});
        chain({17, 18, 19});
        link(12, 9);
        for (int s : {0, 1, 3, 11, 14, 16, 17, 18}) own(s, 1);
        own(5, 2);
        own(12, 2);
        own(13, 4);
        own(15, 5);
        ships(0, 1, DR1, 3);
        ships(3, 1, FR1, 1);
        ships(5, 2, FR2, 2);
        ships(5, 2, SC4, 1);
        ships(10, 3, FR1, 4);
        ships(12, 2, DR3, 1);
        ships(17, 2, SC1, 2);
        ships(15, 6, FR1, fogged ? 7 : 2);
        stand(0, WP);
        stand(5, DP);
        stand(14, BS);
        routesKnown(1, {0, 1, 2, 3, 4, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18});
        see(1, {2, 4, 5, 10, 12, 13, 15});
        know(1, {8, 19});
        if (!fogged) return;
        own(9, 2);
        ships(9, 2, FR1, 50);
        own(6, 3);
        ships(6, 3, FR2, 10);
        stand(6, SB);
        link(8, 19);
        stand(12, AB);
        w.PlayerCreditsAR[1] = 999;
        for (int s = 0; s < kSampleStars; ++s) routesKnown(2, {s});
    }

    // Runs a kind-table operation as a job step by step (the test clock decides the slices);
    // returns its result and, through `steps`, how many steps it took.
    WorkValue runJob(const char* name, WorkArgs args, int* steps = nullptr) {
        EXPECT_TRUE(scr_ServerWorkBegin(g, name, std::move(args))) << name;
        int n = 0;
        while (scr_ServerWorkActive(g) && n < 1000000) {
            scr_ServerWorkStep(g);
            ++n;
        }
        if (steps) *steps = n;
        return g.global.ServerWorkJob.result;
    }

    // As runJob, for an operation that must pause at least once on its way.
    WorkValue runSliced(const char* name, WorkArgs args) {
        int steps = 0;
        const WorkValue result = runJob(name, std::move(args), &steps);
        EXPECT_GT(steps, 1) << name;
        return result;
    }

    // The round capture, then the view of seat p.
    bool perceive(int p) {
        EXPECT_TRUE(scr_CaptureRoundIntel(g).run());
        return scr_NPCCapturePerception(g, p).run();
    }
};

}  // namespace npc_world
