/*
 * Presses one key per case while the cheat menu is open and checks the exact commands sent in that
 * frame. The same key means different things by stage: Esc closes the menu or steps back from the
 * submenu, and S does nothing once the submenu is open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// The cheat menu's layer holds every key while it is open; the submenu's keys follow the
// labels (1 low profile, 2 sandbox, 3 territory), not the scenario numbers.
TEST(CheatMenuKeys, EachStageTakesItsOwnKeys) {
    struct Case {
        const char* name;
        bool submenu;
        // -1 means nothing is chosen; 0 is a real scenario, so Enter loads it.
        int choice;
        Key key;
        Lines expected;
    };
    const Case cases[] = {
        {"Esc closes the menu", false, -1, Key::Esc, {"CloseCheats"}},
        {"S opens the submenu", false, -1, Key::S, {"CheatScenarios"}},
        {"a digit without the submenu", false, -1, Key::Digit1, {}},
        {"key 1", true, -1, Key::Digit1, {"ChooseTestScenario 1 0"}},
        {"key 2", true, -1, Key::Digit2, {"ChooseTestScenario"}},
        {"key 3", true, -1, Key::Digit3, {"ChooseTestScenario 2 0"}},
        {"S inside the submenu", true, -1, Key::S, {}},
        {"Esc steps back", true, -1, Key::Esc, {"TestScenarioBack"}},
        {"Enter loads the choice", true, 0, Key::Enter, {"LoadTestScenario"}},
        {"Enter without a choice", true, -1, Key::Enter, {}},
        {"Esc drops the choice", true, 2, Key::Esc, {"TestScenarioBack"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InputGame t;
        obj_ClientController& c = t.g.ClientController;
        t.screen = [&k](Game& g) {
            g.ClientController.CheatMenuOpen = true;
            g.ClientController.TestScenarioMenuOpen = k.submenu;
            g.ClientController.TestScenarioChoice = k.choice;
        };
        // frame() may run a layout pass before it calls screen, so the menu is marked open for
        // that pass too.
        c.CheatMenuOpen = true;
        t.in.press(k.key);
        t.frame();
        EXPECT_EQ(t.log(), k.expected);
    }
}

}  // namespace
