// A directory's background work at its largest: the deadline table rebuilt over 4096 stored
// campaigns (goal under 1 s), and one background job on a 10 x 10 campaign of 50 service-account
// seats that have all submitted 256 rows (load, resolve, publish, checkpoint, unload), with the
// longest slice the directory's frame spends on it (goal 12 ms) and the longest stretch without
// a budget test, the campaigns a core gets through per hour and the bytes the job writes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "bench_campaign.h"
#include "directory/deadline_table.h"
#include "directory/directory_host.h"
#include "directory/lobby_commands.h"
#include "host/background_processing.h"
#include "host/round_publication.h"
#include "host/turn_resolution.h"
#include "net/orders_message.h"
#include "net/seat_ids.h"
#include "storage/campaign_probe.h"
#include "storage/data_root.h"
#include "storage/seat_files.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kSeats = 50, kSeed = 4242, kFolders = 4096;

void directoryOn(Game& g) {
    obj_ServerController& s = g.ServerController;
    s.NetworkMode = 1;
    s.DirectoryHostActive = true;
    s.DedicatedRenderDisabled = true;
}

// A directory's 10 x 10 campaign of 50 service-account seats with its first round published;
// "" or what failed.
std::string publishDirectoryCampaign(Game& g, TestPlatform& platform) {
    obj_ServerController& s = g.ServerController;
    if (!benchCampaign10x10(g, platform.root() + "/saves", kSeats, kSeed))
        return "galaxy set-up failed";
    benchGrowTerritories(g, kSeats, 1);
    scr_SaveInit(g);
    directoryOn(g);
    s.SessionPhase = 1;
    s.HostParticipates = false;
    s.HostPlayerSlot = -1;
    s.LocalPlayerID = 0;
    for (int p = 0; p < kSeats; ++p) {
        s.PlayerIdentityKindAR[size_t(p)] = 3;
        s.PlayerIdentityHighAR[size_t(p)] = uint32_t(7000 + p);
        s.PlayerIdentityLowAR[size_t(p)] = 0;
        scr_AssignOpaquePlayerID(g, p);
    }
    if (!scr_SaveBeginCampaign(g, 0, 0).run() || !scr_NetworkPublishRound(g, false).run())
        return "the first round was not published: " + s.SaveLastError;
    return "";
}

// 4096 campaign folders, each with the head of a running directory campaign's checkpoint.
struct StoredHeads {
    GapPlatform platform;
    Game g{platform};
    bool ok = true;
    StoredHeads() {
        scr_ApplicationCreate(g);
        scr_SaveInit(g);
        directoryOn(g);
        FileSystem& fs = platform.files();
        for (int i = 1; i <= kFolders && ok; ++i) {
            const std::string id = std::to_string(i) + "|1";
            std::string text = "HALVEX_MASTER|6|BeginningState\nCAMPAIGN|" + id +
                               "\nSTATE|1|7|3|2|40|0\nTURNTIMER|1|1|20518.5\nHOST|0|0|0|0\n"
                               "POSTHUMAN|0|0|0|0|0|0\n";
            for (int p = 1; p <= 2; ++p)
                text += "PLAYER|" + std::to_string(p) + "|Seat|1|0|0|1|0|5|6|3|0|40|1|0|0\n";
            text += "END\n";
            const std::string dir =
                pathJoin(g.ServerController.SaveRoot,
                         saveCampaignFolderName(uint32_t(i), 1) + "/Host/Turn1");
            ok = fs.makeDirs(dir) && fs.writeAll(dir + "/Master_BeginningState.hxl", text);
        }
    }
};

void BM_DeadlineRebuild4096Campaigns(benchmark::State& state) {
    static StoredHeads heads;
    if (!heads.ok) {
        state.SkipWithError("could not store the campaign folders");
        return;
    }
    bool full = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scr_ServerDeadlineRebuild(heads.g));
        full = full && heads.g.ServerController.DirectoryDeadlineCount == kFolders;
    }
    if (!full) state.SkipWithError("the rebuild did not hold every campaign");
    state.counters["campaigns"] = kFolders;
}
BENCHMARK(BM_DeadlineRebuild4096Campaigns)->Unit(benchmark::kMillisecond);

// What each file under a folder is: size and last write.
std::map<std::string, std::pair<uintmax_t, stdfs::file_time_type>> folderFiles(
    const std::string& root) {
    std::map<std::string, std::pair<uintmax_t, stdfs::file_time_type>> out;
    std::error_code ec;
    for (const auto& e : stdfs::recursive_directory_iterator(root, ec))
        if (e.is_regular_file()) out[e.path().string()] = {e.file_size(), e.last_write_time()};
    return out;
}

// A stored directory campaign with every seat's submission in its inbox, kept as a template
// that each run copies back into place.
struct StoredCampaign {
    GapPlatform platform;
    Game g{platform};
    std::string error;
    uint32_t high = 0, low = 0;
    std::string folder, copy;

    StoredCampaign() {
        obj_ServerController& s = g.ServerController;
        error = publishDirectoryCampaign(g, platform);
        if (!error.empty()) return;
        high = s.CampaignIDHigh;
        low = s.CampaignIDLow;
        folder = s.CampaignRoot;
        FileSystem& fs = platform.files();
        for (int p = 0; p < kSeats; ++p) {
            OrdersMessage m;
            m.header.buildId = s.BuildID;
            m.campaignHigh = high;
            m.campaignLow = low;
            m.round = uint32_t(g.WorldState.TurnNumber);
            m.rows = benchAcceptableOrders(g, p);
            const std::vector<uint8_t> bytes = ordersMessageBytes(m);
            const std::string path = saveInboxPath(g, p, g.WorldState.TurnNumber);
            if (!fs.makeDirs(path.substr(0, path.rfind('/'))) ||
                !fs.writeAll(path, std::string(bytes.begin(), bytes.end()))) {
                error = "could not store the submissions";
                return;
            }
        }
        scr_ServerDirectoryUnload(g);
        copy = platform.root() + "/template";
        std::error_code ec;
        stdfs::copy(folder, copy, stdfs::copy_options::recursive, ec);
        if (ec) error = "could not keep the template: " + ec.message();
    }
    void putBack() {
        std::error_code ec;
        stdfs::remove_all(folder, ec);
        stdfs::copy(copy, folder, stdfs::copy_options::recursive, ec);
    }
    int64_t newestRound() {
        std::string path;
        return saveNewestCheckpoint(platform.files(), folder + "/Host", path);
    }
};

void BM_BackgroundJob10x10Seats50(benchmark::State& state) {
    static StoredCampaign c;
    if (!c.error.empty()) {
        state.SkipWithError(c.error.c_str());
        return;
    }
    BenchSlices slices;
    double bytes = 0;
    // On the first run the clock takes its gaps on CPU time: the longest stretch the job went
    // without a budget test is what carries a frame past its budget. That costs a system call
    // per read, so the later runs, which the throughput mostly rests on, go without.
    int run = 0;
    int64_t stretchNs = 0;
    bool resolved = true;
    for (auto _ : state) {
        state.PauseTiming();
        c.putBack();
        const auto before = folderFiles(c.folder);
        c.platform.gap.reset();
        c.platform.gap.cpuGaps = run++ == 0;
        state.ResumeTiming();
        if (!scr_ServerWorkBegin(c.g, "scr_ProcessOneInboxCampaign",
                                 {double(c.high), double(c.low)}, ServerWorkPurpose::Background)) {
            state.SkipWithError("the job did not begin");
            return;
        }
        slices.add(benchRunJob(c.g, c.platform.gap));
        state.PauseTiming();
        if (c.platform.gap.cpuGaps) stretchNs = c.platform.gap.maxGapNs;
        resolved = resolved && c.newestRound() == 2;
        for (const auto& [path, file] : folderFiles(c.folder)) {
            const auto was = before.find(path);
            if (was == before.end() || was->second != file) bytes += double(file.first);
        }
        state.ResumeTiming();
    }
    if (!resolved) state.SkipWithError("the round was not resolved");
    state.counters["longest_stretch_cpu_ms"] = double(stretchNs) / 1e6;
    const double runs = double(state.iterations());
    state.counters["longest_slice_ms"] = double(slices.longestNs) / 1e6;
    state.counters["longest_slice_cpu_ms"] = double(slices.longestCpuNs) / 1e6;
    state.counters["slices_per_job"] = double(slices.count) / runs;
    state.counters["bytes_written_per_campaign"] = bytes / runs;
    state.counters["campaigns_per_hour"] =
        benchmark::Counter(runs * 3600, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BackgroundJob10x10Seats50)->Unit(benchmark::kMillisecond)->Iterations(5);

// The campaign probe against the newest checkpoint of the same campaign after one resolved
// round (its result rows and replay texts make it full size): a directory runs the probe
// inside network events and the pairing panel once per campaign.
void BM_CampaignProbe10x10Seats50(benchmark::State& state) {
    GapPlatform platform;
    Game g{platform};
    obj_ServerController& s = g.ServerController;
    std::string error = publishDirectoryCampaign(g, platform);
    if (error.empty()) {
        for (int p = 0; p < kSeats; ++p) {
            const std::vector<OrderRow> rows = benchAcceptableOrders(g, p);
            std::copy(rows.begin(), rows.end(),
                      s.NetworkOrderAR.begin() + std::ptrdiff_t(size_t(p) * kMaxOrderRows));
            s.OrderCountAR[size_t(p)] = int(rows.size());
            s.SubmittedAR[size_t(p)] = true;
        }
        if (!scr_NetworkResolveTurn(g).run() || g.WorldState.TurnNumber != 2)
            error = "the round was not resolved";
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    bool found = true;
    for (auto _ : state)
        found = found && scr_SaveProbeCampaign(g, s.CampaignIDHigh, s.CampaignIDLow, 3,
                                               s.PlayerIdentityHighAR[kSeats - 1], 0);
    state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_CampaignProbe10x10Seats50)->Unit(benchmark::kMillisecond);

}  // namespace
