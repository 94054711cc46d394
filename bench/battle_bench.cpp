// Whole battles at the largest fleet sizes: a 10000-against-10000 battle of CARD-5 battleships
// and a 5000-ship crippling (race 3) fleet, each from the same seed in every iteration. Counters
// report the rounds, the replay text's size, whether it kept its combat replay section, and
// the most heap the battle held at once beyond what was live before it started.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "game.h"
#include "platform/test_platform.h"
#include "sim/fleet_battle.h"
#include "sim/world_state.h"

namespace {

constexpr int kStar = 0;
constexpr int kBAT = 21, kDR3 = 9, kFR3 = 10;

// Live heap bytes and their high-water mark, counted by the replaced operator new below.
size_t gLive = 0;
size_t gPeak = 0;

struct Arena {
    TestPlatform platform;
    Game g{platform};
    int attacker = 0, defender = 0;

    Arena(int attackerRace, int defenderRace) {
        worldStateCreate(g);
        obj_WorldState& w = g.WorldState;
        worldSetStarCount(w, 1);
        w.PlayerCount = 2;
        w.PlayerRaceIDAR[0] = attackerRace;
        w.PlayerRaceIDAR[1] = defenderRace;
        w.PlayerEraAR[0] = w.PlayerEraAR[1] = 5;
        attacker = 1;
        defender = 2;
        w.StarOwnerAR[kStar] = defender;
        g.SimulationController.CombatIncomingAR.resize(1, w.ShipTypeCount, 0);
    }
    // Puts both fleets back and reseeds the deck, so every iteration fights the same battle.
    void reset(int attackerRow, int attackers, int defenderRow, int defenders) {
        obj_WorldState& w = g.WorldState;
        w.StarShipCountAR.fillRow(kStar, 0);
        w.StarShipCountAR(kStar, defenderRow) = defenders;
        Grid<int>& incoming = g.SimulationController.CombatIncomingAR;
        incoming.fillRow(kStar, 0);
        incoming(kStar, attackerRow) = attackers;
        g.platform.random.setSeed(4242);
        g.SimulationController.CombatDeckPosition = 52;
    }
};

void runBattles(benchmark::State& state, Arena& arena, int attackerRow, int attackers,
                int defenderRow, int defenders) {
    const obj_SimulationController& sc = arena.g.SimulationController;
    size_t battlePeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        arena.reset(attackerRow, attackers, defenderRow, defenders);
        const size_t before = gLive;
        gPeak = gLive;
        state.ResumeTiming();
        const int survivors = scr_ResolveFleetCombat(arena.g, kStar, arena.attacker).run();
        benchmark::DoNotOptimize(survivors);
        battlePeak = std::max(battlePeak, gPeak - before);
    }
    state.counters["rounds"] = sc.CombatRoundCount;
    state.counters["replay_chars"] = double(sc.CombatReplayText.size());
    state.counters["has_section"] = sc.CombatReplayText.find('~') != std::string::npos ? 1 : 0;
    state.counters["battle_peak_heap_kb"] = double(battlePeak) / 1024.0;
}

void BM_Battle10000v10000Card5(benchmark::State& state) {
    Arena arena(4, 4);  // no race bonus: battleships with CARD 5 on both sides
    runBattles(state, arena, kBAT, 10000, kBAT, 10000);
}
BENCHMARK(BM_Battle10000v10000Card5)->Unit(benchmark::kMillisecond);

void BM_Race3Fleet5000Crippling(benchmark::State& state) {
    Arena arena(3, 4);
    runBattles(state, arena, kFR3, 5000, kDR3, 5000);
}
BENCHMARK(BM_Race3Fleet5000Crippling)->Unit(benchmark::kMillisecond);

// A battle small enough to keep its combat replay section: the cost of full capture.
void BM_Battle200v200WithReplay(benchmark::State& state) {
    Arena arena(3, 4);
    runBattles(state, arena, kFR3, 200, kDR3, 200);
}
BENCHMARK(BM_Battle200v200WithReplay)->Unit(benchmark::kMillisecond);

}  // namespace

// These replacements pair malloc with free by design; g++ 12 flags the free in a replaced
// operator delete as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    gLive += malloc_usable_size(p);
    if (gLive > gPeak) gPeak = gLive;
    return p;
}
void* operator new[](size_t n) {
    return operator new(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    void* p = std::malloc(n ? n : 1);
    if (p) {
        gLive += malloc_usable_size(p);
        if (gLive > gPeak) gPeak = gLive;
    }
    return p;
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void operator delete(void* p) noexcept {
    if (!p) return;
    gLive -= malloc_usable_size(p);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, size_t) noexcept {
    operator delete(p);
}
