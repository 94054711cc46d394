// One round of a networked game at the largest galaxy (10 x 10 sectors) over real loopback TCP:
// a dedicated-mode host, 25 client Games and 25 NPC seats filling the galaxy's 50. Each client
// submits the scripted policy's orders (a purchase and one ship moved from each held star).
// Timed: from the last submission to the last client's applied snapshot of the next round; also
// reported are the host's longest frame in that stretch, and the clients' file replaces and the
// flushes (files and folders, clients and host) in it and over the whole round, since the time
// depends on the disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "game.h"
#include "host/client_requests.h"
#include "host/server_loop.h"
#include "host/session_commands.h"
#include "platform/asio_sockets.h"
#include "platform/test_platform.h"
#include "support/order_policy.h"
#include "support/raw_socket.h"

namespace {

constexpr int kClients = 25;
using Clock = std::chrono::steady_clock;

// The frames' clock the bench advances, with a real microsecond timer: the host's slices spend
// their budget as a real host's do (on the frames' timer alone a slice would never end, and one
// frame would carry a whole job).
struct FrameClock : ::Clock {
    explicit FrameClock(ManualClock& f) : frames(f) {}
    int64_t runMs() override { return frames.runMs(); }
    int64_t timerUs() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    double dateTimeNow() override { return frames.dateTimeNow(); }
    ManualClock& frames;
};

struct LoopbackPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    ::Clock& clock() override { return frameClock; }
    AsioSockets net{true};
    FrameClock frameClock{clock_};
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
    struct FileWork {
        int clientReplaces = 0, flushes = 0;
    };
    static int flushesOf(Node& n) { return n.p.files_.fileFlushes() + n.p.files_.folderFlushes(); }
    FileWork fileWork() {
        FileWork w{0, flushesOf(host)};
        for (auto& c : clients) {
            w.clientReplaces += c->p.files_.replacesStarted();
            w.flushes += flushesOf(*c);
        }
        return w;
    }
    bool allAt(int round) {
        for (auto& c : clients)
            if (c->g.ClientController.TurnNumber != round) return false;
        return true;
    }

    bool open() {
        const int port = freeLoopbackPort();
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

    static void draft(Game& g) { policyDraftOrders(g, 32); }
};

void BM_NetworkRoundLastSubmissionToLastSnapshot(benchmark::State& state) {
    Session s;
    if (!s.open()) {
        state.SkipWithError("the game did not start");
        return;
    }
    obj_ServerController& hs = s.host.g.ServerController;
    double longest = 0;
    Session::FileWork window, whole;
    for (auto _ : state) {
        const int round = s.host.g.WorldState.TurnNumber;
        const Session::FileWork roundStart = s.fileWork();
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
        const Session::FileWork windowStart = s.fileWork();
        const auto t0 = Clock::now();
        scr_NetworkSubmit(last);
        const bool done = s.until([&] { return s.allAt(round + 1); });
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!done) {
            state.SkipWithError("the round was not published to every client");
            return;
        }
        state.SetIterationTime(seconds);
        const Session::FileWork end = s.fileWork();
        window.clientReplaces += end.clientReplaces - windowStart.clientReplaces;
        window.flushes += end.flushes - windowStart.flushes;
        whole.clientReplaces += end.clientReplaces - roundStart.clientReplaces;
        whole.flushes += end.flushes - roundStart.flushes;
        longest = std::max(longest, s.longestHostFrameMs);
    }
    state.counters["host_longest_frame_ms"] = longest;
    const double rounds = double(state.iterations()), perClient = rounds * kClients;
    state.counters["window_replaces_per_client"] = window.clientReplaces / perClient;
    state.counters["window_flushes"] = window.flushes / rounds;
    state.counters["round_replaces_per_client"] = whole.clientReplaces / perClient;
    state.counters["round_flushes"] = whole.flushes / rounds;
    state.counters["stars"] = s.host.g.WorldState.StarCount;
    state.counters["npc_seats"] = hs.NPCFactionCount;
}
BENCHMARK(BM_NetworkRoundLastSubmissionToLastSnapshot)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
