// The large-menu reflow and the title menus' bottom alignment on hand-built lists, with the
// panel and GUI geometry the layout pass would have set before them.
#include "ui/menu_reflow.h"
#include "ui/layout_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/text_entry_dialog.h"
#include "ui_fixture.h"

namespace {

// Puts the game in the state where scr_MenuSizingLayout really moves buttons: menu size 2,
// start-up phase 2 (past the title) and a 1280 x 720 GUI. start() has to run first, because
// creation gives these fields its own values. Each test then adds buttons and changes only the
// conditions it is about.
struct ReflowGame : UiGame {
    ReflowGame() {
        start();
        obj_UIController& ui = g.UIController;
        ui.MenuSize = 2;
        ui.GUIWidth = 1280;
        ui.GUIHeight = 720;
        g.global.StartupPresentationPhase = 2;
    }
    obj_UIController& ui() { return g.UIController; }
    void add(const std::string& command, const std::string& label = "B", double value = 0,
             double x = 40, double y = 40, double width = 100) {
        uiButtonAdd(g.UIController, command, label, value, x, y, width);
    }
    struct Place {
        double x, y, w;
    };
    Place at(size_t i) { return {ui().ButtonXAR[i], ui().ButtonYAR[i], ui().ButtonWidthAR[i]}; }
    // With both flags off this is the ordinary screen. The first flag is for the inline lobby and
    // the second for a screen shown in the title's frame; the tests of those call the function
    // directly.
    void reflow() { scr_MenuSizingLayout(g, false, false); }
};

// Takes one copy of the place and checks all three values even if the first is off. The tolerance
// is there for widths that come from divisions, such as a third of 1240.
#define EXPECT_PLACE(r, i, X, Y, W)                   \
    do {                                              \
        const auto placed = (r).at(i);                \
        EXPECT_NEAR(placed.x, (X), 1e-6) << "#" << i; \
        EXPECT_NEAR(placed.y, (Y), 1e-6) << "#" << i; \
        EXPECT_NEAR(placed.w, (W), 1e-6) << "#" << i; \
    } while (0)

// A panel 300 wide at the top of a GUI 440 tall: one column of three 70-unit rows per page.
void pagedScreen(ReflowGame& r, int buttons) {
    r.ui().PanelX = 0;
    r.ui().PanelY = 0;
    r.ui().PanelWidth = 300;
    r.ui().GUIHeight = 440;
    // A reflow appends two paging buttons and parks the rows of other pages, so each pass needs a
    // freshly built list. Every button's value equals its index, which the tutorial test relies
    // on.
    uiButtonClear(r.ui());
    for (int i = 0; i < buttons; ++i) r.add("Cmd" + std::to_string(i), "B" + std::to_string(i), i);
}

// At menu size 1 even a "Disabled" button keeps its place, though size 2 would park it. At size 2
// an empty list gets no paging buttons and the button height stays 30.
TEST(MenuReflow, NormalMenusAndEmptyListsAreLeftAsTheyAre) {
    ReflowGame r;
    r.ui().MenuSize = 1;
    r.add("Cmd", "Label", 0, 40, 50, 100);
    r.add("Disabled", "Greyed", 0, 40, 90, 100);
    r.reflow();
    EXPECT_PLACE(r, 0, 40, 50, 100);
    EXPECT_PLACE(r, 1, 40, 90, 100);
    EXPECT_EQ(r.ui().ButtonHeight, 30);
    r.ui().MenuSize = 2;
    uiButtonClear(r.ui());
    r.reflow();
    EXPECT_EQ(r.ui().ButtonCount, 0);
    EXPECT_EQ(r.ui().ButtonHeight, 30);
}

TEST(MenuReflow, ScreensWithTheirOwnSizeTwoPlacementKeepTheirPlaces) {
    struct Case {
        const char* name;
        void (*set)(ReflowGame&);
    };
    // Each case sets one condition that is enough by itself to stop the reflow. The lambdas
    // capture nothing, so they convert to plain function pointers.
    const Case cases[] = {
        {"list rows", [](ReflowGame& r) { r.add("CampaignSelectRow"); }},
        {"reader", [](ReflowGame& r) { r.ui().ReaderKind = 7; }},
        {"join mode", [](ReflowGame& r) { r.g.ServerController.JoinModeSelectOpen = true; }},
        {"directory lists",
         [](ReflowGame& r) { r.g.ServerController.DirectoryClientActive = true; }},
        {"host setup", [](ReflowGame& r) { r.g.ServerController.HostConnectionSetupOpen = true; }},
        {"turn log", [](ReflowGame& r) { r.g.ClientController.TurnLogOpen = true; }},
        {"title play menu",
         [](ReflowGame& r) {
             r.g.global.StartupPresentationPhase = 1;
             r.g.global.StartupTitleMenuOpen = r.g.global.StartupTitlePlayOpen = true;
         }},
    };
    for (const Case& c : cases) {
        // A new game for every case, so that no flag of an earlier case can be what stops the
        // reflow.
        ReflowGame r;
        r.add("Cmd", "Label", 0, 40, 50, 100);
        c.set(r);
        r.reflow();
        EXPECT_PLACE(r, 0, 40, 50, 100);
        EXPECT_EQ(r.ui().ButtonHeight, 30) << c.name;
    }
    // A screen shown in the title's frame keeps its places outside the title phase.
    ReflowGame r;
    r.add("Cmd", "Label", 0, 40, 50, 100);
    scr_MenuSizingLayout(r.g, false, true);
    EXPECT_PLACE(r, 0, 40, 50, 100);
}

TEST(MenuReflow, LongMenusArePagedWithPreviousAndNext) {
    ReflowGame r;
    struct Page {
        int page;
        std::vector<int> shown;
        bool previous, next;
    };
    // Eight buttons at three a page give pages of 3, 3 and 2. Page 9 does not exist and shows the
    // same as page 2. All rows use the same game, and page 0 comes first, so a reset on first
    // meeting this screen does not disturb it.
    for (const Page& p : {Page{0, {0, 1, 2}, false, true}, Page{1, {3, 4, 5}, true, true},
                          Page{2, {6, 7}, true, false}, Page{9, {6, 7}, true, false}}) {
        pagedScreen(r, 8);
        r.ui().MenuControlPage = p.page;
        r.reflow();
        // The eight buttons stay in the list with their indexes unchanged; Previous and Next
        // follow as 8 and 9.
        ASSERT_EQ(r.ui().ButtonCount, 10) << p.page;
        EXPECT_EQ(r.ui().ButtonHeight, 60);
        for (int i = 0; i < 8; ++i) {
            const auto k = std::find(p.shown.begin(), p.shown.end(), i);
            if (k == p.shown.end()) {
                // A button of another page is parked at x -10000 with width 0, which also keeps it
                // from being hit. Its y is compared with itself and so left open.
                EXPECT_PLACE(r, size_t(i), -10000, r.ui().ButtonYAR[size_t(i)], 0);
            } else {
                EXPECT_PLACE(r, size_t(i), 12, 116 + 70 * (k - p.shown.begin()), 276);
            }
        }
        // At either end the paging button loses its command but keeps its place, unlike a greyed
        // button of the screen itself, which is parked.
        EXPECT_EQ(r.ui().ButtonCommandAR[8], p.previous ? "MenuControlPage" : "Disabled");
        EXPECT_EQ(r.ui().ButtonCommandAR[9], p.next ? "MenuControlPage" : "Disabled");
        EXPECT_EQ(r.ui().ButtonLabelAR[8], "Previous");
        // The value is 1 on every page, so it is a step forward and not the number of the page to
        // show.
        EXPECT_EQ(r.ui().ButtonValueAR[9], 1);
        // The two share the row's 276 units with a gap of 10: (276 - 10) / 2 = 133, and 12 + 133 +
        // 10 = 155. Their y is that of a fourth row, 116 + 3 * 70 = 326.
        EXPECT_PLACE(r, 8, 12, 326, 133);
        EXPECT_PLACE(r, 9, 155, 326, 133);
    }
    // The clamp kept the last page.
    EXPECT_EQ(r.ui().MenuControlPage, 2);

    // Another button, or another first command, is another screen: its first page shows.
    pagedScreen(r, 9);
    // Nine buttons still make three pages, so page 2 would remain valid. The return to 0 therefore
    // comes from the changed count and not from the clamp.
    r.reflow();
    EXPECT_EQ(r.ui().MenuControlPage, 0);
    r.ui().MenuControlPage = 1;
    pagedScreen(r, 9);
    // The count stays at nine here, so the first command alone has to reveal the new screen.
    r.ui().ButtonCommandAR[0] = "Other";
    r.reflow();
    EXPECT_EQ(r.ui().MenuControlPage, 0);
}

TEST(MenuReflow, ATutorialShowsThePageOfItsTarget) {
    ReflowGame r;
    pagedScreen(r, 8);
    // This first pass makes the screen known at page 0. The second pass then has the same count
    // and first command, so only the tutorial target can change the page.
    r.reflow();
    r.ui().TutorialOpen = true;
    r.ui().TutorialTargetCommand = "Cmd7";
    r.ui().TutorialTargetValue = 7;
    pagedScreen(r, 8);
    r.reflow();
    EXPECT_EQ(r.ui().MenuControlPage, 2);
    // Index 7 is on page 7 / 3 = 2 in row 7 % 3 = 1, which puts it at 116 + 70 = 186.
    EXPECT_PLACE(r, 7, 12, 186, 276);
    // A target whose value differs is not it.
    r.ui().TutorialTargetValue = 3;
    r.ui().MenuControlPage = 1;
    pagedScreen(r, 8);
    r.reflow();
    EXPECT_EQ(r.ui().MenuControlPage, 1);
}

// Only the last exit button moves to the bottom; an earlier one stays exactly where the screen put
// it. Neither exits nor greyed buttons use up a row, so "Go" takes the first one at 80 + 116 = 196
// although it is second in the list.
TEST(MenuReflow, TheLastExitButtonGoesAcrossTheBottomAndGreyedOnesHide) {
    ReflowGame r;
    r.ui().PanelX = 900;
    r.ui().PanelY = 80;
    r.ui().PanelWidth = 360;
    r.add("FirstCancel", "Cancel", 0, 40, 50, 100);
    r.add("Go", "Go", 0, 40, 90, 100);
    r.add("Disabled", "Greyed", 0, 40, 130, 100);
    r.add("Leave", "Back [Esc]", 0, 16, 12, 100);
    r.reflow();
    EXPECT_PLACE(r, 0, 40, 50, 100);
    EXPECT_PLACE(r, 1, 912, 196, 336);
    EXPECT_PLACE(r, 2, -10000, 130, 0);
    EXPECT_PLACE(r, 3, 912, 720 - 60 - 12, 336);
    // Everything fits on one page, so no paging buttons were appended.
    EXPECT_EQ(r.ui().ButtonCount, 4);
}

TEST(MenuReflow, TheLargeSignInDialogSpansTheGuiWithItsStatusBelow) {
    ReflowGame r;
    r.g.ClientController.AccountLoginOpen = true;
    const std::string longName = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    r.add("AccountLoginUsername", longName);
    r.add("AccountLoginPassword", "****");
    r.add("AccountLoginPreviewPassword", "Show");
    r.add("AccountLoginKey", "q", 113);
    r.add("AccountLoginBack", "Backspace");
    r.add("AccountLoginToggleField", "Next field [Tab]");
    r.add("AccountLoginSubmit", "Sign In [Enter]");
    r.add("AccountLoginCancel", "Cancel [Esc]");
    // These lists are indexed by button, so entry 3 belongs to the "q" key. Columns count in key
    // widths and may be fractional: 2.5 puts the key at 23 + 2.5 * 112.18, about 303.5.
    r.ui().KeyboardRowAR.assign(4, 0);
    r.ui().KeyboardColumnAR.assign(4, 0);
    r.ui().KeyboardRowAR[3] = 1;
    r.ui().KeyboardColumnAR[3] = 2.5;
    r.reflow();
    obj_UIController& ui = r.ui();
    EXPECT_EQ(ui.PanelX, 12);
    EXPECT_EQ(ui.PanelWidth, 1256);
    EXPECT_EQ(ui.PanelY, 104);
    EXPECT_EQ(ui.ButtonHeight, 56);
    EXPECT_EQ(ui.AccountLoginStatusY, 584);
    // The inner width is 1256 - 16 = 1240. The two fields share it less a gap of 8, and the
    // password field also gives up 112 for the 100 wide "Show" button and a gap of 12. The actions
    // stand three to a row, so the fourth, "Cancel", starts a second row 64 lower.
    const double fields = 1232, key = 1234.0 / 11, third = 1240.0 / 3;
    EXPECT_PLACE(r, 0, 20, 144, 0.44 * fields);
    EXPECT_PLACE(r, 1, 28 + 0.44 * fields, 144, 0.56 * fields - 112);
    EXPECT_PLACE(r, 2, 1160, 144, 100);
    EXPECT_PLACE(r, 3, 23 + 2.5 * key, 268, key - 4);
    EXPECT_PLACE(r, 4, 20, 456, third - 8);
    EXPECT_PLACE(r, 5, 20 + third, 456, third - 8);
    EXPECT_PLACE(r, 6, 20 + 2 * third, 456, third - 8);
    EXPECT_PLACE(r, 7, 20, 520, third - 8);
    // 17 units a character in the large control font: 510 units hold 30 characters, so the
    // name keeps its last 27 after the dots.
    EXPECT_EQ(ui.ButtonLabelAR[0], "..." + longName.substr(longName.size() - 27));
    EXPECT_EQ(ui.ButtonLabelAR[1], "****");

    // A short GUI pins the block at the top.
    ui.GUIHeight = 400;
    r.reflow();
    // Only the top moves: the status line is still 480 below the panel's top, as in 104 and 584,
    // even though that is beyond a GUI 400 tall.
    EXPECT_EQ(ui.PanelY, 8);
    EXPECT_EQ(ui.AccountLoginStatusY, 488);
}

TEST(MenuReflow, EntryTextKeepsItsEndAndAtLeastOneCharacter) {
    ReflowGame r;
    // Measured in whatever font is current: the recording back end gives every character
    // the same width.
    const double c = uiLabelWidth(r.g, "a");
    ASSERT_GT(c, 0);
    // The field's padding takes 32 of the width, and text that fits exactly is not cut. In the
    // next case eight characters fit: three dots and the last five letters.
    EXPECT_EQ(scr_MenuEntryText(r.g, "short", 32 + 5 * c), "short");
    EXPECT_EQ(scr_MenuEntryText(r.g, "player@example.org", 32 + 8 * c), "...e.org");
    EXPECT_EQ(scr_MenuEntryText(r.g, "abcdef", 0), "...f");
    // Empty text gets no dots, although the width of 0 has no room for anything.
    EXPECT_EQ(scr_MenuEntryText(r.g, "", 0), "");
}

TEST(MenuReflow, MapActionsStandAsABlockWithTheSubmitAcrossTheBottom) {
    ReflowGame r;
    obj_UIController& ui = r.ui();
    ui.MainMapActions = true;
    ui.PanelX = 800;
    ui.PanelWidth = 480;
    ui.ActionPlateTop = 100;
    ui.MenuControlPage = 3;
    for (const char* c : {"BeginMove", "BeginCombat", "PurchaseUnit", "ToggleOrders",
                          "ToggleTurnLog", "SubmitTurn", "OpenMenu"})
        r.add(c);
    r.reflow();
    EXPECT_EQ(ui.ButtonHeight, 60);
    // Two columns share 480 - 32 = 448 units: (448 - 8) / 2 = 220, with the second at 816 + 228 =
    // 1044. Rows are 68 apart, and the fifth action, alone in its row, takes the full 448.
    EXPECT_PLACE(r, 0, 816, 168, 220);
    EXPECT_PLACE(r, 1, 1044, 168, 220);
    EXPECT_PLACE(r, 2, 816, 236, 220);
    EXPECT_PLACE(r, 3, 1044, 236, 220);
    EXPECT_PLACE(r, 4, 816, 304, 448);
    EXPECT_PLACE(r, 5, 816, 648, 448);
    EXPECT_PLACE(r, 6, 816, 304, 144);
    EXPECT_EQ(ui.ActionPlateLeft, 800);
    EXPECT_EQ(ui.ActionPlateBottom, 372);
    EXPECT_EQ(ui.FooterY, 400);
    // The page left by another screen is cleared, since this block has no pages.
    EXPECT_EQ(ui.MenuControlPage, 0);
}

TEST(MenuReflow, InlineLobbyAndCheatMenuRows) {
    ReflowGame r;
    obj_UIController& ui = r.ui();
    ui.PanelX = 880;
    ui.PanelY = 36;
    ui.PanelWidth = 400;
    ui.LobbyDetailY = 500;
    r.add("ToggleNPCs", "NPCs", 0, 900, 36 + 53, 80);
    r.add("ToggleLobbyReady", "Ready", 0, 900, 500 - 38, 80);
    r.add("RaceRandom", "Random", 0, 900, 300, 80);
    scr_MenuSizingLayout(r.g, true, false);
    EXPECT_EQ(ui.ButtonHeight, 42);
    // The option row ends on the plates' top (36 + 90), the control row 8 above the strip.
    EXPECT_PLACE(r, 0, 900, 84, 80);
    EXPECT_PLACE(r, 1, 900, 450, 80);
    EXPECT_PLACE(r, 2, 900, 300, 80);

    r.g.ClientController.CheatMenuOpen = true;
    r.reflow();
    EXPECT_EQ(ui.ButtonHeight, 60);
    // The open cheat menu lays the same list out in two columns, whatever places the lobby pass
    // left: (400 - 24 - 8) / 2 = 184 wide, 192 apart.
    EXPECT_PLACE(r, 0, 892, 148, 184);
    EXPECT_PLACE(r, 1, 892 + 192, 148, 184);
    EXPECT_PLACE(r, 2, 892, 216, 184);
}

TEST(MenuReflow, BottomAlignMovesOnlyTitleMenusAndNeverUp) {
    ReflowGame r;
    r.add("A", "A", 0, 100, 300, 100);
    r.add("Hidden", "H", 0, -10000, 200, 0);
    r.add("B", "B", 0, 100, 400, 100);
    scr_MenuBottomAlign(r.g);
    EXPECT_EQ(r.ui().ButtonYAR[2], 400);  // not the title phase

    r.g.global.StartupPresentationPhase = 1;
    textEntryOpen(r.g, "HostName", "Enter your player name (3-24 characters):", "");
    scr_MenuBottomAlign(r.g);
    // An open text entry dialog holds the alignment back even in the title phase.
    EXPECT_EQ(r.ui().ButtonYAR[2], 400);
    scr_TextEntryCommand(r.g, "Cancel", 0);

    scr_MenuBottomAlign(r.g);
    // All visible buttons move by one distance, so their spacing survives. The lowest must end 8
    // above the GUI's bottom: 720 - 8 - 30 = 682, a shift of 282, which takes 300 to 582. The
    // parked button is not shifted.
    EXPECT_EQ(r.ui().ButtonYAR[0], 582);
    EXPECT_EQ(r.ui().ButtonYAR[1], 200);
    EXPECT_EQ(r.ui().ButtonYAR[2], 682);
    // Lower than the edge already: it stays.
    r.ui().ButtonYAR[2] = 700;
    scr_MenuBottomAlign(r.g);
    EXPECT_EQ(r.ui().ButtonYAR[2], 700);
    EXPECT_EQ(r.ui().ButtonYAR[0], 582);
}

}  // namespace
