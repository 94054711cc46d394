// The frame loop of the runtime: the per-frame events of a Game, paced to a frame rate.
#pragma once
#include <functional>
#include <string>
#include <vector>

class Platform;

// A button the last frame showed: its label as drawn and its rectangle in window pixels.
struct VisibleButton {
    std::string label;
    double x = 0, y = 0, width = 0, height = 0;
};

// Each frame runs beginStep, step, draw (only on a platform that can draw) and then the
// asynchronous events that arrived; an unset callback is skipped.
struct FrameCallbacks {
    std::function<void()> beginStep, step, draw, asyncEvents;
    std::function<bool()> quitRequested;
    // Fills the list with the buttons the last frame showed, for scripted clicks; the
    // platform knows nothing else of the screens.
    std::function<void(std::vector<VisibleButton>&)> visibleButtons;
    // The window point of the map star a scripted click names (see parseInputScript's
    // clickstar); false when no such star is on the map.
    std::function<bool(const std::string&, double&, double&)> starPoint;
};

// Runs frames at `framesPerSecond` (60 when not positive), sleeping out the rest of each
// frame; a frame that overran starts the next at once without trying to catch up.
// Ends, returning 0, when quitRequested answers true after a frame, or on SIGINT or
// SIGTERM (the frame in progress finishes first). The previous signal handlers are put
// back on return.
int runHeadlessFrameLoop(Platform& platform, FrameCallbacks& callbacks, int framesPerSecond);
