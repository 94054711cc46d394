// The galaxy map's whole frame (the world layer alone, with the layers built so far) on the
// SDL software renderer at 1920x1080, which needs a display (run under Xvfb):
// - the mid-game 10 x 10 galaxy (800 stars) with every star and route known to the seat,
//   zoomed out to the whole galaxy, and at zooms 4 and 1 over its busiest star;
// - a 15 x 15 galaxy (1,800 stars, a mirror laid out directly), at the same zooms.
// The goal is a map frame under 4 ms at 800 stars and under 6 ms at 1,800, the camera still or
// moving (panned by part of a pixel, or dragged by whole pixels). Counters: draw_calls (calls the
// frame makes of the drawing interface, counted on the recording back end), stars and routes in the
// scene. QV_MAP_BENCH_PNG=prefix writes each case's frame to prefix<case>.png for a look, drawn
// whole (the first frame) and from the kept bottom layers (prefix<case>k.png).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench_mid_game.h"
#include "client/camera_controller.h"
#include "game.h"
#include "platform/recording_drawing.h"
#include "platform/test_platform.h"
#include "screens/map/map_view.h"
#include "ui/layout_pass.h"
#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

// The seat sees the whole galaxy, as after the map reveal: the map's largest scene.
void revealAll(Game& g) {
    obj_ClientController& c = g.ClientController;
    const obj_WorldState& w = g.WorldState;
    for (int s = 0; s < c.StarCount && s < w.StarCount; ++s) {
        c.StarIDAR[size_t(s)] = s + 1;
        c.StarXAR[size_t(s)] = w.StarXAR[size_t(s)];
        c.StarYAR[size_t(s)] = w.StarYAR[size_t(s)];
        c.StarKnownAR[size_t(s)] = true;
        c.StarConnectionsKnownAR[size_t(s)] = true;
        c.StarIntelAR[size_t(s)] = true;
        c.ConnectionCountAR[size_t(s)] = w.ConnectionCountAR[size_t(s)];
        c.ConnectionAR[size_t(s)] = w.ConnectionAR[size_t(s)];
        c.StarOwnerAR[size_t(s)] = w.StarOwnerAR[size_t(s)];
        c.StarUnitsAR[size_t(s)] = w.StarUnitsAR[size_t(s)];
    }
}

// An n x n galaxy laid straight into the mirror: eight stars per sector, each joined to the
// next in its sector and to the nearest star of the sectors right and below; owners cycle
// over 50 seats.
void syntheticMirror(Game& g, int side) {
    obj_ClientController& c = g.ClientController;
    const int n = side * side * 8;
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> u(80, 1200);
    c.StarCount = n;
    c.StarIDAR.resize(size_t(n));
    c.StarXAR.resize(size_t(n));
    c.StarYAR.resize(size_t(n));
    c.StarKnownAR.assign(size_t(n), true);
    c.StarConnectionsKnownAR.assign(size_t(n), true);
    c.StarIntelAR.assign(size_t(n), true);
    c.StarOwnerAR.resize(size_t(n));
    c.StarUnitsAR.resize(size_t(n));
    c.ConnectionCountAR.assign(size_t(n), 0);
    c.ConnectionAR.assign(size_t(n), {});
    auto link = [&](int a, int b) {
        c.ConnectionAR[size_t(a)].push_back(b);
        c.ConnectionAR[size_t(b)].push_back(a);
        ++c.ConnectionCountAR[size_t(a)];
        ++c.ConnectionCountAR[size_t(b)];
    };
    for (int s = 0; s < n; ++s) {
        const int sector = s / 8;
        c.StarIDAR[size_t(s)] = s + 1;
        c.StarXAR[size_t(s)] = (sector % side) * 1280 + u(rng);
        c.StarYAR[size_t(s)] = (sector / side) * 1280 + u(rng);
        c.StarOwnerAR[size_t(s)] = s % 50 + 1;
        c.StarUnitsAR[size_t(s)] = s % 7;
        if (s % 8 != 0) link(s - 1, s);
    }
    for (int sector = 0; sector < side * side; ++sector) {
        if (sector % side + 1 < side) link(sector * 8 + 7, (sector + 1) * 8);
        if (sector / side + 1 < side) link(sector * 8 + 3, (sector + side) * 8 + 4);
    }
    g.CameraController.WorldWidth = g.CameraController.WorldHeight = side * 1280.0;
}

// Cases: 0 the 10 x 10 galaxy zoomed out, 1 at zoom 4 over its busiest star, 2 the 15 x 15
// galaxy zoomed out; 3 the 10 x 10 at zoom 1; 4 and 5 the 15 x 15 at zooms 4 and 1.
constexpr int kCases = 6;
bool largeCase(int zoomCase) {
    return zoomCase == 2 || zoomCase == 4 || zoomCase == 5;
}
double caseZoom(int zoomCase) {
    return zoomCase == 1 || zoomCase == 4 ? 4 : zoomCase == 3 || zoomCase == 5 ? 1 : 0;
}

void frame(Game& g, int zoomCase) {
    obj_CameraController& cam = g.CameraController;
    if (const double zoom = caseZoom(zoomCase); zoom > 0) {
        // The star with the most routes, at that many world units per GUI unit.
        const obj_ClientController& c = g.ClientController;
        int best = 0;
        for (int s = 0; s < c.StarCount; ++s)
            if (c.ConnectionCountAR[size_t(s)] > c.ConnectionCountAR[size_t(best)]) best = s;
        cam.WorldScale = zoom;
        scr_CameraCommand(g, "Center", c.StarXAR[size_t(best)], c.StarYAR[size_t(best)]);
    } else {
        for (int i = 0; i < 40; ++i) scr_CameraCommand(g, "ZoomOut", cam.MapWidth / 2, cam.MapTop);
    }
}

bool setUp(Game& g, const std::string& root, int zoomCase) {
    if (!setUpMidGame(g, root)) return false;
    if (largeCase(zoomCase))
        syntheticMirror(g, 15);
    else
        revealAll(g);
    g.ClientController.MapDrawCache.reset();
    scr_UpdateLayout(g);
    frame(g, zoomCase);
    return true;
}

struct BenchRoot {
    std::filesystem::path path;
    BenchRoot() {
        std::string t = (std::filesystem::temp_directory_path() / "qv_map_bench_XXXXXX").string();
        if (::mkdtemp(t.data())) path = t;
        setenv("QUORVANE_DATA_ROOT", path.c_str(), 1);
    }
    ~BenchRoot() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// The same frame on the recording back end: how many drawing calls it makes.
double drawCalls(int zoomCase) {
    BenchRoot root;
    TestPlatform platform;
    platform.drawing_.width = 1920;
    platform.drawing_.height = 1080;
    Game g(platform);
    if (!setUp(g, root.path.string() + "/saves", zoomCase)) return -1;
    platform.drawing_.log.clear();
    scr_MapDraw(g, platform.drawing_, mapDrawCaches(g));
    double calls = 0;
    for (const std::string& l : platform.drawing_.log) calls += l.rfind("view ", 0) != 0;
    return calls;
}

void BM_MapFrameRecording(benchmark::State& state) {
    const int zoomCase = int(state.range(0));
    BenchRoot root;
    TestPlatform platform;
    platform.drawing_.width = 1920;
    platform.drawing_.height = 1080;
    Game g(platform);
    if (!setUp(g, root.path.string() + "/saves", zoomCase)) {
        state.SkipWithError("mid-game set-up failed");
        return;
    }
    for (auto _ : state) {
        platform.drawing_.log.clear();
        scr_MapDraw(g, platform.drawing_, mapDrawCaches(g));
    }
    state.counters["draw_calls"] = double(platform.drawing_.log.size());
}
BENCHMARK(BM_MapFrameRecording)
    ->ArgName("case")
    ->DenseRange(0, kCases - 1)
    ->Unit(benchmark::kMicrosecond);

#ifdef QV_HAVE_SDL
std::unique_ptr<SdlPlatform> sdlWindow() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return nullptr;
    setenv("QUORVANE_WINDOW_SIZE", "1920x1080", 1);
    setenv("QUORVANE_FONT_DIR", QV_SOURCE_DIR "/assets", 0);
    setenv("QUORVANE_ART_DIR", QV_BINARY_DIR "/art", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    auto p = std::make_unique<SdlPlatform>();
    if (!p->ok()) return nullptr;
    return p;
}

void BM_MapFrameSdlSoftware(benchmark::State& state) {
    const int zoomCase = int(state.range(0));
    BenchRoot root;
    std::unique_ptr<SdlPlatform> p = sdlWindow();
    if (!p || root.path.empty()) {
        state.SkipWithError("no display: run under Xvfb for the SDL case");
        return;
    }
    Game g(*p);
    if (!setUp(g, root.path.string() + "/saves", zoomCase)) {
        state.SkipWithError("mid-game set-up failed");
        return;
    }
    auto& d = static_cast<SdlDrawing&>(*p->drawing());
    for (int i = 0; i < 3; ++i) {
        d.beginFrame(Rgb{0, 0, 0});
        scr_MapDraw(g, d, mapDrawCaches(g));
        d.endFrame();
    }
    for (auto _ : state) {
        d.beginFrame(Rgb{0, 0, 0});
        scr_MapDraw(g, d, mapDrawCaches(g));
        d.flush();  // the map's cost is its drawing, not the presentation
        state.PauseTiming();
        d.invalidate();
        d.endFrame();
        state.ResumeTiming();
    }
    const MapDrawScene& scene = *g.ClientController.MapDrawCache;
    state.counters["scale"] = g.CameraController.WorldScale;
    state.counters["stars"] = double(scene.stars.size());
    state.counters["routes"] = double(scene.routes.size());
    state.counters["draw_calls"] = drawCalls(zoomCase);
    state.counters["software"] = p->software() ? 1 : 0;
    if (const char* png = std::getenv("QV_MAP_BENCH_PNG")) {
        // Drawn whole (nothing kept), then from the kept layers two frames later.
        g.MapController.KeptLayers = MapKeptLayers{};
        for (int i = 0; i < 3; ++i) {
            d.beginFrame(Rgb{0, 0, 0});
            scr_MapDraw(g, d, mapDrawCaches(g));
            if (i != 1)
                d.requestScreenshot(std::string(png) + std::to_string(zoomCase) +
                                    (i == 0 ? "" : "k") + ".png");
            d.endFrame();
        }
    }
}
BENCHMARK(BM_MapFrameSdlSoftware)
    ->ArgName("case")
    ->DenseRange(0, kCases - 1)
    ->Unit(benchmark::kMillisecond);

// Frames while the camera moves by `shift`(frame number) world units each frame: the map's
// bottom layers cannot be kept as they were.
template <typename Shift>
void movingFrames(benchmark::State& state, Shift shift) {
    const int zoomCase = int(state.range(0));
    BenchRoot root;
    std::unique_ptr<SdlPlatform> p = sdlWindow();
    if (!p || root.path.empty()) {
        state.SkipWithError("no display: run under Xvfb for the SDL case");
        return;
    }
    Game g(*p);
    if (!setUp(g, root.path.string() + "/saves", zoomCase)) {
        state.SkipWithError("mid-game set-up failed");
        return;
    }
    auto& d = static_cast<SdlDrawing&>(*p->drawing());
    obj_CameraController& cam = g.CameraController;
    const double pixel = cam.WorldScale / d.guiScale();
    int step = 0;
    for (auto _ : state) {
        const double by = shift(step++, pixel);
        cam.ViewX += by;
        cam.CameraX += by;
        d.beginFrame(Rgb{0, 0, 0});
        scr_MapDraw(g, d, mapDrawCaches(g));
        d.flush();
        state.PauseTiming();
        d.invalidate();
        d.endFrame();
        state.ResumeTiming();
    }
    state.counters["stars"] = double(g.ClientController.MapDrawCache->stars.size());
}

// The camera pans a world unit back and forth every frame (a part of a pixel when zoomed out).
void BM_MapFramePanningSdlSoftware(benchmark::State& state) {
    movingFrames(state, [](int step, double) { return step % 2 == 0 ? 1.0 : -1.0; });
}
BENCHMARK(BM_MapFramePanningSdlSoftware)
    ->ArgName("case")
    ->DenseRange(0, kCases - 1)
    ->Unit(benchmark::kMillisecond);

// The map dragged: the view moves 4 window pixels a frame, 128 frames one way and then 128
// back, as a pointer moves it (whole pixels).
void BM_MapFrameDraggedSdlSoftware(benchmark::State& state) {
    movingFrames(state, [](int step, double pixel) {
        return (step / 128) % 2 == 0 ? 4 * pixel : -4 * pixel;
    });
}
BENCHMARK(BM_MapFrameDraggedSdlSoftware)
    ->ArgName("case")
    ->DenseRange(0, kCases - 1)
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
