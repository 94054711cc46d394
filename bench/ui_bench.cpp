// One GUI frame at 1920x1080: 10 plates, 40 skinned buttons and 60 fitted labels, on the
// recording back end and on the SDL software renderer (only where a display exists, e.g.
// under Xvfb). The goal is the UI layer of a frame under 2 ms on the software renderer.
// The whole application frame (begin step, step, draw, present) of the start-up screen on the
// software window, once as it runs at rest (each frame equal to the last) and once with the
// window to be drawn whole every frame (as after an expose, or a screen that moves).
// A mid-game screen of the largest galaxy (10 x 10 sectors, 50 seats, seat 1's snapshot
// applied): one layout pass and the GUI frame on the recording back end (the goal is layout
// under 0.3 ms), and its whole frame on the software window (the goal is under 2 ms).
// The campaign chooser of a host choosing among its own campaigns, its preview holding a 15 x 15
// galaxy (1,800 stars, 2,700 routes), as the GUI frame on the software window (the goal is the
// preview under 2 ms a frame); the same chooser without a preview shows the preview's share.
// QV_UI_BENCH_PNG=file.png writes the SDL frame for a look; QV_UI_BENCH_HARDWARE=1 lets SDL
// pick its renderer (a GPU where there is one) instead of the software one;
// QUORVANE_DRAW_THREADS=1 draws the software window on the calling thread alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "bench_campaign.h"
#include "bench_mid_game.h"
#include "client/snapshot_apply.h"
#include "host/snapshot_writer.h"
#include "screens/gui_frame.h"
#include "sim/intel.h"
#include "sim/round_stores.h"

#include "game.h"
#include "platform/test_platform.h"
#include "ui/button_drawing.h"
#include "ui/layout_pass.h"
#include "ui/plates.h"
#include "ui/ui_controller.h"
#include "ui/ui_fonts.h"
#include "ui/ui_startup.h"
#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void setUp(Game& g) {
    scr_UIFontInit(g);
    scr_UIControllerCreate(g);
    Drawing& d = *g.platform.drawing();
    d.setGuiScale(uiGuiScale(kWidth, kHeight));
}

void drawFrame(Game& g) {
    static const char* const commands[] = {"", "SubmitTurn", "CancelDraft", "Disabled",
                                           "ToggleLobbyReady"};
    static const char* const labels[] = {"Submit turn", "Cancel draft", "Options", "Join a galaxy",
                                         "Ready#Waiting for players"};
    Drawing& d = *g.platform.drawing();
    d.beginFrame(Rgb{8, 12, 20});
    for (int i = 0; i < 10; ++i) {
        const double x = 20 + (i % 5) * 252, y = 20 + (i / 5) * 350;
        scr_DrawMenuPlate(g, d, x, y, x + 240, y + 330, i % 2, i == 9, kPlateTint);
    }
    for (int i = 0; i < 40; ++i) {
        const double x = 32 + (i % 5) * 252, y = 40 + (i / 5) * 40;
        scr_DrawButton(g, d, x, y + (i / 20) * 60, x + 216, y + (i / 20) * 60 + 30, labels[i % 5],
                       commands[i % 5], i % 2);
    }
    d.setColour(Rgb{0xDC, 0xE6, 0xF0});
    for (int i = 0; i < 60; ++i) {
        scr_UIFont(g, d, i % 6);
        const double x = 32 + (i % 5) * 252, y = 430 + (i / 5) * 22;
        scr_DrawTextFitLine(d, x, y, "Sector 4-7, Halvex Reach: 12 ships", 200);
    }
    scr_UIFont(g, d, 1);
}

void BM_UiFrameRecording(benchmark::State& state) {
    TestPlatform platform;
    platform.drawing_.width = kWidth;
    platform.drawing_.height = kHeight;
    Game g(platform);
    setUp(g);
    for (auto _ : state) {
        drawFrame(g);
        platform.drawing_.endFrame();
        benchmark::DoNotOptimize(platform.drawing_.log.size());
    }
}
BENCHMARK(BM_UiFrameRecording)->Unit(benchmark::kMillisecond);

// One layout pass and the GUI frame of the mid-game screen on the recording back end.
void BM_MidGameLayoutAndFrameRecording(benchmark::State& state) {
    TestPlatform platform;
    platform.drawing_.width = kWidth;
    platform.drawing_.height = kHeight;
    Game g(platform);
    if (!setUpMidGame(g, platform.root() + "/saves")) {
        state.SkipWithError("mid-game set-up failed");
        return;
    }
    for (auto _ : state) {
        scr_UpdateLayout(g);
        platform.drawing_.log.clear();
        const GuiFrameReport r = scr_UIGuiDraw(g, platform.drawing_, g.UIController);
        benchmark::DoNotOptimize(r.panel);
    }
    state.counters["buttons"] = g.UIController.ButtonCount;
    state.counters["plan_panel"] =
        scr_UIGuiDraw(g, platform.drawing_, g.UIController).panel == "PlanYourTurn";
    state.counters["draw_calls"] = double(platform.drawing_.log.size());
}
BENCHMARK(BM_MidGameLayoutAndFrameRecording)->Unit(benchmark::kMicrosecond);

#ifdef QV_HAVE_SDL
// The desktop platform on a 1920x1080 window with the software renderer; null without a
// display.
std::unique_ptr<SdlPlatform> sdlWindow() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return nullptr;
    setenv("QUORVANE_WINDOW_SIZE", "1920x1080", 1);
    setenv("QUORVANE_FONT_DIR", QV_SOURCE_DIR "/assets", 0);
    setenv("QUORVANE_ART_DIR", QV_BINARY_DIR "/art", 0);
    const char* hw = std::getenv("QV_UI_BENCH_HARDWARE");
    if (hw == nullptr || std::string(hw) != "1") setenv("SDL_RENDER_DRIVER", "software", 1);
    auto p = std::make_unique<SdlPlatform>();
    if (!p->ok()) return nullptr;
    return p;
}

void BM_UiFrameSdlSoftware(benchmark::State& state) {
    std::unique_ptr<SdlPlatform> p = sdlWindow();
    if (!p) {
        state.SkipWithError("no display: run under Xvfb for the SDL case");
        return;
    }
    Game g(*p);
    setUp(g);
    auto& d = static_cast<SdlDrawing&>(*p->drawing());
    // The first frame fills the glyph atlases; afterwards no frame rasterises text again.
    drawFrame(g);
    d.flush();
    d.endFrame();
    const int glyphs = d.glyphsRasterised();
    for (auto _ : state) {
        drawFrame(g);
        d.flush();  // the UI layer's cost is the drawing, not the presentation
        state.PauseTiming();
        d.endFrame();
        state.ResumeTiming();
    }
    state.counters["glyphs_after_first_frame"] = d.glyphsRasterised() - glyphs;
    state.counters["software"] = p->software() ? 1 : 0;
    state.counters["draw_groups"] = d.groupsLastDrawn();
    if (const char* png = std::getenv("QV_UI_BENCH_PNG")) {
        drawFrame(g);
        d.requestScreenshot(png);
        d.endFrame();
    }
}
BENCHMARK(BM_UiFrameSdlSoftware)->Unit(benchmark::kMillisecond);

// A fresh data root for the application's start-up, removed afterwards.
struct BenchRoot {
    std::filesystem::path path;
    BenchRoot() {
        std::string t = (std::filesystem::temp_directory_path() / "qv_ui_bench_XXXXXX").string();
        if (::mkdtemp(t.data())) path = t;
        setenv("QUORVANE_DATA_ROOT", path.c_str(), 1);
    }
    ~BenchRoot() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

void BM_AppFrameSdlSoftware(benchmark::State& state) {
    const bool whole = state.range(0) != 0;
    BenchRoot root;
    std::unique_ptr<SdlPlatform> p = sdlWindow();
    if (!p || root.path.empty()) {
        state.SkipWithError("no display: run under Xvfb for the SDL case");
        return;
    }
    Game g(*p);
    scr_ApplicationCreate(g);
    auto& d = static_cast<SdlDrawing&>(*p->drawing());
    auto frame = [&] {
        scr_ApplicationBeginStep(g);
        scr_ApplicationStep(g);
        d.beginFrame(Rgb{0, 0, 0});
        scr_ApplicationDraw(g);
        d.endFrame();
        scr_ApplicationAsync(g);
    };
    // The first frames make the kept pieces and present the screen once.
    for (int i = 0; i < 3; ++i) frame();
    const uint64_t unchanged = d.framesUnchanged();
    for (auto _ : state) {
        if (whole) d.invalidate();
        frame();
    }
    state.counters["frames_left_out"] = benchmark::Counter(
        static_cast<double>(d.framesUnchanged() - unchanged) / state.iterations());
    scr_ApplicationGameEnd(g);
}
BENCHMARK(BM_AppFrameSdlSoftware)
    ->ArgName("drawn_whole")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// The whole application frame of the mid-game screen on the software renderer, drawn whole
// every time (the unchanged-frame skip would otherwise leave every frame out).
void BM_MidGameFrameSdlSoftware(benchmark::State& state) {
    BenchRoot root;
    std::unique_ptr<SdlPlatform> p = sdlWindow();
    if (!p || root.path.empty()) {
        state.SkipWithError("no display: run under Xvfb for the SDL case");
        return;
    }
    Game g(*p);
    if (!setUpMidGame(g, root.path.string() + "/saves")) {
        state.SkipWithError("mid-game set-up failed");
        return;
    }
    auto& d = static_cast<SdlDrawing&>(*p->drawing());
    auto frame = [&] {
        scr_ApplicationBeginStep(g);
        d.beginFrame(Rgb{0, 0, 0});
        scr_ApplicationDraw(g);
        d.endFrame();
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) {
        d.invalidate();
        frame();
    }
    state.counters["software"] = p->software() ? 1 : 0;
}
BENCHMARK(BM_MidGameFrameSdlSoftware)->Unit(benchmark::kMillisecond);

// A 15 x 15 galaxy of 8 stars a sector for the chooser's preview: stars scattered in their
// sectors, a ring of routes in each sector and two routes to the sectors right and below,
// owners spread over 12 seats. `stars` 0 leaves the preview out.
void fillChooserPreview(Game& g, int stars) {
    obj_ServerController& s = g.ServerController;
    s.CampaignSelectOpen = true;
    s.CampaignSelectPurpose = 0;
    s.CampaignChoiceCount = 3;
    for (int i = 0; i < 3; ++i) {
        s.CampaignChoiceNameAR[size_t(i)] = "Galaxy " + std::to_string(i + 1);
        s.CampaignChoiceTurnAR[size_t(i)] = 10 + i;
        s.CampaignChoiceRaceAR[size_t(i)] = "Bastari";
        s.CampaignChoiceHomeAR[size_t(i)] = "Vela";
    }
    s.CampaignPreviewAllowed = stars > 0;
    s.CampaignPreviewReady = stars > 0;
    if (stars == 0) return;
    constexpr int kSide = 15, kPerSector = 8;
    constexpr double kSector = 400;
    const int n = kSide * kSide * kPerSector;
    s.CampaignPreviewStarCount = n;
    s.CampaignPreviewKnownAR.assign(size_t(n), true);
    s.CampaignPreviewXAR.assign(size_t(n), 0);
    s.CampaignPreviewYAR.assign(size_t(n), 0);
    s.CampaignPreviewOwnerAR.assign(size_t(n), 0);
    s.CampaignPreviewLinkAAR.clear();
    s.CampaignPreviewLinkBAR.clear();
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xFFFF) / 65536.0;
    };
    auto link = [&s](int a, int b) {
        s.CampaignPreviewLinkAAR.push_back(a);
        s.CampaignPreviewLinkBAR.push_back(b);
    };
    for (int sy = 0; sy < kSide; ++sy)
        for (int sx = 0; sx < kSide; ++sx) {
            const int first = (sy * kSide + sx) * kPerSector;
            for (int k = 0; k < kPerSector; ++k) {
                const size_t i = size_t(first + k);
                s.CampaignPreviewXAR[i] = sx * kSector + 20 + next() * (kSector - 40);
                s.CampaignPreviewYAR[i] = sy * kSector + 20 + next() * (kSector - 40);
                s.CampaignPreviewOwnerAR[i] = (first / kPerSector) % 13;
                link(first + k, first + (k + 1) % kPerSector);
            }
            if (sx + 1 < kSide) {
                link(first + 1, first + kPerSector + 5);
                link(first + 2, first + kPerSector + 6);
            }
            if (sy + 1 < kSide) {
                link(first + 3, first + kSide * kPerSector + 7);
                link(first + 4, first + kSide * kPerSector);
            }
        }
    s.CampaignPreviewLinkCount = int(s.CampaignPreviewLinkAAR.size());
    s.CampaignPreviewMinX = s.CampaignPreviewMinY = 0;
    s.CampaignPreviewMaxX = s.CampaignPreviewMaxY = kSide * kSector;
}

void BM_CampaignPreviewSdlSoftware(benchmark::State& state) {
    BenchRoot root;
    std::unique_ptr<SdlPlatform> p = sdlWindow();
    if (!p || root.path.empty()) {
        state.SkipWithError("no display: run under Xvfb for the SDL case");
        return;
    }
    Game g(*p);
    scr_ApplicationCreate(g);
    g.global.StartupPresentationPhase = 2;
    fillChooserPreview(g, int(state.range(0)));
    scr_UpdateLayout(g);
    auto& d = static_cast<SdlDrawing&>(*p->drawing());
    auto frame = [&] {
        d.beginFrame(Rgb{0, 0, 0});
        const GuiFrameReport r = scr_UIGuiDraw(g, d, g.UIController);
        benchmark::DoNotOptimize(r.panel);
        d.flush();  // the drawing's cost, not the presentation's
    };
    for (int i = 0; i < 3; ++i) {
        frame();
        d.endFrame();
    }
    for (auto _ : state) {
        d.invalidate();
        frame();
        state.PauseTiming();
        d.endFrame();
        state.ResumeTiming();
    }
    state.counters["chooser_panel"] =
        scr_UIGuiDraw(g, d, g.UIController).panel == "CampaignChooser" ? 1 : 0;
    state.counters["routes"] = g.ServerController.CampaignPreviewLinkCount;
    state.counters["software"] = p->software() ? 1 : 0;
    if (const char* png = std::getenv("QV_UI_BENCH_PNG")) {
        frame();
        d.requestScreenshot(png);
        d.endFrame();
    }
    scr_ApplicationGameEnd(g);
}
BENCHMARK(BM_CampaignPreviewSdlSoftware)
    ->ArgName("stars")
    ->Arg(0)
    ->Arg(1800)
    ->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
