// The title menus through the title step of the layout pass, then the large-menu reflow and
// the bottom alignment that follow it. The pass's own steps in between (the "Back [Esc]"
// corner and the navigation roles) are not run here: the fixture sets what the pass provides
// before the title step (a 1280 x 720 GUI, the menu size, presentation phase 1).
#include "screens/title/title_menus.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/client_command.h"
#include "title_fixture.h"
#include "ui/menu_reflow.h"

namespace {

// The menus' frame at 1280 x 720: 720 wide from x 280, top 474; tabs and half columns.
constexpr double X = 280, T = 474, Wm = 720, Half = 356, X2 = X + Half + 8;
// Three tabs and two gaps of 8 fill the 720, just as two halves of 356 and one gap do.
constexpr double Tab = (Wm - 16) / 3;

// Runs the three steps in the order they depend on: the first builds the button list, the second
// resizes and rearranges it for large menus, and the last moves the finished block down. Aligning
// before the reflow would measure places that are about to change.
void titleSteps(Game& g) {
    titleMenusLayout(g);
    menuSizingLayoutStep(g);
    scr_MenuBottomAlign(g);
}

// Runs the title step alone, so the places are those before any reflow or bottom alignment. That
// is why the root menu at size 2 still has a height of 30 and starts at T, while the play menu,
// which places itself for size 2, already has 60.
TEST(TitleMenus, EachMenuPlacesItsButtonsAtBothMenuSizes) {
    struct Case {
        const char* name;
        int menuSize;
        bool play, options, notifications;
        double height;
        std::vector<ButtonRow> rows;
    };
    // The control font of the recording back end is 8.5 units a character at menu size 1 and
    // 17 at size 2: the root menu is as wide as "Options" plus 40.
    const std::vector<Case> cases = {
        {"root 1",
         1,
         false,
         false,
         false,
         30,
         {{"TitlePlay", "Play", 590.25, T, 99.5},
          {"TitleOptions", "Options", 590.25, T + 42, 99.5},
          {"CloseGame", "Quit", 590.25, T + 84, 99.5}}},
        {"root 2",
         2,
         false,
         false,
         false,
         30,
         {{"TitlePlay", "Play", 560.5, T, 159},
          {"TitleOptions", "Options", 560.5, T + 42, 159},
          {"CloseGame", "Quit", 560.5, T + 84, 159}}},
        {"play 1",
         1,
         true,
         false,
         false,
         30,
         {{"TitleJoinNewGame", "Connect to Server", X, 644, Half},
          {"TitleCreateNewGame", "Host and Play", X2, 644, Half},
          {"TitleCreateServerOnly", "Server Only", X, 682, Half},
          {"TitleResumeLocal", "Local saved campaigns", X2, 682, Half},
          {"TitlePlayBack", "Back [Esc]", 16, 12, Half}}},
        {"play 2",
         2,
         true,
         false,
         false,
         60,
         {{"TitleJoinNewGame", "Connect to Server", X, 584, Half},
          {"TitleCreateNewGame", "Host and Play", X2, 584, Half},
          {"TitleCreateServerOnly", "Server Only", X, 652, Half},
          {"TitleResumeLocal", "Local saved campaigns", X2, 652, Half},
          {"TitlePlayBack", "Back [Esc]", 16, 12, Half}}},
        {"options 1",
         1,
         false,
         true,
         false,
         30,
         {{"AndroidUpdate", "Check for Updates", X, T, Tab},
          {"Disabled", "Audio (placeholder)", X + Tab + 8, T, Tab},
          {"TextSize", "Text size: Medium", X + 2 * (Tab + 8), T, Tab},
          {"TitleNotificationSettings", "Hosted Notifications", X, T + 46, Half},
          {"TitleToggleTutorials", "Tutorials: ON", X2, T + 46, Half},
          {"AccountMenu", "Sign In", X, T + 88, Half},
          {"MenuSize", "Menu size: Normal", X2, T + 88, Half},
          {"Disabled", "Reset defaults (coming later)", X, T + 130, Half},
          {"Disabled", "Apply (coming later)", X2, T + 130, Half},
          {"TitleOptionsBack", "Back [Esc]", X, T + 172, Wm}}},
        {"notifications 1",
         1,
         false,
         true,
         true,
         30,
         {{"Disabled", "Email unavailable", X, T + 32, Half, 1},
          {"Disabled", "Discord unavailable", X2, T + 32, Half, 2},
          {"Disabled", "Last-chance Email unavailable", X, T + 74, Half, 1},
          {"Disabled", "Last-chance Discord unavailable", X2, T + 74, Half, 2},
          {"Disabled", "SMS: unavailable", X, T + 116, Half, 0},
          {"AndroidPushSettings", "Android Push", X2, T + 116, Half, 3},
          {"Disabled", "Save unavailable", X, T + 158, Wm},
          {"NotificationRefresh", "Refresh", X, T + 200, Half},
          {"NotificationSettingsBack", "Back [Esc]", X2, T + 200, Half}}},
    };
    // A new game for each case, since the open flags and the button list would otherwise carry
    // over. The notification case sets the options flag as well: with both set, the notification
    // settings are the menu that shows.
    for (const Case& c : cases) {
        TitleGame t(c.menuSize);
        t.g.global.StartupTitlePlayOpen = c.play;
        t.g.global.StartupTitleOptionsOpen = c.options;
        t.g.global.StartupNotificationSettingsOpen = c.notifications;
        // Stands for a screen below the title. expectRows compares the number of rows first, so
        // this button would be noticed if the title step appended to the list instead of replacing
        // it.
        uiButtonAdd(t.g.UIController, "Underneath", "The lobby", 0, 0, 0, 10);
        titleMenusLayout(t.g);
        expectRows(t.rows(), c.rows, c.name);
        EXPECT_EQ(t.g.UIController.ButtonHeight, c.height) << c.name;
    }
}

// The label indexes follow the order of the options menu: 2 is the text size, 4 the tutorials, 5
// the account entry and 6 the menu size. The second part does the same for the notification
// settings, with a table of states.
TEST(TitleMenus, OptionsAndNotificationLabelsFollowTheirState) {
    {
        TitleGame t(2);
        t.g.global.StartupTitleOptionsOpen = true;
        obj_UIController& ui = t.g.UIController;
        ui.TextSize = 2;
        ui.TutorialsEnabled = false;
        t.g.ServerController.SharedAuthToken = "token";
        // An expiry still ahead of the test clock, which together with the token counts as a
        // signed-in session; either "Log Out" or "Sign In" is shown from the same entry.
        t.g.ServerController.SharedAuthTokenExpiresMS = 1'000'000;
        titleMenusLayout(t.g);
        EXPECT_EQ(t.labels()[2], "Text size: Large");
        EXPECT_EQ(t.labels()[4], "Tutorials: OFF");
        EXPECT_EQ(t.labels()[5], "Log Out");
        EXPECT_EQ(t.labels()[6], "Menu size: Large");
        // A session past its expiry is no session; a pending request greys the entry.
        t.g.ServerController.SharedAuthTokenExpiresMS = 0;
        // Text size 0 is Small, 1 Medium and 2 Large. The layout has to run again before the
        // labels can be read, because they are written when the list is built.
        ui.TextSize = 0;
        titleMenusLayout(t.g);
        EXPECT_EQ(t.labels()[2], "Text size: Small");
        EXPECT_EQ(t.labels()[5], "Sign In");
        // A request id of 4 means that a request is running; the table below uses -1 for none. The
        // entry keeps its place and changes its command to "Disabled", so the indexes of the
        // others hold.
        t.g.ServerController.SharedAuthRequestID = 4;
        titleMenusLayout(t.g);
        EXPECT_EQ(t.commands()[5], "Disabled");
        EXPECT_EQ(t.labels()[5], "Please wait...");
    }

    // One state of the notification draft and the entries it should give. SMS, Android Push and
    // Back (4, 5 and 8) are left out of the comparison.
    struct Case {
        const char* name;
        bool loaded, email, discord;
        const char* preferred;
        bool emailExtra, discordExtra, pending;
        std::vector<std::pair<std::string, std::string>> rows;  // rows 0 to 3, 6 and 7
    };
    // The cases separate the conditions. The preferred channel needs no last-chance message, so
    // its lower entry is greyed as "included as preferred" even with its extra flag on, as in the
    // first case. An unavailable channel is greyed in both rows. Before loading, the labels
    // already show the draft but their commands are "Disabled". Saving takes loaded settings and a
    // preferred channel: the last case has the first without the second. A running request greys
    // Refresh and leaves Save enabled.
    const std::vector<Case> cases = {
        {"loaded, email preferred, a request running",
         true,
         true,
         true,
         "email",
         true,
         true,
         true,
         {{"NotificationPreferred", "Preferred: Email"},
          {"NotificationPreferred", "Set preferred: Discord"},
          {"Disabled", "Email: included as preferred"},
          {"NotificationAdditional", "Last-chance Discord: ON"},
          {"NotificationSave", "Save notification preferences"},
          {"Disabled", "Request pending..."}}},
        {"loaded, Discord preferred, no e-mail address",
         true,
         false,
         true,
         "discord",
         false,
         false,
         false,
         {{"Disabled", "Email unavailable"},
          {"NotificationPreferred", "Preferred: Discord"},
          {"Disabled", "Last-chance Email unavailable"},
          {"Disabled", "Discord: included as preferred"},
          {"NotificationSave", "Save notification preferences"},
          {"NotificationRefresh", "Refresh"}}},
        {"available but not loaded yet",
         false,
         true,
         true,
         "email",
         false,
         false,
         false,
         {{"Disabled", "Preferred: Email"},
          {"Disabled", "Set preferred: Discord"},
          {"Disabled", "Email: included as preferred"},
          {"Disabled", "Last-chance Discord: OFF"},
          {"Disabled", "Save unavailable"},
          {"NotificationRefresh", "Refresh"}}},
        {"loaded, nothing preferred",
         true,
         true,
         false,
         "",
         false,
         false,
         false,
         {{"NotificationPreferred", "Set preferred: Email"},
          {"Disabled", "Discord unavailable"},
          {"NotificationAdditional", "Last-chance Email: OFF"},
          {"Disabled", "Last-chance Discord unavailable"},
          {"Disabled", "Save unavailable"},
          {"NotificationRefresh", "Refresh"}}},
    };
    for (const Case& c : cases) {
        TitleGame t;
        t.g.global.StartupTitleOptionsOpen = true;
        t.g.global.StartupNotificationSettingsOpen = true;
        obj_ServerController& s = t.g.ServerController;
        // State 2 is loaded; 1 stands for settings that have not arrived yet.
        s.SharedAuthNotificationState = c.loaded ? 2 : 1;
        s.SharedAuthNotificationEmailAvailable = c.email;
        s.SharedAuthNotificationDiscordAvailable = c.discord;
        s.SharedAuthNotificationDraftPreferred = c.preferred;
        s.SharedAuthNotificationDraftEmailAdditional = c.emailExtra;
        s.SharedAuthNotificationDraftDiscordAdditional = c.discordExtra;
        s.SharedAuthRequestID = c.pending ? 7 : -1;
        titleMenusLayout(t.g);
        // Stops here on a short list, since the indexes below go up to 7.
        ASSERT_EQ(t.commands().size(), 9u) << c.name;
        // Maps the expected rows to the button list: the first four keep their index, while
        // expected row 4 is button 6 (Save) and 5 is button 7 (Refresh).
        const size_t shown[] = {0, 1, 2, 3, 6, 7};
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(t.commands()[shown[k]], c.rows[k].first) << c.name << " row " << shown[k];
            EXPECT_EQ(t.labels()[shown[k]], c.rows[k].second) << c.name << " row " << shown[k];
        }
    }
}

// Only the developer program, with its test tools on, offers them among the options, and
// the entry opens them.
TEST(TitleMenus, TestToolsAreOfferedOnlyWhileTheyAreAvailable) {
    for (bool available : {false, true}) {
        TitleGame t;
        t.g.global.StartupTitleOptionsOpen = true;
        t.g.global.TestToolsAvailable = available;
        titleMenusLayout(t.g);
        // commands() returns a new vector at each call, so one copy is kept: begin, end and the
        // found position must belong to the same vector.
        const std::vector<std::string> commands = t.commands();
        const auto entry = std::find(commands.begin(), commands.end(), "TitleOpenTestTools");
        EXPECT_EQ(entry != commands.end(), available);
        // Back remains the last entry with and without the additional one, which code that selects
        // the end of the list can see.
        EXPECT_EQ(commands.back(), "TitleOptionsBack");
        // Without the entry the iterator is end(), and its distance would index past the last
        // wanted label.
        if (!available) continue;
        EXPECT_EQ(t.labels()[size_t(entry - commands.begin())], "Test Tools");
        scr_ClientCommand(t.g, "TitleOpenTestTools", 0, 0);
        EXPECT_TRUE(t.g.ServerController.TestToolsOpen);
    }
}

// The title step needs phase 1 and an open title menu together. Phases 0 and 2 run with the menu
// open and phase 1 with it closed, so one condition fails in each round and the lobby-style button
// must survive.
TEST(TitleMenus, NothingIsReplacedOutsideTheOpenTitleMenus) {
    for (int phase : {0, 1, 2}) {
        TitleGame t;
        t.g.global.StartupPresentationPhase = phase;
        t.g.global.StartupTitleMenuOpen = phase != 1;
        uiButtonAdd(t.g.UIController, "StartGame", "Start", 0, 5, 5, 100);
        titleMenusLayout(t.g);
        EXPECT_EQ(t.commands(), std::vector<std::string>{"StartGame"}) << phase;
    }
}

// Runs all three steps at menu size 2. Rows are 70 apart, a button of 60 and a gap of 10, and the
// last one ends at 652 + 60 = 712.
TEST(TitleMenus, LargeMenusReflowIntoRowsOnTheBottomEdge) {
    struct Case {
        const char* name;
        bool play, options;
        std::vector<ButtonRow> rows;
    };
    // Root: one centred column 360 wide. Options: two columns of the 1080 block with the
    // greyed entries hidden. Play: its own size-2 placement, already on the bottom edge.
    const double hx = -10000;
    // The root column is centred: 640 - 360 / 2 = 460. The options block spans 100 to 1180, two
    // columns of 535 with 10 between them, so the second starts at 645. Hidden entries keep their
    // slot in the list and their y from the title step, but go to x -10000 with no width. The
    // seven visible ones fill the columns without gaps, which leaves Back alone in the fourth row.
    const std::vector<Case> cases = {
        {"root",
         false,
         false,
         {{"TitlePlay", "Play", 460, 512, 360},
          {"TitleOptions", "Options", 460, 582, 360},
          {"CloseGame", "Quit", 460, 652, 360}}},
        {"options",
         false,
         true,
         {{"AndroidUpdate", "Check for Updates", 100, 442, 535},
          {"Disabled", "Audio (placeholder)", hx, T, 0},
          {"TextSize", "Text size: Medium", 645, 442, 535},
          {"TitleNotificationSettings", "Hosted Notifications", 100, 512, 535},
          {"TitleToggleTutorials", "Tutorials: ON", 645, 512, 535},
          {"AccountMenu", "Sign In", 100, 582, 535},
          {"MenuSize", "Menu size: Large", 645, 582, 535},
          {"Disabled", "Reset defaults (coming later)", hx, T + 130, 0},
          {"Disabled", "Apply (coming later)", hx, T + 130, 0},
          {"TitleOptionsBack", "Back [Esc]", 100, 652, 535}}},
        {"play",
         true,
         false,
         {{"TitleJoinNewGame", "Connect to Server", X, 584, Half},
          {"TitleCreateNewGame", "Host and Play", X2, 584, Half},
          {"TitleCreateServerOnly", "Server Only", X, 652, Half},
          {"TitleResumeLocal", "Local saved campaigns", X2, 652, Half},
          {"TitlePlayBack", "Back [Esc]", 16, 12, Half}}},
    };
    for (const Case& c : cases) {
        TitleGame t(2);
        t.g.global.StartupTitlePlayOpen = c.play;
        t.g.global.StartupTitleOptionsOpen = c.options;
        titleSteps(t.g);
        expectRows(t.rows(), c.rows, c.name);
        // Holds for the root menu too, although the title step alone leaves it at 30: the reflow
        // raises the height.
        EXPECT_EQ(t.g.UIController.ButtonHeight, 60) << c.name;
    }
}

// At size 1 the reflow leaves widths and columns alone, so the whole difference from the title
// step is one shift that brings the block's end to 712.
TEST(TitleMenus, NormalMenusOnlyMoveDownToTheBottomEdge) {
    TitleGame t(1);
    titleSteps(t.g);
    // The root block ended at 588; it moves down 124 and keeps its spacing.
    const std::vector<ButtonRow> root = {{"TitlePlay", "Play", 590.25, 598, 99.5},
                                         {"TitleOptions", "Options", 590.25, 640, 99.5},
                                         {"CloseGame", "Quit", 590.25, 682, 99.5}};
    expectRows(t.rows(), root, "root");
    // The notification settings end at 704: 8 lower, the Back entry with them.
    t.g.global.StartupTitleOptionsOpen = t.g.global.StartupNotificationSettingsOpen = true;
    // The title step builds the list anew, so the shift is measured from fresh places and the root
    // menu's 124 does not carry over: T + 32 becomes T + 40, and T + 200 becomes T + 208.
    titleSteps(t.g);
    EXPECT_EQ(t.rows()[0].y, T + 40);
    EXPECT_EQ(t.rows()[8].y, T + 208);
}

// Selection is an index into the button list, which has ten entries here. An index that names a
// hidden entry or none at all falls back to 0, the first visible one; a usable index is kept.
TEST(TitleMenus, LargeOptionsMoveASelectionOffAHiddenEntry) {
    struct Case {
        int selection, expected;
    };
    // 1 and 7 are greyed and hidden, 12 lies past the list; 9 (Back) and 3 stay.
    for (const Case c :
         {Case{1, 0}, Case{7, 0}, Case{12, 0}, Case{-1, 0}, Case{9, 9}, Case{3, 3}}) {
        TitleGame t(2);
        t.g.global.StartupTitleOptionsOpen = true;
        // Set before the steps run, because the correction happens during them.
        t.g.global.StartupTitleSelection = c.selection;
        titleSteps(t.g);
        EXPECT_EQ(t.g.global.StartupTitleSelection, c.expected) << c.selection;
    }
}

// The second argument is the entry to select, the third whether the play menu opens; without it
// the menu stays closed. StartupTitleHierarchyActive decides whether the call does anything, and a
// successful call clears it, which makes the return work once per flow.
TEST(TitleMenus, HierarchyReturnOpensTheRightMenuOnceAndOnlyFromATitleFlow) {
    TitleGame t;
    StartupPresentationGlobals& gl = t.g.global;
    // The fixture starts on the title with no flow active, so the call is refused and the
    // selection stays 0 instead of becoming 2.
    EXPECT_FALSE(scr_TitleHierarchyReturn(t.g, 2, true));
    EXPECT_EQ(gl.StartupPresentationPhase, 1);
    EXPECT_EQ(gl.StartupTitleSelection, 0);

    gl.StartupPresentationPhase = 2;
    gl.StartupTitleMenuOpen = false;
    // Both are set beforehand so that the checks below show the return closing them.
    gl.StartupTitleOptionsOpen = gl.StartupNotificationSettingsOpen = true;
    gl.StartupTitleHierarchyActive = true;
    EXPECT_TRUE(scr_TitleHierarchyReturn(t.g, 2, true));
    EXPECT_EQ(gl.StartupPresentationPhase, 1);
    EXPECT_TRUE(gl.StartupTitleMenuOpen);
    EXPECT_TRUE(gl.StartupTitlePlayOpen);
    EXPECT_FALSE(gl.StartupTitleOptionsOpen);
    EXPECT_FALSE(gl.StartupNotificationSettingsOpen);
    EXPECT_FALSE(gl.StartupTitleHierarchyActive);
    EXPECT_EQ(gl.StartupTitleSelection, 2);
    // The second call finds no title flow any more.
    gl.StartupTitleSelection = 4;
    // A refused call must leave everything alone: the selection stays 4, not 1, and the play menu
    // stays open.
    EXPECT_FALSE(scr_TitleHierarchyReturn(t.g, 1));
    EXPECT_EQ(gl.StartupTitleSelection, 4);
    EXPECT_TRUE(gl.StartupTitlePlayOpen);

    // Setting the flag again is enough, even though the phase is already 1. This call omits the
    // third argument, so the play menu that was open closes.
    gl.StartupTitleHierarchyActive = true;
    EXPECT_TRUE(scr_TitleHierarchyReturn(t.g, 1));
    EXPECT_FALSE(gl.StartupTitlePlayOpen);
}

}  // namespace
