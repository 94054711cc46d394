// Player resolution at the largest size: a generated 10 x 10 galaxy (800 stars) with 50 seats,
// half of them released to NPCs, every star of a seat's territory garrisoned, and 256 order
// rows per seat (ordinary moves along real routes, attacks into neighbours, ship and structure
// purchases, an era and a design). Measures one player's turn, the whole round (50 turns in
// turn order, then the round's end; not hosting, so nothing is published), the same round as
// a server-work job (the longest stretch between two budget tests and the slices at the 8 ms
// budget), the stretch of a battle with the largest round flush, and the memory one Game holds
// after start-up and once a 50-seat campaign has begun.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include "bench_campaign.h"
#include "bench_gap_clock.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "game.h"
#include "host/galaxy_generate.h"
#include "host/new_campaign.h"
#include "host/player_resolution.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "host/turn_resolution.h"
#include "platform/test_platform.h"
#include "sim/intel.h"
#include "sim/world_state.h"
#include "storage/data_root.h"
#include "text/text.h"

namespace {

constexpr int kSeats = 50;
constexpr int64_t kSeed = 4242;
constexpr int kSC1 = kBenchSC1, kDR1 = kBenchDR1, kFR1 = kBenchFR1;
constexpr int kShipyard = kBenchShipyard, kWeaponsPlatform = kBenchWeaponsPlatform,
              kDefensePlatform = kBenchDefensePlatform, kListeningPost = kBenchListeningPost;

// Live heap bytes as glibc counts them, the large mapped blocks included.
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

template <class T>
size_t bytesOf(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}
template <class T>
size_t bytesOf(const Grid<T>& grid) {
    return size_t(grid.rows()) * size_t(grid.cols()) * sizeof(T);
}

struct Round {
    GapPlatform platform;
    Game g{platform};
    bool ok = false;
    int round = 1;
    int ownedStars = 0;

    // The state the round starts from, put back before every measured run.
    BenchRoundStart start;

    // Ships per garrison and per attack row grow with `scale` (1: 90 a star, 3 an attack).
    int scale = 1;

    explicit Round(int garrisonScale) : scale(garrisonScale) {
        // Fifty seats in the lobby: only a full lobby gives every seat a home at 10 x 10.
        if (!benchCampaign10x10(g, platform.root() + "/saves", kSeats, kSeed) ||
            g.WorldState.PlayerCount != kSeats)
            return;
        obj_ServerController& s = g.ServerController;
        // Every other seat released to its NPC, with a plan for this round.
        for (int p = 1; p < kSeats; p += 2) {
            s.PlayerIdentityKindAR[size_t(p)] = 0;
            s.TurnPlayerAR[size_t(p)] = false;
            s.NPCPlanTurnAR[size_t(p)] = g.WorldState.TurnNumber;
            s.NPCPlanEraAR[size_t(p)] = 1;
            s.NPCPlanCreditsAR[size_t(p)] = 200;
        }
        round = g.WorldState.TurnNumber;
        ownedStars = benchGrowTerritories(g, kSeats, scale);
        scr_UpdatePlayerIntel(g).run();
        for (int p = 0; p < kSeats; ++p) writeOrders(p);
        start.take(g);
        ok = s.TurnOrderCount == kSeats;
    }

    // 256 rows a client could have drafted: 64 attacks, 160 ordinary moves, 32 purchases.
    void writeOrders(int p) {
        const obj_WorldState& w = g.WorldState;
        const int id = p + 1;
        const BenchRoutes routes = benchRoutes(w, id);
        const std::vector<int>& own = routes.own;
        const auto& attacks = routes.attacks;
        const auto& hops = routes.hops;
        const auto& longHops = routes.longHops;
        std::vector<OrderRow> rows;
        for (size_t i = 0; rows.size() < 64 && !attacks.empty(); ++i) {
            const std::vector<int>& a = attacks[i % attacks.size()];
            // Half the attacks join up by target, the rest fight alone.
            rows.push_back(benchMoveRow(a, 3 * scale, kFR1, true, i % 2 ? a.back() % 200 + 1 : 0));
        }
        for (size_t i = 0; rows.size() < 224 && !hops.empty(); ++i) {
            if (i % 3 == 2 && !longHops.empty())
                rows.push_back(benchMoveRow(longHops[i % longHops.size()], 1, kSC1, false, 0));
            else
                rows.push_back(benchMoveRow(hops[i % hops.size()], 1 + int(i % 2),
                                            i % 4 ? kFR1 : kDR1, false, 0));
        }
        std::vector<int> yards;
        for (const int s : own)
            if (w.StarStructureAR(s, kShipyard)) yards.push_back(s);
        rows.push_back(benchPurchaseRow(0, 1002, 1));
        if (g.ServerController.PlayerIdentityKindAR[size_t(p)] > 0) {
            OrderRow design = benchPurchaseRow(0, 3001, 1);
            for (int f = 0; f < 5; ++f) design[size_t(kOrderRouteFirst + f)] = uint32_t(1 + f % 2);
            rows.push_back(design);
        }
        for (size_t i = 0; rows.size() < size_t(kMaxOrderRows); ++i) {
            const int star = own[i % own.size()] + 1;
            if (i % 2 == 0 && !yards.empty())
                rows.push_back(benchPurchaseRow(yards[i % yards.size()] + 1, i % 4 ? kFR1 : kDR1, 3,
                                                i % 8 == 6 ? 1 : 0));
            else
                rows.push_back(benchPurchaseRow(star,
                                                2001 + (i % 3 == 0   ? kListeningPost
                                                        : i % 3 == 1 ? kWeaponsPlatform
                                                                     : kDefensePlatform),
                                                1));
        }
        std::mt19937 shuffle(uint32_t(1000 + p));
        std::shuffle(rows.begin(), rows.end(), shuffle);

        obj_ServerController& s = g.ServerController;
        std::copy(rows.begin(), rows.end(),
                  s.NetworkOrderAR.begin() + std::ptrdiff_t(size_t(p) * kMaxOrderRows));
        s.OrderCountAR[size_t(p)] = int(rows.size());
    }

    // What the round's start leaves: the world before any turn, nobody resolved, no reports.
    void reset() {
        start.restore(g);
        platform.random.setSeed(kSeed);
    }

    int playerAt(int position) const {
        return g.ServerController.TurnOrderPlayerAR[size_t(position)];
    }

    bool resolve(int p) {
        obj_ServerController& s = g.ServerController;
        s.CurrentResolvingPlayerID = p + 1;
        const bool done = scr_NetworkResolvePlayer(g, p, round).run();
        s.PlayerTurnResolvedAR[size_t(p)] = true;
        return done;
    }

    // Rows whose rule went through, in full or in part, for the counters.
    int rowsCarriedOut(int p) const {
        const obj_ServerController& s = g.ServerController;
        int n = 0;
        for (int i = 0; i < s.ResultCountAR[size_t(p)]; ++i) {
            const uint32_t code =
                s.NetworkResultAR[size_t(p) * kMaxOrderRows + size_t(i)][kResultCode];
            n += code <= 1 || code == 32 || code == 33 || code == 18 || code == 25;
        }
        return n;
    }

    // A digest of the world's fleets and owners, to tell that the sliced round did the same.
    uint64_t worldDigest() const {
        const obj_WorldState& w = g.WorldState;
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        for (int star = 0; star < w.StarCount; ++star) {
            mix(uint64_t(w.StarOwnerAR[size_t(star)]));
            for (int t = 0; t < w.ShipTypeCount; ++t) mix(uint64_t(w.StarShipCountAR(star, t)));
        }
        for (int p = 0; p < kSeats; ++p) mix(uint64_t(w.PlayerCreditsAR[size_t(p)]));
        return h;
    }
};

Round& sharedRound(int scale) {
    static std::map<int, std::unique_ptr<Round>> rounds;
    std::unique_ptr<Round>& r = rounds[scale];
    if (!r) r = std::make_unique<Round>(scale);
    return *r;
}

void BM_ResolveOnePlayer256Rows(benchmark::State& state) {
    Round& r = sharedRound(int(state.range(0)));
    if (!r.ok) {
        state.SkipWithError("round setup failed");
        return;
    }
    const int p = r.playerAt(0);
    for (auto _ : state) {
        state.PauseTiming();
        r.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(r.resolve(p));
    }
    state.counters["rows"] = r.g.ServerController.ResultCountAR[size_t(p)];
    state.counters["rows_carried_out"] = r.rowsCarriedOut(p);
    state.counters["battles_and_arrivals"] = r.g.ServerController.CombatEventSequence;
    state.counters["stars_owned"] = r.ownedStars;
}
BENCHMARK(BM_ResolveOnePlayer256Rows)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_ResolveRound50Players(benchmark::State& state) {
    Round& r = sharedRound(int(state.range(0)));
    if (!r.ok) {
        state.SkipWithError("round setup failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        r.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scr_NetworkResolveTurn(r.g).run());
    }
    int carried = 0, reports = 0;
    for (int p = 0; p < kSeats; ++p) {
        carried += r.rowsCarriedOut(p);
        reports += r.g.ServerController.DefenseResultCountAR[size_t(p)];
    }
    state.counters["rows_carried_out"] = carried;
    state.counters["defence_reports"] = reports;
    state.counters["battles_and_arrivals"] = r.g.ServerController.CombatEventSequence;
}
BENCHMARK(BM_ResolveRound50Players)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// The round as one server-work job, stepped slice by slice at the 8 ms budget. The longest
// stretch is what a slice may overrun its budget by; it is taken once on the CPU clock
// (untimed), then the timed runs count slices and time them on the wall clock.
void BM_ResolveRound50PlayersSliced(benchmark::State& state) {
    Round& r = sharedRound(int(state.range(0)));
    if (!r.ok) {
        state.SkipWithError("round setup failed");
        return;
    }
    Game& g = r.g;
    obj_ServerController& s = g.ServerController;
    s.DedicatedRenderDisabled = false;
    GapClock& clock = r.platform.gap;

    r.reset();
    (void)scr_NetworkResolveTurn(g).run();
    const uint64_t plainDigest = r.worldDigest();

    int64_t slices = 0, longestSliceNs = 0;
    bool same = true;
    auto slicedRound = [&] {
        if (!scr_ServerWorkBegin(g, "scr_NetworkResolveTurn")) return false;
        const BenchSlices run = benchRunJob(g, clock);
        slices = run.count;
        longestSliceNs = run.longestNs;
        return true;
    };

    r.reset();
    clock.reset();
    clock.cpuGaps = true;
    if (!slicedRound()) {
        state.SkipWithError("job refused");
        return;
    }
    clock.cpuGaps = false;
    same = r.worldDigest() == plainDigest;
    const int64_t stretchNs = clock.maxGapNs;
    const int64_t reads = clock.reads;

    int64_t wallStretchNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        r.reset();
        clock.reset();
        slices = 0;
        longestSliceNs = 0;
        state.ResumeTiming();
        slicedRound();
        state.PauseTiming();
        same = same && r.worldDigest() == plainDigest;
        wallStretchNs = std::max(wallStretchNs, clock.maxGapNs);
        state.ResumeTiming();
    }
    state.counters["max_stretch_us"] = double(stretchNs) / 1000.0;
    state.counters["max_stretch_wall_us"] = double(wallStretchNs) / 1000.0;
    state.counters["longest_slice_us"] = double(longestSliceNs) / 1000.0;
    state.counters["slices"] = double(slices);
    state.counters["timer_reads"] = double(reads);
    state.counters["same_as_plain"] = same ? 1 : 0;
}
BENCHMARK(BM_ResolveRound50PlayersSliced)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// Publication of the resolved round on a host: 25 human seats' deliveries, the broadcast (the
// host's own seat applies its view; the other seats have no socket here) and the beginning
// checkpoint. The round stays hosting only while this runs.
void BM_PublishRound50Seats(benchmark::State& state) {
    Round& r = sharedRound(1);
    if (!r.ok) {
        state.SkipWithError("round setup failed");
        return;
    }
    Game& g = r.g;
    obj_ServerController& s = g.ServerController;
    r.reset();
    (void)scr_NetworkResolveTurn(g).run();
    scr_SaveInit(g);
    s.NetworkMode = 1;
    s.SessionPhase = 1;
    if (s.CampaignIDHigh == 0 && !scr_SaveBeginCampaign(g, 0, 0).run()) {
        state.SkipWithError(
            ("no campaign folder: " + s.SaveLastError + (s.SaveReady ? "" : " (storage not ready)"))
                .c_str());
        return;
    }
    bool saved = true;
    for (auto _ : state) {
        state.PauseTiming();
        s.TurnDeadlineTurn = 0;
        state.ResumeTiming();
        benchmark::DoNotOptimize(scr_NetworkPublishRound(g, true).run());
        state.PauseTiming();
        saved = saved && s.SaveLastError.empty();
        state.ResumeTiming();
    }
    s.NetworkMode = 0;
    s.SessionPhase = 0;
    state.counters["checkpoint_saved"] = saved ? 1 : 0;
}
BENCHMARK(BM_PublishRound50Seats)->Unit(benchmark::kMillisecond);

// One battle of two equal Fighter fleets as a server-work job: its first round nearly fills the
// combat replay's event limit, the largest round flush a battle can make. The longest stretch
// between budget tests, on the CPU clock.
void BM_BattleSlicedEqualFleets(benchmark::State& state) {
    const int ships = int(state.range(0));
    int64_t stretchNs = 0, slices = 0;
    int rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<GapPlatform>();
        auto g = std::make_unique<Game>(*platform);
        worldStateCreate(*g);
        scr_ServerWorkRegisterAll(*g);
        obj_WorldState& w = g->WorldState;
        worldSetStarCount(w, 1);
        w.PlayerCount = 2;
        w.PlayerRaceIDAR[0] = w.PlayerRaceIDAR[1] = 1;
        w.PlayerEraAR[0] = w.PlayerEraAR[1] = 1;
        w.StarOwnerAR[0] = 2;
        w.StarShipCountAR(0, kFR1 - 1) = ships;
        g->SimulationController.CombatIncomingAR.resize(1, w.ShipTypeCount, 0);
        g->SimulationController.CombatIncomingAR(0, kFR1 - 1) = ships;
        platform->random.setSeed(kSeed);
        platform->gap.cpuGaps = true;
        state.ResumeTiming();
        scr_ServerWorkBegin(*g, "scr_ResolveFleetCombat", {WorkValue(0.0), WorkValue(1.0)});
        slices = benchRunJob(*g, platform->gap).count;
        state.PauseTiming();
        stretchNs = std::max(stretchNs, platform->gap.maxGapNs);
        rounds = g->SimulationController.CombatRoundCount;
        g.reset();
        platform.reset();
        state.ResumeTiming();
    }
    state.counters["max_stretch_us"] = double(stretchNs) / 1000.0;
    state.counters["slices"] = double(slices);
    state.counters["rounds"] = rounds;
}
BENCHMARK(BM_BattleSlicedEqualFleets)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// What one Game holds and where: the per-seat order, result and defence stores (sized only
// when a campaign begins or loads) and the combat batch (one seat's 256 rows, always there).
void memoryCounters(benchmark::State& state, const Game& g, size_t gameHeap) {
    const obj_ServerController& s = g.ServerController;
    const double fleetGrids =
        double(bytesOf(s.NetworkResultAttackerStartAR) + bytesOf(s.NetworkResultAttackerLeftAR) +
               bytesOf(s.NetworkResultDefenderStartAR) + bytesOf(s.NetworkResultDefenderLeftAR) +
               bytesOf(s.NetworkDefenseAttackerStartAR) + bytesOf(s.NetworkDefenseAttackerLeftAR) +
               bytesOf(s.NetworkDefenseDefenderStartAR) + bytesOf(s.NetworkDefenseDefenderLeftAR));
    const double resultRows =
        double(bytesOf(s.NetworkResultAR) + bytesOf(s.NetworkDefenseResultAR));
    const double orderRows = double(bytesOf(s.NetworkOrderAR));
    const double texts =
        double(bytesOf(s.NetworkCombatReplayTextAR) + bytesOf(s.NetworkDefenseReplayTextAR));
    const obj_SimulationController& c = g.SimulationController;
    const double batch = double(bytesOf(c.BatchResultAR) + bytesOf(c.BatchDefenseAR) +
                                bytesOf(c.ResultCombatAttackerFleetStartAR) * 8);
    constexpr double kMiB = 1024.0 * 1024.0;
    state.counters["sizeof_game_kb"] = double(sizeof(Game)) / 1024.0;
    state.counters["game_heap_mib"] = double(gameHeap) / kMiB;
    state.counters["store_seats"] = double(s.StoreSeatCount);
    state.counters["fleet_count_stores_mib"] = fleetGrids / kMiB;
    state.counters["result_row_stores_mib"] = resultRows / kMiB;
    state.counters["order_row_store_mib"] = orderRows / kMiB;
    state.counters["replay_text_slots_mib"] = texts / kMiB;
    state.counters["combat_batch_mib"] = batch / kMiB;
}

// Builds a fresh Game with `begin` in every iteration and reports what the last one holds;
// returns its heap, 0 when `begin` failed.
template <class Begin>
size_t gameMemory(benchmark::State& state, Begin begin) {
    size_t gameHeap = 0;
    std::unique_ptr<TestPlatform> platform;
    std::unique_ptr<Game> g;
    for (auto _ : state) {
        state.PauseTiming();
        g.reset();
        platform = std::make_unique<TestPlatform>();
        state.ResumeTiming();
        const size_t before = heapInUse();
        g = std::make_unique<Game>(*platform);
        if (!begin(*g, *platform)) {
            state.SkipWithError("set-up failed");
            return 0;
        }
        gameHeap = heapInUse() - before;
        benchmark::DoNotOptimize(g.get());
    }
    memoryCounters(state, *g, gameHeap);
    return gameHeap;
}

// One Game's memory after the program's start-up: a Game that hosts nothing (every client,
// every test) holds no per-seat store, well under 8 MiB.
void BM_GameMemoryAtStartup(benchmark::State& state) {
    const size_t heap = gameMemory(state, [](Game& g, TestPlatform&) {
        scr_ApplicationCreate(g);
        return true;
    });
    if (heap >= size_t(8) << 20) state.SkipWithError("a Game that hosts nothing holds 8 MiB");
}
BENCHMARK(BM_GameMemoryAtStartup)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same Game once a 50-seat campaign on the largest galaxy has begun: the stores now hold
// 50 seats of 256 rows, beside the world, the intel tables and the turn order.
void BM_GameMemoryAfterCampaignBegins(benchmark::State& state) {
    gameMemory(state, [](Game& g, TestPlatform& platform) {
        return benchCampaign10x10(g, platform.root() + "/saves", kSeats, kSeed) &&
               g.WorldState.PlayerCount == kSeats;
    });
}
BENCHMARK(BM_GameMemoryAfterCampaignBegins)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
