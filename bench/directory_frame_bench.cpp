// A directory host's frame at its largest: 32 lobbies of 50 members each (225 of them with a
// live connection asking for the lobby list every frame) while one lobby's 10 x 10 galaxy is
// started. The longest frame is what every other player waits for; the goal is under 8 ms,
// a directory's job slices ending 7 ms after the host's step began.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/application.h"
#include "bench_gap_clock.h"
#include "directory/directory_host.h"
#include "directory/lobby_commands.h"
#include "directory/lobby_table.h"
#include "game.h"
#include "host/galaxy_startup.h"
#include "host/server_loop.h"
#include "host/server_work.h"
#include "net/network_dispatcher.h"
#include "net/packet_header.h"
#include "platform/test_platform.h"

namespace {

// Every send succeeds and is dropped.
class SinkSockets : public Sockets {
  public:
    // No connection is ever made through here: poll reports no events, and the benchmark hands its
    // packets straight to the dispatcher.
    int listen(int, int, const SocketLimits&) override { return -1; }
    int connect(const std::string&, int, int, const SocketLimits&) override { return -1; }
    int64_t send(int, const uint8_t*, size_t size) override {
        // The frame header is counted in, so the caller sees the whole frame as taken and has
        // nothing to send again.
        return int64_t(size + kSocketFrameHeaderSize);
    }
    void close(int) override {}
    std::vector<SocketEvent> poll() override { return {}; }
    size_t pendingOutBytes() const override { return 0; }
};

// Replaces only the clock and the sockets of the test platform. The host's job slices end by time,
// so the clock it reads decides how much work a step does.
class DirectoryPlatform : public TestPlatform {
  public:
    Clock& clock() override { return real; }
    Sockets& sockets() override { return net; }
    RealClock real;
    SinkSockets net;
};

constexpr int kLobbies = 32, kMembers = 50;

// Writes the host's tables directly instead of going through the lobby commands. The member order
// matters: the game is built on the platform, and the reference is bound into the game.
struct Directory {
    DirectoryPlatform platform;
    Game g{platform};
    obj_ServerController& s = g.ServerController;

    Directory() {
        scr_ApplicationCreate(g);
        s.DedicatedRenderDisabled = true;
        s.NetworkMode = 1;
        s.DirectoryHostActive = true;
        s.ServerSocket = 9000;
        int peer = 0;
        for (int l = 0; l < kLobbies; ++l) {
            const size_t k = size_t(l);
            s.ServerLobbyUsedAR[k] = true;
            s.ServerLobbyIDHighAR[k] = 20517;
            s.ServerLobbyIDLowAR[k] = uint32_t(1000 + l);
            s.ServerLobbyNameAR[k] = "Galaxy " + std::to_string(l);
            s.ServerLobbyCreatorAccountAR[k] = 100000 + l * 100;
            s.ServerLobbyRosterCountAR[k] = kMembers;
            s.ServerLobbySizeAR[k] = 10;
            s.ServerLobbyPublishedAR[k] = true;
            s.ServerLobbyCreatedAtAR[k] = 20517.4;
            s.ServerLobbyExpiryAtAR[k] = 20518.4;
            s.ServerLobbyAutoStartMinHumansAR[k] = kMembers;
            for (int q = 0; q < kMembers; ++q) {
                const size_t m = size_t(q);
                // Accounts are unique across lobbies, as each lobby has a hundred numbers for its
                // fifty members: lobby 3, seat 7 is 100307. Seat 0 matches the creator's account
                // set above.
                s.ServerLobbyAccountAR[k][m] = 100000 + l * 100 + q;
                s.ServerLobbyNameSeatAR[k][m] = "Player" + std::to_string(q);
                s.ServerLobbyRaceAR[k][m] = 1 + q % 20;
                s.ServerLobbyReadyAR[k][m] = true;
                // Lobby 0 connects all 50 members, the others seats 0, 8, ... 48, seven each. That
                // would be 50 + 31 * 7 = 267 peers, so the slot limit cuts it off and the last
                // lobbies have no live connection.
                if (peer < kPeerSlotCount && (l == 0 || q % 8 == 0)) attach(peer++, l, q);
            }
        }
    }
    // Links both ways: the peer to its lobby and seat, and the seat back to the peer. The account
    // is read from the lobby's table, so the seat must be filled in first.
    void attach(int peer, int lobby, int pos) {
        const size_t p = size_t(peer);
        s.PeerSocketAR[p] = 100 + peer;
        s.PeerAuthStateAR[p] = 4;
        s.PeerAuthKeyAR[p] = peer + 1;
        s.PeerAuthAccountIDAR[p] = s.ServerLobbyAccountAR[size_t(lobby)][size_t(pos)];
        s.PeerLobbyAR[p] = lobby;
        s.PeerLobbySeatAR[p] = pos;
        s.ServerLobbyPeerAR[size_t(lobby)][size_t(pos)] = peer;
    }
};

// The start-up's phase, and the running job's kind, as a frame begins.
std::string stepName(Game& g) {
    // Gives the phase alone when no job is active, its stack is empty or its kind has no name;
    // otherwise phase and kind joined by a slash.
    const ServerWorkJob& job = g.global.ServerWorkJob;
    std::string name = g.global.GalaxyStartup.phase;
    if (job.active && !job.stack.empty() && job.stack.front().kind >= 0 &&
        ServerWorkKindNames[size_t(job.stack.front().kind)])
        name += std::string("/") + ServerWorkKindNames[size_t(job.stack.front().kind)];
    return name;
}

// One iteration is a whole start-up, run frame by frame. The maxima over those frames are gathered
// by hand, since the library's own time covers all the frames together.
void BM_DirectoryFrame32Lobbies50MembersWithStartup(benchmark::State& state) {
    int64_t longestNs = 0, longestCpuNs = 0, longestListCpuNs = 0;
    // The longest CPU time of the host's step by what the start-up was doing in that frame.
    std::map<std::string, int64_t> longestStepCpuNs;
    int frames = 0;
    bool finished = false;
    std::vector<uint8_t> listRequest;
    // The request is a header with no body, so one buffer serves every sender and frame.
    packetHeaderWrite(listRequest, 2000004, 21);
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Directory>();
        Game& g = d->g;
        const bool begun = scr_ServerLobbyStart(g, 0, 0).run();
        state.ResumeTiming();
        if (!begun) {
            state.SkipWithError("the lobby start was refused");
            return;
        }
        frames = 0;
        // The frame limit ends a start-up that never completes; it is then reported as an error
        // below.
        while (scr_GalaxyStartupActive(g) && frames < 100000) {
            // Taken before the step, which may move the start-up on to another phase, so the cost
            // is booked to the work the frame began with.
            const std::string step = stepName(g);
            const int64_t start = GapClock::wallNs(), startCpu = GapClock::cpuNs();
            // Every connected member of another lobby asks for the list in this frame.
            for (int p = 0; p < kPeerSlotCount; p += 9)
                if (d->s.PeerLobbyAR[size_t(p)] > 0)
                    scr_NetworkPacketEvent(g, d->s.PeerSocketAR[size_t(p)], listRequest.data(),
                                           listRequest.size());
            // Splits the frame's CPU time: list answers before this point, the host's step after
            // it. The senders are taken from every ninth slot, and lobby 0, the one starting, is
            // passed over.
            const int64_t listCpu = GapClock::cpuNs();
            serverControllerStep(g);
            const int64_t endCpu = GapClock::cpuNs();
            longestCpuNs = std::max(longestCpuNs, endCpu - startCpu);
            longestNs = std::max(longestNs, GapClock::wallNs() - start);
            longestListCpuNs = std::max(longestListCpuNs, listCpu - startCpu);
            // A step name seen for the first time starts at zero, so the maximum needs no special
            // case.
            int64_t& worst = longestStepCpuNs[step];
            worst = std::max(worst, endCpu - listCpu);
            ++frames;
        }
        // Both must hold: the start-up is no longer active and the lobby's slot has been released.
        finished = !scr_GalaxyStartupActive(g) && !d->s.ServerLobbyUsedAR[0];
    }
    if (!finished) state.SkipWithError("the start-up did not finish with the lobby cleared");
    state.counters["longest_frame_ms"] = double(longestNs) / 1e6;
    state.counters["longest_frame_cpu_ms"] = double(longestCpuNs) / 1e6;
    state.counters["frames"] = frames;
    state.counters["longest_list_answers_cpu_ms"] = double(longestListCpuNs) / 1e6;
    std::string label;
    // Five characters cut the number without rounding: 7.123456 becomes 7.123 and 12.345678
    // becomes 12.34.
    for (const auto& [step, ns] : longestStepCpuNs)
        label += step + "=" + std::to_string(double(ns) / 1e6).substr(0, 5) + " ";
    state.SetLabel(label);
}
BENCHMARK(BM_DirectoryFrame32Lobbies50MembersWithStartup)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
