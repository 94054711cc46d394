// The input step's second half: map press, drag and click, swipes, the pinch, the wheel and the
// keyboard table, as scripted frames and the exact commands they send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Exactly 12 units still counts as a click, and the star is picked at the release point, 312, not
// at the press. At 13 the whole travel is applied with its sign turned: -13, not just the 1 unit
// beyond the tolerance.
TEST(InputMap, APressMoved12SelectsAndOneMoved13Pans) {
    struct Case {
        double moveX;
        Lines expected;
    };
    const Case cases[] = {
        {12, {"SelectStar 312 300"}},
        {13, {"Pan -13 0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.moveX);
        InputGame t;
        t.pressMoveRelease(300, 300, 300 + k.moveX, 300);
        EXPECT_EQ(t.log(), k.expected);
    }
}

TEST(InputMap, OnlyMovementPastTheToleranceAndInsideTheMapPans) {
    InputGame t;
    t.in.pointer(0, 300, 300, true);
    t.frame();
    t.in.pointer(0, 310, 300, true);  // within the tolerance: not applied
    t.frame();
    // The press is now more than 12 units from its start, so it becomes a drag. The pan runs from
    // the previous position, 310 300 to 320 305, which gives -10 -5; the 10 units skipped before
    // are not made up.
    t.in.pointer(0, 320, 305, true);
    t.frame();
    t.in.pointer(0, 730, 305, true);  // off the map: the drag ends for this press
    t.frame();
    // Coming back onto the map with the finger still down must not resume the drag, and the
    // release that follows must not select a star, although it ends close to the press point.
    t.in.pointer(0, 300, 305, true);
    t.frame();
    t.in.pointer(0, 300, 305, false);
    t.frame();
    EXPECT_EQ(t.log(), Lines{"Pan -10 -5"});
}

// A button's numbers are its value, x, y and width, so the click at 150 110 falls on the greyed
// one. It has to swallow the click, or the map would take it.
TEST(InputMap, ATapOnADisabledButtonOrALobbyRowIsNoMapClick) {
    InputGame t;
    t.buttons = {{"Disabled", 0, 100, 100, 200}};
    t.in.click(150, 110);
    t.frame();
    EXPECT_EQ(t.log(), Lines{});

    // The lobby's race list: a row chooses its race; below the last visible row, nothing.
    t.buttons.clear();
    t.screen = [](Game& g) {
        obj_UIController& ui = g.UIController;
        ui.LobbyLayoutActive = true;
        ui.LobbyRaceX = 100;
        ui.LobbyRaceTextRight = 300;
        ui.LobbyRaceY = 100;
        ui.LobbyRaceListBottom = 400;
        ui.LobbyRaceRowHeight = 40;
        ui.LobbyRaceVisibleRows = 3;
        ui.LobbyRaceFirstRow = 2;
        ui.LobbyRaceIndexAR = {0, 1, 2, 3, 9, 5, 6};
    };
    // (185 - 100) / 40 rounds down to visible row 2; with the first row at 2 that is entry 4 of
    // the index list, which holds 9. The command carries the looked-up race, not the row.
    t.in.click(150, 185);
    t.frame();
    // (225 - 100) / 40 gives visible row 3, past the shown rows 0 to 2. The point is still above
    // the list's bottom of 400, so the row count has to stop it.
    t.in.click(150, 225);
    t.frame();
    EXPECT_EQ(t.log(), Lines{"LobbyChooseRace 9 0"});
}

TEST(InputMap, ZoomButtonsAndKeysZoomAboutTheCentreTheWheelAboutThePointer) {
    InputGame t;
    t.buttons = {{"ZoomIn", 0, 20, 500, 30}};
    t.in.click(25, 510);
    t.frame();
    t.in.press(Key::KeypadMinus);
    t.frame();
    t.in.pointer(0, 100, 200, false);
    t.in.wheel(-1);
    t.frame();
    // The pointer leaves the map after the wheel turns but within the same frame. No command comes
    // out, so the position the frame ends up with counts, not the one at the moment of turning.
    t.in.wheel(+1);
    t.in.pointer(0, 800, 200, false);  // off the map: the wheel does nothing there
    t.frame();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(t.log(), (Lines{"ZoomIn 360 298", "ZoomOut 360 298", "ZoomIn 100 200"}));
}

TEST(InputMap, SwipesPageTheListTheyBeganOn) {
    struct Case {
        const char* name;
        // A plain function pointer can take the lambdas below because they capture nothing; one
        // with a capture would not convert.
        void (*setUp)(Game&);
        double startY, travel;  // travel < 0: the finger moves up
        Lines expected;
    };
    auto directory = [](Game& g) {
        g.ServerController.DirectoryClientActive = true;
        g.ServerController.DirectoryClientPurpose = 2;
    };
    auto chooser = [](Game& g) { g.ServerController.CampaignSelectOpen = true; };
    auto turnLog = [](Game& g) { g.ClientController.TurnLogOpen = true; };
    const Lines twoNext{"CampaignNext", "CampaignNext"};
    const Lines sixNext(6, "CampaignNext");
    // Upward travel goes forward, downward travel back. The directory turns one page even for 300
    // units, while the chooser takes two steps for 200 units and stops at six. The start point
    // decides whether a swipe counts: 136 lies above the directory's list.
    const Case cases[] = {
        {"29 units does nothing", directory, 400, -29, {}},
        {"30 units pages once", directory, 400, -30, {"DirectoryPage 1 0"}},
        {"down pages back", directory, 200, 300, {"DirectoryPage -1 0"}},
        {"above the list", directory, 56 + 80, -200, {}},
        {"200 units step the chooser twice", chooser, 500, -200, twoNext},
        {"never more than six", chooser, 700, -600, sixNext},
        // The open turn log shows as the reader's complete order log, which takes the frame.
        {"the turn log's swipe goes to the reader", turnLog, 100 + 400 + 190, 400, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InputGame t;
        k.setUp(t.g);
        t.pressMoveRelease(800, k.startY, 800, k.startY + k.travel);
        EXPECT_EQ(t.log(), k.expected);
    }
}

TEST(InputMap, APinchZoomsOneStepPer25PercentAndNothingElseUntilBothFingersLift) {
    struct Case {
        const char* name;
        double startGap, endGap;
        Lines expected;
        double reference;
    };
    // 125 / 100 and 100 / 80 are both 1.25, one step, about the midpoint of the fingers: (300 +
    // 425) / 2 = 362.5. After a step the new gap becomes the reference; 120 leaves it at 100. A
    // first gap of 20 is too small to keep, so 30 starts the measurement and the ratio of 1.5 is
    // not used.
    const Case cases[] = {
        {"100 to 125 zooms in once", 100, 125, {"ZoomIn 362.5 300"}, 125},
        {"100 to 120 does nothing", 100, 120, {}, 100},
        {"100 to 80 zooms out once", 100, 80, {"ZoomOut 340 300"}, 80},
        {"closer than 24 sets no reference", 20, 23, {}, 0},
        {"20 to 30 only sets the reference", 20, 30, {}, 30},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InputGame t;
        t.g.ClientController.SessionPhase = 1;
        t.in.pointer(0, 300, 300, true);
        t.in.pointer(1, 300 + k.startGap, 300, true);
        t.frame();
        t.in.pointer(1, 300 + k.endGap, 300, true);
        t.frame();
        EXPECT_EQ(t.g.InputController.PinchDistance, k.reference);
        // One finger up, the other dragging and lifting: no pan and no star selection.
        t.in.pointer(1, 300 + k.endGap, 300, false);
        t.frame();
        // The remaining finger moves 60 and 40 units, well past the click tolerance, and would pan
        // if the gesture did not hold it until both fingers are up.
        t.in.pointer(0, 360, 340, true);
        t.frame();
        t.in.pointer(0, 360, 340, false);
        t.frame();
        EXPECT_EQ(t.log(), k.expected);
        EXPECT_FALSE(t.g.InputController.PinchActive);
    }
    // A finger on a button: no zoom.
    InputGame t;
    t.g.ClientController.SessionPhase = 1;
    t.buttons = {{"Reset", 0, 280, 280, 40}};
    t.in.pointer(0, 300, 300, true);
    t.in.pointer(1, 400, 300, true);
    t.frame();
    // The gap doubles from 100 to 200, which would zoom on the open map. Finger 0 rests on the
    // button, x 280 to 320, and that alone must rule the pinch out.
    t.in.pointer(1, 500, 300, true);
    t.frame();
    EXPECT_EQ(t.log(), Lines{});
}

TEST(InputKeys, EnterConfirmsTheOpenDraftAndSubmitsOnlyWithoutOne) {
    struct Case {
        const char* name;
        void (*setUp)(obj_ClientController&);
        bool alt;
        Lines expected;
    };
    // With both the menu and a route open the menu wins and the route stays uncommitted. Alt is
    // held with nothing open, the one state where plain Enter would submit the turn.
    const Case cases[] = {
        {"the build-fleet menu",
         [](obj_ClientController& c) { c.MoveShipMenuOpen = true; },
         false,
         {"ConfirmMoveFleet"}},
        {"a manual route",
         [](obj_ClientController& c) { c.RouteEditActive = true; },
         false,
         {"CommitManualRoute"}},
        {"the build-fleet menu during a route",
         [](obj_ClientController& c) { c.MoveShipMenuOpen = c.RouteEditActive = true; },
         false,
         {"ConfirmMoveFleet"}},
        {"nothing open", [](obj_ClientController&) {}, false, {"SubmitTurn"}},
        // The open turn log shows as the reader's complete order log, which takes Enter.
        {"the turn log", [](obj_ClientController& c) { c.TurnLogOpen = true; }, false, {}},
        {"with Alt", [](obj_ClientController&) {}, true, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InputGame t;
        k.setUp(t.g.ClientController);
        if (k.alt) t.in.hold(Key::Alt);
        t.in.press(Key::Enter);
        t.frame();
        EXPECT_EQ(t.log(), k.expected);
    }
}

// The drawer leaves the keys to the map while the pointer is over it; Enter there must still
// add the ships' draft, never submit the turn and drop it.
TEST(InputKeys, EnterWithThePointerOnTheMapAddsTheDrawersShipDraft) {
    // Only category 0 has a ship draft for Enter to commit; in category 1 the key falls through to
    // submitting the turn.
    for (const int category : {0, 1}) {
        SCOPED_TRACE(category);
        InputGame t;
        t.g.ClientController.PurchaseMenuOpen = true;
        t.g.ClientController.PurchaseCategory = category;
        t.g.UIController.ReaderKind = 5;
        t.screen = [](Game& g) { g.UIController.PurchaseDrawerProgress = 1; };
        t.in.pointer(0, 300, 300, false);
        t.frame();
        t.clear();
        t.in.press(Key::Enter);
        t.frame();
        EXPECT_EQ(t.log(), category == 0 ? Lines{"CommitPurchaseShip"} : Lines{"SubmitTurn"});
    }
}

TEST(InputKeys, TheKeyboardTableFollowsTheSessionAndTheOpenScreens) {
    struct Case {
        const char* name;
        void (*setUp)(Game&);
        std::vector<Key> keys;
        Lines expected;
    };
    // T in the host's lobby sends two commands, and a loaded campaign drops only the second. M is
    // added to the chooser, join screen and build-fleet cases to show that it no longer begins a
    // move there.
    const Case cases[] = {
        {"the host's lobby: T cycles the time limit",
         [](Game& g) { g.ServerController.NetworkMode = 1; },
         {Key::T},
         {"Test", "session:CycleTurnTimeLimit"}},
        {"a loaded campaign keeps its time limit",
         [](Game& g) {
             g.ServerController.NetworkMode = 1;
             g.ServerController.LoadedCampaign = true;
         },
         {Key::T},
         {"Test"}},
        {"no session: H hosts", [](Game&) {}, {Key::H}, {"session:Host"}},
        {"the lobby: R picks a random race",
         [](Game& g) { g.UIController.LobbyLayoutActive = true; },
         {Key::R, Key::Up},
         {"RaceRandom", "LobbyCycleRace -1 0"}},
        {"the map: R resets the camera", [](Game&) {}, {Key::R}, {"Reset"}},
        {"the chooser takes the keys",
         [](Game& g) { g.ServerController.CampaignSelectOpen = true; },
         {Key::M, Key::Down, Key::Enter},
         {"CampaignNext", "CampaignLoad"}},
        {"a join screen takes the keys",
         [](Game& g) { g.ServerController.JoinModeSelectOpen = true; },
         {Key::M, Key::Esc},
         {"JoinModeCancel"}},
        {"the drafting keys",
         [](Game&) {},
         {Key::M, Key::LeftBracket, Key::A},
         {"BeginMove", "AdjustMoveQuantity -1 0", "SetMoveQuantityAll"}},
        {"the build-fleet menu: digits pick ships",
         [](Game& g) { g.ClientController.MoveShipMenuOpen = true; },
         {Key::M, Key::Digit2},
         {"scr_MoveShipShortcut 2 0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InputGame t;
        // The lambda holds a reference to the case, which is sound because the game made in this
        // turn of the loop is destroyed before the case goes away.
        t.screen = [&k](Game& g) { k.setUp(g); };
        for (Key key : k.keys) t.in.press(key);
        t.frame();
        EXPECT_EQ(t.log(), k.expected);
    }
}

// Holding sends a pan of 8 units on each axis in every frame, with up negative. Three frames run
// but two pans are expected: the open turn log must silence the third.
TEST(InputKeys, HeldArrowsPanEveryFrameOutsideTheLists) {
    InputGame t;
    t.in.hold(Key::Right);
    t.in.hold(Key::Up);
    t.frame();
    t.frame();
    t.g.ClientController.TurnLogOpen = true;
    t.frame();
    // Held is no press: the turn log's own arrow keys wait for one.
    EXPECT_EQ(t.log(), (Lines{"Pan 8 -8", "Pan 8 -8"}));
}

}  // namespace
