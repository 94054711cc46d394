// The settings, title and text prompt verbs through the client's command entry, on a Game
// started and wired as the desktop program is.
#include "screens/title/title_verbs.h"

#include <gtest/gtest.h>

#include "accounts/text_entry_dialog.h"
#include "client/client_command.h"
#include "host/session_commands.h"
#include "platform/ini.h"
#include "title_fixture.h"

namespace {

// Reads one value back from the settings file through a new IniFile, so it sees what was written
// and not what the game holds in memory. -99 marks a key that is not there; the settings tested
// here are 0, 1 or 2 and cannot be confused with it.
double setting(TitleGame& t, const char* section, const char* key) {
    IniFile ini;
    ini.open(t.g.platform.files(), t.g.platform.settingsPath("HalvexSettings.ini"));
    return ini.readReal(section, key, -99);
}

// Follows the selection through the title's menus. It is an index into the list of the menu that
// opens, so these numbers must change along with the order of the entries.
TEST(TitleVerbs, MenuChangesKeepTheSelectionRules) {
    TitleGame t;
    StartupPresentationGlobals& gl = t.g.global;
    gl.StartupTitleMenuOpen = false;
    gl.StartupTitleSelection = 5;
    // Only the title screen's prompt is dismissed.
    gl.StartupPresentationPhase = 0;
    scr_ClientCommand(t.g, "DismissTitle");
    EXPECT_FALSE(gl.StartupTitleMenuOpen);
    gl.StartupPresentationPhase = 1;
    // Both submenus are marked open to show that dismissing the prompt leads to the root menu,
    // with neither left over.
    gl.StartupTitlePlayOpen = gl.StartupTitleOptionsOpen = true;
    scr_ClientCommand(t.g, "DismissTitle");
    EXPECT_TRUE(gl.StartupTitleMenuOpen);
    EXPECT_FALSE(gl.StartupTitlePlayOpen || gl.StartupTitleOptionsOpen);
    EXPECT_EQ(gl.StartupTitleSelection, 0);

    struct Step {
        const char* verb;
        bool play, options, notifications;
        int selection;
    };
    gl.StartupTitleSelection = 2;
    // The steps build on each other, each starting in the menu the one before left. Opening the
    // options selects 9, their Back entry; leaving them selects 1, Options in the root menu. The
    // play menu opens on 0, and leaving it selects 0 again, the Play entry of the root menu.
    for (const Step& s : {Step{"TitleOptions", false, true, false, 9},
                          Step{"TitleOptionsBack", false, false, false, 1},
                          Step{"TitlePlay", true, false, false, 0},
                          Step{"TitlePlayBack", false, false, false, 0}}) {
        scr_ClientCommand(t.g, s.verb);
        EXPECT_EQ(gl.StartupTitlePlayOpen, s.play) << s.verb;
        EXPECT_EQ(gl.StartupTitleOptionsOpen, s.options) << s.verb;
        EXPECT_EQ(gl.StartupNotificationSettingsOpen, s.notifications) << s.verb;
        EXPECT_EQ(gl.StartupTitleSelection, s.selection) << s.verb;
    }
    // Leaving the notification settings (an accounts verb) lands on their entry.
    gl.StartupTitleOptionsOpen = gl.StartupNotificationSettingsOpen = true;
    scr_ClientCommand(t.g, "NotificationSettingsBack");
    EXPECT_TRUE(gl.StartupTitleOptionsOpen);
    EXPECT_FALSE(gl.StartupNotificationSettingsOpen);
    // 3 is the index of "Hosted Notifications" in the options menu.
    EXPECT_EQ(gl.StartupTitleSelection, 3);
    // Options opened from inside them closes the notification settings as well.
    gl.StartupNotificationSettingsOpen = true;
    scr_ClientCommand(t.g, "TitleOptionsBack");
    EXPECT_FALSE(gl.StartupTitleOptionsOpen || gl.StartupNotificationSettingsOpen);
}

TEST(TitleVerbs, ASettingsFileThatCannotBeReadIsNotWrittenOver) {
    TitleGame t;
    t.settings("[Settings]\nLanguage=en\n[GalaxyWelcome]\n20000-7-1=1\n");
    // Comes after the file has been written, so there is content that a careless save would
    // replace with just the changed key.
    t.t->platform.files_.makeUnreadable(t.g.platform.settingsPath("HalvexSettings.ini"));
    // The tutorials verb does nothing outside the options menu, so without this the third change
    // would not be tried.
    t.g.global.StartupTitleOptionsOpen = true;
    obj_UIController& ui = t.g.UIController;
    // Counted before the verbs run; the same number at the end means that no replacement of a file
    // was even begun, not just that one failed.
    const int replaces = t.t->platform.files_.replacesStarted();
    ui.TextSize = 1;
    scr_ClientCommand(t.g, "TextSize");
    scr_ClientCommand(t.g, "MenuSize");
    const bool tutorials = ui.TutorialsEnabled;
    scr_ClientCommand(t.g, "TitleToggleTutorials");
    // The settings still change for this run; the file keeps every other setting.
    EXPECT_EQ(ui.TextSize, 2);
    EXPECT_NE(ui.TutorialsEnabled, tutorials);
    EXPECT_EQ(t.t->platform.files_.replacesStarted(), replaces);
}

TEST(TitleVerbs, SettingsChangeInPlaceAndAreWrittenEachTime) {
    TitleGame t(2);
    obj_UIController& ui = t.g.UIController;
    ui.TextSize = 1;
    // The verb steps upwards and wraps round: 1 to 2, 2 to 0, 0 to 1. The font's copy and the file
    // have to follow at every step.
    for (int expected : {2, 0, 1}) {
        scr_ClientCommand(t.g, "TextSize");
        EXPECT_EQ(ui.TextSize, expected);
        EXPECT_EQ(t.g.global.UIFontTextSize, expected);
        EXPECT_EQ(setting(t, "Interface", "TextSize"), expected);
    }
    // The GUI size below is stale for this window: only a recompute, which the verb's own
    // layout pass runs once it cleared PixelWidth, puts it right.
    ui.MenuControlPage = 3;
    // With the pixel size equal to the window's, a layout pass has no reason to recompute, so the
    // false width of 3 would remain if the verb did not force it.
    ui.PixelWidth = t.d.windowWidth();
    ui.PixelHeight = t.d.windowHeight();
    ui.GUIWidth = 3;
    scr_ClientCommand(t.g, "MenuSize");
    EXPECT_EQ(ui.MenuSize, 1);
    // The other menu size divides the entries into pages differently, so a page number kept from
    // before might not exist: 3 goes back to 0 here, and 2 does so below.
    EXPECT_EQ(ui.MenuControlPage, 0);
    EXPECT_NE(ui.GUIWidth, 3);
    EXPECT_EQ(setting(t, "Interface", "MenuSize"), 1);
    ui.MenuControlPage = 2;
    scr_ClientCommand(t.g, "MenuSize");
    EXPECT_EQ(ui.MenuSize, 2);
    EXPECT_EQ(ui.MenuControlPage, 0);
    EXPECT_EQ(setting(t, "Interface", "MenuSize"), 2);

    // The page moves by the value, never below the first.
    scr_ClientCommand(t.g, "MenuControlPage", -1);
    EXPECT_EQ(ui.MenuControlPage, 0);
    scr_ClientCommand(t.g, "MenuControlPage", 1);
    scr_ClientCommand(t.g, "MenuControlPage", 1);
    EXPECT_EQ(ui.MenuControlPage, 2);

    // Tutorials switch only from the options menu.
    ui.TutorialsEnabled = true;
    scr_ClientCommand(t.g, "TitleToggleTutorials");
    EXPECT_TRUE(ui.TutorialsEnabled);
    // The refused switch has not created the key either, so the default comes back.
    EXPECT_EQ(setting(t, "Tutorials", "Enabled"), -99);
    t.g.global.StartupTitleOptionsOpen = true;
    scr_ClientCommand(t.g, "TitleToggleTutorials");
    EXPECT_FALSE(ui.TutorialsEnabled);
    EXPECT_EQ(setting(t, "Tutorials", "Enabled"), 0);
    // The menu itself stays as it was.
    EXPECT_TRUE(t.g.global.StartupTitleOptionsOpen);
    EXPECT_EQ(t.g.global.StartupPresentationPhase, 1);
}

// Resuming is tried first with the play menu closed, which must change nothing, and then with it
// open but no campaign stored. The failure stays on the title: the phase remains 1, no title flow
// begins, and the reason goes to StartupTitleResumeStatus.
TEST(TitleVerbs, LocalCampaignsWithoutACheckpointKeepThePlayMenuAndSayWhy) {
    TitleGame t;
    StartupPresentationGlobals& gl = t.g.global;
    scr_ClientCommand(t.g, "TitleResumeLocal");  // the play menu is not open
    EXPECT_TRUE(gl.StartupTitleResumeStatus.empty());
    EXPECT_EQ(t.g.ServerController.HostModeChoice, 0);

    gl.StartupTitlePlayOpen = true;
    // Turned on so that the check at the end can see the verb turn it off. The host mode and this
    // switch are set although nothing is found to resume.
    t.g.ServerController.HostUPnPEnabled = true;
    scr_ClientCommand(t.g, "TitleResumeLocal");
    EXPECT_EQ(gl.StartupTitleResumeStatus, "No complete campaign checkpoints were found.");
    EXPECT_TRUE(gl.StartupTitlePlayOpen);
    EXPECT_EQ(gl.StartupPresentationPhase, 1);
    EXPECT_FALSE(gl.StartupTitleHierarchyActive);
    EXPECT_EQ(t.g.ServerController.HostModeChoice, 1);
    EXPECT_FALSE(t.g.ServerController.HostUPnPEnabled);
}

TEST(TitleVerbs, HostingFromTheTitleAndCancellingItReturnsToItsEntry) {
    struct Case {
        const char* verb;
        bool serverOnly;
        int selection;
    };
    // The selection is the entry's index in the play menu: Host and Play is 1, Server Only is 2.
    // The host mode numbers run the other way round from what the entry order suggests only by
    // chance of their values: 1 for playing along, 2 for the server alone.
    for (const Case c :
         {Case{"TitleCreateServerOnly", true, 2}, Case{"TitleCreateNewGame", false, 1}}) {
        TitleGame t;
        StartupPresentationGlobals& gl = t.g.global;
        scr_ClientCommand(t.g, c.verb);  // outside the play menu: nothing
        EXPECT_FALSE(t.g.ServerController.HostConnectionSetupOpen) << c.verb;
        EXPECT_EQ(gl.StartupPresentationPhase, 1);

        gl.StartupTitlePlayOpen = true;
        scr_ClientCommand(t.g, c.verb);
        EXPECT_EQ(gl.StartupHostModeEnabled, c.serverOnly) << c.verb;
        EXPECT_TRUE(gl.StartupDirectCreate);
        EXPECT_FALSE(gl.StartupTitlePlayOpen);
        // Marks that the setup was reached from the title. The cancel below depends on it to find
        // its way back, and clears it.
        EXPECT_TRUE(gl.StartupTitleHierarchyActive);
        EXPECT_EQ(gl.StartupPresentationPhase, 2);
        EXPECT_TRUE(t.g.ServerController.HostConnectionSetupOpen);
        EXPECT_EQ(t.g.ServerController.HostModeChoice, c.serverOnly ? 2 : 1);

        // The setup dialog's buttons go through scr_NetworkCommand, not the client's command entry
        // that opened it.
        scr_NetworkCommand(t.g, "HostConnectionCancel");
        EXPECT_EQ(gl.StartupPresentationPhase, 1) << c.verb;
        EXPECT_TRUE(gl.StartupTitleMenuOpen && gl.StartupTitlePlayOpen);
        EXPECT_FALSE(gl.StartupTitleHierarchyActive);
        EXPECT_EQ(gl.StartupTitleSelection, c.selection) << c.verb;
    }
}

TEST(TitleVerbs, JoiningOpensTheDirectoryDestinationAndItsCancelComesBack) {
    TitleGame t;
    StartupPresentationGlobals& gl = t.g.global;
    gl.StartupTitlePlayOpen = true;
    // Different from the 0 expected after the cancel, so that result has to come from the return
    // and not from the starting value.
    gl.StartupTitleSelection = 3;
    scr_ClientCommand(t.g, "TitleJoinNewGame");
    EXPECT_TRUE(t.g.ServerController.DirectoryDestinationOpen);
    EXPECT_EQ(t.g.ServerController.DirectoryClientPurpose, 2);
    EXPECT_EQ(gl.StartupPresentationPhase, 2);
    EXPECT_TRUE(gl.StartupTitleHierarchyActive);
    EXPECT_FALSE(gl.StartupTitlePlayOpen);
    scr_NetworkCommand(t.g, "DirectoryDestinationCancel");
    EXPECT_EQ(gl.StartupPresentationPhase, 1);
    EXPECT_TRUE(gl.StartupTitlePlayOpen);
    EXPECT_EQ(gl.StartupTitleSelection, 0);

    // Without the directory client the title stays, on the play menu.
    t.g.ServerController.DirectoryClientFeatureEnabled = false;
    t.g.ServerController.DirectoryDestinationOpen = false;
    scr_ClientCommand(t.g, "TitleJoinNewGame");
    EXPECT_EQ(gl.StartupPresentationPhase, 1);
    EXPECT_TRUE(gl.StartupTitleMenuOpen && gl.StartupTitlePlayOpen);
    EXPECT_FALSE(gl.StartupTitleHierarchyActive);
}

// The started game has no session, so the notification entry leads to the sign-in dialog first.
// Cancelling that returns to the options with the same entry selected, and must not open the
// settings that needed the sign-in.
TEST(TitleVerbs, NotificationSettingsWithoutASignInGoThroughTheDialogAndBack) {
    TitleGame t;
    StartupPresentationGlobals& gl = t.g.global;
    gl.StartupTitleOptionsOpen = true;
    gl.StartupTitleSelection = 3;
    scr_ClientCommand(t.g, "TitleNotificationSettings");
    EXPECT_TRUE(t.g.ClientController.AccountLoginOpen);
    EXPECT_EQ(gl.StartupPresentationPhase, 2);
    EXPECT_TRUE(gl.StartupTitleHierarchyActive);
    scr_ClientCommand(t.g, "AccountLoginCancel");
    EXPECT_FALSE(t.g.ClientController.AccountLoginOpen);
    EXPECT_EQ(gl.StartupPresentationPhase, 1);
    EXPECT_TRUE(gl.StartupTitleMenuOpen && gl.StartupTitleOptionsOpen);
    EXPECT_FALSE(gl.StartupNotificationSettingsOpen);
    EXPECT_EQ(gl.StartupTitleSelection, 3);
}

TEST(TitleVerbs, TextPromptButtonsReachTheDialog) {
    TitleGame t;
    textEntryOpen(t.g, "HostName", "Enter your player name (3-24 characters):", "Ab");
    // A reference, so the checks below see the dialog's state after each command.
    const obj_ClientController& d = t.g.ClientController;
    scr_ClientCommand(t.g, "TextKey", 'c');
    // Values arrive as double, and converting one this large to an integer type is undefined in
    // C++, so it has to be rejected by range before any conversion.
    scr_ClientCommand(t.g, "TextKey", 1e300);  // not a character: nothing
    EXPECT_EQ(d.TextEntryText, "Abc");
    scr_ClientCommand(t.g, "TextBackspace");
    EXPECT_EQ(d.TextEntryText, "Ab");
    // Compared with its earlier value, because the verb switches between the layouts instead of
    // choosing one.
    const bool symbols = d.TouchKeyboardSymbols;
    scr_ClientCommand(t.g, "TextSymbols");
    EXPECT_NE(d.TouchKeyboardSymbols, symbols);
    scr_ClientCommand(t.g, "TextCancel");
    EXPECT_FALSE(d.TextEntryOpen);
}

}  // namespace

namespace {

// A directory connection that was opened to resume saved galaxies ends: the play menu.
TEST(TitleVerbs, AnEndedResumeConnectionReturnsToThePlayMenu) {
    TitleGame t;
    StartupPresentationGlobals& gl = t.g.global;
    // The state a title flow leaves while its connection is open: the title is hidden, and the
    // hierarchy flag is set so that the return is accepted.
    gl.StartupPresentationPhase = 2;
    gl.StartupTitleMenuOpen = false;
    gl.StartupTitleHierarchyActive = true;
    gl.StartupTitleSelection = 3;
    // Stops the test if start() has not wired this callback, so that the next line does not call
    // an empty one.
    ASSERT_TRUE(t.g.ServerController.NetworkSeamsSet.titleResumeReturn);
    t.g.ServerController.NetworkSeamsSet.titleResumeReturn(t.g);
    EXPECT_EQ(gl.StartupPresentationPhase, 1);
    EXPECT_TRUE(gl.StartupTitleMenuOpen && gl.StartupTitlePlayOpen);
    // The return selects the first entry of the play menu and not the resume entry, 3, that was
    // selected before.
    EXPECT_EQ(gl.StartupTitleSelection, 0);
}

}  // namespace
