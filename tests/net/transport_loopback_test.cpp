// The chunked transport between a host Game and a client Game over real loopback sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "net/network_transport.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "support/raw_socket.h"
#include "test_support.h"

namespace {

constexpr int kPort = 6514;

// One side: its Game, what reached its dispatcher, and the network events it has seen.
struct Side {
    // Must stay declared before g, which is a reference into the object that tg owns.
    std::unique_ptr<TestGame> tg = makeTestGame();
    Game& g = tg->game;
    bool isHost = false;
    // An attacker's side takes acknowledgements without checking them.
    bool checksAcks = true;
    std::vector<std::vector<uint8_t>> delivered;
    std::vector<int> connected, disconnected;

    Side() {
        // The transport hands over each reassembled message here, so chunked and whole messages
        // land in one list in the order they arrive. The lambda captures this, so a Side must not
        // be moved or copied once built.
        g.global.NetworkTransportPeers.packetEvent =
            [this](Game&, int, const uint8_t* d, size_t n) { delivered.emplace_back(d, d + n); };
    }
    // One frame: the network events as the connection life cycle and dispatcher take them
    // (transport messages to the transport, a refusal aborting), then the pump.
    void frame() {
        for (SocketEvent& e : g.platform.sockets().poll()) {
            if (e.kind == SocketEventKind::Connect) connected.push_back(e.peer);
            if (e.kind == SocketEventKind::Disconnect) {
                disconnected.push_back(e.peer);
                // Drops the transport record of the lost peer, and with it any half-received
                // transfer.
                scr_NetworkTransportClear(g, e.peer);
            }
            if (e.kind != SocketEventKind::Data || e.bytes.size() < kPacketHeaderSize) continue;
            uint32_t type = readU32LE(e.bytes.data() + 8);
            if (type == kMessageTransportAck && !checksAcks) continue;
            // Works as a range test, so the transport's message types must keep consecutive values
            // from capability to acknowledgement.
            if (type >= kMessageTransportCapability && type <= kMessageTransportAck) {
                if (!scr_NetworkTransportReceive(g, e.socket, e.bytes.data(), e.bytes.size(), type,
                                                 isHost)) {
                    // A false result means the peer broke the protocol, and the connection ends
                    // instead of the message being skipped.
                    scr_NetworkTransportAbort(g, e.socket);
                }
            } else {
                delivered.push_back(std::move(e.bytes));
            }
        }
        // Runs after the events, so acknowledgements taken in this frame already count when the
        // transport decides what to send or time out.
        scr_NetworkTransportStep(g);
    }
};

// A host and a client, each with its own Game, all driven from one thread. toHost is an id in the
// client's sockets and toClient one in the host's, so each is valid only with its own Game.
struct Loopback : ::testing::Test {
    Side host, client;
    int toHost = -1, toClient = -1;
    std::vector<std::unique_ptr<Side>> others;

    // Steps every side until done() holds and returns false after five real seconds. The limit
    // uses the steady clock, not the games' manual clocks, so waiting here does not move any game
    // deadline.
    bool run(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            host.frame();
            client.frame();
            for (auto& o : others) o->frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    void connect(bool agree) {
        host.isHost = true;
        ASSERT_GE(host.g.platform.sockets().listen(kPort, 16, networkHostSocketLimits()), 0);
        toHost = client.g.platform.sockets().connect("127.0.0.1", kPort, 2000,
                                                     networkClientSocketLimits());
        ASSERT_GE(toHost, 0);
        ASSERT_TRUE(run([&] { return !host.connected.empty(); }));
        toClient = host.connected[0];
        // Without the offer neither side becomes capable, which leaves the connection open but the
        // chunked transport unused.
        if (!agree) return;
        ASSERT_TRUE(scr_NetworkTransportOffer(client.g, toHost));
        ASSERT_TRUE(run([&] {
            auto* r = networkTransportFind(client.g, toHost);
            return r && r->capable;
        }));
        EXPECT_TRUE(networkTransportFind(host.g, toClient)->capable);
    }
    // Another client that has agreed to the transport, and its connection's id on the host.
    struct Joined {
        Side* side = nullptr;
        int toHost = -1, onHost = -1;
    };
    // On failure onHost keeps its -1, which callers must check first: a function that returns a
    // value cannot use the ASSERT macros, so the test does not stop here.
    Joined join() {
        Joined j;
        others.push_back(std::make_unique<Side>());
        j.side = others.back().get();
        // The tests write this side's chunks straight to the socket, so frame() skips the host's
        // acknowledgements instead of giving them to a transport that did not send those chunks.
        j.side->checksAcks = false;
        Game& g = j.side->g;
        // The host's list keeps earlier connections, so only growth past this count shows that the
        // new one has arrived.
        size_t before = host.connected.size();
        j.toHost =
            g.platform.sockets().connect("127.0.0.1", kPort, 2000, networkClientSocketLimits());
        if (j.toHost < 0 || !scr_NetworkTransportOffer(g, j.toHost) || !run([&] {
                auto* r = networkTransportFind(g, j.toHost);
                return r && r->capable && host.connected.size() > before;
            })) {
            ADD_FAILURE() << "the attacker could not join";
            return j;
        }
        j.onHost = host.connected.back();
        return j;
    }
    // The honest client's message reaches the host's dispatcher.
    bool served(const std::vector<uint8_t>& m) {
        // Compares with the last delivered message, so m must differ from the one before it, or
        // the wait would end at once. Callers change the seed for this reason.
        return scr_NetworkSend(client.g, toHost, m) &&
               run([&] { return !host.delivered.empty() && host.delivered.back() == m; });
    }
};

std::vector<uint8_t> message(Game& g, uint32_t type, size_t size, uint8_t seed) {
    ByteBuffer b = scr_NetworkPacket(g, type);
    // The size includes the header. The i >> 8 term keeps the pattern from repeating every 256
    // bytes: with seed 1, byte 44 is 85 and byte 300 is 86, so a chunk put in the wrong place
    // shows up in the comparison.
    for (size_t i = b.size(); i < size; ++i) b.writeU8(uint8_t(seed + i * 31 + (i >> 8)));
    return b.bytes();
}

// Writes the numbers as given, without checking that they agree, so a test can claim a total or an
// offset that its payload does not support.
ByteBuffer chunkOf(Game& g, uint32_t transfer, uint32_t total, uint32_t offset, size_t length) {
    ByteBuffer b = scr_NetworkTransportPacket(g, kMessageTransportChunk);
    b.writeU32(transfer);
    b.writeU32(total);
    b.writeU32(offset);
    b.writeU32(uint32_t(length));
    for (size_t i = 0; i < length; ++i) b.writeU8(uint8_t(i));
    return b;
}

TEST_F(Loopback, LargeMessagesAreChunkedAcknowledgedAndReassembledByteForByte) {
    connect(true);
    auto down = message(host.g, kMessageSnapshot, 100000, 1);
    auto up = message(client.g, kMessageOrders, 23580, 2);
    auto after = message(host.g, kMessageSubmissionResult, 16, 3);
    ASSERT_TRUE(scr_NetworkSend(host.g, toClient, down));
    ASSERT_TRUE(scr_NetworkSend(host.g, toClient, after));  // waits behind the snapshot
    ASSERT_TRUE(scr_NetworkSend(client.g, toHost, up));
    ASSERT_TRUE(run([&] { return client.delivered.size() == 2 && host.delivered.size() == 1; }));
    EXPECT_EQ(client.delivered[0], down);
    EXPECT_EQ(client.delivered[1], after);
    EXPECT_EQ(host.delivered[0], up);
    // Once everything has arrived, the sender must have nothing left queued and the receiver no
    // open transfer.
    EXPECT_TRUE(networkTransportFind(host.g, toClient)->tx.empty());
    EXPECT_EQ(networkTransportFind(client.g, toHost)->rxSize, 0u);
}

TEST_F(Loopback, WithoutTheExchangeALargeMessageGoesWhole) {
    connect(false);
    auto down = message(host.g, kMessageSnapshot, 100000, 4);
    ASSERT_TRUE(scr_NetworkSend(host.g, toClient, down));
    // The message is not a transport type, so frame() puts it in the list directly and the
    // reassembly callback plays no part.
    ASSERT_TRUE(run([&] { return client.delivered.size() == 1; }));
    EXPECT_EQ(client.delivered[0], down);
}

TEST_F(Loopback, APeerThatLeavesMidTransferLeavesNoStateBehind) {
    connect(true);
    ASSERT_TRUE(scr_NetworkSend(client.g, toHost, message(client.g, 1, kMaxClientMessageSize, 5)));
    ASSERT_TRUE(run([&] {
        auto* r = networkTransportFind(host.g, toClient);
        // 16384 is less than the full 23580 bytes, so the wait ends while the transfer is still
        // open; the check after it confirms that.
        return r && r->rxOffset >= 16384;
    }));
    ASSERT_LT(networkTransportFind(host.g, toClient)->rxOffset, kMaxClientMessageSize);
    // The client goes away the way a closing program does.
    scr_NetworkTransportClear(client.g, toHost);
    client.g.platform.sockets().close(toHost);
    ASSERT_TRUE(run([&] { return !host.disconnected.empty(); }));
    EXPECT_EQ(host.disconnected[0], toClient);
    EXPECT_EQ(networkTransportFind(host.g, toClient), nullptr);
    EXPECT_TRUE(host.g.global.NetworkTransportPeers.records.empty());
    // The part that did arrive must not be passed on as if it were a message.
    EXPECT_TRUE(host.delivered.empty());
}

TEST_F(Loopback, AViolationAbortsTheConnectionAndThePeerSeesItClose) {
    connect(true);
    // A chunk that does not start at offset 0.
    ByteBuffer bad = chunkOf(client.g, 1, 40000, 16384, 1);
    // Sends the packet exactly as built. The host's receive call refuses it and frame() aborts,
    // after which the client sees the disconnect and clears its own record, so both lookups below
    // find nothing.
    ASSERT_TRUE(scr_NetworkTransportNative(client.g, toHost, bad.bytes().data(), bad.size()));
    ASSERT_TRUE(run([&] { return !client.disconnected.empty(); }));
    EXPECT_EQ(networkTransportFind(host.g, toClient), nullptr);
    EXPECT_EQ(networkTransportFind(client.g, toHost), nullptr);
}

bool has(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST_F(Loopback, AHostRefusesATransferLongerThanAClientsLargestMessage) {
    connect(true);
    Joined a = join();
    ASSERT_GE(a.onHost, 0);
    // 41 bytes on the wire that claim the largest message there is.
    ByteBuffer claim = chunkOf(a.side->g, 1, kMaxMessageSize, 0, 1);
    ASSERT_TRUE(
        scr_NetworkTransportNative(a.side->g, a.toHost, claim.bytes().data(), claim.size()));
    ASSERT_TRUE(run([&] { return has(host.disconnected, a.onHost); }));
    // A claimed total must not reserve memory. The refused transfer is gone by now, and the
    // records that remain must have no receive buffer either.
    for (const auto& r : host.g.global.NetworkTransportPeers.records) {
        EXPECT_EQ(r->rx.capacity(), 0u) << "socket " << r->socket;
    }
    // The honest client's largest message still goes through, in chunks.
    EXPECT_TRUE(served(message(client.g, kMessageOrders, kMaxClientMessageSize, 2)));
}

TEST_F(Loopback, ATransferFedAByteAtATimeIsDroppedAtItsDeadline) {
    connect(true);
    Joined a = join();
    ASSERT_GE(a.onHost, 0);
    ManualClock& clock = host.tg->platform.clock_;
    // One byte every 19 s never trips the 20 s stall; the transfer's deadline
    // (22,878 ms for 23,580 bytes) ends it after the second.
    int accepted = 0;
    // Offset 0 arrives at 0 ms and offset 1 at 19000 ms, both before the deadline. The next
    // advance reaches 38000 ms, past 22878, so the record disappears and the loop stops with two
    // accepted. The bound of 5 ends the loop if the deadline fails to work.
    for (uint32_t offset = 0; offset < 5 && networkTransportFind(host.g, a.onHost); ++offset) {
        ByteBuffer c = chunkOf(a.side->g, 7, kMaxClientMessageSize, offset, 1);
        ASSERT_TRUE(scr_NetworkTransportNative(a.side->g, a.toHost, c.bytes().data(), c.size()));
        ASSERT_TRUE(run([&] {
            auto* r = networkTransportFind(host.g, a.onHost);
            return r && r->rxOffset == offset + 1;
        }));
        ++accepted;
        // Only the host's clock moves, so no timeout on the sending side can be what ends the
        // connection.
        clock.advanceMs(19000);
        // Shows that the other client is still served, and its frames let the host notice the new
        // time.
        ASSERT_TRUE(served(message(client.g, kMessageOrders, 100, uint8_t(offset))));
    }
    EXPECT_EQ(accepted, 2);
    EXPECT_TRUE(run([&] { return has(host.disconnected, a.onHost); }));
    EXPECT_FALSE(has(host.disconnected, toClient));
}

TEST_F(Loopback, AHostDropsConnectionsThatBreakItsLimitsAndServesTheRest) {
    connect(true);
    // Raw sockets bypass the game's socket layer, so they need the port that layer really listens
    // on.
    int port = LoopbackSockets::remappedPort(kPort);
    ManualClock& clock = host.tg->platform.clock_;
    // Builds a frame header alone. The length is only a claim, so the oversized case is refused
    // without its payload ever being sent.
    auto header = [](uint32_t length) {
        std::vector<uint8_t> v(kSocketFrameHeaderSize);
        socketFrameHeaderWrite(v.data(), length);
        return v;
    };
    std::vector<uint8_t> empties;
    for (int i = 0; i < 100000; ++i) {
        auto h = header(0);
        empties.insert(empties.end(), h.begin(), h.end());
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t quietMs;
    };
    const Case cases[] = {
        {"empty frames", empties, 0},
        {"a frame above a client's largest message", header(kMaxClientMessageSize + 1), 0},
        {"a byte, then nothing for 10 s", {0x52}, 10001},
    };
    uint8_t seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = host.connected.size();
        // Uses a different address from the honest client, so the limit on places per address
        // cannot count against that client.
        int fd = rawConnect(port, "127.0.0.2");
        ASSERT_TRUE(run([&] { return host.connected.size() > before; }));
        int peer = host.connected.back();
        // A good message first, so that once it is in, so are the bytes behind it.
        auto good = message(client.g, kMessageOrders, 40, ++seed);
        auto stream = header(uint32_t(good.size()));
        stream.insert(stream.end(), good.begin(), good.end());
        stream.insert(stream.end(), c.bytes.begin(), c.bytes.end());
        rawWrite(fd, stream);
        ASSERT_TRUE(run([&] { return has(host.disconnected, peer) || host.delivered.size() > 0; }));
        // Advances only after the bytes are in, so the silence is measured from a connection that
        // has already sent its partial header.
        clock.advanceMs(c.quietMs);
        EXPECT_TRUE(run([&] { return has(host.disconnected, peer); }));
        EXPECT_TRUE(served(message(client.g, kMessageOrders, 100, ++seed)));
        // The next case waits for a non-empty list, which a message left over from this one would
        // satisfy too early.
        host.delivered.clear();
        ::close(fd);
    }
    // One address holds at most four places before the host admits any of them.
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        size_t before = host.connected.size();
        held.push_back(rawConnect(port, "127.0.0.2"));
        // Waiting for each connection makes sure that all four places are taken before the fifth
        // asks for one.
        ASSERT_TRUE(run([&] { return host.connected.size() > before; }));
    }
    int fifth = rawConnect(port, "127.0.0.2");
    EXPECT_TRUE(run([&] { return rawClosed(fifth); }));
    for (int fd : held) EXPECT_FALSE(rawClosed(fd));
    EXPECT_TRUE(served(message(client.g, kMessageOrders, 100, ++seed)));
    for (int fd : held) ::close(fd);
    ::close(fifth);
}

}  // namespace
