/*
 * Resolves whole rounds through scr_NetworkResolveTurn on small galaxies and compares owners,
 * credits, scrap, turn order and campaign state with fixed numbers. A test lays out stars and
 * seats on an OrdersWorld, fills the per-player arrays of ServerController and WorldState, runs
 * the round and reads those arrays back. Player and star ids count from 1 while the arrays are
 * indexed from 0, so star 2 is entry 1. ScriptedRound is the shared starting state, and roundDump
 * turns an outcome into text so that two states can be compared in one expectation.
 */
#include "host/turn_resolution.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/orders_world.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "sim/campaign_end.h"

namespace {

constexpr int kFR1 = 3;
constexpr int kBaseStationRow = 6;  // income 1 + 1 x era

// All players share one flat array with kMaxOrderRows entries for each: player 1's rows start at
// 0, player 2's at kMaxOrderRows. More rows than that would run into the next player's block. Rows
// past the new count keep what they held, so the count has to be set with them.
void storeOrders(Game& g, int playerId, const std::vector<OrderRow>& rows) {
    obj_ServerController& sc = g.ServerController;
    for (size_t i = 0; i < rows.size(); ++i)
        sc.NetworkOrderAR[size_t(playerId - 1) * kMaxOrderRows + i] = rows[i];
    sc.OrderCountAR[size_t(playerId - 1)] = int(rows.size());
}

// Writes the order and its inverse together. For {2, 1, 3} TurnOrderPlayerAR becomes {1, 0, 2},
// seats from 0 by position, and PlayerTurnOrderAR becomes {2, 1, 3}, positions from 1 by seat. The
// two must agree.
void setTurnOrder(Game& g, const std::vector<int>& playerIds) {
    obj_ServerController& sc = g.ServerController;
    for (size_t i = 0; i < playerIds.size(); ++i) {
        sc.TurnOrderPlayerAR[i] = playerIds[i] - 1;
        sc.PlayerTurnOrderAR[size_t(playerIds[i] - 1)] = int(i) + 1;
    }
    sc.TurnOrderCount = int(playerIds.size());
}

// Three players on a chain 1-2-3-4-5-6, in turn order 2, 1, 3: player 1 takes player 2's
// star 2 in its turn; player 2 is an Acquisition Combine, player 3 Unity with scrap owed.
struct ScriptedRound : OrdersWorld {
    ScriptedRound() : OrdersWorld(6, 3) {
        // The fixed seed gives two instances the same random draws, which the comparison of the
        // sliced and the plain run depends on.
        tg->platform.random.setSeed(4242);
        chain({1, 2, 3, 4, 5, 6});
        w.StarIncomeAR = {5, 3, 4, 0, 0, 2};
        own(1, 1), ships(1, 1, kFR1, 9);
        own(2, 2), structure(2, 0);
        own(3, 2);
        own(6, 3);
        w.PlayerRaceIDAR[1] = 6;
        w.PlayerRaceIDAR[2] = 2;
        w.PendingScrapOwedAR[2] = 7;
        storeOrders(g, 1, {moveRow({1, 2}, 9, kFR1, true)});
        setTurnOrder(g, {2, 1, 3});
        for (int p = 0; p < 3; ++p) g.ServerController.SubmittedAR[size_t(p)] = true;
    }
};

// Two states count as equal when the fields printed here match; submissions, order counts and
// defence results are not among them, so the refusal test checks those on its own. Result codes
// are read from each player's block up to that player's count.
std::string roundDump(Game& g) {
    const obj_ServerController& sc = g.ServerController;
    const obj_WorldState& w = g.WorldState;
    std::ostringstream out;
    out << "round " << w.TurnNumber << " events " << sc.CombatEventSequence << "\n";
    for (int s = 0; s < w.StarCount; ++s)
        out << "star " << s + 1 << " owner " << w.StarOwnerAR[size_t(s)] << " units "
            << w.StarUnitsAR[size_t(s)] << "\n";
    for (int p = 0; p < w.PlayerCount; ++p) {
        out << "player " << p + 1 << " credits " << w.PlayerCreditsAR[size_t(p)] << " scrap "
            << w.PlayerScrapAR[size_t(p)] << " peak " << w.PlayerPeakStarsAR[size_t(p)] << "@"
            << w.PlayerPeakRoundAR[size_t(p)] << " order " << sc.PlayerTurnOrderAR[size_t(p)]
            << " results";
        for (int r = 0; r < sc.ResultCountAR[size_t(p)]; ++r)
            out << " " << sc.NetworkResultAR[size_t(p) * kMaxOrderRows + size_t(r)][kResultCode];
        out << "\n";
    }
    return out.str();
}

}  // namespace

TEST(TurnResolution, AScriptedRoundInTurnOrderAndItsEnd) {
    ScriptedRound sr;
    obj_ServerController& sc = sr.g.ServerController;
    ASSERT_TRUE(scr_NetworkResolveTurn(sr.g).run());

    EXPECT_EQ(sr.w.TurnNumber, 2);
    EXPECT_EQ(sr.w.StarOwnerAR[1], 1);
    EXPECT_EQ(sc.CurrentResolvingPlayerID, 0);
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(sc.PlayerTurnResolvedAR[size_t(p)]) << p;
        EXPECT_FALSE(sc.SubmittedAR[size_t(p)]) << p;
        // Results carry the number of the round just resolved, 1, although TurnNumber has already
        // moved on to 2.
        EXPECT_EQ(sc.ResultTurnAR[size_t(p)], 1) << p;
        EXPECT_TRUE(sc.TurnPlayerAR[size_t(p)]) << p;
    }
    // Income 5 + 3; star 2 borders the thief's star 3 and loses half its 3, rounded up.
    EXPECT_EQ(sr.w.PlayerCreditsAR[0], 30 + 5 + 3 - 2);
    // Star 3's 4 x 1.5, plus the theft.
    EXPECT_EQ(sr.w.PlayerCreditsAR[1], 30 + 6 + 2);
    EXPECT_EQ(sr.w.PlayerCreditsAR[2], 30 + 2);
    // Player 3 still holds star 6, so the 7 scrap owed is paid out and the debt cleared.
    EXPECT_EQ(sr.w.PlayerScrapAR[2], 7);
    EXPECT_EQ(sr.w.PendingScrapOwedAR[2], 0);
    // Player 2's peak is taken after its own turn, before player 1 took star 2.
    EXPECT_EQ(sr.w.PlayerPeakStarsAR[1], 2);
    EXPECT_EQ(sr.w.PlayerPeakRoundAR[1], 1);
    EXPECT_EQ(sr.w.PlayerPeakStarsAR[0], 2);
    EXPECT_EQ(sr.w.PlayerPeakRoundAR[0], 1);
    EXPECT_FALSE(sc.CampaignTerminal);
    // A new order of the three players, each position once.
    ASSERT_EQ(sc.TurnOrderCount, 3);
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 3; ++i) {
        const int p = sc.TurnOrderPlayerAR[size_t(i)];
        // This has to stop the test, since p is about to index seen and PlayerTurnOrderAR.
        ASSERT_TRUE(p >= 0 && p < 3);
        ++seen[size_t(p)];
        EXPECT_EQ(sc.PlayerTurnOrderAR[size_t(p)], i + 1);
    }
    EXPECT_EQ(seen, std::vector<int>(3, 1));
    // Fog of war follows the new owners: player 1 sees the star it took.
    EXPECT_EQ(scr_PlayerStarVisibility(sr.g, 1, 1), kStarSeenNow);
}

TEST(TurnResolution, IncomeAndTheftOfTheAcquisitionCombine) {
    {
        // Era 2, two stars of income 5, one with a Base Station: 12 + 8.
        OrdersWorld ow(2, 1);
        ow.w.StarIncomeAR = {5, 5};
        ow.own(1, 1), ow.own(2, 1), ow.structure(1, kBaseStationRow);
        ow.w.PlayerRaceIDAR[0] = 6;
        ow.w.PlayerEraAR[0] = 2;
        // The Base Station adds 1 + 1 x 2 = 3 to star 1, and the race's 1.5 applies to the sum: (5
        // + 3) x 1.5 = 12. Star 2 gives 5 x 1.5 = 7.5, rounded up to 8. The second argument is a
        // star index from 0.
        EXPECT_EQ(starIncomeForOwner(ow.g, 0), 12);
        EXPECT_EQ(starIncomeForOwner(ow.g, 1), 8);
        ASSERT_TRUE(scr_NetworkResolveTurn(ow.g).run());
        EXPECT_EQ(ow.w.PlayerCreditsAR[0], 30 + 20);
    }
    {
        // Three thieves around one star of income 5 take 3, 1 and 1 in turn order.
        OrdersWorld ow(4, 4);
        ow.chain({2, 1, 3}), ow.chain({1, 4});
        ow.w.StarIncomeAR = {5, 0, 0, 0};
        for (int p = 1; p <= 4; ++p) ow.own(p, p);
        for (int p = 1; p < 4; ++p) ow.w.PlayerRaceIDAR[size_t(p)] = 6;
        // Each theft takes half of what is left, rounded up: player 3 takes 3 of 5, player 2 takes
        // 1 of 2 and player 4 the last 1.
        setTurnOrder(ow.g, {3, 2, 4, 1});
        ASSERT_TRUE(scr_NetworkResolveTurn(ow.g).run());
        // The victim keeps nothing of the 5 its star earned.
        EXPECT_EQ(std::vector<int>(ow.w.PlayerCreditsAR.begin(), ow.w.PlayerCreditsAR.begin() + 4),
                  (std::vector<int>{30, 31, 33, 31}));
    }
    {
        // Two neighbouring thieves take from each other's stars, the earlier one first.
        OrdersWorld ow(2, 2);
        ow.chain({1, 2});
        ow.w.StarIncomeAR = {4, 2};
        ow.own(1, 1), ow.own(2, 2);
        ow.w.PlayerRaceIDAR[0] = 6, ow.w.PlayerRaceIDAR[1] = 6;
        setTurnOrder(ow.g, {2, 1});
        ASSERT_TRUE(scr_NetworkResolveTurn(ow.g).run());
        // With the owners' x 1.5 the stars earn 6 and 3. Player 2 takes half of 6, which is 3, and
        // player 1 half of 3, rounded up to 2, for totals of 35 and 34.
        EXPECT_EQ(ow.w.PlayerCreditsAR[0], 30 + 6 - 3 + 2);
        EXPECT_EQ(ow.w.PlayerCreditsAR[1], 30 + 3 + 3 - 2);
    }
}

TEST(TurnResolution, CampaignEndAfterTheRound) {
    struct Case {
        const char* name;
        std::vector<int> starOwners;  // star i + 1's owner
        std::vector<int> identity;    // per seat: above 0 human
        bool terminal;
        int reason;
        int winner;
        bool postHuman;
        int orderCount;
    };
    const Case cases[] = {
        {"lone human", {1, 0}, {1, 1}, true, kCampaignOneHumanLeft, 1, false, 1},
        {"human and NPC", {1, 2}, {1, 0}, false, 0, 0, false, 2},
        {"no human left", {2, 3}, {1, 0, 0}, false, 0, 0, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int players = int(c.identity.size());
        OrdersWorld ow(2, players);
        ow.chain({1, 2});
        for (size_t s = 0; s < c.starOwners.size(); ++s) ow.own(int(s) + 1, c.starOwners[s]);
        for (int p = 0; p < players; ++p) {
            ow.g.ServerController.PlayerIdentityKindAR[size_t(p)] = c.identity[size_t(p)];
            // Marks the plans as made for round 1; without that an NPC seat would get the round
            // refused, as in RefusalsChangeNothing.
            ow.g.ServerController.NPCPlanTurnAR[size_t(p)] = 1;
        }
        // The loser is Unity with scrap owed from its last battle: without a star it gets none.
        ow.w.PlayerRaceIDAR[1] = 2;
        ow.w.PendingScrapOwedAR[1] = 4;
        ASSERT_TRUE(scr_NetworkResolveTurn(ow.g).run());
        const obj_ServerController& sc = ow.g.ServerController;
        EXPECT_EQ(sc.CampaignTerminal, c.terminal);
        EXPECT_EQ(sc.CampaignTerminalReason, c.reason);
        EXPECT_EQ(sc.CampaignWinnerPlayerID, c.winner);
        EXPECT_EQ(sc.PostHumanContinuationActive, c.postHuman);
        EXPECT_EQ(sc.TurnOrderCount, c.orderCount);
        const bool p2OwnsStar = c.starOwners[0] == 2 || c.starOwners[1] == 2;
        EXPECT_EQ(ow.w.PlayerScrapAR[1], p2OwnsStar ? 4 : 0);
        EXPECT_EQ(ow.w.PendingScrapOwedAR[1], 0);
        // True only for a human with a star. Player 2 lacks the star in the first row and is an
        // NPC in the other two, so the flag is expected clear in all three.
        EXPECT_EQ(sc.TurnPlayerAR[1], p2OwnsStar && c.identity[1] > 0);
    }
}

TEST(TurnResolution, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        void (*setup)(Game&);
        const char* status;
    };
    const Case cases[] = {
        {"post-human", [](Game& g) { g.ServerController.PostHumanContinuationActive = true; }, ""},
        {"galaxy start-up", [](Game& g) { g.global.GalaxyStartup.active = true; }, ""},
        {"NPC plan missing",
         [](Game& g) {
             g.ServerController.PlayerIdentityKindAR[2] = 0;
             g.ServerController.NPCPlanTurnAR[2] = 0;
         },
         "NPC round plans are not ready; resolution has been deferred."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRound sr;
        c.setup(sr.g);
        // A marker outside the dump: a refusal that came after the old defence results were
        // cleared would show up here.
        sr.g.ServerController.DefenseResultCountAR[0] = 3;
        const std::string before = roundDump(sr.g);
        EXPECT_FALSE(scr_NetworkResolveTurn(sr.g).run());
        EXPECT_EQ(roundDump(sr.g), before);
        EXPECT_EQ(sr.g.ServerController.DefenseResultCountAR[0], 3);
        EXPECT_TRUE(sr.g.ServerController.SubmittedAR[0]);
        EXPECT_EQ(sr.g.ServerController.OrderCountAR[0], 1);
        EXPECT_EQ(sr.g.ClientController.OrderStatus, c.status);
    }
}

// The round inside the server-work job, paused between many slices, ends the same way.
TEST(TurnResolution, TheSlicedJobMatchesThePlainRun) {
    ScriptedRound plain;
    ASSERT_TRUE(scr_NetworkResolveTurn(plain.g).run());

    ScriptedRound sliced;
    scr_ServerWorkRegisterAll(sliced.g);
    sliced.tg->platform.clock_.setTimerStepUs(3000);
    ASSERT_TRUE(scr_ServerWorkBegin(sliced.g, "scr_NetworkResolveTurn"));
    int slices = 0;
    // The limit keeps a job that never finishes from hanging the test.
    while (sliced.g.global.ServerWorkJob.active && slices < 10000) {
        scr_ServerWorkStep(sliced.g);
        ++slices;
    }
    EXPECT_GT(slices, 2);
    EXPECT_EQ(sliced.g.global.ServerWorkJob.result, WorkValue(true));
    EXPECT_EQ(roundDump(sliced.g), roundDump(plain.g));
}
