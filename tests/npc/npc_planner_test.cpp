// The NPC planner end to end on small hand-built views: the phases' choices, the written
// rows, the recovery plan, and the plain and sliced forms giving the same plan.
#include "npc/npc_planner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/server_work.h"
#include "npc/npc_attack_bundle.h"
#include "npc_plan_world.h"

namespace {

using namespace npc_world;

struct Planner : PlanWorld {
    void seeAll(int p, int stars) {
        for (int s = 0; s < stars; ++s) {
            see(p, {s});
            routesKnown(p, {s});
        }
    }
};

TEST_F(Planner, RefusedPlansWriteNothing) {
    struct Case {
        const char* what;
        int player, round, identity;
    };
    const Case cases[] = {
        {"another round", 1, 4, 0},
        {"a human seat", 1, 3, 1},
        {"no such seat", 3, 3, 0},
        {"the view is another seat's", 2, 3, 0},
    };
    for (const Case& k : cases) {
        line(3);
        own(0, 1);
        seeAll(1, 3);
        roundStoresSize(server, w.PlayerCount);
        ASSERT_TRUE(view(1));
        server.PlayerIdentityKindAR[0] = k.identity;
        EXPECT_FALSE(scr_NPCPhase2Plan(g, k.player, k.round).run()) << k.what;
        EXPECT_FALSE(server.SubmittedAR[0]) << k.what;
        EXPECT_FALSE(server.SubmittedAR[1]) << k.what;
        EXPECT_EQ(server.OrderCountAR[0], 0) << k.what;
    }
}

// Star 0 (home, a yard, a Defender 1 and a Fighter 1) links to 1 (nobody's, empty) and to 2
// (seat 2's): with 50 Fighter 1 at 2 the home gap cannot be closed, so there is no capture.
TEST_F(Planner, AHomeGapBlocksCapturesButNotSpending) {
    for (const bool threat : {true, false}) {
        build(3);
        seat(5, 0, 1, 0);
        seat(6);
        link(0, 1);
        link(0, 2);
        own(0, 1);
        own(2, 2);
        ships(0, 1, DR1, 1);
        ships(0, 1, FR1, 1);
        if (threat) ships(2, 2, FR1, 50);
        stand(0, SY);
        seeAll(1, 3);
        w.PlayerCreditsAR[0] = 30;
        ASSERT_TRUE(plan(1));
        const std::vector<OrderRow> all = rows(1);
        EXPECT_EQ(attacks(all).empty(), threat) << threat;
        EXPECT_EQ(c.NPCOrderPurposeAR[0] == "SINGLE_CAPTURE", !threat) << threat;
        EXPECT_FALSE(purchases(all).empty()) << threat;
        EXPECT_EQ(c.NPCPlannedSecurityComplete, !threat);
        expectAcceptedAndResolved(1);
    }
}

// Target 3 links to the seat's 0 (home, Defender 1: defence power 4), 1 (Fighter 1: 2) and
// 2 (Scout 1: 2, the cheaper); an enemy Scout 1 at 3 raises its defence to 2.
TEST_F(Planner, SingleCaptureTakesTheLeastDefencePowerThenTheCheapest) {
    struct Case {
        bool defended;
        uint32_t source, ship;
    };
    for (const Case k : {Case{false, 3, SC1 + 1}, Case{true, 2, FR1 + 1}}) {
        build(4);
        seat(5, 0, 1, 0);
        seat(6);
        for (int s : {0, 1, 2}) {
            link(s, 3);
            own(s, 1);
        }
        ships(0, 1, DR1, 1);
        ships(1, 1, FR1, 1);
        ships(2, 1, SC1, 1);
        if (k.defended) ships(3, 2, SC1, 1);
        seeAll(1, 4);
        ASSERT_TRUE(plan(1));
        const std::vector<OrderRow> all = rows(1);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(c.NPCOrderPurposeAR[0], "SINGLE_CAPTURE");
        EXPECT_EQ(c.NPCOrderPurposeTargetAR[0], 3);
        EXPECT_EQ(all[0][kOrderSource], k.source) << k.defended;
        EXPECT_EQ(all[0][kOrderShipType], k.ship) << k.defended;
        EXPECT_EQ(all[0][kOrderDestination], 4u);
        EXPECT_EQ(all[0][kOrderQuantity], 1u);
        expectAcceptedAndResolved(1);
    }
}

// A plan whose purchases could fill far more than 256 rows: the probe planned earlier keeps
// its row, after the other attacks and before every move and purchase.
TEST_F(Planner, ProbesCountFromTheMomentTheyArePlanned) {
    build(4);
    seat(5, 0, 1, 0);
    seat(17);
    chain({0, 1, 2});
    link(0, 3);
    own(0, 1);
    own(1, 1);
    own(2, 2);
    ships(0, 1, DR1, 2);
    ships(1, 1, SC1, 1);
    ships(1, 1, FR1, 1);
    stand(0, SY);
    stand(2, DP);
    seeAll(1, 4);
    w.PlayerCreditsAR[0] = 10000000;
    ASSERT_TRUE(plan(1));
    const std::vector<OrderRow> all = rows(1);
    ASSERT_EQ(all.size(), size_t(kMaxOrderRows));
    EXPECT_EQ(c.NPCOrderPurposeAR[0], "SINGLE_CAPTURE");  // star 3, nobody's
    EXPECT_EQ(c.NPCOrderPurposeAR[1], "PROBE");
    EXPECT_EQ(c.NPCOrderPurposeTargetAR[1], 2);
    EXPECT_EQ(all[1][kOrderDestination], 3u);
    EXPECT_NE(all[0][kOrderGroup], all[1][kOrderGroup]);
    for (size_t i = 2; i < all.size(); ++i) EXPECT_FALSE(orderIsCombatMove(all[i])) << i;
    expectAcceptedAndResolved(1);
}

// Home 0 (a yard, 3 Fighter 1) next to seat 2's star 1 (a Defense Platform, 9): only a
// bundle of all three fighters takes it, and only while the purchase reserve leaves rows.
TEST_F(Planner, OffenseKeepsWithinTheRowsLeftByThePurchaseReserve) {
    for (const int credits : {0, 10000000}) {
        line(2);
        own(0, 1);
        own(1, 2);
        ships(0, 1, FR1, 3);
        stand(0, SY);
        stand(1, DP);
        seeAll(1, 2);
        w.PlayerCreditsAR[0] = credits;
        ASSERT_TRUE(plan(1));
        const std::vector<OrderRow> hits = attacks(rows(1));
        if (credits == 0) {
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_EQ(hits[0][kOrderQuantity], 3u);
            EXPECT_EQ(hits[0][kOrderGroup], 1u);
        } else {
            EXPECT_TRUE(hits.empty());
            EXPECT_EQ(rows(1).size(), size_t(kMaxOrderRows));
        }
        EXPECT_TRUE(c.NPCOffenseSearchComplete);
        expectAcceptedAndResolved(1);
    }
}

TEST_F(Planner, BoughtShipsGoToTheFirstStarThatHadAYard) {
    line(4);
    for (int s = 0; s < 4; ++s) own(s, 1);
    stand(1, SY);
    stand(3, SY);
    seeAll(1, 4);
    w.PlayerCreditsAR[0] = 1000;
    ASSERT_TRUE(plan(1));
    int ships = 0;
    for (const OrderRow& r : purchases(rows(1))) {
        if (r[kOrderPurchaseCode] >= 2001) continue;
        ++ships;
        EXPECT_EQ(r[kOrderSource], 2u);
    }
    EXPECT_GT(ships, 0);
    EXPECT_LT(c.NPCPlannedBudget, 3);
    expectAcceptedAndResolved(1);
}

// No yard anywhere: construction's one shipyard goes to the own star farthest from home;
// spending's cheapest structure then goes to the first star that may take it.
TEST_F(Planner, ConstructionPlansOneForwardYard) {
    for (const int credits : {10, 20}) {
        line(4);
        for (int s = 0; s < 4; ++s) own(s, 1);
        seeAll(1, 4);
        w.PlayerCreditsAR[0] = credits;
        ASSERT_TRUE(plan(1));
        const std::vector<OrderRow> buys = purchases(rows(1));
        ASSERT_EQ(buys.size(), size_t(credits / 10));
        EXPECT_EQ(buys[0][kOrderPurchaseCode], 2001u);
        EXPECT_EQ(buys[0][kOrderSource], 4u);
        if (buys.size() > 1) {
            EXPECT_EQ(buys[1][kOrderSource], 1u);
        }
        expectAcceptedAndResolved(1);
    }
}

// The seat lost home 0 to seat 2 (a Defense Platform, 9). From 1 (3 Fighter 1) and 2 (2
// Scout 1, moving 2 through 1) everything that reaches attacks, as one group: home's id.
TEST_F(Planner, RecaptureSendsEverythingThatReachesUnderTheTargetsStarId) {
    line(3);
    own(0, 2);
    own(1, 1);
    own(2, 1);
    ships(1, 1, FR1, 3);
    ships(2, 1, SC1, 2);
    stand(0, DP);
    seeAll(1, 3);
    w.PlayerCreditsAR[0] = 15;
    ASSERT_TRUE(plan(1));
    const std::vector<OrderRow> all = rows(1);
    const std::vector<OrderRow> hits = attacks(all);
    ASSERT_EQ(hits.size(), 2u);
    int sent = 0;
    for (const OrderRow& r : hits) {
        EXPECT_EQ(r[kOrderGroup], 1u);
        EXPECT_EQ(r[kOrderDestination], 1u);
        sent += int(r[kOrderQuantity]);
    }
    EXPECT_EQ(sent, 5);
    // No yard: one is bought at the own star nearest home, and no ships.
    const std::vector<OrderRow> buys = purchases(all);
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0][kOrderPurchaseCode], 2001u);
    EXPECT_EQ(buys[0][kOrderSource], 2u);
    EXPECT_FALSE(c.NPCPlannedSecurityComplete);
    EXPECT_EQ(c.NPCReconStatusAR[0], "NOT_APPLICABLE");
    expectAcceptedAndResolved(1);
}

// The same world and random state give the same plan, plain or as a job in 1 ms slices; the
// long searches pause inside.
TEST_F(Planner, SlicedPlanMatchesThePlainPlan) {
    const auto world = [&] {
        buildSampleGalaxy();
        stand(0, SY);
        w.PlayerCreditsAR[0] = 200;
        roundStoresSize(server, w.PlayerCount);
    };
    world();
    ASSERT_TRUE(plan(1));
    const std::vector<OrderRow> plain = rows(1);
    const std::vector<std::string> purposes = c.NPCOrderPurposeAR;
    const int budget = c.NPCPlannedBudget;
    ASSERT_FALSE(plain.empty());
    expectAcceptedAndResolved(1);

    world();
    ASSERT_TRUE(scr_CaptureRoundIntel(g).run());
    scr_ServerWorkRegisterAll(g);
    platform.clock_.setTimerStepUs(1000);
    EXPECT_EQ(runSliced("scr_NPCCapturePerception", {1.0}), WorkValue(true));
    EXPECT_EQ(runSliced("scr_NPCCrawlPower", {}), WorkValue(true));
    EXPECT_EQ(runSliced("scr_NPCCrawlReachability", {}), WorkValue(true));
    EXPECT_EQ(runSliced("scr_NPCPhase2Plan", {1.0, double(w.TurnNumber)}), WorkValue(true));
    EXPECT_EQ(rows(1), plain);
    EXPECT_EQ(c.NPCOrderPurposeAR, purposes);
    EXPECT_EQ(c.NPCPlannedBudget, budget);
}

// On a long line of own stars the bundle search and the recon distances pause between slices
// and still find what the plain calls find.
TEST_F(Planner, LongSearchesPauseInsideTheirSlices) {
    constexpr int kStars = 300;
    const auto world = [&] {
        line(kStars);
        for (int s = 0; s + 1 < kStars; ++s) {
            own(s, 1);
            ships(s, 1, FR1, 1);
        }
        own(kStars - 1, 2);
        seeAll(1, kStars);
        ASSERT_TRUE(viewForSteps(1));
    };
    world();
    ASSERT_TRUE(scr_NPCSelectAttackBundle(g, -1, kStars - 1, 4, 0, 256).run());
    ASSERT_TRUE(scr_NPCReconDistances(g, 0).run());
    const std::vector<int> distances = c.NPCReconSupplyDistanceAR;
    EXPECT_EQ(distances[kStars - 2], kStars - 2);

    world();
    scr_ServerWorkRegisterAll(g);
    platform.clock_.setTimerStepUs(1000);
    for (const auto& [name, args] :
         {std::pair<const char*, WorkArgs>{"scr_NPCSelectAttackBundle",
                                           {-1.0, double(kStars - 1), 4.0, 0.0, 256.0}},
          std::pair<const char*, WorkArgs>{"scr_NPCReconDistances", {0.0}}}) {
        EXPECT_EQ(runSliced(name, args), WorkValue(true)) << name;
    }
    EXPECT_EQ(c.NPCBundleCount, 1);
    EXPECT_EQ(c.NPCBundleSourceAR[0], kStars - 2);
    EXPECT_EQ(c.NPCReconSupplyDistanceAR, distances);
}

}  // namespace
