// Fog of war at the largest size: the round's intel update of every player and the
// start-of-round capture, on a generated 10 x 10 galaxy of 50 seats whose every star is owned,
// a quarter of them with a Listening Post and a third with scouts (far more scouting than a
// real round has).
#include <benchmark/benchmark.h>

#include "bench_campaign.h"

#include <memory>
#include <optional>

#include "game.h"
#include "host/galaxy_generate.h"
#include "host/new_campaign.h"
#include "host/server_work.h"
#include "platform/test_platform.h"
#include "sim/intel.h"
#include "text/text.h"

namespace {

constexpr int kListeningPost = 4;

struct Galaxy {
    TestPlatform platform;
    Game g{platform};
    bool ok = false;

    Galaxy() {
        ok = benchCampaign10x10(g, platform.root() + "/saves", 1, 4242);
        obj_WorldState& w = g.WorldState;
        for (int star = 0; star < w.StarCount; ++star) {
            const int owner = star % w.PlayerCount + 1;
            w.StarOwnerAR[star] = owner;
            if (star % 4 == 0) w.StarStructureAR(star, kListeningPost) = true;
            if (star % 3 == 0) {
                w.StarShipCountAR(star, 0) += 2;
                w.StarUnitsAR[star] += 2;
                w.StarUnitOwnerAR[star] = owner;
            }
        }
    }
};

void BM_UpdatePlayerIntel10x10(benchmark::State& state) {
    Galaxy galaxy;
    if (!galaxy.ok) {
        state.SkipWithError("galaxy setup failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(scr_UpdatePlayerIntel(galaxy.g).run());
    state.counters["players"] = galaxy.g.WorldState.PlayerCount;
    state.counters["stars"] = galaxy.g.WorldState.StarCount;
}
BENCHMARK(BM_UpdatePlayerIntel10x10)->Unit(benchmark::kMillisecond);

void BM_CaptureRoundIntel10x10(benchmark::State& state) {
    Galaxy galaxy;
    if (!galaxy.ok) {
        state.SkipWithError("galaxy setup failed");
        return;
    }
    scr_UpdatePlayerIntel(galaxy.g).run();
    for (auto _ : state) benchmark::DoNotOptimize(scr_CaptureRoundIntel(galaxy.g).run());
}
BENCHMARK(BM_CaptureRoundIntel10x10)->Unit(benchmark::kMillisecond);

}  // namespace
