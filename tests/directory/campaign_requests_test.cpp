// Orders, withdrawals and seat releases against a stored campaign: each runs as a job that
// loads the campaign, acts for the request's seat and unloads, and is answered (9, 14, 41)
// only while the sender's connection is the one that asked.
#include <gtest/gtest.h>

#include "host/network_lifecycle.h"
#include "storage/campaign_probe.h"
#include "stored_campaign.h"

namespace {

constexpr uint32_t kOrders = 2, kSubmissionResult = 9, kUndo = 13, kUndoResult = 14, kRelease = 40,
                   kReleaseResult = 41;

struct Requests : StoredCampaign {
    std::vector<uint8_t> pass(int turn = 1) const {
        return message(kOrders, {high, low, uint32_t(turn), 0});
    }
    std::vector<uint8_t> request(uint32_t type, int turn = 1) const {
        return message(type, {high, low, uint32_t(turn)});
    }
    void expectUnloaded() {
        EXPECT_EQ(s.SessionPhase, 0);
        EXPECT_FALSE(s.LoadedCampaign);
        EXPECT_EQ(s.CampaignIDHigh, 0u);
        EXPECT_FALSE(s.NPCBackgroundProcessing);
        EXPECT_FALSE(s.InboxImportMode);
    }
};

TEST_F(Requests, OrdersAreStoredOncePerSeatAndRoundAndWithdrawnUntilTheAddendum) {
    d.deliver(10, pass());
    EXPECT_TRUE(d.sentTo(10, kSubmissionResult).empty()) << "queued, not handled on the spot";
    serve();
    EXPECT_EQ(lastField(10, kSubmissionResult, 12), 1);
    EXPECT_TRUE(fs.exists(inbox(ann)));
    expectUnloaded();

    // An existing submission file refuses the second.
    d.deliver(10, pass());
    serve();
    EXPECT_EQ(d.sentTo(10, kSubmissionResult).size(), 2u);
    EXPECT_EQ(lastField(10, kSubmissionResult, 12), 0);

    d.deliver(10, request(kUndo));
    serve();
    EXPECT_EQ(lastField(10, kUndoResult, 12), 1);
    EXPECT_FALSE(fs.exists(inbox(ann)));
    expectUnloaded();
    d.deliver(10, request(kUndo));
    serve();
    EXPECT_EQ(lastField(10, kUndoResult, 12), 0) << "nothing left to withdraw";

    // Once the round's orders are committed, a withdrawal is refused and the file stays.
    d.deliver(10, pass());
    serve();
    ASSERT_TRUE(fs.exists(inbox(ann)));
    ASSERT_TRUE(fs.writeAll(folder() + "/Host/Turn1/Master_OrdersAddendum.hxl", "x"));
    d.deliver(10, request(kUndo));
    serve();
    EXPECT_EQ(d.sentTo(10, kUndoResult).size(), 3u);
    EXPECT_EQ(lastField(10, kUndoResult, 12), 0);
    EXPECT_TRUE(fs.exists(inbox(ann)));
}

TEST_F(Requests, RequestsAreServedInFilingOrderAndStaleOnesRefused) {
    d.deliver(11, pass());
    d.deliver(10, pass());
    serve();
    std::vector<int> order;
    for (const auto& m : d.platform.net.sent)
        if (m.type() == kSubmissionResult) order.push_back(m.socket);
    EXPECT_EQ(order, (std::vector<int>{11, 10}));
    EXPECT_EQ(lastField(10, kSubmissionResult, 12), 1);
    EXPECT_EQ(lastField(11, kSubmissionResult, 12), 1);

    // Withdrawal of Ann's, then orders sent from an older snapshot than the campaign's newest.
    d.deliver(10, request(kUndo));
    serve();
    s.PeerCampaignTurnAR[size_t(ann)] = 0;
    d.deliver(10, message(kOrders, {high, low, 0, 0}));
    serve();
    EXPECT_EQ(lastField(10, kSubmissionResult, 12), 0);
    EXPECT_FALSE(fs.exists(inbox(ann)));
}

TEST_F(Requests, AFailedLoadRefusesAndLeavesNothingLoaded) {
    // The probe still finds the seat; the loader refuses the star records.
    std::string text = *fs.readAll(checkpoint());
    const size_t at = text.find("\nSTAR|");
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 6, 1, "x");
    ASSERT_TRUE(fs.writeAll(checkpoint(), text));
    d.deliver(10, pass());
    serve();
    EXPECT_EQ(lastField(10, kSubmissionResult, 12), 0);
    EXPECT_FALSE(fs.exists(inbox(ann)));
    expectUnloaded();
}

TEST_F(Requests, ASenderThatLeftWhileItsJobRanIsNotAnswered) {
    d.deliver(10, pass());
    ASSERT_TRUE(scr_DirectoryDeferredStep(d.g));
    ASSERT_TRUE(scr_ServerWorkActive(d.g));
    scr_NetworkDisconnect(d.g, ann);
    // A new connection in the same slot is not the sender either.
    ASSERT_EQ(d.connect(30, 1001), ann);
    serve();
    EXPECT_TRUE(d.sentTo(10, kSubmissionResult).empty());
    EXPECT_TRUE(d.sentTo(30, kSubmissionResult).empty());
    expectUnloaded();
}

TEST_F(Requests, AReleaseHandsTheSeatToItsNPCAndARepeatIsConfirmed) {
    d.deliver(11, request(kRelease));
    serve();
    const auto* answer = d.last(11, kReleaseResult);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->u32(12), high);
    EXPECT_EQ(answer->u32(16), low);
    EXPECT_EQ(answer->u32(20), 1u);
    EXPECT_EQ(answer->u32(24), 1u);
    expectUnloaded();
    // The stored campaign no longer holds a seat of that account; the other player saw it.
    EXPECT_FALSE(scr_SaveProbeCampaign(d.g, high, low, 3, 1002, 0));
    EXPECT_TRUE(scr_SaveProbeCampaign(d.g, high, low, 3, 1001, 0));
    EXPECT_EQ(d.sentTo(10, 1).size(), 1u);

    d.deliver(11, request(kRelease));
    serve();
    EXPECT_EQ(d.sentTo(11, kReleaseResult).size(), 2u);
    EXPECT_EQ(lastField(11, kReleaseResult, 24), 1) << "the release asked for was made";
    // Orders of the released seat find no seat any more.
    d.deliver(11, pass());
    serve();
    EXPECT_EQ(lastField(11, kSubmissionResult, 12), 0);
}

TEST_F(Requests, AReleaseIsRefusedAfterTheAddendumOrWhenItsCheckpointCannotBeWritten) {
    ASSERT_TRUE(fs.writeAll(folder() + "/Host/Turn1/Master_OrdersAddendum.hxl", "x"));
    d.deliver(11, request(kRelease));
    serve();
    EXPECT_EQ(lastField(11, kReleaseResult, 24), 0);
    EXPECT_TRUE(scr_SaveProbeCampaign(d.g, high, low, 3, 1002, 0));
    expectUnloaded();

    ASSERT_TRUE(fs.removeFile(folder() + "/Host/Turn1/Master_OrdersAddendum.hxl"));
    d.platform.files_.failReplaceStepAlways(FileStep::RenameTemp);
    d.deliver(11, request(kRelease));
    serve();
    d.platform.files_.clearFailures();
    EXPECT_EQ(d.sentTo(11, kReleaseResult).size(), 2u);
    EXPECT_EQ(lastField(11, kReleaseResult, 24), 0);
    EXPECT_TRUE(scr_SaveProbeCampaign(d.g, high, low, 3, 1002, 0)) << "the seat is still Ben's";
    EXPECT_EQ(s.PeerSocketAR[size_t(ben)], 11) << "its connection stays";
    expectUnloaded();
}

}  // namespace
