// The directory destination and directory client screens through the real layout pass, and
// their panels drawn by the GUI frame on the recording back end.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "client/client_command.h"
#include "screens/directory/directory_client.h"
#include "screens_fixture.h"
#include "ui/input_step.h"
#include "ui/layout_pass.h"
#include "ui/ui_fonts.h"

namespace {

// Not checked: the corner buttons' widths follow their measured labels.
constexpr double kAny = -1;

// One expected button. Command, label and value are compared for every entry, while a coordinate
// left at kAny is skipped, so {"DirectoryPage", "Next", 1} checks what the button is and its place
// in the order but not where it sits.
struct Placed {
    std::string command, label;
    double value = 0;
    double x = kAny, y = kAny, width = kAny;
};

// The title's centred panel: 760 wide from x 260; its top is the list panel's.
constexpr double PX = 260, PW = 760;
// Rows are inset 16 from both edges of the panel: they start at 276, are 728 wide and so end at
// 1004, 16 short of the panel's right edge at 1020.
constexpr double RowX = PX + 16, RowW = PW - 32;

// A game whose server state is filled in by hand, with no connection made. A test sets the state
// first, then calls layout(), and only then reads panelY() or the buttons, since both are results
// of the layout pass.
struct DirectoryGame : ScreensGame {
    explicit DirectoryGame(int height = 720) {
        d.height = height;
        // The centred panel that PX and PW describe belongs to the title's layout, so this flag
        // has to be on for those coordinates to hold. The tap test at the end turns it off again
        // before its own layout.
        g.global.StartupTitleHierarchyActive = true;
    }
    // Read from the UI, so it holds the value of the last layout pass. Take it after layout(), and
    // again if the height changes.
    double panelY() { return ui().PanelY; }
    // Two passes: the first one after a resize still pages by the old height.
    void layout() {
        scr_UpdateLayout(g);
        scr_UpdateLayout(g);
    }
    // Purpose 1 creates, 2 joins and 3 resumes a Galaxy. Neither the lobby list nor the resume
    // list is marked as arrived here, so a layout right after this call shows the waiting state.
    void connected(int purpose) {
        s().NetworkMode = 2;
        s().DirectoryClientActive = true;
        s().DirectoryClientPurpose = purpose;
    }
    // The three arrays are parallel and must grow together. The last notice pushed is the newest,
    // and the high and low numbers appear in its text: high 7 and low 4 give "7-4: ...".
    void notice(int code, uint32_t high, uint32_t low) {
        s().DirectoryNoticeCodeAR.push_back(code);
        s().DirectoryNoticeHighAR.push_back(high);
        s().DirectoryNoticeLowAR.push_back(low);
    }
    // Fills slot i of arrays that must already reach that far, since they are indexed and not
    // appended to. The fixed numbers below produce the details "2 of 13 / 5x5 / 1 days".
    void openLobby(int i, const std::string& name, uint32_t high, uint32_t low) {
        s().DirectoryClientNameAR[size_t(i)] = name;
        s().DirectoryClientHighAR[size_t(i)] = high;
        s().DirectoryClientLowAR[size_t(i)] = low;
        s().DirectoryClientMembersAR[size_t(i)] = 2;
        s().DirectoryClientCapacityAR[size_t(i)] = 13;
        s().DirectoryClientSizeAR[size_t(i)] = 5;
        s().DirectoryClientDaysAR[size_t(i)] = 1;
        // The count only grows, so slots may be filled in any order; a slot skipped below i would
        // still count as a listed lobby.
        s().DirectoryClientListCount = std::max(s().DirectoryClientListCount, i + 1);
    }
    // Appends to the parallel arrays but assigns the count, so call it once per game: after a
    // second call the first call's rows would still come first. With n = 0 the list has arrived
    // and is empty, which the screen tells apart from a list still awaited.
    void savedGalaxies(int n) {
        obj_ServerController& sc = s();
        sc.DirectoryResumeReady = true;
        sc.DirectoryResumeCount = n;
        for (int i = 0; i < n; ++i) {
            sc.DirectoryResumeNameAR.push_back("Saved" + std::to_string(i + 1));
            // Saved1 is at turn 2, Saved2 at turn 3 and so on, so a row's turn shows which entry
            // it was built from.
            sc.DirectoryResumeTurnAR.push_back(i + 2);
            sc.DirectoryResumePlayersAR.push_back(3);
            sc.DirectoryResumeRaceIDAR.push_back(0);
            sc.DirectoryResumeHomeIDAR.push_back(0);
            // Odd entries have their orders submitted and even ones have the turn ready, the
            // opposite test to DirectoryResumeTurnReadyAR below, so the rows' status texts
            // alternate starting with "Turn ready" for Saved1.
            sc.DirectoryResumeSubmittedAR.push_back(i % 2 == 1);
            sc.DirectoryResumeHighAR.push_back(900 + uint32_t(i));
            sc.DirectoryResumeLowAR.push_back(1);
            sc.DirectoryResumeNewAR.push_back(false);
            sc.DirectoryResumeTurnReadyAR.push_back(i % 2 == 0);
        }
    }
    // Compares the whole button list in order, so an extra, missing or swapped button fails as
    // surely as a wrong label.
    void expectButtons(const std::vector<Placed>& want, const std::string& context) {
        const obj_UIController& u = ui();
        // On a size mismatch this returns from the helper alone, which keeps the loop from reading
        // past the button list. The calling test carries on with its next statement.
        ASSERT_EQ(u.ButtonCommandAR.size(), want.size()) << context;
        for (size_t i = 0; i < want.size(); ++i) {
            const Placed& w = want[i];
            const std::string at = context + " #" + std::to_string(i) + " " + w.label;
            EXPECT_EQ(u.ButtonCommandAR[i], w.command) << at;
            EXPECT_EQ(u.ButtonLabelAR[i], w.label) << at;
            EXPECT_EQ(u.ButtonValueAR[i], w.value) << at;
            // kAny is -1 and means that the coordinate was not given, so a button that really
            // should sit at -1 could not be checked this way.
            if (w.x != kAny) {
                EXPECT_DOUBLE_EQ(u.ButtonXAR[i], w.x) << at;
            }
            if (w.y != kAny) {
                EXPECT_DOUBLE_EQ(u.ButtonYAR[i], w.y) << at;
            }
            if (w.width != kAny) {
                EXPECT_DOUBLE_EQ(u.ButtonWidthAR[i], w.width) << at;
            }
        }
    }
};

// Joining adds the recent hosts and the code entry to the stack, while creating offers neither.
// The address and port of a recent host form its label, and the button's value is its index in the
// recent list.
TEST(DirectoryScreens, DestinationListsTheServersOfItsPurposeAsAStack) {
    struct Case {
        const char* name;
        int purpose;
        bool serverOnly;
        std::vector<Placed> want;
    };
    // The stack's step is 34 at 720 high (at most 34 however few the buttons); Back takes the
    // cancel corner.
    const double Y = 100 + 86;
    const std::vector<Case> cases = {
        {"creating",
         1,
         false,
         {{"DirectoryKeswyn", "Keswyn", 0, RowX, Y, RowW},
          {"DirectoryThisPC", "This computer (solo or LAN)", 0, RowX, Y + 34, RowW},
          {"DirectoryManual", "Enter host address", 0, RowX, Y + 68, RowW},
          {"DirectoryDestinationCancel", "Back [Esc]", 0, 12, 12}}},
        {"creating, server only",
         1,
         true,
         {{"DirectoryKeswyn", "Keswyn", 0, RowX, Y, RowW},
          {"DirectoryThisPC", "This computer (Server Only)", 0, RowX, Y + 34, RowW},
          {"DirectoryManual", "Enter host address", 0, RowX, Y + 68, RowW},
          {"DirectoryDestinationCancel", "Back [Esc]", 0, 12, 12}}},
        {"joining: two of three recent hosts, untranslated",
         2,
         false,
         {{"DirectoryKeswyn", "Keswyn", 0, RowX, Y, RowW},
          {"DirectoryRecent", "10.0.0.7:6510", 0, RowX, Y + 34, RowW},
          {"DirectoryRecent", "play.example.org:7000", 1, RowX, Y + 68, RowW},
          {"DirectoryManual", "Enter host address", 0, RowX, Y + 102, RowW},
          {"PrivatePairJoin", "Join with Code", 0, RowX, Y + 136, RowW},
          {"DirectoryDestinationCancel", "Back [Esc]", 0, 12, 12}}},
    };
    for (const Case& c : cases) {
        DirectoryGame t;
        t.s().DirectoryDestinationOpen = true;
        t.s().DirectoryClientPurpose = c.purpose;
        // Changes nothing but the wording of the local entry: "(Server Only)" in place of "(solo
        // or LAN)".
        t.g.global.StartupHostModeEnabled = c.serverOnly;
        // All cases get three recent hosts. The creating cases thereby show that hosts are left
        // out there, and the joining case that the third one is dropped.
        t.s().RecentHostCount = 3;
        t.s().RecentHostAddressAR = {"10.0.0.7", "play.example.org", "192.168.1.9"};
        t.s().RecentHostPortAR = {6510, 7000, 6510};
        t.layout();
        EXPECT_EQ(t.ui().LayoutScreen, "DirectoryDestination") << c.name;
        t.expectButtons(c.want, c.name);
        // The step of 34 less a gap of 4.
        EXPECT_EQ(t.ui().ButtonHeight, 30) << c.name;
    }

    // A short window narrows the stack's step: six buttons below a panel top of 88 in a GUI
    // 360 high.
    DirectoryGame low(360);
    low.s().DirectoryDestinationOpen = true;
    low.s().DirectoryClientPurpose = 2;
    low.s().RecentHostCount = 2;
    low.s().RecentHostAddressAR = {"10.0.0.7", "10.0.0.8"};
    low.s().RecentHostPortAR = {6510, 6510};
    low.layout();
    ASSERT_EQ(low.panelY(), 88);
    // The six are Keswyn, two recent hosts, the address entry, the code entry and Back, which
    // takes a share although it sits in the corner. 170 / 6 rounds down to a step of 28, so the
    // third button is at 88 + 86 + 56 = 230 and the buttons are 24 high.
    const double step = std::floor((360 - 88 - 102) / 6.0);
    EXPECT_DOUBLE_EQ(low.ui().ButtonYAR[2], 88 + 86 + 2 * step);
    EXPECT_DOUBLE_EQ(low.ui().ButtonHeight, step - 4);
}

// A list that has arrived empty still takes one row, a greyed placeholder, and the action row
// follows 68 below it: 60 of button height and a gap of 8.
TEST(DirectoryScreens, AnEmptyListOffersCreatePagingAndRefreshBelowItsRow) {
    DirectoryGame t;
    t.connected(2);
    t.s().DirectoryClientListReady = true;
    t.layout();
    const double Y = t.panelY() + 86;
    // The action row is cut into six columns with five gaps of 8, although four buttons use it
    // here: 688 / 6 is about 114.67 wide.
    const double slot = (PW - 32 - 5 * 8) / 6;
    // Left edge of column k: 276 for the first, about 398.67 for the second.
    auto at = [&](int k) { return PX + 16 + k * (slot + 8); };
    t.expectButtons({{"Disabled", "No open Galaxies", 0, RowX, Y, RowW},
                     {"DirectoryCreate", "Create New", 0, at(0), Y + 68, slot},
                     {"DirectoryPage", "Previous", -1, at(1), Y + 68, slot},
                     {"DirectoryPage", "Next", 1, at(2), Y + 68, slot},
                     {"DirectoryRefresh", "Refresh", 0, at(3), Y + 68, slot},
                     {"DirectoryBack", "Back [Esc]", 0, 12, 12}},
                    "empty list");
    EXPECT_EQ(t.ui().ButtonHeight, 60);
}

// Eleven rows make up one list: Alpha and Beta, three pending lobbies, five saved Galaxies and one
// row from another server. At four a page that gives 4, 4 and 3 rows, and a page may mix kinds, as
// page 1 does with P3 and Saved1 to Saved3.
TEST(DirectoryScreens, ThePageRunsThroughOpenPendingSavedAndOtherRowsInOrder) {
    // 560 high: the list fits four rows a page.
    DirectoryGame t(560);
    t.connected(2);
    t.s().DirectoryClientListReady = true;
    t.openLobby(0, "Alpha", 10, 1);
    t.openLobby(1, "Mine", 10, 2);  // also pending: listed once, as the player's lobby
    t.openLobby(2, "Beta", 10, 3);
    for (int i = 1; i <= 3; ++i)
        t.s().DirectoryPendingRows.push_back(
            {10, uint32_t(i == 1 ? 2 : 20 + i), "P" + std::to_string(i)});
    t.savedGalaxies(5);
    // Matched by its high and low numbers and not by name, the first pending row above is the
    // lobby listed as "Mine" (10, 2), which is why that lobby shows as P1. This row from another
    // server comes after all the others.
    t.s().DirectoryOtherRows.push_back({"b.example", 6510, "Far", "b.example:6510", 5, 6, true});
    t.s().DirectoryClientPage = 1;
    t.layout();
    // Everything below depends on this number: which rows fall on a page, and the action row's
    // place at Y + 4 * 68 = Y + 272.
    ASSERT_EQ(t.s().DirectoryClientRowsPerPage, 4);
    EXPECT_EQ(t.s().DirectoryClientPage, 1);
    const double Y = t.panelY() + 86;
    // A row's value is its index within its own kind, not its position on the page: P3 carries 2
    // as the third pending lobby, and Saved1 right after it starts again at 0.
    t.expectButtons(
        {{"DirectoryPendingRow", "P3#Your Galaxy lobby", 2, RowX, Y, RowW},
         {"DirectoryResumeRow", "Saved1#Turn 2 / Turn ready", 0, RowX, Y + 68, RowW},
         {"DirectoryResumeRow", "Saved2#Turn 3 / Orders submitted", 1, RowX, Y + 136, RowW},
         {"DirectoryResumeRow", "Saved3#Turn 4 / Turn ready", 2, RowX, Y + 204, RowW},
         {"DirectoryCreate", "Create New", 0, kAny, Y + 272},
         {"DirectoryPage", "Previous", -1, kAny, Y + 272},
         {"DirectoryPage", "Next", 1, kAny, Y + 272},
         {"DirectoryRefresh", "Refresh", 0, kAny, Y + 272},
         {"DirectoryBack", "Back [Esc]", 0, 12, 12}},
        "page 1");

    // Page 0 holds the open lobbies (the pending one left out) with their counts.
    t.s().DirectoryClientPage = 0;
    t.layout();
    EXPECT_EQ(t.ui().ButtonLabelAR[0], "Alpha#2 of 13 / 5x5 / 1 days");
    // The value is 2 although Beta is the second row shown, because the skipped lobby "Mine" keeps
    // index 1. Numbering the visible rows instead would make this button open the wrong lobby.
    EXPECT_EQ(t.ui().ButtonValueAR[1], 2);  // Beta's index in the lobby list
    EXPECT_EQ(t.ui().ButtonLabelAR[2], "P1#Your Galaxy lobby");
    // The last page ends with the other server's row; a page past it is clamped back.
    t.s().DirectoryClientPage = 9;
    t.layout();
    // Eleven rows at four a page fill pages 0 to 2, so 9 comes back as 2. The corrected number is
    // written to the state, not just used for drawing.
    EXPECT_EQ(t.s().DirectoryClientPage, 2);
    t.expectButtons({{"DirectoryResumeRow", "Saved4#Turn 5 / Orders submitted", 3},
                     {"DirectoryResumeRow", "Saved5#Turn 6 / Turn ready", 4},
                     {"DirectoryOtherRow", "Far#b.example:6510", 0},
                     {"DirectoryCreate", "Create New"},
                     {"DirectoryPage", "Previous", -1},
                     {"DirectoryPage", "Next", 1},
                     {"DirectoryRefresh", "Refresh"},
                     {"DirectoryBack", "Back [Esc]"}},
                    "last page");
}

// Four notices are queued and the oldest, 7-1, drops out; the rest are listed newest first. The
// codes choose the wording: 1 gives the 48 hour warning, 2 the closed lobby and 9 the started
// Galaxy.
TEST(DirectoryScreens, NoticesShowTheNewestThreeGreyedBelowTheActionRow) {
    DirectoryGame t;
    t.connected(2);
    t.s().DirectoryClientListReady = true;
    t.notice(1, 7, 1);
    t.notice(1, 7, 2);
    t.notice(2, 7, 3);
    t.notice(9, 7, 4);
    t.layout();
    const double Y = t.panelY() + 86;
    const obj_UIController& u = t.ui();
    // The placeholder row, four actions, three notices and Back. Stopping here on another count
    // also protects the direct index on the next line.
    ASSERT_EQ(u.ButtonCommandAR.size(), 9u);
    EXPECT_DOUBLE_EQ(u.ButtonYAR[4], Y + 68);  // Refresh, on the action row
    t.expectButtons({{"Disabled", "No open Galaxies", 0, RowX, Y},
                     {"DirectoryCreate", "Create New"},
                     {"DirectoryPage", "Previous", -1},
                     {"DirectoryPage", "Next", 1},
                     {"DirectoryRefresh", "Refresh"},
                     {"Disabled", "7-4: Galaxy started", 0, RowX, Y + 136, RowW},
                     {"Disabled", "7-3: lobby closed", 0, RowX, Y + 204, RowW},
                     {"Disabled", "7-2: needs attention within 48 hours", 0, RowX, Y + 272, RowW},
                     {"DirectoryBack", "Back [Esc]", 0, 12, 12}},
                    "notices");

    // While a resume is pending: its progress, the notices and Back, in four slots.
    t.s().DirectoryResumePending = true;
    t.layout();
    // With the list and its action row gone, the notices start one row higher, at Y + 68. The
    // progress row is told from other greyed rows by its value, kResumeProgressRow, where the
    // placeholder and the notices carry 0.
    t.expectButtons({{"Disabled", "Opening saved Galaxy...", kResumeProgressRow, RowX, Y, RowW},
                     {"Disabled", "7-4: Galaxy started", 0, RowX, Y + 68},
                     {"Disabled", "7-3: lobby closed", 0, RowX, Y + 136},
                     {"Disabled", "7-2: needs attention within 48 hours", 0, RowX, Y + 204},
                     {"DirectoryBack", "Back [Esc]", 0, 12, 12}},
                    "resume pending");

    // Inside a lobby no notice shows.
    t.s().DirectoryResumePending = false;
    // The snapshot flag is still unset, so the screen knows that the player is in a lobby but has
    // nothing to show of it yet.
    t.s().DirectoryClientInLobby = true;
    t.layout();
    t.expectButtons({{"Disabled", "Synchronizing lobby...", 0, RowX, Y, RowW},
                     {"DirectoryBack", "Back [Esc]", 0, 12, 12}},
                    "lobby without its snapshot");
}

// These states hold plain buttons and no list rows, so they use the destination screen's step of
// 34 instead of the rows' 68.
TEST(DirectoryScreens, BeforeTheListAndWhenCreatingTheButtonsStack) {
    DirectoryGame t;
    t.connected(2);
    t.layout();
    const double Y = t.panelY() + 86;
    t.expectButtons({{"Disabled", "Connecting to directory...", 0, RowX, Y, RowW},
                     {"DirectoryRefresh", "Refresh", 0, RowX, Y + 34, RowW},
                     {"DirectoryBack", "Back [Esc]", 0, 12, 12}},
                    "list awaited");
    t.s().DirectoryClientPurpose = 1;
    // When creating, the arrived list brings no rows, placeholder or paging; it replaces the
    // connecting notice with the create button.
    t.s().DirectoryClientListReady = true;
    t.layout();
    t.expectButtons({{"DirectoryCreate", "Create Galaxy", 0, RowX, Y, RowW},
                     {"DirectoryRefresh", "Refresh", 0, RowX, Y + 34, RowW},
                     {"DirectoryBack", "Back [Esc]", 0, 12, 12}},
                    "creating");
}

// When resuming, a row carries more than it does in the joining list: the new mark, the player
// count, the race and the home. There is no create button, so the action row holds paging and
// Refresh.
TEST(DirectoryScreens, ResumeRowsShowTwoLinesAndPageTheSavedGalaxies) {
    DirectoryGame t(560);
    t.connected(3);
    t.layout();
    // Before the resume list: its progress only, no Refresh.
    t.expectButtons({{"Disabled", "Connecting to server...", kResumeProgressRow},
                     {"DirectoryBack", "Back [Esc]"}},
                    "resume list awaited");

    t.savedGalaxies(5);
    const obj_ClientController& c = t.c();
    ASSERT_GT(c.RaceCount, 0);
    // The race is looked up by its ID, so a real one is taken from the client's own table instead
    // of assuming a number.
    t.s().DirectoryResumeRaceIDAR[0] = c.RaceIDAR[0];
    t.s().DirectoryResumeHomeIDAR[0] = 11;  // sector 2, star 3
    t.s().DirectoryResumeNewAR[0] = true;
    // An ID missing from the table must still give a usable row, with "Race: Unknown". This entry
    // also keeps home ID 0 from savedGalaxies(), which shows as "Home: -".
    t.s().DirectoryResumeRaceIDAR[1] = 12345;  // no such race
    t.layout();
    const double Y = t.panelY() + 86;
    ASSERT_EQ(t.ui().ButtonCommandAR.size(), 8u);
    // Rows 2 and 3 take their expected labels from the layout itself, so for them just the command
    // and the value are compared.
    t.expectButtons({{"DirectoryResumeRow",
                      "Saved1 / Turn 2 / New / Turn ready#Players 3 / Race: " + c.RaceNameAR[0] +
                          " / Home: 2/3",
                      0, RowX, Y, RowW},
                     {"DirectoryResumeRow",
                      "Saved2 / Turn 3 / Orders submitted#Players 3 / Race: Unknown / Home: -", 1,
                      RowX, Y + 68, RowW},
                     {"DirectoryResumeRow", t.ui().ButtonLabelAR[2], 2},
                     {"DirectoryResumeRow", t.ui().ButtonLabelAR[3], 3},
                     {"DirectoryPage", "Previous", -1, kAny, Y + 272},
                     {"DirectoryPage", "Next", 1, kAny, Y + 272},
                     {"DirectoryRefresh", "Refresh", 0, kAny, Y + 272},
                     {"DirectoryBack", "Back [Esc]"}},
                    "resume list");

    // Next pages by the saved galaxies, not by the (empty) lobby list.
    scr_ClientCommand(t.g, "DirectoryPage", 1);
    t.layout();
    EXPECT_EQ(t.s().DirectoryClientPage, 1);
    EXPECT_EQ(t.ui().ButtonCommandAR[0], "DirectoryResumeRow");
    // Page 1 begins at 1 * 4, the fifth and last saved Galaxy. Limiting the page by the lobby
    // count of 0 would have held it at page 0.
    EXPECT_EQ(t.ui().ButtonValueAR[0], 4);

    // No saved galaxies.
    DirectoryGame none;
    none.connected(3);
    none.savedGalaxies(0);
    none.layout();
    EXPECT_EQ(none.ui().ButtonLabelAR[0], "No saved Galaxies for this account");
}

// The lobby the player sits in, its snapshot arrived.
struct LobbyCase {
    // The defaults describe what a guest sees: two members, both counted as ready, NPCs on and
    // nothing published. Cases name just the fields that differ, and designated initializers must
    // follow the declaration order, so a new field has to be placed with that in mind.
    bool creator = false, published = false, viewerReady = false;
    int stage = 0, roster = 2, ready = 2, size = 5;
    bool npcs = true, solo = false, belowCap = false;
};

// Writes the settings as given without checking that they agree. For example, ready may be 2 while
// viewerReady is false, which lets a case vary the total and the viewer's own flag separately.
void lobbyState(DirectoryGame& t, const LobbyCase& l) {
    obj_ServerController& s = t.s();
    t.connected(2);
    // Both flags are needed: without the snapshot the screen stops at "Synchronizing lobby...".
    s.DirectoryClientInLobby = s.DirectoryClientSnapshotReady = true;
    s.DirectoryClientLobbyName = "Orion";
    s.DirectoryClientCreator = l.creator;
    s.DirectoryClientPublished = l.published;
    s.DirectoryClientExpiryStage = l.stage;
    s.DirectoryClientRosterCount = l.roster;
    s.DirectoryClientReadyCount = l.ready;
    s.DirectoryClientSize = l.size;
    s.DirectoryClientNPCs = l.npcs;
    s.DirectoryClientAllowSoloNPC = l.solo;
    // The two permissions share one option button, value 106: with NPCs on it shows "Solo start",
    // with NPCs off "Below cap".
    s.DirectoryClientAllowShort = l.belowCap;
    s.DirectoryClientViewerSeat = 0;
    // The viewer sits in seat 0 and seat 1 is ready in all cases, so viewerReady decides the text
    // of the ready button and nothing about the other member.
    s.DirectoryClientReadyAR = {l.viewerReady ? 1 : 0, 1};
    s.DirectoryClientTimeDays = 3;
    s.DirectoryClientWaitDays = 2;
    s.DirectoryClientAutoStartMinHumans = 4;
}

// The button is found by its value, because its command becomes "Disabled" and its label changes
// whenever a start is refused. Without such a button the pair is empty, which matches none of the
// cases.
std::pair<std::string, std::string> startButton(const obj_UIController& ui) {
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i)
        if (ui.ButtonValueAR[i] == kLobbyStart) return {ui.ButtonCommandAR[i], ui.ButtonLabelAR[i]};
    return {};
}

// A start needs the creator and a ready count equal to the roster. With NPCs on, a lone creator
// also needs the solo permission; with NPCs off, the lobby must be full, or have at least two
// members and the below cap permission. A creator alone in the expiry stage is offered play with
// NPCs instead, once ready.
TEST(DirectoryScreens, TheStartButtonFollowsTheCreatorReadinessAndCapacity) {
    struct Case {
        const char* name;
        LobbyCase l;
        const char *command, *label;
    };
    // The capacity follows from the Galaxy size: size 3 holds five players, so two of them fall
    // short and a roster of five is full.
    const std::vector<Case> cases = {
        {"not the creator", {.viewerReady = true}, "Disabled", "Start (creator only)"},
        {"expiry, alone, not ready",
         {.creator = true, .stage = 1, .roster = 1, .ready = 0},
         "Disabled",
         "Ready first to play"},
        {"expiry, alone, ready",
         {.creator = true, .viewerReady = true, .stage = 1, .roster = 1, .ready = 1},
         "DirectoryPlayWithNPCs",
         "Play with NPCs"},
        {"NPCs on, two ready", {.creator = true}, "DirectoryStart", "Start Galaxy"},
        {"NPCs on, one of two ready", {.creator = true, .ready = 1}, "Disabled", "Start (waiting)"},
        {"NPCs on, alone, no solo start",
         {.creator = true, .roster = 1, .ready = 1},
         "Disabled",
         "Start (waiting)"},
        {"NPCs on, alone, solo start",
         {.creator = true, .roster = 1, .ready = 1, .solo = true},
         "DirectoryStart",
         "Start Galaxy"},
        {"NPCs off, two of capacity five",
         {.creator = true, .size = 3, .npcs = false},
         "Disabled",
         "Start (waiting)"},
        {"NPCs off, two, below cap allowed",
         {.creator = true, .size = 3, .npcs = false, .belowCap = true},
         "DirectoryStart",
         "Start Galaxy"},
        {"NPCs off, full at five",
         {.creator = true, .roster = 5, .ready = 5, .size = 3, .npcs = false},
         "DirectoryStart",
         "Start Galaxy"},
        {"NPCs off, alone, below cap allowed",
         {.creator = true, .roster = 1, .ready = 1, .size = 3, .npcs = false, .belowCap = true},
         "Disabled",
         "Start (waiting)"},
    };
    for (const Case& c : cases) {
        DirectoryGame t;
        lobbyState(t, c.l);
        t.layout();
        EXPECT_EQ(startButton(t.ui()), std::make_pair(std::string(c.command), std::string(c.label)))
            << c.name;
    }
}

// An option the viewer may not change keeps its label, place and value from 101 to 110 and swaps
// its command for "Disabled". The value is therefore what identifies an option. Auto min, 109,
// comes before the start button, 108, in the list.
TEST(DirectoryScreens, LobbyOptionsAreLiveOnlyForTheCreatorOfAnUnpublishedLobby) {
    DirectoryGame guest;
    lobbyState(guest, {});
    guest.layout();
    EXPECT_TRUE(guest.ui().LobbyLayoutActive);
    guest.expectButtons({{"DirectoryReady", "Not Ready - Ready Up", 0},
                         {"DirectoryLeave", "Leave Galaxy", 0},
                         {"Disabled", "Time: 3d", 101},
                         {"Disabled", "NPCs: ON", 102},
                         {"Disabled", "Anonymous", 103},
                         {"Disabled", "Galaxy: 5x5", 104},
                         {"Disabled", "Lobby: 2d", 105},
                         {"Disabled", "Solo start: NO", 106},
                         {"Disabled", "Auto-Start: OFF", 107},
                         {"Disabled", "Auto min: 4", 109},
                         {"Disabled", "Start (creator only)", 108},
                         {"DirectoryBack", "Back [Esc]", 0},
                         {"GalaxyOptionsHelp", "?", 0}},
                        "guest");

    DirectoryGame creator;
    // One of two members is ready, so the start button waits even for the creator. Until the lobby
    // is published the ready button serves to publish it.
    lobbyState(creator, {.creator = true, .ready = 1, .npcs = false});
    creator.s().DirectoryClientVisibility = 2;
    creator.s().DirectoryClientAutoStart = true;
    creator.layout();
    creator.expectButtons({{"DirectoryReady", "Publish Galaxy", 0},
                           {"DirectoryLeave", "Leave Galaxy", 0},
                           {"DirectoryTime", "Time: 3d", 101},
                           {"DirectoryNPC", "NPCs: OFF", 102},
                           {"DirectoryVisibility", "Friendly", 103},
                           {"DirectoryGalaxySize", "Galaxy: 5x5", 104},
                           {"DirectoryWaitDays", "Lobby: 2d", 105},
                           {"DirectoryAllowShort", "Below cap: NO", 106},
                           {"DirectoryAutoStart", "Auto-Start: ON", 107},
                           {"DirectoryAutoStartMinHumans", "Auto min: 4", 109},
                           {"Disabled", "Start (waiting)", 108},
                           {"DirectoryBack", "Back [Esc]", 0},
                           {"GalaxyOptionsHelp", "?", 0}},
                          "creator, unpublished");

    // Published and in its expiry stage: ready (so no Leave), options greyed, Erase shown.
    DirectoryGame expiring;
    // Two members are ready and below cap is allowed, so the normal start is offered in the expiry
    // stage too; play with NPCs is for a creator left alone. The ready button carries the value 1
    // while the viewer is ready, otherwise 0.
    lobbyState(expiring, {.creator = true,
                          .published = true,
                          .viewerReady = true,
                          .stage = 1,
                          .npcs = false,
                          .belowCap = true});
    expiring.s().DirectoryClientVisibility = 1;
    expiring.layout();
    expiring.expectButtons({{"DirectoryReady", "Ready - Cancel Ready", 1},
                            {"Disabled", "Time: 3d", 101},
                            {"Disabled", "NPCs: OFF", 102},
                            {"Disabled", "Casual", 103},
                            {"Disabled", "Galaxy: 5x5", 104},
                            {"Disabled", "Lobby: 2d", 105},
                            {"Disabled", "Below cap: YES", 106},
                            {"Disabled", "Auto-Start: OFF", 107},
                            {"Disabled", "Auto min: 4", 109},
                            {"DirectoryEraseLobby", "Erase Lobby", 110},
                            {"DirectoryStart", "Start Galaxy", 108},
                            {"DirectoryBack", "Back [Esc]", 0},
                            {"GalaxyOptionsHelp", "?", 0}},
                           "creator, published, expiring");
    // An unpublished creator in the expiry stage keeps the options but not the lobby's days.
    DirectoryGame stage;
    lobbyState(stage, {.creator = true, .stage = 1});
    stage.layout();
    EXPECT_EQ(stage.ui().ButtonCommandAR[2], "DirectoryTime");
    // Index 6 is the lobby's days, greyed by the expiry stage alone, since this creator has not
    // published and the time option at index 2 is still live.
    EXPECT_EQ(stage.ui().ButtonCommandAR[6], "Disabled");
    EXPECT_EQ(stage.ui().ButtonValueAR[6], 105);
}

// The option row and the ready button stand clear of the plates' edges at every size; a tap
// where each label is drawn sends that button's command.
TEST(DirectoryScreens, ATapOnEachLobbyControlWhereItIsDrawnSendsIt) {
    struct Size {
        int width, height, menu;
    };
    for (const Size& z : {Size{1024, 768, 2}, Size{1280, 720, 1}, Size{1280, 720, 2},
                          Size{1920, 1080, 2}, Size{2560, 1440, 1}}) {
        const std::string at = std::to_string(z.width) + "x" + std::to_string(z.height) + " menu " +
                               std::to_string(z.menu);
        size_t count = 0;
        // The number of buttons is known only after a layout, so the first pass runs
        // unconditionally and sets count. A new game is built for each button because a tap may
        // change the lobby, and with it the buttons that follow.
        for (size_t i = 0; i == 0 || i < count; ++i) {
            DirectoryGame t(z.height);
            // The size and menu scale must be in place before layout(), which computes the button
            // positions from them.
            t.d.width = z.width;
            t.ui().MenuSize = z.menu;
            t.ui().TutorialsEnabled = false;
            lobbyState(t, {.creator = true, .ready = 1});
            t.g.global.StartupTitleHierarchyActive = false;
            t.layout();
            // The tap goes to the place where the label was drawn, so a frame has to be drawn
            // after the layout and before the click.
            t.frame();
            const obj_UIController& u = t.ui();
            ASSERT_TRUE(u.LobbyLayoutActive) << at;
            count = u.ButtonCommandAR.size();
            const std::string command = u.ButtonCommandAR[i];
            // Picks the ready button and the options, whose values start at 101. Leave, Back and
            // the help button have the value 0 and are passed over, as are greyed buttons.
            const bool moved = command == "DirectoryReady" || u.ButtonValueAR[i] > 100;
            if (!moved || command == "Disabled") continue;
            const std::string label = u.ButtonLabelAR[i];
            ASSERT_TRUE(t.clickDrawnLabel(label)) << at << ": " << label << " not drawn";
            scr_InputControllerStep(t.g);
            const std::vector<InputSent>& sent = t.g.InputController.SentThisStep;
            // Stops the test if the tap sent nothing, since front() on an empty list is undefined.
            ASSERT_FALSE(sent.empty()) << at << ": " << label;
            EXPECT_EQ(sent.front().what, command) << at << ": " << label;
        }
        // Keeps the loop from passing on a nearly empty screen, where there would be few or no
        // controls to tap.
        EXPECT_GE(count, 10u) << at;
    }
}

// Checks which panel the frame reports and that its headings are drawn in the listed order; other
// texts may come between them.
TEST(DirectoryScreens, PanelsDrawTheHeadingsOfTheirState) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing and receive the
        // game as their argument.
        void (*setUp)(DirectoryGame&);
        const char* panel;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"destination, creating",
         [](DirectoryGame& t) {
             t.s().DirectoryDestinationOpen = true;
             t.s().DirectoryClientPurpose = 1;
         },
         "DirectoryDestination",
         {"CREATE GALAXY", "Choose a server"}},
        {"destination, joining",
         [](DirectoryGame& t) {
             t.s().DirectoryDestinationOpen = true;
             t.s().DirectoryClientPurpose = 2;
         },
         "DirectoryDestination",
         {"JOIN A GALAXY", "Choose a server"}},
        {"creating",
         [](DirectoryGame& t) { t.connected(1); },
         "DirectoryClient",
         {"SERVER DIRECTORY", "Create a Galaxy on this server"}},
        {"joining",
         [](DirectoryGame& t) { t.connected(2); },
         "DirectoryClient",
         {"SERVER DIRECTORY", "Join an open Galaxy"}},
        {"resuming",
         [](DirectoryGame& t) { t.connected(3); },
         "DirectoryClient",
         {"SELECT CAMPAIGN", "Choose a saved Galaxy to resume."}},
        {"lobby, synchronizing",
         [](DirectoryGame& t) {
             t.connected(2);
             t.s().DirectoryClientInLobby = true;
         },
         "DirectoryClient",
         {"GAME LOBBY", "Synchronizing lobby..."}},
        {"lobby past its lobby phase, friendly",
         [](DirectoryGame& t) {
             // Five members are named but the expected summary stops after four, so "Eve" is
             // missing while the count still says 5.
             lobbyState(t, {.roster = 5, .ready = 3});
             t.s().DirectoryClientVisibility = 2;
             t.s().DirectoryClientPlayerNameAR = {"Ann", "Ben", "Cid", "Dee", "Eve"};
             t.c().SessionPhase = 1;
         },
         "DirectoryClient",
         {"GAME LOBBY / Orion", "3 ready of 5 / Ann / Ben / Cid / Dee"}},
    };
    for (const Case& c : cases) {
        DirectoryGame t;
        c.setUp(t);
        t.layout();
        const GuiFrameReport r = t.frame();
        EXPECT_EQ(r.panel, c.panel) << c.name;
        int last = -1;
        for (const std::string& w : c.texts) {
            const int at = t.position(w);
            EXPECT_GT(at, last) << c.name << ": " << w;
            // Keeps the furthest position reached, so a heading that is missing or out of order
            // fails by itself and does not loosen the check on the next one.
            last = std::max(last, at);
        }
    }
    // In Casual only the ready count is summarised.
    DirectoryGame casual;
    lobbyState(casual, {.roster = 5, .ready = 3});
    casual.s().DirectoryClientVisibility = 1;
    casual.s().DirectoryClientPlayerNameAR = {"Ann", "Ben"};
    // Called directly, without a layout or a frame, because the summary depends on the lobby state
    // alone. The two names set above must not appear in it.
    EXPECT_EQ(directoryLobbyMemberSummary(casual.g), "3 ready of 5");
}

// Compares the full drawing log with a stored one, so any change in what is drawn, or in its
// order, fails here even if the buttons stay the same.
TEST(DirectoryScreens, EmptyListFrameMatchesItsGoldenLog) {
    DirectoryGame t;
    t.connected(2);
    t.s().DirectoryClientListReady = true;
    t.notice(2, 7, 3);
    t.layout();
    // This call draws the frame that fills the log compared below, so it must come before the
    // comparison.
    EXPECT_EQ(t.frame().panel, "DirectoryClient");

    const std::string path = std::string(QV_FIXTURES_DIR) + "/directory_empty_list.txt";
    std::ifstream in(path);
    // A missing fixture stops the test here; reading on would compare the log with an empty list
    // and hide the cause.
    ASSERT_TRUE(in) << "fixture missing";
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    std::ostringstream got;
    for (const std::string& l : t.d.log) got << l << "\n";
    // On a mismatch the drawn log is printed one entry a line, the same form in which the fixture
    // is read.
    EXPECT_EQ(t.d.log, expected) << got.str();
}

}  // namespace
