#include "screens/gui_frame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "accounts/text_entry_dialog.h"
#include "app/application.h"
#include "host/galaxy_startup_state.h"
#include "screens/panel_chain.h"
#include "screens_fixture.h"

namespace {

struct ChainCase {
    std::string panel;
    std::function<void(ScreensGame&)> setUp;
};

// Each set-up makes its row the first true one; a later row's set-up leaves every earlier
// condition false.
const std::vector<ChainCase>& chainCases() {
    static const std::vector<ChainCase> cases = {
        {"LargeEntryPanel",
         [](ScreensGame& t) {
             t.ui().MenuSize = 2;
             t.c().AccountLoginOpen = true;
         }},
        {"AccountSignIn",
         [](ScreensGame& t) {
             t.ui().MenuSize = 1;
             t.c().AccountLoginOpen = true;
             textEntryOpen(t.g, "HostName", "Enter your player name (3-24 characters):", "");
         }},
        {"TextEntry",
         [](ScreensGame& t) {
             t.ui().MenuSize = 1;
             textEntryOpen(t.g, "HostName", "Enter your player name (3-24 characters):", "");
         }},
        // The development screens need their switch as well as their flag.
        {"ConnectionDiagnostics",
         [](ScreensGame& t) {
             t.g.global.TestToolsAvailable = true;
             t.s().NetworkDiagnosticsOpen = true;
         }},
        {"TestTools",
         [](ScreensGame& t) {
             t.g.global.TestToolsAvailable = true;
             t.s().TestToolsOpen = true;
         }},
        {"ChooseServer", [](ScreensGame& t) { t.s().DirectoryDestinationOpen = true; }},
        {"DirectoryClient", [](ScreensGame& t) { t.s().DirectoryClientActive = true; }},
        {"JoinMode", [](ScreensGame& t) { t.s().JoinModeSelectOpen = true; }},
        {"HostConnectionSetup", [](ScreensGame& t) { t.s().HostConnectionSetupOpen = true; }},
        {"HostAction", [](ScreensGame& t) { t.s().HostActionSelectOpen = true; }},
        {"TestScenarios",
         [](ScreensGame& t) {
             t.c().CheatMenuOpen = true;
             t.c().TestScenarioMenuOpen = true;
         }},
        {"Cheats", [](ScreensGame& t) { t.c().CheatMenuOpen = true; }},
        {"CampaignChooser", [](ScreensGame& t) { t.s().CampaignSelectOpen = true; }},
        {"Connecting",
         [](ScreensGame& t) {
             t.g.global.StartupTitleHierarchyActive = true;
             t.s().NetworkMode = 2;
         }},
        {"MainMenu", [](ScreensGame&) {}},
        {"DirectoryHostView",
         [](ScreensGame& t) {
             t.s().NetworkMode = 1;
             t.s().DirectoryHostActive = true;
         }},
        {"Lobby",
         [](ScreensGame& t) {
             // A directory client in its lobby is the lobby, not the directory list.
             t.s().NetworkMode = 2;
             t.s().DirectoryClientActive = true;
             t.ui().LobbyLayoutActive = true;
         }},
        {"BuildFleet",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().MoveShipMenuOpen = true;
             t.c().ChoosingTarget = true;
         }},
        {"ChooseDestination",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().ChoosingTarget = true;
         }},
        {"PurchaseDrawer",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().PurchaseMenuOpen = true;
             t.c().TurnLogOpen = true;
         }},
        {"TurnLog",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().TurnLogOpen = true;
             t.c().ResultCount = 2;
         }},
        {"TurnLogWithoutResults",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().TurnLogOpen = true;
         }},
        {"DedicatedHostView",
         [](ScreensGame& t) {
             t.s().NetworkMode = 1;
             t.s().HostPlayerSlot = -1;
             t.c().SessionPhase = 1;
         }},
        {"PlanYourTurn", [](ScreensGame& t) { t.inPlay(); }},
    };
    return cases;
}

TEST(GuiFrame, TheMainPanelChainPicksTheFirstTrueRowInItsOrder) {
    const auto& rows = panelChain();
    const auto& cases = chainCases();
    // One case per row, in the chain's order: a row moved or lost shows here.
    ASSERT_EQ(cases.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].panel);
        EXPECT_EQ(rows[i].name, cases[i].panel);
        ScreensGame t;
        cases[i].setUp(t);
        const GuiFrameReport r = t.frame();
        EXPECT_EQ(r.exit, "");
        EXPECT_EQ(r.panel, cases[i].panel);
    }
    // The rows whose screens are built draw; every other row is a named slot and draws no
    // stand-in (the purchase drawer draws nothing by design).
    const std::set<std::string_view> built = {"JoinMode",
                                              "HostConnectionSetup",
                                              "HostAction",
                                              "CampaignChooser",
                                              "Connecting",
                                              "MainMenu",
                                              "DirectoryHostView",
                                              "LargeEntryPanel",
                                              "AccountSignIn",
                                              "TextEntry",
                                              "ConnectionDiagnostics",
                                              "TestTools",
                                              "Cheats",
                                              "ChooseServer",
                                              "DirectoryClient",
                                              "Lobby",
                                              "TestScenarios",
                                              "BuildFleet",
                                              "ChooseDestination",
                                              "DedicatedHostView",
                                              "PlanYourTurn"};
    for (const PanelChainRow& row : rows)
        EXPECT_EQ(row.draw != nullptr, built.count(row.name) > 0) << row.name;
}

TEST(GuiFrame, WholeWindowViewsEndTheFrameWithEveryPlateHidden) {
    ScreensGame t;
    t.inPlay();
    uiButtonAdd(t.ui(), "BeginMove", "Move", 0, 10, 100, 120);
    t.frame();
    EXPECT_TRUE(t.ui().UIPlateVisibleAR[0]);

    // A galaxy start-up shows its progress screen only.
    t.g.global.GalaxyStartup.active = true;
    GuiFrameReport r = t.frame();
    EXPECT_EQ(r.exit, "GalaxyStartup");
    EXPECT_FALSE(r.approvalStepReached);
    EXPECT_FALSE(t.drew("Move"));
    for (bool shown : t.ui().UIPlateVisibleAR) EXPECT_FALSE(shown);
    t.g.global.GalaxyStartup.active = false;

    // The title owns the whole window: the art fitted whole and its prompt, nothing else.
    t.g.global.StartupPresentationPhase = 1;
    r = t.frame();
    EXPECT_EQ(r.exit, "StartupPresentation");
    ASSERT_EQ(t.d.log.size(), 3u);
    EXPECT_EQ(t.d.log[1], "sprite back_TitleScreen f0 at 0.34,0 s0.765,0.765 r0 #FFFFFF a1");
    EXPECT_TRUE(t.drew("PRESS ANY BUTTON"));
    for (bool shown : t.ui().UIPlateVisibleAR) EXPECT_FALSE(shown);
}

TEST(GuiFrame, CampaignRowsAreNeverDrawnAndSubmitComesAfterTheFooter) {
    ScreensGame t;
    t.s().CampaignSelectOpen = true;
    uiButtonAdd(t.ui(), "CampaignSelectRow", "Row zero", 0, 10, 200, 300);
    uiButtonAdd(t.ui(), "CampaignSelectConfirm", "Load", 0, 10, 300, 120);
    t.frame();
    EXPECT_FALSE(t.drew("Row zero"));
    EXPECT_TRUE(t.drew("Load"));

    // In play the submit button, first in the list, is drawn after the other buttons and
    // after the star footer's plate.
    ScreensGame p;
    p.inPlay();
    p.ui().SidePanel = true;
    p.ui().PanelX = 1000;
    p.ui().PanelY = 80;
    p.ui().PanelWidth = 280;
    p.ui().FooterY = 396;
    uiButtonAdd(p.ui(), "SubmitTurn", "Submit turn", 0, 1024, 678, 240);
    uiButtonAdd(p.ui(), "UndoSubmission", "Undo", 0, 1024, 640, 240);
    uiButtonAdd(p.ui(), "ToggleTurnLog", "Log", 0, 1016, 300, 120);
    const GuiFrameReport r = p.frame();
    EXPECT_EQ(r.panel, "PlanYourTurn");
    EXPECT_TRUE(p.ui().UIPlateVisibleAR[0]);
    // The footer's plate is the last plate of this frame.
    int lastFooterPlate = -1;
    for (size_t i = 0; i < p.d.log.size(); ++i)
        if (p.d.log[i].rfind("part spr_UIInventoryPlate", 0) == 0) lastFooterPlate = int(i);
    ASSERT_GE(lastFooterPlate, 0);
    EXPECT_LT(p.position("Log"), p.position("Submit turn"));
    EXPECT_LT(lastFooterPlate, p.position("Submit turn"));
    EXPECT_LT(p.position("Submit turn"), p.position("Undo"));
}

TEST(GuiFrame, PlatesKeepTheirArtWhileShownAndReportEachFrame) {
    ScreensGame t;
    t.inPlay();
    t.ui().MainMapActions = true;
    t.frame();
    // In play with the map actions: the footer and the action plate, no side panel plate.
    EXPECT_TRUE(t.ui().UIPlateVisibleAR[0]);
    EXPECT_TRUE(t.ui().UIPlateVisibleAR[1]);
    EXPECT_FALSE(t.ui().UIPlateVisibleAR[6]);
    const auto variants = t.ui().UIPlateVariantAR;
    for (int i = 0; i < 20; ++i) {
        t.t->platform.clock_.advanceMs(17);
        t.frame();
    }
    EXPECT_EQ(t.ui().UIPlateVariantAR, variants);

    // A reader panel hides the footer, the action plate and the side panel plate.
    t.ui().ReaderKind = 8;
    t.frame();
    EXPECT_FALSE(t.ui().UIPlateVisibleAR[0]);
    EXPECT_FALSE(t.ui().UIPlateVisibleAR[1]);
    EXPECT_FALSE(t.ui().UIPlateVisibleAR[6]);
}

TEST(GuiFrame, ThePointerRingIsTheLastThingDrawn) {
    ScreensGame t;
    t.g.InputController.PointerX = 40;
    t.g.InputController.PointerY = 50;
    t.frame();
    ASSERT_FALSE(t.d.log.empty());
    EXPECT_EQ(t.d.log.back(), "circle 40,50 r3 #FFFF00 a1");
    EXPECT_EQ(t.d.colour(), (Rgb{255, 255, 255}));
}

// One whole frame of the seat-less host in play, byte for byte.
TEST(GuiFrame, GoldenDrawLogOfASeatlessHostInPlay) {
    ScreensGame t;
    t.s().NetworkMode = 1;
    t.s().HostPlayerSlot = -1;
    t.s().HostAddress = "192.168.1.20";
    t.s().HostPort = 6510;
    t.s().ServerSocket = 3;
    t.c().SessionPhase = 1;
    t.c().TurnNumber = 4;
    t.seat(0, "Ann");
    t.c().PlayerOpaqueHighAR[0] = 7;
    t.c().PlayerOpaqueLowAR[0] = 9;
    t.c().ConnectedAR[0] = true;
    t.c().OrderStatus = "Round 4 resolved.";
    t.ui().SidePanel = true;
    t.ui().MapWidth = 1000;
    t.ui().PanelX = 1000;
    t.ui().PanelY = 80;
    t.ui().PanelWidth = 280;
    t.ui().FooterY = 396;
    uiButtonAdd(t.ui(), "CloseGame", "Close", 0, 1016, 192, 120);
    t.g.InputController.PointerX = 500;
    t.g.InputController.PointerY = 300;
    const GuiFrameReport r = t.frame();
    EXPECT_EQ(r.panel, "DedicatedHostView");

    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/gui_frame_seatless_host.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    std::ostringstream got;
    for (const std::string& l : t.d.log) got << l << "\n";
    EXPECT_EQ(t.d.log, expected) << got.str();
}

}  // namespace
