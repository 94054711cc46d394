// The chunked transport between a host Game and a client Game over real loopback sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "net/network_transport.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "test_support.h"

namespace {

constexpr int kPort = 6514;

// One side: its Game, what reached its dispatcher, and the network events it has seen.
struct Side {
    std::unique_ptr<TestGame> tg = makeTestGame();
    Game& g = tg->game;
    bool isHost = false;
    std::vector<std::vector<uint8_t>> delivered;
    std::vector<int> connected, disconnected;

    Side() {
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
                scr_NetworkTransportClear(g, e.peer);
            }
            if (e.kind != SocketEventKind::Data || e.bytes.size() < kPacketHeaderSize) continue;
            uint32_t type = readU32LE(e.bytes.data() + 8);
            if (type >= kMessageTransportCapability && type <= kMessageTransportAck) {
                if (!scr_NetworkTransportReceive(g, e.socket, e.bytes.data(), e.bytes.size(), type,
                                                 isHost)) {
                    scr_NetworkTransportAbort(g, e.socket);
                }
            } else {
                delivered.push_back(std::move(e.bytes));
            }
        }
        scr_NetworkTransportStep(g);
    }
};

struct Loopback : ::testing::Test {
    Side host, client;
    int toHost = -1, toClient = -1;

    bool run(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            host.frame();
            client.frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    void connect(bool agree) {
        host.isHost = true;
        ASSERT_GE(host.g.platform.sockets().listen(kPort, 4, kMaxMessageSize), 0);
        toHost = client.g.platform.sockets().connect("127.0.0.1", kPort, 2000, kMaxMessageSize);
        ASSERT_GE(toHost, 0);
        ASSERT_TRUE(run([&] { return !host.connected.empty(); }));
        toClient = host.connected[0];
        if (!agree) return;
        ASSERT_TRUE(scr_NetworkTransportOffer(client.g, toHost));
        ASSERT_TRUE(run([&] {
            auto* r = networkTransportFind(client.g, toHost);
            return r && r->capable;
        }));
        EXPECT_TRUE(networkTransportFind(host.g, toClient)->capable);
    }
};

std::vector<uint8_t> message(Game& g, uint32_t type, size_t size, uint8_t seed) {
    ByteBuffer b = scr_NetworkPacket(g, type);
    for (size_t i = b.size(); i < size; ++i) b.writeU8(uint8_t(seed + i * 31 + (i >> 8)));
    return b.bytes();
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
    EXPECT_TRUE(networkTransportFind(host.g, toClient)->tx.empty());
    EXPECT_EQ(networkTransportFind(client.g, toHost)->rxSize, 0u);
}

TEST_F(Loopback, WithoutTheExchangeALargeMessageGoesWhole) {
    connect(false);
    auto down = message(host.g, kMessageSnapshot, 100000, 4);
    ASSERT_TRUE(scr_NetworkSend(host.g, toClient, down));
    ASSERT_TRUE(run([&] { return client.delivered.size() == 1; }));
    EXPECT_EQ(client.delivered[0], down);
}

TEST_F(Loopback, APeerThatLeavesMidTransferLeavesNoStateBehind) {
    connect(true);
    ASSERT_TRUE(scr_NetworkSend(client.g, toHost, message(client.g, 1, 100000, 5)));
    ASSERT_TRUE(run([&] {
        auto* r = networkTransportFind(host.g, toClient);
        return r && r->rxOffset >= 16384;
    }));
    ASSERT_LT(networkTransportFind(host.g, toClient)->rxOffset, 100000u);
    // The client goes away the way a closing program does.
    scr_NetworkTransportClear(client.g, toHost);
    client.g.platform.sockets().close(toHost);
    ASSERT_TRUE(run([&] { return !host.disconnected.empty(); }));
    EXPECT_EQ(host.disconnected[0], toClient);
    EXPECT_EQ(networkTransportFind(host.g, toClient), nullptr);
    EXPECT_TRUE(host.g.global.NetworkTransportPeers.records.empty());
    EXPECT_TRUE(host.delivered.empty());
}

TEST_F(Loopback, AViolationAbortsTheConnectionAndThePeerSeesItClose) {
    connect(true);
    // A chunk that does not start at offset 0.
    ByteBuffer bad = scr_NetworkTransportPacket(client.g, kMessageTransportChunk);
    bad.writeU32(1);
    bad.writeU32(40000);
    bad.writeU32(16384);
    bad.writeU32(1);
    bad.writeU8(0);
    ASSERT_TRUE(scr_NetworkTransportNative(client.g, toHost, bad.bytes().data(), bad.size()));
    ASSERT_TRUE(run([&] { return !client.disconnected.empty(); }));
    EXPECT_EQ(networkTransportFind(host.g, toClient), nullptr);
    EXPECT_EQ(networkTransportFind(client.g, toHost), nullptr);
}

}  // namespace
