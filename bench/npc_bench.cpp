// What one NPC seat's view and plan cost at the largest size: perception from the round
// capture, both threat crawls and the planner, on a generated 10 x 10 galaxy in mid-game. The
// measured seat holds ten sectors (80 stars); every other star is held by one of the other seats,
// and every star has a fleet (a fifth of them with a Scout 5 that reaches 5 hops), so the seat sees
// many enemy fleets along its borders.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "bench_campaign.h"
#include "bench_gap_clock.h"

#include "game.h"
#include "host/order_acceptance.h"
#include "host/round_publication.h"
#include "net/orders_message.h"
#include "npc/npc_perception.h"
#include "npc/npc_planner.h"
#include "npc/npc_purchase_rules.h"
#include "npc/npc_round_driver.h"
#include "npc/npc_threat.h"
#include "platform/test_platform.h"
#include "sim/intel.h"
#include "sim/ship_stats.h"
#include "storage/data_root.h"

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

// The round driver over every NPC seat of a hosted 10 x 10 campaign of one human and 49 NPC
// seats, its audits written to disk as a host writes them: in round 1, and after 20 rounds the
// galaxy played by itself (the host's seat passing every round behind a fleet too large to
// attack, so that a human stays in the game and the NPCs keep planning).
struct HostedCampaign {
    GapPlatform platform;
    Game g{platform};
    bool ok = false;

    explicit HostedCampaign(int rounds) {
        obj_ServerController& s = g.ServerController;
        obj_WorldState& w = g.WorldState;
        if (!benchCampaign10x10(g, platform.root() + "/saves", 1, 4242)) return;
        for (int star = 0; star < w.StarCount; ++star) {
            if (w.StarOwnerAR[star] != 1) continue;
            w.StarShipCountAR(star, kFR1) += 50000;
            w.StarUnitsAR[star] += 50000;
            w.StarUnitOwnerAR[star] = 1;
            w.StarShipTypeIDAR[star] = kFR1 + 1;
        }
        scr_SaveInit(g);
        s.NetworkMode = 1;
        s.HostPlayerSlot = 0;
        if (!scr_SaveBeginCampaign(g, 0, 0).run()) return;
        s.SessionPhase = 1;
        if (!scr_NetworkPublishRound(g, false).run()) return;
        for (int r = 0; r < rounds; ++r) {
            const int round = w.TurnNumber;
            OrdersMessage pass;
            pass.header.buildId = s.BuildID;
            pass.campaignHigh = s.CampaignIDHigh;
            pass.campaignLow = s.CampaignIDLow;
            pass.round = uint32_t(round);
            if (!scr_NetworkAcceptTurn(g, 1, ordersMessageBytes(pass)).run()) return;
            if (w.TurnNumber != round + 1 || !scr_NPCPlansReady(g)) return;
        }
        ok = true;
    }
    std::vector<int> npcSeats() const {
        std::vector<int> out;
        for (int p = 0; p < g.WorldState.PlayerCount; ++p)
            if (g.ServerController.PlayerIdentityKindAR[size_t(p)] <= 0) out.push_back(p);
        return out;
    }
    void unplan() {
        for (int p : npcSeats()) g.ServerController.NPCPlanTurnAR[size_t(p)] = 0;
    }
};

HostedCampaign& hostedCampaign(int rounds) {
    static std::map<int, std::unique_ptr<HostedCampaign>> made;
    std::unique_ptr<HostedCampaign>& h = made[rounds];
    if (!h) h = std::make_unique<HostedCampaign>(rounds);
    return *h;
}

double elapsedUs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since)
        .count();
}

// One plain call plans every NPC seat (the time; its CPU on this thread in planning_cpu_ms).
// The other counters come from one more pass that plans the seats one call each from a single
// capture: the median and worst seat, perception, crawls, audit text and file, and plan
// included.
void BM_NPCPrepareRound10x10(benchmark::State& state) {
    HostedCampaign& h = hostedCampaign(int(state.range(0)));
    if (!h.ok) {
        state.SkipWithError("hosted campaign setup failed");
        return;
    }
    Game& g = h.g;
    // The second argument 0 searches every crawl afresh: the reference the reuse is held to.
    g.SimulationController.NPCReachMemoState.allowed = state.range(1) != 0;
    bool ready = true;
    // This thread's CPU for the planning: the time beside it also waits for the disk.
    int64_t cpuNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        h.unplan();
        state.ResumeTiming();
        const int64_t from = GapClock::cpuNs();
        ready = scr_NPCPrepareRound(g).run() && ready;
        cpuNs += GapClock::cpuNs() - from;
    }
    state.counters["planning_cpu_ms"] =
        double(cpuNs) / 1e6 / double(std::max<int64_t>(1, int64_t(state.iterations())));
    h.unplan();
    const auto capture = std::chrono::steady_clock::now();
    (void)scr_CaptureRoundIntel(g).run();
    const double captureUs = elapsedUs(capture);
    std::vector<double> seats;
    for (size_t i = 0; i < h.npcSeats().size(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        (void)scr_NPCPrepareRound(g, 1, true).run();
        seats.push_back(elapsedUs(start));
    }
    reportTimes(state, seats);
    size_t auditBytes = 0;
    for (int p : h.npcSeats()) {
        const std::string name = g.ServerController.NPCPlanAuditNameAR[size_t(p)];
        const std::string path = g.ServerController.CampaignRoot + "/Host/NPCAudits/Turn" +
                                 std::to_string(g.WorldState.TurnNumber) + "/" + name;
        auditBytes = std::max(auditBytes, g.platform.files().readAll(path).value_or("").size());
    }
    state.counters["capture_us"] = captureUs;
    state.counters["npc_seats"] = double(seats.size());
    state.counters["largest_audit_kb"] = double(auditBytes) / 1024.0;
    state.counters["all_ready"] = ready && scr_NPCPlansReady(g) ? 1 : 0;
    g.SimulationController.NPCReachMemoState.allowed = true;
}
BENCHMARK(BM_NPCPrepareRound10x10)
    ->Args({0, 1})
    ->Args({20, 1})
    ->Args({20, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same planning as a server-work job at a plain host's 8 ms budget: the longest stretch
// between two budget tests (on the thread's CPU clock), the longest slice on the wall clock and
// how many slices ran past the budget.
void BM_NPCPrepareRound10x10Sliced(benchmark::State& state) {
    HostedCampaign& h = hostedCampaign(int(state.range(0)));
    if (!h.ok) {
        state.SkipWithError("hosted campaign setup failed");
        return;
    }
    Game& g = h.g;
    GapClock& clock = h.platform.gap;
    int64_t slices = 0, over = 0, longestNs = 0, stretchNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        h.unplan();
        clock.reset();
        clock.cpuGaps = true;
        state.ResumeTiming();
        if (!scr_ServerWorkBegin(g, "scr_NPCPrepareRound", {225.0, false})) {
            state.SkipWithError("job refused");
            return;
        }
        while (scr_ServerWorkActive(g)) {
            clock.sliceBoundary();
            const auto start = std::chrono::steady_clock::now();
            scr_ServerWorkStep(g);
            const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
            longestNs = std::max(longestNs, ns);
            over += ns > ServerWorkBudgetUs * 1000;
            ++slices;
        }
        state.PauseTiming();
        stretchNs = std::max(stretchNs, clock.maxGapNs);
        clock.cpuGaps = false;
        state.ResumeTiming();
    }
    state.counters["max_stretch_us"] = double(stretchNs) / 1000.0;
    state.counters["longest_slice_us"] = double(longestNs) / 1000.0;
    state.counters["slices"] = double(slices) / double(state.iterations());
    state.counters["slices_over_budget"] = double(over);
    state.counters["all_ready"] = scr_NPCPlansReady(g) ? 1 : 0;
}
BENCHMARK(BM_NPCPrepareRound10x10Sliced)
    ->Arg(0)
    ->Arg(20)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
