// A desktop client's whole frame and its memory in the mid-game of the largest galaxy
// (10 x 10 sectors, 800 stars, 50 seats), on the SDL software renderer in a 1920x1080 window
// (a display is needed: run under Xvfb). The client holds only what a connected player's
// window holds: seat 1's snapshot is made by a host in a child process and applied here.
// The frame is the application's own: the layout pass, then scr_ApplicationDraw (the map, the
// panels, the HUD and the reader) composed into the window's pixels; presenting it is left
// out of the time and shown as the counter present_ms.
// - reader 0: the purchase drawer open over the map at the seat's home star, a yard there;
//   1: the turn log.
// - camera 0: still, each frame drawn whole (as after an expose); 1: panning every frame;
//   2: still as the frame loop runs it, presenting included: a frame equal to the last one
//   presented is left out (frames_left_out is the share of such frames).
// - zoom 0: as the program leaves it after the snapshot; 1: out to the whole galaxy (where
//   the camera cannot pan).
// The map-only case draws the map layer alone in the same state: the map's share of a frame.
// The goals are a whole frame under 8 ms and a client under 250 MiB (BM_ClientMemory: the
// process's peak resident size and the live heap after twenty seconds' frames; run it on its own
// with --benchmark_filter=Memory so that no earlier case raises the peak).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench_mid_game.h"
#include "client/camera_controller.h"
#include "client/client_command.h"
#include "game.h"
#include "screens/map/map_view.h"
#include "ui/layout_pass.h"
#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

// A fresh data root for the application, removed afterwards.
struct BenchRoot {
    std::filesystem::path path;
    BenchRoot() {
        std::string t =
            (std::filesystem::temp_directory_path() / "qv_client_frame_XXXXXX").string();
        if (::mkdtemp(t.data())) path = t;
        setenv("QUORVANE_DATA_ROOT", path.c_str(), 1);
    }
    ~BenchRoot() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// Seat 1's snapshot, made once by a host in a child process so that this process never holds
// the host's world (the file passes it over, in `folder`); empty when the child failed.
const std::vector<uint8_t>& hostSnapshot(const std::filesystem::path& folder) {
    static const std::vector<uint8_t> bytes = [&folder] {
        const std::string file = (folder / "snapshot.bin").string();
        const pid_t child = ::fork();
        if (child == 0) {
            TestPlatform platform;
            Game host(platform);
            scr_ApplicationCreate(host);
            const std::vector<uint8_t> b = midGameSnapshot(host, platform.root() + "/saves");
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
            out.close();
            ::_exit(b.empty() || !out ? 1 : 0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return std::vector<uint8_t>{};
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// Live heap bytes as glibc counts them, the large mapped blocks included.
size_t heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The first star the seat owns, by id; 0 when none.
int ownStar(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    for (int s = 0; s < c.StarCount; ++s)
        if (c.StarOwnerAR[size_t(s)] == c.LocalPlayerID) return s + 1;
    return 0;
}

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

// The client's window in the mid-game with the reader open: false with the reason in `why`.
struct ClientWindow {
    BenchRoot root;
    std::unique_ptr<SdlPlatform> platform;
    std::unique_ptr<Game> g;
    SdlDrawing* d = nullptr;
    std::string why;
    // The live heap with the window open, after the program's start-up (art, fonts, tables)
    // and with the snapshot applied.
    size_t heapAtWindow = 0, heapAtStart = 0, heapInGame = 0;

    bool open(int reader, int zoom) {
        if (root.path.empty()) return fail("no data root");
        const std::vector<uint8_t>& snapshot = hostSnapshot(root.path);
        platform = sdlWindow();
        if (!platform) return fail("no display: run under Xvfb");
        if (snapshot.empty()) return fail("the host could not make the mid-game");
        g = std::make_unique<Game>(*platform);
        d = static_cast<SdlDrawing*>(platform->drawing());
        heapAtWindow = heapBytes();
        scr_ApplicationCreate(*g);
        heapAtStart = heapBytes();
        if (!enterMidGame(*g, snapshot)) return fail("the snapshot was not taken");
        heapInGame = heapBytes();
        // The first frames show the galaxy welcome of round 1; it is acknowledged as a player
        // would.
        for (int i = 0; i < 3; ++i) frame(true);
        if (g->UIController.ReaderKind == 13)
            scr_ClientCommand(*g, "AcknowledgeGalaxyWelcome", 0, 0);
        obj_ClientController& c = g->ClientController;
        const int home = ownStar(*g);
        if (home <= 0) return fail("the seat owns no star");
        // A yard there, so that the drawer lists the ships it sells.
        if (c.StructureTypeCount > 0) c.StarStructureAR(home - 1, kBenchShipyard) = true;
        c.SelectedStarID = home;
        scr_CameraCommand(*g, "Center", c.StarXAR[size_t(home - 1)], c.StarYAR[size_t(home - 1)]);
        if (zoom == 1) {
            obj_CameraController& cam = g->CameraController;
            for (int i = 0; i < 40; ++i)
                scr_CameraCommand(*g, "ZoomOut", cam.MapWidth / 2, cam.MapTop);
        }
        if (reader == 0) {
            scr_ClientCommand(*g, "PurchaseUnit", 0, 0);
            g->UIController.PurchaseDrawerProgress = 1;  // slid fully open
        } else {
            scr_ClientCommand(*g, "ToggleTurnLog", 0, 0);
        }
        for (int i = 0; i < 3; ++i) frame(true);
        const int want = reader == 0 ? 5 : 9;
        if (g->UIController.ReaderKind != want) return fail("the reader did not open");
        return true;
    }
    bool fail(const char* reason) {
        why = reason;
        return false;
    }
    // The layout pass and the application's draw, composed into the window's pixels; then
    // presented when `present`.
    void frame(bool present) {
        scr_ApplicationBeginStep(*g);
        d->beginFrame(Rgb{0, 0, 0});
        scr_ApplicationDraw(*g);
        d->flush();
        if (present) d->endFrame();
    }
};

// Panning a few GUI units back and forth, as held arrow keys do.
void pan(Game& g, int step) {
    scr_CameraCommand(g, "Pan", step % 2 == 0 ? 8 : -8, 0);
}

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The cases above; panning only where the camera can move.
void frameCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"reader", "camera", "zoom"});
    for (const auto& c : {std::vector<int64_t>{0, 0, 0},
                          {0, 1, 0},
                          {0, 2, 0},
                          {0, 0, 1},
                          {1, 0, 0},
                          {1, 1, 0},
                          {1, 2, 0}})
        b->Args(c);
    b->Unit(benchmark::kMillisecond);
}

// The case's window (reader and zoom from its arguments), or none with the case skipped.
std::unique_ptr<ClientWindow> caseWindow(benchmark::State& state) {
    auto w = std::make_unique<ClientWindow>();
    if (w->open(int(state.range(0)), int(state.range(2)))) return w;
    state.SkipWithError(w->why.c_str());
    return nullptr;
}

void BM_ClientFrameSdlSoftware(benchmark::State& state) {
    const int reader = int(state.range(0)), camera = int(state.range(1)),
              zoom = int(state.range(2));
    const std::unique_ptr<ClientWindow> window = caseWindow(state);
    if (!window) return;
    ClientWindow& w = *window;
    const int glyphs = w.d->glyphsRasterised();
    double layoutMs = 0, presentMs = 0;
    const uint64_t unchanged = w.d->framesUnchanged();
    int step = 0;
    for (auto _ : state) {
        if (camera == 1) pan(*w.g, step++);
        if (camera != 2) w.d->invalidate();
        const auto start = std::chrono::steady_clock::now();
        scr_ApplicationBeginStep(*w.g);
        layoutMs += msSince(start);
        w.d->beginFrame(Rgb{0, 0, 0});
        scr_ApplicationDraw(*w.g);
        if (camera == 2) {
            w.d->endFrame();
            continue;
        }
        w.d->flush();
        state.PauseTiming();
        const auto shown = std::chrono::steady_clock::now();
        w.d->endFrame();
        presentMs += msSince(shown);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["layout_ms"] = layoutMs / n;
    state.counters["present_ms"] = presentMs / n;
    state.counters["frames_left_out"] = double(w.d->framesUnchanged() - unchanged) / n;
    state.counters["buttons"] = w.g->UIController.ButtonCount;
    state.counters["reader_kind"] = w.g->UIController.ReaderKind;
    state.counters["scale"] = w.g->CameraController.WorldScale;
    state.counters["glyphs_rasterised"] = w.d->glyphsRasterised() - glyphs;
    state.counters["kept_pieces"] = double(w.d->preparedCount());
    state.counters["software"] = w.platform->software() ? 1 : 0;
    if (const char* png = std::getenv("QV_CLIENT_FRAME_PNG")) {
        w.frame(false);
        w.d->requestScreenshot(std::string(png) + std::to_string(reader) + std::to_string(camera) +
                               std::to_string(zoom) + ".png");
        w.d->endFrame();
    }
}
BENCHMARK(BM_ClientFrameSdlSoftware)->Apply(frameCases);

// The map layer alone in the same states, drawn whole each frame.
void BM_ClientFrameMapOnlySdlSoftware(benchmark::State& state) {
    const int camera = int(state.range(1));
    const std::unique_ptr<ClientWindow> window = caseWindow(state);
    if (!window) return;
    ClientWindow& w = *window;
    int step = 0;
    for (auto _ : state) {
        if (camera == 1) pan(*w.g, step++);
        if (camera != 2) w.d->invalidate();
        scr_UpdateLayout(*w.g);
        w.d->beginFrame(Rgb{0, 0, 0});
        scr_MapDraw(*w.g, *w.d, mapDrawCaches(*w.g));
        w.d->flush();
        state.PauseTiming();
        w.d->endFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClientFrameMapOnlySdlSoftware)->Apply(frameCases);

// "VmHWM:   123456 kB" as bytes; 0 when the line is not there.
double statusBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string want = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(want, 0) == 0)
            return std::strtod(line.c_str() + want.size(), nullptr) * 1024;
    return 0;
}

// Twenty seconds' frames at 60 a second with the drawer open, half with the camera still and
// half panning; the counters are in MiB.
void BM_ClientMemory(benchmark::State& state) {
    ClientWindow w;
    const double mib = 1024.0 * 1024.0;
    for (auto _ : state) {
        if (!w.open(0, 0)) {
            state.SkipWithError(w.why.c_str());
            return;
        }
        for (int i = 0; i < 1200; ++i) {
            if (i >= 600) pan(*w.g, i);
            w.frame(true);
        }
    }
    state.counters["peak_rss_mib"] = statusBytes("VmHWM") / mib;
    state.counters["rss_mib"] = statusBytes("VmRSS") / mib;
    state.counters["heap_mib"] = double(heapBytes()) / mib;
    state.counters["heap_window_mib"] = double(w.heapAtWindow) / mib;
    state.counters["heap_started_mib"] = double(w.heapAtStart) / mib;
    state.counters["heap_in_game_mib"] = double(w.heapInGame) / mib;
    state.counters["kept_pieces_mib"] = double(w.d->preparedBytes()) / mib;
    state.counters["textures"] = w.d->textureCount();
    state.counters["snapshot_kib"] = double(hostSnapshot(w.root.path).size()) / 1024;
}
BENCHMARK(BM_ClientMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
