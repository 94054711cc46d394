/*
 * Follows a player's request to hand control to an NPC, from the confirmation to its end by
 * answer, time-out or host job. The request lives in the controller's ControlRelease fields:
 * pending while an answer is awaited, uncertain when the outcome is not known. A remote client
 * waits for a message from its host, while a host's own seat goes through a job seam and a finish
 * call. Tests enter by verbs or by setting the pending state directly, and move a test clock by
 * hand.
 */
#include "client/control_release.h"

#include "client/client_command.h"
#include "client_fixture.h"
#include "host/network_step.h"
#include "net/packet_header.h"
#include "net/release_control_message.h"

namespace {

struct ReleaseTest : ClientTest {
    std::vector<std::string> forwarded;
    ReleaseTest() {
        EXPECT_TRUE(apply(golden));
        // Records the verbs that get past the client's own handling and claims them by returning
        // true. An empty list therefore shows that a verb was held back, and RestartGame in it
        // shows that the client left its galaxy.
        c.Seams.VerbOwners = {[this](Game&, const std::string& v, double) {
            forwarded.push_back(v);
            return true;
        }};
    }
    // A connected client whose send always fails (no real socket): the request then ends.
    void connected() {
        s.NetworkMode = 2;
        s.ClientConnectionReady = s.ClientRegistrationConfirmed = true;
        s.ClientSocket = 5;
    }
    // Turns a release request into a reply by changing its type at offset 8 and putting the
    // accepted word at offset 24, which makes 28 bytes in all. Campaign and round lie before that,
    // so pending() must run first for them to match.
    std::vector<uint8_t> answer(uint32_t round, uint32_t accepted, size_t size = 28) {
        std::vector<uint8_t> b =
            releaseControlBytes(1, c.ControlReleaseHigh, c.ControlReleaseLow, round);
        b.resize(size, 0);
        writeU32LE(b.data() + 8, kMessageReleaseControlResult);
        // Skipped for shorter sizes, where a four-byte write at offset 24 would run past the end.
        if (size >= 28) writeU32LE(b.data() + 24, accepted);
        return b;
    }
    // Sets up a request as if it had just been sent, for the mirror's current campaign and turn,
    // without going through the verbs.
    void pending() {
        c.ControlReleasePending = c.ControlReleaseUncertain = true;
        c.ControlReleaseHigh = c.CampaignIDHigh;
        c.ControlReleaseLow = c.CampaignIDLow;
        c.ControlReleaseTurn = c.TurnNumber;
        c.ControlReleaseStartedMS = platform.clock_.runMs();
    }
};

TEST_F(ReleaseTest, ConfirmNeedsTheConfirmationAndAHost) {
    // The confirmation screen has not been opened yet, so this verb alone must not start anything.
    scr_ClientCommand(g, "ConfirmWithdrawControl");
    EXPECT_FALSE(c.ControlReleasePending);
    scr_ClientCommand(g, "WithdrawControl");
    EXPECT_EQ(g.UIController.ReaderKind, kReaderReleaseConfirm);
    s.NetworkMode = 0;
    scr_ClientCommand(g, "ConfirmWithdrawControl");
    EXPECT_EQ(c.ControlReleaseStatus, "Connect through Resume before withdrawing control.");
    EXPECT_FALSE(c.ControlReleasePending);
    // A connected client whose send fails ends refused and stays unconfirmed.
    connected();
    scr_ClientCommand(g, "ConfirmWithdrawControl");
    EXPECT_FALSE(c.ControlReleasePending);
    EXPECT_TRUE(c.ControlReleaseUncertain);
    EXPECT_EQ(c.OrderStatus,
              "Control transfer was not confirmed. Resume this Galaxy to check before retrying.");
    // Only the next snapshot clears the unconfirmed state; meanwhile RestartGame passes.
    scr_ClientCommand(g, "RestartGame");
    EXPECT_EQ(forwarded, (std::vector<std::string>{"RestartGame"}));
    ASSERT_TRUE(apply(golden));
    EXPECT_FALSE(c.ControlReleaseUncertain);
}

TEST_F(ReleaseTest, HostsOwnSeatRunsTheHostJobOrIsRefused) {
    s.NetworkMode = 1;
    s.HostPlayerSlot = 0;
    int started = 0;
    // Takes the place of the host job. Returning true reports that it started, and the request
    // then stays pending until the test calls the finish function itself.
    c.Seams.BeginLocalRelease = [&](Game&, int player, uint32_t, uint32_t, int round, int, uint32_t,
                                    uint32_t) {
        EXPECT_EQ(player, 1);
        EXPECT_EQ(round, 3);
        ++started;
        return true;
    };
    scr_ClientCommand(g, "WithdrawControl");
    scr_ClientCommand(g, "ConfirmWithdrawControl");
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(c.ControlReleasePending);
    scr_ClientCommand(g, "CancelWithdrawControl");  // a pending request cannot be cancelled
    EXPECT_EQ(g.UIController.ReaderKind, kReaderReleaseConfirm);
    scr_ClientCommand(g, "RestartGame");
    // RestartGame is held back while the request is pending. Once a request has ended unconfirmed
    // it is let through again.
    EXPECT_TRUE(forwarded.empty());
    // No time-out for the host's own seat; its job reports.
    platform.clock_.advanceMs(60000);
    scr_ClientReleaseControlStep(g);
    EXPECT_TRUE(c.ControlReleasePending);
    scr_ClientReleaseControlFinish(g, true);
    // Zero means that this computer no longer plays a seat.
    EXPECT_EQ(c.LocalPlayerID, 0);
    EXPECT_EQ(c.OrderStatus,
              "Control transferred to an NPC. This computer must stay open to continue hosting.");
    EXPECT_TRUE(forwarded.empty());  // the host stays in its galaxy
}

TEST_F(ReleaseTest, AnswerMustMatchInSizeAndRound) {
    connected();
    pending();
    // One byte short, one byte long, and a correct size for round 2 while the request is for round
    // 3.
    for (const std::vector<uint8_t>& bad : {answer(3, 1, 27), answer(3, 1, 29), answer(2, 1)}) {
        clientOnReleaseControlResult(g, 5, bad.data(), bad.size());
        EXPECT_TRUE(c.ControlReleasePending);
        EXPECT_EQ(c.LocalPlayerID, 1);
    }
    const std::vector<uint8_t> good = answer(3, 1);
    clientOnReleaseControlResult(g, 6, good.data(), good.size());  // not the host's socket
    EXPECT_TRUE(c.ControlReleasePending);
    const std::vector<uint8_t> refused = answer(3, 2);
    clientOnReleaseControlResult(g, 5, refused.data(), refused.size());
    EXPECT_FALSE(c.ControlReleasePending);
    // An accepted word of 2 is a definite refusal, so the uncertain state is cleared too, unlike
    // after a time-out.
    EXPECT_FALSE(c.ControlReleaseUncertain);
    EXPECT_EQ(c.LocalPlayerID, 1);

    // Starts a second request with the same campaign and turn, so the answer built earlier still
    // matches it.
    pending();
    clientOnReleaseControlResult(g, 5, good.data(), good.size());
    EXPECT_EQ(c.LocalPlayerID, 0);
    EXPECT_EQ(forwarded, (std::vector<std::string>{"RestartGame"}));
}

TEST_F(ReleaseTest, RemoteRequestTimesOutAfterThirtySeconds) {
    connected();
    pending();
    // pending() sets this flag, so it is cleared here to show that the time-out itself raises it.
    c.ControlReleaseUncertain = false;
    platform.clock_.advanceMs(29999);
    scr_ClientReleaseControlStep(g);
    EXPECT_TRUE(c.ControlReleasePending);
    // Brings the wait to exactly 30000 ms, at which point the request already expires.
    platform.clock_.advanceMs(1);
    scr_ClientReleaseControlStep(g);
    EXPECT_FALSE(c.ControlReleasePending);
    EXPECT_TRUE(c.ControlReleaseUncertain);
}

TEST_F(ReleaseTest, TheNetworkStepRunsTheTimeOut) {
    connected();
    pending();
    platform.clock_.advanceMs(30000);
    // The same time-out reached through the regular network step, with no direct call to the
    // release step.
    scr_NetworkStep(g);
    EXPECT_FALSE(c.ControlReleasePending);
    EXPECT_TRUE(c.ControlReleaseUncertain);
}

TEST(ReleaseMessage, Layout) {
    const std::vector<uint8_t> b = releaseControlBytes(2000004, 20000, 7, 3);
    ASSERT_EQ(b.size(), kReleaseControlSize);
    EXPECT_TRUE(packetHeaderIs(b.data(), b.size(), kMessageReleaseControl));
    // The campaign starts right after the 12-byte header, and its low half at 16 puts the round at
    // 20.
    EXPECT_EQ(readU32LE(b.data() + 12), 20000u);
    EXPECT_EQ(readU32LE(b.data() + 20), 3u);
}

}  // namespace
