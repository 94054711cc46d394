// The largest battle a replay may hold: 20,000 units and 30,000 events (one round of 14,998
// shots of one hit each). Loading it (validation, parsing, groups, places, layout) and one
// dense-mode frame mid-volley, on the recording back end and on the SDL software renderer
// (only where a display exists, e.g. under Xvfb). Goals: load under 50 ms, a dense-mode
// frame under 4 ms on the software renderer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/application.h"
#include "game.h"
#include "platform/test_platform.h"
#include "screens/replay/combat_replay.h"
#include "screens/replay/combat_replay_draw.h"
#include "ui/layout_pass.h"
#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

// Side A gets 10,000 units and side D 9,991; the nine B records bring the total to 20,000. Each
// shot adds an S and an H record, 29,996 in all.
std::string largestBattle() {
    std::string t = "HX2;M|1|3|4|12|1|2|40|3|4;";
    const int perSide = 10000, types = 22;
    int left[2] = {perSide, perSide - 9};
    for (int type = 0; type < types; ++type)
        for (int s = 0; s < 2; ++s) {
            // 10,000 / 22 gives 454 a type, which leaves units over, so the last type takes the
            // rest: 466 for side A and 457 for side D.
            const int n = type == types - 1 ? left[s] : perSide / types;
            left[s] -= n;
            t += std::string(s == 0 ? "A" : "D") + "|" + std::to_string(type) + "|" +
                 std::to_string(n) + "|1|" + std::to_string(1 + type % 5) + ";";
        }
    for (int k = 0; k < 9; ++k) t += "B|" + std::to_string(k) + "|1;";
    t += "R|1|0;";
    const int each = perSide / types;
    for (int shot = 0; shot < 14998; ++shot) {
        // Side changes fastest, then type, then ordinal, so no unit fires twice: shot 45 is side
        // 1, type 0, ordinal 1. The ordinal peaks at 14,997 / 44 = 340, inside even the smallest
        // group of 454. The target has the same type and ordinal on the other side.
        const int side = shot % 2, type = (shot / 2) % types, ordinal = (shot / 44) % each;
        t += "S|" + std::to_string(side) + "|0|" + std::to_string(type) + "|" +
             std::to_string(ordinal) + "|1;H|" + std::to_string(1 - side) + "|0|" +
             std::to_string(type) + "|" + std::to_string(ordinal) + "|" +
             std::to_string(shot % 3 == 0 ? 1 : 0) + ";";
    }
    return t + "E|1|0;Z;";
}

// Steps to the start of a volley and then 40 steps further, so that each frame case draws the same
// moment. A replay that does not open aborts the whole run.
void openMidVolley(Game& g) {
    scr_ApplicationCreate(g);
    g.global.StartupPresentationPhase = 2;
    if (!scr_CombatReplayOpen(g, largestBattle())) std::abort();
    obj_CombatReplay& r = g.CombatReplay;
    while (!r.ReplayVolleyActive) scr_CombatReplayStep(g);
    for (int f = 0; f < 40; ++f) scr_CombatReplayStep(g);
}

void BM_CombatReplayLoad(benchmark::State& state) {
    TestPlatform p;
    Game g(p);
    scr_ApplicationCreate(g);
    const std::string text = largestBattle();
    if (!scr_CombatReplayOpen(g, text)) std::abort();
    // Load takes only the game, which holds the replay since the untimed opening above.
    for (auto _ : state) benchmark::DoNotOptimize(scr_CombatReplayLoad(g));
    state.counters["units"] = g.CombatReplay.ReplayEntityCount;
    state.counters["events"] = g.CombatReplay.ReplayEventCount;
    state.counters["chars"] = double(text.size());
}
BENCHMARK(BM_CombatReplayLoad)->Unit(benchmark::kMillisecond);

void BM_CombatReplayDenseFrameRecording(benchmark::State& state) {
    TestPlatform p;
    Game g(p);
    openMidVolley(g);
    for (auto _ : state) {
        // Without this the log would grow with each iteration and its cost would creep into the
        // time.
        p.drawing_.log.clear();
        scr_CombatReplayDraw(g, p.drawing_);
    }
    state.counters["effects"] = g.CombatReplay.ReplayActiveEffectCount;
}
BENCHMARK(BM_CombatReplayDenseFrameRecording)->Unit(benchmark::kMillisecond);

#ifdef QV_HAVE_SDL
void BM_CombatReplayDenseFrameSdlSoftware(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no display: run under Xvfb for the SDL case");
        return;
    }
    // These must be set before the platform is constructed. Size and driver are forced; the two
    // folders keep a value already in the environment.
    setenv("QUORVANE_WINDOW_SIZE", "1920x1080", 1);
    setenv("QUORVANE_FONT_DIR", QV_SOURCE_DIR "/assets", 0);
    setenv("QUORVANE_ART_DIR", QV_BINARY_DIR "/art", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    auto p = std::make_unique<SdlPlatform>();
    if (!p->ok()) {
        state.SkipWithError("no window");
        return;
    }
    Game g(*p);
    openMidVolley(g);
    auto& d = static_cast<SdlDrawing&>(*p->drawing());
    d.setGuiScale(uiGuiScale(1920, 1080));
    // Layout runs once, untimed, because the replay is not stepped between frames.
    scr_ApplicationBeginStep(g);
    scr_CombatReplayLayout(g);
    for (auto _ : state) {
        d.beginFrame(Rgb{0, 0, 0});
        scr_CombatReplayDraw(g, d);
        d.flush();
        // Each frame has to be ended before the next begins, but presenting it is not part of the
        // measured cost.
        state.PauseTiming();
        d.endFrame();
        state.ResumeTiming();
    }
    state.counters["software"] = p->software() ? 1 : 0;
}
BENCHMARK(BM_CombatReplayDenseFrameSdlSoftware)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
