#include "screens/ingame/overlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screens_fixture.h"
#include "ui/input_step.h"
#include "ui/layout_pass.h"
#include "ui/ui_startup.h"

namespace {

TEST(VictoryGeometry, PanelAndButtons) {
    const VictoryGeometry v = victoryGeometryFor(1280, 720);
    EXPECT_DOUBLE_EQ(v.VictoryPanelX, 280);
    EXPECT_DOUBLE_EQ(v.VictoryPanelY, 150);
    EXPECT_DOUBLE_EQ(v.VictoryPanelWidth, 720);
    EXPECT_DOUBLE_EQ(v.VictoryPanelHeight, 420);
    EXPECT_DOUBLE_EQ(v.VictoryButtonX, 470);
    EXPECT_DOUBLE_EQ(v.VictoryButtonWidth, 340);
    EXPECT_DOUBLE_EQ(v.VictoryButtonHeight, 48);
    EXPECT_DOUBLE_EQ(v.VictoryReportY, 454);
    EXPECT_DOUBLE_EQ(v.VictoryMenuY, 510);
    // A small window: the panel keeps 16 units of margin, the buttons 20 inside it.
    const VictoryGeometry s = victoryGeometryFor(300, 400);
    EXPECT_DOUBLE_EQ(s.VictoryPanelWidth, 268);
    EXPECT_DOUBLE_EQ(s.VictoryPanelHeight, 368);
    EXPECT_DOUBLE_EQ(s.VictoryButtonWidth, 228);
    EXPECT_DOUBLE_EQ(s.VictoryButtonX, 36);
}

TEST(VictoryOverlay, DrawsOverTheFrameAndKeepsItsPlate) {
    ScreensGame t;
    t.inPlay();
    t.c().VictoryOpen = true;
    t.c().VictoryRound = 12;
    t.s().GalaxyName = "Orion";
    t.frame();
    EXPECT_TRUE(t.drew("GALAXY SECURED"));
    EXPECT_TRUE(t.drew("Orion / Round 12"));
    EXPECT_TRUE(t.drew("Most Stars Controlled: unavailable"));
    EXPECT_GT(t.position("Main Menu [Esc]"), t.position("Final report [Enter]"));
    EXPECT_TRUE(t.ui().UIPlateVisibleAR[10]);
    const int variant = t.ui().UIPlateVariantAR[10];
    t.c().VictoryPeakKnown = true;
    t.c().VictoryPeakStars = 17;
    for (int k = 0; k < 5; ++k) t.frame();
    EXPECT_TRUE(t.drew("Most Stars Controlled: 17"));
    EXPECT_EQ(t.ui().UIPlateVariantAR[10], variant);

    // While its final report is read the overlay steps aside and frees the slot.
    t.c().VictoryReportOpen = true;
    t.frame();
    EXPECT_FALSE(t.drew("GALAXY SECURED"));
    EXPECT_FALSE(t.ui().UIPlateVisibleAR[10]);
}

TEST(VictoryOverlay, TheInputHitsTheDrawnButtons) {
    ScreensGame t;
    t.ui().GUIWidth = 1280;
    t.ui().GUIHeight = 720;
    const VictoryButtons b = scr_VictoryGeometry(t.g);
    EXPECT_DOUBLE_EQ(b.reportY, 454);
    EXPECT_DOUBLE_EQ(b.menuY, 510);
    EXPECT_DOUBLE_EQ(t.ui().VictoryPanelX, 280);
    EXPECT_DOUBLE_EQ(t.ui().VictoryPanelY, 150);
}

// While the panel stands the layout pass lists its two buttons alone, where it draws them, so
// a script clicks them by label; a tap at a listed centre runs that button.
TEST(VictoryOverlay, TheLayoutPassListsItsButtonsWhereTheyAreDrawn) {
    ScreensGame t;
    t.inPlay();
    t.c().VictoryOpen = true;
    t.c().VictoryRound = 3;
    scr_UpdateLayout(t.g);
    const obj_UIController& ui = t.ui();
    ASSERT_EQ(ui.ButtonCount, 2);
    EXPECT_EQ(ui.ButtonCommandAR,
              (std::vector<std::string>{"VictoryFinalReport", "VictoryMainMenu"}));
    EXPECT_EQ(ui.ButtonLabelAR,
              (std::vector<std::string>{"Final report [Enter]", "Main Menu [Esc]"}));
    EXPECT_EQ(ui.ButtonXAR, (std::vector<double>{470, 470}));
    EXPECT_EQ(ui.ButtonYAR, (std::vector<double>{454, 510}));
    EXPECT_EQ(ui.ButtonWidthAR, (std::vector<double>{340, 340}));
    EXPECT_DOUBLE_EQ(ui.ButtonHeight, 48);
    std::vector<VisibleButton> shown;
    uiVisibleButtons(t.g, 1.5, shown);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].label, "Main Menu [Esc]");
    EXPECT_DOUBLE_EQ(shown[1].y, 510 * 1.5);
    EXPECT_DOUBLE_EQ(shown[1].height, 48 * 1.5);
    // Drawn once, by the panel, over the veil; nothing of the plan under it is drawn as a button.
    t.frame();
    const std::vector<std::string> texts = t.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Final report [Enter]"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Submit Orders [Enter]"), 0);

    t.t->platform.input_.click(470 + 170, 454 + 24);
    scr_InputControllerStep(t.g);
    EXPECT_TRUE(t.c().VictoryReportOpen);
    // The final report is read over the plan: the list is the screen's own again.
    scr_UpdateLayout(t.g);
    EXPECT_EQ(std::count(ui.ButtonCommandAR.begin(), ui.ButtonCommandAR.end(), "VictoryMainMenu"),
              0);
    EXPECT_GT(ui.ButtonCount, 2);
}

TEST(GalaxyOptionsHelp, LinesForNewGalaxiesAndDirectoryClients) {
    for (const bool directory : {false, true}) {
        ScreensGame t;
        t.ui().GalaxyOptionsHelpOpen = true;
        t.ui().GalaxyHelpWidth = 500;
        t.ui().GalaxyHelpHeight = directory ? 430 : 290;
        t.s().DirectoryClientActive = directory;
        t.d.log.clear();
        GuiFrame f{t.g, t.d, t.g.UIController};
        f.v.GUIWidth = 1280;
        f.v.GUIHeight = 720;
        ASSERT_TRUE(galaxyOptionsHelpDraw(f));
        int lines = 0;
        for (const std::string& l : t.d.log) {
            if (l.rfind("text \"", 0) != 0 || l.find("#DEE7E6") == std::string::npos) continue;
            ++lines;
            // Every line is shrunk to fit the panel, never enlarged.
            const size_t s = l.find(" s", l.find("\" at ")) + 2;
            EXPECT_LE(std::stod(l.substr(s)), 1.0) << l;
        }
        EXPECT_EQ(lines, directory ? 14 : 6);
        EXPECT_TRUE(t.drew("GALAXY OPTIONS"));
        EXPECT_TRUE(t.drew("Close [Esc]"));
    }
}

}  // namespace
