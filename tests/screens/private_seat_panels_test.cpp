/*
 * Checks which of the two private seat panels a frame shows, and the exact texts drawn for it. The
 * tests fill the state and add the buttons by hand, run a frame, then compare the exit it reports
 * with the texts in the drawing log. A waiting claim takes precedence over an open pairing panel
 * until it expires. Claims and displayed codes both end at a time on the platform's run clock, so
 * their limits are set relative to its current reading. One test runs the application's whole draw
 * instead, to see when it marks the prompt as drawn.
 */
#include "screens/dialogs/private_seat_panels.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "screens_fixture.h"
#include "storage/private_seat_state.h"

namespace {

// A plain host with a first-device claim waiting for its player's decision.
void waitingClaim(ScreensGame& t) {
    t.s().NetworkMode = 1;
    PrivateSeatRequest r;
    r.socket = 12;
    r.approval = true;
    r.first_device = true;
    // The key is 16 + 112 = 128 characters long. The prompt shows only the first 12, so the varied
    // start makes a wrong cut visible.
    r.key = std::string("0123456789abcdef") + std::string(112, 'e');
    r.label = "Ann";
    r.galaxy = "Andromeda";
    // The two decision buttons carry this same number as their value, which ties them to this
    // claim.
    r.challenge.connection = 41;
    // The limit is an absolute clock reading, so a test ends the claim by moving the clock on by
    // 60000.
    r.expires_ms = t.g.platform.clock().runMs() + 60000;
    t.s().PrivateSeatRequests.push_back(r);
}

// Adds the pairing panel's buttons in the order in which the expected texts list them, two columns
// at x 370 and 644 on rows 328 and 392.
void pairingButtons(ScreensGame& t) {
    uiButtonAdd(t.ui(), "PrivatePairNext", "Next seat", 0, 370, 328, 266);
    uiButtonAdd(t.ui(), "PrivatePairIssue", "Generate device code", 0, 644, 328, 266);
    uiButtonAdd(t.ui(), "PrivateRecoveryIssue", "Generate recovery code", 0, 370, 392, 266);
    uiButtonAdd(t.ui(), "PrivatePairClose", "Back [Esc]", 0, 644, 392, 266);
}

TEST(PrivateSeatPanels, AWaitingClaimHidesThePairingPanelAndShowsOnlyItsTwoButtons) {
    ScreensGame t;
    t.inPlay();
    waitingClaim(t);
    // Both panels now have reason to show, and the pairing buttons are in the list as well, so the
    // frame has to choose between them and leave the losing panel's buttons undrawn.
    t.s().PrivatePairPanel = true;
    pairingButtons(t);
    uiButtonAdd(t.ui(), "ApprovePrivateSeat", "Approve device [A]", 41, 370, 360, 266);
    uiButtonAdd(t.ui(), "DeclinePrivateSeat", "Decline [Esc]", 41, 644, 360, 266);
    // One plate starts out visible, so that the check at the end of the frame proves the prompt
    // clears them.
    t.ui().UIPlateVisibleAR[6] = true;

    const GuiFrameReport r = t.frame();
    EXPECT_EQ(r.exit, "SeatApproval");
    EXPECT_TRUE(r.approvalPromptDrawn);
    // The whole list is compared, so a leftover pairing label or a changed order fails as well.
    EXPECT_EQ(t.texts(), (std::vector<std::string>{
                             "First device for Ann in Andromeda",
                             "Compare device code 0123456789ab with the player.",
                             "Approve device [A]",
                             "Decline [Esc]",
                         }));
    // The veil is the first thing drawn, over the whole window.
    ASSERT_FALSE(t.d.log.empty());
    EXPECT_EQ(t.d.log.front(), "fill 0,0 1280,720 #000000 a0.82");
    for (bool shown : t.ui().UIPlateVisibleAR) EXPECT_FALSE(shown);

    // Once the claim lapses, the pairing panel shows again.
    t.t->platform.clock_.advanceMs(60000);
    // The clock has now reached expires_ms, and the claim counts as over at that reading, not one
    // tick later. It was never answered or taken out of the list by the test.
    EXPECT_EQ(t.frame().exit, "PairingPanel");
}

TEST(PrivateSeatPanels, TheApplicationsDrawLetsTheHostAskBeforeTrustingANewDevice) {
    ScreensGame t;
    // The flag starts false, so it turns true only through a draw. The test adds no claim: the
    // flag tells that this draw would show a prompt, not that one is waiting.
    EXPECT_FALSE(t.s().PrivateSeatPromptDrawn);
    // A frame that a whole-window view owns shows no prompt, so it promises none.
    t.g.global.StartupPresentationPhase = 1;
    scr_ApplicationDraw(t.g);
    EXPECT_FALSE(t.s().PrivateSeatPromptDrawn);
    t.g.global.StartupPresentationPhase = 2;
    scr_ApplicationDraw(t.g);
    EXPECT_TRUE(t.s().PrivateSeatPromptDrawn);
}

TEST(PrivateSeatPanels, PairingPanelSeatLineCodeAndHint) {
    struct Case {
        const char* name;
        // Chooses between a seat held in a directory entry, with its own player and galaxy name,
        // and a seat of the local roster.
        bool directorySeat;
        // With the same SeatHigh of 3, a low part of 0 gives the lobby hint and 8 the campaign
        // hint.
        int64_t seatLow;
        bool recovery;
        const char* seatLine;
        const char* codeLine;
        const char* hint;
    };
    const Case cases[] = {
        {"roster seat", false, 0, false, "Device pairing for Bo", "Device code: QX7-41",
         "Share privately. The first device must disconnect."},
        {"recovery", false, 0, true, "Device pairing for Bo", "Recovery code: QX7-41",
         "Share privately. Recovery revokes all earlier devices."},
        {"directory lobby seat", true, 0, false, "Device pairing for Cy in Vela",
         "Device code: QX7-41", "Share privately. The new device can rejoin this lobby seat."},
        {"directory campaign seat", true, 8, false, "Device pairing for Cy in Vela",
         "Device code: QX7-41", "Share privately. The first device must disconnect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreensGame t;
        t.s().NetworkMode = 1;
        t.s().PrivatePairPanel = true;
        // The roster name is set for the directory cases too, so their "Cy in Vela" shows that the
        // directory seat goes before the roster.
        t.s().PlayerNameAR[1] = "Bo";
        t.s().PrivatePairSeat = 1;
        if (c.directorySeat) {
            PrivateDirectoryCodeSeatRef seat;
            seat.Player = "Cy";
            seat.Galaxy = "Vela";
            seat.SeatHigh = 3;
            seat.SeatLow = c.seatLow;
            t.s().PrivateDirectoryCodeSeat = seat;
        }
        t.s().PrivatePairDisplay = "QX7-41";
        t.s().PrivatePairDisplayRecovery = c.recovery;
        // The code is shown only while the clock is below this reading, so 1000 leaves room for
        // the frame.
        t.s().PrivatePairDisplayUntil = t.g.platform.clock().runMs() + 1000;
        pairingButtons(t);
        const GuiFrameReport r = t.frame();
        EXPECT_EQ(r.exit, "PairingPanel");
        EXPECT_EQ(t.texts(), (std::vector<std::string>{c.seatLine, c.codeLine, c.hint, "Next seat",
                                                       "Generate device code",
                                                       "Generate recovery code", "Back [Esc]"}));
    }

    // Without a selected seat, and once the code's time is over, only the seat line is left.
    ScreensGame t;
    t.s().NetworkMode = 1;
    t.s().PrivatePairPanel = true;
    t.s().PrivatePairDisplay = "QX7-41";
    // The end equals the present reading, which already counts as over: the code must not appear
    // in the list below. No buttons are added here, so the seat line stands alone.
    t.s().PrivatePairDisplayUntil = t.g.platform.clock().runMs();
    t.frame();
    EXPECT_EQ(t.texts(), (std::vector<std::string>{"No seats with an approved device."}));
}

}  // namespace
