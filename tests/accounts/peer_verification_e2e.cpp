// Peer verification end to end: a public directory Game and client Games over real loopback
// TCP, both verifying through the real local account service over real HTTP.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "app/application.h"
#include "game.h"
#include "host/network_lifecycle.h"
#include "net/network_transport.h"
#include "platform/byte_buffer.h"
#include "platform/sockets.h"
#include "service_process.h"
#include "support/raw_socket.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kPassword = "correct horse battery";
const std::string kDirectoryKey = "test-directory-key-0123456789abcdef";

// One program: created as the application creates it, pointed at the local service.
struct Side {
    explicit Side(const std::string& url, const std::string& directoryKey = "") {
        t->platform.env_.set("QUORVANE_LOCAL_ACCOUNT_SERVICE", url);
        if (!directoryKey.empty())
            t->platform.env_.set("QUORVANE_ACCOUNT_DIRECTORY_KEY", directoryKey);
        scr_ApplicationCreate(g);
    }
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& s = g.ServerController;
    void frame() {
        scr_ApplicationStep(g);
        scr_ApplicationAsync(g);
    }
};

class PeerVerificationE2E : public ::testing::Test {
  protected:
    // The service with seven accounts; Pilot_7 is account 7. With `directoryKey`, the host
    // asks as a directory the service knows; `extra` goes to the service's command line.
    void startService(int challengeSeconds, const std::string& directoryKey = "",
                      std::vector<std::string> extra = {}) {
        db = files.root() + "/accounts.db";
        for (int i = 1; i <= 7; ++i) {
            ASSERT_EQ(
                ServiceProcess::run({QV_ACCOUNT_SERVICE, "create-account", "--db", db, "--username",
                                     "Pilot_" + std::to_string(i), "--iterations", "1000"},
                                    kPassword + "\n"),
                0);
        }
        if (!directoryKey.empty()) {
            ASSERT_EQ(ServiceProcess::run({QV_ACCOUNT_SERVICE, "add-directory", "--db", db,
                                           "--name", "Test_directory"},
                                          directoryKey + "\n"),
                      0);
        }
        extra.insert(extra.begin(), {"--challenge-seconds", std::to_string(challengeSeconds)});
        ASSERT_TRUE(service.start(QV_ACCOUNT_SERVICE, db, extra));
        host = std::make_unique<Side>(service.url(), directoryKey);
        host->s.NetworkMode = 1;
        host->s.DirectoryHostActive = true;
        host->s.PrivateDirectoryHostActive = false;
    }
    // Every peer of this test comes from 127.0.0.1, so the per-address limit is lifted.
    void listen(int clients) {
        SocketLimits limits = networkHostSocketLimits();
        limits.unadmittedPerAddress = 0;
        host->s.ServerSocket =
            host->g.platform.sockets().listen(host->s.GameListenPort, clients, limits);
        ASSERT_GE(host->s.ServerSocket, 0);
    }
    std::unique_ptr<Side> signedInClient(const std::string& user) {
        auto c = std::make_unique<Side>(service.url());
        EXPECT_GE(scr_SharedAuthBeginLogin(c->g, user, kPassword, false), 0);
        EXPECT_TRUE(until([&] { return c->s.SharedAuthRequestID < 0; }, {c.get()}));
        EXPECT_EQ(c->s.SharedAuthLastResult, 2);
        return c;
    }
    void connect(Side& c) {
        c.s.NetworkMode = 2;
        c.s.ClientKeswynAuthentication = true;
        c.s.HostAddress = "127.0.0.1";
        c.s.ClientSocket = c.g.platform.sockets().connect("127.0.0.1", host->s.GameListenPort, 2000,
                                                          kClientIncomingMessageCap);
        ASSERT_GE(c.s.ClientSocket, 0);
    }
    // Frames of the host and the given clients until `done`, for at most `seconds` of real
    // time; `each` runs after every host frame.
    bool until(const std::function<bool()>& done, const std::vector<Side*>& clients,
               int seconds = 10, const std::function<void()>& each = {}) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            if (host) host->frame();
            if (each) each();
            for (Side* c : clients) c->frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    int hostSlotOf(int state) {
        for (int p = 0; p < 225; ++p)
            if (host->s.PeerSocketAR[size_t(p)] >= 0 && host->s.PeerAuthStateAR[size_t(p)] == state)
                return p;
        return -1;
    }

    TestPlatform files;
    std::string db;
    ServiceProcess service;
    std::unique_ptr<Side> host;
};

TEST_F(PeerVerificationE2E, AccountSevenIsVerifiedThroughEveryState) {
    startService(600);
    listen(225);
    auto client = signedInClient("Pilot_7");
    connect(*client);
    std::set<int> seen;
    int64_t deadline = 0, accepted = 0;
    ASSERT_TRUE(until([&] { return client->s.ClientAuthState == 3; }, {client.get()}, 10,
                      [&] {
                          for (int p = 0; p < 225; ++p) {
                              if (host->s.PeerSocketAR[size_t(p)] < 0) continue;
                              seen.insert(host->s.PeerAuthStateAR[size_t(p)]);
                              if (host->s.PeerAuthStateAR[size_t(p)] == 2) {
                                  deadline = host->s.PeerAuthDeadlineMSAR[size_t(p)];
                                  accepted = host->s.PeerAcceptedMSAR[size_t(p)];
                              }
                          }
                      }));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(deadline, accepted + 120000) << "a long challenge never outlasts the ceiling";
    const int p = hostSlotOf(4);
    ASSERT_GE(p, 0);
    EXPECT_EQ(host->s.PeerAuthAccountIDAR[size_t(p)], 7);
    EXPECT_TRUE(host->s.PeerAuthRedeemSecretAR[size_t(p)].empty());
    EXPECT_EQ(client->g.ClientController.OrderStatus, "Account verified; registering with host...");
    for (int s : host->s.SharedAuthRequestStateAR) ASSERT_EQ(s, 0);
    for (int s : client->s.SharedAuthRequestStateAR) ASSERT_EQ(s, 0);
}

TEST_F(PeerVerificationE2E, AZeroSecondChallengeExpiresAndThePeerIsDropped) {
    startService(0);
    listen(225);
    auto client = signedInClient("Pilot_1");
    connect(*client);
    ASSERT_TRUE(until([&] { return hostSlotOf(2) >= 0; }, {client.get()}));
    const int p = hostSlotOf(2);
    EXPECT_EQ(host->s.PeerAuthDeadlineMSAR[size_t(p)], host->t->platform.clock_.runMs());
    // The offer went out; nothing fails while the clock stands at the expiry.
    for (int i = 0; i < 20; ++i) host->frame();
    EXPECT_GE(host->s.PeerSocketAR[size_t(p)], 0);
    host->t->platform.clock_.advanceMs(1);
    ASSERT_TRUE(until([&] { return host->s.PeerSocketAR[size_t(p)] < 0; }, {client.get()}));
    EXPECT_EQ(host->s.PeerAuthStateAR[size_t(p)], 0);
    ASSERT_TRUE(until([&] { return client->s.ClientAuthState == -1; }, {client.get()}));
    for (int s : host->s.SharedAuthRequestStateAR) ASSERT_EQ(s, 0);
}

TEST_F(PeerVerificationE2E, AMalformedApprovalIsRefusedAndDropped) {
    startService(600);
    listen(225);
    // A peer speaking raw frames: it waits for the offer, then answers with a length of 10
    // while 12 bytes follow.
    auto raw = std::make_unique<Side>(service.url());
    raw->s.NetworkMode = 2;
    const int socket = raw->g.platform.sockets().connect("127.0.0.1", host->s.GameListenPort, 2000,
                                                         kClientIncomingMessageCap);
    ASSERT_GE(socket, 0);
    // Its own socket layer is only polled, so nothing of the program reads what arrives.
    const auto pollRaw = [&] { (void)raw->g.platform.sockets().poll(); };
    ASSERT_TRUE(until([&] { return hostSlotOf(2) >= 0; }, {}, 10, pollRaw));
    const int p = hostSlotOf(2);
    ByteBuffer bad = scr_NetworkPacket(raw->g, 19);
    bad.writeU32(10);
    bad.writeBytes("abcdefghijkl", 12);
    std::vector<uint8_t> frame(bad.size());
    ByteReader r = bad.reader();
    ASSERT_TRUE(r.readBytes(frame.data(), frame.size()));
    raw->g.platform.sockets().send(socket, frame.data(), frame.size());
    ASSERT_TRUE(until([&] { return host->s.PeerSocketAR[size_t(p)] < 0; }, {}, 10, pollRaw));
    for (int s : host->s.SharedAuthRequestStateAR) ASSERT_EQ(s, 0);
}

// 225 clients verified at once: every one reaches state 4 and every slot is free afterwards;
// the longest host frame while the answers arrive is measured.
TEST_F(PeerVerificationE2E, TwoHundredTwentyFivePeersAtOnce) {
    // Every player of this test shares the directory's address, as none would in play.
    startService(600, kDirectoryKey, {"--connections-per-address", "1024"});
    listen(225);
    std::vector<std::unique_ptr<Side>> clients;
    std::vector<Side*> raw;
    // Seven real sign-ins; the other clients hold copies of those sessions, as one account
    // signed in on several devices would.
    for (int i = 0; i < 225; ++i) {
        if (i < 7) {
            clients.push_back(signedInClient("Pilot_" + std::to_string(i + 1)));
        } else {
            clients.push_back(std::make_unique<Side>(service.url()));
            const obj_ServerController& from = clients[size_t(i % 7)]->s;
            obj_ServerController& to = clients.back()->s;
            to.SharedAuthToken = from.SharedAuthToken;
            to.SharedAuthUsername = from.SharedAuthUsername;
            to.SharedAuthTokenExpiresMS = from.SharedAuthTokenExpiresMS;
        }
        raw.push_back(clients.back().get());
    }
    for (Side* c : raw) connect(*c);
    int64_t longestUs = 0;
    auto verified = [&] {
        return std::all_of(raw.begin(), raw.end(),
                           [](Side* c) { return c->s.ClientAuthState == 3; });
    };
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!verified() && Clock::now() < deadline) {
        const auto t0 = Clock::now();
        host->frame();
        longestUs = std::max<int64_t>(
            longestUs,
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count());
        for (Side* c : raw) c->frame();
    }
    if (!verified()) {
        std::map<int, int> hostStates, clientStates;
        for (int p = 0; p < 225; ++p)
            if (host->s.PeerSocketAR[size_t(p)] >= 0)
                ++hostStates[host->s.PeerAuthStateAR[size_t(p)]];
        std::map<std::string, int> words;
        for (Side* c : raw) {
            ++clientStates[c->s.ClientAuthState];
            if (c->s.ClientAuthState < 0)
                ++words[c->s.SharedAuthLastError + " " +
                        std::to_string(c->s.SharedAuthLastHTTPStatus)];
        }
        for (auto [k, v] : words) ADD_FAILURE() << "client word " << k << ": " << v;
        for (auto [k, v] : hostStates) ADD_FAILURE() << "host state " << k << ": " << v;
        for (auto [k, v] : clientStates) ADD_FAILURE() << "client state " << k << ": " << v;
        FAIL() << "not every peer was verified";
    }
    int hostVerified = 0;
    for (int p = 0; p < 225; ++p) hostVerified += host->s.PeerAuthStateAR[size_t(p)] == 4;
    EXPECT_EQ(hostVerified, 225);
    for (int s : host->s.SharedAuthRequestStateAR) ASSERT_EQ(s, 0);
    for (Side* c : raw)
        for (int s : c->s.SharedAuthRequestStateAR) ASSERT_EQ(s, 0);
    // Reported, not asserted: a dedicated host's frame budget is 12 ms, and a loaded test
    // machine says nothing about it either way.
    RecordProperty("longest_host_frame_us", std::to_string(longestUs));
    std::printf("longest host frame while verifying 225 peers: %lld us\n",
                static_cast<long long>(longestUs));
}

// A directory whose every slot is held by connections that never register gives each
// newcomer the slot of the one that has waited longest; verified players keep theirs.
TEST_F(PeerVerificationE2E, AFullDirectoryGivesANewcomerTheOldestUnverifiedSlot) {
    startService(600, kDirectoryKey);
    constexpr int kSlots = 6;
    host->s.MaxHumanPlayers = kSlots;
    ASSERT_TRUE(networkHostListen(host->g, kSlots, true));
    std::vector<std::unique_ptr<Side>> players;
    std::vector<Side*> raw;
    auto allVerified = [&] {
        return std::all_of(raw.begin(), raw.end(),
                           [](Side* c) { return c->s.ClientAuthState == 3; });
    };
    for (int i = 1; i <= 2; ++i) {
        players.push_back(signedInClient("Pilot_" + std::to_string(i)));
        raw.push_back(players.back().get());
        connect(*players.back());
    }
    ASSERT_TRUE(until(allVerified, raw));
    // Silent connections from other addresses, each accepted a little later than the last.
    int newest = -1;
    auto accepted = [&] {
        int top = -1;
        for (int p = 0; p < kSlots; ++p) top = std::max(top, host->s.PeerSocketAR[size_t(p)]);
        return top;
    };
    const int port = LoopbackSockets::remappedPort(host->s.GameListenPort);
    ASSERT_GT(port, 0);
    std::vector<int> flood;
    for (int i = 0; i < 10; ++i) {
        flood.push_back(rawConnect(port, ("127.0.0." + std::to_string(2 + i)).c_str()));
        ASSERT_GE(flood.back(), 0);
        ASSERT_TRUE(until([&] { return accepted() > newest; }, raw)) << i;
        newest = accepted();
        host->t->platform.clock_.advanceMs(10);
    }
    // Four held the free slots; each later one took the place of the oldest.
    for (size_t i = 0; i < flood.size(); ++i) {
        if (i < 6) {
            EXPECT_TRUE(until([&] { return rawClosed(flood[i]); }, raw)) << i;
        } else {
            EXPECT_FALSE(rawClosed(flood[i])) << i;
        }
    }
    int verified = 0;
    for (int p = 0; p < kSlots; ++p) verified += host->s.PeerAuthStateAR[size_t(p)] == 4;
    EXPECT_EQ(verified, 2);
    // A newcomer gets in and is verified, and the first players are still there.
    players.push_back(signedInClient("Pilot_3"));
    raw.push_back(players.back().get());
    connect(*players.back());
    ASSERT_TRUE(until(allVerified, raw));
    verified = 0;
    for (int p = 0; p < kSlots; ++p) verified += host->s.PeerAuthStateAR[size_t(p)] == 4;
    EXPECT_EQ(verified, 3);
    EXPECT_TRUE(until([&] { return rawClosed(flood[6]); }, raw)) << "the oldest silent one";
    // With every slot verified, a newcomer is refused and nobody is dropped for it.
    std::vector<int> rest;
    for (int i = 0; i < 3; ++i) {
        players.push_back(signedInClient("Pilot_" + std::to_string(4 + i)));
        raw.push_back(players.back().get());
        connect(*players.back());
    }
    ASSERT_TRUE(until(allVerified, raw));
    const int late = rawConnect(port, "127.0.0.20");
    ASSERT_GE(late, 0);
    EXPECT_TRUE(until([&] { return rawClosed(late); }, raw));
    verified = 0;
    for (int p = 0; p < kSlots; ++p) verified += host->s.PeerAuthStateAR[size_t(p)] == 4;
    EXPECT_EQ(verified, kSlots);
    for (Side* c : raw) EXPECT_EQ(c->s.ClientAuthState, 3);
    for (int fd : flood) ::close(fd);
    ::close(late);
}

}  // namespace
