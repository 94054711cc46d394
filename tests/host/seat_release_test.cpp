/*
 * Checks the handover of a human seat to an NPC along three routes: the release job run directly,
 * a peer's message 40 answered by message 41, and the host's own client commands. Each route ends
 * in the same server state: the seat's identity kind drops to 0 and a release record is kept.
 * Where nothing may change, the tests compare checkpoint text or look at the seat's fields.
 * Network and client requests start a server-work job, so those tests must step or settle it
 * before reading the result.
 */
#include "host/seat_release.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/client_command.h"
#include "host/plain_host_game.h"
#include "host/server_work.h"
#include "host/submission_queue.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"

namespace {

// Seat 2 is index 1 in the server's arrays, because seat numbers start at 1. The last three
// arguments are the identity the seat must hold; changing 101 to 102 is enough for a refusal.
Resumable<bool> releaseSeat2(Game& g, int turn) {
    const obj_ServerController& s = g.ServerController;
    return scr_ServerReleaseControl(g, 2, s.CampaignIDHigh, s.CampaignIDLow, turn, 1, 46000, 101);
}

// Saves the live state first and then reads the file back, so the text shows what is in memory
// now, not what an earlier step left on disk. A second call in the same round writes to the same
// path, so callers keep the first string for comparison.
std::string checkpoint(PlainHostGame& h) {
    EXPECT_TRUE(scr_SaveMaster(h.g, kMasterBeginningState).run());
    return h.platform.files()
        .readAll(saveMasterPath(h.s.CampaignRoot, h.w.TurnNumber, kMasterBeginningState))
        .value_or("");
}

}  // namespace

TEST(SeatRelease, ReleasesOnceAndARepeatChangesNothing) {
    PlainHostGame h;
    h.s.ConnectedAR[1] = true;
    ASSERT_TRUE(releaseSeat2(h.g, 1).run());
    EXPECT_EQ(h.s.PlayerControlReleaseAR[1], "1|1|46000|101");
    EXPECT_EQ(h.s.PlayerIdentityKindAR[1], 0);
    EXPECT_FALSE(h.s.TurnPlayerAR[1]);
    EXPECT_FALSE(h.s.ConnectedAR[1]);
    EXPECT_EQ(h.s.HumanPlayerCount, 2);
    const std::string after = checkpoint(h);
    EXPECT_NE(after.find("CONTROLRELEASE"), std::string::npos);

    // The repeat succeeds although the seat is already an NPC's, and the count stays at 2 instead
    // of dropping to 1.
    EXPECT_TRUE(releaseSeat2(h.g, 1).run());
    EXPECT_EQ(checkpoint(h), after);
    EXPECT_EQ(h.s.HumanPlayerCount, 2);
    // Another round names no release that was made.
    EXPECT_FALSE(releaseSeat2(h.g, 2).run());
}

TEST(SeatRelease, Refusals) {
    PlainHostGame h;
    // Another identity, another round, another campaign.
    EXPECT_FALSE(
        scr_ServerReleaseControl(h.g, 2, h.s.CampaignIDHigh, h.s.CampaignIDLow, 1, 1, 46000, 102)
            .run());
    EXPECT_FALSE(releaseSeat2(h.g, 2).run());
    EXPECT_FALSE(scr_ServerReleaseControl(h.g, 2, h.s.CampaignIDHigh, 78, 1, 1, 46000, 101).run());
    // Once this round's orders are committed.
    EXPECT_TRUE(scr_SaveMaster(h.g, kMasterOrdersAddendum).run());
    // The same arguments succeed in the test above; here the saved orders addendum closes the
    // round to releases.
    EXPECT_FALSE(releaseSeat2(h.g, 1).run());
    EXPECT_EQ(h.s.PlayerIdentityKindAR[1], 1);
    EXPECT_TRUE(h.s.PlayerControlReleaseAR[1].empty());
}

TEST(SeatRelease, AnUnwritableCheckpointPutsEverythingBack) {
    PlainHostGame h;
    h.s.ConnectedAR[1] = true;
    h.s.SubmittedAR[1] = true;
    // Taken before the failure is armed, since this helper has to write a file itself.
    const std::string before = checkpoint(h);
    h.platform.files_.failReplaceStepAlways(FileStep::OpenTemp);
    EXPECT_FALSE(releaseSeat2(h.g, 1).run());
    // Cleared first because the comparison below saves again. It therefore checks the state put
    // back in memory.
    h.platform.files_.clearFailures();
    EXPECT_EQ(checkpoint(h), before);
    EXPECT_TRUE(h.s.ConnectedAR[1]);
    EXPECT_TRUE(h.s.SubmittedAR[1]);
    EXPECT_TRUE(h.s.TurnPlayerAR[1]);
    EXPECT_EQ(h.s.HumanPlayerCount, 3);
}

TEST(SeatRelease, APeerReleasesOnlyItsOwnSeatAndHearsTheAnswer) {
    PlainHostGame h;
    h.seatPeer(1, 9);
    // The message carries the campaign and round but no seat number; the seat follows from the
    // connection it arrives on.
    h.receive(9, message(40, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 1}));
    // Runs as a job over frames.
    for (int i = 0; i < 100 && scr_ServerWorkActive(h.g); ++i) scr_ServerWorkStep(h.g);
    const auto* answer = h.lastTo(9, 41);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->u32(24), 1u);
    EXPECT_EQ(h.s.PlayerIdentityKindAR[1], 0);

    // The former owner asks again and is told it happened; seat 3 cannot be released from here.
    h.clearSent();
    h.receive(9, message(40, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 1}));
    // The bound turns a job that never finishes into a failed check instead of a hang.
    for (int i = 0; i < 100 && scr_ServerWorkActive(h.g); ++i) scr_ServerWorkStep(h.g);
    ASSERT_NE(h.lastTo(9, 41), nullptr);
    EXPECT_EQ(h.lastTo(9, 41)->u32(24), 1u);
    h.receive(11, message(40, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 1}));
    EXPECT_FALSE(scr_ServerWorkActive(h.g));
    EXPECT_EQ(h.s.PlayerIdentityKindAR[2], 1);
    // A connection in seat 3's slot that is not bound to seat 3 is ignored too.
    h.seatPeer(2, 12);
    // Breaks the match between connection 12 and the seat's stored peer identity, so holding the
    // slot alone is not enough.
    h.s.PeerOpaqueLowAR[2] = 99;
    h.receive(12, message(40, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 1}));
    EXPECT_FALSE(scr_ServerWorkActive(h.g));
    EXPECT_EQ(h.s.PlayerIdentityKindAR[2], 1);
    EXPECT_EQ(h.lastTo(12, 41), nullptr);
}

TEST(SeatRelease, WhileItRunsOtherSeatsWithdrawalsAndOrdersWait) {
    PlainHostGame h;
    h.seatPeer(1, 9);
    h.seatPeer(2, 10);
    h.receive(9, message(40, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 1}));
    // Without a running job, the silence checked below would prove nothing about waiting.
    ASSERT_TRUE(scr_ServerWorkActive(h.g));
    h.receive(10, message(13, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 1}));
    h.receive(10, message(2, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 1, 0}));
    EXPECT_TRUE(h.typesTo(10).empty());
    EXPECT_FALSE(h.s.SubmittedAR[2]);
    h.settle();
    // Afterwards the waiting messages are taken in, as the next network step does: the
    // withdrawal finds nothing submitted, then the orders go in.
    EXPECT_TRUE(hostQueuedSubmissionStep(h.g));
    ASSERT_NE(h.lastTo(10, 14), nullptr);
    EXPECT_EQ(h.lastTo(10, 14)->u32(12), 0u);
    // The orders need a second settle, as they are only taken in after the release has finished.
    h.settle();
    EXPECT_TRUE(h.s.SubmittedAR[2]);
    for (uint32_t type : h.typesTo(10)) EXPECT_NE(type, 4u);
}

// The host's own seat: the client's withdrawal starts the host's release job, whose finish
// tells the client.
TEST(SeatRelease, TheHostsOwnSeatIsReleasedByItsJob) {
    PlainHostGame h;
    h.s.NetworkMode = 1;
    h.s.HostPlayerSlot = 0;
    h.c.SessionPhase = 1;
    h.c.LocalPlayerID = 1;
    // The client's campaign and round must equal the server's, as a release naming others is
    // refused.
    h.c.CampaignIDHigh = h.s.CampaignIDHigh;
    h.c.CampaignIDLow = h.s.CampaignIDLow;
    h.c.TurnNumber = h.w.TurnNumber;
    scr_ClientCommand(h.g, "WithdrawControl");
    scr_ClientCommand(h.g, "ConfirmWithdrawControl");
    ASSERT_TRUE(h.c.ControlReleasePending);
    ASSERT_TRUE(h.g.global.ServerWorkJob.active);
    for (int i = 0; i < 1000 && h.g.global.ServerWorkJob.active; ++i) scr_ServerWorkStep(h.g);
    EXPECT_FALSE(h.c.ControlReleasePending);
    EXPECT_EQ(h.s.PlayerControlReleaseAR[0], "1|1|46000|100");
    // Player IDs start at 1, so 0 means this client no longer holds a seat.
    EXPECT_EQ(h.c.LocalPlayerID, 0);
    EXPECT_EQ(h.c.OrderStatus,
              "Control transferred to an NPC. This computer must stay open to continue hosting.");
}
