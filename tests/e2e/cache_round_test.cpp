// The client's campaign cache over a networked round, on real loopback TCP: a dedicated host
// and two guest Games on data roots of the test's own, so that a guest can be stopped as a
// killed program stops (its objects go, its files stay) and started again from its root.
// Counted: the files each guest replaces in a round. Checked: what the campaign chooser and
// the offline opening show after each way of leaving the galaxy between a submission and the
// next round, and after a kill there, with the reconnect that follows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "client/campaign_cache.h"
#include "client/client_command.h"
#include "client/client_files.h"
#include "game.h"
#include "host/client_requests.h"
#include "host/network_lifecycle.h"
#include "host/server_loop.h"
#include "host/session_commands.h"
#include "net/message_catalogue.h"
#include "net/network_dispatcher.h"
#include "net/snapshot_head.h"
#include "platform/asio_sockets.h"
#include "platform/test_platform.h"
#include "support/order_policy.h"
#include "support/raw_socket.h"

namespace {

namespace fs = std::filesystem;

struct LoopbackPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    AsioSockets net{true};
};

struct Node {
    LoopbackPlatform p;
    Game g{p};
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    std::vector<std::vector<uint8_t>> snapshots;
    int ordersTaken = 0;  // orders messages a host's handler took

    explicit Node(const fs::path& root) {
        fs::create_directories(root);
        p.env_.set("QUORVANE_DATA_ROOT", root.string());
    }
    void start() {
        scr_ApplicationCreate(g);
        if (const NetworkHandler* h =
                networkHandlerFind(g, NetworkRole::Client, kMessageSnapshot)) {
            NetworkHandler original = *h;
            networkHandlerRegister(g, NetworkRole::Client, kMessageSnapshot,
                                   [this, original](Game& gg, const NetworkMessage& m) {
                                       snapshots.emplace_back(m.data, m.data + m.size);
                                       original(gg, m);
                                   });
        }
        if (const NetworkHandler* h =
                networkHandlerFind(g, NetworkRole::PlainHost, kMessageOrders)) {
            NetworkHandler original = *h;
            networkHandlerRegister(g, NetworkRole::PlainHost, kMessageOrders,
                                   [this, original](Game& gg, const NetworkMessage& m) {
                                       ++ordersTaken;
                                       original(gg, m);
                                   });
        }
    }
    void frame() {
        p.clock_.advanceMs(10);
        serverControllerNetworkEvents(g);
        serverControllerStep(g);
        if (g.restartRequested) scr_ApplicationRestart(g);
    }
    std::string cachePath() {
        return clientCampaignFolder(g) + "/Current_" + clientSeatStem(g) + ".hxp";
    }
};

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The seat's own submitted flag in the cache as it stands on disk.
bool storedSubmitted(const std::string& path) {
    const std::string bytes = fileBytes(path);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    SnapshotHead h;
    uint32_t race = 0;
    bool submitted = false;
    if (snapshotHeadRead(data, bytes.size(), h))
        snapshotViewerRecord(data, bytes.size(), h, race, submitted);
    return submitted;
}

struct CacheRound : ::testing::Test {
    fs::path work;
    int port = 0;
    std::unique_ptr<Node> host;
    std::vector<std::unique_ptr<Node>> guests;

    void SetUp() override {
        static std::atomic<int> serial = 0;
        work = fs::temp_directory_path() /
               ("qv-cache-round-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(work);
        port = freeLoopbackPort();
        ASSERT_GT(port, 0);
        host = std::make_unique<Node>(work / "host");
        host->p.env_.set("QUORVANE_DEDICATED_HOST", "1");
        host->p.env_.set("QUORVANE_GALAXY_NAME", "Loopback");
        host->p.env_.set("QUORVANE_LISTEN_PORT", std::to_string(port));
        host->start();
        ASSERT_TRUE(until([&] { return host->s.NetworkMode == 1; }));
        const char* names[] = {"Alice", "Bruno"};
        for (int i = 0; i < 2; ++i) {
            guests.push_back(std::make_unique<Node>(root(i)));
            Node& n = *guests.back();
            n.start();
            scr_NetworkCommand(n.g, "Join");
            n.s.JoinIntent = 1;
            n.s.PendingJoinAddress = "127.0.0.1";
            n.s.PendingJoinPort = port;
            n.c.LocalPlayerName = names[i];
            scr_NetworkCommand(n.g, "CompleteJoin");
            ASSERT_TRUE(until([&] { return n.s.ClientRegistrationConfirmed; }));
        }
        for (auto& n : guests) ASSERT_TRUE(scr_NetworkLobbyUpdate(n->g, 1, 1));
        ASSERT_TRUE(until([&] { return host->s.LobbyReadyAR[0] && host->s.LobbyReadyAR[1]; }));
        // Human seats only: the round waits for both guests.
        scr_NetworkCommand(host->g, "ToggleNPCs");
        scr_NetworkCommand(host->g, "Start");
        ASSERT_EQ(host->s.SessionPhase, 1) << host->c.OrderStatus;
        ASSERT_TRUE(until([&] { return at(1); }));
        settle();
    }
    void TearDown() override {
        guests.clear();
        host.reset();
        fs::remove_all(work);
    }

    fs::path root(int guest) const { return work / ("guest" + std::to_string(guest)); }
    bool until(const std::function<bool()>& done, int seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            host->frame();
            for (auto& n : guests)
                if (n) n->frame();
        }
        return done();
    }
    // Past a couple of heartbeats, so that every view has been sent again.
    void settle() {
        for (int i = 0; i < 2; ++i) {
            host->p.clock_.advanceMs(2000);
            for (auto& n : guests) n->p.clock_.advanceMs(2000);
            for (int k = 0; k < 30; ++k) {
                host->frame();
                for (auto& n : guests) n->frame();
            }
        }
    }
    bool at(int round) {
        for (auto& n : guests)
            if (n->c.TurnNumber != round || n->s.NetworkMode != 2) return false;
        return true;
    }
    // The guest drafts the policy's orders and submits; true once its acceptance is shown.
    bool submit(Node& n) {
        submitLast(n);
        return until([&] { return n.c.SubmittedTurn && !n.c.SubmissionPending; });
    }
    // The same for the round's last submitter, whose acceptance is the next round.
    void submitLast(Node& n) {
        policyDraftOrders(n.g, 32);
        scr_NetworkSubmit(n.g);
    }
    // A fresh program on the guest's data root, as the player starts it again.
    Node& restart(int guest) {
        guests[size_t(guest)].reset();
        guests[size_t(guest)] = std::make_unique<Node>(root(guest));
        guests[size_t(guest)]->start();
        return *guests[size_t(guest)];
    }
};

// What the stored cache shows: the chooser's row and the offline opening's status line.
struct Shown {
    bool rowSubmitted = false;
    std::string status;
};

Shown shownFromCache(Node& n) {
    Shown out;
    EXPECT_EQ(scr_ClientListCampaignCaches(n.g), 1);
    out.rowSubmitted = n.s.CampaignChoiceSubmittedAR[0];
    EXPECT_TRUE(scr_ClientLoadLatestCampaignCache(n.g, n.s.CampaignChoicePathAR[0]));
    out.status = n.c.OrderStatus;
    return out;
}

constexpr const char* kSubmittedOffline =
    "Between turns: submitted. Use Check for update when online.";

}  // namespace

// Each guest replaces two files in a round, the last submitter too: the round's report and
// the cache of the new round. What stands at the end is the last view, byte for byte.
TEST_F(CacheRound, EachGuestReplacesTwoFilesARound) {
    for (int round = 1; round <= 2; ++round) {
        std::vector<int> before;
        for (auto& n : guests) before.push_back(n->p.files_.replacesStarted());
        ASSERT_TRUE(submit(*guests[0]));
        settle();  // the view with the flag set, sent again
        submitLast(*guests[1]);
        ASSERT_TRUE(until([&] { return at(round + 1); }));
        settle();
        for (size_t i = 0; i < guests.size(); ++i) {
            Node& n = *guests[i];
            EXPECT_EQ(n.p.files_.replacesStarted() - before[i], 2) << "guest " << i;
            const std::vector<uint8_t>& last = n.snapshots.back();
            EXPECT_EQ(fileBytes(n.cachePath()), std::string(last.begin(), last.end()));
        }
    }
}

// Submitted, then the program leaves the galaxy before the round ends: however it leaves,
// the stored cache says submitted, and a program started again shows it.
TEST_F(CacheRound, EveryWayOfLeavingStoresTheSubmission) {
    struct Case {
        const char* name;
        std::function<void(CacheRound&, Node&)> leave;
    } cases[] = {
        {"quit",
         [](CacheRound& t, Node& n) {
             scr_ClientCommand(n.g, "CloseGame");
             ASSERT_TRUE(n.g.quitRequested);
             scr_ApplicationGameEnd(n.g);
             (void)t;
         }},
        {"back to the main menu",
         [](CacheRound& t, Node& n) {
             scr_ClientCommand(n.g, "RestartGame");
             ASSERT_TRUE(t.until([&] { return n.s.NetworkMode == 0 && !n.g.restartRequested; }));
         }},
        {"connection lost",
         [](CacheRound& t, Node& n) {
             scr_NetworkDisconnect(t.host->g, 0);
             ASSERT_TRUE(t.until([&] { return n.s.NetworkMode == 4; }));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        Node& alice = *guests[0];
        const std::string path = alice.cachePath();
        ASSERT_TRUE(submit(alice));
        settle();
        // Not yet on disk: the round's next view would replace it anyway.
        EXPECT_FALSE(storedSubmitted(path));
        k.leave(*this, alice);
        Node& again = restart(0);
        const Shown shown = shownFromCache(again);
        EXPECT_TRUE(shown.rowSubmitted);
        EXPECT_EQ(shown.status, kSubmittedOffline);
    }
}

// Killed between its submission and the next round, the program comes back to a cache from
// before the submission: the row is not marked and the turn opens for planning with the
// draft. Reconnecting learns the submission from the host, sends nothing again, and the round
// resolves with the orders sent before the kill.
TEST_F(CacheRound, AKillAfterSubmittingReconnectsWithoutSendingTwice) {
    Node& first = *guests[0];
    ASSERT_TRUE(submit(first));
    const int drafted = first.c.PendingCount;
    ASSERT_GT(drafted, 0);
    settle();
    EXPECT_EQ(host->ordersTaken, 1);
    EXPECT_FALSE(storedSubmitted(first.cachePath()));

    Node& alice = restart(0);
    const Shown shown = shownFromCache(alice);
    EXPECT_FALSE(shown.rowSubmitted);
    EXPECT_EQ(shown.status, "Offline planning: loaded cached Turn 1.");
    EXPECT_FALSE(alice.c.SubmittedTurn);

    scr_ClientCommand(alice.g, "SubmitTurn");
    ASSERT_TRUE(until([&] { return alice.s.NetworkMode == 2 && alice.c.SubmittedTurn; }))
        << alice.c.OrderStatus;
    settle();
    EXPECT_EQ(host->ordersTaken, 1);
    EXPECT_EQ(host->s.OrderCountAR[0], drafted);
    EXPECT_FALSE(alice.c.SubmissionPending);

    submitLast(*guests[1]);
    // A reconnect from offline is a check-in: with the new round's view the guest goes back
    // to planning offline.
    ASSERT_TRUE(until([&] { return alice.c.TurnNumber == 2 && guests[1]->c.TurnNumber == 2; }));
    EXPECT_EQ(alice.s.NetworkMode, 4);
    EXPECT_EQ(host->ordersTaken, 2);
    settle();
    const std::vector<uint8_t>& last = alice.snapshots.back();
    EXPECT_EQ(fileBytes(alice.cachePath()), std::string(last.begin(), last.end()));
}

// A withdrawal after the submission leaves nothing waiting: leaving then shows the turn open.
TEST_F(CacheRound, AWithdrawnSubmissionIsNotStoredOnLeaving) {
    Node& alice = *guests[0];
    ASSERT_TRUE(submit(alice));
    settle();
    scr_NetworkUndoSubmission(alice.g);
    ASSERT_TRUE(until([&] { return !alice.c.SubmittedTurn && !alice.c.SubmissionPending; }))
        << alice.c.OrderStatus;
    settle();
    scr_NetworkDisconnect(host->g, 0);
    ASSERT_TRUE(until([&] { return alice.s.NetworkMode == 4; }));
    EXPECT_FALSE(storedSubmitted(alice.cachePath()));
    const Shown shown = shownFromCache(restart(0));
    EXPECT_FALSE(shown.rowSubmitted);
    EXPECT_EQ(shown.status, "Offline planning: loaded cached Turn 1.");
}
