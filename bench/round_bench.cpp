// A whole hosted round at the largest size: a generated 10 x 10 galaxy (800 stars) with 50 seats
// (all human, or 25 humans beside 25 NPC seats whose rows are already planned), 256 rows each,
// from the first acceptance through the orders checkpoint, the resolution, the deliveries, the
// broadcasts and the beginning checkpoint to the published round. Measured plainly and with each
// acceptance as a server-work job on the real disk (the longest stretch between two clock reads
// and the longest slice at the 8 ms budget), and the checkpoint write alone, plain and sliced.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_campaign.h"
#include "game.h"
#include "host/order_acceptance.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#if __has_include("host/snapshot_cache.h")
// Built also against a tree from before the kept snapshots, for figures from before and after.
#include "host/snapshot_cache.h"
#define QV_KEPT_SNAPSHOTS 1
#endif
#include "net/orders_message.h"
#include "platform/sockets.h"
#include "sim/intel.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/master_checkpoint_writer.h"

namespace {

constexpr int kSeats = 50;
constexpr int kSeed = 4242;

// Every send goes through whole, as to peers that keep up.
class SinkSockets : public NoSockets {
  public:
    int64_t send(int, const uint8_t*, size_t size) override {
        bytes += size;
        return int64_t(size + kSocketFrameHeaderSize);
    }
    size_t bytes = 0;
};

class RoundPlatform : public GapPlatform {
  public:
    Sockets& sockets() override { return sink; }
    SinkSockets sink;
};

struct HostedRound {
    RoundPlatform platform;
    Game g{platform};
    bool ok = false;
    std::string error;
    int round = 1;
    std::vector<std::vector<uint8_t>> messages;  // per human seat, in seat order
    std::vector<int> humanSeats;

    // The state the round starts from, put back before every measured run.
    BenchRoundStart start;

    explicit HostedRound(int humans) {
        obj_ServerController& s = g.ServerController;
        if (!benchCampaign10x10(g, platform.root() + "/saves", kSeats, kSeed) ||
            g.WorldState.PlayerCount != kSeats) {
            error = "galaxy set-up failed";
            return;
        }
        // NPC seats are every other seat from the second, until `humans` are left.
        int npcs = kSeats - humans;
        for (int p = 1; p < kSeats && npcs > 0; p += 2, --npcs) {
            s.PlayerIdentityKindAR[size_t(p)] = 0;
            s.TurnPlayerAR[size_t(p)] = false;
            s.ConnectedAR[size_t(p)] = false;
            s.NPCPlanTurnAR[size_t(p)] = g.WorldState.TurnNumber;
            s.NPCPlanEraAR[size_t(p)] = 1;
            s.NPCPlanCreditsAR[size_t(p)] = 200;
        }
        round = g.WorldState.TurnNumber;
        benchGrowTerritories(g, kSeats, 1);
        scr_UpdatePlayerIntel(g).run();

        scr_SaveInit(g);
        s.NetworkMode = 1;
        s.SessionPhase = 1;
        s.HostPlayerSlot = 0;
        if (s.CampaignIDHigh == 0 && !scr_SaveBeginCampaign(g, 0, 0).run()) {
            error = "no campaign folder: " + s.SaveLastError;
            return;
        }
        for (int p = 0; p < kSeats; ++p) {
            // Seat files are named by the opaque pair, which a lobby would have handed out.
            s.PlayerOpaqueHighAR[size_t(p)] = 5000 + uint32_t(p);
            s.PlayerOpaqueLowAR[size_t(p)] = 77;
            const std::vector<OrderRow> rows = benchAcceptableOrders(g, p);
            if (s.PlayerIdentityKindAR[size_t(p)] > 0) {
                humanSeats.push_back(p);
                if (p != s.HostPlayerSlot) s.PeerSocketAR[size_t(p)] = 1000 + p;
                OrdersMessage m;
                m.campaignHigh = s.CampaignIDHigh;
                m.campaignLow = s.CampaignIDLow;
                m.round = uint32_t(round);
                m.rows = rows;
                messages.push_back(ordersMessageBytes(m));
            } else {
                std::copy(rows.begin(), rows.end(),
                          s.NetworkOrderAR.begin() + std::ptrdiff_t(size_t(p) * kMaxOrderRows));
                s.OrderCountAR[size_t(p)] = int(rows.size());
            }
        }
        start.take(g);

        // One round as a check that every acceptance goes through and the round is published.
        reset();
        platform.log_.lines.clear();
        if (!acceptAllPlainly() || !published()) {
            error = "the round was not published (" + g.ServerController.SaveLastError + ")";
            for (const std::string& line : platform.log_.lines)
                if (line.find("refused") != std::string::npos) error += ": " + line;
            return;
        }
        ok = true;
    }

    // What the round's start leaves: the world before any turn, no submissions, no inbox.
    void reset() {
        obj_ServerController& s = g.ServerController;
        start.restore(g);
        std::fill(s.ResultCountAR.begin(), s.ResultCountAR.end(), 0);
        s.SaveLastError.clear();
        for (int p = 0; p < kSeats; ++p)
            if (s.PlayerIdentityKindAR[size_t(p)] <= 0) s.NPCPlanTurnAR[size_t(p)] = round;
        platform.files().removeTree(pathJoin(s.CampaignRoot, "Host/Inbox"));
        platform.random.setSeed(kSeed);
    }

    bool acceptAllPlainly() {
        for (size_t k = 0; k < humanSeats.size(); ++k)
            if (!scr_NetworkAcceptTurn(g, humanSeats[k] + 1, messages[k]).run()) return false;
        return true;
    }

    // Each acceptance as a job of its own, stepped slice by slice at the 8 ms budget.
    bool acceptAllSliced(BenchSlices& slices) {
        slices = {};
        for (size_t k = 0; k < humanSeats.size(); ++k) {
            const std::string bytes(messages[k].begin(), messages[k].end());
            if (!scr_ServerWorkBegin(g, "scr_NetworkAcceptTurn",
                                     {WorkValue(double(humanSeats[k] + 1)), WorkValue(bytes)}))
                return false;
            slices.add(benchRunJob(g, platform.gap));
            const WorkValue& result = g.global.ServerWorkJob.result;
            if (!std::holds_alternative<bool>(result) || !std::get<bool>(result)) return false;
        }
        return true;
    }

    bool published() {
        const obj_ServerController& s = g.ServerController;
        FileSystem& fs = platform.files();
        return g.WorldState.TurnNumber == round + 1 && s.SaveLastError.empty() &&
               fs.exists(saveMasterPath(s.CampaignRoot, round, kMasterOrdersAddendum)) &&
               fs.exists(saveMasterPath(s.CampaignRoot, round + 1, kMasterBeginningState));
    }
};

HostedRound& sharedRound(int humans) {
    static std::map<int, std::unique_ptr<HostedRound>> rounds;
    std::unique_ptr<HostedRound>& r = rounds[humans];
    if (!r) r = std::make_unique<HostedRound>(humans);
    return *r;
}

// The shared round of `humans` seats, or nothing (and the benchmark skipped) when it failed.
HostedRound* roundOrSkip(benchmark::State& state, int humans) {
    HostedRound& r = sharedRound(humans);
    if (r.ok) return &r;
    state.SkipWithError(r.error.c_str());
    return nullptr;
}

// QV_BENCH_GAP_TRACE_US=n: the untimed run of a sliced bench also prints where its stretches
// longer than n microseconds began and ended (the timings of that run then count the stack
// walks too); with QV_BENCH_GAP_WALL=1 on the wall clock, so that waits on the disk show.
int64_t gapTraceAboveNs() {
    const char* us = std::getenv("QV_BENCH_GAP_TRACE_US");
    return us ? std::max<int64_t>(0, std::atoll(us)) * 1000 : 0;
}
bool gapsOnCpu() {
    const char* wall = std::getenv("QV_BENCH_GAP_WALL");
    return !(wall && std::string(wall) == "1");
}

// From the first acceptance to the published round, plainly (a plain host's dispatcher).
void BM_HostedRound(benchmark::State& state) {
    HostedRound* round = roundOrSkip(state, int(state.range(0)));
    if (!round) return;
    HostedRound& r = *round;
    bool published = true;
    // The round's CPU on this thread, and the part of it the NPC planning of the next round
    // took, as the host itself counts it.
    int64_t roundCpuNs = 0, planningCpuUs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        r.reset();
        r.g.ServerController.NPCRoundPlanningCpuUs = 0;
        const int64_t from = GapClock::cpuNs();
        state.ResumeTiming();
        benchmark::DoNotOptimize(r.acceptAllPlainly());
        state.PauseTiming();
        roundCpuNs += GapClock::cpuNs() - from;
        planningCpuUs += r.g.ServerController.NPCRoundPlanningCpuUs;
        published = published && r.published();
        state.ResumeTiming();
    }
    const double runs = double(std::max<int64_t>(1, int64_t(state.iterations())));
    const double roundMs = double(roundCpuNs) / 1e6 / runs;
    const double planningMs = double(planningCpuUs) / 1e3 / runs;
    state.counters["round_cpu_ms"] = roundMs;
    state.counters["npc_planning_cpu_ms"] = planningMs;
    state.counters["round_cpu_no_npc_ms"] = roundMs - planningMs;
    state.counters["humans"] = double(r.humanSeats.size());
    state.counters["published"] = published ? 1 : 0;
}
BENCHMARK(BM_HostedRound)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same round with each acceptance as a server-work job. The longest stretch between two
// clock reads is taken once on the CPU clock (untimed); the timed runs take the longest slice
// on the wall clock.
void BM_HostedRoundSliced(benchmark::State& state) {
    HostedRound* round = roundOrSkip(state, int(state.range(0)));
    if (!round) return;
    HostedRound& r = *round;
    GapClock& clock = r.platform.gap;
    BenchSlices slices;
    r.reset();
    clock.reset();
    clock.cpuGaps = gapsOnCpu();
    clock.traceAboveNs = gapTraceAboveNs();
    bool published = r.acceptAllSliced(slices) && r.published();
    clock.cpuGaps = false;
    clock.traceAboveNs = 0;
    const int64_t stretchNs = clock.maxGapNs;
    const int64_t reads = clock.reads;
    clock.printGaps(stderr, 20);
    clock.gaps.clear();

    BenchSlices longest;
    int64_t wallStretchNs = 0, tailNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        r.reset();
        clock.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(r.acceptAllSliced(slices));
        state.PauseTiming();
        published = published && r.published();
        longest.add(slices);
        wallStretchNs = std::max(wallStretchNs, clock.maxGapNs);
        tailNs = std::max(tailNs, clock.maxTailNs);
        state.ResumeTiming();
    }
    state.counters["max_stretch_us"] = double(stretchNs) / 1000.0;
    state.counters["max_stretch_wall_us"] = double(wallStretchNs) / 1000.0;
    state.counters["max_slice_tail_us"] = double(tailNs) / 1000.0;
    state.counters["longest_slice_us"] = double(longest.longestNs) / 1000.0;
    state.counters["longest_slice_cpu_us"] = double(longest.longestCpuNs) / 1000.0;
    state.counters["slices"] = double(slices.count);
    state.counters["timer_reads"] = double(reads);
    state.counters["published"] = published ? 1 : 0;
}
BENCHMARK(BM_HostedRoundSliced)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs `op` plainly or as the server-work job `kind` with `args`, once with the stretches
// measured and then for every iteration, and reports whether every run went through and, for
// the job, its longest stretch and slice.
template <class Plain>
bool benchPlainOrJob(benchmark::State& state, HostedRound& r, bool sliced, Plain plain,
                     const char* kind, const WorkArgs& args) {
    Game& g = r.g;
    GapClock& clock = r.platform.gap;
    auto once = [&](BenchSlices& slices) {
        if (!sliced) return plain();
        if (!scr_ServerWorkBegin(g, kind, args)) return false;
        slices = benchRunJob(g, clock);
        const WorkValue& result = g.global.ServerWorkJob.result;
        return std::holds_alternative<bool>(result) && std::get<bool>(result);
    };
    BenchSlices slices;
    clock.reset();
    clock.cpuGaps = gapsOnCpu();
    if (sliced) clock.traceAboveNs = gapTraceAboveNs();
    bool ok = once(slices);
    clock.cpuGaps = false;
    clock.traceAboveNs = 0;
    const int64_t stretchNs = clock.maxGapNs;
    clock.printGaps(stderr, 20);
    clock.gaps.clear();
    clock.maxTailNs = 0;
    BenchSlices longest;
    for (auto _ : state) {
        ok = once(slices) && ok;
        longest.add(slices);
    }
    if (sliced) {
        state.counters["max_slice_tail_us"] = double(clock.maxTailNs) / 1000.0;
        state.counters["max_stretch_us"] = double(stretchNs) / 1000.0;
        state.counters["longest_slice_us"] = double(longest.longestNs) / 1000.0;
        state.counters["longest_slice_cpu_us"] = double(longest.longestCpuNs) / 1000.0;
        state.counters["slices"] = double(slices.count);
    }
    return ok;
}

// The beginning checkpoint of the published all-human round (its results and replays
// included), plainly and as a job.
void BM_CheckpointWrite(benchmark::State& state) {
    HostedRound* round = roundOrSkip(state, kSeats);
    if (!round) return;
    HostedRound& r = *round;
    Game& g = r.g;
    const std::string path = saveMasterPath(g.ServerController.CampaignRoot,
                                            g.WorldState.TurnNumber, kMasterBeginningState);
    const bool saved =
        benchPlainOrJob(state, r, state.range(0) != 0,
                        [&] { return scr_SaveMaster(g, kMasterBeginningState).run(); },
                        "scr_SaveMaster", {WorkValue(std::string(kMasterBeginningState))});
    const std::optional<std::string> bytes = r.platform.files().readAll(path);
    state.counters["mib"] = bytes ? double(bytes->size()) / (1024.0 * 1024.0) : 0;
    state.counters["saved"] = saved ? 1 : 0;
}
BENCHMARK(BM_CheckpointWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The periodic broadcast of a plain host at 50 connected humans, once the round has been
// published: as one call with every snapshot to build (`cold`, what each pass cost before
// snapshots were kept), as one call with the kept snapshots, and spread over frames with a
// budget of 8 ms each (the longest of those slices, on the wall and CPU clocks).
void BM_PeriodicBroadcast(benchmark::State& state) {
    HostedRound* round = roundOrSkip(state, kSeats);
    if (!round) return;
    HostedRound& r = *round;
    Game& g = r.g;
    const int mode = int(state.range(0));
#ifndef QV_KEPT_SNAPSHOTS
    if (mode == 2) {
        state.SkipWithError("this tree has no broadcast spread over frames");
        return;
    }
#endif
    BenchSlices slices;
    for (auto _ : state) {
#ifdef QV_KEPT_SNAPSHOTS
        if (mode != 1) snapshotInputsChanged(g);
#endif
        if (mode != 2) {
            scr_NetworkBroadcast(g).run();
            continue;
        }
#ifdef QV_KEPT_SNAPSHOTS
        BenchSlices pass;
        for (bool done = false; !done; ++pass.count) {
            const int64_t start = GapClock::wallNs(), startCpu = GapClock::cpuNs();
            done = networkBroadcastStep(g, ServerWorkBudgetUs);
            pass.longestNs = std::max(pass.longestNs, GapClock::wallNs() - start);
            pass.longestCpuNs = std::max(pass.longestCpuNs, GapClock::cpuNs() - startCpu);
        }
        slices.add(pass);
#endif
    }
    state.counters["seats"] = double(r.humanSeats.size());
    if (mode == 2) {
        state.counters["longest_slice_us"] = double(slices.longestNs) / 1000.0;
        state.counters["longest_slice_cpu_us"] = double(slices.longestCpuNs) / 1000.0;
        state.counters["frames"] = double(slices.count) / double(state.iterations());
    }
}
BENCHMARK(BM_PeriodicBroadcast)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A checkpoint of 200 MB that the load refuses once it has read all of it (every line a tag no
// checkpoint has, so nothing is staged and the campaign records are missing), as a job: what
// is let go at the end must not make one long slice.
void BM_RefusedCheckpointLoad(benchmark::State& state) {
    HostedRound* round = roundOrSkip(state, kSeats);
    if (!round) return;
    HostedRound& r = *round;
    Game& g = r.g;
    const std::string path = g.ServerController.CampaignRoot + "/Refused.txt";
    std::string text;
    const std::string line = "ZZUNKNOWN 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n";
    text.reserve(size_t(200) << 20);
    while (text.size() + line.size() <= text.capacity()) text += line;
    if (!r.platform.files().writeAll(path, text)) {
        state.SkipWithError("the file could not be written");
        return;
    }
    std::string().swap(text);
    const bool loaded =
        benchPlainOrJob(state, r, true, [&] { return scr_SaveLoadMaster(g, path).run(); },
                        "scr_SaveLoadMaster", {WorkValue(path)});
    state.counters["refused"] = loaded ? 0 : 1;
    r.platform.files().removeFile(path);
}
BENCHMARK(BM_RefusedCheckpointLoad)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The published round's beginning checkpoint loaded back, plainly and as a job (the load
// refuses nothing of it). Last: a load leaves the campaign in its lobby.
void BM_CheckpointLoad(benchmark::State& state) {
    HostedRound* round = roundOrSkip(state, kSeats);
    if (!round) return;
    HostedRound& r = *round;
    Game& g = r.g;
    const std::string path = saveMasterPath(g.ServerController.CampaignRoot,
                                            g.WorldState.TurnNumber, kMasterBeginningState);
    if (!scr_SaveMaster(g, kMasterBeginningState).run()) {
        state.SkipWithError("the checkpoint could not be written");
        return;
    }
    const bool loaded = benchPlainOrJob(state, r, state.range(0) != 0,
                                        [&] { return scr_SaveLoadMaster(g, path).run(); },
                                        "scr_SaveLoadMaster", {WorkValue(path)});
    state.counters["loaded"] = loaded ? 1 : 0;
}
BENCHMARK(BM_CheckpointLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
