/*
 * Checks the combat card deck from single draws up to whole volleys. Cards are plain rank numbers,
 * and a position counts how many of the 52 have been drawn, so 52 means the next draw must
 * shuffle. Tests fix the outcome either by seeding the generator or by stacking cards, which takes
 * effect only at the next shuffle. A volley then draws from that deck, scores each shot and leaves
 * its results in the controller's per-side round lists, and in the replay buffers while a capture
 * is on.
 */
#include "sim/combat_deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle_world.h"
#include "sim/combat_replay_recorder.h"

namespace {

constexpr int J = kCardJack, Q = kCardQueen, K = kCardKing;

// Ranks index the array directly, so it has 14 slots and slot 0 stays unused; a rank outside 0 to
// 13 would write past the array.
std::array<int, 14> rankCounts(const std::array<int, kCombatDeckSize>& deck) {
    std::array<int, 14> n{};
    for (int r : deck) ++n[size_t(r)];
    return n;
}

TEST(CombatDeck, ShuffleRefillsAFullDeckFromTheSeededGenerator) {
    BattleWorld a, b;
    EXPECT_EQ(a.sc.CombatDeckPosition, 52);  // drawn out at creation
    a.g.platform.random.setSeed(77);
    b.g.platform.random.setSeed(77);
    EXPECT_TRUE(scr_CombatShuffle(a.g).run());
    EXPECT_TRUE(scr_CombatShuffle(b.g).run());
    EXPECT_EQ(a.sc.CombatDeckPosition, 0);
    EXPECT_EQ(a.sc.CombatDeckAR, b.sc.CombatDeckAR);
    const auto n = rankCounts(a.sc.CombatDeckAR);
    for (int r = 1; r <= 13; ++r) EXPECT_EQ(n[size_t(r)], 4) << r;
    EXPECT_NE(a.sc.CombatDeckAR, deckStarting({}));  // actually shuffled

    // The first draw of a new controller shuffles; a drawn-out deck reshuffles.
    BattleWorld c;
    c.stack({Q});
    EXPECT_EQ(scr_CombatDraw(c.g), Q);
    EXPECT_EQ(c.sc.CombatDeckPosition, 1);
    // Marks the deck as used up, so the next draw has to shuffle again and picks up the newly
    // stacked King.
    c.sc.CombatDeckPosition = 52;
    c.stack({K});
    EXPECT_EQ(scr_CombatDraw(c.g), K);
    EXPECT_EQ(c.shuffles, 2);
}

TEST(CombatDeck, AStackedDeckThatIsNotFullIsIgnored) {
    BattleWorld bw;
    // The hook breaks the four-per-rank rule on purpose; the count of four Jacks below shows that
    // its deck was discarded.
    bw.sc.CombatShuffleHook = [](std::array<int, kCombatDeckSize>& deck) { deck.fill(J); };
    EXPECT_TRUE(scr_CombatShuffle(bw.g).run());
    const auto n = rankCounts(bw.sc.CombatDeckAR);
    EXPECT_EQ(n[J], 4);  // the generator's shuffle, not 52 Jacks that would never end a shot
}

// A King scores 2, a Queen 1, and a number card 1 when its rank is at most the combat value. Each
// Jack doubles the card that ends its run, so four Jacks and a King give 2 x 16 = 32. In the last
// case, at value 2, J-K gives 4, the 2 gives 1 and J-Q gives 2, for 7 in all.
TEST(CombatScore, JackScoring) {
    struct Case {
        std::vector<int> cards;
        int value, hits;
    };
    const Case cases[] = {
        {{J, K}, 0, 4},
        {{J, J, K}, 0, 8},
        {{J, J, J, J, K}, 0, 32},
        {{J, 1}, 1, 2},
        {{J, 1}, 0, 0},  // a Jack before a miss scores nothing
        {{J, 7}, 3, 0},
        {{K}, 0, 2},
        {{Q}, 0, 1},
        {{1}, 1, 1},  // the Ace is rank 1
        {{1}, 0, 0},
        {{10}, 10, 1},
        {{10}, 9, 0},
        {{K, J}, 0, 2},  // a Jack at the end adds nothing
        {{J, K, 2, J, Q}, 2, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scr_CombatScoreSequence(c.cards, int(c.cards.size()), c.value), c.hits)
            << "value " << c.value << " first card " << c.cards[0];
    const std::vector<int> cards = {K, K, K};
    EXPECT_EQ(scr_CombatScoreSequence(cards, 2, 0), 4);  // only `count` cards are read
    // A count beyond the end stops at the three cards held, and a negative one reads none.
    EXPECT_EQ(scr_CombatScoreSequence(cards, 9, 0), 6);
    EXPECT_EQ(scr_CombatScoreSequence(cards, -1, 0), 0);
}

struct VolleyFixture : ::testing::Test {
    BattleWorld bw;
    // Refers into bw, so bw must stay declared before it.
    obj_SimulationController& sc = bw.sc;
    void shooter(int side, int kind, int type) {
        sc.CombatReplayShooterSide = side;
        sc.CombatReplayShooterKind = kind;
        sc.CombatReplayShooterType = type;
    }
    // Picks one column of a side's round list: 0 for hits, 1 for the critical flag, anything else
    // for the replay index.
    std::vector<int> listed(int side, int which) const {
        std::vector<int> out;
        for (int i = 0; i < sc.CombatRoundShotCountAR[size_t(side)]; ++i) {
            const size_t k = size_t(i);
            out.push_back(which == 0   ? sc.CombatRoundShotHitsAR[size_t(side)][k]
                          : which == 1 ? int(sc.CombatRoundShotCriticalAR[size_t(side)][k])
                                       : sc.CombatRoundShotReplayIndexAR[size_t(side)][k]);
        }
        return out;
    }
};

TEST_F(VolleyFixture, ShotsByUnitWithJacksAndCriticals) {
    bw.stack({J, K, 5, Q, J, J, 3});
    shooter(0, 0, rows::FR1);
    combatClearRoundShots(bw.g);
    // Two units of CARD 2 at combat value 3: unit 0 fires J-K (4, critical) and 5 (miss),
    // unit 1 fires Q (1) and J-J-3 (4, critical).
    const VolleyResult volley = scr_CombatVolley(bw.g, 2, 3, 2, true).run();
    EXPECT_EQ(volley.hits, 9);
    EXPECT_EQ(volley.shots, 4);
    EXPECT_EQ(sc.CombatLastShotCount, 4);
    EXPECT_EQ(sc.CombatDeckPosition, 7);
    EXPECT_EQ(listed(0, 0), (std::vector<int>{4, 0, 1, 4}));
    EXPECT_EQ(listed(0, 1), (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(listed(0, 2), (std::vector<int>{-1, -1, -1, -1}));  // no battle captures
    EXPECT_EQ(sc.CombatRoundShotCountAR[1], 0);

    // The same volley while a battle captures records each shot with its unit's ordinal.
    combatClearRoundShots(bw.g);
    combatReplayBegin(sc);
    bw.stack({J, K, 5, Q, J, J, 3});
    // The first volley left the position at 7, so getting the same 9 hits again relies on the
    // omitted last argument asking for a fresh deck.
    EXPECT_EQ(scr_CombatVolley(bw.g, 2, 3, 2).run().hits, 9);
    EXPECT_EQ(listed(0, 2), (std::vector<int>{0, 1, 2, 3}));
    // Stops the test here if shots are missing, since the lines below read four entries without
    // checking.
    ASSERT_EQ(sc.CombatReplayShotCount, 4);
    EXPECT_EQ(std::vector<int>(sc.CombatReplayShotOrdinalAR.begin(),
                               sc.CombatReplayShotOrdinalAR.begin() + 4),
              (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(sc.CombatReplayShotTypeAR[0], rows::FR1);
    EXPECT_TRUE(sc.CombatReplayShotCriticalAR[3]);
    EXPECT_FALSE(sc.CombatReplayShotCriticalAR[1]);
}

TEST_F(VolleyFixture, EmptyVolleysFireNothingButStillShuffle) {
    shooter(1, 0, rows::DR1);
    combatClearRoundShots(bw.g);
    combatReplayBegin(sc);
    for (auto [units, card] : {std::pair{0, 3}, std::pair{4, 0}, std::pair{-2, 1}}) {
        // A mid-deck position makes the shuffle visible: 0 afterwards means a new deck from which
        // nothing was drawn.
        sc.CombatDeckPosition = 30;
        EXPECT_EQ(scr_CombatVolley(bw.g, units, 5, card, true).run().hits, 0);
        EXPECT_EQ(sc.CombatDeckPosition, 0);
        EXPECT_EQ(sc.CombatLastShotCount, 0);
    }
    EXPECT_EQ(sc.CombatRoundShotCountAR[1], 0);
    EXPECT_EQ(sc.CombatReplayShotCount, 0);
    // Without a fresh deck the position is left alone.
    sc.CombatDeckPosition = 30;
    EXPECT_EQ(scr_CombatVolley(bw.g, 0, 5, 3, false).run().hits, 0);
    EXPECT_EQ(sc.CombatDeckPosition, 30);
}

TEST_F(VolleyFixture, AJackDrawnLastMultipliesTheNextDecksFirstCard) {
    auto deck = deckStarting({});
    std::swap(deck[51], deck[40]);  // a Jack as the 52nd card
    sc.CombatDeckAR = deck;
    // One card is left, the Jack. The single shot draws it, runs out, reshuffles and draws the
    // stacked King, scoring 2 x 2 = 4 and leaving the new deck at position 1.
    sc.CombatDeckPosition = 51;
    bw.stack({K});
    shooter(0, 0, 0);
    combatClearRoundShots(bw.g);
    EXPECT_EQ(scr_CombatVolley(bw.g, 1, 1, 1, false).run().hits, 4);
    EXPECT_EQ(sc.CombatDeckPosition, 1);
    EXPECT_EQ(listed(0, 1), (std::vector<int>{1}));
}

TEST_F(VolleyFixture, FortyEightShotsFromOneFreshDeck) {
    // 48 shots at combat value 1 use the 48 cards that are not Jacks, never more than one deck,
    // and every King, Queen and Ace hits.
    shooter(0, 0, 0);
    for (int seed = 1; seed <= 25; ++seed) {
        bw.g.platform.random.setSeed(seed);
        // The counter carries over between seeds, so it is reset to count this volley's shuffles
        // alone.
        bw.shuffles = 0;
        combatClearRoundShots(bw.g);
        const int hits = scr_CombatVolley(bw.g, 48, 1, 1, true).run().hits;
        EXPECT_EQ(sc.CombatLastShotCount, 48);
        EXPECT_EQ(bw.shuffles, 1) << seed;
        // Four Kings give 8, four Queens 4 and four Aces 4, so 16 is the floor; Jacks drawn before
        // a scoring card only raise it.
        EXPECT_GE(hits, 16) << seed;
        EXPECT_LE(sc.CombatDeckPosition, 52);
    }
}

TEST_F(VolleyFixture, TraceLines) {
    const std::string path = pathJoin(bw.platform.dataRoot(), "trace.txt");
    sc.CombatTraceFile = bw.platform.files().textOpenWrite(path);
    ASSERT_GE(sc.CombatTraceFile, 0);
    sc.CombatTraceEnabled = true;
    sc.CombatTraceSide = "Attacker";
    sc.CombatTraceShipCode = "FR1";
    bw.stack({J, K, 5, Q, J, J, 3});
    EXPECT_EQ(scr_CombatVolley(bw.g, 2, 3, 2).run().hits, 9);
    // Closed before reading back, so that the whole trace is in the file. Its 7 cards are the 4
    // shots plus 3 Jack redraws.
    bw.platform.files().textClose(sc.CombatTraceFile);
    EXPECT_EQ(bw.platform.files().readAll(path).value_or(""),
              "  Attacker FR1: 2 ships x 2 CARD = 4 shots (7 cards including Jack redraws); "
              "combat value 3\n"
              "    Cards: J, K, 5, Q, J, J, 3\n"
              "    Hits: 9\n");
}

}  // namespace
