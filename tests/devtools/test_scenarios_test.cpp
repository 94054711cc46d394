/*
 * Takes the test scenario menu through opening, choosing, stepping back and loading, by client
 * verbs and by direct calls. The order matters: the submenu is opened, a scenario is chosen, and
 * only then is it loaded. A successful load replaces the running galaxy with one under a new
 * campaign id and keeps the old campaign on disk, while a failed one leaves game and menus as they
 * were. The remaining tests cover the states in which scenarios are unavailable and the switch
 * that turns the test tools off altogether.
 */
#include "devtools/test_scenarios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_command.h"
#include "devtools/cheat_command.h"
#include "devtools/developer_commands.h"
#include "host/plain_host_game.h"
#include "host/session_commands.h"
#include "platform/files.h"
#include "storage/data_root.h"
#include "territory_fixture_json.h"
#include "ui/layout_pass.h"

namespace {

// The running game as a lone local test galaxy at rest, its cheat menu open, in a build with
// the test tools.
struct TestGalaxy : PlainHostGame {
    TestGalaxy() {
        g.global.TestToolsAvailable = true;
        s.TestScenarioStartup = true;
        s.HostPlayerSlot = 0;
        s.HostParticipates = true;
        s.HumanPlayerCount = 1;
        s.DevelopmentMode = true;
        // Clears the identities at indexes 1 and 2, so the local seat is the only one taken. A
        // second identity would make the scenarios unavailable.
        for (size_t p = 1; p < 3; ++p) s.PlayerIdentityKindAR[p] = 0;
        c.LocalPlayerID = 1;
        c.SessionPhase = 1;
        c.CheatMenuOpen = true;
    }
    // The layout pass must run first, since the button list is read from what it last built; the
    // copy returned is in button order.
    std::vector<std::string> commands() {
        scr_UpdateLayout(g);
        return g.UIController.ButtonCommandAR;
    }
    // The checkpoint of the campaign the game starts in. It is absent at first, so finding it
    // later shows that the old campaign was saved before being replaced.
    std::string oldMaster() const {
        return pathJoin(pathJoin(s.SaveRoot, saveCampaignFolderName(20000, 77)),
                        "Host/Turn1/Master_BeginningState.hxl");
    }
};

TEST(TestScenarios, SubmenuStepsForwardAndBackOneStageAtATime) {
    TestGalaxy t;
    EXPECT_EQ(t.commands(),
              (std::vector<std::string>{"CheatResources", "CheatMapReveal", "CheatPaths",
                                        "CheatScenarios", "CloseCheats"}));
    scr_ClientCommand(t.g, "CheatScenarios", 0, 0);
    ASSERT_TRUE(t.c.TestScenarioMenuOpen);
    EXPECT_EQ(t.commands(), (std::vector<std::string>{"ChooseTestScenario", "ChooseTestScenario",
                                                      "ChooseTestScenario", "TestScenarioBack"}));
    // The labels' keys 1, 2, 3 are scenarios 1, 0 and 2.
    const obj_UIController& ui = t.g.UIController;
    EXPECT_EQ(ui.ButtonLabelAR[0], "Low Profile border - 3x3 [1]");
    EXPECT_EQ(ui.ButtonValueAR[0], 1);
    EXPECT_EQ(ui.ButtonValueAR[1], 0);
    EXPECT_EQ(ui.ButtonValueAR[2], 2);
    // Scenarios are numbered 0 to 2, so 3 is ignored and the choice stays at -1, which means none.
    scr_ClientCommand(t.g, "ChooseTestScenario", 3, 0);
    EXPECT_EQ(t.c.TestScenarioChoice, -1);
    scr_ClientCommand(t.g, "ChooseTestScenario", 2, 0);
    EXPECT_EQ(t.c.TestScenarioChoice, 2);
    EXPECT_EQ(t.commands(), (std::vector<std::string>{"LoadTestScenario", "TestScenarioBack"}));
    // The first step back only drops the choice and keeps the submenu; the second closes the
    // submenu and leaves the cheat menu open.
    scr_ClientCommand(t.g, "TestScenarioBack", 0, 0);
    EXPECT_EQ(t.c.TestScenarioChoice, -1);
    EXPECT_TRUE(t.c.TestScenarioMenuOpen);
    scr_ClientCommand(t.g, "TestScenarioBack", 0, 0);
    EXPECT_FALSE(t.c.TestScenarioMenuOpen);
    EXPECT_TRUE(t.c.CheatMenuOpen);
}

TEST(TestScenarios, UnavailableWhileAnotherSeatOrATurnIsInPlay) {
    struct Case {
        const char* name;
        // Each entry breaks one condition of a galaxy that otherwise qualifies.
        void (*set)(TestGalaxy&);
    };
    const Case cases[] = {
        {"a connected peer", [](TestGalaxy& t) { t.s.ConnectedAR[1] = true; }},
        {"a second identity", [](TestGalaxy& t) { t.s.PlayerIdentityKindAR[2] = 1; }},
        {"a submitted turn", [](TestGalaxy& t) { t.c.SubmittedTurn = true; }},
        {"a round resolving", [](TestGalaxy& t) { t.s.CurrentResolvingPlayerID = 2; }},
        {"NPC processing", [](TestGalaxy& t) { t.s.NPCBackgroundProcessing = true; }},
        {"an ended campaign", [](TestGalaxy& t) { t.s.CampaignTerminal = true; }},
        {"no test galaxy", [](TestGalaxy& t) { t.s.TestScenarioStartup = false; }},
        {"a build without the test tools",
         [](TestGalaxy& t) { t.g.global.TestToolsAvailable = false; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestGalaxy t;
        // Confirms that the untouched galaxy qualifies, so the refusals below come from the one
        // change made by set.
        ASSERT_TRUE(scr_TestScenarioAvailable(t.g));
        k.set(t);
        EXPECT_FALSE(scr_TestScenarioAvailable(t.g));
        EXPECT_FALSE(scr_TestScenarioCommand(t.g, "Open", -1));
        EXPECT_FALSE(t.c.TestScenarioMenuOpen);
    }
}

TEST(TestScenarios, LowProfileLoadsAsANewCampaignBesideTheOldOne) {
    TestGalaxy t;
    FileSystem& fs = t.g.platform.files();
    ASSERT_TRUE(scr_TestScenarioCommand(t.g, "Open", -1));
    ASSERT_TRUE(scr_TestScenarioCommand(t.g, "Choose", 1));
    ASSERT_TRUE(scr_TestScenarioCommand(t.g, "Load", -1)) << t.c.OrderStatus;
    EXPECT_EQ(t.c.OrderStatus,
              "Test scenario loaded. NPC orders are prepared; submit a turn to resolve them.");
    // The old campaign stays on disk under its own id; the new one is another.
    EXPECT_TRUE(fs.exists(t.oldMaster()));
    // The halves are tested together, because a new id may share one of them with the old.
    EXPECT_FALSE(t.s.CampaignIDHigh == 20000 && t.s.CampaignIDLow == 77);
    EXPECT_EQ(t.s.GalaxyName, "Test Low Profile");
    EXPECT_EQ(t.s.TestScenarioID, 1);
    // Both menus end closed with the client controller created again.
    EXPECT_FALSE(t.c.CheatMenuOpen);
    EXPECT_FALSE(t.c.TestScenarioMenuOpen);

    EXPECT_EQ(t.w.PlayerCount, 2);
    EXPECT_EQ(t.w.PlayerRaceIDAR[0], 17);
    EXPECT_EQ(t.w.PlayerNameAR[1], "TST");
    for (int star = 0; star < t.w.StarCount; ++star) {
        // Sectors hold eight stars in a row: star 11 gives 11 / 8 + 1 = 2, so player 2 owns it and
        // it has 6 units. Player 1 has 4 units on each star of sector 1, and unowned stars have
        // none.
        const int sector = star / 8 + 1;
        const int owner = sector == 1 ? 1 : (sector == 2 || sector == 4 || sector == 5) ? 2 : 0;
        ASSERT_EQ(t.w.StarOwnerAR[size_t(star)], owner) << star;
        EXPECT_EQ(t.w.StarUnitsAR[size_t(star)], owner == 0 ? 0 : owner == 1 ? 4 : 6) << star;
    }
    // Gathered into one vector so that a failure prints all three structures of star 11 at once.
    const std::vector<bool> home11{t.w.StarStructureAR(11, 0), t.w.StarStructureAR(11, 6),
                                   t.w.StarStructureAR(11, 4)};
    EXPECT_EQ(home11, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(t.w.StarStructureAR(0, 0));
    EXPECT_TRUE(t.w.StarStructureAR(0, 6));
    EXPECT_TRUE(t.w.StarStructureAR(1, 1));
}

TEST(TestScenarios, AMissingFixtureChangesNothing) {
    TestGalaxy t;
    ASSERT_TRUE(scr_TestScenarioCommand(t.g, "Open", -1));
    ASSERT_TRUE(scr_TestScenarioCommand(t.g, "Choose", 2));
    // No fixture file was written to the data root, so the load fails while reading it.
    EXPECT_FALSE(scr_TestScenarioCommand(t.g, "Load", -1));
    EXPECT_EQ(t.c.OrderStatus, "Scenario not loaded: territory fixture is missing or invalid.");
    EXPECT_EQ(t.s.CampaignIDHigh, 20000u);
    EXPECT_EQ(t.s.CampaignIDLow, 77u);
    // Choice and submenu survive the failure, so Load can be given again without choosing anew.
    EXPECT_EQ(t.c.TestScenarioChoice, 2);
    EXPECT_TRUE(t.c.TestScenarioMenuOpen);
    // The refusal comes before the old campaign is checkpointed, so not even that file appears.
    EXPECT_FALSE(t.g.platform.files().exists(t.oldMaster()));
}

// The territory fixture is applied whole, the new galaxy is published, and the local seat's
// view is built from it rather than from a generated map.
TEST(TestScenarios, TerritoryFixtureLoadsWholeAndTheLocalViewShowsIt) {
    TestGalaxy t;
    nlohmann::json f = validFixture(t.w);
    f["players"][0]["name"] = "Fixture Human";
    f["stars"][5]["owner"] = 2;
    // The unit owner goes with the ships set below: 2 of one type and 3 of the next make the 5
    // units expected after the load.
    f["stars"][5]["unit_owner"] = 2;
    f["stars"][5]["ships"][0] = 2;
    f["stars"][5]["ships"][1] = 3;
    // Scenario 2 reads this file name from the data root. The text must be a single line, with at
    // most one newline at its end.
    ASSERT_TRUE(t.g.platform.files().writeAll(
        pathJoin(t.g.platform.dataRoot(), "TerritoryConquest10x10.json"), f.dump() + "\n"));

    ASSERT_TRUE(scr_TestScenarioCommand(t.g, "Open", -1));
    ASSERT_TRUE(scr_TestScenarioCommand(t.g, "Choose", 2));
    ASSERT_TRUE(scr_TestScenarioCommand(t.g, "Load", -1)) << t.c.OrderStatus;
    EXPECT_EQ(t.c.OrderStatus,
              "Test scenario loaded. NPC orders are prepared; submit a turn to resolve them.");
    EXPECT_EQ(t.s.GalaxyName, "Test Territories");
    EXPECT_EQ(t.s.TestScenarioID, 2);
    EXPECT_EQ(t.s.SessionPhase, 1);
    EXPECT_FALSE(t.s.CampaignIDHigh == 20000 && t.s.CampaignIDLow == 77);

    // The world is the fixture's, star for star.
    ASSERT_EQ(t.w.StarCount, 800);
    EXPECT_EQ(t.w.TurnNumber, 21);
    EXPECT_EQ(t.w.PlayerCount, 2);
    EXPECT_EQ(t.w.PlayerNameAR[0], "Fixture Human");
    for (int star = 0; star < 800; ++star) {
        const size_t k = size_t(star);
        // Stars 0 and 1 belong to players 1 and 2 as in the plain fixture, star 5 to player 2 by
        // the edit above, and the rest to nobody.
        const int owner = star == 5 ? 2 : star < 2 ? star + 1 : 0;
        ASSERT_EQ(t.w.StarOwnerAR[k], owner) << star;
        ASSERT_EQ(t.w.StarUnitsAR[k], star == 5 ? 5 : 0) << star;
        ASSERT_EQ(t.w.StarXAR[k], (star % 40) * 300.5) << star;
    }
    EXPECT_EQ(t.w.StarShipCountAR(5, 1), 3);

    // What the local seat was sent is the fixture's galaxy as its own knowledge shows it.
    const obj_ClientController& c = t.g.ClientController;
    // From here on the client's copy is checked, not the host's world: a load that changed only
    // the world would pass the checks above and fail these.
    ASSERT_EQ(c.StarCount, 800);
    EXPECT_EQ(c.TurnNumber, 21);
    EXPECT_EQ(c.StarOwnerAR[0], 1);
    EXPECT_EQ(c.StarOwnerAR[1], 2);
    // Coordinates travel whole; this star lies on a whole one.
    EXPECT_EQ(c.StarXAR[798], 11419);
    // The units are player 2's, yet the local seat sees them, as the fixture gives it knowledge 7
    // of every star.
    EXPECT_EQ(c.StarUnitsAR[5], 5);
}

// With the shipped switch off, no screen, key or message reaches a test command or scenario.
TEST(TestToolsOff, NoEntryReachesATestCommandOrScenario) {
    struct Entry {
        const char* name;
        void (*run)(TestGalaxy&);
    };
    const Entry entries[] = {
        {"title test tools",
         [](TestGalaxy& t) { scr_ClientCommand(t.g, "TitleOpenTestTools", 0, 0); }},
        {"host test tools", [](TestGalaxy& t) { scr_NetworkCommand(t.g, "OpenTestTools"); }},
        {"offline sandbox", [](TestGalaxy& t) { scr_NetworkCommand(t.g, "TestOffline"); }},
        {"start test galaxy",
         [](TestGalaxy& t) {
             t.s.NetworkMode = 0;
             scr_ServerCommand(t.g, "StartTestGalaxy");
         }},
        {"scenario verbs",
         [](TestGalaxy& t) {
             // The value 1 is a valid scenario number, so ChooseTestScenario cannot be refused for
             // its range.
             for (const char* v : {"CheatScenarios", "ChooseTestScenario", "LoadTestScenario"})
                 scr_ClientCommand(t.g, v, 1, 0);
         }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        TestGalaxy t;
        t.g.global.TestToolsAvailable = false;
        // Starts as an ordinary game, so a test galaxy started by one of the entries would show.
        t.s.TestScenarioStartup = false;
        e.run(t);
        EXPECT_FALSE(t.s.TestToolsOpen);
        EXPECT_FALSE(t.c.TestScenarioMenuOpen);
        EXPECT_EQ(t.c.TestScenarioChoice, -1);
        // An unchanged id shows that no entry replaced the galaxy.
        EXPECT_EQ(t.s.CampaignIDLow, 77u);
        EXPECT_FALSE(t.s.TestScenarioStartup && t.s.PlayerNameAR[0] == "Human test");
        EXPECT_NE(t.s.PlayerNameAR[0], "Human test");
    }
    // Here the galaxy still counts as a test galaxy and its cheat menu is open, a state that
    // otherwise lists CheatScenarios, so the switch alone must hide the button.
    TestGalaxy t;
    t.g.global.TestToolsAvailable = false;
    scr_UpdateLayout(t.g);
    for (const std::string& command : t.g.UIController.ButtonCommandAR)
        EXPECT_NE(command, "CheatScenarios");
}

}  // namespace
