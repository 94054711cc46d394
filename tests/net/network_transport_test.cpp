// The chunked transport on a recording socket layer: when messages are sent whole, queued
// and chunked, the queue limits, and every violation a receiver refuses.
#include "net/network_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fake_sockets.h"
#include "net/packet_header.h"
#include "net/snapshot_message.h"
#include "text/text.h"

namespace {

// The fixture's packetEvent expects delivered messages to come from this socket, so a test on
// other sockets must leave its transfers incomplete.
constexpr int kPeer = 5;

// A message of exactly `size` bytes (12 or more) with a recognisable payload.
std::vector<uint8_t> message(Game& g, uint32_t type, size_t size, uint8_t seed = 1) {
    std::vector<uint8_t> m;
    packetHeaderWrite(m, g.ServerController.BuildID, type);
    // i * 13 alone repeats every 256 bytes, so i >> 10 shifts the pattern by one per 1024. The
    // bytes at 16384 then differ by 16 from those at 0, and a chunk stored at the wrong offset
    // shows in a comparison.
    for (size_t i = m.size(); i < size; ++i) m.push_back(uint8_t(seed + i * 13 + (i >> 10)));
    m.resize(size);
    return m;
}

// The version sits right after the 12-byte header. The default form is both the client's offer and
// the host's answer.
std::vector<uint8_t> capability(Game& g, uint32_t version = 1, size_t size = 16) {
    std::vector<uint8_t> m = message(g, kMessageTransportCapability, size);
    writeU32LE(m.data() + 12, version);
    return m;
}

// After the 12-byte header come the transfer id, the total at 16, the offset at 20 and the length
// at 24, then the payload at 28. The length follows `bytes`, while total and offset go in
// unchecked, which lets tests build impossible chunks.
std::vector<uint8_t> chunk(Game& g, uint32_t transfer, uint32_t total, uint32_t offset,
                           const std::vector<uint8_t>& bytes) {
    ByteBuffer b = scr_NetworkTransportPacket(g, kMessageTransportChunk);
    b.writeU32(transfer);
    b.writeU32(total);
    b.writeU32(offset);
    b.writeU32(uint32_t(bytes.size()));
    b.writeBytes(bytes.data(), bytes.size());
    return b.bytes();
}

// `end` is the offset just past the acknowledged chunk: 16384 after a full first chunk, the total
// after the last.
std::vector<uint8_t> ack(Game& g, uint32_t transfer, uint32_t end) {
    ByteBuffer b = scr_NetworkTransportPacket(g, kMessageTransportAck);
    b.writeU32(transfer);
    b.writeU32(end);
    return b.bytes();
}

// `m` needs at least 12 bytes, as the type argument is read from offset 8.
bool receive(Game& g, const std::vector<uint8_t>& m, bool isHost = true, int socket = kPeer) {
    return scr_NetworkTransportReceive(g, socket, m.data(), m.size(), readU32LE(m.data() + 8),
                                       isHost);
}

struct Transport : ::testing::Test {
    std::unique_ptr<NetGame> ng = std::make_unique<NetGame>();
    Game& g = ng->game;
    RecordingSockets& net = ng->net();
    std::vector<std::vector<uint8_t>> delivered;

    void SetUp() override {
        g.global.NetworkTransportPeers.packetEvent = [this](Game&, int socket, const uint8_t* d,
                                                            size_t n) {
            EXPECT_EQ(socket, kPeer);
            delivered.emplace_back(d, d + n);
        };
    }
    // The host side of the capability exchange with kPeer.
    void makeCapable() {
        ASSERT_TRUE(receive(g, capability(g)));
        // Needs net.sent empty on entry, so a second call in a test clears it first. A failed
        // ASSERT leaves this helper alone, not the calling test.
        ASSERT_EQ(net.sent.size(), 1u);
        EXPECT_EQ(net.sent[0].bytes, capability(g));
        net.sent.clear();
    }
    // An abort closes the socket and drops the record, so a reference into the record, such as
    // `tx`, must not be used once this is true.
    bool aborted() { return net.closed.count(kPeer) && !networkTransportFind(g, kPeer); }
};

// Here the send call itself puts out all 100000 bytes in one piece, with no step needed. It also
// creates a record for the peer, whose queue stays empty.
TEST_F(Transport, APeerThatHasNotAgreedGetsEveryMessageWhole) {
    auto big = message(g, kMessageSnapshot, 100000);
    EXPECT_TRUE(scr_NetworkSend(g, kPeer, big));
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].bytes, big);
    EXPECT_TRUE(networkTransportFind(g, kPeer)->tx.empty());
}

TEST_F(Transport, LongerThanOneChunkIsQueuedAndEachChunkWaitsForItsAck) {
    makeCapable();
    auto fits = message(g, kMessageSnapshot, 16384);
    EXPECT_TRUE(scr_NetworkSend(g, kPeer, fits));
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].bytes, fits);

    net.sent.clear();
    // One byte over the 16384 that still go whole: split into 16384 + 1, and nothing leaves before
    // the next step.
    auto longer = message(g, kMessageSnapshot, 16385, 7);
    EXPECT_TRUE(scr_NetworkSend(g, kPeer, longer));
    EXPECT_TRUE(net.sent.empty());
    scr_NetworkTransportStep(g);
    ASSERT_EQ(net.sent.size(), 1u);
    const auto& first = net.sent[0];
    EXPECT_EQ(first.type(), uint32_t(kMessageTransportChunk));
    EXPECT_EQ(first.bytes.size(), 16412u);
    EXPECT_EQ(first.u32(12), 1u);      // transfer
    EXPECT_EQ(first.u32(16), 16385u);  // total
    EXPECT_EQ(first.u32(20), 0u);      // offset
    EXPECT_EQ(first.u32(24), 16384u);  // length
    EXPECT_TRUE(std::equal(longer.begin(), longer.begin() + 16384, first.bytes.begin() + 28));

    scr_NetworkTransportStep(g);
    EXPECT_EQ(net.sent.size(), 1u) << "no second chunk before the first is acknowledged";
    ASSERT_TRUE(receive(g, ack(g, 1, 16384)));
    scr_NetworkTransportStep(g);
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[1].u32(20), 16384u);
    EXPECT_EQ(net.sent[1].u32(24), 1u);
    EXPECT_EQ(net.sent[1].bytes.back(), longer.back());
    ASSERT_TRUE(receive(g, ack(g, 1, 16385)));
    EXPECT_TRUE(networkTransportFind(g, kPeer)->tx.empty());
}

TEST_F(Transport, BehindAQueueSmallMessagesWaitAndHeartbeatsAreSkipped) {
    makeCapable();
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, message(g, kMessageSnapshot, 20000)));
    // Dropped, yet reported as success. It takes neither a queue place nor an id: the small
    // message after it gets transfer 2.
    EXPECT_TRUE(scr_NetworkSend(g, kPeer, message(g, kMessageHeartbeat, 12)));
    auto small = message(g, kMessageSubmissionRejected, 12);
    EXPECT_TRUE(scr_NetworkSend(g, kPeer, small));
    auto& tx = networkTransportFind(g, kPeer)->tx;
    ASSERT_EQ(tx.size(), 2u);
    EXPECT_EQ(tx[0].transfer, 1u);
    EXPECT_EQ(tx[1].transfer, 2u);

    scr_NetworkTransportStep(g);
    ASSERT_TRUE(receive(g, ack(g, 1, 16384)));
    scr_NetworkTransportStep(g);
    ASSERT_TRUE(receive(g, ack(g, 1, 20000)));
    // The 20000 bytes took two chunks, 16384 + 3616. The 12-byte message now goes whole, without
    // chunk fields, and leaves the queue at once since no acknowledgement will come for it.
    scr_NetworkTransportStep(g);
    ASSERT_EQ(net.sent.size(), 3u);
    EXPECT_EQ(net.sent[2].bytes, small);
    for (const auto& s : net.sent) EXPECT_NE(s.type(), uint32_t(kMessageHeartbeat));
    EXPECT_TRUE(tx.empty());
}

TEST_F(Transport, TransferIdsWrapFromTheLastToOne) {
    makeCapable();
    // `sequence` is the id given out last, so the next message gets kTransportLastTransfer and the
    // one after wraps to 1. Zero is skipped; a receiver refuses it.
    scr_NetworkTransportPeer(g, kPeer).sequence = kTransportLastTransfer - 1;
    // Three different messages: a copy of one still waiting would take its place.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(scr_NetworkSend(
            g, kPeer, message(g, kMessageSubmittedOrdersReview, 20000, uint8_t(i + 1))));
    auto& tx = networkTransportFind(g, kPeer)->tx;
    EXPECT_EQ(tx[0].transfer, kTransportLastTransfer);
    EXPECT_EQ(tx[1].transfer, 1u);
    EXPECT_EQ(tx[2].transfer, 2u);
}

TEST_F(Transport, QueueLimitsAbortTheConnection) {
    struct Case {
        const char* name;
        std::vector<size_t> queued;  // accepted first, from an empty queue
        size_t refused;
    };
    // In the last row two messages of the cap fit, and then even a bare 12-byte header is too
    // much, with two of the eight queue places taken.
    const Case cases[] = {
        {"a message above the cap", {}, kMaxMessageSize + 1},
        {"a ninth queued message", std::vector<size_t>(8, 20000), 20000},
        {"the socket's bytes above the limit", {kMaxMessageSize, kMaxMessageSize}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous row's records; clearing net.closed keeps its closed socket from
        // satisfying aborted() here.
        scr_NetworkTransportReset(g);
        net.closed.clear();
        ASSERT_TRUE(receive(g, capability(g)));
        // Not snapshots, nor copies: a newer snapshot, or a copy, takes a waiting one's place.
        const uint32_t type = kMessageSubmittedOrdersReview;
        uint8_t seed = 1;
        for (size_t n : c.queued)
            EXPECT_TRUE(scr_NetworkSend(g, kPeer, message(g, type, n, seed++)));
        EXPECT_EQ(networkTransportFind(g, kPeer)->tx.size(), c.queued.size());
        EXPECT_FALSE(scr_NetworkSend(g, kPeer, message(g, type, c.refused, seed)));
        EXPECT_TRUE(aborted());
    }
}

// Every acceptance broadcasts each seat's view: a view no chunk of has left is replaced by a newer
// one of the same round, so a healthy peer is never cut off by views it no longer needs; one
// already on its way stays.
TEST_F(Transport, ANewerViewOfTheSameRoundReplacesAWaitingOne) {
    makeCapable();
    auto view = [&](uint32_t round, uint8_t fill) {
        std::vector<uint8_t> m = message(g, kMessageSnapshot, 20000);
        // The round is written after the fill so the fill cannot wipe it out. The fill value tells
        // views of one round apart in the checks below.
        std::fill(m.begin() + kSnapOffStarCount, m.end(), fill);
        writeU32LE(m.data() + kSnapOffTurn, round);
        return m;
    };
    auto& tx = scr_NetworkTransportPeer(g, kPeer).tx;
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, view(3, 1)));  // its first chunk leaves below
    scr_NetworkTransportStep(g);
    ASSERT_TRUE(tx.front().awaiting);
    const auto review = message(g, kMessageSubmittedOrdersReview, 20000);
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, view(3, 2)));
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, review));
    // Each view removes the waiting one and joins the end: view 1, view 2, review becomes view 1,
    // review, view 3, and so on to view 12. Without the replacement 13 messages would queue,
    // beyond the eight allowed.
    for (uint8_t fill = 3; fill <= 12; ++fill)
        ASSERT_TRUE(scr_NetworkSend(g, kPeer, view(3, fill)));
    ASSERT_FALSE(aborted());
    ASSERT_EQ(tx.size(), 3u);
    EXPECT_EQ(tx[0].packet, view(3, 1)) << "already on its way";
    EXPECT_EQ(tx[1].packet, review) << "the order of everything else is kept";
    EXPECT_EQ(tx[2].packet, view(3, 12));
    // Round 3's report is already on its way in the view in flight: the waiting round-3 view
    // gives way to round 4's, which replaces the peer's stored view at once.
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, view(4, 13)));
    ASSERT_EQ(tx.size(), 3u);
    EXPECT_EQ(tx[2].packet, view(4, 13));
}

// A review repeated by every broadcast behind a view in flight waits once, after what came
// between, however often it is sent again; the peer is not cut off for the copies.
TEST_F(Transport, AMessageSentAgainTakesThePlaceOfItsWaitingCopy) {
    makeCapable();
    auto& tx = scr_NetworkTransportPeer(g, kPeer).tx;
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, message(g, kMessageSnapshot, 20000)));
    scr_NetworkTransportStep(g);
    ASSERT_TRUE(tx.front().awaiting);
    const auto review = message(g, kMessageSubmittedOrdersReview, 304);
    // Differs from `review` only in its payload, so a copy has to be recognised by its bytes and
    // not by type and length.
    const auto other = message(g, kMessageSubmittedOrdersReview, 304, 7);
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, review));
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, other));
    // The first repeat turns snapshot, review, other into snapshot, other, review; the later ones
    // keep that order. If each took a place of its own, the queue would overflow.
    for (size_t i = 0; i < 2 * kTransportQueueItems; ++i)
        ASSERT_TRUE(scr_NetworkSend(g, kPeer, review)) << i;
    ASSERT_FALSE(aborted());
    ASSERT_EQ(tx.size(), 3u);
    EXPECT_EQ(tx[1].packet, other);
    EXPECT_EQ(tx[2].packet, review);
    // The copy in flight is never taken back.
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, message(g, kMessageSnapshot, 20000)));
    EXPECT_EQ(tx.size(), 4u);
    EXPECT_TRUE(tx.front().awaiting);
}

// With no view of its round on its way, a waiting view carries that round's report: a view of
// the next round, or of another viewer, queues behind it.
TEST_F(Transport, AWaitingViewOfTheOnlyCopyOfItsRoundStays) {
    makeCapable();
    auto view = [&](uint32_t viewer, uint32_t round, uint8_t fill) {
        std::vector<uint8_t> m = message(g, kMessageSnapshot, 20000);
        std::fill(m.begin() + kSnapOffStarCount, m.end(), fill);
        writeU32LE(m.data() + kSnapOffViewer, viewer);
        writeU32LE(m.data() + kSnapOffTurn, round);
        return m;
    };
    auto& tx = scr_NetworkTransportPeer(g, kPeer).tx;
    struct Case {
        const char* name;
        std::vector<uint8_t> head, waiting, newer;
    };
    const auto review = message(g, kMessageSubmittedOrdersReview, 20000);
    // Each row takes away one condition under which round 4's view replaced round 3's in the
    // earlier test: a view in flight, of the waiting view's round, from its viewer, and a newer
    // view from that viewer too.
    const Case cases[] = {
        {"another message in flight", review, view(1, 3, 2), view(1, 4, 3)},
        {"an earlier round in flight", view(1, 2, 1), view(1, 3, 2), view(1, 4, 3)},
        {"another viewer's view", view(1, 3, 1), view(2, 3, 2), view(1, 4, 3)},
        {"a newer view of another viewer", view(1, 3, 1), view(1, 3, 2), view(2, 4, 3)},
    };
    for (const Case& k : cases) {
        // Empties the queue, chunk in flight included, but keeps the record, so the peer stays
        // capable and the next send queues again.
        tx.clear();
        ASSERT_TRUE(scr_NetworkSend(g, kPeer, k.head)) << k.name;
        scr_NetworkTransportStep(g);
        ASSERT_TRUE(tx.front().awaiting) << k.name;
        ASSERT_TRUE(scr_NetworkSend(g, kPeer, k.waiting)) << k.name;
        ASSERT_TRUE(scr_NetworkSend(g, kPeer, k.newer)) << k.name;
        ASSERT_EQ(tx.size(), 3u) << k.name;
        EXPECT_EQ(tx[1].packet, k.waiting) << k.name;
        EXPECT_EQ(tx[2].packet, k.newer) << k.name;
    }
}

TEST_F(Transport, ReassemblesChunksAcknowledgesEachAndDeliversTheWholeMessage) {
    makeCapable();
    // 23580 bytes, the most a host takes from a client: they arrive as 16384 + 7196 and are
    // acknowledged with ends 16384 and 23580.
    auto whole = message(g, kMessageSnapshot, kMaxClientMessageSize, 3);
    for (uint32_t at = 0; at < whole.size(); at += 16384) {
        size_t n = std::min<size_t>(16384, whole.size() - at);
        std::vector<uint8_t> part(whole.begin() + at, whole.begin() + at + n);
        ASSERT_TRUE(receive(g, chunk(g, 9, uint32_t(whole.size()), at, part)));
        ASSERT_FALSE(net.sent.empty());
        EXPECT_EQ(net.sent.back().bytes, ack(g, 9, uint32_t(at + n)));
    }
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], whole);
    const NetworkTransportRecord* r = networkTransportFind(g, kPeer);
    EXPECT_EQ(r->rxSize, 0u);
    EXPECT_TRUE(r->rx.empty());
}

// Sending short messages whole is a rule for senders: a receiver takes a short message in
// chunks, as the framing notes say.
TEST_F(Transport, AShortMessageMayArriveInChunks) {
    makeCapable();
    const auto whole = message(g, kMessageOrders, 20, 5);
    // Ten bytes do not even hold the 12-byte header of the inner message, so that header can be
    // checked only after later chunks have arrived. A chunk that is not the last may be shorter
    // than 16384.
    ASSERT_TRUE(receive(g, chunk(g, 4, 20, 0, {whole.begin(), whole.begin() + 10})));
    EXPECT_TRUE(delivered.empty());
    ASSERT_TRUE(receive(g, chunk(g, 4, 20, 10, {whole.begin() + 10, whole.end()})));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], whole);
}

TEST_F(Transport, ReceiveRefusesEveryViolation) {
    std::vector<uint8_t> part(100, 0x11);
    // `otherBuild` and `inner` travel below as one complete chunk with total 100, so the framing
    // is in order and the refusal comes from the inner header: its build, or a transport type,
    // which must not be nested.
    auto otherBuild = message(g, kMessageSnapshot, 100);
    writeU32LE(otherBuild.data() + 4, g.ServerController.BuildID + 1);
    auto inner = message(g, kMessageTransportAck, 100);
    auto badLength = chunk(g, 1, 1000, 0, part);
    writeU32LE(badLength.data() + 24, 99);

    struct Case {
        const char* name;
        bool capable;
        std::vector<std::vector<uint8_t>> accepted;
        std::vector<uint8_t> refused;
        bool isHost = true;
    };
    // An accepted chunk in a row is the first 100 of 1000 bytes of transfer 1, so the next must
    // have transfer 1, total 1000 and offset 100; each of the three rows breaks one of these. A
    // total of 11 is one short of a header, and an ack has 20 bytes, not 24.
    const std::vector<Case> cases = {
        {"capability version 2", false, {}, capability(g, 2)},
        {"capability of 20 bytes", false, {}, capability(g, 1, 20)},
        {"an answer to an offer never made", false, {}, capability(g), false},
        {"a chunk before the exchange", false, {}, chunk(g, 1, 1000, 0, part)},
        {"an ack before the exchange", false, {}, ack(g, 1, 100)},
        {"a first chunk that does not start at 0", true, {}, chunk(g, 1, 40000, 16384, part)},
        {"a second chunk of another total",
         true,
         {chunk(g, 1, 1000, 0, part)},
         chunk(g, 1, 2000, 100, part)},
        {"a second chunk of another transfer",
         true,
         {chunk(g, 1, 1000, 0, part)},
         chunk(g, 2, 1000, 100, part)},
        {"a chunk that skips ahead",
         true,
         {chunk(g, 1, 1000, 0, part)},
         chunk(g, 1, 1000, 200, part)},
        {"a length field that disagrees", true, {}, badLength},
        {"a chunk past its total", true, {}, chunk(g, 1, 50, 0, part)},
        {"transfer id 0", true, {}, chunk(g, 0, 1000, 0, part)},
        {"a total below a header", true, {}, chunk(g, 1, 11, 0, std::vector<uint8_t>(5))},
        {"a total above the cap", true, {}, chunk(g, 1, kMaxMessageSize + 1, 0, part)},
        {"an ack with nothing queued", true, {}, ack(g, 1, 100)},
        {"an ack of the wrong size", true, {}, message(g, kMessageTransportAck, 24)},
        {"a message of another build", true, {}, chunk(g, 1, 100, 0, otherBuild)},
        {"a transport message inside", true, {}, chunk(g, 1, 100, 0, inner)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scr_NetworkTransportReset(g);
        delivered.clear();
        if (c.capable) {
            // Not makeCapable: rows with an accepted chunk leave its acknowledgement in net.sent,
            // and the count of one checked there would fail.
            ASSERT_TRUE(receive(g, capability(g)));
        }
        for (const auto& m : c.accepted) ASSERT_TRUE(receive(g, m, c.isHost));
        EXPECT_FALSE(receive(g, c.refused, c.isHost));
        EXPECT_TRUE(delivered.empty());
    }
}

TEST_F(Transport, AnAckMustMatchTheAwaitedChunk) {
    makeCapable();
    // An ack must match the chunk in flight in both transfer id and end, here 1 and 16384. A
    // refused ack returns false and leaves the peer's state alone, so the right one still succeeds
    // at the end.
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, message(g, 1, 20000)));
    EXPECT_FALSE(receive(g, ack(g, 1, 16384))) << "nothing is awaited before the chunk leaves";
    scr_NetworkTransportStep(g);
    EXPECT_FALSE(receive(g, ack(g, 1, 16383)));
    EXPECT_FALSE(receive(g, ack(g, 2, 16384)));
    EXPECT_TRUE(receive(g, ack(g, 1, 16384)));
}

TEST_F(Transport, AClientAcceptsTheAnswerToItsOwnOfferOnce) {
    ASSERT_TRUE(scr_NetworkTransportOffer(g, kPeer));
    ASSERT_TRUE(scr_NetworkTransportOffer(g, kPeer));
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].bytes, capability(g));
    EXPECT_TRUE(receive(g, capability(g), false));
    EXPECT_TRUE(networkTransportFind(g, kPeer)->capable);
    EXPECT_EQ(net.sent.size(), 1u) << "a client does not answer";
}

TEST_F(Transport, StallsOfMoreThanTwentySecondsAbort) {
    makeCapable();
    // A transfer of this size is allowed 22878 ms in all, so an abort at 20001 ms comes from the
    // stall limit. The limit is exclusive: 20000 ms of silence still pass.
    ASSERT_TRUE(receive(g, chunk(g, 1, kMaxClientMessageSize, 0, std::vector<uint8_t>(16384, 1))));
    ng->platform.clock_.advanceMs(20000);
    scr_NetworkTransportStep(g);
    EXPECT_NE(networkTransportFind(g, kPeer), nullptr);
    ng->platform.clock_.advanceMs(1);
    scr_NetworkTransportStep(g);
    EXPECT_TRUE(aborted());

    // The abort removed the record, so the peer has to agree again before a message is queued for
    // it.
    net.closed.clear();
    net.sent.clear();
    makeCapable();
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, message(g, 1, 20000)));
    scr_NetworkTransportStep(g);
    ng->platform.clock_.advanceMs(20000);
    scr_NetworkTransportStep(g);
    EXPECT_NE(networkTransportFind(g, kPeer), nullptr);
    ng->platform.clock_.advanceMs(1);
    scr_NetworkTransportStep(g);
    EXPECT_TRUE(aborted());
}

TEST_F(Transport, AFailedSendAbortsAndLeavesNoRecord) {
    makeCapable();
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, message(g, 1, 20000)));
    net.failSends = true;
    scr_NetworkTransportStep(g);
    EXPECT_TRUE(aborted());
    // Without a record the peer counts as not having agreed: the message would go whole at once,
    // and the socket still fails.
    EXPECT_FALSE(scr_NetworkSend(g, kPeer, message(g, 1, 100)));
}

TEST_F(Transport, AHostRefusesTransfersLongerThanAClientsLargestMessageBeforeMakingRoom) {
    std::vector<uint8_t> part(1, 2);
    // Each claim would have reserved 4 MiB; 33 of them once filled every budget.
    for (int s = 0; s < 33; ++s) {
        ASSERT_TRUE(receive(g, capability(g), true, 100 + s));
        EXPECT_FALSE(receive(g, chunk(g, 1, kMaxMessageSize, 0, part), true, 100 + s));
        // Checks capacity(), not size(): a refused claim must not even have reserved memory. The
        // record itself outlives the refusal.
        EXPECT_EQ(networkTransportFind(g, 100 + s)->rx.capacity(), 0u);
    }
    // The limit is inclusive: the size itself is taken, one byte more is not. New sockets keep an
    // earlier refusal from playing a part.
    ASSERT_TRUE(receive(g, capability(g), true, 200));
    EXPECT_FALSE(receive(g, chunk(g, 1, kMaxClientMessageSize + 1, 0, part), true, 200));
    ASSERT_TRUE(receive(g, capability(g), true, 201));
    EXPECT_TRUE(receive(g, chunk(g, 1, kMaxClientMessageSize, 0, part), true, 201));
    // A client keeps the transport's own limit.
    ASSERT_TRUE(scr_NetworkTransportOffer(g, 202));
    ASSERT_TRUE(receive(g, capability(g), false, 202));
    EXPECT_TRUE(receive(g, chunk(g, 1, kMaxMessageSize, 0, part), false, 202));
}

TEST_F(Transport, ATransferEndsAtItsDeadlineHoweverSlowlyItKeepsMoving) {
    ManualClock& clock = ng->platform.clock_;
    // Receiving: 23,580 bytes may take 20,000 + 2,878 ms, however the chunks are spaced.
    makeCapable();
    const uint32_t total = kMaxClientMessageSize;
    EXPECT_EQ(networkTransferAllowanceMs(total), 22878);
    clock.setRunMs(1000);
    // Starting at 1000 ms, the deadline is 1000 + 22878 = 23878. The second chunk, at 20000,
    // renews the stall timer but not the deadline; at 23879 that chunk is just 3879 ms old, so the
    // stall limit cannot be what ends the transfer.
    ASSERT_TRUE(receive(g, chunk(g, 1, total, 0, {1})));
    clock.advanceMs(19000);
    ASSERT_TRUE(receive(g, chunk(g, 1, total, 1, {2})));
    clock.setRunMs(1000 + 22878);
    scr_NetworkTransportStep(g);
    EXPECT_NE(networkTransportFind(g, kPeer), nullptr);
    clock.advanceMs(1);
    scr_NetworkTransportStep(g);
    EXPECT_TRUE(aborted());

    // Sending: a peer that acknowledges each chunk just inside the stall time-out.
    net.closed.clear();
    net.sent.clear();
    makeCapable();
    clock.setRunMs(0);
    // Queued and started at 0, so the clock reads the transfer's age. The peer is kept at exactly
    // the allowance and dropped 1 ms later.
    ASSERT_TRUE(scr_NetworkSend(g, kPeer, message(g, 1, 100000)));
    scr_NetworkTransportStep(g);
    clock.advanceMs(19000);
    ASSERT_TRUE(receive(g, ack(g, 1, 16384)));
    scr_NetworkTransportStep(g);
    ASSERT_EQ(net.sent.size(), 2u);
    clock.setRunMs(networkTransferAllowanceMs(100000));
    scr_NetworkTransportStep(g);
    EXPECT_NE(networkTransportFind(g, kPeer), nullptr);
    clock.advanceMs(1);
    scr_NetworkTransportStep(g);
    EXPECT_TRUE(aborted());
}

TEST_F(Transport, SendBuffersCountIntoTheSameTotalAsTheQueues) {
    // Whole sends: the message and its frame must fit beside what the connections hold.
    net.pendingOut = kTransportAllBytes - 100;
    // Of the 100 bytes left, the message takes 88 and its frame 12, an exact fit; 89 would need
    // 101.
    EXPECT_TRUE(scr_NetworkSend(g, kPeer, message(g, 1, 88)));
    EXPECT_FALSE(scr_NetworkSend(g, kPeer, message(g, 1, 89)));
    EXPECT_TRUE(aborted());
    // Queued sends: the same total decides admission.
    net.closed.clear();
    net.sent.clear();
    net.pendingOut = 0;
    makeCapable();
    // 20000 bytes are left after the exchange, and the first queued message takes them all though
    // no step has sent any of it.
    net.pendingOut = kTransportAllBytes - 20000;
    const uint32_t queued = kMessageSubmittedOrdersReview;  // a second snapshot would replace it
    EXPECT_TRUE(scr_NetworkSend(g, kPeer, message(g, queued, 20000)));
    EXPECT_FALSE(scr_NetworkSend(g, kPeer, message(g, queued, 16385)));
    EXPECT_TRUE(aborted());
}

TEST_F(Transport, ReassemblyMemoryOfAllSocketsIsBounded) {
    std::vector<uint8_t> part(16384, 2);
    // 32 reassemblies of the largest message fill the budget exactly (a client's limits: a
    // host takes no such message at all).
    for (int s = 0; s < 33; ++s) {
        ASSERT_TRUE(scr_NetworkTransportOffer(g, 100 + s));
        ASSERT_TRUE(receive(g, capability(g), false, 100 + s));
        // Just 16384 bytes arrive per socket, so the budget counts the total each first chunk
        // announces; the 33rd finds none left.
        bool ok = receive(g, chunk(g, 1, kMaxMessageSize, 0, part), false, 100 + s);
        EXPECT_EQ(ok, s < 32) << "socket " << s;
    }
    scr_NetworkTransportReset(g);
    EXPECT_TRUE(g.global.NetworkTransportPeers.records.empty());
}

}  // namespace

namespace {

TEST_F(Transport, ResumeProgressNamesTheWaitAndMeasuresTheArrivingMessage) {
    scr_LanguageInit(g);
    obj_ServerController& s = g.ServerController;
    struct Case {
        int auth;
        bool resumePending;
        const char* label;
    };
    // A pending resume wins over the account state: state 3 alone gives the loading text, with the
    // flag the opening text. A fraction of -1 means there is nothing to measure.
    const Case cases[] = {
        {0, false, "Connecting to server..."}, {1, false, "Verifying account..."},
        {2, false, "Verifying account..."},    {3, false, "Loading saved Galaxies..."},
        {-1, true, "Opening saved Galaxy..."}, {3, true, "Opening saved Galaxy..."},
    };
    for (const Case& c : cases) {
        s.ClientAuthState = c.auth;
        s.DirectoryResumePending = c.resumePending;
        NetworkResumeProgress p = scr_NetworkResumeProgress(g);
        EXPECT_EQ(p.label, c.label);
        EXPECT_EQ(p.fraction, -1);
    }

    // The flag is still set from the last row, so the percentages show that an arriving message
    // goes before the waiting labels. The progress comes from this socket's transfer, 1000 of 4000
    // bytes.
    s.ClientSocket = kPeer;
    ASSERT_TRUE(scr_NetworkTransportOffer(g, kPeer));
    ASSERT_TRUE(receive(g, capability(g), false));
    ASSERT_TRUE(receive(g, chunk(g, 1, 4000, 0, std::vector<uint8_t>(1000, 1)), false));
    NetworkResumeProgress p = scr_NetworkResumeProgress(g);
    EXPECT_EQ(p.label, "Loading Galaxy: 25%");
    EXPECT_DOUBLE_EQ(p.fraction, 0.25);
    // 2999 of 4000 bytes is 74.975%, which rounding to nearest would show as 75.
    ASSERT_TRUE(receive(g, chunk(g, 1, 4000, 1000, std::vector<uint8_t>(1999, 1)), false));
    EXPECT_EQ(scr_NetworkResumeProgress(g).label, "Loading Galaxy: 74%");  // rounded down
}

}  // namespace
