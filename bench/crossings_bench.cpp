// The Paths overlay's crossing list over a fully known map of 1,800 stars: a rebuild after a
// changed snapshot (goal: under 16 ms) and the cached call over an unchanged map.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "client/client_controller.h"
#include "client/connection_crossings.h"

namespace {

// Stars on a jittered 45 x 40 grid, each linked to its right and lower neighbours and, for
// every fifth star, to a diagonal one, so that some routes cross.
obj_ClientController map1800() {
    obj_ClientController c;
    constexpr int kW = 45, kH = 40, kN = kW * kH;
    c.CheatPathsVisible = true;
    c.StarCount = kN;
    c.StarKnownAR.assign(kN, true);
    c.ConnectionCountAR.assign(kN, 0);
    c.ConnectionAR.assign(kN, {});
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < kN; ++i) {
        c.StarXAR.push_back((i % kW) * 280.0 + double(next() % 120));
        c.StarYAR.push_back((i / kW) * 300.0 + double(next() % 120));
    }
    auto link = [&c](int a, int b) {
        c.ConnectionAR[size_t(a)].push_back(b);
        c.ConnectionAR[size_t(b)].push_back(a);
        ++c.ConnectionCountAR[size_t(a)];
        ++c.ConnectionCountAR[size_t(b)];
    };
    for (int i = 0; i < kN; ++i) {
        const int x = i % kW, y = i / kW;
        if (x + 1 < kW) link(i, i + 1);
        if (y + 1 < kH) link(i, i + kW);
        if (i % 5 == 0 && x + 1 < kW && y + 1 < kH) link(i, i + kW + 1);
        if (i % 5 == 1 && x > 0 && y + 1 < kH) link(i, i + kW - 1);
    }
    return c;
}

void BM_CrossingsAfterChangedSnapshot(benchmark::State& state) {
    obj_ClientController c = map1800();
    int listed = 0;
    for (auto _ : state) {
        c.CrossingConnectionCacheSignatureA = -1;  // as a snapshot that changed the map
        listed = rebuildConnectionCrossings(c);
        benchmark::DoNotOptimize(listed);
    }
    state.counters["routes"] = double(c.CrossingConnectionCacheEdgeCount);
    state.counters["listed"] = double(listed);
}
BENCHMARK(BM_CrossingsAfterChangedSnapshot)->Unit(benchmark::kMillisecond);

void BM_CrossingsUnchangedMap(benchmark::State& state) {
    obj_ClientController c = map1800();
    (void)rebuildConnectionCrossings(c);
    for (auto _ : state) benchmark::DoNotOptimize(rebuildConnectionCrossings(c));
}
BENCHMARK(BM_CrossingsUnchangedMap)->Unit(benchmark::kMillisecond);

}  // namespace
