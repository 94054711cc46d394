// Route planning on the client's mirror of a generated 10 x 10 galaxy (800 stars): one search
// per route mode from a corner to the farthest reachable star, and a batch of 256 move rows.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_campaign.h"
#include "client/route_planning.h"
#include "platform/test_platform.h"

namespace {

struct Mirror {
    TestPlatform platform;
    Game g{platform};
    bool ok = false;
    int far = 0;

    // The world's routes copied to the client's mirror; seat 1 owns every star, so the own
    // modes search the whole galaxy as the combat and test modes do.
    Mirror() {
        ok = benchCampaign10x10(g, platform.root() + "/saves", 1, 4242);
        const obj_WorldState& w = g.WorldState;
        obj_ClientController& c = g.ClientController;
        c.StarCount = w.StarCount;
        c.ConnectionCountAR = w.ConnectionCountAR;
        c.ConnectionAR = w.ConnectionAR;
        c.StarOwnerAR.assign(size_t(w.StarCount), 1);
        c.StarUnitsAR.assign(size_t(w.StarCount), 0);
        c.LocalPlayerID = 1;
        // The last star reached by a full search from star 1 is as far as a route goes.
        int longest = 0;
        for (int t = 2; t <= c.StarCount; ++t) {
            const OrderRow r = clientPlanMove(g, 1, t, 1, RouteMode::Any);
            if (int(r[kOrderRouteCount]) > longest) {
                longest = int(r[kOrderRouteCount]);
                far = t;
            }
        }
    }
};

Mirror& mirror() {
    static std::unique_ptr<Mirror> m = std::make_unique<Mirror>();
    return *m;
}

void BM_FindMoveRoute10x10(benchmark::State& state) {
    Mirror& m = mirror();
    if (!m.ok) {
        state.SkipWithError("the galaxy was not generated");
        return;
    }
    const obj_ClientController& c = m.g.ClientController;
    const int mode = int(state.range(0));
    for (auto _ : state) {
        auto route = scr_FindMoveRoute(1, 1, m.far, c.StarCount, c.ConnectionCountAR,
                                       c.ConnectionAR, c.StarOwnerAR, c.StarUnitsAR, mode);
        benchmark::DoNotOptimize(route);
    }
}
BENCHMARK(BM_FindMoveRoute10x10)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// 256 rows between stars spread over the galaxy, as a full queue re-planned at once.
void BM_PlanMoveBatch256(benchmark::State& state) {
    Mirror& m = mirror();
    if (!m.ok) {
        state.SkipWithError("the galaxy was not generated");
        return;
    }
    const int stars = m.g.ClientController.StarCount;
    std::vector<OrderRow> rows(kMaxOrderRows);
    for (int r = 0; r < kMaxOrderRows; ++r) {
        rows[size_t(r)][kOrderSource] = uint32_t(r * 37 % stars + 1);
        rows[size_t(r)][kOrderDestination] = uint32_t(r * 113 % stars + 1);
        rows[size_t(r)][kOrderQuantity] = 1;
    }
    for (auto _ : state) {
        scr_PlanMoveBatch(m.g, rows.data(), kMaxOrderRows, RouteMode::Own);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PlanMoveBatch256)->Unit(benchmark::kMicrosecond);

}  // namespace
