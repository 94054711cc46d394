/*
 * Lays out, draws and reads the keys of the cheat menu and its test scenario submenu.
 * TestScenarioMenuOpen and TestScenarioChoice in the client controller decide which buttons, text
 * and keys apply, so the layout, drawing and input functions have to branch on them alike. Buttons
 * and keys send the same command names, and the cheats themselves are carried out elsewhere. The
 * submenu's text is both measured for the grid and drawn from scenarioTexts(), which keeps the
 * buttons below it.
 */
#include "screens/dialogs/cheat_menu.h"

#include <algorithm>
#include <string>

#include "devtools/test_scenarios.h"
#include "game.h"
#include "screens/gui_frame.h"
#include "screens/panel_text.h"
#include "screens/screen_table.h"
#include "text/text.h"
#include "ui/input_step.h"
#include "ui/layout_grid.h"
#include "ui/ui_fonts.h"

namespace {

void add(Game& g, const char* command, std::string_view label, double value = 0) {
    uiButtonAdd(g.UIController, command, std::string(scr_Text(g, label)), value, 0, 0, 0);
}

// The submenu: the three scenarios (keys 1 to 3 follow the labels), or the load of the one
// chosen, and Back.
void testScenarioLayout(Game& g) {
    // A negative choice means that no scenario has been picked yet.
    if (g.ClientController.TestScenarioChoice < 0) {
        // The last argument is the scenario number, not the place in the list: [1] sends 1, [2]
        // sends 0 and [3] sends 2. The keys in cheatMenuHandle and the texts in scenarioTexts()
        // use the same numbers.
        add(g, "ChooseTestScenario", "Low Profile border - 3x3 [1]", 1);
        add(g, "ChooseTestScenario", "Standard sandbox - 5x5 [2]", 0);
        add(g, "ChooseTestScenario", "Territory conquest - 10x10 [3]", 2);
    } else {
        add(g, "LoadTestScenario", "Load new test [Enter]");
    }
    add(g, "TestScenarioBack", "Back [Esc]");
}

}  // namespace

void cheatMenuLayout(Game& g) {
    const obj_ClientController& c = g.ClientController;
    if (c.TestScenarioMenuOpen) {
        testScenarioLayout(g);
        return;
    }
    add(g, "CheatResources", "Resources (+5000)");
    add(g, "CheatMapReveal", "Map Reveal");
    add(g, "CheatPaths", c.CheatPathsVisible ? "Paths: ON" : "Paths: OFF");
    // The entry is offered only while scr_TestScenarioAvailable() agrees.
    if (scr_TestScenarioAvailable(g)) add(g, "CheatScenarios", "Test scenarios [S]");
    add(g, "CloseCheats", "Close [Esc]");
}

void cheatMenuDraw(const GuiFrame& f) {
    const PanelText t{f};
    t.heading(scr_Text(f.g, "CHEATS"));
    t.line(48, scr_Text(f.g, "Select a cheat. $ or Esc closes this menu."), 1);
}

namespace {

// The submenu's body: the invitation to choose, or the chosen scenario and the question.
struct ScenarioTexts {
    // Views of string literals, which live as long as the program, so they can be returned freely.
    // An empty question means there is none to draw or measure.
    std::string_view about, question;
};

ScenarioTexts scenarioTexts(int choice) {
    if (choice < 0)
        return {
            "Choose a fresh test. The current campaign, draft orders and audit files will be "
            "preserved.",
            ""};
    // Any choice other than 0 or 1 falls through to the last text.
    const char* about =
        choice == 1 ? "Unseen Accord: sector 1, home 1/1, WP + 2 SC1 + 2 FR1 per star. TST NPC: "
                      "sectors 2, 4 and 5, home 2/4, 2 SC1 + 2 FR1 + 2 DR1 per star. Home "
                      "packages, Era 1 and 30 Credits. Other sectors neutral."
        : choice == 0
            ? "Standard 5x5 sandbox with randomized homes and NPCs."
            : "Fixed random-placement 10x10 galaxy after 20 conquest rounds, with the normal NPC "
              "roster and a player empire. Starts with normal map knowledge and current Intel. "
              "Use the in-game reveal cheat to view the full map. No generation or fast-forward "
              "runs when loading.";
    const char* question =
        choice == 2
            ? "Load a new campaign at Round 21? Current saves, draft orders and audits are kept."
            : "Load a new campaign at Round 1? Current saves, draft orders and audits are kept.";
    return {about, question};
}

// Shared by testScenarioDraw and cheatMenuBodyText; the measured height only matches the drawing
// while both start from it.
constexpr double kScenarioTextY = 48;

}  // namespace

void testScenarioDraw(const GuiFrame& f) {
    const PanelText t{f};
    t.heading(scr_Text(f.g, "TEST SCENARIOS"));
    const ScenarioTexts texts = scenarioTexts(f.g.ClientController.TestScenarioChoice);
    // paragraph() returns the y just below its last line, which is where the question starts.
    const double below = t.paragraph(kScenarioTextY, scr_Text(f.g, texts.about));
    if (!texts.question.empty()) (void)t.paragraph(below, scr_Text(f.g, texts.question));
}

void cheatMenuBodyText(Game& g) {
    const obj_ClientController& c = g.ClientController;
    // The plain cheat menu leaves the grid's start as it is.
    if (!c.TestScenarioMenuOpen) return;
    const ScenarioTexts texts = scenarioTexts(c.TestScenarioChoice);
    double height = panelParagraphHeight(g, scr_Text(g, texts.about));
    if (!texts.question.empty()) height += panelParagraphHeight(g, scr_Text(g, texts.question));
    obj_UIController& ui = g.UIController;
    // The maximum can only push the grid down, never up. With PanelY 0 and 90 of text the grid
    // starts at 48 + 90 + 12 = 150 or lower on the screen.
    ui.GridBaseY = std::max(ui.GridBaseY, ui.PanelY + kScenarioTextY + height + 12);
}

void cheatMenuPlacement(Game& g) {
    if (g.ClientController.TestScenarioMenuOpen) uiGridOneColumnWhereLabelsShrink(g);
}

namespace {

void cheatMenuHandle(Game& g) {
    const obj_ClientController& c = g.ClientController;
    // Esc goes back one level, from the submenu to the menu and from there out, and ends the step
    // before other keys or taps are read.
    if (inputPressed(g, Key::Esc)) {
        inputCommand(g, c.TestScenarioMenuOpen ? "TestScenarioBack" : "CloseCheats");
        return;
    }
    if (!c.TestScenarioMenuOpen) {
        if (inputPressed(g, Key::S)) inputCommand(g, "CheatScenarios");
    } else if (c.TestScenarioChoice < 0) {
        // The keys follow the labels, not the scenario numbers.
        if (inputPressed(g, Key::Digit1)) inputCommand(g, "ChooseTestScenario", 1);
        if (inputPressed(g, Key::Digit2)) inputCommand(g, "ChooseTestScenario", 0);
        if (inputPressed(g, Key::Digit3)) inputCommand(g, "ChooseTestScenario", 2);
    } else if (inputEnterWithoutAlt(g)) {
        inputCommand(g, "LoadTestScenario");
    }
    (void)inputTapButton(g);
}

}  // namespace

// constinit has the compiler build the record before any code runs, so it does not depend on the
// order of static initialization.
constinit const ScreenInput cheatMenuInput{
    "cheat menu", InputPlace::CheatMenu, nullptr, cheatMenuHandle, true, true};
