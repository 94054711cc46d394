#include "screens/dialogs/cheat_menu.h"

#include "dialogs_fixture.h"

namespace {

TEST(CheatMenu, FourButtonsInTwoColumnsWithCloseInTheCorner) {
    for (const bool paths : {false, true}) {
        SCOPED_TRACE(paths);
        ScreensGame t;
        t.ui().MenuSize = 1;
        t.inPlay();
        t.c().CheatMenuOpen = true;
        t.c().CheatPathsVisible = paths;
        scr_UpdateLayout(t.g);
        const obj_UIController& u = t.ui();
        ASSERT_EQ(u.ButtonCommandAR, (std::vector<std::string>{"CheatResources", "CheatMapReveal",
                                                               "CheatPaths", "CloseCheats"}));
        EXPECT_EQ(u.ButtonLabelAR[0], "Resources (+5000)");
        EXPECT_EQ(u.ButtonLabelAR[1], "Map Reveal");
        EXPECT_EQ(u.ButtonLabelAR[2], paths ? "Paths: ON" : "Paths: OFF");
        EXPECT_EQ(u.ButtonYAR[0], u.PanelY + 112);
        EXPECT_EQ(u.ButtonYAR[1], u.ButtonYAR[0]);
        EXPECT_LT(u.ButtonXAR[0], u.ButtonXAR[1]);
        EXPECT_GT(u.ButtonYAR[2], u.ButtonYAR[0]);
        EXPECT_EQ(u.ButtonXAR[2], u.ButtonXAR[0]);
        EXPECT_EQ(u.ButtonXAR[3], 12);
        EXPECT_EQ(u.ButtonYAR[3], 12);

        const GuiFrameReport r = t.frame();
        EXPECT_EQ(r.panel, "CheatMenu");
        EXPECT_LT(t.position("CHEATS"), t.position("Select a cheat. $ or Esc closes this menu."));
        EXPECT_LT(t.position("Select a cheat. $ or Esc closes this menu."),
                  t.position("Resources (+5000)"));
    }
}

}  // namespace
