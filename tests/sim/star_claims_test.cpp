/*
 * Covers two operations on the world: handing a star to a new owner, and drawing the order in
 * which players act. Stars are numbered from 0 and players from 1, with owner 0 meaning nobody.
 * The turn order lives in two server tables that must mirror each other, one from position to
 * player and one from player to position, and star ownership feeds into it because a player
 * without a star gets no position.
 */
#include "sim/star_claims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "game.h"
#include "test_support.h"

namespace {

constexpr int SY = 0, WP = 1, BS = 6;  // structure rows

struct ClaimFixture : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;
    obj_ServerController& s = g.ServerController;

    void SetUp() override {
        worldStateCreate(g);
        // Valid star indexes are therefore 0 to 5, which makes 6 the first one a claim must
        // refuse.
        worldSetStarCount(w, 6);
    }
    int addPlayer(int identityKind, bool turnPlayer, int ownedStar) {
        const int p = ++w.PlayerCount;
        w.PlayerRaceIDAR[p - 1] = 1;
        s.PlayerIdentityKindAR[p - 1] = identityKind;
        s.TurnPlayerAR[p - 1] = turnPlayer;
        // Sets the owner directly, so test setup does not run the claim logic; -1 leaves the
        // player without a star.
        if (ownedStar >= 0) w.StarOwnerAR[ownedStar] = p;
        return p;
    }
    std::vector<int> order() {
        std::vector<int> ids;
        // The table stores zero-based player indexes; adding 1 turns them into the ids that
        // addPlayer returns.
        for (int k = 0; k < s.TurnOrderCount; ++k) ids.push_back(s.TurnOrderPlayerAR[k] + 1);
        return ids;
    }
};

TEST_F(ClaimFixture, AChangeOfHandsRemovesOnlyTheShipyard) {
    const int a = addPlayer(1, true, 0);
    const int b = addPlayer(1, true, -1);
    for (int star : {0, 1}) {
        w.StarStructureAR(star, SY) = true;
        w.StarStructureAR(star, WP) = true;
        w.StarStructureAR(star, BS) = true;
    }
    w.StarUnitsAR[0] = 3;
    w.StarUnitOwnerAR[0] = a;

    // The Shipyard is lost when a star passes from one player to another. The cases below show
    // that the previous and the new owner must both be real and different.
    EXPECT_TRUE(scr_ClaimStar(g, 0, b));
    EXPECT_EQ(w.StarOwnerAR[0], b);
    EXPECT_FALSE(w.StarStructureAR(0, SY));
    EXPECT_TRUE(w.StarStructureAR(0, WP));
    EXPECT_TRUE(w.StarStructureAR(0, BS));
    EXPECT_EQ(w.StarUnitsAR[0], 3);  // ships are the caller's business
    EXPECT_EQ(w.StarUnitOwnerAR[0], a);

    // An unowned star taken, or a star claimed by its owner, keeps everything.
    EXPECT_TRUE(scr_ClaimStar(g, 1, a));
    EXPECT_TRUE(w.StarStructureAR(1, SY));
    EXPECT_TRUE(scr_ClaimStar(g, 1, a));
    EXPECT_TRUE(w.StarStructureAR(1, SY));
    // Released to nobody: the Shipyard stays too.
    EXPECT_TRUE(scr_ClaimStar(g, 1, 0));
    EXPECT_EQ(w.StarOwnerAR[1], 0);
    EXPECT_TRUE(w.StarStructureAR(1, SY));

    for (auto [star, owner] :
         std::initializer_list<std::pair<int, int>>{{-1, a}, {6, a}, {2, -1}, {2, 3}})
        EXPECT_FALSE(scr_ClaimStar(g, star, owner)) << star << " " << owner;
    // A refused claim returns false and leaves the owner untouched.
    EXPECT_EQ(w.StarOwnerAR[2], 0);
}

TEST_F(ClaimFixture, TurnOrderHoldsTheEligiblePlayersOnly) {
    const int human = addPlayer(1, true, 0);
    addPlayer(1, false, 1);  // a human seat that is not a turn player
    const int npc = addPlayer(0, false, 2);
    addPlayer(0, false, -1);  // an NPC without stars
    addPlayer(1, true, -1);   // a turn player without stars
    // Two of five seats qualify. Owning a star is required, and so is being either a turn player
    // or an NPC; NPCs qualify with their turn-player flag off.
    EXPECT_EQ(scr_ShuffleTurnOrder(g).run(), 2);
    std::vector<int> ids = order();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{human, npc}));
    for (int p = 0; p < 5; ++p) {
        // Positions count from 1 and 0 means "not in the order", hence pos - 1 when looking the
        // player up again.
        const int pos = s.PlayerTurnOrderAR[p];
        if (pos == 0) continue;
        EXPECT_EQ(s.TurnOrderPlayerAR[pos - 1], p);
    }
    EXPECT_EQ(s.PlayerTurnOrderAR[1], 0);
    EXPECT_EQ(s.PlayerTurnOrderAR[3], 0);
    for (int k = 2; k < kMaxHumanPlayers; ++k) EXPECT_EQ(s.TurnOrderPlayerAR[k], -1);
}

TEST_F(ClaimFixture, TurnOrderOfOneAndOfNone) {
    const int npc = addPlayer(0, false, 0);
    EXPECT_EQ(scr_ShuffleTurnOrder(g).run(), 1);
    EXPECT_EQ(order(), std::vector<int>{npc});
    EXPECT_EQ(s.PlayerTurnOrderAR[npc - 1], 1);

    w.StarOwnerAR[0] = 0;
    // The second run has to erase the first one's entries; a leftover position would keep a player
    // without stars in the order.
    EXPECT_EQ(scr_ShuffleTurnOrder(g).run(), 0);
    EXPECT_EQ(s.TurnOrderCount, 0);
    for (int k = 0; k < kMaxHumanPlayers; ++k) {
        EXPECT_EQ(s.TurnOrderPlayerAR[k], -1);
        EXPECT_EQ(s.PlayerTurnOrderAR[k], 0);
    }
}

TEST_F(ClaimFixture, EveryOrderCanBeDrawnAndASeedRepeatsIt) {
    for (int star = 0; star < 3; ++star) addPlayer(0, false, star);
    std::map<std::vector<int>, int> seen;
    for (int seed = 1; seed <= 600; ++seed) {
        platform.random.setSeed(seed);
        scr_ShuffleTurnOrder(g).run();
        ++seen[order()];
    }
    EXPECT_EQ(seen.size(), 6u);  // all permutations of three, none left out by the shuffle
    // 600 seeds over 6 orders average 100 each, so 50 leaves wide room for chance while still
    // exposing a biased shuffle.
    for (const auto& [o, n] : seen) EXPECT_GT(n, 50) << o[0] << o[1] << o[2];

    platform.random.setSeed(77);
    scr_ShuffleTurnOrder(g).run();
    const std::vector<int> first = order();
    // This run starts with the previous order still in the tables, so a match also shows that the
    // result depends on the seed and not on what was there before.
    platform.random.setSeed(77);
    scr_ShuffleTurnOrder(g).run();
    EXPECT_EQ(order(), first);
}

}  // namespace
