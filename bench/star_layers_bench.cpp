// The galaxy map's star layers (glows, coronas with flares, bodies) and the orbit and structure
// layers for the largest galaxy (10 x 10 sectors, 800 stars, every one known and seen, each
// with a fleet of three ship types and two structures), as the map draws them per frame: at
// zoom 4 (the closest overview-free look) and, for the simplified look, zoomed out to the
// whole galaxy. On the recording back end (the drawing cost is a log line per call) and on the
// SDL software renderer drawing into memory (no display needed). The recording cases' counter
// `calls` is the number of drawing calls per frame. QV_STAR_BENCH_PNG=prefix writes the SDL
// frames for a look.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/application.h"
#include "game.h"
#include "platform/test_platform.h"
#include "screens/map/orbit_layers.h"
#include "screens/map/star_visuals.h"
#include "ui/ui_art.h"
#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_drawing.h"
#endif

namespace {

constexpr int kStars = 800;
constexpr double kWorld = 10 * 1280;

// 800 stars on a jittered 28 x 29 lattice over the 10 x 10 galaxy, two seats.
void setUpGalaxy(Game& g) {
    scr_ApplicationCreate(g);
    obj_ClientController& c = g.ClientController;
    c.StarCount = kStars;
    c.PlayerCount = 2;
    const size_t n = kStars;
    c.StarIDAR.resize(n);
    c.StarKnownAR.assign(n, true);
    c.StarIntelAR.assign(n, true);
    c.StarXAR.resize(n);
    c.StarYAR.resize(n);
    c.StarOwnerAR.resize(n);
    c.StarUnitsAR.resize(n);
    c.StarUnitOwnerAR.resize(n);
    c.StarShipCountAR.resize(kStars, c.ShipTypeCount, 0);
    c.StarStructureAR.resize(kStars, c.StructureTypeCount, false);
    for (int s = 0; s < kStars; ++s) {
        const size_t i = size_t(s);
        c.StarIDAR[i] = s + 1;
        c.StarXAR[i] = 220 + (s % 28) * 440 + (s * 37) % 90;
        c.StarYAR[i] = 220 + (s / 28) * 440 + (s * 53) % 90;
        const int owner = s % 3;  // a third unowned
        c.StarOwnerAR[i] = owner;
        c.StarUnitOwnerAR[i] = owner == 0 ? 1 : owner;
        c.StarShipCountAR(s, s % c.ShipTypeCount) = 14;
        c.StarShipCountAR(s, (s + 5) % c.ShipTypeCount) = 3;
        c.StarShipCountAR(s, (s + 11) % c.ShipTypeCount) = 25;
        c.StarUnitsAR[i] = 42;
        c.StarStructureAR(s, s % c.StructureTypeCount) = true;
        c.StarStructureAR(s, (s + 4) % c.StructureTypeCount) = true;
    }
    obj_CameraController& cam = g.CameraController;
    cam.MapWidth = 720;
    cam.MapHeight = 484;
    cam.WorldWidth = kWorld;
    cam.WorldHeight = kWorld;
}

void zoomTo(Game& g, double scale, double x, double y) {
    g.CameraController.WorldScale = scale;
    g.CameraController.CameraX = x;
    g.CameraController.CameraY = y;
}

std::vector<int> everyStar() {
    std::vector<int> all(kStars);
    for (int s = 0; s < kStars; ++s) all[size_t(s)] = s;
    return all;
}

// The layers in the map's order; the overview-free ones only when asked.
void drawLayers(Game& g, Drawing& d, const std::vector<int>& stars, bool orbits) {
    obj_ClientController& c = g.ClientController;
    bool& effects = c.StarEffectsEnabled;
    const OrbitSeedCache seeds{c.OrbitVisualSeedAR, c.OrbitFleetSignatureAR};
    scr_DrawStarVisualLayer(g, d, effects, 0, stars);
    scr_DrawStarVisualLayer(g, d, effects, 1, stars);
    if (orbits) {
        scr_DrawOrbitLayer(g, d, seeds, 0, stars);
        scr_DrawStructureLayer(g, d, 0, stars);
    }
    scr_DrawStarVisualLayer(g, d, effects, 2, stars);
    if (orbits) {
        scr_DrawOrbitLayer(g, d, seeds, 1, stars);
        scr_DrawStructureLayer(g, d, 1, stars);
    }
}

void runRecording(benchmark::State& state, double scale, bool orbits) {
    TestPlatform p;
    Game g(p);
    setUpGalaxy(g);
    // Zoom 4 looks at the middle of the galaxy; the simplified look shows all of it.
    if (orbits)
        zoomTo(g, scale, kWorld / 2 - 720 * scale / 2, kWorld / 2 - 484 * scale / 2);
    else
        zoomTo(g, scale, 0, 0);
    const std::vector<int> stars = everyStar();
    int64_t t = 0;
    size_t calls = 0;
    for (auto _ : state) {
        p.clock_.setRunMs(t += 16);
        p.drawing_.log.clear();
        drawLayers(g, p.drawing_, stars, orbits);
        calls = p.drawing_.log.size();
        benchmark::DoNotOptimize(calls);
    }
    state.counters["calls"] = double(calls);
}

void BM_StarLayersZoom4Recording(benchmark::State& state) {
    runRecording(state, 4, true);
}
BENCHMARK(BM_StarLayersZoom4Recording)->Unit(benchmark::kMicrosecond);

void BM_StarLayersSimplifiedRecording(benchmark::State& state) {
    runRecording(state, kWorld / 484, false);
}
BENCHMARK(BM_StarLayersSimplifiedRecording)->Unit(benchmark::kMicrosecond);

#ifdef QV_HAVE_SDL
// The same frame on SDL's software renderer into a 1280 x 720 memory window, with the
// generated art; one GUI unit a pixel, so the world is drawn at 1 / zoom pixels per unit.
void runSdl(benchmark::State& state, double scale, bool orbits) {
    TestPlatform p;
    p.env_.set("QUORVANE_ART_DIR", QV_BINARY_DIR "/art");
    Game g(p);
    setUpGalaxy(g);
    std::unique_ptr<SdlDrawing> sd = makeOffscreenSdlDrawing(1280, 720, QV_SOURCE_DIR "/assets");
    if (!sd) {
        state.SkipWithError("SDL's software renderer is not available");
        return;
    }
    for (const SpriteSpec& spec : uiArtCatalogue()) {
        SpriteSpec s = spec;
        s.file = std::string(QV_BINARY_DIR "/art/") + spec.file;
        g.global.ArtSprites[spec.name] = sd->addSprite(s);
    }
    starVisualLoadArt(g, *sd);
    if (orbits)
        zoomTo(g, scale, kWorld / 2 - 720 * scale / 2, kWorld / 2 - 484 * scale / 2);
    else
        zoomTo(g, scale, 0, 0);
    // World to pixels without the map's view transform: a camera at the origin.
    const double camX = g.CameraController.CameraX, camY = g.CameraController.CameraY;
    for (int s = 0; s < kStars; ++s) {
        g.ClientController.StarXAR[size_t(s)] -= camX;
        g.ClientController.StarYAR[size_t(s)] -= camY;
    }
    zoomTo(g, scale, 0, 0);
    sd->setGuiScale(1 / scale);
    const std::vector<int> stars = everyStar();
    int64_t t = 0;
    for (auto _ : state) {
        p.clock_.setRunMs(t += 16);
        sd->beginFrame({0, 0, 0});
        drawLayers(g, *sd, stars, orbits);
        sd->flush();
        benchmark::DoNotOptimize(sd->pixelAt(640, 360));
    }
    if (const char* png = std::getenv("QV_STAR_BENCH_PNG"))
        (void)sd->saveScreenshot(std::string(png) + (orbits ? "-zoom4.png" : "-simplified.png"));
}

void BM_StarLayersZoom4SdlSoftware(benchmark::State& state) {
    runSdl(state, 4, true);
}
BENCHMARK(BM_StarLayersZoom4SdlSoftware)->Unit(benchmark::kMillisecond);

void BM_StarLayersSimplifiedSdlSoftware(benchmark::State& state) {
    runSdl(state, kWorld / 484, false);
}
BENCHMARK(BM_StarLayersSimplifiedSdlSoftware)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
