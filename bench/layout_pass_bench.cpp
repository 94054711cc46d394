// The layout pass runs at least once a frame and again after every screen-changing command:
// a steady screen must cost only the rebuild of its buttons (microseconds), and a resize the
// geometry and camera on top. Both on the recording back end at 1920x1080, in a hosted lobby.
#include <benchmark/benchmark.h>

#include "app/application.h"
#include "game.h"
#include "platform/test_platform.h"
#include "ui/layout_pass.h"

namespace {

struct LobbyGame {
    TestPlatform platform;
    Game g{platform};
    LobbyGame() {
        platform.drawing_.width = 1920;
        platform.drawing_.height = 1080;
        scr_ApplicationCreate(g);
        g.ServerController.NetworkMode = 1;
        g.ClientController.LocalPlayerID = 1;
    }
};

void BM_LayoutPassSteady(benchmark::State& state) {
    LobbyGame l;
    for (auto _ : state) {
        scr_UpdateLayout(l.g);
        benchmark::DoNotOptimize(l.g.UIController.ButtonCount);
    }
}
BENCHMARK(BM_LayoutPassSteady)->Unit(benchmark::kMicrosecond);

void BM_LayoutPassResize(benchmark::State& state) {
    LobbyGame l;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        l.platform.drawing_.width = wide ? 2560 : 1920;
        scr_UpdateLayout(l.g);
        benchmark::DoNotOptimize(l.g.UIController.GUIWidth);
    }
}
BENCHMARK(BM_LayoutPassResize)->Unit(benchmark::kMicrosecond);

}  // namespace
