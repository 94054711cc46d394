// The real program as a server directory with the local account service: signed-in test
// clients over TCP create and join two lobbies, one starts by command while the other's
// player keeps getting answers, and after a restart the remaining lobby is back.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "accounts/service_process.h"
#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "app/application.h"
#include "game.h"
#include "net/message_catalogue.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "platform/asio_sockets.h"
#include "platform/test_platform.h"
#include "support/directory_process.h"
#include "support/loopback_player.h"
#include "support/raw_socket.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
const std::string kPassword = "correct horse battery";

constexpr uint32_t kList = 21, kListAnswer = 22, kCreate = 23, kCreated = 24, kJoin = 25,
                   kJoined = 26, kControl = 27, kSnapshotOfLobby = 28, kRejoin = 44,
                   kFirstSnapshot = 1;

// A signed-in player's program, reaching the local account service at `url`.
struct Player : LoopbackPlayer {
    explicit Player(const std::string& url)
        : LoopbackPlayer({{"QUORVANE_LOCAL_ACCOUNT_SERVICE", url}}) {}
};

class DirectoryLobbiesE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        root = files.root();
        const std::string db = root + "/accounts.db";
        for (const char* user : {"Ann_Pilot", "Ben_Pilot", "Cid_Pilot"}) {
            ASSERT_EQ(ServiceProcess::run({QV_ACCOUNT_SERVICE, "create-account", "--db", db,
                                           "--username", user, "--iterations", "1000"},
                                          kPassword + "\n"),
                      0);
        }
        ASSERT_TRUE(service.start(QV_ACCOUNT_SERVICE, db, {"--challenge-seconds", "600"}));
        port = freeLoopbackPort();
        ASSERT_GT(port, 0);
    }
    // Frames of the given players until `done`, for at most `seconds` of real time.
    bool until(const std::function<bool()>& done, const std::vector<Player*>& players,
               int seconds = 20, const std::function<void()>& each = {}) {
        const auto deadline = SteadyClock::now() + std::chrono::seconds(seconds);
        while (SteadyClock::now() < deadline) {
            for (Player* c : players) c->frame();
            if (each) each();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    void startDirectory() {
        ASSERT_TRUE(directory.start(QV_PROGRAM, root, port, service.url()));
        ASSERT_TRUE(directory.waitListening(30)) << "the directory did not open on " << port;
    }
    std::unique_ptr<Player> signedIn(const std::string& user) {
        auto c = std::make_unique<Player>(service.url());
        EXPECT_GE(scr_SharedAuthBeginLogin(c->g, user, kPassword, false), 0);
        EXPECT_TRUE(until([&] { return c->s.SharedAuthRequestID < 0; }, {c.get()}));
        EXPECT_EQ(c->s.SharedAuthLastResult, 2);
        return c;
    }
    void connect(Player& c) {
        c.s.NetworkMode = 2;
        c.s.DirectoryClientActive = true;
        c.s.ClientKeswynAuthentication = true;
        c.s.HostAddress = "127.0.0.1";
        c.s.ClientSocket =
            c.p.net.connect("127.0.0.1", port, 2000, SocketLimits{kClientIncomingMessageCap});
        ASSERT_GE(c.s.ClientSocket, 0);
        ASSERT_TRUE(until([&] { return c.s.ClientAuthState == 3; }, {&c}))
            << "not verified: " << c.s.ClientAuthState;
    }
    // Sends and waits for one more message of `answer`.
    bool ask(Player& c, const std::vector<Player*>& all, uint32_t answer,
             const std::function<void()>& sendIt) {
        const int before = c.received[answer];
        sendIt();
        return until([&] { return c.received[answer] > before; }, all);
    }
    // Sends a lobby control and frames until a lobby snapshot shows it (see lobbyShows).
    bool control(Player& c, const std::vector<Player*>& all, uint32_t high, uint32_t low,
                 uint32_t action, uint32_t value) {
        const int before = c.received[kSnapshotOfLobby];
        c.send(kControl, {high, low, action, value});
        return until(
            [&] { return c.received[kSnapshotOfLobby] > before && c.lobbyShows(action, value); },
            all);
    }
    TestPlatform files;
    std::string root;
    int port = 0;
    ServiceProcess service;
    DirectoryProcess directory;
};

TEST_F(DirectoryLobbiesE2E, TwoLobbiesOneStartsTheOtherSurvivesARestart) {
    startDirectory();
    auto ann = signedIn("Ann_Pilot");
    auto ben = signedIn("Ben_Pilot");
    auto cid = signedIn("Cid_Pilot");
    std::vector<Player*> all{ann.get(), ben.get(), cid.get()};
    for (Player* c : all) connect(*c);

    ASSERT_TRUE(ask(*ann, all, kCreated, [&] { ann->send(kCreate, {5, 3}, "AlphaAnn"); }));
    ASSERT_TRUE(ann->s.DirectoryClientInLobby);
    const uint32_t ah = ann->s.DirectoryClientLobbyHigh, al = ann->s.DirectoryClientLobbyLow;
    ASSERT_TRUE(ask(*cid, all, kCreated, [&] { cid->send(kCreate, {4, 3}, "BetaCid"); }));
    const uint32_t bh = cid->s.DirectoryClientLobbyHigh, bl = cid->s.DirectoryClientLobbyLow;
    ASSERT_TRUE(bh != ah || bl != al);
    // Beta's settings: 4 x 4 sectors, three days a turn; the creator's ready publishes it.
    for (auto [action, value] : {std::pair{11u, 4u}, {1u, 3u}, {4u, 1u}})
        ASSERT_TRUE(control(*cid, all, bh, bl, action, value)) << "action " << action;

    // Alpha: 3 x 3, no NPCs, short of capacity allowed; the creator's ready publishes it.
    for (auto [action, value] : {std::pair{11u, 3u}, {2u, 0u}, {8u, 1u}, {4u, 1u}})
        ASSERT_TRUE(control(*ann, all, ah, al, action, value)) << "action " << action;
    ASSERT_TRUE(ask(*ben, all, kJoined, [&] { ben->send(kJoin, {ah, al, 3}, "Ben"); }));
    ASSERT_EQ(ben->field(kJoined, 12), 1) << "the join was refused";
    ASSERT_TRUE(control(*ben, all, ah, al, 4, 1));
    // Ben's answer can arrive before Ann's copy of the same broadcast.
    EXPECT_TRUE(until([&] { return ann->s.DirectoryClientReadyCount == 2; }, all));
    ASSERT_EQ(ann->s.DirectoryClientReadyCount, 2);

    // The start; while the galaxy is made, Cid's list requests keep being answered. The goal is
    // 100 ms; on a loaded test machine only a stall of seconds counts as a failure, and the
    // slowest answer is recorded.
    ann->send(kControl, {ah, al, 6, 0});
    int64_t slowestMs = 0;
    int answers = 0;
    const auto seated = [&] {
        return ann->received[kFirstSnapshot] > 0 && ben->received[kFirstSnapshot] > 0;
    };
    while (!seated()) {
        const int before = cid->received[kListAnswer];
        const auto sent = SteadyClock::now();
        cid->send(kList, {});
        ASSERT_TRUE(until([&] { return cid->received[kListAnswer] > before || seated(); }, all, 60))
            << "no first snapshots and no list answer";
        if (cid->received[kListAnswer] > before) {
            ++answers;
            slowestMs =
                std::max<int64_t>(slowestMs, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 cid->lastAt[kListAnswer] - sent)
                                                 .count());
        }
    }
    EXPECT_LT(slowestMs, 5000) << "a list answer took " << slowestMs << " ms during the start";
    RecordProperty("slowest_list_answer_ms", std::to_string(slowestMs));
    RecordProperty("list_answers_during_start", std::to_string(answers));
    std::printf("slowest list answer during the start: %lld ms over %d answers\n",
                static_cast<long long>(slowestMs), answers);
    EXPECT_FALSE(ann->received.count(29)) << "the start was refused";

    // Restart: Beta comes back with its member and settings.
    ASSERT_TRUE(directory.stop());
    ann.reset();
    ben.reset();
    const std::string token = cid->s.SharedAuthToken, user = cid->s.SharedAuthUsername;
    const int64_t expires = cid->s.SharedAuthTokenExpiresMS;
    cid.reset();
    startDirectory();
    auto back = std::make_unique<Player>(service.url());
    back->s.SharedAuthToken = token;
    back->s.SharedAuthUsername = user;
    back->s.SharedAuthTokenExpiresMS = expires;
    connect(*back);
    ASSERT_TRUE(ask(*back, {back.get()}, kSnapshotOfLobby, [&] {
        back->send(kRejoin, {bh, bl, 3}, "Cid");
    }));
    EXPECT_EQ(back->s.DirectoryClientLobbyName, "Beta");
    EXPECT_EQ(back->s.DirectoryClientSize, 4);
    EXPECT_EQ(back->s.DirectoryClientTimeDays, 3);
    ASSERT_EQ(back->s.DirectoryClientRosterCount, 1);
    EXPECT_EQ(back->s.DirectoryClientPlayerNameAR[0], "Cid");
    EXPECT_TRUE(back->s.DirectoryClientCreator);
    EXPECT_TRUE(back->s.DirectoryClientPublished);
    // Alpha became a campaign: it is no lobby any more.
    EXPECT_EQ(back->s.DirectoryClientLobbyHigh, bh);
    EXPECT_TRUE(directory.stop());
}

// A player of a campaign that lives only on disk: after a restart of the directory it lists
// and opens its seat, submits, withdraws and submits again; its partner hands its seat over.
TEST_F(DirectoryLobbiesE2E, AStoredCampaignsSeatsResumeSubmitWithdrawAndRelease) {
    startDirectory();
    auto ann = signedIn("Ann_Pilot");
    auto ben = signedIn("Ben_Pilot");
    std::vector<Player*> all{ann.get(), ben.get()};
    for (Player* c : all) connect(*c);
    ASSERT_TRUE(ask(*ann, all, kCreated, [&] { ann->send(kCreate, {5, 3}, "AlphaAnn"); }));
    const uint32_t h = ann->s.DirectoryClientLobbyHigh, l = ann->s.DirectoryClientLobbyLow;
    for (auto [action, value] : {std::pair{11u, 3u}, {2u, 0u}, {8u, 1u}, {4u, 1u}})
        ASSERT_TRUE(control(*ann, all, h, l, action, value)) << "action " << action;
    ASSERT_TRUE(ask(*ben, all, kJoined, [&] { ben->send(kJoin, {h, l, 3}, "Ben"); }));
    ASSERT_EQ(ben->field(kJoined, 12), 1) << "the join was refused";
    ASSERT_TRUE(control(*ben, all, h, l, 4, 1));
    ann->send(kControl, {h, l, 6, 0});
    ASSERT_TRUE(until(
        [&] { return ann->received[kFirstSnapshot] > 0 && ben->received[kFirstSnapshot] > 0; }, all,
        60));

    // The campaign is on disk only once the directory has started again.
    ASSERT_TRUE(directory.stop());
    const auto signedInAgain = [&](std::unique_ptr<Player>& before) {
        auto c = std::make_unique<Player>(service.url());
        c->s.SharedAuthToken = before->s.SharedAuthToken;
        c->s.SharedAuthUsername = before->s.SharedAuthUsername;
        c->s.SharedAuthTokenExpiresMS = before->s.SharedAuthTokenExpiresMS;
        before.reset();
        return c;
    };
    auto annBack = signedInAgain(ann);
    auto benBack = signedInAgain(ben);
    startDirectory();
    Player& a = *annBack;
    connect(a);
    ASSERT_TRUE(ask(a, {&a}, 33, [&] { a.send(32, {}); }));
    ASSERT_EQ(a.field(33, 12), 1);
    EXPECT_EQ(a.field(33, 16), h);
    EXPECT_EQ(a.field(33, 20), l);
    ASSERT_TRUE(ask(a, {&a}, kFirstSnapshot, [&] { a.send(34, {h, l}); }));
    const uint32_t turn = uint32_t(a.field(kFirstSnapshot, 36));
    ASSERT_GE(turn, 1u);
    ASSERT_TRUE(ask(a, {&a}, 9, [&] { a.send(2, {h, l, turn, 0}); }));
    EXPECT_EQ(a.field(9, 12), 1) << "the pass is stored";
    ASSERT_TRUE(ask(a, {&a}, 14, [&] { a.send(13, {h, l, turn}); }));
    EXPECT_EQ(a.field(14, 12), 1) << "and withdrawn";
    ASSERT_TRUE(ask(a, {&a}, 9, [&] { a.send(2, {h, l, turn, 0}); }));
    EXPECT_EQ(a.field(9, 12), 1) << "and stored again";

    Player& b = *benBack;
    connect(b);
    const std::vector<Player*> both{&a, &b};
    ASSERT_TRUE(ask(b, both, kFirstSnapshot, [&] { b.send(34, {h, l}); }));
    const int annSnapshots = a.received[kFirstSnapshot];
    ASSERT_TRUE(ask(b, both, 41, [&] { b.send(40, {h, l, turn}); }));
    EXPECT_EQ(b.field(41, 24), 1) << "the seat went to its NPC";
    EXPECT_TRUE(until([&] { return a.received[kFirstSnapshot] > annSnapshots; }, both))
        << "the other player sees the seat go";
    EXPECT_TRUE(directory.stop());
}

}  // namespace
