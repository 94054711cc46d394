// Entry: picks the back end (headless for dedicated and directory hosts), creates the Game
// and runs the frame loop until quit.
#include <memory>

#include "directory/directory_host.h"
#include "directory/private_directory_admission.h"
#include "game.h"
#include "host/application.h"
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

}  // namespace

int main() {
    HeadlessPlatform probe;
    const bool headless = probe.env().get("QUORVANE_DEDICATED_HOST") == "1" ||
                          probe.env().get("QUORVANE_PRIVATE_DIRECTORY_HOST") == "1";
#ifdef QV_HAVE_SDL
    if (!headless) {
        SdlPlatform sdl;
        if (sdl.ok()) {
            Game g(sdl);
            registerUiSeams(g);
            registerDirectoryHost(g);
            scr_ApplicationCreate(g);
            registerPrivateDirectory(g);
            FrameCallbacks cb = callbacksFor(g);
            // The pointer reaches the input controller in GUI units before the layout reads it.
            cb.beginStep = [&g, &sdl] {
                const double k = sdl.drawing()->guiScale();
                g.InputController.PointerX = sdl.pointerX / k;
                g.InputController.PointerY = sdl.pointerY / k;
                g.InputController.PointerHeld = sdl.pointerHeld;
                scr_ApplicationBeginStep(g);
            };
            const int rc = runSdlFrameLoop(sdl, cb);
            scr_ApplicationGameEnd(g);
            return rc;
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
    Game g(probe);
    registerUiSeams(g);
    registerDirectoryHost(g);
    scr_ApplicationCreate(g);
    registerPrivateDirectory(g);
    FrameCallbacks cb = callbacksFor(g);
    const int rc = runHeadlessFrameLoop(probe, cb, 60);
    scr_ApplicationGameEnd(g);
    return rc;
}
