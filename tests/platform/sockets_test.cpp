// Message-boundary sockets on loopback: whole messages, frame checks, limits, closing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/byte_buffer.h"
#include "platform/sockets.h"
#include "platform/test_platform.h"
#include "support/raw_socket.h"

namespace {

// The tests name this port, but the loopback sockets put another in its place. A raw connection
// bypasses that step and has to ask remappedPort() for the real one.
constexpr int kGamePort = 6514;

// One side of a conversation, with a platform and sockets of its own. Events pile up over the
// polls until a test clears them, so count() and data() speak of everything since the last clear.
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
    // Real time, not the platform's clock: that one stands still until a test moves it, and a wait
    // on it would never run out.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        // Both ends run on this one thread. An end left out of the list is not polled, so its
        // events stay unseen for as long as the wait lasts.
        for (Endpoint* e : ends) e->poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    // i * 7 alone repeats every 256 bytes, so a block lost or swapped could go unnoticed. The
    // shifted term adds 1 every 512 bytes: byte 0 is the seed, byte 512 is the seed plus 1.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7 + (i >> 9));
    return v;
}

// The result counts the 12 header bytes too, so an empty message gives 12. A refused send gives
// -1.
int64_t sendAll(Sockets& s, int socket, const std::vector<uint8_t>& m) {
    return s.send(socket, m.data(), m.size());
}

struct Pair : ::testing::Test {
    Endpoint host, client;
    int listener = -1, toHost = -1, toClient = -1;
    // Called by each test rather than by the fixture's setup, since the limits differ and one test
    // connects in its own way. `maxIncoming` caps only what the host receives; the client's cap
    // stays at 4194304.
    void open(int maxClients = 4, size_t maxIncoming = 4194304) {
        listener = host.s().listen(kGamePort, maxClients, maxIncoming);
        ASSERT_GE(listener, 0);
        toHost = client.s().connect("127.0.0.1", kGamePort, 2000, 4194304);
        ASSERT_GE(toHost, 0);
        ASSERT_TRUE(pumpUntil({&host, &client}, [&] {
            return host.count(SocketEventKind::Connect) == 1 &&
                   client.count(SocketEventKind::Connect) == 1;
        }));
        // The host's Connect event names the listener as its socket and the new connection as its
        // peer. The client's event carries the id that connect() returned.
        EXPECT_EQ(host.events[0].socket, listener);
        toClient = host.events[0].peer;
        EXPECT_EQ(client.events[0].socket, toHost);
        // From here on the counts start at zero, so a test that expects one Disconnect, or no
        // Connect, does not count the handshake.
        host.events.clear();
        client.events.clear();
    }
};

TEST_F(Pair, EveryMessageArrivesWholeWithItsBoundariesInOrder) {
    open();
    // The sizes include a single byte, an empty message between two large ones, and lengths well
    // beyond one read, so a boundary lost anywhere shifts what follows.
    std::vector<std::vector<uint8_t>> sent = {pattern(1, 1),       pattern(12, 2),
                                              pattern(70000, 3),   {},
                                              pattern(1 << 20, 4), pattern(16412, 5)};
    for (const auto& m : sent) EXPECT_EQ(sendAll(client.s(), toHost, m), int64_t(m.size() + 12));
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return host.data().size() == sent.size(); }));
    EXPECT_EQ(host.data(), sent);
    // Data names the connection it came over, not the listener.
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
    // The close comes straight after the send, with much of the 200000 bytes possibly still
    // waiting. New sends are refused from here, yet the waiting bytes must still go out before the
    // connection ends.
    host.s().close(toClient);
    EXPECT_EQ(host.s().send(toClient, m.data(), 1), -1);
    ASSERT_TRUE(pumpUntil({&host, &client},
                          [&] { return client.count(SocketEventKind::Disconnect) == 1; }));
    ASSERT_EQ(client.data().size(), 1u);
    EXPECT_EQ(client.data()[0], m);
    // The last event is the Disconnect, so the message came before it.
    EXPECT_EQ(client.events.back().socket, toHost);
    // This side's own close is reported too, once.
    EXPECT_EQ(host.count(SocketEventKind::Disconnect), 1u);
    EXPECT_EQ(host.events.back().peer, toClient);
}

TEST_F(Pair, AMessageAboveTheDirectionsCapClosesThePeer) {
    open(4, 100);
    auto fits = pattern(100, 1), over = pattern(101, 2);
    ASSERT_GT(sendAll(client.s(), toHost, fits), 0);
    // The sender takes the message of 101 bytes without complaint, because the cap of 100 belongs
    // to the receiver. The host closes the connection when the frame reaches it, and both ends
    // then report a Disconnect.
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
    // The connect itself succeeds even though the host is full. The surplus client learns of it by
    // a Disconnect, and the host never reports the connection at all.
    int extra = second.s().connect("127.0.0.1", kGamePort, 2000, 4194304);
    ASSERT_GE(extra, 0);
    ASSERT_TRUE(pumpUntil({&host, &second},
                          [&] { return second.count(SocketEventKind::Disconnect) == 1; }));
    EXPECT_EQ(host.count(SocketEventKind::Connect), 0u);
    // Once the first client has gone, a new one is taken.
    client.s().close(toHost);
    // The place is free only when the host has noticed that the first client left, so the third
    // must not connect before this event.
    ASSERT_TRUE(
        pumpUntil({&host, &client}, [&] { return host.count(SocketEventKind::Disconnect) == 1; }));
    Endpoint third;
    ASSERT_GE(third.s().connect("127.0.0.1", kGamePort, 2000, 4194304), 0);
    EXPECT_TRUE(
        pumpUntil({&host, &third}, [&] { return host.count(SocketEventKind::Connect) == 1; }));
}

TEST(Sockets, ConnectsOnlyToLoopbackListenersOfTheTests) {
    Endpoint a;
    // Refused, not "no socket": the caller tells a player nobody answered.
    EXPECT_EQ(a.s().connect("127.0.0.1", 6599, 500, 1000), kConnectRefused);  // nobody listens
    // An address outside loopback gets the same answer as a port where nobody listens.
    EXPECT_EQ(a.s().connect("192.0.2.1", 6514, 500, 1000), kConnectRefused);
    // An unknown id is harmless: the send is refused, and the close leaves no event behind.
    EXPECT_EQ(a.s().send(12345, nullptr, 0), -1);
    a.s().close(12345);
    EXPECT_TRUE(a.s().poll().empty());
}

// The header is three little-endian numbers: magic, header size and payload length. The length is
// given apart from the bytes that follow, so a test can claim more than it sends.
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
    // Each header is wrong in one field. The last two carry no payload at all, so the host has to
    // refuse them from the header alone, without waiting for the bytes they claim.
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
        // A good frame of 3 bytes goes first on the same connection. It must still be delivered,
        // which is why exactly one Data event is expected along with the Disconnect.
        ASSERT_EQ(::write(fd, good.data(), good.size()), ssize_t(good.size()));
        ASSERT_EQ(::write(fd, c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
        EXPECT_TRUE(
            pumpUntil({&host}, [&] { return host.count(SocketEventKind::Disconnect) == 1; }));
        EXPECT_EQ(host.data().size(), 1u);
        ::close(fd);
    }
    EXPECT_EQ(host.s().send(listener, nullptr, 0), -1);  // a listener carries no messages
}

// Unlike frame(), this lets the sockets' own header writer fill the 12 bytes, so the length is
// always that of the payload.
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
    // One byte a call puts a cut at each position, inside headers as well as payloads. The empty
    // message must be complete as soon as its header is, and 70000 bytes just fit the cap.
    for (uint8_t b : stream) ASSERT_TRUE(reader.feed(&b, 1, got));
    EXPECT_EQ(got, sent);

    SocketFrameReader whole(70000);
    got.clear();
    // The opposite case: one call has to yield all four messages.
    ASSERT_TRUE(whole.feed(stream.data(), stream.size(), got));
    EXPECT_EQ(got, sent);
}

TEST(SocketFrameReader, AClaimedLengthReservesNothingItsBytesHaveNotEarned) {
    SocketFrameReader reader(4194304);
    std::vector<std::vector<uint8_t>> got;
    // The header claims the full 4194304 bytes but only 10 follow. The reader may set aside at
    // most 64 KiB for them, so memory grows with what arrives and not with what is claimed.
    auto head = frame(kSocketFrameMagic, 12, 4194304, 10);
    ASSERT_TRUE(reader.feed(head.data(), head.size(), got));
    EXPECT_LE(reader.pendingCapacity(), 65536u);
    EXPECT_TRUE(got.empty());

    SocketFrameReader capped(1000);
    auto over = frame(kSocketFrameMagic, 12, 1001, 0);
    // 1001 is one above the cap, and the header is enough to fail the reader. Its buffer is given
    // up as well.
    EXPECT_FALSE(capped.feed(over.data(), over.size(), got));
    EXPECT_EQ(capped.pendingCapacity(), 0u);
    // A failed reader takes nothing more, not even a good frame.
    auto good = framed(pattern(3, 1));
    EXPECT_FALSE(capped.feed(good.data(), good.size(), got));
    EXPECT_TRUE(got.empty());
}

std::vector<uint8_t> frames(size_t count, size_t payload) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < count; ++i) {
        // The seed is the frame's index, cut to a byte, so neighbours differ and a reader can work
        // out what each frame should hold.
        auto f = framed(pattern(payload, uint8_t(i)));
        v.insert(v.end(), f.begin(), f.end());
    }
    return v;
}

// A host beside an honest client that must keep being served whatever the attackers do.
struct Guarded : ::testing::Test {
    Endpoint host, honest;
    int listener = -1, toHost = -1, honestOnHost = -1, port = -1;
    void open(const SocketLimits& limits) {
        listener = host.s().listen(kGamePort, 8, limits);
        ASSERT_GE(listener, 0);
        port = LoopbackSockets::remappedPort(kGamePort);
        toHost = honest.s().connect("127.0.0.1", kGamePort, 2000, 4194304);
        ASSERT_GE(toHost, 0);
        ASSERT_TRUE(pumpUntil({&host, &honest}, [&] {
            return host.count(SocketEventKind::Connect) == 1 &&
                   honest.count(SocketEventKind::Connect) == 1;
        }));
        // The host knows the honest client by this id, which differs from `toHost`, the client's
        // own id for the same connection.
        honestOnHost = host.events[0].peer;
        host.events.clear();
    }
    // An attacker's raw connection, once the host has taken it in: its id on the host.
    int attacker(int fd) {
        // Counted at the time of the call, so the host must not be polled between the raw connect
        // and this: a connection already taken in would not be seen as new. The id is read from
        // the latest event, so the other connections should be quiet meanwhile.
        size_t before = host.count(SocketEventKind::Connect);
        if (fd < 0 || !pumpUntil({&host, &honest},
                                 [&] { return host.count(SocketEventKind::Connect) > before; })) {
            return -1;
        }
        return host.events.back().peer;
    }
    // The honest client's message reaches the host.
    bool served(uint8_t seed) {
        auto m = pattern(40, seed);
        if (sendAll(honest.s(), toHost, m) != int64_t(m.size() + 12)) return false;
        return pumpUntil({&host, &honest}, [&] {
            // This looks through everything since the last clear. Each call in a test therefore
            // needs a seed of its own, or an earlier message would answer for the new one.
            for (const auto& e : host.events) {
                if (e.kind == SocketEventKind::Data && e.peer == honestOnHost && e.bytes == m) {
                    return true;
                }
            }
            return false;
        });
    }
    bool dropped(int peer) const {
        for (const auto& e : host.events) {
            if (e.kind == SocketEventKind::Disconnect && e.peer == peer) return true;
        }
        return false;
    }
    size_t dataFrom(int peer) const {
        size_t n = 0;
        for (const auto& e : host.events) n += e.kind == SocketEventKind::Data && e.peer == peer;
        return n;
    }
};

TEST_F(Guarded, AFloodIsTakenAFewMessagesAPollAndTheOthersAreStillServed) {
    SocketLimits limits(100);
    // With 16 messages a poll, the flood of 1000 needs at least 63 polls. The honest message has
    // to get through during those, not after them.
    limits.messagesPerPoll = 16;
    open(limits);
    int fd = rawConnect(port);
    int flooder = attacker(fd);
    ASSERT_GE(flooder, 0);
    const size_t kFlood = 1000;
    auto flood = frames(kFlood, 12);
    ASSERT_EQ(rawWrite(fd, flood), flood.size());
    auto mine = pattern(40, 9);
    ASSERT_GT(sendAll(honest.s(), toHost, mine), 0);

    bool honestServedDuringFlood = false;
    std::vector<std::vector<uint8_t>> got;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < kFlood && std::chrono::steady_clock::now() < until) {
        size_t thisPoll = 0;
        // Polled here directly and not through Endpoint::poll(), so that the messages of each
        // single poll can be counted against the limit.
        for (auto& e : host.s().poll()) {
            if (e.kind != SocketEventKind::Data) continue;
            if (e.peer == honestOnHost) {
                EXPECT_EQ(e.bytes, mine);
                // True only if some of the flood is still to come when the honest message arrives.
                honestServedDuringFlood = got.size() < kFlood;
            } else {
                ++thisPoll;
                got.push_back(std::move(e.bytes));
            }
        }
        ASSERT_LE(thisPoll, 16u);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(honestServedDuringFlood);
    // Nothing read beyond a poll's budget is lost or reordered.
    ASSERT_EQ(got.size(), kFlood);
    for (size_t i = 0; i < kFlood; ++i) ASSERT_EQ(got[i], pattern(12, uint8_t(i))) << i;
    ::close(fd);
}

TEST_F(Guarded, FramesTooShortForAnyMessageDropThePeerAtTheFirst) {
    SocketLimits limits(100);
    // Twelve bytes is the least a message may hold. The good frame meets it exactly, while 11
    // falls one short and 0 is the empty extreme.
    limits.minIncoming = 12;
    open(limits);
    for (size_t length : {size_t(0), size_t(11)}) {
        SCOPED_TRACE(length);
        int fd = rawConnect(port);
        int flooder = attacker(fd);
        ASSERT_GE(flooder, 0);
        auto stream = frames(1, 12);
        auto flood = frames(100000, length);
        stream.insert(stream.end(), flood.begin(), flood.end());
        // The number written is not checked: the host drops the connection at the first short
        // frame, so the rest of the flood may find it closed.
        rawWrite(fd, stream);
        ASSERT_TRUE(pumpUntil({&host, &honest}, [&] { return dropped(flooder); }));
        EXPECT_EQ(dataFrom(flooder), 1u) << "only the good frame before the flood";
        EXPECT_TRUE(served(uint8_t(length)));
        ::close(fd);
    }
}

TEST_F(Guarded, AFrameMustBeWholeWithinItsTimeOutOfItsFirstByte) {
    SocketLimits limits(100);
    limits.frameTimeoutMs = 10000;
    open(limits);
    ManualClock& clock = host.platform.clock_;
    int fd = rawConnect(port, "127.0.0.2");
    int slow = attacker(fd);
    ASSERT_GE(slow, 0);
    // A whole frame, then the first byte of the next one, in one write: once the host has
    // the frame it has that byte too.
    auto start = frames(2, 20);
    // Each frame takes 12 + 20 = 32 bytes, so 33 leave the first frame whole and one byte of the
    // second, which starts its time.
    start.resize(32 + 1);
    ASSERT_EQ(rawWrite(fd, start), start.size());
    ASSERT_TRUE(pumpUntil({&host, &honest}, [&] { return dataFrom(slow) == 1; }));
    // A byte a second keeps nothing alive.
    for (int second = 1; second <= 10; ++second) {
        clock.advanceMs(1000);
        // Ten of these and the byte before them make 11, one short of a header. The frame can
        // never be judged by its content, only by its age.
        ASSERT_EQ(rawWrite(fd, {0x52}), 1u);
        // This also polls the host after each step of the clock, giving it the chance to drop the
        // slow peer too early. At exactly 10000 ms the peer must still be there.
        ASSERT_TRUE(served(uint8_t(second)));
        ASSERT_FALSE(dropped(slow)) << "at " << second << " s";
    }
    // 10001 ms after the first byte, the limit has been passed. The bytes sent in between have not
    // restarted it.
    clock.advanceMs(1);
    ASSERT_TRUE(pumpUntil({&host, &honest}, [&] { return dropped(slow); }));
    // Whole frames are never late, however far the clock has moved.
    EXPECT_TRUE(served(99));
    EXPECT_FALSE(dropped(honestOnHost));
    ::close(fd);
}

TEST_F(Guarded, OneAddressHoldsOnlyItsShareOfConnectionsNotYetAdmitted) {
    SocketLimits limits(100);
    limits.unadmittedPerAddress = 2;
    open(limits);
    int a1 = rawConnect(port, "127.0.0.2");
    int first = attacker(a1);
    int a2 = rawConnect(port, "127.0.0.2");
    ASSERT_GE(attacker(a2), 0);
    int a3 = rawConnect(port, "127.0.0.2");
    ASSERT_GE(a3, 0);
    // The third raw connect succeeds, and the host then closes it. No Connect event is reported
    // for it, so the count below stays at 2.
    ASSERT_TRUE(pumpUntil({&host, &honest}, [&] { return rawClosed(a3); }));
    EXPECT_FALSE(rawClosed(a1));
    EXPECT_FALSE(rawClosed(a2));
    EXPECT_EQ(host.count(SocketEventKind::Connect), 2u);
    // Another address is not held up by it.
    Endpoint other;
    // The honest client comes from this address too and was never admitted, so this connection
    // brings the address just to its limit of 2.
    ASSERT_GE(other.s().connect("127.0.0.1", kGamePort, 2000, 4194304), 0);
    ASSERT_TRUE(pumpUntil({&host, &other}, [&] {
        return host.count(SocketEventKind::Connect) == 3 &&
               other.count(SocketEventKind::Connect) == 1;
    }));
    EXPECT_TRUE(served(1));
    // Once the host admits one, the address has room for another.
    host.s().admit(first);
    int a4 = rawConnect(port, "127.0.0.2");
    ASSERT_GE(attacker(a4), 0);
    EXPECT_FALSE(rawClosed(a4));
    for (int fd : {a1, a2, a3, a4}) ::close(fd);
}

// Connections opened and dropped at once cost the host its work per connection each time.
TEST_F(Guarded, OneAddressOpensConnectionsOnlyAsFastAsItsAllowance) {
    SocketLimits limits(100);
    limits.acceptBurstPerAddress = 2;
    limits.acceptRefillMs = 1000;
    open(limits);
    ManualClock& clock = host.platform.clock_;
    std::vector<int> fds;
    auto next = [&] {
        fds.push_back(rawConnect(port, "127.0.0.2"));
        return fds.back();
    };
    // The burst is taken even when each connection is gone again before the next.
    for (int i = 0; i < 2; ++i) {
        // The allowance counts openings and not open connections, so closing one gives nothing
        // back.
        int fd = next();
        ASSERT_GE(attacker(fd), 0);
        ::close(fd);
    }
    int refused = next();
    ASSERT_TRUE(pumpUntil({&host, &honest}, [&] { return rawClosed(refused); }));
    EXPECT_EQ(host.count(SocketEventKind::Connect), 2u);
    // Another address keeps its own allowance.
    Endpoint other;
    // The honest client has already used one of this address's two openings, and this takes the
    // other. The clock has not moved, so nothing has been refilled.
    ASSERT_GE(other.s().connect("127.0.0.1", kGamePort, 2000, 4194304), 0);
    ASSERT_TRUE(
        pumpUntil({&host, &other}, [&] { return host.count(SocketEventKind::Connect) == 3; }));
    // Part of the refill is not a connection; the whole of it is one, and only one.
    clock.advanceMs(999);
    // At 999 ms the refill is one short. This refused attempt must not set it back: 1 ms later a
    // connection is taken, and the next one is refused again.
    int early = next();
    ASSERT_TRUE(pumpUntil({&host, &honest}, [&] { return rawClosed(early); }));
    clock.advanceMs(1);
    ASSERT_GE(attacker(next()), 0);
    int late = next();
    ASSERT_TRUE(pumpUntil({&host, &honest}, [&] { return rawClosed(late); }));
    EXPECT_EQ(host.count(SocketEventKind::Connect), 4u);
    EXPECT_TRUE(served(7));
    for (int fd : fds) ::close(fd);
}

TEST_F(Guarded, BytesWaitingForAPeerThatDoesNotReadAreCounted) {
    open(SocketLimits(100));
    int fd = rawConnect(port);
    int reader = attacker(fd);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(host.s().pendingOutBytes(), 0u);
    auto m = pattern(4 << 20, 3);
    // Four messages of 4 MiB make 16 MiB, far more than the system holds for a connection that is
    // not read. Each send is still accepted, and the rest waits with the host.
    for (int i = 0; i < 4; ++i) ASSERT_GT(sendAll(host.s(), reader, m), 0);
    size_t sent = 4 * (m.size() + 12);
    // More than the system's buffers take stays with the connection.
    EXPECT_GT(host.s().pendingOutBytes(), 0u);
    // The upper bound includes the four headers, 48 bytes in all.
    EXPECT_LE(host.s().pendingOutBytes(), sent);
    size_t read = 0;
    std::vector<uint8_t> b(1 << 16);
    ASSERT_TRUE(pumpUntil({&host}, [&] {
        // The read must not block: host and reader share this thread, and the host needs its next
        // poll to send more. An empty socket ends the loop and hands control back.
        for (ssize_t n; (n = ::recv(fd, b.data(), b.size(), MSG_DONTWAIT)) > 0;) read += size_t(n);
        return read == sent && host.s().pendingOutBytes() == 0;
    }));
    ::close(fd);
}

// Connects to any port as given: for a raw listener of the test's own.
class DirectSockets : public LoopbackSockets {
  protected:
    // The listener below gets its port from the system, so it must be reached as it stands,
    // without the loopback mapping.
    int connectPortFor(int requested) override { return requested; }
};

TEST(Sockets, AConnectReturnsAtOnceAndOneThatNeverCompletesEndsInADisconnect) {
    // A listener whose queue is full answers no further handshake.
    int listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in `addr` is zero, which lets the system choose a free one. getsockname() then
    // reads back which it was.
    ASSERT_EQ(::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(::listen(listenFd, 0), 0);
    ASSERT_EQ(::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    int port = ntohs(addr.sin_port);
    // Nothing here accepts, so this connection stays in the queue and keeps it full.
    int filler = rawConnect(port);
    ASSERT_GE(filler, 0);

    DirectSockets s;
    int id = s.connect("127.0.0.1", port, 300, 1000);
    ASSERT_GE(id, 0);
    auto m = pattern(10, 1);
    // 10 bytes and the 12 of the header, taken although the handshake has not finished.
    EXPECT_EQ(sendAll(s, id, m), 22) << "a message waits for the connection";
    std::vector<SocketEvent> events;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // No clock is moved by hand here, so the 300 ms given to connect() pass in real time, well
    // inside these 3 seconds.
    while (events.empty() && std::chrono::steady_clock::now() < until) {
        events = s.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A connection that never came about reports no Connect first. The Disconnect carries the id
    // from connect(), and nothing stays open for the message that was waiting.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SocketEventKind::Disconnect);
    EXPECT_EQ(events[0].peer, id);
    EXPECT_EQ(s.openConnections(), 0u);
    ::close(filler);
    ::close(listenFd);
}

// A player's program that closes its connection and connects again at once: the host, which
// reads a few messages a poll, sees the old connection end before the new one's first
// message, however much the old one still had on its way.
TEST_F(Guarded, ANewConnectionSpeaksOnlyAfterTheOldOneToTheSameHostHasEnded) {
    SocketLimits limits(100);
    // At 2 messages a poll, the 60 below keep the host busy for at least 30 polls. That leaves a
    // new connection ample time to overtake the old one if nothing held it back.
    limits.messagesPerPoll = 2;
    open(limits);
    for (uint8_t i = 0; i < 60; ++i) ASSERT_GT(sendAll(honest.s(), toHost, pattern(30, i)), 0);
    honest.s().close(toHost);
    const int again = honest.s().connect("127.0.0.1", kGamePort, 5000, 4194304);
    ASSERT_GE(again, 0);
    // 50 bytes against the 30 of the others, so it can't be mistaken for one of them.
    const auto hello = pattern(50, 200);
    ASSERT_GT(sendAll(honest.s(), again, hello), 0);
    ASSERT_TRUE(pumpUntil({&host, &honest}, [&] {
        for (const auto& e : host.events)
            if (e.kind == SocketEventKind::Data && e.bytes == hello) return true;
        return false;
    }));
    // The number of events stands for "not found". Were the old connection's end missing,
    // `oldEnded` would keep it and the order check below would fail.
    size_t oldEnded = host.events.size(), newSpoke = host.events.size(), oldMessages = 0;
    for (size_t i = 0; i < host.events.size(); ++i) {
        const SocketEvent& e = host.events[i];
        if (e.peer == honestOnHost && e.kind == SocketEventKind::Data) ++oldMessages;
        if (e.peer == honestOnHost && e.kind == SocketEventKind::Disconnect) oldEnded = i;
        if (e.kind == SocketEventKind::Data && e.bytes == hello) newSpoke = i;
    }
    EXPECT_EQ(oldMessages, 60u);
    EXPECT_LT(oldEnded, newSpoke);
    // open() clears the host's events but not the honest client's, so the first Connect is still
    // counted.
    EXPECT_EQ(honest.count(SocketEventKind::Connect), 2u);  // the first connection's and this
}

TEST_F(Pair, MessagesSentWhileConnectingLeaveOnceConnected) {
    // This does not use open(), which would wait for the connection: the message has to be sent
    // before either side has polled.
    ASSERT_GE(host.s().listen(kGamePort, 4, 4194304), 0);
    int id = client.s().connect("127.0.0.1", kGamePort, 2000, 4194304);
    ASSERT_GE(id, 0);
    auto m = pattern(5000, 4);
    ASSERT_EQ(sendAll(client.s(), id, m), int64_t(m.size() + 12));
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return host.data().size() == 1; }));
    EXPECT_EQ(host.data()[0], m);
    // Waiting for the data is enough: by then the client has reported its Connect, and only once.
    EXPECT_EQ(client.count(SocketEventKind::Connect), 1u);
}

}  // namespace
