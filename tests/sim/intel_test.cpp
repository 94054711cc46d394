/*
 * Checks which stars a player sees and knows, and the copy of that knowledge taken for a round.
 * The fixture links seven stars in a line; the tests put owners, ships and structures on the map,
 * clear the intel tables once the players exist, run the update and read the result back. On the
 * line this gives one digit per star: a scout of range r at star 3 sees stars 3 - r to 3 + r and
 * learns routes one step less far. An update works out sight anew, while knowledge stays.
 */
#include "sim/intel.h"

#include <gtest/gtest.h>

#include <string>

#include "game.h"
#include "host/server_work.h"
#include "npc/npc_combat_intel.h"
#include "test_support.h"

namespace {

constexpr int SC1 = 0, DR1 = 1;  // ship rows
constexpr int LP = 4, BS = 6;    // structure rows
constexpr int kChain = 7;        // stars 0-1-2-3-4-5-6 in a line
constexpr int S = 3;             // the scouting star

struct IntelFixture : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;

    void SetUp() override {
        worldStateCreate(g);
        worldSetStarCount(w, kChain);
        for (int i = 0; i + 1 < kChain; ++i) ASSERT_TRUE(scr_AddStarConnection(g, i, i + 1));
        w.TurnNumber = 1;
    }
    // Players are numbered from 1 and stored at p - 1. Identity kind 1 is a human here, 0 an NPC.
    int addPlayer(int race, int identityKind = 1) {
        const int p = ++w.PlayerCount;
        w.PlayerRaceIDAR[p - 1] = race;
        g.ServerController.PlayerIdentityKindAR[p - 1] = identityKind;
        return p;
    }
    // Counts add up over calls, but the owner and the type id come from the last call.
    void ships(int star, int p, int row, int n) {
        w.StarShipCountAR(star, row) += n;
        w.StarUnitsAR[star] += n;
        w.StarUnitOwnerAR[star] = p;
        w.StarShipTypeIDAR[star] = row + 1;
    }
    // One digit per star: the player's view (0, 1, 2).
    std::string views(int p) {
        std::string out;
        // 0 is unknown, 1 known but out of sight, 2 in sight now.
        for (int s = 0; s < w.StarCount; ++s) out += char('0' + scr_PlayerStarVisibility(g, p, s));
        return out;
    }
    // One digit per star: 1 when the player knows the star's routes.
    std::string routes(int p) {
        std::string out;
        for (int s = 0; s < w.StarCount; ++s)
            out += g.ServerController.PlayerKnownConnectionsAR(p - 1, s) ? '1' : '0';
        return out;
    }
};

struct ScoutCase {
    const char* name;
    int race;
    bool owned;         // the player owns S
    int shipRow;        // ships of the player at S, -1 none
    int structureRow;   // structure at S, -1 none
    const char* views;  // after one update
    const char* routes;
};

TEST_F(IntelFixture, ScoutingRangesOfShipsAndStructures) {
    // Range 1 at S = 3 sees stars 2 to 4 but learns only the routes of 3; range 2 sees 1 to 5 and
    // learns those of 2 to 4. Race 19 adds one step for its scouts and its listening post. An
    // owner without scouts sees just S and knows 2 and 4 as the far ends of its routes.
    const ScoutCase cases[] = {
        {"scout range 1: S and neighbours seen, only S routes", 1, false, SC1, -1, "0022200",
         "0001000"},
        {"race 19 scout range 2", 19, false, SC1, -1, "0222220", "0011100"},
        {"defender does not scout, seen by its owner only", 1, false, DR1, -1, "0002000",
         "0000000"},
        {"every ship of race 2 scouts", 2, false, DR1, -1, "0022200", "0001000"},
        {"listening post range 2", 1, true, -1, LP, "0222220", "0011100"},
        {"base station range 1", 1, true, -1, BS, "0022200", "0001000"},
        {"race 19 listening post range 3", 19, true, -1, LP, "2222222", "0111110"},
        {"owned without scouts: neighbours only known", 1, true, -1, -1, "0012100", "0001000"},
    };
    for (const ScoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest calls SetUp once per test, so it is called again here to give each case a fresh
        // world; with the count at 0 the player is number 1 in each case.
        SetUp();
        w.PlayerCount = 0;
        const int p = addPlayer(c.race);
        playerIntelClear(g);
        if (c.owned) w.StarOwnerAR[S] = p;
        if (c.shipRow >= 0) ships(S, p, c.shipRow, 2);
        if (c.structureRow >= 0) w.StarStructureAR(S, c.structureRow) = true;
        EXPECT_TRUE(scr_UpdatePlayerIntel(g).run());
        EXPECT_EQ(views(p), c.views);
        EXPECT_EQ(routes(p), c.routes);
    }
}

TEST_F(IntelFixture, KnowledgeOutlastsSightAndOwnership) {
    const int p = addPlayer(1);
    const int rival = addPlayer(1);
    playerIntelClear(g);
    w.StarOwnerAR[S] = p;
    ships(S, p, SC1, 1);
    scr_UpdatePlayerIntel(g).run();
    ASSERT_EQ(views(p), "0022200");

    // The star and its fleet pass to the rival: only knowledge is left.
    w.StarOwnerAR[S] = rival;
    // Both owners have to change: a fleet left in p's name would still scout, and a star left in
    // p's name would still be seen.
    w.StarUnitOwnerAR[S] = rival;
    scr_UpdatePlayerIntel(g).run();
    EXPECT_EQ(views(p), "0011100");
    EXPECT_EQ(routes(p), "0001000");
}

TEST_F(IntelFixture, DiscoverStarChecksItsArguments) {
    const int p = addPlayer(1);
    playerIntelClear(g);
    // Players count from 1 and stars from 0, so these are the values just outside each range. A
    // refused call must write nothing.
    EXPECT_FALSE(scr_DiscoverStar(g, 0, S).run());
    EXPECT_FALSE(scr_DiscoverStar(g, p + 1, S).run());
    EXPECT_FALSE(scr_DiscoverStar(g, p, w.StarCount).run());
    EXPECT_FALSE(scr_DiscoverStar(g, p, -1).run());
    EXPECT_EQ(views(p), "0000000");
    EXPECT_TRUE(scr_DiscoverStar(g, p, 0).run());
    // Star 1 becomes known as the far end of star 0's route, but its own routes stay hidden;
    // discovery gives no sight, hence 1 and not 2.
    EXPECT_EQ(views(p), "1100000");
    EXPECT_EQ(routes(p), "1000000");
}

TEST_F(IntelFixture, GMIntelOnlyOnAHostPlayingTheGame) {
    const int p = addPlayer(1);
    struct Case {
        const char* name;
        int mode, phase;
        int player;
        bool granted;
    };
    // Who may ask is the cheat gate's question; the grant needs only a running hosted game.
    const Case cases[] = {
        {"lobby", 1, 0, p, false},         {"client, not host", 2, 1, p, false},
        {"offline draft", 4, 1, p, false}, {"player out of range", 1, 1, p + 1, false},
        {"player 0", 1, 1, 0, false},      {"hosting a running game", 1, 1, p, true},
    };
    // Each refused row differs from the granted one in a single value, so it tests one condition.
    // The granted row must stay last, as the update after the loop runs on the state it leaves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerIntelClear(g);
        g.ServerController.NetworkMode = c.mode;
        g.ServerController.SessionPhase = c.phase;
        EXPECT_EQ(scr_GrantGMIntel(g, c.player), c.granted);
        EXPECT_EQ(views(p), c.granted ? "2222222" : "0000000");
        EXPECT_EQ(routes(p), c.granted ? "1111111" : "0000000");
    }
    // Every later round keeps the whole galaxy in view.
    scr_UpdatePlayerIntel(g).run();
    // p was given no star or ship, so without the grant this update would bring the view down to
    // 1s.
    EXPECT_EQ(views(p), "2222222");
}

TEST_F(IntelFixture, SlicedUpdateMatchesThePlainOne) {
    // A galaxy wide enough that the sliced update pauses many times.
    worldSetStarCount(w, 200);
    for (int i = 0; i + 1 < 200; ++i) scr_AddStarConnection(g, i, i + 1);
    for (int i = 0; i + 10 < 200; i += 10) scr_AddStarConnection(g, i, i + 10);
    for (int k = 0; k < 4; ++k) {
        const int p = addPlayer(k == 0 ? 19 : 1);
        w.StarOwnerAR[k * 50] = p;
        w.StarStructureAR(k * 50, LP) = true;
        ships(k * 50 + 7, p, SC1, 1);
    }
    playerIntelClear(g);
    scr_UpdatePlayerIntel(g).run();
    // Copies, not references: the tables are cleared and filled again below.
    const Grid<bool> known = g.ServerController.PlayerKnownStarAR;
    const Grid<bool> seen = g.ServerController.PlayerCurrentIntelAR;
    const Grid<bool> linked = g.ServerController.PlayerKnownConnectionsAR;

    playerIntelClear(g);
    scr_ServerWorkRegisterAll(g);
    platform.clock_.setTimerStepUs(1000);
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_UpdatePlayerIntel"));
    int steps = 0;
    // The cap ends the loop if the job never finishes; the comparisons below then show what is
    // missing.
    while (scr_ServerWorkActive(g) && steps < 100000) {
        scr_ServerWorkStep(g);
        ++steps;
    }
    // Makes sure the job really paused, or this would compare two plain runs.
    EXPECT_GT(steps, 10);
    EXPECT_TRUE(g.ServerController.PlayerKnownStarAR == known);
    EXPECT_TRUE(g.ServerController.PlayerCurrentIntelAR == seen);
    EXPECT_TRUE(g.ServerController.PlayerKnownConnectionsAR == linked);
}

TEST_F(IntelFixture, CaptureCopiesTheWorldAndEligibleNPCReports) {
    const int npc = addPlayer(1, 0);
    const int human = addPlayer(7, 1);
    w.TurnNumber = 4;
    w.StarOwnerAR[S] = human;
    ships(S, human, DR1, 3);
    w.StarStructureAR(S, BS) = true;
    w.PlayerCreditsAR[npc - 1] = 41;
    playerIntelClear(g);
    scr_NPCCombatIntelInit(g).run();
    NPCCombatIntelBattle battle;
    battle.defenderShipsLeft.assign(kShipTypeCount, 0);
    battle.defenderShipsLeft[DR1] = 3;
    // Only the NPC gets a record of this battle, as humans keep none; the second record below
    // therefore needs the other seat's identity kind at 0 while it is made.
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, S, npc, human, 4, 1, battle));
    const std::string report = w.NPCCombatIntelTextAR(npc - 1, S);
    ASSERT_FALSE(report.empty());
    // A record the second seat made while an NPC played it, before a human took it over.
    g.ServerController.PlayerIdentityKindAR[human - 1] = 0;
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, S + 1, npc, human, 4, 2, NPCCombatIntelBattle{}));
    g.ServerController.PlayerIdentityKindAR[human - 1] = 1;
    const std::string humanReport = w.NPCCombatIntelTextAR(human - 1, S + 1);
    ASSERT_FALSE(humanReport.empty());

    obj_SimulationController& c = g.SimulationController;
    w.TurnNumber = 5;
    scr_UpdatePlayerIntel(g).run();
    EXPECT_TRUE(scr_CaptureRoundIntel(g).run());
    EXPECT_EQ(c.RoundIntelTurn, 5);
    EXPECT_EQ(c.RoundIntelCreditsAR[npc - 1], 41);
    EXPECT_EQ(c.RoundIntelRaceIDAR[human - 1], 7);
    EXPECT_EQ(c.RoundIntelStarOwnerAR[S], human);
    EXPECT_EQ(c.RoundIntelShipCountAR(S, DR1), 3);
    EXPECT_TRUE(c.RoundIntelStructureAR(S, BS));
    EXPECT_TRUE(c.RoundIntelVisibleAR(human - 1, S));
    EXPECT_FALSE(c.RoundIntelVisibleAR(npc - 1, S));
    EXPECT_TRUE(c.RoundIntelKnownAR(human - 1, S + 1));
    EXPECT_EQ(c.RoundIntelCombatReportAR(npc - 1, S), report);
    EXPECT_EQ(c.RoundIntelCombatReportAR(human - 1, S + 1), "");
    // With the seat back to an NPC the same record appears, so it was held back above and not
    // erased.
    g.ServerController.PlayerIdentityKindAR[human - 1] = 0;
    scr_CaptureRoundIntel(g).run();
    EXPECT_EQ(c.RoundIntelCombatReportAR(human - 1, S + 1), humanReport);

    // A round later the record is no longer eligible.
    w.TurnNumber = 6;
    // The record is from round 4 and counts for round 5 only.
    scr_CaptureRoundIntel(g).run();
    EXPECT_EQ(c.RoundIntelCombatReportAR(npc - 1, S), "");
}

}  // namespace
