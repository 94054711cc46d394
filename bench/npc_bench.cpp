// What one NPC seat's view and plan cost at the largest size: perception from the round
// capture, both threat crawls and the planner, on a generated 10 x 10 galaxy in mid-game. The
// measured seat holds ten sectors (80 stars); every other star is held by one of the other seats,
// and every star has a fleet (a fifth of them with a Scout 5 that reaches 5 hops), so the seat sees
// many enemy fleets along its borders.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_campaign.h"

#include "game.h"
#include "npc/npc_perception.h"
#include "npc/npc_planner.h"
#include "npc/npc_purchase_rules.h"
#include "npc/npc_threat.h"
#include "platform/test_platform.h"
#include "sim/intel.h"
#include "sim/ship_stats.h"

namespace {

constexpr int kSeat = 2;                      // an NPC seat
constexpr int kSC1 = 0, kFR1 = 2, kSC5 = 18;  // moving 2, 1 and 5
constexpr int kShipyard = 0, kWeaponsPlatform = 1, kListeningPost = 4;

struct MidGame {
    TestPlatform platform;
    Game g{platform};
    bool ok = false;

    MidGame() {
        ok = benchCampaign10x10(g, platform.root() + "/saves", 1, 4242);
        obj_WorldState& w = g.WorldState;
        if (!ok || w.PlayerCount < kSeat || playerIsHuman(g, kSeat)) {
            ok = false;
            return;
        }
        for (int star = 0; star < w.StarCount; ++star) {
            const int sector = star / kStarsPerSector;
            const int owner = sector < 10 ? kSeat : sector % w.PlayerCount + 1;
            w.StarOwnerAR[star] = owner;
            w.StarShipCountAR.fillRow(star, 0);
            w.StarShipCountAR(star, kFR1) = 2 + star % 3;
            w.StarShipCountAR(star, kSC1) = star % 2;
            w.StarShipCountAR(star, kSC5) = star % 5 == 0;
            w.StarUnitsAR[star] = w.StarShipCountAR(star, kFR1) + w.StarShipCountAR(star, kSC1) +
                                  w.StarShipCountAR(star, kSC5);
            w.StarUnitOwnerAR[star] = owner;
            w.StarShipTypeIDAR[star] = kFR1 + 1;
            if (star % 4 == 0) w.StarStructureAR(star, kListeningPost) = true;
            if (star % 3 == 0) w.StarStructureAR(star, kWeaponsPlatform) = true;
        }
        const int home = g.ServerController.NPCOriginalHomeStarAR[kSeat - 1];
        if (home >= 0 && home < w.StarCount) w.StarStructureAR(home, kShipyard) = true;
        w.PlayerCreditsAR[kSeat - 1] = 400;
        ok = scr_UpdatePlayerIntel(g).run() && scr_CaptureRoundIntel(g).run() &&
             scr_NPCCapturePerception(g, kSeat).run();
    }

    void counters(benchmark::State& state) const {
        const obj_SimulationController& c = g.SimulationController;
        int seen = 0, own = 0, enemies = 0;
        for (int s = 0; s < c.NPCStarCount; ++s) {
            seen += c.NPCIntelAR[s];
            own += c.NPCOwnerAR[s] == kSeat;
            enemies += c.NPCIntelAR[s] && c.NPCUnitOwnerAR[s] > 0 && c.NPCUnitOwnerAR[s] != kSeat;
        }
        state.counters["own"] = own;
        state.counters["seen"] = seen;
        state.counters["enemy_fleets"] = enemies;
    }
};

template <class Body>
void runSeat(benchmark::State& state, Body body) {
    MidGame game;
    if (!game.ok) {
        state.SkipWithError("mid-game setup failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(body(game.g));
    game.counters(state);
}

void BM_NPCCapturePerception10x10(benchmark::State& state) {
    runSeat(state, [](Game& g) { return scr_NPCCapturePerception(g, kSeat).run(); });
}
BENCHMARK(BM_NPCCapturePerception10x10)->Unit(benchmark::kMicrosecond);

void BM_NPCCrawlPower10x10(benchmark::State& state) {
    runSeat(state, [](Game& g) { return scr_NPCCrawlPower(g).run(); });
}
BENCHMARK(BM_NPCCrawlPower10x10)->Unit(benchmark::kMicrosecond);

void BM_NPCCrawlReachability10x10(benchmark::State& state) {
    runSeat(state, [](Game& g) {
        scr_NPCCrawlPower(g).run();
        return scr_NPCCrawlReachability(g).run();
    });
}
BENCHMARK(BM_NPCCrawlReachability10x10)->Unit(benchmark::kMicrosecond);

void BM_NPCPurchaseReserveRows10x10(benchmark::State& state) {
    runSeat(state, [](Game& g) { return scr_NPCPurchaseReserveRows(g, 400).run(); });
}
BENCHMARK(BM_NPCPurchaseReserveRows10x10)->Unit(benchmark::kMicrosecond);

// One seat's whole view, as the round driver builds it before planning.
void BM_NPCSeatView10x10(benchmark::State& state) {
    runSeat(state, [](Game& g) {
        return scr_NPCCapturePerception(g, kSeat).run() && scr_NPCCrawlPower(g).run() &&
               scr_NPCCrawlReachability(g).run();
    });
}
BENCHMARK(BM_NPCSeatView10x10)->Unit(benchmark::kMicrosecond);

// The plan of one seat, timed alone: every plan needs a freshly built view, built untimed.
double timedPlan(Game& g, int seat) {
    scr_NPCCapturePerception(g, seat).run();
    scr_NPCCrawlPower(g).run();
    scr_NPCCrawlReachability(g).run();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(scr_NPCPhase2Plan(g, seat, g.WorldState.TurnNumber).run());
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

void reportTimes(benchmark::State& state, std::vector<double> us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["worst_us"] = us.back();
}

template <class Plan>
void runPlans(benchmark::State& state, Game& g, Plan plan) {
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        const double us = plan(g);
        state.ResumeTiming();
        state.SetIterationTime(us / 1e6);
        times.push_back(us);
    }
    reportTimes(state, times);
}

void BM_NPCPlanMidGame10x10(benchmark::State& state) {
    MidGame game;
    if (!game.ok) {
        state.SkipWithError("mid-game setup failed");
        return;
    }
    runPlans(state, game.g, [](Game& g) { return timedPlan(g, kSeat); });
    game.counters(state);
    state.counters["rows"] = game.g.ServerController.OrderCountAR[kSeat - 1];
}
BENCHMARK(BM_NPCPlanMidGame10x10)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Round 1 of a fresh 10 x 10 campaign of one human and every NPC seat the galaxy takes.
struct RoundOne {
    TestPlatform platform;
    Game g{platform};
    bool ok = false;
    RoundOne() {
        ok = benchCampaign10x10(g, platform.root() + "/saves", 1, 4242) &&
             scr_UpdatePlayerIntel(g).run() && scr_CaptureRoundIntel(g).run();
    }
};

void BM_NPCPlanRoundOne10x10(benchmark::State& state) {
    RoundOne game;
    if (!game.ok || playerIsHuman(game.g, kSeat)) {
        state.SkipWithError("round-one setup failed");
        return;
    }
    runPlans(state, game.g, [](Game& g) { return timedPlan(g, kSeat); });
    state.counters["rows"] = game.g.ServerController.OrderCountAR[kSeat - 1];
}
BENCHMARK(BM_NPCPlanRoundOne10x10)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every NPC seat of round 1 once per iteration: the slowest seat's plan is the time; the
// counters give the median and the worst seat over all iterations.
void BM_NPCPlanEverySeatRoundOne10x10(benchmark::State& state) {
    RoundOne game;
    if (!game.ok) {
        state.SkipWithError("round-one setup failed");
        return;
    }
    Game& g = game.g;
    std::vector<double> seats;
    int planned = 0;
    for (auto _ : state) {
        double worst = 0;
        planned = 0;
        for (int p = 1; p <= g.WorldState.PlayerCount; ++p) {
            if (playerIsHuman(g, p)) continue;
            const double us = timedPlan(g, p);
            seats.push_back(us);
            worst = std::max(worst, us);
            ++planned;
        }
        state.SetIterationTime(worst / 1e6);
    }
    reportTimes(state, seats);
    state.counters["npc_seats"] = planned;
}
BENCHMARK(BM_NPCPlanEverySeatRoundOne10x10)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
