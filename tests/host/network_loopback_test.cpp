// A hosting Game and a client Game over real loopback TCP, both running their real frames
// (host object step and networking events), and a host under bad input from raw sockets:
// idle connections that never register, a frame header claiming a gigabyte, and a peer that
// drips one byte a second. Each is dropped at its rule while a registered peer is served.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "game.h"
#include "host/network_lifecycle.h"
#include "host/server_work.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "platform/byte_buffer.h"
#include "sim/world_state.h"
#include "test_support.h"

namespace {

// A plain TCP connection that writes raw bytes, below the socket layer's framing.
class RawPeer {
  public:
    explicit RawPeer(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~RawPeer() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool ok() const { return fd_ >= 0; }
    void write(const std::vector<uint8_t>& bytes) {
        (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // The other end has closed (end of stream or a reset); reads away anything it sent.
    bool closedByHost() {
        uint8_t buf[256];
        for (;;) {
            ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) continue;
            if (n == 0) return true;
            return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }

  private:
    int fd_ = -1;
};

// A job that keeps the world until it is let go, a slice a frame.
Resumable<bool> heldJob(Game& g, std::shared_ptr<const bool> letGo) {
    while (!*letGo) co_await serverWorkYield(g);
    co_return true;
}

struct Side {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& s = g.ServerController;
    Side() { scr_ApplicationCreate(g); }
    void frame() {
        scr_ApplicationStep(g);
        scr_ApplicationAsync(g);
    }
};

struct Loopback : ::testing::Test {
    Side host, client;
    int registeredAs = 0;
    int snapshots = 0;

    void SetUp() override {
        // A running campaign whose third seat is free for a joining player.
        obj_WorldState& w = host.g.WorldState;
        ASSERT_TRUE(worldSetStarCount(w, 4));
        w.PlayerCount = 3;
        w.TurnNumber = 1;
        host.s.NetworkMode = 1;
        host.s.SessionPhase = 1;
        host.s.CampaignIDHigh = 20000;
        host.s.CampaignIDLow = 7;
        host.s.RosterPlayerCount = 2;
        host.s.HostParticipates = false;
        host.s.HostPlayerSlot = -1;
        // Registration stands in for the profile handling of the session layer: the host
        // registers whoever sends a profile and answers with its player id.
        networkHandlerRegister(host.g, NetworkRole::PlainHost, kMessageProfile,
                               [](Game& g, const NetworkMessage& m) {
                                   g.ServerController.ConnectedAR[size_t(m.peer)] = true;
                                   ByteBuffer b = scr_NetworkPacket(g, 15);
                                   b.writeU32(uint32_t(m.peer + 1));
                                   (void)scr_NetworkSend(g, m.socket, b);
                               });
        networkHandlerRegister(
            client.g, NetworkRole::Client, 15,
            [this](Game&, const NetworkMessage& m) { registeredAs = int(readU32LE(m.data + 12)); });
        networkHandlerRegister(client.g, NetworkRole::Client, kMessageSnapshot,
                               [this](Game&, const NetworkMessage&) { ++snapshots; });
        client.g.ClientController.LocalPlayerName = "Ann";
    }

    void frames(const std::function<void()>& each = {}) {
        host.frame();
        client.frame();
        if (each) each();
    }
    // Runs frames until `done`, for at most five seconds of real time.
    bool until(const std::function<bool()>& done, const std::function<void()>& each = {}) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            frames(each);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }
    void advance(int64_t ms) {
        host.t->platform.clock_.advanceMs(ms);
        client.t->platform.clock_.advanceMs(ms);
    }
    int port() { return LoopbackSockets::remappedPort(host.s.GameListenPort); }
    int heldSlots() {
        int n = 0;
        for (int socket : host.s.PeerSocketAR) n += socket >= 0 ? 1 : 0;
        return n;
    }
    void joinClient() {
        ASSERT_TRUE(networkHostListen(host.g, 235));
        client.s.NetworkMode = 2;
        client.s.ClientSocket =
            client.g.platform.sockets().connect("127.0.0.1", 6510, 2000, kClientIncomingMessageCap);
        ASSERT_GE(client.s.ClientSocket, 0);
        ASSERT_TRUE(until([&] { return registeredAs != 0; }));
    }
};

TEST_F(Loopback, AClientGameConnectsRegistersAndIsServedOverRealTcp) {
    joinClient();
    EXPECT_EQ(registeredAs, 3);  // the first slot past the roster
    EXPECT_TRUE(host.s.ConnectedAR[2]);
    EXPECT_TRUE(client.s.ClientConnectionReady);
    EXPECT_TRUE(client.s.ProfileSent);
    // The first heartbeat period: the client offers the transport, the host sends snapshots.
    advance(2000);
    ASSERT_TRUE(until([&] {
        const NetworkTransportRecord* r = networkTransportFind(client.g, client.s.ClientSocket);
        return r && r->capable && snapshots >= 1;
    }));
    EXPECT_TRUE(networkTransportFind(host.g, host.s.PeerSocketAR[2])->capable);
    EXPECT_TRUE(host.t->platform.log_.contains("QVNet event=1"));

    // The client leaves; the host lets its slot go and the seat keeps its player.
    host.s.PlayerNameAR[2] = "Ann";
    scr_NetworkClose(client.g);
    ASSERT_TRUE(until([&] { return host.s.PeerSocketAR[2] < 0; }));
    EXPECT_FALSE(host.s.ConnectedAR[2]);
    EXPECT_EQ(host.s.PlayerNameAR[2], "Ann");
}

TEST_F(Loopback, BadPeersAreDroppedAtTheirRulesWhileARegisteredPeerIsServed) {
    joinClient();
    ASSERT_GT(port(), 0);

    // A frame header claiming a gigabyte is refused before anything is kept for it.
    RawPeer huge(port());
    ASSERT_TRUE(huge.ok());
    ASSERT_TRUE(until([&] { return heldSlots() == 2; }));
    std::vector<uint8_t> claim(kSocketFrameHeaderSize);
    socketFrameHeaderWrite(claim.data(), 1u << 30);
    huge.write(claim);
    ASSERT_TRUE(until([&] { return heldSlots() == 1 && huge.closedByHost(); }));

    // A peer that drips a frame one byte a second, and idle connections that never register.
    // The registered peer has been admitted by a heartbeat period, so its address may keep
    // four connections not yet admitted: the drip and three idlers; the other 222 idlers are
    // closed at once.
    advance(2000);
    frames();
    RawPeer drip(port());
    std::vector<std::unique_ptr<RawPeer>> idle;
    for (int i = 0; i < 225; ++i) {
        idle.push_back(std::make_unique<RawPeer>(port()));
        ASSERT_TRUE(idle.back()->ok());
    }
    ASSERT_TRUE(until([&] {
        int refused = 0;
        for (auto& p : idle) refused += p->closedByHost() ? 1 : 0;
        return refused == 222 && heldSlots() == 5;
    }));

    std::vector<uint8_t> frame(kSocketFrameHeaderSize + 16, 0);
    socketFrameHeaderWrite(frame.data(), 16);
    size_t dripped = 0;
    const int before = snapshots;
    for (int64_t t = 0; t < 20000; t += 500) {
        advance(500);
        if (t % 1000 == 0 && dripped < frame.size()) drip.write({frame[dripped++]});
        frames();
    }
    // Twenty seconds on: the drip is gone, its frame not whole 10 s after its first byte; the
    // idlers stay until the next period.
    EXPECT_EQ(heldSlots(), 4);
    EXPECT_TRUE(drip.closedByHost());
    EXPECT_GE(snapshots - before, 9);

    // The next heartbeat period drops every slot that never registered.
    advance(2000);
    ASSERT_TRUE(until([&] { return heldSlots() == 1; }));
    EXPECT_TRUE(host.s.ConnectedAR[2]);
    ASSERT_TRUE(until([&] {
        int closed = drip.closedByHost() ? 1 : 0;
        for (auto& p : idle) closed += p->closedByHost() ? 1 : 0;
        return closed == 226;
    }));
    // The registered peer is still served.
    const int served = snapshots;
    advance(2000);
    ASSERT_TRUE(until([&] { return snapshots > served; }));
    EXPECT_EQ(client.s.NetworkMode, 2);
    EXPECT_EQ(host.s.PeerSocketAR[2] >= 0, true);
}

// A round job may run far longer than a client waits for word from its host: the host keeps
// each seat's connection alive meanwhile without sending anything of the world, and a host
// that is truly gone is still given up on.
TEST_F(Loopback, AJobLongerThanTheClientsPatienceKeepsItsSeatsConnected) {
    joinClient();
    advance(2000);
    ASSERT_TRUE(until([&] { return snapshots >= 1; }));
    auto letGo = std::make_shared<bool>(false);
    ASSERT_TRUE(serverWorkBeginWith(host.g, serverWorkStarter([letGo](Game& g, const WorkArgs&) {
                                        return heldJob(g, letGo);
                                    })));
    frames();
    const int before = snapshots;
    ManualClock& clientClock = client.t->platform.clock_;
    // Twice the client's patience, a heartbeat period at a time; each period's word arrives.
    for (int64_t t = 0; t < 2 * client.s.ConnectionHandshakeTimeoutMS;
         t += host.s.ConnectionHeartbeatMS) {
        advance(host.s.ConnectionHeartbeatMS);
        ASSERT_TRUE(until([&] { return client.s.ConnectionProgressSeen == clientClock.runMs(); }))
            << "no word from the host " << t << " ms into the job";
    }
    EXPECT_TRUE(scr_ServerWorkActive(host.g));
    EXPECT_EQ(client.s.NetworkMode, 2);
    EXPECT_TRUE(client.s.ClientConnectionReady);
    EXPECT_EQ(snapshots, before) << "no view of the world goes out while the job holds it";

    // The host stops running altogether: the client gives up in its first period past 12 s.
    for (int64_t t = 0;
         t <= client.s.ConnectionHandshakeTimeoutMS + 2000 && client.s.NetworkMode == 2; t += 500) {
        clientClock.advanceMs(500);
        client.frame();
    }
    EXPECT_NE(client.s.NetworkMode, 2);
    EXPECT_LT(client.s.ClientSocket, 0);
    *letGo = true;
}

}  // namespace
