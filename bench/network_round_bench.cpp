// One round of a networked game at the largest galaxy (10 x 10 sectors) over real loopback TCP:
// a dedicated-mode host and 25 client Games, each submitting a few orders (a purchase and one
// ship moved from each held star). Timed: from the last submission to the last client's applied
// snapshot of the next round; also reported is the host's longest frame in that stretch.
// NPC seats need the NPC round driver, which this build does not have yet: the seats are the
// 25 humans only.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/order_queue.h"
#include "game.h"
#include "host/application.h"
#include "host/client_requests.h"
#include "host/server_loop.h"
#include "host/session_commands.h"
#include "platform/asio_sockets.h"
#include "platform/test_platform.h"
#include "sim/ship_stats.h"

namespace {

constexpr int kClients = 25;
using Clock = std::chrono::steady_clock;

struct LoopbackPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    AsioSockets net{true};
};

struct Node {
    LoopbackPlatform p;
    Game g{p};
    void frame() {
        p.clock_.advanceMs(10);
        serverControllerNetworkEvents(g);
        serverControllerStep(g);
    }
};

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

struct Session {
    Node host;
    std::vector<std::unique_ptr<Node>> clients;
    double longestHostFrameMs = 0;

    // Frames for every program until done, within a deadline; the host's frames are timed.
    bool until(const std::function<bool()>& done, int seconds = 60) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            if (done()) return true;
            const auto t0 = Clock::now();
            host.frame();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            longestHostFrameMs = std::max(longestHostFrameMs, ms);
            for (auto& c : clients) c->frame();
        }
        return done();
    }
    bool allAt(int round) {
        for (auto& c : clients)
            if (c->g.ClientController.TurnNumber != round) return false;
        return true;
    }

    bool open() {
        const int port = freePort();
        host.p.env_.set("QUORVANE_DEDICATED_HOST", "1");
        host.p.env_.set("QUORVANE_GALAXY_NAME", "Bench");
        host.p.env_.set("QUORVANE_LISTEN_PORT", std::to_string(port));
        scr_ApplicationCreate(host.g);
        // 10 x 10 holds 50 seats; the listener takes as many as the galaxy seats.
        obj_ServerController& setup = host.g.ServerController;
        setup.GameSectorWidth = setup.GameSectorHeight = 10;
        setup.GameSectorCount = 100;
        setup.NetworkSeatCapacity = 50;
        if (!until([&] { return host.g.ServerController.NetworkMode == 1; })) return false;
        scr_NetworkCommand(host.g, "ToggleNPCs");
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<Node>());
            Game& g = clients.back()->g;
            scr_ApplicationCreate(g);
            scr_NetworkCommand(g, "Join");
            g.ServerController.JoinIntent = 1;
            g.ServerController.PendingJoinAddress = "127.0.0.1";
            g.ServerController.PendingJoinPort = port;
            g.ClientController.LocalPlayerName = "Player" + std::to_string(i + 1);
            scr_NetworkCommand(g, "CompleteJoin");
            if (!until([&] { return g.ServerController.ClientRegistrationConfirmed; }))
                return false;
        }
        for (auto& c : clients) (void)scr_NetworkLobbyUpdate(c->g, 1, 1);
        obj_ServerController& hs = host.g.ServerController;
        if (!until([&] {
                for (int i = 0; i < kClients; ++i)
                    if (!hs.LobbyReadyAR[size_t(i)]) return false;
                return true;
            }))
            return false;
        scr_NetworkCommand(host.g, "Start");
        return hs.SessionPhase == 1 && until([&] { return allAt(1); });
    }

    // A purchase at home and one ship moved from every held star with two or more.
    static void draft(Game& g) {
        obj_ClientController& c = g.ClientController;
        const int me = c.LocalPlayerID;
        c.PendingCount = 0;
        c.PendingTurn = c.TurnNumber;
        int home = -1;
        for (int i = 0; i < c.StarCount && c.PendingCount < 32; ++i) {
            if (c.StarUnitOwnerAR[size_t(i)] != me || c.StarUnitsAR[size_t(i)] < 2) continue;
            if (home < 0 && c.StarOwnerAR[size_t(i)] == me) home = i;
            const int type = c.StarShipTypeIDAR[size_t(i)];
            const int row = scr_ShipIndexFromID(g, type);
            if (row < 0 || c.StarShipCountAR.get(i, row, 0) < 2) continue;
            if (size_t(i) >= c.ConnectionAR.size() || c.ConnectionAR[size_t(i)].empty()) continue;
            const int to = c.ConnectionAR[size_t(i)].front();
            const bool attack = c.StarOwnerAR[size_t(to)] != me;
            if (!attack && c.StarOwnerAR[size_t(i)] != me) continue;
            OrderRow r{};
            r[kOrderSource] = uint32_t(i + 1);
            r[kOrderDestination] = uint32_t(to + 1);
            r[kOrderQuantity] = 1;
            r[kOrderRouteCount] = 2;
            r[kOrderRouteFirst] = uint32_t(i + 1);
            r[kOrderRouteFirst + 1] = uint32_t(to + 1);
            r[kOrderCombat] = attack ? 1 : 0;
            r[kOrderShipType] = uint32_t(type);
            (void)clientQueueAppend(c, r);
        }
        if (home < 0) return;
        for (int t = 0; t < c.ShipTypeCount; ++t) {
            if (c.ShipEraAR[size_t(t)] != c.PlayerEraAR[size_t(me - 1)] ||
                c.ShipCostAR[size_t(t)] <= 0 || c.ShipModelAR[size_t(t)] == "CS")
                continue;
            OrderRow r{};
            r[kOrderSource] = uint32_t(home + 1);
            r[kOrderQuantity] = 1;
            r[kOrderPurchaseCode] = uint32_t(c.ShipTypeIDAR[size_t(t)]);
            (void)clientQueueAppend(c, r);
            break;
        }
    }
};

void BM_NetworkRoundLastSubmissionToLastSnapshot(benchmark::State& state) {
    Session s;
    if (!s.open()) {
        state.SkipWithError("the game did not start");
        return;
    }
    obj_ServerController& hs = s.host.g.ServerController;
    double longest = 0;
    for (auto _ : state) {
        const int round = s.host.g.WorldState.TurnNumber;
        for (int i = 0; i + 1 < kClients; ++i) {
            Session::draft(s.clients[size_t(i)]->g);
            scr_NetworkSubmit(s.clients[size_t(i)]->g);
        }
        if (!s.until([&] {
                for (int i = 0; i + 1 < kClients; ++i)
                    if (!hs.SubmittedAR[size_t(i)]) return false;
                return true;
            })) {
            state.SkipWithError("the submissions were not all taken");
            return;
        }
        Game& last = s.clients.back()->g;
        Session::draft(last);
        s.longestHostFrameMs = 0;
        const auto t0 = Clock::now();
        scr_NetworkSubmit(last);
        const bool done = s.until([&] { return s.allAt(round + 1); });
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!done) {
            state.SkipWithError("the round was not published to every client");
            return;
        }
        state.SetIterationTime(seconds);
        longest = std::max(longest, s.longestHostFrameMs);
    }
    state.counters["host_longest_frame_ms"] = longest;
    state.counters["stars"] = s.host.g.WorldState.StarCount;
}
BENCHMARK(BM_NetworkRoundLastSubmissionToLastSnapshot)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
