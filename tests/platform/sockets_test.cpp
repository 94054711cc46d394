// Message-boundary sockets on loopback: whole messages, frame checks, limits, closing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/byte_buffer.h"
#include "platform/sockets.h"
#include "platform/test_platform.h"

namespace {

constexpr int kGamePort = 6514;

struct Endpoint {
    TestPlatform platform;
    std::vector<SocketEvent> events;
    Sockets& s() { return platform.sockets(); }
    void poll() {
        for (auto& e : s().poll()) events.push_back(std::move(e));
    }
    size_t count(SocketEventKind kind) const {
        size_t n = 0;
        for (const auto& e : events) n += e.kind == kind ? 1 : 0;
        return n;
    }
    std::vector<std::vector<uint8_t>> data() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& e : events) {
            if (e.kind == SocketEventKind::Data) out.push_back(e.bytes);
        }
        return out;
    }
};

// Polls both sides until `done` holds, for at most three seconds.
bool pumpUntil(std::initializer_list<Endpoint*> ends, const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        for (Endpoint* e : ends) e->poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7 + (i >> 9));
    return v;
}

int64_t sendAll(Sockets& s, int socket, const std::vector<uint8_t>& m) {
    return s.send(socket, m.data(), m.size());
}

struct Pair : ::testing::Test {
    Endpoint host, client;
    int listener = -1, toHost = -1, toClient = -1;
    void open(int maxClients = 4, size_t maxIncoming = 4194304) {
        listener = host.s().listen(kGamePort, maxClients, maxIncoming);
        ASSERT_GE(listener, 0);
        toHost = client.s().connect("127.0.0.1", kGamePort, 2000, 4194304);
        ASSERT_GE(toHost, 0);
        ASSERT_TRUE(pumpUntil({&host, &client}, [&] {
            return host.count(SocketEventKind::Connect) == 1 &&
                   client.count(SocketEventKind::Connect) == 1;
        }));
        EXPECT_EQ(host.events[0].socket, listener);
        toClient = host.events[0].peer;
        EXPECT_EQ(client.events[0].socket, toHost);
        host.events.clear();
        client.events.clear();
    }
};

TEST_F(Pair, EveryMessageArrivesWholeWithItsBoundariesInOrder) {
    open();
    std::vector<std::vector<uint8_t>> sent = {pattern(1, 1),       pattern(12, 2),
                                              pattern(70000, 3),   {},
                                              pattern(1 << 20, 4), pattern(16412, 5)};
    for (const auto& m : sent) EXPECT_EQ(sendAll(client.s(), toHost, m), int64_t(m.size() + 12));
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return host.data().size() == sent.size(); }));
    EXPECT_EQ(host.data(), sent);
    for (const auto& e : host.events) EXPECT_EQ(e.socket, toClient);

    auto reply = pattern(300000, 9);
    EXPECT_EQ(sendAll(host.s(), toClient, reply), int64_t(reply.size() + 12));
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return client.data().size() == 1; }));
    EXPECT_EQ(client.data()[0], reply);
}

TEST_F(Pair, ClosingDeliversWhatWasSentThenReportsTheDisconnect) {
    open();
    auto m = pattern(200000, 7);
    ASSERT_GT(sendAll(host.s(), toClient, m), 0);
    host.s().close(toClient);
    EXPECT_EQ(host.s().send(toClient, m.data(), 1), -1);
    ASSERT_TRUE(pumpUntil({&host, &client},
                          [&] { return client.count(SocketEventKind::Disconnect) == 1; }));
    ASSERT_EQ(client.data().size(), 1u);
    EXPECT_EQ(client.data()[0], m);
    EXPECT_EQ(client.events.back().socket, toHost);
    // This side's own close is reported too, once.
    EXPECT_EQ(host.count(SocketEventKind::Disconnect), 1u);
    EXPECT_EQ(host.events.back().peer, toClient);
}

TEST_F(Pair, AMessageAboveTheDirectionsCapClosesThePeer) {
    open(4, 100);
    auto fits = pattern(100, 1), over = pattern(101, 2);
    ASSERT_GT(sendAll(client.s(), toHost, fits), 0);
    ASSERT_GT(sendAll(client.s(), toHost, over), 0);
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] {
        return host.count(SocketEventKind::Disconnect) == 1 &&
               client.count(SocketEventKind::Disconnect) == 1;
    }));
    ASSERT_EQ(host.data().size(), 1u);
    EXPECT_EQ(host.data()[0], fits);
    // The other direction keeps its own, larger cap.
    EXPECT_EQ(client.data().size(), 0u);
}

TEST_F(Pair, AListenerKeepsOnlyItsClientLimit) {
    open(1);
    Endpoint second;
    int extra = second.s().connect("127.0.0.1", kGamePort, 2000, 4194304);
    ASSERT_GE(extra, 0);
    ASSERT_TRUE(pumpUntil({&host, &second},
                          [&] { return second.count(SocketEventKind::Disconnect) == 1; }));
    EXPECT_EQ(host.count(SocketEventKind::Connect), 0u);
    // Once the first client has gone, a new one is taken.
    client.s().close(toHost);
    ASSERT_TRUE(
        pumpUntil({&host, &client}, [&] { return host.count(SocketEventKind::Disconnect) == 1; }));
    Endpoint third;
    ASSERT_GE(third.s().connect("127.0.0.1", kGamePort, 2000, 4194304), 0);
    EXPECT_TRUE(
        pumpUntil({&host, &third}, [&] { return host.count(SocketEventKind::Connect) == 1; }));
}

TEST(Sockets, ConnectsOnlyToLoopbackListenersOfTheTests) {
    Endpoint a;
    EXPECT_EQ(a.s().connect("127.0.0.1", 6599, 500, 1000), -1);  // nobody listens
    EXPECT_EQ(a.s().connect("192.0.2.1", 6514, 500, 1000), -1);
    EXPECT_EQ(a.s().send(12345, nullptr, 0), -1);
    a.s().close(12345);
    EXPECT_TRUE(a.s().poll().empty());
}

// A raw TCP client, for bytes our own sender never writes.
int rawConnect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<uint8_t> frame(uint32_t magic, uint32_t headerSize, uint32_t length,
                           size_t payloadBytes) {
    std::vector<uint8_t> v(12 + payloadBytes, 0x5a);
    writeU32LE(v.data(), magic);
    writeU32LE(v.data() + 4, headerSize);
    writeU32LE(v.data() + 8, length);
    return v;
}

TEST(Sockets, AMalformedFrameClosesThePeerAfterItsGoodMessages) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"other magic", frame(0x12345678, 12, 4, 4)},
        {"other header size", frame(kSocketFrameMagic, 16, 4, 4)},
        {"above the cap", frame(kSocketFrameMagic, 12, 1001, 0)},
        {"absurd length", frame(kSocketFrameMagic, 12, 0xFFFFFFFFu, 0)},
    };
    Endpoint host;
    int listener = host.s().listen(kGamePort, 8, 1000);
    ASSERT_GE(listener, 0);
    int port = LoopbackSockets::remappedPort(kGamePort);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.events.clear();
        int fd = rawConnect(port);
        ASSERT_GE(fd, 0);
        auto good = frame(kSocketFrameMagic, 12, 3, 3);
        ASSERT_EQ(::write(fd, good.data(), good.size()), ssize_t(good.size()));
        ASSERT_EQ(::write(fd, c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
        EXPECT_TRUE(
            pumpUntil({&host}, [&] { return host.count(SocketEventKind::Disconnect) == 1; }));
        EXPECT_EQ(host.data().size(), 1u);
        ::close(fd);
    }
    EXPECT_EQ(host.s().send(listener, nullptr, 0), -1);  // a listener carries no messages
}

std::vector<uint8_t> framed(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> v(12);
    socketFrameHeaderWrite(v.data(), uint32_t(payload.size()));
    v.insert(v.end(), payload.begin(), payload.end());
    return v;
}

TEST(SocketFrameReader, ReassemblesFramesCutAtEveryByte) {
    std::vector<std::vector<uint8_t>> sent = {pattern(5, 1), {}, pattern(70000, 2), pattern(1, 3)};
    std::vector<uint8_t> stream;
    for (const auto& m : sent) {
        auto f = framed(m);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    SocketFrameReader reader(70000);
    std::vector<std::vector<uint8_t>> got;
    for (uint8_t b : stream) ASSERT_TRUE(reader.feed(&b, 1, got));
    EXPECT_EQ(got, sent);

    SocketFrameReader whole(70000);
    got.clear();
    ASSERT_TRUE(whole.feed(stream.data(), stream.size(), got));
    EXPECT_EQ(got, sent);
}

TEST(SocketFrameReader, AClaimedLengthReservesNothingItsBytesHaveNotEarned) {
    SocketFrameReader reader(4194304);
    std::vector<std::vector<uint8_t>> got;
    auto head = frame(kSocketFrameMagic, 12, 4194304, 10);
    ASSERT_TRUE(reader.feed(head.data(), head.size(), got));
    EXPECT_LE(reader.pendingCapacity(), 65536u);
    EXPECT_TRUE(got.empty());

    SocketFrameReader capped(1000);
    auto over = frame(kSocketFrameMagic, 12, 1001, 0);
    EXPECT_FALSE(capped.feed(over.data(), over.size(), got));
    EXPECT_EQ(capped.pendingCapacity(), 0u);
    // A failed reader takes nothing more, not even a good frame.
    auto good = framed(pattern(3, 1));
    EXPECT_FALSE(capped.feed(good.data(), good.size(), got));
    EXPECT_TRUE(got.empty());
}

}  // namespace
