// Per-viewer snapshots at the largest size: the host builds one for each of 50 seats every
// round (and on every heartbeat of a plain host), on a generated 10 x 10 galaxy whose stars are
// all owned, with 256 result rows per seat (200-character replay texts); and the client's
// check-and-apply of one of them.
#include <benchmark/benchmark.h>

#include "bench_campaign.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "client/snapshot_apply.h"
#include "game.h"
#include "host/galaxy_generate.h"
#include "host/new_campaign.h"
#include "host/server_work.h"
#include "host/snapshot_writer.h"
#include "platform/test_platform.h"
#include "sim/intel.h"
#include "text/text.h"

namespace {

struct Galaxy {
    TestPlatform platform;
    Game g{platform};
    bool ok = false;

    Galaxy() {
        obj_ServerController& s = g.ServerController;
        s.GalaxyName = "Bench";
        ok = benchCampaign10x10(g, platform.root() + "/saves", 1, 4242);
        obj_WorldState& w = g.WorldState;
        for (int star = 0; star < w.StarCount; ++star) {
            const int owner = star % w.PlayerCount + 1;
            w.StarOwnerAR[star] = owner;
            w.StarShipCountAR(star, 0) += 2;
            w.StarUnitsAR[star] += 2;
            w.StarUnitOwnerAR[star] = owner;
        }
        // The seat capacity of this size, filled up with seats that own nothing yet.
        for (int p = w.PlayerCount; p < 50; ++p) {
            w.PlayerRaceIDAR[size_t(p)] = 1;
            w.PlayerNameAR[size_t(p)] = "Seat";
        }
        w.PlayerCount = std::max(w.PlayerCount, 50);
        roundStoresSize(s, w.PlayerCount);
        playerIntelEnsureSize(g);
        // Play has begun: every seat in the turn order.
        s.SessionPhase = 1;
        s.NetworkMode = 1;
        if (w.TurnNumber < 1) w.TurnNumber = 1;
        s.TurnOrderCount = w.PlayerCount;
        for (int p = 0; p < w.PlayerCount; ++p) s.PlayerTurnOrderAR[size_t(p)] = p + 1;
        scr_UpdatePlayerIntel(g).run();
        const std::string text(200, 'v');
        for (int p = 0; p < w.PlayerCount; ++p) {
            s.ResultCountAR[size_t(p)] = kMaxOrderRows;
            s.ResultTurnAR[size_t(p)] = w.TurnNumber;
            for (int r = 0; r < kMaxOrderRows; ++r) {
                ResultRow& row = s.NetworkResultAR[size_t(p * kMaxOrderRows + r)];
                row = ResultRow{};
                row[kResultSource] = row[kResultDestination] = row[kResultArrival] = 1;
                row[kResultCode] = 4;
                s.NetworkCombatReplayTextAR[size_t(p * kMaxOrderRows + r)] = text;
            }
        }
    }
};

void BM_SnapshotEverySeat10x10(benchmark::State& state) {
    Galaxy galaxy;
    if (!galaxy.ok) {
        state.SkipWithError("galaxy setup failed");
        return;
    }
    const int players = galaxy.g.WorldState.PlayerCount;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int viewer = 1; viewer <= players; ++viewer)
            bytes += scr_NetworkSnapshot(galaxy.g, viewer).run().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["viewers"] = players;
    state.counters["stars"] = galaxy.g.WorldState.StarCount;
    state.counters["bytes_per_viewer"] = double(bytes) / players;
}
BENCHMARK(BM_SnapshotEverySeat10x10)->Unit(benchmark::kMillisecond);

void BM_SnapshotApply10x10(benchmark::State& state) {
    Galaxy galaxy;
    if (!galaxy.ok) {
        state.SkipWithError("galaxy setup failed");
        return;
    }
    const ByteBuffer b = scr_NetworkSnapshot(galaxy.g, 1).run();
    if (!scr_NetworkApplySnapshot(galaxy.g, b.bytes().data(), b.bytes().size())) {
        state.SkipWithError("snapshot refused");
        return;
    }
    state.counters["bytes"] = double(b.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            scr_NetworkApplySnapshot(galaxy.g, b.bytes().data(), b.bytes().size()));
}
BENCHMARK(BM_SnapshotApply10x10)->Unit(benchmark::kMillisecond);

}  // namespace
