// The frame loop of the runtime: the per-frame events of a Game, paced to a frame rate.
#pragma once
#include <functional>

class Platform;

// Each frame runs beginStep, step, draw (only on a platform that can draw) and then the
// asynchronous events that arrived; an unset callback is skipped.
struct FrameCallbacks {
    std::function<void()> beginStep, step, draw, asyncEvents;
    std::function<bool()> quitRequested;
};

// Runs frames at `framesPerSecond` (60 when not positive), sleeping out the rest of each
// frame; a frame that overran starts the next at once without trying to catch up.
// Ends, returning 0, when quitRequested answers true after a frame, or on SIGINT or
// SIGTERM (the frame in progress finishes first). The previous signal handlers are put
// back on return.
int runHeadlessFrameLoop(Platform& platform, FrameCallbacks& callbacks, int framesPerSecond);
