/*
 * Checks that the cheat menu and the development screens lay out their buttons as expected and
 * that a tap reaches the button whose label is drawn there. Each case sets the flags that open a
 * screen and runs scr_UpdateLayout, which fills the parallel button arrays in the UI controller;
 * index i means the same button in each of them. A frame then draws the texts, and the tap test
 * clicks a drawn label and reads what the input step sent. The order matters: flags and sizes,
 * layout, frame, tap, input step.
 */
#include "screens/dialogs/cheat_menu.h"

#include <functional>

#include "dialogs_fixture.h"
#include "ui/input_step.h"
#include "ui/ui_fonts.h"

namespace {

TEST(CheatMenu, FourButtonsInTwoColumnsWithCloseInTheCorner) {
    // Both states are run because only the third label depends on CheatPathsVisible; commands and
    // positions must stay the same.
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
        // The third button starts a second row under the first, while the fourth stands apart from
        // the grid at 12, 12.
        EXPECT_GT(u.ButtonYAR[2], u.ButtonYAR[0]);
        EXPECT_EQ(u.ButtonXAR[2], u.ButtonXAR[0]);
        EXPECT_EQ(u.ButtonXAR[3], 12);
        EXPECT_EQ(u.ButtonYAR[3], 12);

        const GuiFrameReport r = t.frame();
        EXPECT_EQ(r.panel, "CheatMenu");
        // The title must come before the hint, and the hint before the first button's label.
        EXPECT_LT(t.position("CHEATS"), t.position("Select a cheat. $ or Esc closes this menu."));
        EXPECT_LT(t.position("Select a cheat. $ or Esc closes this menu."),
                  t.position("Resources (+5000)"));
    }
}

// The development screens' labels, below their texts in the narrow side panel: each button a
// tap finds is the one whose label is drawn there, at both menu sizes.
TEST(CheatMenu, ATapOnADrawnDevelopmentLabelSendsThatButton) {
    const struct {
        const char* name;
        std::function<void(ScreensGame&)> setUp;
    } screens[] = {
        {"test scenarios",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().CheatMenuOpen = true;
             t.c().TestScenarioMenuOpen = true;
         }},
        {"test tools",
         [](ScreensGame& t) {
             t.g.global.TestToolsAvailable = true;
             t.s().TestToolsOpen = true;
         }},
        {"diagnostics",
         [](ScreensGame& t) {
             t.g.global.TestToolsAvailable = true;
             t.s().NetworkDiagnosticsOpen = true;
         }},
    };
    // Three screens, two menu sizes and two window sizes give twelve layouts, each named by the
    // string below when a check fails.
    for (const auto& screen : screens)
        for (const int menu : {1, 2})
            for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
                const std::string at = std::string(screen.name) + " menu " + std::to_string(menu) +
                                       " " + std::to_string(w);
                // A fresh game per button: a tap runs its command.
                auto open = [&, w = w, h = h](ScreensGame& t) {
                    // Window and menu size are set before the layout runs, so that the button
                    // coordinates are worked out for them. The lambda copies w and h by name
                    // because structured bindings cannot be captured implicitly before C++20.
                    t.d.width = w;
                    t.d.height = h;
                    t.ui().MenuSize = menu;
                    screen.setUp(t);
                    scr_UpdateLayout(t.g);
                    // The labels have to be drawn before clickDrawnLabel can find them.
                    t.frame();
                };
                size_t count = 0;
                {
                    // This game serves only to count the buttons; its scope ends before any tap.
                    ScreensGame t;
                    open(t);
                    count = t.ui().ButtonCommandAR.size();
                }
                // Without a minimum, a screen that laid out no buttons would pass with the loop
                // never entered.
                ASSERT_GE(count, 3u) << at;
                for (size_t i = 0; i < count; ++i) {
                    ScreensGame t;
                    open(t);
                    const obj_UIController& u = t.ui();
                    // Copied before the tap, so the checks do not depend on what the command does
                    // to the arrays behind u.
                    const std::string command = u.ButtonCommandAR[i];
                    const std::string label = u.ButtonLabelAR[i];
                    const double value = u.ButtonValueAR[i];
                    // The way back (in the corner), a greyed pager and a button paged away.
                    if (command == "TestScenarioBack" || command == "TestToolsCancel" ||
                        command == "NetworkDiagnosticsBack" || command == "Disabled" ||
                        u.ButtonWidthAR[i] <= 0)
                        continue;
                    ASSERT_TRUE(t.clickDrawnLabel(label)) << at << ": " << label << " not drawn";
                    // The click takes effect only in this step, which records what it sent in
                    // SentThisStep.
                    scr_InputControllerStep(t.g);
                    const std::vector<InputSent>& sent = t.g.InputController.SentThisStep;
                    // Stops the test here because front() on an empty vector is undefined.
                    ASSERT_FALSE(sent.empty()) << at << ": " << label;
                    EXPECT_EQ(sent.front().what, command) << at << ": " << label;
                    // Comparing the value as well tells apart buttons that share a command.
                    EXPECT_EQ(sent.front().value, value) << at << ": " << label;
                }
            }
}

}  // namespace
