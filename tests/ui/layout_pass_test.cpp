/*
 * Runs the layout pass on a game whose window size, clock and state are set by hand, then reads
 * back the geometry, the camera and the button list. A test changes the state first and then runs
 * a frame, because the results stay as the last pass left them. State also carries over from frame
 * to frame within one game, which several tests use to show that a newer screen wins over an older
 * one still open. The later tests skip the pass: they fill the button list themselves and call a
 * single placement function on it.
 */
#include "ui/layout_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "screens/reader/reader_geometry.h"
#include "ui/layout_grid.h"
#include "ui/navigation_roles.h"
#include "ui_fixture.h"

namespace {

// The part of a button that the layout decides, in GUI units. The defaulted comparison is exact,
// without a tolerance, so the expected numbers must be the very values the pass computes, such as
// 1100.5 and 167.5. Labels and values are left out and checked separately where they matter.
struct Button {
    std::string command;
    double x, y, width;
    friend bool operator==(const Button&, const Button&) = default;
};

// Lets a failed comparison print readable buttons instead of raw bytes. It has to live in the same
// namespace as Button for the test library to find it.
std::ostream& operator<<(std::ostream& os, const Button& b) {
    return os << b.command << " @" << b.x << "," << b.y << " w" << b.width;
}

// Joins the interface's parallel arrays into one list, keeping their order. The command array sets
// the length, so the other three must be at least as long.
std::vector<Button> buttons(const obj_UIController& ui) {
    std::vector<Button> out;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i)
        out.push_back(
            {ui.ButtonCommandAR[i], ui.ButtonXAR[i], ui.ButtonYAR[i], ui.ButtonWidthAR[i]});
    return out;
}

// A started game at a chosen window size, with helpers that put it into the states the tests need.
// The helpers only set fields; nothing is laid out again until the next pass.
struct LayoutGame : UiGame {
    explicit LayoutGame(int w = 1280, int h = 720) {
        d.width = w;
        d.height = h;
        // The size has to be set before this call, because starting already lays out the screen:
        // some tests read the geometry straight after construction, without a frame.
        start();
    }
    // One frame of `us` microseconds: its start-of-frame pass, then `extra` passes after
    // commands of the same frame.
    void frame(int64_t us, int extra = 0) {
        // The clock moves once per frame, before the first pass. The extra passes see the same
        // time, so anything that slides must not get further in them.
        t->platform.clock_.advanceUs(us);
        scr_ApplicationBeginStep(g);
        for (int i = 0; i < extra; ++i) scr_UpdateLayout(g);
    }
    void playing() {
        g.ClientController.SessionPhase = 1;
        g.ClientController.LocalPlayerID = 1;
    }
    // Hosts a new campaign: the zero campaign ID tells it apart from a resumed one. A case that
    // wants a resumed campaign has to set its own ID after this call, or it is overwritten.
    void hostingLobby() {
        g.ServerController.NetworkMode = 1;
        g.ClientController.SessionPhase = 0;
        g.ClientController.LocalPlayerID = 1;
        g.ClientController.CampaignIDHigh = 0;
    }
    void pendingApproval(int connection) {
        g.ServerController.NetworkMode = 1;
        PrivateSeatRequest r;
        r.socket = 7;
        r.approval = true;
        r.challenge.connection = connection;
        // The deadline is an absolute time on the game's own run clock, 60 seconds from now, so a
        // test can let the request expire by advancing that clock.
        r.expires_ms = g.platform.clock().runMs() + 60000;
        g.ServerController.PrivateSeatRequests.push_back(r);
    }
};

TEST(LayoutPass, GuiScaleFollowsTheWindowAndThePlayingMap) {
    struct Case {
        int w, h;
        bool playing;
        double guiW, guiH;
    };
    // 1920 x 1080 shrinks by 1.5 to 1280 x 720. 500 x 300 is too narrow and grows by 1.28 to 640
    // wide, which makes it 384 tall. In play a window 400 tall grows by 1.35 to 540, giving 700 *
    // 1.35 = 945; outside play the same window keeps its size.
    const Case cases[] = {
        {1920, 1080, false, 1280, 720}, {2560, 1440, false, 1280, 720}, {800, 600, false, 800, 600},
        {500, 300, false, 640, 384},    {700, 400, true, 945, 540},     {700, 400, false, 700, 400},
    };
    for (const Case& c : cases) {
        LayoutGame u(c.w, c.h);
        if (c.playing) u.playing();
        // The constructor laid out the screen before the playing state was set, so the pass has to
        // run again to see it.
        scr_UpdateLayout(u.g);
        const obj_UIController& ui = u.g.UIController;
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.playing ? " in play" : ""));
        EXPECT_NEAR(ui.GUIWidth, c.guiW, 1e-9);
        EXPECT_NEAR(ui.GUIHeight, c.guiH, 1e-9);
        EXPECT_NEAR(u.d.guiScale(), c.w / c.guiW, 1e-12);
        // The pixel width stays the window's own, whatever the GUI size becomes.
        EXPECT_EQ(ui.PixelWidth, c.w);
        // In play the panel is a side column even in a narrow window.
        if (c.playing) {
            EXPECT_TRUE(ui.SidePanel);
        }
    }
}

TEST(LayoutPass, MapAndPanelGeometryOutsidePlay) {
    // Ratio 1.25: the panel is a 380-unit band under the map.
    LayoutGame band(1000, 800);
    const obj_UIController& b = band.g.UIController;
    EXPECT_FALSE(b.SidePanel);
    // The heights add up to the GUI: 80 for the header, 340 for the map and 380 for the band make
    // 800, so the panel starts at 80 + 340 = 420.
    EXPECT_EQ(b.MapTop, 80);
    EXPECT_EQ(b.MapWidth, 1000);
    EXPECT_EQ(b.MapHeight, 340);
    EXPECT_EQ(b.PanelX, 0);
    EXPECT_EQ(b.PanelY, 420);
    EXPECT_EQ(b.PanelWidth, 1000);
    EXPECT_EQ(b.FooterY, 736);
    // The camera keeps its own copy of the map size, which must follow the layout's.
    EXPECT_EQ(band.g.CameraController.MapHeight, 340);

    // A GUI shorter than header and band gets an empty map, not a negative one.
    LayoutGame tiny(500, 300);
    // The 500 x 300 window gives a GUI of 640 x 384, and 384 - 80 - 380 would be -76. The map
    // stops at 0 and the panel moves up against the header.
    EXPECT_EQ(tiny.g.UIController.MapHeight, 0);
    EXPECT_EQ(tiny.g.UIController.PanelY, 80);

    // A wide GUI gets a side column of min(360, 40%).
    LayoutGame wide(1280, 720);
    const obj_UIController& w = wide.g.UIController;
    EXPECT_TRUE(w.SidePanel);
    // 40% of 1280 is 512, so the limit of 360 applies and leaves 1280 - 360 = 920 for the map.
    EXPECT_EQ(w.PanelWidth, 360);
    EXPECT_EQ(w.MapWidth, 920);
    EXPECT_EQ(w.MapHeight, 640);
    EXPECT_EQ(w.PanelX, 920);
    EXPECT_EQ(w.PanelY, 80);
}

TEST(LayoutPass, ResizeKeepsTheMapCentreAndEndsAMapDrag) {
    LayoutGame u(1280, 720);
    obj_CameraController& cam = u.g.CameraController;
    cam.CameraX = 1000;
    cam.CameraY = 900;
    // The centre is the camera's corner plus half the map's size in world units. One scale serves
    // both before and after the resize, so the corner alone has to make up for the new map size.
    const double scale = cam.WorldScale;
    const double centreX = cam.CameraX + cam.MapWidth * scale / 2;
    const double centreY = cam.CameraY + cam.MapHeight * scale / 2;
    u.g.InputController.MapCaptured = true;
    u.d.width = 1200;
    u.d.height = 900;
    u.frame(16000);
    EXPECT_EQ(u.g.UIController.MapWidth, 840);
    EXPECT_EQ(cam.MapWidth, 840);
    // The map narrows from 920 to 840, so the corner must move right by 40 * scale to hold the
    // centre.
    EXPECT_NEAR(cam.CameraX + cam.MapWidth * scale / 2, centreX, 1e-9);
    EXPECT_NEAR(cam.CameraY + cam.MapHeight * scale / 2, centreY, 1e-9);
    EXPECT_FALSE(u.g.InputController.MapCaptured);

    // A steady screen recomputes nothing: a fresh drag survives the next frames.
    u.g.InputController.MapCaptured = true;
    // Two more passes run in this frame at an unchanged size, and none of the three may end the
    // drag.
    u.frame(16000, 2);
    EXPECT_TRUE(u.g.InputController.MapCaptured);
}

// The screens that lay out here: state set-ups and the buttons they leave, in list order.
TEST(LayoutPass, StateSetUpsGiveTheirButtons) {
    struct Case {
        const char* name;
        std::function<void(LayoutGame&)> setUp;
        // The height is one value for the whole list, not one per button.
        double height;
        std::vector<Button> expected;
    };
    // The window is 1280 x 720 throughout. The approval and pairing buttons stand in two columns
    // of 266 with a gap of 8, centred on 640: 370 to 636 and 644 to 910. The order of the expected
    // buttons counts as well as their places.
    const std::vector<Case> cases = {
        {"title: nothing yet", [](LayoutGame&) {}, 30, {}},
        {"device approval over a hosting lobby",
         [](LayoutGame& u) {
             u.hostingLobby();
             // The hosting lobby would fill the list by itself; with a request pending only the
             // two approval buttons may remain.
             u.pendingApproval(42);
         },
         56,
         {{"ApprovePrivateSeat", 370, 360, 266}, {"DeclinePrivateSeat", 644, 360, 266}}},
        {"pairing panel without a seat",
         [](LayoutGame& u) { u.g.ServerController.PrivatePairPanel = true; },
         56,
         {{"PrivatePairNext", 370, 328, 266},
          {"Disabled", 644, 328, 266},
          {"Disabled", 370, 392, 266},
          {"PrivatePairClose", 644, 392, 266}}},
        {"pairing panel with a seat",
         [](LayoutGame& u) {
             u.g.ServerController.PrivatePairPanel = true;
             // Seat 0 is a real seat, so the check for a chosen seat must not treat zero as none.
             // Choosing it turns the two greyed buttons into the issuing ones.
             u.g.ServerController.PrivatePairSeat = 0;
         },
         56,
         {{"PrivatePairNext", 370, 328, 266},
          {"PrivatePairIssue", 644, 328, 266},
          {"PrivateRecoveryIssue", 370, 392, 266},
          {"PrivatePairClose", 644, 392, 266}}},
        // The compact header lifts the panel to 36; large menus widen the "?" to 84 and grow
        // the full lobby's buttons to 42, shifting the option row and the Ready button.
        {"hosting a new galaxy's lobby offers the help",
         [](LayoutGame& u) { u.hostingLobby(); },
         42,
         {{"OpenColorSelect", 810, 373, 142},
          {"OpenColorSelect", 958, 373, 142},
          {"OpenColorSelect", 1106, 373, 142},
          {"ToggleLobbyReady", 810, 524, 215},
          {"CycleTurnTimeLimit", 28, 84, 300},
          {"ToggleNPCs", 336, 84, 300},
          {"CycleOpponentVisibility", 644, 84, 300},
          {"CycleGalaxySize", 952, 84, 300},
          {"StartBlocked", 973, 666, 295},
          {"GalaxyOptionsHelp", 916, 12, 84}}},
        {"normal menus: a narrower \"?\"",
         [](LayoutGame& u) {
             u.hostingLobby();
             // Smaller buttons keep the start button's corner: 1100.5 + 167.5 and 973 + 295 are
             // both 1268, and 678 + 30 and 666 + 42 are both 708, 12 units from the right and
             // bottom edges.
             u.g.UIController.MenuSize = 1;
         },
         30,
         {{"OpenColorSelect", 810, 373, 142},
          {"OpenColorSelect", 958, 373, 142},
          {"OpenColorSelect", 1106, 373, 142},
          {"ToggleLobbyReady", 810, 536, 215},
          {"CycleTurnTimeLimit", 28, 89, 300},
          {"ToggleNPCs", 336, 89, 300},
          {"CycleOpponentVisibility", 644, 89, 300},
          {"CycleGalaxySize", 952, 89, 300},
          {"StartBlocked", 1100.5, 678, 167.5},
          {"GalaxyOptionsHelp", 1222, 44, 42}}},
        {"a client seated in a new galaxy's lobby",
         [](LayoutGame& u) {
             u.g.ServerController.NetworkMode = 2;
             // A client gets the four options greyed and no start button. Its Ready button takes
             // the full row, 215 + 8 + 215 = 438.
             u.g.ClientController.LocalPlayerID = 3;
         },
         42,
         {{"OpenColorSelect", 810, 373, 142},
          {"OpenColorSelect", 958, 373, 142},
          {"OpenColorSelect", 1106, 373, 142},
          {"ToggleLobbyReady", 810, 524, 438},
          {"Disabled", 28, 84, 300},
          {"Disabled", 336, 84, 300},
          {"Disabled", 644, 84, 300},
          {"Disabled", 952, 84, 300},
          {"GalaxyOptionsHelp", 916, 12, 84}}},
        {"the help open: no \"?\"",
         [](LayoutGame& u) {
             u.hostingLobby();
             u.g.UIController.GalaxyOptionsHelpOpen = true;
         },
         42,
         {{"OpenColorSelect", 810, 373, 142},
          {"OpenColorSelect", 958, 373, 142},
          {"OpenColorSelect", 1106, 373, 142},
          {"ToggleLobbyReady", 810, 524, 215},
          {"CycleTurnTimeLimit", 28, 84, 300},
          {"ToggleNPCs", 336, 84, 300},
          {"CycleOpponentVisibility", 644, 84, 300},
          {"CycleGalaxySize", 952, 84, 300},
          {"StartBlocked", 973, 666, 295}}},
        // The plain lobby of a resumed campaign: Ready and the start, no options and no help.
        {"hosting a loaded campaign's lobby: no help",
         [](LayoutGame& u) {
             u.hostingLobby();
             u.g.ServerController.LoadedCampaign = true;
             // Has to follow hostingLobby(), which sets this ID to 0.
             u.g.ClientController.CampaignIDHigh = 20000;
         },
         60,
         {{"ToggleLobbyReady", 932, 196, 336}, {"StartBlocked", 956, 648, 312}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutGame u;
        c.setUp(u);
        u.frame(16000);
        EXPECT_EQ(buttons(u.g.UIController), c.expected);
        EXPECT_EQ(u.g.UIController.ButtonHeight, c.height);
        // The quick Menu button is drawn over the list: no button may lie under it.
        const obj_UIController& ui = u.g.UIController;
        const ReaderQuickRects menu = readerQuickRectsFor(ui);
        // Two rectangles overlap only if they do so on both axes. The comparisons are strict, so a
        // button may touch the menu's edge.
        for (size_t b = 0; b < ui.ButtonCommandAR.size(); ++b)
            EXPECT_FALSE(ui.ButtonXAR[b] < menu.menuX + menu.width &&
                         ui.ButtonXAR[b] + ui.ButtonWidthAR[b] > menu.menuX &&
                         ui.ButtonYAR[b] < menu.menuY + menu.height &&
                         ui.ButtonYAR[b] + ui.ButtonHeight > menu.menuY)
                << ui.ButtonCommandAR[b];
    }
}

// A pending approval comes before the pairing panel, although both are open, and ends the pass
// early: the map actions are switched off and no screen name is left. Both buttons carry the
// connection number, 42, so that the answer reaches the device that asked.
TEST(LayoutPass, ApprovalButtonsCarryTheConnectionAndEndThePass) {
    LayoutGame u(1920, 1080);
    u.g.ServerController.PrivatePairPanel = true;
    u.pendingApproval(42);
    u.g.UIController.MainMapActions = true;
    u.frame(16000);
    const obj_UIController& ui = u.g.UIController;
    // Stops the test on a wrong count, as the checks below index both buttons.
    ASSERT_EQ(ui.ButtonCount, 2);
    EXPECT_EQ(ui.ButtonValueAR[0], 42);
    EXPECT_EQ(ui.ButtonValueAR[1], 42);
    EXPECT_EQ(ui.ButtonLabelAR[0], "Approve device [A]");
    EXPECT_EQ(ui.ButtonLabelAR[1], "Decline [Esc]");
    EXPECT_EQ(ui.ButtonYAR[0], std::floor(ui.GUIHeight / 2));
    EXPECT_FALSE(ui.MainMapActions);
    EXPECT_TRUE(ui.LayoutScreen.empty());

    // An expired request leaves the pairing panel (next in line) on screen.
    u.t->platform.clock_.advanceMs(60000);
    // Moving the clock changes nothing by itself. This pass runs past the 60-second deadline, so
    // it passes over the request and lays out the pairing panel's four buttons.
    u.frame(16000);
    EXPECT_EQ(ui.ButtonCount, 4);
}

TEST(LayoutPass, GalaxyStartupEmptiesTheListAndHoldsTheGeometry) {
    LayoutGame u;
    u.hostingLobby();
    u.g.global.GalaxyStartup.active = true;
    u.d.width = 800;
    u.d.height = 600;
    // The window has already shrunk to 800 x 600, but the GUI must keep its 1280 until the startup
    // is over; the next frame then catches up with the new size.
    u.frame(16000);
    EXPECT_EQ(u.g.UIController.ButtonCount, 0);
    EXPECT_EQ(u.g.UIController.GUIWidth, 1280);
    u.g.global.GalaxyStartup.active = false;
    u.frame(16000);
    EXPECT_EQ(u.g.UIController.GUIWidth, 800);
    // The lobby's own buttons and the "?" come back.
    EXPECT_EQ(u.g.UIController.ButtonCount, 10);
}

// No flag is cleared between the steps, so each one shows which screen wins while the earlier ones
// are still open: choosing a target beats the turn log, and the sign-in dialog beats the campaign
// chooser as well as both of these.
TEST(LayoutPass, ChainPicksTheFirstScreenThatShows) {
    LayoutGame u;
    u.frame(16000);
    EXPECT_EQ(u.g.UIController.LayoutScreen, "MainMenu");
    u.playing();
    u.g.ClientController.TurnLogOpen = true;
    u.frame(16000);
    EXPECT_EQ(u.g.UIController.LayoutScreen, "TurnLog");
    u.g.ClientController.ChoosingTarget = true;
    u.frame(16000);
    EXPECT_EQ(u.g.UIController.LayoutScreen, "ChooseDestination");
    u.g.ClientController.AccountLoginOpen = true;
    u.g.ServerController.CampaignSelectOpen = true;
    u.frame(16000);
    EXPECT_EQ(u.g.UIController.LayoutScreen, "SignInDialog");
    EXPECT_EQ(u.g.UIController.LayoutScreen, "SignInDialog");
}

TEST(LayoutPass, CampaignChooserScrollsTheChoiceIntoView) {
    // 960 x 540: the list panel at 88 leaves room for three rows of 82, but the third would
    // reach under "Load [Enter]" in the side panel's corner, so two are shown.
    LayoutGame u(960, 540);
    obj_ServerController& s = u.g.ServerController;
    s.CampaignSelectOpen = true;
    s.CampaignChoiceCount = 5;
    s.CampaignChoiceIndex = 4;
    u.frame(16000);
    EXPECT_EQ(s.CampaignRowsPerPage, 2);
    // Choice 4 on a page of two rows needs rows 3 and 4 on screen, so the scroll is 3. Moving to
    // choice 3 leaves it alone, since that row already shows; choice 0 pulls it back to 0.
    EXPECT_EQ(s.CampaignChoiceScroll, 3);
    s.CampaignChoiceIndex = 3;
    u.frame(16000);
    EXPECT_EQ(s.CampaignChoiceScroll, 3);
    s.CampaignChoiceIndex = 0;
    u.frame(16000);
    EXPECT_EQ(s.CampaignChoiceScroll, 0);

    EXPECT_EQ(uiListScrollToVisible(0, 2, 3), 0);
    // With three rows from scroll 0 the last visible choice is 2, so choice 3 moves the list by
    // just one.
    EXPECT_EQ(uiListScrollToVisible(0, 3, 3), 1);
    EXPECT_EQ(uiListLastPage(0, 4), 0);
    // Pages count from 0: eight entries at four a page end on page 1, a ninth opens page 2, and an
    // empty list still has page 0.
    EXPECT_EQ(uiListLastPage(8, 4), 1);
    EXPECT_EQ(uiListLastPage(9, 4), 2);
    // 200 - 88 - 186 is negative, yet one row is the least. At 2000 there would be room for 21
    // rows, but six is the most.
    EXPECT_EQ(uiListRowsPerPage(200, 88, 186, 82), 1);
    EXPECT_EQ(uiListRowsPerPage(760, 88, 186, 82), 5) << "486 / 82 rounds down";
    EXPECT_EQ(uiListRowsPerPage(2000, 88, 186, 82), 6);
}

TEST(LayoutPass, DirectoryPageStaysOnTheLastPage) {
    LayoutGame u;
    obj_ServerController& s = u.g.ServerController;
    s.DirectoryClientListCount = 9;
    s.DirectoryClientPage = 7;
    u.frame(16000);
    // 720 tall: (720 - 100 - 170) / 68 gives 6 rows a page, so two pages.
    EXPECT_EQ(s.DirectoryClientRowsPerPage, 6);
    // Nine entries at six a page fill pages 0 and 1, so the stored page 7 is pulled back to 1. An
    // emptied list brings it to 0, never below.
    EXPECT_EQ(s.DirectoryClientPage, 1);
    s.DirectoryClientListCount = 0;
    u.frame(16000);
    EXPECT_EQ(s.DirectoryClientPage, 0);
}

// Each case runs the same frames, once with a single pass and once with three more. If the slide
// advanced per pass instead of per clock time, the second case would finish early and fail the
// progress check.
TEST(LayoutPass, DrawerSlideTakes220msHoweverManyPassesAFrameRuns) {
    for (int extra : {0, 3}) {
        SCOPED_TRACE(extra);
        LayoutGame u;
        u.playing();
        u.frame(16000, extra);
        obj_UIController& ui = u.g.UIController;
        const double panel = ui.PanelWidth;
        obj_CameraController& cam = u.g.CameraController;
        cam.CameraX = 500;
        cam.CameraY = 700;
        // The corner is read after this command, so the comparison starts from the position the
        // camera itself settles on, not from the raw 500 and 700.
        scr_CameraCommand(u.g, "Layout");
        const double cornerX = cam.CameraX, cornerY = cam.CameraY;

        u.g.ClientController.PurchaseMenuOpen = true;
        u.frame(20000, extra);
        // The panel shrinks at once and the camera keeps its corner.
        EXPECT_TRUE(ui.DrawerVisible);
        EXPECT_EQ(ui.PanelWidth, 64);
        EXPECT_EQ(cam.CameraX, cornerX);
        EXPECT_EQ(cam.CameraY, cornerY);
        // Together with the opening frame this makes ten frames of 20 ms, 200 of the 220 ms. The
        // eleventh lands exactly on 220 and gives a progress of 1.
        for (int i = 0; i < 9; ++i) u.frame(20000, extra);
        EXPECT_NEAR(ui.PurchaseDrawerProgress, 200000.0 / 220000, 1e-12);
        u.frame(20000, extra);
        EXPECT_EQ(ui.PurchaseDrawerProgress, 1);

        // Closed: still sliding shut for 220 ms, and the panel waits for it.
        ui.ReaderKind = 5;
        u.g.ClientController.PurchaseMenuOpen = false;
        // After 200 ms the drawer is still closing, so the narrow panel and the reader have to
        // stay. Both are reset only in the frame that reaches 220 ms, or the panel would change
        // under a drawer still on screen.
        for (int i = 0; i < 10; ++i) u.frame(20000, extra);
        EXPECT_TRUE(ui.DrawerVisible);
        EXPECT_EQ(ui.PanelWidth, 64);
        EXPECT_EQ(ui.ReaderKind, 5);
        u.frame(20000, extra);
        EXPECT_FALSE(ui.DrawerVisible);
        EXPECT_EQ(ui.ReaderKind, 0);
        EXPECT_EQ(ui.PanelWidth, panel);
        EXPECT_EQ(cam.CameraX, cornerX);
    }
}

TEST(LayoutPass, GalaxyHelpClosesByItselfWhenTheLobbyGoesAway) {
    LayoutGame u;
    u.hostingLobby();
    u.frame(16000);
    obj_UIController& ui = u.g.UIController;
    EXPECT_TRUE(ui.GalaxyHelpAvailable);
    EXPECT_EQ(ui.GalaxyHelpWidth, 820);
    EXPECT_EQ(ui.GalaxyHelpHeight, 290);
    // The help is centred in the GUI: (1280 - 820) / 2 = 230 and (720 - 290) / 2 = 215.
    EXPECT_EQ(ui.GalaxyHelpX, 230);
    EXPECT_EQ(ui.GalaxyHelpY, 215);
    ui.GalaxyOptionsHelpOpen = true;
    // With the lobby still there, a pass must leave the opened help alone.
    u.frame(16000);
    EXPECT_TRUE(ui.GalaxyOptionsHelpOpen);
    // The game starts: the lobby and its help are gone in the same pass.
    u.g.ClientController.SessionPhase = 1;
    u.frame(16000);
    EXPECT_FALSE(ui.GalaxyHelpAvailable);
    EXPECT_FALSE(ui.GalaxyOptionsHelpOpen);

    // A directory lobby lists more options: a taller panel, less in a short GUI.
    LayoutGame dir(1280, 400);
    obj_ServerController& s = dir.g.ServerController;
    s.DirectoryClientActive = s.DirectoryClientInLobby = s.DirectoryClientSnapshotReady = true;
    dir.frame(16000);
    EXPECT_TRUE(dir.g.UIController.GalaxyHelpAvailable);
    // The taller panel does not fit into 400 units, so it is cut to the GUI's height less 24.
    EXPECT_EQ(dir.g.UIController.GalaxyHelpHeight, 376);
    // The colour picker takes the lobby's place for the help.
    LayoutGame picker;
    picker.hostingLobby();
    picker.g.ClientController.ColorSelectOpen = true;
    picker.frame(16000);
    EXPECT_FALSE(picker.g.UIController.GalaxyHelpAvailable);
}

// The corners are placed on the list the pass built, at the pass's GUI size.
TEST(LayoutPass, NavigationRolesPutCancelTopLeftAndConfirmBottomRight) {
    LayoutGame u;
    obj_UIController& ui = u.g.UIController;
    // The arguments after the label are the value, x, y and width. The two greyed buttons differ
    // in label and value: the "Start" one with 108 goes to the confirm corner, while the one with
    // 0 stays where it was put.
    uiButtonAdd(ui, "StartGame", "Start", 0, 100, 100, 100);
    uiButtonAdd(ui, "CancelDraft", "Esc", 0, 100, 200, 100);
    uiButtonAdd(ui, "Disabled", "Start", 108, 100, 300, 100);
    uiButtonAdd(ui, "Disabled", "Greyed", 0, 100, 400, 100);
    uiButtonAdd(ui, "ToggleTurnLog", "Log [L]", 0, 100, 500, 100);
    ui.ButtonHeight = 30;
    uiPlaceNavigationRoles(u.g);
    // The confirm corner leaves 12 units free on both sides: 1108 + 160 = 1268 and 678 + 30 = 708.
    // Cancel starts at 12 12, and the turn log's button has no role and keeps its place.
    const std::vector<Button> expected = {{"StartGame", 1108, 678, 160},
                                          {"CancelDraft", 12, 12, 160},
                                          {"Disabled", 1108, 678, 160},
                                          {"Disabled", 100, 400, 100},
                                          {"ToggleTurnLog", 100, 500, 100}};
    EXPECT_EQ(buttons(ui), expected);
    EXPECT_EQ(ui.ButtonXAR[0] + ui.ButtonWidthAR[0], 1268);

    // While the colour picker is open only its own two keep their corners.
    u.g.ClientController.ColorSelectOpen = true;
    uiButtonAdd(ui, "ColorApply", "Apply", 0, 0, 0, 10);
    uiPlaceNavigationRoles(u.g);
    // The other role buttons are hidden by a zero width or a far-off x and are not taken out of
    // the list, so the added ColorApply is still found at index 5.
    EXPECT_EQ(ui.ButtonWidthAR[0], 0);
    EXPECT_EQ(ui.ButtonXAR[1], -10000);
    EXPECT_EQ(ui.ButtonXAR[5], 1108);

    // Widths: 160 at least, 440 at most, the GUI less 24 in a narrow one, and wide enough
    // for the skin's end caps.
    EXPECT_EQ(uiRoleButtonWidth(50, 30, 1280), 160);
    EXPECT_EQ(uiRoleButtonWidth(410, 30, 1280), 440);
    EXPECT_EQ(uiRoleButtonWidth(410, 30, 400), 376);
    // 78 * 850 / 363 + 4 is about 186.6, more than the usual least width of 160, so here the
    // button's height decides its width.
    EXPECT_NEAR(uiRoleButtonWidth(10, 78, 1280), 78 * 850.0 / 363 + 4, 1e-9);
}

// The back button moves to 16 12 and is given at least the width its end caps need, about 74 units
// at a height of 30. The options button is no way back and stays at 500.
TEST(LayoutPass, BackButtonsGoToTheTopLeft) {
    LayoutGame u;
    obj_UIController& ui = u.g.UIController;
    uiButtonAdd(ui, "PrivatePairClose", "Back [Esc]", 0, 500, 500, 300);
    uiButtonAdd(ui, "TitleOptions", "Options", 0, 500, 540, 300);
    ui.ButtonHeight = 30;
    uiPlaceBackButtons(u.g);
    EXPECT_EQ(ui.ButtonXAR[0], 16);
    EXPECT_EQ(ui.ButtonYAR[0], 12);
    EXPECT_GE(ui.ButtonWidthAR[0], 30 * 850.0 / 363 + 4);
    EXPECT_EQ(ui.ButtonXAR[1], 500);
}

// The generic placement on the geometry of a playing map at 1280 x 720 (panel 920..1280).
TEST(LayoutPass, GridPlacesCellsRowsAndTheSubmitButton) {
    LayoutGame u;
    obj_UIController& ui = u.g.UIController;
    ui.PanelX = 920;
    ui.PanelY = 80;
    ui.PanelWidth = 360;
    ui.SidePanel = true;
    // Gives 156: two columns and a gap of 16 fill the panel between margins of 16, so the cells
    // start at 936 and 1108.
    ui.ButtonWidth = uiGridButtonWidth(360);
    ui.GridBaseY = 192;
    ui.ButtonStep = 36;
    ui.ButtonHeight = 30;
    ui.FooterY = 600;
    // The campaign row below has the value 3, so with this scroll it is placed as the second
    // visible row.
    u.g.ServerController.CampaignChoiceScroll = 2;
    uiButtonClear(ui);
    uiButtonAdd(ui, "BeginMove", "Move [M]", 0, 0, 0, 0);
    uiButtonAdd(ui, "SubmitTurn", "Submit Orders [Enter]", 0, 0, 0, 0);
    uiButtonAdd(ui, "BeginCombat", "Combat [C]", 0, 0, 0, 0);
    uiButtonAdd(ui, "CampaignSelectRow", "Campaign", 3, 0, 0, 0);
    uiButtonAdd(ui, "PurchaseUnit", "Purchase [P]", 0, 0, 0, 0);
    uiGridPlaceButtons(u.g);
    // The submit button and the campaign row use up no grid cell. BeginCombat therefore takes the
    // second column of the first row, and PurchaseUnit wraps to the next one at 192 + 36 = 228.
    // The submit button ends at 1024 + 240 = 1264, in line with the right column.
    const std::vector<Button> expected = {{"BeginMove", 936, 192, 156},
                                          {"SubmitTurn", 1024, 678, 240},
                                          {"BeginCombat", 1108, 192, 156},
                                          {"CampaignSelectRow", 930, 348, 340},
                                          {"PurchaseUnit", 936, 228, 156}};
    EXPECT_EQ(buttons(ui), expected);
    // The footer stays clear of the submit button.
    EXPECT_EQ(ui.FooterY, 720 - 184);
}

}  // namespace
