// Galaxy generation at the largest size: a whole generation, the slowest single attempt step
// (what one frame slice of the start-up must fit in), the new campaign setup, and a sweep of
// 100 seeds at every size that checks each galaxy and counts the failed attempts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "../tests/host/galaxy_check.h"
#include "game.h"
#include "host/galaxy_generate.h"
#include "host/new_campaign.h"
#include "host/server_work.h"
#include "platform/test_platform.h"
#include "text/text.h"

namespace {

struct Host {
    TestPlatform platform;
    Game g{platform};
    Host() { g.ServerController.SaveRoot = platform.root() + "/saves"; }
};

void BM_GalaxyGenerate10x10(benchmark::State& state) {
    Host host;
    int64_t seed = 1;
    size_t routes = 0;
    for (auto _ : state) {
        std::optional<GalaxyAttempt> galaxy = scr_GalaxyGenerate(host.g, 10, seed++);
        if (galaxy) routes += galaxy->edges.size();
        benchmark::DoNotOptimize(galaxy);
    }
    state.counters["routes"] =
        benchmark::Counter(static_cast<double>(routes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GalaxyGenerate10x10)->Unit(benchmark::kMillisecond);

// Steps one attempt at a time and records the longest single step of every seed.
void BM_GalaxySlowestStep10x10(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    int64_t seed = 1;
    double slowestUs = 0;
    GalaxyStage slowestStage = GalaxyStage::Placement;
    for (auto _ : state) {
        const int64_t galaxySeed = seed++;
        GalaxySelection selection = galaxySelect(10, galaxySeed);
        GalaxyAttempt attempt = scr_GalaxyAttemptBegin(10, galaxySeed, selection.pairs);
        while (!attempt.done) {
            const GalaxyStage stage = attempt.stage;
            const auto start = Clock::now();
            scr_GalaxyAttemptStep(attempt);
            const double us =
                std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            if (us > slowestUs) {
                slowestUs = us;
                slowestStage = stage;
            }
        }
        benchmark::DoNotOptimize(attempt.edges.data());
    }
    state.counters["slowest_step_us"] = slowestUs;
    state.counters["slowest_stage"] = static_cast<double>(slowestStage);
    state.SetLabel(std::string("slowest step in ") + galaxyStageName(slowestStage));
}
BENCHMARK(BM_GalaxySlowestStep10x10)->Unit(benchmark::kMillisecond);

// A 10 x 10 lobby with one human: 49 NPC seats, setup from a finished topology.
void BM_NetworkGenerate10x10(benchmark::State& state) {
    Host host;
    Game& g = host.g;
    scr_LanguageInit(g);
    worldStateCreate(g);
    scr_ServerWorkRegisterAll(g);
    obj_ServerController& s = g.ServerController;
    s.GameSectorWidth = s.GameSectorHeight = 10;
    s.GameSectorCount = 100;
    s.NetworkSeatCapacity = 50;
    s.ConnectedAR[0] = true;
    s.PlayerIdentityKindAR[0] = 1;
    s.PlayerNameAR[0] = "Host";
    s.RosterPlayerCount = 1;
    std::optional<GalaxyAttempt> made = scr_GalaxyGenerate(g, 10, 4242);
    if (!made) {
        state.SkipWithError("generation failed");
        return;
    }
    GalaxyStartupState& startup = g.global.GalaxyStartup;
    startup.active = true;
    startup.committing = true;
    startup.seed = 4242;
    startup.topology = std::make_shared<GalaxyAttempt>(std::move(*made));
    for (auto _ : state) {
        const bool ok = scr_NetworkGenerate(g).run();
        benchmark::DoNotOptimize(ok);
    }
    state.counters["players"] = g.WorldState.PlayerCount;
}
BENCHMARK(BM_NetworkGenerate10x10)->Unit(benchmark::kMillisecond);

// 100 seeds at every size from 3 x 3 to 10 x 10, each through the whole driver (three attempts,
// dumps on failure) and the independent checker.
void BM_GalaxySweep(benchmark::State& state) {
    for (auto _ : state) {
        Host host;
        int galaxies = 0, attemptsFailed = 0, generationsFailed = 0, illegal = 0, maxRoutes = 0;
        for (int n = 3; n <= 10; ++n) {
            for (int64_t seed = 1; seed <= 100; ++seed) {
                ++galaxies;
                std::optional<GalaxyAttempt> galaxy = scr_GalaxyGenerate(host.g, n, seed);
                if (!galaxy) {
                    ++generationsFailed;
                    attemptsFailed += 3;
                    continue;
                }
                const auto meta = nlohmann::json::parse(galaxy->metadata, nullptr, false);
                attemptsFailed += meta.value("attempt", 1) - 1;
                const GalaxyCheckResult check = checkGalaxy(*galaxy);
                if (!check.ok()) ++illegal;
                maxRoutes = std::max(maxRoutes, check.maxRoutes);
            }
        }
        state.counters["galaxies"] = galaxies;
        state.counters["failed_attempts"] = attemptsFailed;
        state.counters["failed_generations"] = generationsFailed;
        state.counters["illegal"] = illegal;
        state.counters["max_routes_per_star"] = maxRoutes;
    }
}
BENCHMARK(BM_GalaxySweep)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
