// The turn replay at the largest scale: a mirror of 800 known stars, 50 seats, and the
// client's 512 result rows holding 50 x 256 fleet tracks of 16 nodes (the event table keeps
// its 4,096). Loading them, and one frame (the viewer's map copy, the current fleet and the
// bars) on the recording back end, with 256 units and with the largest fleet of 20,000.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/application.h"
#include "client/camera_controller.h"
#include "client/result_log_groups.h"
#include "game.h"
#include "platform/test_platform.h"
#include "replay/turn_replay_load.h"
#include "screens/gui_frame.h"
#include "screens/map/map_view.h"
#include "screens/replay/turn_replay.h"
#include "screens/replay/turn_replay_draw.h"

namespace {

constexpr int kStars = 800, kSeats = 50, kOrders = 256, kNodes = 16;

// A 40 x 20 grid of stars 320 units apart, each linked to its right and lower neighbour.
void mirror(Game& g) {
    obj_ClientController& c = g.ClientController;
    c.StarCount = kStars;
    c.StarIDAR.resize(kStars);
    c.StarXAR.assign(kStars, 0);
    c.StarYAR.assign(kStars, 0);
    c.StarKnownAR.assign(kStars, true);
    c.ConnectionCountAR.assign(kStars, 0);
    c.ConnectionAR.assign(kStars, {});
    for (int i = 0; i < kStars; ++i) {
        c.StarIDAR[size_t(i)] = i + 1;
        c.StarXAR[size_t(i)] = 160 + (i % 40) * 320.0;
        c.StarYAR[size_t(i)] = 160 + (i / 40) * 320.0;
        for (int j : {i + 1, i + 40}) {
            if (j >= kStars || (j == i + 1 && j % 40 == 0)) continue;
            c.ConnectionAR[size_t(i)].push_back(j);
            c.ConnectionAR[size_t(j)].push_back(i);
        }
    }
    for (int i = 0; i < kStars; ++i)
        c.ConnectionCountAR[size_t(i)] = int(c.ConnectionAR[size_t(i)].size());
    g.CameraController.WorldWidth = 12800;
    g.CameraController.WorldHeight = 6400;
}

// Track k: 16 nodes along a grid row, its units `count`.
std::string track(int k, int count) {
    const int seat = k % kSeats + 1;
    std::string t = "T|" + std::to_string(seat) + ";F|0|" + std::to_string(count) + "|1|" +
                    std::to_string(seat % 9) + "|1|2|" + std::to_string(kNodes) + "|0;";
    const int row = k % 20, first = (k / 20) % (40 - kNodes);
    for (int n = 0; n < kNodes; ++n) {
        const int star = row * 40 + first + n;
        t += "N|" + std::to_string(star + 1) + "|" + std::to_string(160 + (star % 40) * 320) + "|" +
             std::to_string(160 + (star / 40) * 320) + ";";
    }
    return t;
}

void rows(Game& g, int count) {
    obj_ClientController& c = g.ClientController;
    const int rowCount = kClientResultRows, tracks = kSeats * kOrders;
    c.ResultCount = rowCount;
    c.ResultTurn = 12;
    for (int r = 0; r < rowCount; ++r) {
        std::string text = "~GV1;";
        for (int k = r; k < tracks; k += rowCount) text += track(k, count);
        c.ResultKindAR[size_t(r)] = 0;
        c.ResultSourceAR[size_t(r)] = r + 1;
        c.ResultCombatReplayTextAR[size_t(r)] = text + "Z;";
        c.ResultReasonAR[size_t(r)] = "Moved " + std::to_string(count) + " ships";
    }
    scr_RebuildResultLogGroups(g);
}

void setUp(Game& g, int count) {
    scr_ApplicationCreate(g);
    g.global.StartupPresentationPhase = 2;
    mirror(g);
    rows(g, count);
}

void BM_TurnReplayLoad(benchmark::State& state) {
    TestPlatform p;
    Game g(p);
    setUp(g, 256);
    for (auto _ : state) {
        scr_TurnReplayOpen(g);
        benchmark::DoNotOptimize(g.TurnReplay.TurnEventCount);
    }
    if (g.TurnReplay.TurnEventCount != kTurnReplayMaxEvents) state.SkipWithError("not full");
    state.counters["events"] = g.TurnReplay.TurnEventCount;
}
BENCHMARK(BM_TurnReplayLoad)->Unit(benchmark::kMillisecond);

void BM_TurnReplayFrameRecording(benchmark::State& state) {
    TestPlatform p;
    p.drawing_.width = 1280;
    p.drawing_.height = 720;
    Game g(p);
    setUp(g, int(state.range(0)));
    scr_TurnReplayOpen(g);
    // Mid-way along the first track, the whole galaxy in view.
    for (int f = 0; f < 400; ++f) scr_TurnReplayStep(g);
    g.CameraController.WorldScale = 12;
    scr_CameraCommand(g, "Layout");
    for (auto _ : state) {
        p.drawing_.log.clear();
        scr_MapDraw(g, p.drawing_, mapDrawCaches(g));
        scr_UIGuiDraw(g, p.drawing_, g.UIController);
    }
    state.counters["draw_calls"] = double(p.drawing_.log.size());
}
BENCHMARK(BM_TurnReplayFrameRecording)
    ->ArgName("units")
    ->Arg(256)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
