// The input step's first half: the touch tracker, the hit test and the modal layers, as
// scripted frames and the exact commands they send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/account_login_dialog.h"
#include "accounts/text_entry_dialog.h"
#include "input_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A button over part of the side panel, away from the map.
const TestButton kPanelButton{"Test", 0, 760, 280, 200};

// The finger is back at its starting point before it lifts, so the release alone looks the same in
// all three cases. The tracker has to remember the farthest stray and the second finger from the
// frames between.
TEST(InputTracker, ATapStaysWithin14UnitsAndHasNoSecondFinger) {
    struct Case {
        const char* name;
        double strayX;
        bool secondFinger;
        Lines expected;
    };
    const Case cases[] = {
        {"strays 14 and back", 14, false, {"Test 0 298"}},
        {"strays 15 and back", 15, false, {}},
        {"a second finger touches", 0, true, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InputGame t;
        t.buttons = {kPanelButton};
        t.in.pointer(0, 800, 300, true);
        t.frame();
        // The limit is inclusive: a stray to 814 still counts as a tap, one to 815 does not.
        t.in.pointer(0, 800 + k.strayX, 300, true);
        if (k.secondFinger) t.in.pointer(1, 900, 400, true);
        t.frame();
        // The second finger lifts two frames before the first, so the tap stays cancelled even
        // though one finger is left at the release.
        t.in.pointer(1, 900, 400, false);
        t.in.pointer(0, 800, 300, true);
        t.frame();
        t.in.pointer(0, 800, 300, false);
        t.frame();
        EXPECT_EQ(t.log(), k.expected);
    }
}

TEST(InputTracker, ButtonsAreHitInListOrderAndNeitherDisabledNorHiddenOnesRun) {
    struct Case {
        const char* name;
        std::vector<TestButton> buttons;
        Lines expected;
    };
    // Each click is at x 800. A button from 600 with width 200 ends exactly there and is missed,
    // so the right edge is exclusive. The button of width 0 starts at 800 and is still passed
    // over. "Disabled" is found first and sends nothing, yet the search does not go on to the
    // button beneath it.
    const Case cases[] = {
        {"the earlier of two overlapping buttons",
         {{"Test", 1, 760, 280, 200}, {"Reset", 0, 760, 280, 200}},
         {"Test 1 298"}},
        {"a hidden button is never hit",
         {{"Test", 1, 800, 280, 0}, {"Reset", 0, 760, 280, 200}},
         {"Reset 0 298"}},
        {"a disabled button swallows the tap",
         {{"Disabled", 101, 760, 280, 200}, {"Reset", 0, 760, 280, 200}},
         {}},
        {"the right edge is outside", {{"Test", 1, 600, 280, 200}}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InputGame t;
        t.buttons = k.buttons;
        t.in.click(800, 290);
        t.frame();
        EXPECT_EQ(t.log(), k.expected);
    }
}

TEST(InputLayers, CtrlQClosesFromEveryScreenAndTheStartUpSwallowsTheRest) {
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so each case must do its
        // set-up through the Game it is given.
        void (*setUp)(Game&);
        bool swallows;
    };
    const Case cases[] = {
        {"the intro video", [](Game& g) { g.global.StartupPresentationPhase = 0; }, true},
        {"the galaxy start-up", [](Game& g) { g.global.GalaxyStartup.active = true; }, true},
        {"the sign-in dialog", [](Game& g) { g.ClientController.AccountLoginOpen = true; }, false},
        {"the text prompt", [](Game& g) { textEntryOpen(g, "HostName", "", ""); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InputGame t;
        t.buttons = {kPanelButton};
        k.setUp(t.g);
        // Anything else is swallowed on the intro and the start-up.
        t.in.press(Key::M);
        t.in.click(800, 290);
        t.frame();
        // Taken before the log is cleared, and compared only for the two start-up cases: an open
        // dialog may answer the first frame's key and click in its own way.
        const Lines before = t.log();
        t.clear();
        t.in.hold(Key::Ctrl);
        t.in.press(Key::Q);
        t.frame();
        EXPECT_EQ(t.log(), Lines{"CloseGame"});
        if (k.swallows) {
            EXPECT_EQ(before, Lines{});
        }
    }
}

// The pending return outranks everything else in the step, even Ctrl+Q, which is scripted in the
// same frame and sends nothing.
TEST(InputLayers, AnEliminationReturnsBeforeAnyOpenDialogSeesTheFrame) {
    void (*dialogs[])(Game&) = {
        [](Game& g) { g.ClientController.VictoryOpen = true; },
        [](Game& g) { g.UIController.TutorialOpen = true; },
        [](Game& g) { g.ClientController.AccountLoginOpen = true; },
        [](Game& g) { textEntryOpen(g, "HostName", "", ""); },
        [](Game& g) { g.global.StartupPresentationPhase = 1; },
        [](Game& g) { g.global.GalaxyStartup.active = true; },
    };
    for (auto open : dialogs) {
        InputGame t;
        open(t.g);
        t.g.ClientController.EliminationReturnPending = true;
        t.in.press(Key::Esc);
        t.in.hold(Key::Ctrl);
        t.in.press(Key::Q);
        t.frame();
        EXPECT_EQ(t.log(), Lines{"RestartGame"});
        // The flag is cleared along with the command, so one elimination does not ask for a
        // restart again in the next frame.
        EXPECT_FALSE(t.g.ClientController.EliminationReturnPending);
    }
}

TEST(InputLayers, ThePressThatDismissesTheTitleTapsNothing) {
    InputGame t;
    t.g.global.StartupPresentationPhase = 1;
    // The button already lies under the finger during the press, so the release would hit it if
    // the press counted as the start of a tap.
    t.buttons = {{"TitlePlay", 0, 760, 280, 200}};
    t.in.pointer(0, 800, 290, true);
    t.frame();
    // The menu is open by the release (whether or not this build's verb opened it).
    t.g.global.StartupTitleMenuOpen = true;
    t.in.pointer(0, 800, 290, false);
    t.frame();
    EXPECT_EQ(t.log(), Lines{"DismissTitle"});
    // The next tap is a tap.
    t.in.click(800, 290);
    t.frame();
    // The log was not cleared, so the earlier dismissal is still its first entry.
    EXPECT_EQ(t.log(), (Lines{"DismissTitle", "TitlePlay"}));
}

TEST(InputLayers, TitleKeysWrapOverHiddenButtonsAndADisabledTapOnlySelects) {
    InputGame t;
    Globals& gl = t.g.global;
    gl.StartupPresentationPhase = 1;
    gl.StartupTitleMenuOpen = true;
    // The selection is an index into this whole list, hidden entries included. Width 0 hides entry
    // 1, so Down goes from 0 to 2 and then wraps to 0.
    t.buttons = {{"TitlePlay", 0, 100, 100, 200},
                 {"TitleOptions", 0, -10000, 140, 0},
                 {"Disabled", 0, 100, 180, 200}};
    gl.StartupTitleSelection = 0;
    t.in.press(Key::Down);
    t.frame();
    EXPECT_EQ(gl.StartupTitleSelection, 2);
    t.in.press(Key::Down);
    t.frame();
    EXPECT_EQ(gl.StartupTitleSelection, 0);
    // The point lies on the disabled entry: the tap moves the selection to 2 but sends no command.
    t.in.click(150, 190);
    t.frame();
    EXPECT_EQ(gl.StartupTitleSelection, 2);
    EXPECT_EQ(t.log(), Lines{});
    // Both keys arrive in one frame, and the move is applied before Enter: Up goes from 2 past the
    // hidden entry to 0, so TitlePlay runs. The other order would have tried the disabled entry.
    t.in.press(Key::Up);
    t.in.press(Key::Enter);
    t.frame();
    EXPECT_EQ(t.log(), Lines{"TitlePlay"});
}

TEST(InputLayers, ShiftFourTogglesCheatsExceptWhileTextIsTyped) {
    struct Case {
        const char* name;
        void (*setUp)(Game&);
        Lines expected;
    };
    // The "$" goes into the dialog as text instead of opening the cheats. For the sign-in dialog
    // the logged 1 is the length of that text; the text prompt logs nothing, so its content is
    // checked separately below.
    const Case cases[] = {
        {"the map", [](Game&) {}, {"ToggleCheats"}},
        {"the text prompt", [](Game& g) { textEntryOpen(g, "HostName", "", "Al"); }, {}},
        {"the sign-in dialog",
         [](Game& g) { (void)scr_AccountLoginOpen(g, "AccountMenu"); },
         {"login:Text 1 0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InputGame t;
        k.setUp(t.g);
        t.in.hold(Key::Shift);
        t.in.press(Key::Digit4);
        // The key press and the character it types are scripted separately, so both are needed to
        // stand for a real Shift+4.
        t.in.type("$");
        t.frame();
        EXPECT_EQ(t.log(), k.expected);
    }
    InputGame t;
    textEntryOpen(t.g, "HostName", "", "Al");
    t.in.hold(Key::Shift);
    t.in.press(Key::Digit4);
    t.in.type("$");
    t.frame();
    EXPECT_EQ(t.g.ClientController.TextEntryText, "Al$");
}

// The address limit is the dialog's own: a 253-character host with a colon and a port.
TEST(InputLayers, TypedTextIsCutToThePromptsLimitEveryFrame) {
    struct Case {
        const char* purpose;
        size_t limit;
    };
    // The two addresses allow 253 + 1 + 5 = 259 characters: the host, the colon and a port of up
    // to five digits.
    const Case cases[] = {
        {"HostName", 24}, {"GalaxyName", 24}, {"JoinNewAddress", 259}, {"PrivatePairAddress", 259}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.purpose);
        InputGame t;
        textEntryOpen(t.g, k.purpose, "", "");
        // Typed faster than frames: a burst in one frame, then more in the next.
        t.in.type(std::string(k.limit - 2, 'a'));
        t.in.type("\xC3\xA9\xC3\xA9\xC3\xA9");  // three two-byte characters
        t.frame();
        t.in.type("zzz");
        t.frame();
        // The limit counts characters, not bytes. For 24, the 22 letters leave room for two of the
        // three accented ones, which makes 24 characters in 26 bytes. The "zzz" of the second
        // frame finds the text full and is dropped.
        const std::string want = std::string(k.limit - 2, 'a') + "\xC3\xA9\xC3\xA9";
        EXPECT_EQ(t.g.ClientController.TextEntryText, want);
        // The platform's own typed text is cut as well, so no surplus is left there to come back
        // in a later frame.
        EXPECT_EQ(t.g.platform.input().typedText(), want);
    }
}

TEST(InputLayers, TheSignInDialogTakesItsFieldsLimitAndItsKeys) {
    InputGame t;
    ASSERT_TRUE(scr_AccountLoginOpen(t.g, "AccountMenu"));
    obj_ClientController& c = t.g.ClientController;
    t.in.type(std::string(40, 'u'));
    t.frame();
    EXPECT_EQ(c.AccountLoginUsername, std::string(32, 'u'));
    t.clear();
    t.in.press(Key::Tab);
    t.frame();
    // The text is handed over before the field changes. In the other order the 32 characters of
    // the name would be taken for the password.
    EXPECT_EQ(t.log(), (Lines{"login:Text 32 0", "login:ToggleField"}));
    // Stops the test here on failure, since the typing below has to land in the password field.
    ASSERT_EQ(c.AccountLoginField, 1);
    t.in.type(std::string(140, 'p'));
    t.frame();
    EXPECT_EQ(c.AccountLoginPassword, std::string(128, 'p'));
    t.clear();
    // Alt+Enter is the window's key, never a submit.
    t.in.hold(Key::Alt);
    t.in.press(Key::Enter);
    t.frame();
    EXPECT_EQ(t.log(), Lines{});
    // A held key stays down over later frames, so Alt is let go before Esc is tried alone.
    t.in.hold(Key::Alt, false);
    t.in.press(Key::Esc);
    t.frame();
    EXPECT_EQ(t.log().back(), "login:Cancel");
    EXPECT_FALSE(c.AccountLoginOpen);
}

TEST(InputLayers, TheTextPromptConfirmsOnEnterAndCancelsOnEsc) {
    InputGame t;
    textEntryOpen(t.g, "GalaxyName", "", "");
    // Enter sends the confirmation even for an empty name, and the prompt stays open: the Esc of
    // the next frame still reaches it.
    t.in.press(Key::Enter);
    t.frame();
    EXPECT_EQ(t.log(), Lines{"text:Confirm"});
    t.clear();
    // When both keys come in one frame, Esc wins and Enter is ignored.
    t.in.press(Key::Esc);
    t.in.press(Key::Enter);
    t.frame();
    EXPECT_EQ(t.log(), Lines{"text:Cancel"});
}

// Esc backs out of the development screens one step, and only while their switch is on.
TEST(InputLayers, EscBacksOutOfTheTestToolsOnlyWithTheSwitchOn) {
    struct Case {
        bool available, diagnostics;
        Lines expected;
    };
    for (const Case& c : {Case{true, false, {"TestToolsCancel"}},
                          Case{true, true, {"NetworkDiagnosticsBack"}}, Case{false, true, {}}}) {
        InputGame t;
        t.g.global.TestToolsAvailable = c.available;
        t.g.ServerController.TestToolsOpen = !c.diagnostics;
        t.g.ServerController.NetworkDiagnosticsOpen = c.diagnostics;
        t.in.press(Key::Esc);
        t.frame();
        Lines got;
        // Keeps just the two commands under test, because Esc may fall through to something else
        // when the switch is off.
        for (const std::string& l : t.log())
            if (l == "TestToolsCancel" || l == "NetworkDiagnosticsBack") got.push_back(l);
        EXPECT_EQ(got, c.expected) << c.available << c.diagnostics;
    }
}

TEST(InputLayers, TheTutorialAndTheGalaxyHelpTakeTheirKeysAndTaps) {
    struct Case {
        const char* name;
        void (*act)(ScriptedInput&);
        Lines expected;
    };
    // A bare TutorialSetDismissMode carries value 0, for this tip alone; 1 stands for all tips.
    // With the geometry set below, the choice row spans y 400 to 434 and the dismiss button x 400
    // to 520 and y 450 to 482, so the clicks at y 410 and at (450, 460) fall inside them.
    const Case cases[] = {
        {"Esc dismisses", [](ScriptedInput& in) { in.press(Key::Esc); }, {"TutorialDismiss"}},
        {"pad face 2 dismisses",
         [](ScriptedInput& in) { in.padPress(2, PadButton::Face2); },
         {"TutorialDismiss"}},
        {"Enter confirms", [](ScriptedInput& in) { in.press(Key::Enter); }, {"TutorialConfirm"}},
        {"Right picks all tips",
         [](ScriptedInput& in) { in.press(Key::Right); },
         {"TutorialSetDismissMode 1 0"}},
        {"this tip's box",
         [](ScriptedInput& in) { in.click(120, 410); },
         {"TutorialSetDismissMode"}},
        {"all tips' box",
         [](ScriptedInput& in) { in.click(260, 410); },
         {"TutorialSetDismissMode 1 0"}},
        {"between the boxes", [](ScriptedInput& in) { in.click(230, 410); }, {}},
        {"the dismiss button", [](ScriptedInput& in) { in.click(450, 460); }, {"TutorialConfirm"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InputGame t;
        t.screen = [](Game& g) {
            obj_UIController& ui = g.UIController;
            ui.TutorialOpen = true;
            ui.TutorialPanelX = 100;
            ui.TutorialChoiceY = 400;
            ui.TutorialChoiceHeight = 34;
            ui.TutorialChoiceWidth = 100;
            ui.TutorialButtonX = 400;
            ui.TutorialButtonY = 450;
            ui.TutorialButtonWidth = 120;
            ui.TutorialDismissHeight = 32;
        };
        // Pad 2 is set up in every case, though just one case presses a button on it; the keyboard
        // and the pointer must work beside it.
        t.in.gamepad(2, true);
        k.act(t.in);
        t.frame();
        EXPECT_EQ(t.log(), k.expected);
    }
    InputGame t;
    t.g.UIController.GalaxyOptionsHelpOpen = true;
    // No button is listed here, so it is the tap itself that closes the help.
    t.in.click(10, 600);
    t.frame();
    EXPECT_EQ(t.log(), Lines{"CloseGalaxyOptionsHelp"});
}

TEST(InputLayers, TheVictoryAndPairingPanelsTakeTheirKeys) {
    struct Case {
        const char* name;
        void (*setUp)(Game&);
        void (*act)(ScriptedInput&);
        Lines expected;
    };
    auto victory = [](Game& g) { g.ClientController.VictoryOpen = true; };
    auto pairing = [](Game& g) { g.ServerController.PrivatePairPanel = true; };
    // Where two keys share a frame, one command goes out: Enter comes before Esc on the victory
    // panel, and on the pairing panel Esc comes before Right and Right before Enter.
    const Case cases[] = {
        {"victory: Enter shows the final report",
         victory,
         [](ScriptedInput& in) {
             in.press(Key::Enter);
             in.press(Key::Esc);
         },
         {"VictoryFinalReport"}},
        {"victory: Esc leaves",
         victory,
         [](ScriptedInput& in) { in.press(Key::Esc); },
         {"VictoryMainMenu"}},
        {"victory: the map's keys are swallowed",
         victory,
         [](ScriptedInput& in) { in.press(Key::M); },
         {}},
        {"pairing: Esc closes first",
         pairing,
         [](ScriptedInput& in) {
             in.press(Key::Esc);
             in.press(Key::Right);
         },
         {"PrivatePairClose"}},
        {"pairing: Right picks the next seat",
         pairing,
         [](ScriptedInput& in) {
             in.press(Key::Right);
             in.press(Key::Enter);
         },
         {"PrivatePairNext"}},
        {"pairing: Enter issues",
         pairing,
         [](ScriptedInput& in) { in.press(Key::Enter); },
         {"PrivatePairIssue"}},
        {"pairing: its buttons run with value 0",
         pairing,
         [](ScriptedInput& in) { in.click(800, 290); },
         {"PrivateRecoveryIssue"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InputGame t;
        // Both buttons cover the same spot and "Test" is first in the list, yet the pairing panel
        // passes it over for its own. The 4 is not sent on: a logged line without numbers means
        // that value and extra are both 0.
        t.buttons = {{"Test", 0, 760, 280, 200}, {"PrivateRecoveryIssue", 4, 760, 280, 200}};
        t.screen = [&k](Game& g) { k.setUp(g); };
        k.act(t.in);
        t.frame();
        EXPECT_EQ(t.log(), k.expected);
    }
}

TEST(InputLayers, TheSeatApprovalTakesEscAndOnlyItsOwnButtons) {
    InputGame t;
    obj_ServerController& s = t.g.ServerController;
    s.NetworkMode = 1;
    PrivateSeatRequest r;
    r.approval = true;
    // Esc has no button to take a value from, so the 7 it sends comes from this request. The
    // decline button carries the same number, which makes the two logged lines equal.
    r.challenge.connection = 7;
    r.expires_ms = 60000;
    s.PrivateSeatRequests.push_back(r);
    t.buttons = {{"Test", 0, 760, 280, 200}, {"DeclinePrivateSeat", 7, 760, 280, 200}};
    t.in.click(800, 290);
    t.frame();
    t.in.press(Key::Esc);
    t.frame();
    // The A key held when the prompt appears neither approves nor lets a tap through.
    t.in.hold(Key::A);
    t.in.click(800, 290);
    t.frame();
    // The log covers all three frames: one line from the click, one from Esc, and nothing from the
    // click made while A is held.
    EXPECT_EQ(t.log(), (Lines{"DeclinePrivateSeat 7 0", "DeclinePrivateSeat 7 0"}));
}

}  // namespace
