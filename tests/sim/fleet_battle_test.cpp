#include "sim/fleet_battle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "battle_world.h"
#include "host/server_work.h"
#include "replay/combat_replay_format.h"

namespace {

using namespace rows;

constexpr int J = kCardJack, Q = kCardQueen, K = kCardKing;
constexpr int kStar = 0;

std::string fixture(const char* name) {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string section(const obj_SimulationController& sc) {
    return scr_ReplaySection(sc.CombatReplayText, "HX2");
}

// The records of one round of the section, from its R record to its E record.
std::string round(const obj_SimulationController& sc, int n, int firstStrike = 0) {
    const std::string text = section(sc);
    const std::string open = "R|" + std::to_string(n) + "|" + std::to_string(firstStrike) + ";";
    const std::string close = "E|" + std::to_string(n) + "|" + std::to_string(firstStrike) + ";";
    const size_t a = text.find(open), b = text.find(close);
    if (a == std::string::npos || b == std::string::npos) return "";
    return text.substr(a, b + close.size() - a);
}

// The volley summary: everything before the section.
std::string summary(const obj_SimulationController& sc) {
    return sc.CombatReplayText.substr(0, sc.CombatReplayText.find('~'));
}

bool sectionValid(const obj_SimulationController& sc) {
    return combatReplayValidate(sc.CombatReplayText, 22, 9);
}

struct BattleFixture : ::testing::Test {
    BattleWorld bw;
    obj_WorldState& w = bw.w;
    obj_SimulationController& sc = bw.sc;

    int fight(int attacker) { return scr_ResolveFleetCombat(bw.g, kStar, attacker).run(); }
};

// A race-3 attacker's two Fighters cripple the defender's Defender and Weapons Platform in
// round 1; both sit out round 2 and fall. The Shipyard is written off.
struct SmallBattle : BattleFixture {
    int attacker = bw.addPlayer(3);
    int defender = bw.addPlayer(1);

    void SetUp() override {
        bw.own(kStar, defender);
        bw.ships(kStar, DR1, 1);
        bw.structure(kStar, SY);
        bw.structure(kStar, WP);
        bw.incoming(kStar, FR1, 2);
        bw.g.ServerController.PlayerTurnOrderAR[size_t(attacker - 1)] = 1;
        w.PlayerPaletteAR[0] = 3, w.PlayerTrimAR[0] = 1, w.PlayerHighlightAR[0] = 2;
        w.PlayerPaletteAR[1] = 5, w.PlayerTrimAR[1] = 0, w.PlayerHighlightAR[1] = 4;
        bw.stack({J, 2, 5, 9, 3});         // round 1, attacker
        bw.stack({3, 7, Q, 8, 9, 10, 1});  // round 1, defender: DR1 then the platform
        bw.stack({K, 4});                  // round 2, attacker; the defender sits out
    }
};

TEST_F(SmallBattle, ReproducesItsReplayTextExactly) {
    EXPECT_EQ(fight(attacker), 1);
    std::string expected = fixture("battle_small_replay.txt");
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(sc.CombatReplayText, expected);
    EXPECT_TRUE(sectionValid(sc));
    EXPECT_EQ(bw.shuffles, 3);

    EXPECT_EQ(sc.CombatRoundCount, 2);
    EXPECT_FALSE(sc.CombatFirstStrikeOccurred);
    EXPECT_EQ(sc.CombatAttackerSurvivors, 1);
    EXPECT_EQ(sc.CombatDefenderSurvivors, 0);
    EXPECT_EQ(sc.CombatAttackerFleetLeftAR[FR1], 1);
    EXPECT_EQ(sc.CombatDefenderFleetLeftAR[DR1], 0);
    EXPECT_EQ(sc.CombatDefenderStructureLeftAR[WP], 0);
    EXPECT_EQ(sc.CombatDefenderStructureLeftAR[SY], 0);
    EXPECT_FALSE(sc.CombatReplayCapture);
    // Of the world only the structure with hit points changes: the claim takes the Shipyard.
    EXPECT_FALSE(w.StarStructureAR(kStar, WP));
    EXPECT_TRUE(w.StarStructureAR(kStar, SY));
    EXPECT_EQ(w.StarShipCountAR(kStar, DR1), 1);
    EXPECT_EQ(w.StarOwnerAR[kStar], defender);
    EXPECT_EQ(w.PendingScrapOwedAR[size_t(attacker - 1)], 0);
}

TEST_F(SmallBattle, WritesItsCombatTrace) {
    const std::string path = pathJoin(bw.platform.dataRoot(), "trace.txt");
    sc.CombatTraceFile = bw.platform.files().textOpenWrite(path);
    sc.CombatTraceEnabled = true;
    fight(attacker);
    sc.CombatTraceEnabled = false;
    bw.platform.files().textClose(sc.CombatTraceFile);
    EXPECT_EQ(bw.platform.files().readAll(path).value_or(""), fixture("battle_small_trace.txt"));
}

TEST_F(SmallBattle, RunsTheSameInSlicesOfTheServerWorkJob) {
    fight(attacker);
    const std::string plain = sc.CombatReplayText;

    BattleWorld sliced;
    sliced.addPlayer(3);
    sliced.addPlayer(1);
    sliced.own(kStar, 2);
    sliced.ships(kStar, DR1, 1);
    sliced.structure(kStar, SY);
    sliced.structure(kStar, WP);
    sliced.incoming(kStar, FR1, 2);
    sliced.g.ServerController.PlayerTurnOrderAR[0] = 1;
    sliced.w.PlayerPaletteAR = w.PlayerPaletteAR;
    sliced.w.PlayerTrimAR = w.PlayerTrimAR;
    sliced.w.PlayerHighlightAR = w.PlayerHighlightAR;
    sliced.decks = {deckStarting({J, 2, 5, 9, 3}), deckStarting({3, 7, Q, 8, 9, 10, 1}),
                    deckStarting({K, 4})};
    scr_ServerWorkRegisterAll(sliced.g);
    sliced.platform.clock_.setTimerStepUs(3000);  // a slice runs out after a few budget tests
    ASSERT_TRUE(scr_ServerWorkBegin(sliced.g, "scr_ResolveFleetCombat", {0.0, 1.0}));
    int slices = 0;
    while (scr_ServerWorkActive(sliced.g) && slices < 10000) {
        scr_ServerWorkStep(sliced.g);
        ++slices;
    }
    EXPECT_GT(slices, 5);
    EXPECT_EQ(std::get<double>(sliced.g.global.ServerWorkJob.result), 1.0);
    EXPECT_EQ(sliced.sc.CombatReplayText, plain);
}

TEST_F(BattleFixture, FirstStrikeRoundThenOrdinaryRoundsFromTwo) {
    // A race-10 attacker's era-3 Defenders are concealed from a defender without scouts.
    const int attacker = bw.addPlayer(10, 3);
    const int defender = bw.addPlayer(1, 1);
    bw.own(kStar, defender);
    bw.ships(kStar, DR1, 3);
    bw.incoming(kStar, DR3, 1);
    bw.stack({K});           // first strike: DR3 fires 3 shots at ATK 1: K, A, A
    bw.stack({K, 1, 1});     // round 2: the first-strike type fires again
    bw.stack({10, 10, 10});  // round 2, defender: misses
    fight(attacker);
    EXPECT_TRUE(sc.CombatFirstStrikeOccurred);
    EXPECT_EQ(sc.CombatRoundCount, 2);
    EXPECT_EQ(sc.CombatFirstStrikeDamageToDefender, 4);
    EXPECT_EQ(sc.CombatFirstStrikeDamageToAttacker, 0);
    EXPECT_EQ(summary(sc), "1|3|4|0|0|0|2|1;2|3|4|3|0|0|1|0;");
    EXPECT_EQ(round(sc, 1, 1).substr(0, 22), "R|1|1;S|0|0|9|0|2|0|0;");
    EXPECT_NE(round(sc, 2), "");
    EXPECT_TRUE(sectionValid(sc));
    EXPECT_NE(section(sc).find("D|1|3|1|1;A|9|1|0|3;"), std::string::npos);
}

TEST_F(BattleFixture, FirstStrikeHitsFindOnlyRevealedTargets) {
    // Both sides concealed and undetected: both strike first, and every hit is lost.
    const int attacker = bw.addPlayer(10, 3);
    const int defender = bw.addPlayer(16, 1);
    bw.own(kStar, defender);
    bw.ships(kStar, DR2, 1);
    bw.incoming(kStar, DR3, 1);
    bw.stack({K, K, K});
    bw.stack({K, K});
    bw.stack({10, 10, 10});
    bw.stack({10, 10});
    bw.stack({K, K, K});  // round 3 finishes the Defender 2
    bw.stack({10, 10});
    fight(attacker);
    EXPECT_EQ(summary(sc).substr(0, 16), "1|3|6|2|4|0|0|1;");
    EXPECT_EQ(round(sc, 1, 1).find("H|"), std::string::npos);
    EXPECT_EQ(sc.CombatAttackerFleetLeftAR[DR3], 1);
    EXPECT_TRUE(sectionValid(sc));
}

TEST_F(BattleFixture, CrippledInTheFirstStrikeSitsOutRoundsTwoAndThree) {
    // A race-3 defender's Asteroid Base strikes first with a critical shot that cripples the
    // attacker's Defenders; the attacker's Fighter keeps firing.
    const int attacker = bw.addPlayer(4);
    const int defender = bw.addPlayer(3);
    bw.own(kStar, defender);
    bw.structure(kStar, AB);
    bw.incoming(kStar, DR1, 2);
    bw.incoming(kStar, FR1, 1);
    bw.stack({J, 1, 10, 10, 10});  // first strike: J-A, two crippling points, then misses
    for (int r = 2; r <= 3; ++r) {
        bw.stack({10, 10});          // the attacker's Fighter misses
        bw.stack({10, 10, 10, 10});  // the base misses
    }
    bw.stack({K, K, K, K});  // round 4: everyone of the attacker fires
    bw.stack({10, 10, 10, 10});
    fight(attacker);
    EXPECT_EQ(round(sc, 1, 1).substr(0, 44), "R|1|1;S|1|1|3|0|2|1|1;H|0|0|1|0|0;N|0|0|1|0;");
    for (int r = 2; r <= 3; ++r) {
        EXPECT_EQ(round(sc, r).find("S|0|0|1|"), std::string::npos) << r;
        EXPECT_NE(round(sc, r).find("S|0|0|2|"), std::string::npos) << r;
    }
    EXPECT_NE(round(sc, 4).find("S|0|0|1|"), std::string::npos);
    EXPECT_EQ(sc.CombatRoundCount, 4);
    EXPECT_EQ(sc.CombatDefenderSurvivors, 0);
    EXPECT_TRUE(sectionValid(sc));
}

TEST_F(BattleFixture, AStarBaseAloneIsOneDefendingUnit) {
    // A race-2 defender's Star Base beats the Scout and earns salvage from its loss.
    const int attacker = bw.addPlayer(4);
    const int defender = bw.addPlayer(2);
    bw.own(kStar, defender);
    bw.structure(kStar, SB);
    bw.incoming(kStar, SC1, 1);
    bw.stack({10});
    bw.stack({5, 10, 10, 10, 10, 9});  // six shots at DEF 8: one hit
    EXPECT_EQ(fight(attacker), 0);
    EXPECT_EQ(summary(sc), "1|1|0|6|1|1|0|0;");
    EXPECT_EQ(sc.CombatDefenderSurvivors, 1);
    EXPECT_TRUE(w.StarStructureAR(kStar, SB));
    EXPECT_NE(section(sc).find(";B|8|1;R|1|0;"), std::string::npos);
    EXPECT_EQ(w.PendingScrapOwedAR[size_t(defender - 1)], 1);  // ceil(1 / 2)
}

TEST_F(BattleFixture, RaceTwoSalvageCountsTheWinnersOwnLosses) {
    // Ten units of HP 3 lose four; a Defense Platform at era 2 (HP 5) falls: 17 HP, 9 scrap.
    const int attacker = bw.addPlayer(2);
    const int defender = bw.addPlayer(1, 2);
    bw.own(kStar, defender);
    bw.structure(kStar, DP);
    bw.incoming(kStar, FR2, 10);
    w.PendingScrapOwedAR[size_t(attacker - 1)] = 3;
    bw.stack({K, K, K});
    bw.stack({J, K, J, K, J, K});  // three critical shots of 4
    EXPECT_EQ(fight(attacker), 6);
    EXPECT_EQ(sc.CombatAttackerFleetLeftAR[FR2], 6);
    EXPECT_EQ(w.PendingScrapOwedAR[size_t(attacker - 1)], 3 + 9);
    EXPECT_FALSE(w.StarStructureAR(kStar, DP));
}

TEST_F(BattleFixture, MutualDestructionHasNoWinner) {
    const int attacker = bw.addPlayer(2);
    const int defender = bw.addPlayer(2);
    bw.own(kStar, defender);
    bw.ships(kStar, SC1, 1);
    bw.incoming(kStar, SC1, 1);
    bw.stack({K});
    bw.stack({K});
    EXPECT_EQ(fight(attacker), 0);
    EXPECT_EQ(sc.CombatDefenderSurvivors, 0);
    EXPECT_EQ(summary(sc), "1|1|2|1|2|1|1|0;");
    EXPECT_EQ(w.PendingScrapOwedAR[0] + w.PendingScrapOwedAR[1], 0);
}

TEST_F(BattleFixture, TheRoundCapEndsABattleWithBothSidesAlive) {
    const int attacker = bw.addPlayer(2);
    const int defender = bw.addPlayer(4);
    bw.own(kStar, defender);
    bw.ships(kStar, SC1, 1);
    bw.incoming(kStar, SC1, 1);
    for (int i = 0; i < 2 * kCombatRoundCap; ++i) bw.stackMiss();
    EXPECT_EQ(fight(attacker), 1);
    EXPECT_EQ(sc.CombatRoundCount, kCombatRoundCap);
    EXPECT_EQ(sc.CombatDefenderSurvivors, 1);
    EXPECT_EQ(w.PendingScrapOwedAR[size_t(attacker - 1)], 0);
    const std::string s = summary(sc);
    EXPECT_EQ(std::count(s.begin(), s.end(), ';'), kCombatRoundCap);
    EXPECT_EQ(s.substr(s.size() - 19), "1000|1|0|1|0|0|0|0;");
    EXPECT_TRUE(sectionValid(sc));
}

TEST_F(BattleFixture, InterdimensionalAttackWithAndWithoutAVisibleTarget) {
    const int veil = bw.addPlayer(13);
    const int defender = bw.addPlayer(1);
    bw.own(kStar, defender);
    bw.ships(kStar, DR1, 1);
    bw.incoming(kStar, FR1, 1);
    sc.CombatInterdimensionalAttack = true;
    sc.CombatInterdimensionalOwner = veil;
    bw.stack({K, K});  // the attacker strikes first and destroys the Defender
    fight(veil);
    EXPECT_TRUE(sc.CombatInterdimensionalHasValidTarget);
    EXPECT_NE(section(sc).find("A|2|1|0|1;"), std::string::npos);
    EXPECT_EQ(summary(sc), "1|2|4|0|0|0|1|1;");

    // Against concealed defenders only, the defender fires first at the revealed attacker;
    // the A record keeps the flag from before the reveal.
    w.PlayerRaceIDAR[size_t(defender - 1)] = 16;
    w.StarShipCountAR(kStar, DR1) = 0;
    bw.ships(kStar, DR2, 1);
    bw.stack({K, K});  // first strike: the Defender 2 destroys the Fighter
    fight(veil);
    EXPECT_FALSE(sc.CombatInterdimensionalHasValidTarget);
    EXPECT_TRUE(sc.CombatInterdimensionalDefenderFirstStrike);
    EXPECT_EQ(sc.CombatAttackerRevealedAR[FR1], 1);
    EXPECT_NE(section(sc).find("A|2|1|0|1;D|5|1|0|2;"), std::string::npos);
    EXPECT_EQ(summary(sc), "1|0|0|2|4|1|0|1;");
    EXPECT_EQ(sc.CombatAttackerSurvivors, 0);
}

TEST_F(BattleFixture, ABattleTooLargeForAReplayIsFoughtWithoutOne) {
    const int attacker = bw.addPlayer(4);
    const int defender = bw.addPlayer(4);
    bw.own(kStar, defender);
    bw.ships(kStar, DR1, 4000);
    bw.incoming(kStar, DR1, 4000);  // 16,000 shots a round and HP 2: past 30,000 events
    const int survivors = fight(attacker);
    EXPECT_EQ(sc.CombatReplayText.find('~'), std::string::npos);
    EXPECT_FALSE(sc.CombatReplayCapture);
    EXPECT_TRUE(sc.CombatReplayDetailText.empty());
    const std::string s = summary(sc);
    EXPECT_EQ(std::count(s.begin(), s.end(), ';'), sc.CombatRoundCount);
    EXPECT_GE(sc.CombatRoundCount, 2);
    EXPECT_TRUE(survivors == 0 || sc.CombatDefenderSurvivors == 0);

    // Too many units for a client: no section from the start, the battle as usual.
    BattleWorld big;
    const int a = big.addPlayer(1);
    const int d = big.addPlayer(1);
    big.own(kStar, d);
    big.ships(kStar, SC1, 10000);
    big.structure(kStar, WP);
    big.incoming(kStar, SC1, 10000);
    scr_ResolveFleetCombat(big.g, kStar, a).run();
    EXPECT_EQ(big.sc.CombatReplayText.find('~'), std::string::npos);
    EXPECT_GE(big.sc.CombatRoundCount, 1);
}

TEST_F(BattleFixture, AnUnownedStarIsDefendedAsPlayerZero) {
    const int attacker = bw.addPlayer(1, 2);
    bw.ships(kStar, SC1, 1);
    bw.incoming(kStar, DR1, 1);
    bw.stack({K});
    bw.stack({10});
    EXPECT_EQ(fight(attacker), 1);
    EXPECT_EQ(section(sc).substr(0, 24), "HX2;M|0|2|1|0|0|0|1|0|0;");
    EXPECT_TRUE(sectionValid(sc));
}

}  // namespace
