/*
 * Runs the developer commands on a host with one connected peer: the blockade toggle on star 7,
 * the combat checks, and the refusals while the world is busy or development mode is off. The
 * combat checks are judged by taking a picture of the battle star, the combat deck and the random
 * seed before a run and comparing it with one taken afterwards. Broadcasts are counted as snapshot
 * messages sent to the peer's socket, and what the player is told is read from OrderStatus.
 */
#include "devtools/developer_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/cheat_command.h"
#include "devtools/combat_checks.h"
#include "host/plain_host_game.h"
#include "net/packet_header.h"
#include "platform/files.h"

namespace {

// A development host (a solo game) with a peer on socket 9 to watch the broadcasts.
struct DevHost : PlainHostGame {
    DevHost() {
        s.DevelopmentMode = true;
        s.HostPlayerSlot = 0;
        c.LocalPlayerID = 1;
        c.SessionPhase = 1;
        seatPeer(1, 9);
        // This comes last, so snapshotsTo9 counts only what the test itself causes and nothing
        // sent while the peer was seated.
        clearSent();
    }
    // Counts over everything sent to socket 9 since the last clearSent, so the number keeps
    // growing through a test: each comparison adds 1 for a snapshot and 0 for another type.
    size_t snapshotsTo9() const {
        size_t n = 0;
        for (uint32_t t : typesTo(9)) n += t == kMessageSnapshot;
        return n;
    }
};

// What a test battle must leave as it was.
struct StarPicture {
    int owner, units, unitOwner, shipType, deckPosition;
    std::vector<int> ships;
    std::vector<bool> structures;
    std::vector<int> owed;
    std::array<int, 52> deck;
    int64_t seed;
    // The defaulted comparison covers every member, so a field added here is compared at once, but
    // picture() must fill it or both sides will hold the same blank value.
    bool operator==(const StarPicture&) const = default;
};
StarPicture picture(Game& g) {
    const obj_WorldState& w = g.WorldState;
    // The braces fill the members in declaration order, so the two must be kept in step. The empty
    // pairs stand for ships, structures and deck, which are copied in below.
    StarPicture p{w.StarOwnerAR[0],
                  w.StarUnitsAR[0],
                  w.StarUnitOwnerAR[0],
                  w.StarShipTypeIDAR[0],
                  g.SimulationController.CombatDeckPosition,
                  {},
                  {},
                  w.PendingScrapOwedAR,
                  {},
                  g.platform.random.seed()};
    for (int t = 0; t < w.StarShipCountAR.cols(); ++t) p.ships.push_back(w.StarShipCountAR(0, t));
    for (int t = 0; t < w.StarStructureAR.cols(); ++t)
        p.structures.push_back(w.StarStructureAR(0, t));
    // std::copy checks no bounds: the combat deck must not hold more than the 52 entries of
    // p.deck.
    std::copy(g.SimulationController.CombatDeckAR.begin(),
              g.SimulationController.CombatDeckAR.end(), p.deck.begin());
    return p;
}

TEST(TestBlockade, TogglesStar7AndAlwaysBroadcasts) {
    DevHost h;
    // An owner other than 1 and 2, to show that lifting the blockade does not bring the former
    // owner back. Index 6 is the star the status text calls 1/7.
    h.w.StarOwnerAR[6] = 3;
    scr_ServerCommand(h.g, "TestBlockade");
    EXPECT_TRUE(h.w.BlockadeActive);
    EXPECT_EQ(h.w.StarOwnerAR[6], 2);
    EXPECT_EQ(h.w.StarUnitsAR[6], 3);
    EXPECT_EQ(h.w.StarUnitOwnerAR[6], 2);
    EXPECT_EQ(h.c.OrderStatus, "Star 1/7 blockade toggled. Existing planned routes are unchanged.");
    scr_ServerCommand(h.g, "TestBlockade");
    // Back to player 1 with no units, whoever owned it before.
    EXPECT_FALSE(h.w.BlockadeActive);
    EXPECT_EQ(h.w.StarOwnerAR[6], 1);
    EXPECT_EQ(h.w.StarUnitsAR[6], 0);
    EXPECT_EQ(h.w.StarUnitOwnerAR[6], 0);
    EXPECT_EQ(h.snapshotsTo9(), 2u);

    // The blockade is down and player 1 has units here, so the next toggle is refused. The refusal
    // still sends a snapshot, which brings the count to 3.
    h.w.StarUnitsAR[6] = 4;
    h.w.StarUnitOwnerAR[6] = 1;
    scr_ServerCommand(h.g, "TestBlockade");
    EXPECT_FALSE(h.w.BlockadeActive);
    EXPECT_EQ(h.w.StarUnitsAR[6], 4);
    EXPECT_EQ(h.c.OrderStatus, "Cannot add blockade: Star 1/7 already contains units");
    EXPECT_EQ(h.snapshotsTo9(), 3u);
}

// Ships that joined the blockade would otherwise stay behind as counts its zero units hide.
TEST(TestBlockade, LiftingItLeavesTheStarWithNoShipsOfAnyType) {
    DevHost h;
    scr_ServerCommand(h.g, "TestBlockade");
    ASSERT_TRUE(h.w.BlockadeActive);
    // A fleet joining the blockade changes three places together: the count of its type, the
    // star's total (3 + 2 = 5) and the ship type recorded for the star.
    h.w.StarShipCountAR(6, 1) = 2;
    h.w.StarUnitsAR[6] += 2;
    h.w.StarShipTypeIDAR[6] = h.w.ShipTypeIDAR[1];
    scr_ServerCommand(h.g, "TestBlockade");
    EXPECT_FALSE(h.w.BlockadeActive);
    EXPECT_EQ(h.w.StarUnitsAR[6], 0);
    for (int t = 0; t < h.w.StarShipCountAR.cols(); ++t)
        EXPECT_EQ(h.w.StarShipCountAR(6, t), 0) << t;
    EXPECT_EQ(h.w.StarShipTypeIDAR[6], 0);
}

TEST(CombatChecks, AllPassAndLeaveTheBattleStarAsFound) {
    DevHost h;
    // The star starts occupied, so a check that simply emptied it after its battle would fail the
    // comparison.
    h.w.StarShipCountAR(0, 1) = 2;
    h.w.StarUnitsAR[0] = 2;
    h.w.StarUnitOwnerAR[0] = 1;
    h.w.StarShipTypeIDAR[0] = 2;
    h.g.SimulationController.CombatDeckPosition = 17;
    // Gives the ranks 1 to 13 four times over: i = 12 gives 13 and i = 13 starts again at 1. With
    // position 17 this is a deck in mid-use, which a fresh shuffle or reset would not match.
    for (int i = 0; i < 52; ++i) h.g.SimulationController.CombatDeckAR[size_t(i)] = i % 13 + 1;
    h.w.PendingScrapOwedAR[0] = 4;
    const StarPicture before = picture(h.g);

    EXPECT_TRUE(scr_TestAsteroidBaseFirstStrike(h.g));
    EXPECT_EQ(h.c.OrderStatus, "AB first-strike tests: 6/6 passed");
    // Compared after each check rather than once at the end, so a failure points at the check that
    // left something behind.
    EXPECT_EQ(picture(h.g), before);
    EXPECT_TRUE(scr_TestCripplingShots(h.g));
    EXPECT_EQ(h.c.OrderStatus, "Crippling Shots tests: 5/5 passed (ABCDE)");
    EXPECT_EQ(picture(h.g), before);
    EXPECT_EQ(scr_TestMixedFleetCombatLog(h.g), kMixedCombatTraceName);
    EXPECT_EQ(h.c.OrderStatus, "Mixed combat report: mixed_fleet_combat_test.txt");
    EXPECT_EQ(picture(h.g), before);
    // Tracing is on only for the report; left on, later battles would be traced as well.
    EXPECT_FALSE(h.g.SimulationController.CombatTraceEnabled);
}

TEST(MixedCombatTrace, OpensWithTheStatisticsAndEndsWithTheResult) {
    DevHost h;
    (void)scr_TestMixedFleetCombatLog(h.g);
    FileSystem& fs = h.g.platform.files();
    const auto text = fs.readAll(pathJoin(h.g.platform.dataRoot(), kMixedCombatTraceName));
    ASSERT_TRUE(text.has_value());
    const std::string head =
        "MIXED FLEET COMBAT TEST\n"
        "Attacker and defender: 3 each SC1, DR1, FR1, CS1\n"
        "\n"
        "SHIP STATISTICS (MOV, HP, DEF, ATK, CARD, displayed cost, true cost)\n"
        "SC1: 2, 1, 2, 1, 1, 3, 2.55\n";
    EXPECT_EQ(text->substr(0, head.size()), head);
    // The leading newline makes the heading stand on its own line. The text stops before the
    // number destroyed, which this test leaves open.
    EXPECT_NE(text->find("\nFINAL RESULT\nAttacker SC1: started 3, destroyed "), std::string::npos);
    EXPECT_NE(text->find("\nDefender CS1: started "), std::string::npos);
    // Volleys were traced between the statistics and the result.
    EXPECT_NE(text->find("    Cards: "), std::string::npos);
}

TEST(MixedCombatTrace, AnUnwritableFileIsReportedAndTheBattleStillRestored) {
    DevHost h;
    FileSystem& fs = h.g.platform.files();
    const std::string path = pathJoin(h.g.platform.dataRoot(), kMixedCombatTraceName);
    // A folder standing at the temporary name makes writing the report fail, while the battle
    // itself can still be fought.
    ASSERT_TRUE(fs.makeDirs(path + ".tmp"));
    const StarPicture before = picture(h.g);
    (void)scr_TestMixedFleetCombatLog(h.g);
    EXPECT_EQ(h.c.OrderStatus,
              "Mixed combat report could not be written: mixed_fleet_combat_test.txt");
    EXPECT_EQ(picture(h.g), before);
    // A failed write must not leave a partial report under the final name.
    EXPECT_FALSE(fs.exists(path));
}

// Every world-changing developer entry waits while a job or the galaxy start-up owns the
// world, and says so.
TEST(DeveloperEntries, RefuseWhileTheWorldIsBusy) {
    struct Entry {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they wrap the
        // entries that take a command name.
        void (*run)(Game&);
    };
    const Entry entries[] = {
        {"F8 first strike", devKeyFirstStrikeCheck},
        {"F8 crippling", devKeyCripplingCheck},
        {"F12", devKeyMixedCombatTrace},
        {"F9", [](Game& g) { scr_ServerCommand(g, "TestBlockade"); }},
        {"cheat", [](Game& g) { (void)scr_CheatCommand(g, "Resources"); }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        DevHost h;
        // Cheats are refused without a word while the menu is closed, so it must be open for the
        // cheat entry to get as far as the busy message.
        h.c.CheatMenuOpen = true;
        h.g.global.GalaxyStartup.active = true;
        const StarPicture before = picture(h.g);
        e.run(h.g);
        EXPECT_EQ(h.c.OrderStatus, "The host is busy. Try again in a moment.");
        EXPECT_EQ(picture(h.g), before);
        EXPECT_FALSE(h.w.BlockadeActive);
        EXPECT_EQ(h.w.PlayerCreditsAR[0], 30);
    }
}

TEST(DeveloperEntries, TestBlockadeNeedsDevelopmentMode) {
    DevHost h;
    h.s.DevelopmentMode = false;
    h.c.OrderStatus = "before";
    scr_ServerCommand(h.g, "TestBlockade");
    EXPECT_FALSE(h.w.BlockadeActive);
    // Without development mode the refusal is silent: no status and no snapshot, unlike the
    // refusal over an occupied star, which gives both.
    EXPECT_EQ(h.c.OrderStatus, "before");
    EXPECT_EQ(h.snapshotsTo9(), 0u);
}

}  // namespace
