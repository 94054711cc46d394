// A whole game over real loopback TCP: a host running as a dedicated host (nothing drawn, its
// own data root) and three client Games, each on the test platform with real sockets. The
// players join, choose colours and races, get ready; the host's operator starts the galaxy
// (a dedicated lobby takes "Start" from its own controls only); five rounds are played with a
// small scripted policy, a withdrawal and resubmission, a lost connection with reconnect and
// upload, and a seat passed at its deadline. After every round each client's view is the
// host's snapshot for its seat, byte for byte; at the end the checkpoint loads in a fresh host.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "client/campaign_cache.h"
#include "client/client_command.h"
#include "client/order_draft.h"
#include "client/star_selection.h"
#include "game.h"
#include "host/client_requests.h"
#include "host/network_lifecycle.h"
#include "host/plain_host_game.h"
#include "host/round_publication.h"
#include "host/seat_proof_gate.h"
#include "host/server_loop.h"
#include "host/session_commands.h"
#include "host/snapshot_writer.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "platform/asio_sockets.h"
#include "platform/byte_buffer.h"
#include "platform/test_platform.h"
#include "sim/purchases.h"
#include "sim/world_state.h"
#include "storage/private_seat_files.h"
#include "storage/private_seat_keys.h"
#include "support/order_policy.h"
#include "support/raw_socket.h"

namespace {

struct LoopbackPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    AsioSockets net{true};
};

// One program: its platform, its Game and the snapshots it received.
struct Node {
    LoopbackPlatform p;
    Game g{p};
    std::vector<std::vector<uint8_t>> snapshots;
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;

    std::vector<uint32_t> received;

    void start() {
        scr_ApplicationCreate(g);
        // Every message this program's handlers take from its host, and every snapshot as it
        // arrived.
        for (uint32_t type = 1; type <= kMessageTypeCount; ++type) {
            const NetworkHandler* h = networkHandlerFind(g, NetworkRole::Client, type);
            if (!h) continue;
            NetworkHandler original = *h;
            networkHandlerRegister(g, NetworkRole::Client, type,
                                   [this, original](Game& gg, const NetworkMessage& m) {
                                       received.push_back(m.type);
                                       if (m.type == kMessageSnapshot)
                                           snapshots.emplace_back(m.data, m.data + m.size);
                                       original(gg, m);
                                   });
        }
    }
    size_t count(uint32_t type) const {
        return size_t(std::count(received.begin(), received.end(), type));
    }
    void frame() {
        p.clock_.advanceMs(10);
        serverControllerNetworkEvents(g);
        serverControllerStep(g);
    }
};

struct NetworkGame : ::testing::Test {
    std::unique_ptr<Node> host = std::make_unique<Node>();
    std::vector<std::unique_ptr<Node>> clients;
    int port = freeLoopbackPort();

    // A dedicated host; with a data root to continue, it opens no lobby of its own.
    void startHost(Node& h, const std::string& dataRoot = "") {
        h.p.env_.set("QUORVANE_DEDICATED_HOST", "1");
        if (dataRoot.empty()) h.p.env_.set("QUORVANE_GALAXY_NAME", "Loopback");
        h.p.env_.set("QUORVANE_LISTEN_PORT", std::to_string(port));
        if (!dataRoot.empty()) h.p.env_.set("QUORVANE_DATA_ROOT", dataRoot);
        h.start();
    }
    void SetUp() override {
        ASSERT_GT(port, 0);
        startHost(*host);
        ASSERT_TRUE(until([&] { return host->s.NetworkMode == 1; }));
        for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<Node>());
    }

    // Frames for every program until the condition holds, within a real-time deadline.
    bool until(const std::function<bool()>& done, int seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            host->frame();
            for (auto& c : clients) c->frame();
        }
        return done();
    }
    // Frames over a couple of heartbeat periods, so every view has been sent again.
    void settle() {
        for (int i = 0; i < 2; ++i) {
            host->p.clock_.advanceMs(2000);
            for (auto& c : clients) c->p.clock_.advanceMs(2000);
            for (int k = 0; k < 50; ++k) {
                host->frame();
                for (auto& c : clients) c->frame();
            }
        }
    }

    void join(Node& c, const std::string& name, int intent = 1) {
        c.s.JoinIntent = intent;
        scr_NetworkCommand(c.g, "Join");
        c.s.JoinIntent = intent;
        c.s.PendingJoinAddress = "127.0.0.1";
        c.s.PendingJoinPort = port;
        c.c.LocalPlayerName = name;
        scr_NetworkCommand(c.g, "CompleteJoin");
    }

    // Three players join, choose colours and races and get ready; the host starts round 1.
    void startGame() {
        const char* names[] = {"Alice", "Bruno", "Chen"};
        for (int i = 0; i < 3; ++i) {
            clients[size_t(i)]->start();
            join(*clients[size_t(i)], names[i]);
            ASSERT_TRUE(until([&] {
                return clients[size_t(i)]->s.ClientRegistrationConfirmed &&
                       clients[size_t(i)]->c.LocalPlayerID == i + 1;
            })) << clients[size_t(i)]->c.OrderStatus
                << dumpLogs();
        }
        // Colours first (a colour change withdraws the ready mark), then race and ready.
        for (int i = 0; i < 3; ++i) {
            Node& c = *clients[size_t(i)];
            ASSERT_TRUE(scr_NetworkColorUpdate(c.g, 2 + i, i, 8 - i));
            ASSERT_TRUE(scr_NetworkLobbyUpdate(c.g, 3 + i, 1));
        }
        obj_ServerController& hs = host->s;
        ASSERT_TRUE(
            until([&] { return hs.LobbyReadyAR[0] && hs.LobbyReadyAR[1] && hs.LobbyReadyAR[2]; }));
        EXPECT_EQ(hs.PlayerNameAR[1], "Bruno");
        // Every client sees the whole roster (names are withheld in an anonymous galaxy).
        ASSERT_TRUE(until([&] {
            for (auto& c : clients)
                if (c->c.PlayerCount != 3 || !c->c.ConnectedAR[0] || !c->c.ConnectedAR[2])
                    return false;
            return true;
        }));

        // Human seats only, so that what each seat's results hold follows from the script alone.
        scr_NetworkCommand(host->g, "ToggleNPCs");
        // The default galaxy (5 by 5): its snapshots go out in chunks, and every acceptance
        // queues each seat's view behind them.
        ASSERT_EQ(hs.GameSectorWidth, 5);
        scr_NetworkCommand(host->g, "Start");
        ASSERT_EQ(hs.SessionPhase, 1) << host->c.OrderStatus;
        ASSERT_EQ(round(), 1);
        ASSERT_TRUE(until([&] { return everyClientAt(1); }));
        settle();
        expectViewsMatchHost();
    }

    // Each client's last snapshot is the host's view of its seat now.
    void expectViewsMatchHost() {
        for (auto& c : clients) {
            if (c->s.NetworkMode != 2) continue;
            const int seat = c->c.LocalPlayerID;
            ASSERT_GE(seat, 1);
            ASSERT_FALSE(c->snapshots.empty());
            ByteBuffer view = scr_NetworkSnapshot(host->g, seat).run();
            const std::vector<uint8_t>& got = c->snapshots.back();
            EXPECT_EQ(got, view.bytes()) << "seat " << seat;
            // No fog leak: what the seat does not know carries no owner and no fleet.
            int unknown = 0;
            for (int i = 0; i < c->c.StarCount; ++i) {
                if (c->c.StarKnownAR[size_t(i)]) continue;
                ++unknown;
                EXPECT_EQ(c->c.StarOwnerAR[size_t(i)], 0);
                EXPECT_EQ(c->c.StarUnitsAR[size_t(i)], 0);
            }
            EXPECT_GT(unknown, 0) << "seat " << seat << " knows every star";
        }
    }

    // The scripted policy: buy one ship of the era at home, and send one ship from every
    // held star to a neighbour (an attack where it is not ours, else a move).
    void draftOrders(Node& n) { policyDraftOrders(n.g, 16); }
    // A click on the star's place on the map, as the pointer gives it.
    void click(Node& n, int star) {
        double x = 0, y = 0;
        clientStarGuiPosition(n.g, star - 1, x, y);
        scr_ClientCommand(n.g, "SelectStar", x, y);
    }
    // The scripted policy drafted as a player does it, through the client's commands: a fleet
    // of one ship from each held star to its first neighbour, then one ship of the era bought
    // at a home star with a Shipyard.
    void draftThroughCommands(Node& n) {
        obj_ClientController& c = n.c;
        auto cmd = [&](const char* verb, double x = 0) { scr_ClientCommand(n.g, verb, x, 0); };
        const int me = c.LocalPlayerID;
        int home = 0;
        for (int i = 0; i < c.StarCount; ++i) {
            if (c.StarUnitOwnerAR[size_t(i)] != me || c.StarUnitsAR[size_t(i)] < 2) continue;
            if (home == 0 && c.StarOwnerAR[size_t(i)] == me &&
                c.StarStructureAR(i, kStructureShipyard))
                home = i + 1;
            int type = 0, to = 0;
            bool attack = false;
            if (!policyMoveFrom(n.g, i, type, to, attack)) continue;
            const int before = c.PendingCount;
            click(n, i + 1);
            ASSERT_EQ(c.SelectedStarID, i + 1);
            cmd(attack ? "BeginCombat" : "BeginMove");
            cmd("ChooseMoveShip", type);
            cmd("ConfirmMoveFleet");
            // The first click inspects the target, the second sends the fleet there.
            click(n, to + 1);
            click(n, to + 1);
            ASSERT_EQ(c.PendingCount, before + 1) << c.OrderStatus;
            const OrderRow& r = c.PendingOrderAR[size_t(before)];
            EXPECT_EQ(r[kOrderSource], uint32_t(i + 1));
            EXPECT_EQ(r[kOrderDestination], uint32_t(to + 1));
            EXPECT_EQ(r[kOrderQuantity], 1u);
            EXPECT_EQ(r[kOrderCombat], attack ? 1u : 0u);
        }
        ASSERT_GT(home, 0) << "no home star with a Shipyard";
        const int era = c.PlayerEraAR[size_t(me - 1)];
        for (int t = 0; t < c.ShipTypeCount; ++t) {
            if (c.ShipEraAR[size_t(t)] != era || c.ShipCostAR[size_t(t)] <= 0 ||
                c.ShipModelAR[size_t(t)] == "CS")
                continue;
            const int before = c.PendingCount;
            click(n, home);
            cmd("PurchaseUnit");
            ASSERT_TRUE(c.PurchaseMenuOpen) << c.OrderStatus;
            cmd("ChoosePurchaseShip", c.ShipTypeIDAR[size_t(t)]);
            cmd("CommitPurchaseShip", 0);
            ASSERT_EQ(c.PendingCount, before + 1) << c.OrderStatus;
            EXPECT_EQ(c.PendingOrderAR[size_t(before)][kOrderPurchaseCode],
                      uint32_t(c.ShipTypeIDAR[size_t(t)]));
            cmd("CancelDraft");
            break;
        }
    }
    // Submits as the "SubmitTurn" command does: offline, it reconnects and uploads.
    void submit(Node& n) {
        draftOrders(n);
        if (n.s.NetworkMode == 4) {
            scr_NetworkCommand(n.g, "ReconnectSubmit");
        } else {
            scr_NetworkSubmit(n.g);
        }
    }
    // The debug lines of every program, for a failure's message.
    std::string dumpLogs() {
        std::string out = "\nhost:\n";
        for (const auto& l : host->p.log_.lines) out += l + "\n";
        for (auto& c : clients) {
            out += "client:\n";
            for (const auto& l : c->p.log_.lines) out += l + "\n";
        }
        return out;
    }
    bool seatSubmitted(int seat) { return host->s.SubmittedAR[size_t(seat - 1)]; }
    int round() { return host->g.WorldState.TurnNumber; }
    bool everyClientAt(int r) {
        for (auto& c : clients)
            if (c->s.NetworkMode == 2 && c->c.TurnNumber != r) return false;
        return true;
    }
};

}  // namespace

TEST_F(NetworkGame, FiveRoundsWithWithdrawalReconnectAndAPassedDeadline) {
    startGame();
    obj_ServerController& hs = host->s;
    // Round 1: everyone submits; Alice withdraws and submits again.
    submit(*clients[0]);
    ASSERT_TRUE(until([&] { return clients[0]->c.SubmittedTurn; }));
    scr_NetworkUndoSubmission(clients[0]->g);
    ASSERT_TRUE(until([&] { return !clients[0]->c.UndoSubmissionPending; }));
    EXPECT_FALSE(seatSubmitted(1));
    EXPECT_FALSE(clients[0]->c.SubmittedTurn);
    submit(*clients[0]);
    submit(*clients[1]);
    submit(*clients[2]);
    ASSERT_TRUE(until([&] { return round() == 2 && everyClientAt(2); }))
        << clients[0]->c.OrderStatus;
    settle();
    expectViewsMatchHost();

    // Round 2.
    for (auto& c : clients) submit(*c);
    ASSERT_TRUE(until([&] { return round() == 3 && everyClientAt(3); }));
    settle();
    expectViewsMatchHost();

    // Round 3: Bruno's connection is lost; he drafts offline and reconnects to upload.
    Node& bruno = *clients[1];
    scr_NetworkDisconnect(host->g, 1);
    ASSERT_TRUE(until([&] { return bruno.s.NetworkMode == 4; })) << bruno.c.OrderStatus;
    EXPECT_EQ(clients[0]->s.NetworkMode, 2) << clients[0]->c.OrderStatus;
    submit(*clients[0]);
    submit(*clients[2]);
    submit(bruno);
    ASSERT_TRUE(until([&] { return round() == 4 && everyClientAt(4); })) << bruno.c.OrderStatus;
    // The upload was a check-in: once the round moved on he drafts offline again.
    ASSERT_TRUE(until([&] { return bruno.s.NetworkMode == 4 && bruno.c.TurnNumber == 4; }));
    settle();
    expectViewsMatchHost();

    // Round 4: Chen misses the deadline and is passed.
    submit(*clients[0]);
    submit(*clients[1]);
    ASSERT_TRUE(until([&] { return seatSubmitted(1) && seatSubmitted(2); }));
    EXPECT_FALSE(seatSubmitted(3));
    host->p.clock_.advanceDays(hs.TurnTimeLimitDays + 0.1);
    ASSERT_TRUE(until([&] { return round() == 5 && everyClientAt(5); }));
    settle();
    expectViewsMatchHost();

    // Round 5. The seats that played round 4 read its results; the passed seat has none.
    EXPECT_GT(clients[0]->c.ResultCount, 0);
    EXPECT_GT(clients[1]->c.ResultCount, 0);
    EXPECT_EQ(clients[2]->c.ResultCount, 0);
    for (auto& c : clients) submit(*c);
    ASSERT_TRUE(until([&] { return round() == 6 && everyClientAt(6); }));
    settle();
    expectViewsMatchHost();
    const uint32_t high = hs.CampaignIDHigh, low = hs.CampaignIDLow;

    // The checkpoint continues in a fresh host on the same data root.
    const std::string root = host->p.dataRoot();
    for (auto& c : clients) {
        scr_NetworkClose(c->g);
        c->s.NetworkMode = 0;
    }
    scr_NetworkClose(host->g);
    // The old host's data root outlives it: its platform is kept, its program is gone.
    auto old = std::move(host);
    host = std::make_unique<Node>();
    startHost(*host, root);
    ASSERT_TRUE(until([&] { return !host->s.DedicatedStartupPending; }));
    scr_NetworkCommand(host->g, "LoadLatest");
    ASSERT_TRUE(host->s.LoadedCampaign) << host->c.OrderStatus;
    EXPECT_EQ(host->s.CampaignIDHigh, high);
    EXPECT_EQ(host->s.CampaignIDLow, low);
    EXPECT_EQ(round(), 6);
    Node& alice = *clients[0];
    alice.snapshots.clear();
    join(alice, "", 2);
    ASSERT_TRUE(until([&] { return !alice.snapshots.empty() && host->s.ConnectedAR[0]; }))
        << alice.c.OrderStatus;
    EXPECT_EQ(alice.c.TurnNumber, 6);
}

TEST_F(NetworkGame, ASecondDevicePairedWithACodePlaysARound) {
    startGame();
    obj_ServerController& hs = host->s;
    Node& alice = *clients[0];
    const auto seatDevices = [&] {
        return scr_PrivateSeatReadDevices(
            host->g, privateSeatCampaignFolder(host->g, hs.CampaignIDHigh, hs.CampaignIDLow),
            hs.CampaignIDHigh, hs.CampaignIDLow, hs.PlayerOpaqueHighAR[0], hs.PlayerOpaqueLowAR[0]);
    };
    // Coming back, Alice's device proves its key; the dedicated host records it as the seat's
    // first device.
    scr_NetworkDisconnect(host->g, 0);
    ASSERT_TRUE(until([&] { return alice.s.NetworkMode == 4; })) << alice.c.OrderStatus;
    scr_NetworkClose(alice.g);
    alice.s.NetworkMode = 0;
    join(alice, "", 2);
    ASSERT_TRUE(until([&] { return hs.ConnectedAR[0] && alice.s.ClientRegistrationConfirmed; }))
        << alice.c.OrderStatus << dumpLogs();
    EXPECT_EQ(seatDevices(), std::vector<std::string>{scr_PrivateSeatPublicKey(alice.g)});

    // She leaves it, and pairs her tablet with a code from the host's panel.
    scr_NetworkDisconnect(host->g, 0);
    ASSERT_TRUE(until([&] { return alice.s.NetworkMode == 4; }));
    scr_ClientCommand(host->g, "PrivatePairOpen");
    ASSERT_EQ(hs.PrivatePairSeat, 0);
    scr_ClientCommand(host->g, "PrivatePairIssue");
    const std::string code = hs.PrivatePairDisplay;
    ASSERT_TRUE(scr_PrivateSeatHex(code, kPairCodeDigits));
    clients.push_back(std::make_unique<Node>());
    Node& tablet = *clients.back();
    tablet.start();
    tablet.s.PrivatePairCode = code;
    join(tablet, "", 2);
    ASSERT_TRUE(until([&] {
        return tablet.c.LocalPlayerID == 1 && tablet.c.TurnNumber == 1 && hs.ConnectedAR[0];
    })) << tablet.c.OrderStatus
        << dumpLogs();
    EXPECT_EQ(seatDevices().size(), 2u);
    EXPECT_TRUE(tablet.s.PrivatePairCode.empty());

    // The tablet plays the round for Alice's seat.
    submit(tablet);
    submit(*clients[1]);
    submit(*clients[2]);
    ASSERT_TRUE(until([&] { return round() == 2 && tablet.c.TurnNumber == 2; }))
        << tablet.c.OrderStatus;
    settle();
    expectViewsMatchHost();
}

TEST_F(NetworkGame, BadInputAffectsOnlyItsSenderAndChangesNothing) {
    startGame();
    obj_ServerController& hs = host->s;
    Node& alice = *clients[0];
    const uint32_t high = hs.CampaignIDHigh, low = hs.CampaignIDLow;
    auto views = [&] {
        std::vector<std::vector<uint8_t>> v;
        for (int seat = 1; seat <= 3; ++seat)
            v.push_back(scr_NetworkSnapshot(host->g, seat).run().bytes());
        return v;
    };
    const auto before = views();
    const std::vector<int> credits(host->g.WorldState.PlayerCreditsAR.begin(),
                                   host->g.WorldState.PlayerCreditsAR.begin() + 3);

    // Orders: a count that does not match the size, another round, another campaign,
    // another build.
    std::vector<uint8_t> shortOrders = message(2, {high, low, 1, 2});
    shortOrders.resize(shortOrders.size() + 92, 0);
    const std::vector<std::vector<uint8_t>> refusedOrders = {
        shortOrders, message(2, {high, low, 2, 0}), message(2, {high, low + 1, 1, 0})};
    const std::vector<std::vector<uint8_t>> dropped = {
        message(11, {high, low}),                  // a cheat one field short
        message(13, {high, low, 1, 0}),            // an undo one field long
        message(16, {3}),                          // race and ready, short
        message(40, {high, low + 1, 1}),           // a release for another campaign
        message(17, {1, 1, 1}),                    // colours while the game runs
        message(5, {1, 1, 1, 1, 0, 0, 0, 0, 30}),  // a profile whose name is not there
    };
    for (const auto& m : refusedOrders)
        ASSERT_TRUE(scr_NetworkSend(alice.g, alice.s.ClientSocket, m));
    for (const auto& m : dropped) ASSERT_TRUE(scr_NetworkSend(alice.g, alice.s.ClientSocket, m));
    ASSERT_TRUE(scr_NetworkSend(alice.g, alice.s.ClientSocket, message(13, {high, low, 2})));
    ASSERT_TRUE(scr_NetworkSend(alice.g, alice.s.ClientSocket, message(11, {high, low, 1})));
    ASSERT_TRUE(
        scr_NetworkSend(alice.g, alice.s.ClientSocket, message(2, {high, low, 1, 0}, 1234)));
    ASSERT_TRUE(until([&] {
        return alice.count(kMessageSubmissionRejected) >= 4 &&
               alice.count(kMessageUndoResult) >= 1 && alice.count(12) >= 1;
    }));
    settle();
    EXPECT_EQ(alice.count(kMessageSubmissionRejected), 4u);
    EXPECT_EQ(alice.count(kMessageUndoResult), 1u);
    EXPECT_EQ(alice.count(12), 1u);  // the cheat is refused: three humans, no setting
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(clients[i]->count(kMessageSubmissionRejected), 0u);
        EXPECT_EQ(clients[i]->s.NetworkMode, 2);
    }
    EXPECT_EQ(alice.s.NetworkMode, 2);
    EXPECT_FALSE(seatSubmitted(1) || seatSubmitted(2) || seatSubmitted(3));
    EXPECT_FALSE(scr_ServerWorkActive(host->g));
    EXPECT_EQ(views(), before);
    EXPECT_EQ(std::vector<int>(host->g.WorldState.PlayerCreditsAR.begin(),
                               host->g.WorldState.PlayerCreditsAR.begin() + 3),
              credits);
    // The game goes on.
    for (auto& c : clients) submit(*c);
    ASSERT_TRUE(until([&] { return round() == 2 && everyClientAt(2); }));
}

TEST_F(NetworkGame, OfflinePlanningSurvivesARestartAndIsUploaded) {
    startGame();
    // Bruno loses his host and plans offline through the commands; each drafting command
    // stores the draft, so nothing else saves it before the program goes.
    scr_NetworkDisconnect(host->g, 1);
    ASSERT_TRUE(until([&] { return clients[1]->s.NetworkMode == 4; }));
    draftThroughCommands(*clients[1]);
    if (HasFatalFailure()) return;
    const int drafted = clients[1]->c.PendingCount;
    ASSERT_GT(drafted, 1);

    // A fresh program on the same data root reopens the cached campaign with the draft.
    const std::string root = clients[1]->p.dataRoot();
    auto old = std::move(clients[1]);  // keeps the data root on disk
    clients[1] = std::make_unique<Node>();
    Node& bruno = *clients[1];
    bruno.p.env_.set("QUORVANE_DATA_ROOT", root);
    bruno.start();
    ASSERT_TRUE(scr_ClientLoadLatestCampaignCache(bruno.g, ""));
    EXPECT_EQ(bruno.s.NetworkMode, 4);
    EXPECT_EQ(bruno.c.LocalPlayerID, 2);
    EXPECT_EQ(bruno.c.TurnNumber, 1);
    EXPECT_EQ(bruno.c.PendingCount, drafted);

    // Submit from offline reconnects and uploads; the host takes the orders.
    scr_ClientCommand(bruno.g, "SubmitTurn");
    ASSERT_TRUE(until([&] { return seatSubmitted(2); })) << bruno.c.OrderStatus;
    EXPECT_EQ(host->s.OrderCountAR[1], drafted);
}
