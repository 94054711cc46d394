// The territory overlay on galaxies of 8 stars a sector, all known, the whole world in view:
// frames of the real 3000 us budget until every cell and the mesh are done (goal: at most 30
// at 1,800 sites), and the per-frame cost of drawing the finished mesh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "bench_gap_clock.h"
#include "game.h"
#include "screens/map/territory.h"
#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

class RealTimePlatform : public TestPlatform {
  public:
    Clock& clock() override { return real; }
    RealClock real;
};

// Takes the list as the renderer would, without the recording back end's log.
class CountingDrawing : public RecordingDrawing {
  public:
    void drawVertices(const std::vector<Vertex>& triangles, BlendMode) override {
        vertices += int64_t(triangles.size());
    }
    int64_t vertices = 0;
};

struct Galaxy {
    RealTimePlatform platform;
    Game g{platform};
    CountingDrawing d;
    double side = 0;

    explicit Galaxy(int sectors) {
        side = sectors * 1280.0;
        obj_ClientController& c = g.ClientController;
        c.SessionPhase = 1;
        c.LocalPlayerID = 1;
        std::mt19937 rng{uint32_t(sectors)};
        std::uniform_real_distribution<double> in(80, 1200);
        std::uniform_int_distribution<int> owner(0, 6);
        for (int sy = 0; sy < sectors; ++sy)
            for (int sx = 0; sx < sectors; ++sx)
                for (int k = 0; k < 8; ++k) {
                    c.StarIDAR.push_back(c.StarCount + 1);
                    c.StarKnownAR.push_back(true);
                    c.StarIntelAR.push_back(k != 0);
                    c.StarXAR.push_back(sx * 1280 + in(rng));
                    c.StarYAR.push_back(sy * 1280 + in(rng));
                    c.StarOwnerAR.push_back(owner(rng));
                    ++c.StarCount;
                }
    }
    void frame() {
        scr_TerritoryDraw(g, d, g.ClientController.TerritoryCache, side, side, -320, -320,
                          side + 320, side + 320);
    }
    bool ready() const { return g.ClientController.TerritoryCache->ready; }
};

// Arg: sectors a side (10 gives 800 sites, 15 gives 1,800).
void BM_TerritoryFullRecompute(benchmark::State& state) {
    Galaxy galaxy(int(state.range(0)));
    int frames = 0;
    for (auto _ : state) {
        scr_TerritoryFree(galaxy.g);
        frames = 0;
        do {
            galaxy.frame();
            ++frames;
        } while (!galaxy.ready());
    }
    const TerritoryCacheRecord& cache = *galaxy.g.ClientController.TerritoryCache;
    state.counters["sites"] = double(cache.sites.size());
    state.counters["frames"] = frames;
    state.counters["vertices"] = double(cache.buffer ? cache.buffer->size() : 0);
}
BENCHMARK(BM_TerritoryFullRecompute)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_TerritoryDrawFinished(benchmark::State& state) {
    Galaxy galaxy(int(state.range(0)));
    do galaxy.frame();
    while (!galaxy.ready());
    for (auto _ : state) galaxy.frame();
    state.counters["vertices"] = double(galaxy.g.ClientController.TerritoryCache->buffer->size());
}
BENCHMARK(BM_TerritoryDrawFinished)->Arg(10)->Arg(15)->Unit(benchmark::kMicrosecond);

#ifdef QV_HAVE_SDL
// The finished mesh of the whole galaxy filled into a 1920x1080 window by the software
// renderer, the world fitted to the window's height: every pixel of the map blended once.
void BM_TerritoryDrawFinishedSdlSoftware(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no display: run under Xvfb for the SDL case");
        return;
    }
    setenv("QUORVANE_WINDOW_SIZE", "1920x1080", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    auto p = std::make_unique<SdlPlatform>();
    if (!p->ok()) {
        state.SkipWithError("no SDL window");
        return;
    }
    Galaxy galaxy(int(state.range(0)));
    do galaxy.frame();
    while (!galaxy.ready());
    auto& d = static_cast<SdlDrawing&>(*p->drawing());
    d.setGuiScale(1080 / galaxy.side);
    const auto& buffer = *galaxy.g.ClientController.TerritoryCache->buffer;
    for (auto _ : state) {
        d.beginFrame({0, 0, 0});
        d.drawVertices(buffer, BlendMode::Normal);
        d.flush();
        state.PauseTiming();
        d.endFrame();
        state.ResumeTiming();
    }
    if (const char* png = std::getenv("QV_TERRITORY_BENCH_PNG")) {
        d.beginFrame({0, 0, 0});
        d.drawVertices(buffer, BlendMode::Normal);
        d.requestScreenshot(png);
        d.endFrame();
    }
    state.counters["vertices"] = double(buffer.size());
    state.counters["software"] = p->software() ? 1 : 0;
}
BENCHMARK(BM_TerritoryDrawFinishedSdlSoftware)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
