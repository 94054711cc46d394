// The galaxy start-up's "Start" commit at the largest size: a 10 x 10 galaxy (800 stars) laid
// out for a full lobby of 50 seats, its storage created and its first round published, frame
// by frame as the host runs it. The longest frame is what the player sees as a hitch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "bench_campaign.h"
#include "game.h"
#include "host/galaxy_generate.h"
#include "host/galaxy_startup.h"
#include "host/server_work.h"
#include "platform/test_platform.h"
#include "sim/rule_tables.h"
#include "sim/world_state.h"
#include "storage/data_root.h"
#include "text/text.h"

namespace {

constexpr int kSeats = 50;
constexpr int64_t kSeed = 4242;

class RealTimePlatform : public TestPlatform {
  public:
    Clock& clock() override { return real; }
    RealClock real;
};

// A host in its lobby of 50 connected seats, its start-up at the commit of `topology`.
struct Lobby {
    RealTimePlatform platform;
    Game g{platform};

    explicit Lobby(const GalaxyAttempt& topology) {
        benchLobby10x10(g, platform.root() + "/saves", kSeats);
        scr_SaveInit(g);
        g.ServerController.SaveRoot = platform.root() + "/saves";
        g.ServerController.NetworkMode = 1;
        g.ServerController.HostPlayerSlot = 0;
        // What the start-up holds once generation is done; the runtime generator was seeded
        // with the galaxy seed when it began.
        GalaxyStartupState& st = g.global.GalaxyStartup;
        st.active = true;
        st.phase = "commit";
        st.seed = kSeed;
        st.size = 10;
        st.topology = std::make_shared<GalaxyAttempt>(topology);
        st.started = g.platform.clock().timerUs();
        g.platform.random.setSeed(kSeed);
    }
};

const std::optional<GalaxyAttempt>& galaxy() {
    static const std::optional<GalaxyAttempt> made = [] {
        TestPlatform platform;
        Game g{platform};
        g.ServerController.SaveRoot = platform.root() + "/saves";
        return scr_GalaxyGenerate(g, 10, kSeed);
    }();
    return made;
}

// Frames of the host (the start-up's step, then the job's slice) until the commit is over.
// The time is the whole commit; the counters are its longest frame (wall and CPU time) and the
// number of frames.
void BM_StartupCommit10x10Seats50(benchmark::State& state) {
    if (!galaxy()) {
        state.SkipWithError("generation failed");
        return;
    }
    int64_t longestNs = 0, longestCpuNs = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto lobby = std::make_unique<Lobby>(*galaxy());
        Game& g = lobby->g;
        const GalaxyStartupState& st = g.global.GalaxyStartup;
        frames = 0;
        state.ResumeTiming();
        while (st.active && st.phase == "commit") {
            const int64_t start = GapClock::wallNs(), startCpu = GapClock::cpuNs();
            scr_GalaxyStartupStep(g);
            scr_ServerWorkStep(g);
            longestCpuNs = std::max(longestCpuNs, GapClock::cpuNs() - startCpu);
            longestNs = std::max(longestNs, GapClock::wallNs() - start);
            ++frames;
        }
        state.PauseTiming();
        const bool published = st.active && st.phase == "npc" && g.WorldState.PlayerCount == kSeats;
        lobby.reset();
        state.ResumeTiming();
        if (!published) {
            state.SkipWithError("the commit did not reach publication");
            return;
        }
    }
    state.counters["longest_frame_ms"] = double(longestNs) / 1e6;
    state.counters["longest_frame_cpu_ms"] = double(longestCpuNs) / 1e6;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_StartupCommit10x10Seats50)->Unit(benchmark::kMillisecond);

}  // namespace
