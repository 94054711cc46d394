#include "host/client_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/orders_world.h"
#include "host/plain_host_game.h"
#include "net/orders_message.h"

namespace {

// The host plays seat 1 itself and has applied its own view.
struct OwnSeat : PlainHostGame {
    OwnSeat() {
        s.HostPlayerSlot = 0;
        s.HostParticipates = true;
        s.ConnectedAR[0] = true;
        scr_NetworkBroadcast(g).run();
    }
};

}  // namespace

TEST(ClientSubmit, ARowWithoutARouteStopsTheSubmission) {
    OwnSeat h;
    ASSERT_EQ(h.c.LocalPlayerID, 1);
    ASSERT_EQ(h.c.SessionPhase, 1);
    h.c.PendingOrderAR[0] = moveRow({1, 2}, 1, 1, false);
    OrderRow broken = moveRow({1, 2, 3}, 1, 1, true);
    broken[kOrderRouteFirst + 2] = 4;  // ends elsewhere than its destination
    h.c.PendingOrderAR[1] = broken;
    h.c.PendingCount = 2;
    scr_NetworkSubmit(h.g);
    EXPECT_EQ(h.c.OrderStatus, "Order 2 has no valid route. Remove it or choose another route.");
    EXPECT_EQ(h.c.PendingCategory, 0);
    EXPECT_EQ(h.c.PendingSelectedAR[0], 1);
    EXPECT_EQ(h.c.ReviewIndex, 1);
    EXPECT_FALSE(h.c.SubmissionPending);
    EXPECT_FALSE(h.s.SubmittedAR[0]);

    // The fifth attack of its list is reviewed and scrolled into the three visible rows.
    for (int r = 0; r < 4; ++r) h.c.PendingOrderAR[size_t(r)] = moveRow({1, 2}, 1, 1, true);
    h.c.PendingOrderAR[4] = broken;
    h.c.PendingCount = 5;
    scr_NetworkSubmit(h.g);
    EXPECT_EQ(h.c.OrderStatus, "Order 5 has no valid route. Remove it or choose another route.");
    EXPECT_EQ(h.c.ReviewIndex, 4);
    EXPECT_EQ(h.c.PendingScrollAR[0], 2);

    // An open drafting dialog stops it too, with its own reason.
    h.c.PendingCount = 1;
    h.c.PurchaseMenuOpen = true;
    scr_NetworkSubmit(h.g);
    EXPECT_EQ(h.c.OrderStatus, "Add your purchase orders and close Purchase before submitting.");
    EXPECT_FALSE(h.c.SubmissionPending);
}

TEST(ClientSubmit, AtTheHostsOwnSeatSubmitTakesAJobAndUndoWaitsForABusyWorld) {
    OwnSeat h;
    h.c.PendingCount = 0;
    scr_NetworkSubmit(h.g);
    EXPECT_TRUE(h.c.SubmissionPending);
    h.settle();
    EXPECT_TRUE(h.s.SubmittedAR[0]);
    EXPECT_TRUE(h.c.SubmittedTurn);
    EXPECT_FALSE(h.c.SubmissionPending);
    EXPECT_TRUE(h.ng->platform.net.sent.empty());

    // While a peer's orders are being taken in, the world is the job's: the withdrawal waits
    // behind them, as a peer's would, and is carried out once the job ends.
    h.seatPeer(1, 10);
    OrdersMessage pass;
    pass.header.buildId = h.s.BuildID;
    pass.campaignHigh = h.s.CampaignIDHigh;
    pass.campaignLow = h.s.CampaignIDLow;
    pass.round = 1;
    h.receive(10, ordersMessageBytes(pass));
    ASSERT_TRUE(scr_ServerWorldBusy(h.g));
    scr_NetworkUndoSubmission(h.g);
    EXPECT_TRUE(h.c.SubmissionPending && h.c.UndoSubmissionPending);
    EXPECT_EQ(h.c.OrderStatus, "Requesting submission withdrawal...");
    EXPECT_TRUE(h.s.SubmittedAR[0]);
    EXPECT_EQ(h.g.global.QueuedSubmissions.size(), 1u);
    h.settle();
    EXPECT_TRUE(h.s.SubmittedAR[1]);
    EXPECT_FALSE(h.s.SubmittedAR[0]);
    EXPECT_FALSE(h.c.SubmittedTurn);
    EXPECT_FALSE(h.c.SubmissionPending || h.c.UndoSubmissionPending);
    EXPECT_EQ(h.c.OrderStatus, "Submission withdrawn. Orders are editable again.");
    EXPECT_TRUE(h.g.global.QueuedSubmissions.empty());
    // Nothing to withdraw now.
    h.c.OrderStatus.clear();
    scr_NetworkUndoSubmission(h.g);
    EXPECT_TRUE(h.c.OrderStatus.empty());

    // Submitted again; the last seat's orders then complete the round while the withdrawal
    // waits: by its turn the round is over, and it is refused.
    scr_NetworkSubmit(h.g);
    h.settle();
    ASSERT_TRUE(h.c.SubmittedTurn);
    h.seatPeer(2, 11);
    h.receive(11, ordersMessageBytes(pass));
    ASSERT_TRUE(scr_ServerWorldBusy(h.g));
    scr_NetworkUndoSubmission(h.g);
    h.settle();
    EXPECT_EQ(h.w.TurnNumber, 2);
    EXPECT_FALSE(h.c.SubmissionPending || h.c.UndoSubmissionPending);
    EXPECT_EQ(h.c.OrderStatus, "Could not undo: round processing has already begun.");
}

TEST(ClientSubmit, TheHostsOwnRefusedOrdersSayWhyOnceTheirJobEnds) {
    OwnSeat h;
    h.c.PendingCount = 0;
    h.c.TurnNumber = 7;  // a round the host is not in
    scr_NetworkSubmit(h.g);
    h.settle();
    EXPECT_FALSE(h.s.SubmittedAR[0]);
    EXPECT_FALSE(h.c.SubmissionPending);
    EXPECT_EQ(h.c.OrderStatus, "Submission rejected; check current turn.");
}

TEST(ClientSubmit, ARemoteUndoNeedsALiveConnection) {
    PlainHostGame h;
    h.s.NetworkMode = 4;
    h.c.SessionPhase = 1;
    h.c.LocalPlayerID = 2;
    h.c.SubmittedTurn = true;
    scr_NetworkUndoSubmission(h.g);
    EXPECT_EQ(h.c.OrderStatus, "Undo requires a live connection to the host.");
    EXPECT_TRUE(h.c.SubmittedTurn);
    EXPECT_FALSE(h.c.SubmissionPending);
}

TEST(ClientLobbyRequests, ColoursAndRaceAreCheckedBeforeSending) {
    PlainHostGame h;
    h.s.SessionPhase = 0;
    h.s.LoadedCampaign = false;
    h.s.NetworkMode = 2;
    h.s.ClientSocket = 50;
    h.s.ClientRegistrationConfirmed = true;
    h.c.LocalPlayerID = 2;
    EXPECT_FALSE(scr_NetworkColorUpdate(h.g, 226, 0, 0));
    EXPECT_FALSE(scr_NetworkColorUpdate(h.g, 3, 8.5, 0));
    EXPECT_FALSE(scr_NetworkLobbyUpdate(h.g, 999, 1));
    EXPECT_TRUE(h.ng->platform.net.sent.empty());
    EXPECT_TRUE(scr_NetworkColorUpdate(h.g, 0, 8, 8));
    EXPECT_TRUE(scr_NetworkLobbyUpdate(h.g, 4, 1));
    EXPECT_EQ(h.typesTo(50), (std::vector<uint32_t>{17, 16}));
    EXPECT_EQ(h.lastTo(50, 16)->bytes, message(16, {4, 1}));
}
