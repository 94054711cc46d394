#include "host/host_messages.h"
#include "host/seat_proof_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "host/client_requests.h"
#include "host/network_step.h"
#include "host/plain_host_game.h"
#include "host/round_publication.h"
#include "host/server_loop.h"
#include "host/snapshot_cache.h"
#include "net/orders_message.h"
#include "net/profile_message.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"

namespace {

constexpr int kListener = 100;

std::vector<uint8_t> profile(uint32_t kind, uint32_t high, uint32_t low, uint32_t join,
                             uint32_t campaignHigh, uint32_t campaignLow, uint32_t cachedTurn,
                             const std::string& name) {
    ProfileFields p{kind, high, low, join, campaignHigh, campaignLow, cachedTurn, false, name};
    return profileMessageBytes(2000004, p);
}

// The seat proof has tests of its own: here the returning device has proved its key, as when
// the gate replays the profile it held once the proof passed.
PrivatePairReplay provenSeat(const obj_ServerController& s, int socket, uint32_t identityHigh,
                             uint32_t identityLow) {
    PrivatePairReplay r;
    r.socket = socket;
    r.approval = true;
    r.key = std::string(128, 'a');
    r.challenge.campaign_high = s.CampaignIDHigh;
    r.challenge.campaign_low = s.CampaignIDLow;
    for (size_t p = 0; p < s.PlayerIdentityHighAR.size(); ++p) {
        if (s.PlayerIdentityHighAR[p] != identityHigh || s.PlayerIdentityLowAR[p] != identityLow)
            continue;
        r.challenge.seat_high = s.PlayerOpaqueHighAR[p];
        r.challenge.seat_low = s.PlayerOpaqueLowAR[p];
    }
    return r;
}

struct Host : PlainHostGame {
    Host() { s.ServerSocket = kListener; }
    // An empty orders message (a pass) of this campaign's `round`, from this build.
    OrdersMessage pass(uint32_t round) const {
        OrdersMessage m;
        m.header.buildId = s.BuildID;
        m.campaignHigh = s.CampaignIDHigh;
        m.campaignLow = s.CampaignIDLow;
        m.round = round;
        return m;
    }
    // A new connection: the host puts it into a slot of its own choosing.
    int connect(int socket) {
        SocketEvent e;
        e.kind = SocketEventKind::Connect;
        e.socket = kListener;
        e.peer = socket;
        scr_NetworkEvent(g, e);
        for (int p = 0; p < kPeerSlotCount; ++p)
            if (s.PeerSocketAR[size_t(p)] == socket) return p;
        return -1;
    }
    int slotOfSocket(int socket) const {
        for (int p = 0; p < kPeerSlotCount; ++p)
            if (s.PeerSocketAR[size_t(p)] == socket) return p;
        return -1;
    }
    // Back to a new galaxy's lobby with no campaign.
    void newLobby() {
        s.SessionPhase = 0;
        s.LoadedCampaign = false;
        s.CampaignIDHigh = s.CampaignIDLow = 0;
        w.TurnNumber = 0;
        for (int p = 0; p < 3; ++p) s.ConnectedAR[size_t(p)] = false;
        s.RosterPlayerCount = 0;
    }
};

}  // namespace

TEST(ProfileMessage, BytesInTheirOrderAndThePairingRequestInstead) {
    PlainHostGame h;
    h.s.NetworkMode = 2;
    h.s.ClientSocket = 50;
    h.s.LocalIdentityKind = 1;
    h.s.LocalIdentityHigh = 46000;
    h.s.LocalIdentityLow = 12345;
    h.s.JoinIntent = 1;
    h.c.CampaignIDHigh = h.c.CampaignIDLow = 0;
    h.c.TurnNumber = 0;
    ASSERT_TRUE(scr_NetworkSubmitProfile(h.g, "Bob"));
    const auto* sent = h.lastTo(50, kMessageProfile);
    ASSERT_NE(sent, nullptr);
    std::vector<uint8_t> expected = message(5, {1, 46000, 12345, 1, 0, 0, 0, 0, 3});
    expected.insert(expected.end(), {'B', 'o', 'b'});
    EXPECT_EQ(sent->bytes, expected);
    EXPECT_EQ(sent->bytes.size(), 51u);

    // A new galaxy needs a name that passes the identity rules.
    h.clearSent();
    EXPECT_FALSE(scr_NetworkSubmitProfile(h.g, "npc"));
    EXPECT_TRUE(h.ng->platform.net.sent.empty());

    h.s.PrivatePairCode = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    ASSERT_TRUE(scr_NetworkSubmitProfile(h.g, "Bob"));
    ASSERT_EQ(h.ng->platform.net.sent.size(), 1u);
    EXPECT_EQ(h.ng->platform.net.sent[0].bytes, message(48, {}));
}

TEST(PlainHostProfile, ReturningSeatAtAnOlderRoundGetsDispositionRegisteredThenItsView) {
    Host h;
    h.w.TurnNumber = 5;
    // Its orders of round 3 are on file.
    const std::string inbox = saveInboxPath(h.g, 1, 3);
    h.platform.files().makeDirs(inbox.substr(0, inbox.rfind('/')));
    ASSERT_TRUE(h.platform.files().writeAll(inbox, "x"));
    const int slot = h.connect(9);
    ASSERT_GE(slot, 3);
    h.platform.files().makeDirs(
        privateSeatCampaignFolder(h.g, h.s.CampaignIDHigh, h.s.CampaignIDLow));
    h.s.PrivateSeatReplay = provenSeat(h.s, 9, 46000, 101);
    h.receive(9, profile(1, 46000, 101, 2, h.s.CampaignIDHigh, h.s.CampaignIDLow, 3, ""));
    EXPECT_EQ(h.typesTo(9), (std::vector<uint32_t>{10, 15, 1}));
    EXPECT_EQ(h.lastTo(9, 10)->u32(12), 1u);
    EXPECT_EQ(h.lastTo(9, 15)->u32(12), 2u);
    // The connection moved onto its saved seat and is bound to the campaign.
    EXPECT_EQ(h.s.PeerSocketAR[1], 9);
    EXPECT_EQ(h.s.PeerSocketAR[size_t(slot)], -1);
    EXPECT_TRUE(h.s.ConnectedAR[1]);
    EXPECT_EQ(h.s.PeerCampaignHighAR[1], h.s.CampaignIDHigh);
    EXPECT_EQ(h.s.PeerCampaignTurnAR[1], 5);

    // The same identity again while the seat is held: that connection ends.
    h.connect(10);
    h.receive(10, profile(1, 46000, 101, 2, h.s.CampaignIDHigh, h.s.CampaignIDLow, 5, ""));
    EXPECT_TRUE(h.typesTo(10).empty());
    EXPECT_EQ(h.slotOfSocket(10), -1);
}

TEST(PlainHostProfile, NewLobbyRefusalsAndAnAnswerOnlyForTheOneAsking) {
    Host h;
    h.newLobby();
    const int first = h.connect(9);
    h.receive(9, profile(1, 46000, 1, 1, 0, 0, 0, "Bob"));
    EXPECT_EQ(h.typesTo(9).front(), 15u);
    EXPECT_TRUE(h.s.ConnectedAR[size_t(first)]);
    EXPECT_EQ(h.s.PlayerNameAR[size_t(first)], "Bob");

    struct Case {
        uint32_t join;
        std::string name;
        uint32_t type, reason;
    };
    const Case cases[] = {
        {1, "bOB", 7, 1},  // the same name but for case
        {1, "   ", 7, 2},  // fails the name rule
        {2, "Ann", 6, 3},  // a new galaxy needs "join new"
        {1, "", 6, 3},
    };
    const int other = h.connect(11);
    for (const Case& c : cases) {
        h.clearSent();
        h.receive(11, profile(1, 46000, 2, c.join, 0, 0, 0, c.name));
        ASSERT_EQ(h.typesTo(11), std::vector<uint32_t>{c.type}) << c.name;
        EXPECT_EQ(h.lastTo(11, c.type)->u32(12), c.reason) << c.name;
        EXPECT_FALSE(h.s.ConnectedAR[size_t(other)]);
        EXPECT_TRUE(h.typesTo(9).empty());
    }
    // Malformed profiles are dropped without an answer.
    h.clearSent();
    std::vector<uint8_t> bad = profile(3, 46000, 2, 1, 0, 0, 0, "Ann");
    h.receive(11, bad);
    bad = profile(1, 0, 0, 1, 0, 0, 0, "Ann");
    h.receive(11, bad);
    bad = profile(1, 46000, 2, 1, 0, 0, 0, "Ann");
    bad[48] = 127;
    h.receive(11, bad);
    EXPECT_TRUE(h.typesTo(11).empty());
}

TEST(PlainHostProfile, AnUnknownIdentityOnALoadedCampaign) {
    Host h;
    h.connect(9);
    h.receive(9, profile(1, 46000, 999, 1, 0, 0, 0, "Zed"));
    EXPECT_EQ(h.typesTo(9), std::vector<uint32_t>{6});
    EXPECT_EQ(h.lastTo(9, 6)->u32(12), 2u);
    h.connect(10);
    h.receive(10, profile(1, 46000, 999, 2, h.s.CampaignIDHigh, h.s.CampaignIDLow, 1, ""));
    EXPECT_TRUE(h.typesTo(10).empty());
    EXPECT_EQ(h.slotOfSocket(10), -1);
}

TEST(PlainHostCheat, ServedOnlyToABoundSeatWhereCheatsAreAllowed) {
    Host h;
    h.newLobby();
    h.connect(9);
    h.receive(9, profile(1, 46000, 1, 1, 0, 0, 0, "Bob"));
    const int seat = h.slotOfSocket(9);
    // The galaxy starts: a seat registered in the new lobby keeps its zero binding.
    h.s.SessionPhase = 1;
    h.s.CampaignIDHigh = 20000;
    h.s.CampaignIDLow = 77;
    h.w.TurnNumber = 1;
    h.s.PlayerIdentityKindAR[size_t(seat)] = 1;
    h.s.PlayerCheatsAllowed = true;
    h.clearSent();
    h.receive(9, message(11, {20000, 77, 1}));
    ASSERT_EQ(h.typesTo(9), std::vector<uint32_t>{12});
    EXPECT_EQ(h.lastTo(9, 12)->u32(12), 1u);
    EXPECT_EQ(h.lastTo(9, 12)->u32(16), 0u);

    // Bound to the campaign it is served, and credits stop at the snapshot's limit.
    h.s.PeerCampaignHighAR[size_t(seat)] = 20000;
    h.s.PeerCampaignLowAR[size_t(seat)] = 77;
    h.w.PlayerCreditsAR[size_t(seat)] = kMaxPlayerCredits - 10;
    h.clearSent();
    h.receive(9, message(11, {20000, 77, 1}));
    EXPECT_EQ(h.lastTo(9, 12)->u32(16), 1u);
    EXPECT_EQ(h.w.PlayerCreditsAR[size_t(seat)], kMaxPlayerCredits);

    // Without the setting, in a game of several humans outside development: refused.
    h.s.PlayerCheatsAllowed = false;
    h.clearSent();
    h.receive(9, message(11, {20000, 77, 1}));
    EXPECT_EQ(h.lastTo(9, 12)->u32(16), 0u);
    EXPECT_EQ(h.w.PlayerCreditsAR[size_t(seat)], kMaxPlayerCredits);
}

TEST(PlainHostOrders, RefusalsTouchOnlyTheSender) {
    Host h;
    h.seatPeer(0, 9);
    h.seatPeer(1, 10);
    OrdersMessage m;
    m.header.buildId = h.s.BuildID;
    m.campaignHigh = h.s.CampaignIDHigh;
    m.campaignLow = h.s.CampaignIDLow;
    m.round = 2;  // not the current round
    h.receive(9, ordersMessageBytes(m));
    h.settle();
    EXPECT_EQ(h.typesTo(9), std::vector<uint32_t>{4});
    EXPECT_FALSE(h.s.SubmittedAR[0]);
    // Another campaign's id.
    m.round = 1;
    m.campaignLow = 78;
    h.clearSent();
    h.receive(9, ordersMessageBytes(m));
    h.settle();
    EXPECT_EQ(h.typesTo(9), std::vector<uint32_t>{4});
    // An unregistered connection, whatever it claims.
    m.campaignLow = h.s.CampaignIDLow;
    const int stranger = h.connect(12);
    ASSERT_GE(stranger, 3);
    h.clearSent();
    h.receive(12, ordersMessageBytes(m));
    h.receive(12, message(13, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 1}));
    EXPECT_EQ(h.typesTo(12), (std::vector<uint32_t>{4, 14}));
    EXPECT_EQ(h.lastTo(12, 14)->u32(12), 0u);
    EXPECT_TRUE(h.typesTo(10).empty());
    EXPECT_FALSE(h.s.SubmittedAR[0] || h.s.SubmittedAR[1]);

    // A good one is taken without an answer of its own, then withdrawn.
    h.clearSent();
    h.receive(9, ordersMessageBytes(m));
    h.settle();
    EXPECT_TRUE(h.s.SubmittedAR[0]);
    h.receive(9, message(13, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 1}));
    EXPECT_EQ(h.lastTo(9, 14)->u32(12), 1u);
    EXPECT_FALSE(h.s.SubmittedAR[0]);
}

// Orders are taken in as a job: the round the last turn player completes resolves in the
// frames after the message, and orders that come while it runs wait for it in arrival order.
TEST(PlainHostOrders, TheLastOrdersResolveOverFramesAndLaterOnesWaitTheirTurn) {
    Host h;
    for (int seat = 0; seat < 3; ++seat) h.seatPeer(seat, 9 + seat);
    OrdersMessage m = h.pass(1);
    h.receive(9, ordersMessageBytes(m));
    h.receive(10, ordersMessageBytes(m));  // arrives while the first one's job runs
    EXPECT_FALSE(h.s.SubmittedAR[1]);
    h.settle();
    EXPECT_TRUE(h.s.SubmittedAR[0]);
    EXPECT_TRUE(h.s.SubmittedAR[1]) << "the waiting orders went in once the job ended";

    h.clearSent();
    h.receive(11, ordersMessageBytes(m));
    EXPECT_EQ(h.w.TurnNumber, 1) << "nothing resolves inside the message event";
    EXPECT_TRUE(scr_ServerWorldBusy(h.g));
    // Mid-round: next round's orders from seat 1 wait (twice sent, both kept and answered in
    // turn), a withdrawal of the round being resolved waits too, and seat 2's connection goes
    // before its orders are reached.
    m.round = 2;
    h.receive(9, ordersMessageBytes(m));
    h.receive(9, ordersMessageBytes(m));
    h.receive(10, ordersMessageBytes(m));
    h.receive(11, message(13, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 1}));
    EXPECT_EQ(h.lastTo(11, 14), nullptr);
    EXPECT_EQ(h.g.global.QueuedSubmissions.size(), 4u);
    scr_NetworkDisconnect(h.g, 1);
    EXPECT_EQ(h.g.global.QueuedSubmissions.size(), 3u);
    h.settle();
    ASSERT_EQ(h.w.TurnNumber, 2);
    ASSERT_NE(h.lastTo(11, 14), nullptr);
    EXPECT_EQ(h.lastTo(11, 14)->u32(12), 0u) << "its round is over, as on an idle host";
    EXPECT_TRUE(h.s.SubmittedAR[0]) << "taken in for the round it was meant for";
    EXPECT_FALSE(h.s.SubmittedAR[1]);
    // The repeat is answered as it would be on an idle host: refused, once.
    const std::vector<uint32_t> types = h.typesTo(9);
    EXPECT_EQ(std::count(types.begin(), types.end(), 4u), 1);
    EXPECT_TRUE(h.g.global.QueuedSubmissions.empty());
}

// A withdrawal that comes while orders are being taken in waits its turn behind what came
// before it, and is answered as an idle host would answer it.
TEST(PlainHostOrders, WithdrawalsWaitInArrivalOrderForABusyWorld) {
    Host h;
    for (int seat = 0; seat < 3; ++seat) h.seatPeer(seat, 9 + seat);
    OrdersMessage m = h.pass(1);
    const std::vector<uint8_t> withdrawal = message(13, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 1});
    h.receive(9, ordersMessageBytes(m));
    h.settle();
    ASSERT_TRUE(h.s.SubmittedAR[0]);

    h.clearSent();
    h.receive(10, ordersMessageBytes(m));
    ASSERT_TRUE(scr_ServerWorldBusy(h.g));
    h.receive(9, withdrawal);             // withdrawn once seat 2's orders are in
    h.receive(9, ordersMessageBytes(m));  // then submitted again
    h.receive(11, withdrawal);            // nothing to withdraw
    EXPECT_TRUE(h.typesTo(9).empty()) << "nothing is answered while the world is busy";
    EXPECT_EQ(h.g.global.QueuedSubmissions.size(), 3u);
    h.settle();
    EXPECT_EQ(h.w.TurnNumber, 1);
    EXPECT_TRUE(h.s.SubmittedAR[0]) << "the orders after the withdrawal went in after it";
    EXPECT_TRUE(h.s.SubmittedAR[1]);
    ASSERT_NE(h.lastTo(9, 14), nullptr);
    EXPECT_EQ(h.lastTo(9, 14)->u32(12), 1u);
    ASSERT_NE(h.lastTo(11, 14), nullptr);
    EXPECT_EQ(h.lastTo(11, 14)->u32(12), 0u);
    const std::vector<uint32_t> types = h.typesTo(9);
    EXPECT_EQ(std::count(types.begin(), types.end(), 14u), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), 4u), 0) << "no refusal of the orders";
    EXPECT_TRUE(h.g.global.QueuedSubmissions.empty());

    // Each seat still holds at most eight waiting messages; the ninth is refused at once.
    h.receive(11, ordersMessageBytes(m));
    ASSERT_TRUE(scr_ServerWorldBusy(h.g));
    h.clearSent();
    m.round = 2;
    for (int i = 0; i < 8; ++i) h.receive(9, ordersMessageBytes(m));
    h.receive(9, withdrawal);
    EXPECT_EQ(h.typesTo(9), std::vector<uint32_t>{14});
    h.settle();
    EXPECT_EQ(h.w.TurnNumber, 2);
}

// The deadline's pass resolves the round in a job over frames, not inside one network step.
TEST(PlainHostOrders, TheDeadlinesPassResolvesOverFrames) {
    Host h;
    for (int seat = 0; seat < 3; ++seat) h.seatPeer(seat, 9 + seat);
    h.s.TurnDeadlineTurn = 1;
    h.s.TurnDeadlineDateTime = dateTimeFromCivil(CivilDateTime{2026, 3, 2, 14, 30, 0});
    h.platform.clock_.setDateTime(dateTimeFromCivil(CivilDateTime{2026, 3, 2, 14, 59, 0}));
    h.platform.clock_.setRunMs(5000);
    h.s.LastAutoPassAttemptMS = 0;
    scr_NetworkStep(h.g);
    EXPECT_FALSE(scr_ServerWorkActive(h.g)) << "before the pass time nothing begins";

    h.platform.clock_.setDateTime(dateTimeFromCivil(CivilDateTime{2026, 3, 2, 15, 0, 0}));
    h.platform.clock_.advanceMs(1000);
    scr_NetworkStep(h.g);
    ASSERT_TRUE(scr_ServerWorkActive(h.g));
    EXPECT_EQ(h.g.global.ServerWorkJob.purpose, ServerWorkPurpose::AutoPass);
    EXPECT_EQ(h.w.TurnNumber, 1);
    h.platform.clock_.setTimerStepUs(3000);
    EXPECT_GT(h.settle(), 1);
    EXPECT_EQ(h.w.TurnNumber, 2);
    EXPECT_EQ(h.c.OrderStatus,
              "Turn 1 time limit expired; pending players were automatically passed.");
    h.platform.clock_.advanceMs(1000);
    scr_NetworkStep(h.g);
    EXPECT_FALSE(scr_ServerWorkActive(h.g)) << "the new round's deadline lies ahead";
}

// What the periodic broadcast sends each socket, in order: snapshots and reviews.
std::map<int, std::vector<std::vector<uint8_t>>> broadcastSent(const Host& h) {
    std::map<int, std::vector<std::vector<uint8_t>>> out;
    for (const auto& m : h.ng->platform.net.sent) out[m.socket].push_back(m.bytes);
    return out;
}

// A round in play with one seat's orders in, the host's kept snapshots let go.
void roundWithOneSubmission(Host& h) {
    for (int seat = 0; seat < 3; ++seat) h.seatPeer(seat, 9 + seat);
    OrdersMessage m = h.pass(1);
    h.receive(10, ordersMessageBytes(m));
    h.settle();
    ASSERT_TRUE(h.s.SubmittedAR[1]);
    snapshotInputsChanged(h.g);
    h.clearSent();
}

// Frames of the host from a heartbeat that falls due until the pass it begins has reached
// every seat, the timer moving a millisecond at each read; their number.
int framesOfOnePass(Host& h, void (*frame)(Game&)) {
    h.platform.clock_.setRunMs(10000);
    h.s.LastInboxProcess = 10000;
    h.s.LastBroadcast = 10000 - h.s.ConnectionHeartbeatMS;
    h.platform.clock_.setTimerStepUs(1000);
    int frames = 0;
    do {
        frame(h.g);
        h.platform.clock_.advanceMs(1);
        ++frames;
    } while (h.g.global.PeriodicBroadcast.running() && frames < 10000);
    return frames;
}

// The heartbeat's broadcast is built over frames, and each seat gets the very bytes one whole
// pass sends it; a job that begins meanwhile drops the pass.
TEST(PlainHostBroadcast, APassSpreadOverFramesSendsWhatAWholePassSends) {
    Host whole;
    roundWithOneSubmission(whole);
    scr_NetworkBroadcast(whole.g, true).run();

    Host sliced;
    roundWithOneSubmission(sliced);
    EXPECT_GT(framesOfOnePass(sliced, scr_NetworkStep), 2);
    const auto sent = broadcastSent(sliced);
    EXPECT_EQ(sent, broadcastSent(whole));
    EXPECT_EQ(sent.size(), 3u);

    // Orders begin a job between two frames of the next pass: the pass stops there.
    snapshotInputsChanged(sliced.g);
    sliced.clearSent();
    sliced.s.LastBroadcast = -100000;
    scr_NetworkStep(sliced.g);
    ASSERT_TRUE(sliced.g.global.PeriodicBroadcast.running());
    OrdersMessage m = sliced.pass(1);
    sliced.receive(9, ordersMessageBytes(m));
    ASSERT_TRUE(scr_ServerWorkActive(sliced.g));
    sliced.platform.clock_.advanceMs(1);
    scr_NetworkStep(sliced.g);
    EXPECT_FALSE(sliced.g.global.PeriodicBroadcast.running());
}

// While a plain host's galaxy start-up holds the frame, the seats' snapshots are built a slice
// a frame too, and each socket gets the very bytes of one whole pass.
TEST(PlainHostBroadcast, TheStartUpsPassIsSpreadOverFramesLikeTheHeartbeats) {
    Host whole;
    roundWithOneSubmission(whole);
    scr_NetworkBroadcast(whole.g, true).run();

    Host sliced;
    roundWithOneSubmission(sliced);
    GalaxyStartupState& startup = sliced.g.global.GalaxyStartup;
    startup.active = true;
    startup.waitFrames = 100000;  // the start-up itself waits; only the broadcast moves
    EXPECT_GT(framesOfOnePass(sliced, serverControllerStep), 2);
    EXPECT_EQ(sliced.s.StepCounts.network, 0u) << "the start-up runs no network step";
    const auto sent = broadcastSent(sliced);
    EXPECT_EQ(sent, broadcastSent(whole));
    EXPECT_EQ(sent.size(), 3u);
}

TEST(PlainHostLobby, ColoursAndRaceAreCheckedAgain) {
    Host h;
    h.newLobby();
    h.connect(9);
    h.receive(9, profile(1, 46000, 1, 1, 0, 0, 0, "Bob"));
    const size_t seat = size_t(h.slotOfSocket(9));
    h.s.LobbyReadyAR[seat] = true;
    const int palette = h.s.PlayerPaletteAR[seat];
    h.receive(9, message(17, {226, 0, 0}));
    h.receive(9, message(17, {3, 9, 0}));
    EXPECT_EQ(h.s.PlayerPaletteAR[seat], palette);
    EXPECT_TRUE(h.s.LobbyReadyAR[seat]);
    h.receive(9, message(17, {225, 8, 2}));
    EXPECT_EQ(h.s.PlayerPaletteAR[seat], 225);
    EXPECT_EQ(h.s.PlayerTrimAR[seat], 8);
    EXPECT_FALSE(h.s.LobbyReadyAR[seat]);

    h.receive(9, message(16, {4, 1}));
    EXPECT_EQ(h.s.LobbyRaceIDAR[seat], 4);
    EXPECT_TRUE(h.s.LobbyReadyAR[seat]);
    h.receive(9, message(16, {999, 0}));  // the test race is not selectable
    h.receive(9, message(16, {5, 2}));
    EXPECT_EQ(h.s.LobbyRaceIDAR[seat], 4);
    EXPECT_TRUE(h.s.LobbyReadyAR[seat]);
    // A loaded campaign keeps the saved race; only the ready mark changes.
    h.s.LoadedCampaign = true;
    h.receive(9, message(16, {6, 0}));
    EXPECT_EQ(h.s.LobbyRaceIDAR[seat], 4);
    EXPECT_FALSE(h.s.LobbyReadyAR[seat]);
}

TEST(PlainHostProfile, ARoutedResumeOfAStoredCampaign) {
    Host h;
    h.w.TurnNumber = 5;
    ASSERT_TRUE(scr_SavePlayerDeliveries(h.g).run());
    ASSERT_TRUE(scr_SaveMaster(h.g, kMasterBeginningState).run());
    const uint32_t high = h.s.CampaignIDHigh, low = h.s.CampaignIDLow;
    const PrivatePairReplay proven = provenSeat(h.s, 9, 46000, 101);
    // The host has gone back to a new lobby: the campaign is only on disk.
    h.newLobby();

    // An older round and a delivery that loads: 10 and the snapshot, no 8.
    h.connect(9);
    h.s.PrivateSeatReplay = proven;
    h.receive(9, profile(1, 46000, 101, 2, high, low, 3, ""));
    EXPECT_EQ(h.typesTo(9), (std::vector<uint32_t>{10, 1}));
    EXPECT_EQ(h.lastTo(9, 10)->u32(12), 0u);
    EXPECT_EQ(h.lastTo(9, 1)->u32(36), 5u);
    const int slot = h.slotOfSocket(9);
    EXPECT_FALSE(h.s.ConnectedAR[size_t(slot)]);
    EXPECT_EQ(h.s.PeerCampaignPlayerAR[size_t(slot)], 2);

    // Its orders for round 5 go to that campaign's inbox; a second copy is kept out.
    OrdersMessage m;
    m.header.buildId = h.s.BuildID;
    m.campaignHigh = high;
    m.campaignLow = low;
    m.round = 5;
    h.clearSent();
    h.receive(9, ordersMessageBytes(m));
    EXPECT_EQ(h.typesTo(9), std::vector<uint32_t>{9});
    EXPECT_EQ(h.lastTo(9, 9)->u32(12), 1u);
    m.round = 4;
    h.clearSent();
    h.receive(9, ordersMessageBytes(m));
    EXPECT_EQ(h.typesTo(9), (std::vector<uint32_t>{9, 4}));
    EXPECT_EQ(h.lastTo(9, 9)->u32(12), 0u);

    // The same round with orders stored: 8 with status 2, then the review.
    h.connect(10);
    PrivatePairReplay again = proven;
    again.socket = 10;
    again.approval = false;  // the key the first connection's approval wrote
    h.s.PrivateSeatReplay = again;
    h.receive(10, profile(1, 46000, 101, 2, high, low, 5, ""));
    EXPECT_EQ(h.typesTo(10), (std::vector<uint32_t>{8, 36}));
    EXPECT_EQ(h.lastTo(10, 8)->u32(24), 2u);

    // An identity that holds no seat there: the connection ends.
    h.connect(11);
    h.receive(11, profile(1, 46000, 999, 2, high, low, 5, ""));
    EXPECT_TRUE(h.typesTo(11).empty());
    EXPECT_EQ(h.slotOfSocket(11), -1);
}
