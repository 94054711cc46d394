// The networking core at its largest: dispatch cost per message with all 225 peer slots held,
// and the network step's cost per frame with 225 connected peers, on a socket layer that takes
// every send at once (the cost measured is the program's, not the kernel's). Goal: the step
// under 0.5 ms per frame at 225 peers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/application.h"
#include "game.h"
#include "host/network_step.h"
#include "net/message_catalogue.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "platform/sockets.h"
#include "platform/test_platform.h"
#include "sim/world_state.h"

namespace {

constexpr int kPeers = 225;
constexpr int kFirstSocket = 1000;
constexpr int kFramesPerPeriod = 120;  // a heartbeat period at 60 frames a second

class SinkSockets : public Sockets {
  public:
    int listen(int, int, const SocketLimits&) override { return 1; }
    int connect(const std::string&, int, int, const SocketLimits&) override { return -1; }
    int64_t send(int, const uint8_t*, size_t size) override {
        bytes += size;
        return int64_t(size + kSocketFrameHeaderSize);
    }
    void close(int) override {}
    std::vector<SocketEvent> poll() override { return {}; }
    size_t bytes = 0;
};

struct SinkPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    SinkSockets net;
};

// A host holding every peer slot. A directory's peers are verified; a plain host's are
// registered seats of a small running galaxy, so each heartbeat period sends 225 snapshots.
struct Host {
    SinkPlatform platform;
    Game g{platform};
    int handled = 0;

    explicit Host(bool directory) {
        scr_ApplicationCreate(g);
        obj_ServerController& s = g.ServerController;
        obj_WorldState& w = g.WorldState;
        worldSetStarCount(w, 16);
        w.PlayerCount = kPeers;
        w.TurnNumber = 1;
        s.NetworkMode = 1;
        s.SessionPhase = 1;
        s.CampaignIDHigh = 20000;
        s.DirectoryHostActive = directory;
        s.HostPlayerSlot = -1;
        s.HostParticipates = false;
        for (int p = 0; p < kPeers; ++p) {
            const size_t i = size_t(p);
            s.PeerSocketAR[i] = kFirstSocket + p;
            s.ConnectedAR[i] = !directory;
            s.PeerAuthStateAR[i] = directory ? 4 : 0;
            s.PeerAuthAccountIDAR[i] = directory ? p + 1 : 0;
            s.PlayerIdentityKindAR[i] = 1;
            s.TurnPlayerAR[i] = true;
            scr_NetworkTransportPeer(g, kFirstSocket + p).capable = true;
        }
        const NetworkRole role = directory ? NetworkRole::PublicDirectory : NetworkRole::PlainHost;
        const NetworkRole client = NetworkRole::Client;
        for (uint32_t t = 1; t <= kMessageTypeCount; ++t) {
            networkHandlerRegister(g, role, t, [this](Game&, const NetworkMessage&) { ++handled; });
            networkHandlerRegister(g, client, t,
                                   [this](Game&, const NetworkMessage&) { ++handled; });
        }
    }
    // Every peer spoke just now.
    void allTalk() {
        const int64_t now = g.platform.clock().runMs();
        for (int p = 0; p < kPeers; ++p) g.ServerController.LastPeerSeenAR[size_t(p)] = now;
    }
};

std::vector<uint8_t> message(uint32_t type, size_t size) {
    std::vector<uint8_t> m;
    packetHeaderWrite(m, 2000004, type);
    m.resize(size, 0);
    return m;
}

// A fixed-size request from the peer in slot 0, found last by the slot search.
void BM_DispatchRequestFromAPeer(benchmark::State& state) {
    Host h(false);
    const std::vector<uint8_t> m = message(16, 20);
    for (auto _ : state) scr_NetworkPacketEvent(h.g, kFirstSocket, m.data(), m.size());
    if (h.handled == 0) state.SkipWithError("not handled");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchRequestFromAPeer);

// A directory's request, through admission and the deferral test.
void BM_DispatchDirectoryRequest(benchmark::State& state) {
    Host h(true);
    const std::vector<uint8_t> m = message(27, 28);
    for (auto _ : state) scr_NetworkPacketEvent(h.g, kFirstSocket, m.data(), m.size());
    if (h.handled == 0) state.SkipWithError("not handled");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchDirectoryRequest);

// The largest counted message a client takes: a full lobby snapshot walked row by row.
void BM_DispatchLobbySnapshotOnAClient(benchmark::State& state) {
    Host h(false);
    h.g.ServerController.NetworkMode = 2;
    h.g.ServerController.ClientSocket = kFirstSocket;
    ByteBuffer b;
    packetHeaderWrite(b, 2000004, 28);
    for (int field = 1; field <= 17; ++field) b.writeU32(field == 8 ? 113 : 0);
    b.writeText(std::string(24, 'G'));
    for (int seat = 0; seat < 113; ++seat) {
        b.writeU32(1);
        b.writeU32(1);
        b.writeU32(3);
        b.writeText(std::string(24, 'p'));
    }
    for (auto _ : state) {
        scr_NetworkPacketEvent(h.g, kFirstSocket, b.bytes().data(), b.size());
    }
    if (h.handled == 0) state.SkipWithError("not handled");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(b.size()));
}
BENCHMARK(BM_DispatchLobbySnapshotOnAClient);

// A frame between heartbeat periods: the transport pump over 225 records and the step's tests.
void BM_NetworkStepFrame225Peers(benchmark::State& state) {
    Host h(state.range(0) == 1);
    h.g.ServerController.LastBroadcast = 0;
    h.platform.clock_.setRunMs(1000);
    h.allTalk();
    for (auto _ : state) scr_NetworkStep(h.g);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NetworkStepFrame225Peers)
    ->ArgName("directory")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// One heartbeat period's frames (120 at 60 a second): the sweep over 225 slots and, on a plain
// host, every seat's snapshot. Reported per frame.
void BM_NetworkStepPerFrameOverAPeriod225Peers(benchmark::State& state) {
    Host h(state.range(0) == 1);
    ManualClock& clock = h.platform.clock_;
    for (auto _ : state) {
        for (int f = 0; f < kFramesPerPeriod; ++f) {
            clock.advanceMs(2000 / kFramesPerPeriod + (f == 0 ? 2000 % kFramesPerPeriod : 0));
            if (f == 0) h.allTalk();
            scr_NetworkStep(h.g);
        }
    }
    if (h.g.ServerController.PeerSocketAR[0] < 0) state.SkipWithError("a peer was dropped");
    state.counters["per_frame"] =
        benchmark::Counter(kFramesPerPeriod, benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_NetworkStepPerFrameOverAPeriod225Peers)
    ->ArgName("directory")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
