// Entry: picks the back end (headless for dedicated and directory hosts, else the window when
// one opens), creates the Game and runs the frame loop until quit.
#include <memory>

#include "app/application.h"
#include "game.h"
#include "platform/frame_loop.h"
#include "platform/headless_platform.h"
#include "ui/ui_startup.h"
#ifdef QV_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

FrameCallbacks callbacksFor(Game& g) {
    FrameCallbacks cb;
    cb.beginStep = [&g] { scr_ApplicationBeginStep(g); };
    cb.step = [&g] { scr_ApplicationStep(g); };
    cb.draw = [&g] { scr_ApplicationDraw(g); };
    cb.asyncEvents = [&g] { scr_ApplicationAsync(g); };
    cb.quitRequested = [&g] { return g.quitRequested; };
    return cb;
}

// One path for every back end: create, run, end.
template <class Run>
int runGame(Platform& platform, FrameCallbacks (*callbacks)(Game&), Run run) {
    Game g(platform);
    scr_ApplicationCreate(g);
#ifdef QV_TEST_TOOLS
    // The developer program: the same game with its test tools and test galaxy reachable.
    g.global.TestToolsAvailable = true;
#endif
    const int rc = run(g, callbacks(g));
    scr_ApplicationGameEnd(g);
    return rc != 0 ? rc : g.exitCode;
}

}  // namespace

int main() {
    HeadlessPlatform probe;
    const bool headless = probe.env().get("QUORVANE_DEDICATED_HOST") == "1" ||
                          probe.env().get("QUORVANE_PRIVATE_DIRECTORY_HOST") == "1";
#ifdef QV_HAVE_SDL
    if (!headless) {
        SdlPlatform sdl;
        if (sdl.ok()) {
            return runGame(sdl, callbacksFor, [&sdl](Game& g, FrameCallbacks cb) {
                cb.visibleButtons = [&g, &sdl](std::vector<VisibleButton>& out) {
                    uiVisibleButtons(g, sdl.drawing()->guiScale(), out);
                };
                cb.starPoint = [&g, &sdl](const std::string& which, double& x, double& y) {
                    return uiScriptStarPoint(g, which, sdl.drawing()->guiScale(), x, y);
                };
                return runSdlFrameLoop(sdl, cb);
            });
        }
        // A scripted run exists to show the window: without one it has nothing to do.
        if (!probe.env().get("QUORVANE_INPUT_SCRIPT").empty()) {
            probe.log().debug("No window: " + sdl.error());
            return 1;
        }
        probe.log().debug("No window (" + sdl.error() + "); running without one.");
    }
#endif
    (void)headless;
    return runGame(probe, callbacksFor, [&probe](Game&, FrameCallbacks cb) {
        return runHeadlessFrameLoop(probe, cb, 60);
    });
}
