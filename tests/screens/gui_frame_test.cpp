#include "screens/gui_frame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/application.h"
#include "host/galaxy_startup_state.h"
#include "screen_setups.h"
#include "screens/screen_table.h"
#include "screens_fixture.h"
#include "ui/layout_pass.h"

namespace {

TEST(GuiFrame, TheMainPanelIsTheScreenTheTablePicks) {
    // Every row of the table has a set-up, and each set-up draws its screen's panel.
    std::set<std::string> covered;
    for (const ScreenSetUp& c : screenSetUps()) {
        SCOPED_TRACE(c.name);
        ScreensGame t;
        c.setUp(t);
        scr_UpdateLayout(t.g);
        const GuiFrameReport r = t.frame();
        EXPECT_EQ(r.exit, "");
        EXPECT_EQ(r.panel, c.screen);
        covered.insert(c.screen);
    }
    for (const ScreenRow& row : screenTable())
        EXPECT_EQ(covered.count(std::string(row.name)), 1u) << row.name;
    // The purchase drawer and the turn log are drawn by the reader panel, not here.
    for (const ScreenRow& row : screenTable())
        EXPECT_EQ(row.draw == nullptr, row.name == "PurchaseDrawer" || row.name == "TurnLog")
            << row.name;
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
