/*
 * Runs the headless loop with callbacks that append a letter to a shared string, so the order of
 * calls can be compared as plain text, for both ways out: the quit callback and SIGTERM.
 */
#include "platform/frame_loop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/test_platform.h"

namespace {

FrameCallbacks tracing(std::string& trace) {
    FrameCallbacks cb;
    cb.beginStep = [&trace] { trace += 'B'; };
    cb.step = [&trace] { trace += 'S'; };
    cb.draw = [&trace] { trace += 'D'; };
    cb.asyncEvents = [&trace] { trace += 'A'; };
    return cb;
}

TEST(HeadlessFrameLoop, RunsEventsInOrderWithoutDrawingUntilQuit) {
    TestPlatform p;
    std::string trace;
    FrameCallbacks cb = tracing(trace);
    int frames = 0;
    // The third call returns true with that frame's A already traced, which gives three whole BSA
    // groups.
    cb.quitRequested = [&frames] { return ++frames == 3; };
    EXPECT_EQ(runHeadlessFrameLoop(p, cb, 1000), 0);
    EXPECT_EQ(trace, "BSABSABSA");
}

TEST(HeadlessFrameLoop, SigtermEndsTheLoopAfterTheFrameAndRestoresTheHandler) {
    TestPlatform p;
    std::string trace;
    FrameCallbacks cb = tracing(trace);
    int frames = 0;
    cb.step = [&] {
        trace += 'S';
        // Raised in the middle of the second frame, yet the trace still ends in A.
        if (++frames == 2) std::raise(SIGTERM);
    };
    EXPECT_EQ(runHeadlessFrameLoop(p, cb, 1000), 0);
    EXPECT_EQ(trace, "BSABSA");
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
