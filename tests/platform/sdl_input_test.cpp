// The desktop back end's input as SDL delivers it: a scripted run pushes real events, and each
// frame's input is what the game reads. Runs on SDL's dummy video driver; skipped where no
// window can be made there.
#ifdef QV_HAVE_SDL
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"

namespace {

struct Seen {
    double x, y;
    bool held, pressed, released, enter, ctrlQ, ctrlHeld;
    std::string typed;
};

// Plays `text` as the input script of a window on SDL's dummy driver and records each frame's
// input; false when no window can be made there.
bool playScript(const std::string& text,
                const std::function<void(std::vector<VisibleButton>&)>& shown,
                std::vector<Seen>& frames, std::string& error) {
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("qv_sdl_input_" + std::to_string(::getpid()));
    std::ofstream(script) << text;
    const char* driver = ::getenv("SDL_VIDEODRIVER");
    const std::string previousDriver = driver ? driver : "";
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("QUORVANE_INPUT_SCRIPT", script.c_str(), 1);
    ::setenv("QUORVANE_WINDOW_SIZE", "320x200", 1);
    SdlPlatform sdl;
    ::unsetenv("QUORVANE_INPUT_SCRIPT");
    ::unsetenv("QUORVANE_WINDOW_SIZE");
    if (previousDriver.empty())
        ::unsetenv("SDL_VIDEODRIVER");
    else
        ::setenv("SDL_VIDEODRIVER", previousDriver.c_str(), 1);
    std::filesystem::remove(script);
    if (!sdl.ok()) {
        error = sdl.error();
        return false;
    }
    FrameCallbacks cb;
    cb.visibleButtons = shown;
    cb.step = [&] {
        const InputFrame& f = sdl.input().frame();
        const PointerInput& p = f.pointer[0];
        frames.push_back({p.x, p.y, p.held, p.pressed, p.released, f.keyPressed(Key::Enter),
                          f.keyHeld(Key::Ctrl) && f.keyPressed(Key::Q), f.keyHeld(Key::Ctrl),
                          sdl.input().typedText()});
    };
    EXPECT_EQ(runSdlFrameLoop(sdl, cb), 0);
    return true;
}

TEST(SdlInput, ScriptedEventsArriveAsEachFramesInput) {
    std::vector<Seen> frames;
    std::string error;
    if (!playScript("move 100 50\nwait 1\npress 100 50\nwait 1\nmove 130 60\nwait 1\n"
                    "release 130 60\nwait 1\nkey Return\nwait 1\ntext H\xC3\xA9$\nwait 1\n"
                    "key Backspace\nwait 1\nkey Ctrl+Q\nwait 1\n",
                    nullptr, frames, error))
        GTEST_SKIP() << "no window on the dummy driver: " << error;
    ASSERT_GE(frames.size(), 9u);
    auto at = [&frames](size_t i) { return frames[i]; };
    EXPECT_EQ(at(0).x, 100);
    EXPECT_FALSE(at(0).held);
    EXPECT_TRUE(at(1).pressed && at(1).held);
    EXPECT_TRUE(!at(2).pressed && at(2).held && at(2).x == 130 && at(2).y == 60);
    EXPECT_TRUE(at(3).released && !at(3).held);
    EXPECT_FALSE(at(3).enter);
    EXPECT_TRUE(at(4).enter && !at(4).released);
    EXPECT_FALSE(at(5).enter);
    EXPECT_EQ(at(5).typed, "H\xC3\xA9$");
    // Backspace takes the last character, whole.
    EXPECT_EQ(at(6).typed, "H\xC3\xA9");
    // A chord pressed and let go within one frame still holds its modifier in that frame.
    EXPECT_TRUE(at(7).ctrlQ);
    EXPECT_FALSE(at(8).ctrlHeld);
}

// Two clicks in a row: each press and each release in a frame of its own, the release where
// its press was, so the first click lands before the pointer moves to the second.
TEST(SdlInput, ScriptedClicksReleaseEachInItsOwnFrame) {
    std::vector<Seen> frames;
    std::string error;
    auto shown = [](std::vector<VisibleButton>& out) {
        out.push_back({"First", 10, 10, 40, 20});
        out.push_back({"Second", 200, 100, 40, 20});
    };
    if (!playScript("click First\nclick Second\nwait 1\n", shown, frames, error))
        GTEST_SKIP() << "no window on the dummy driver: " << error;
    ASSERT_GE(frames.size(), 4u);
    EXPECT_TRUE(frames[0].pressed && frames[0].x == 30 && frames[0].y == 20);
    EXPECT_TRUE(frames[1].released && !frames[1].held && frames[1].x == 30);
    EXPECT_FALSE(frames[1].pressed);
    EXPECT_TRUE(frames[2].pressed && frames[2].x == 220 && frames[2].y == 110);
    EXPECT_TRUE(frames[3].released && !frames[3].held);
}

// The display's own pointer reaches a window when another window on the display maps, unmaps
// or is raised (X's crossing), as a motion to where that pointer stands. A scripted run takes
// its pointer from the script alone, so such a motion between a click's press and its release
// does not make the click a drag; an ordinary run follows the real mouse as before.
TEST(SdlInput, AScriptedRunTakesItsPointerFromTheScriptAlone) {
    using K = SdlMouseEvent::Kind;
    constexpr uint32_t kDisplay = 0;
    for (const bool scripted : {true, false}) {
        SCOPED_TRACE(scripted ? "scripted" : "ordinary");
        SdlInput in;
        in.scriptOnly(scripted);
        in.beginFrame();
        in.mouse({K::Motion, SdlInput::kScriptPointer, false, true, 30, 20});
        in.mouse({K::Down, SdlInput::kScriptPointer, false, true, 30, 20});
        in.mouse({K::Motion, kDisplay, false, true, 640, 360});
        const PointerInput& p = in.frame().pointer[0];
        EXPECT_TRUE(p.pressed && p.held);
        EXPECT_EQ(p.x, scripted ? 30 : 640);
        in.beginFrame();
        in.mouse({K::Up, SdlInput::kScriptPointer, false, true, 30, 20});
        in.mouse({K::Motion, kDisplay, false, true, 640, 360});
        in.mouse({K::Wheel, kDisplay, false, true, 0, 1});
        EXPECT_TRUE(in.frame().pointer[0].released);
        EXPECT_EQ(in.frame().pointer[0].x, scripted ? 30 : 640);
        EXPECT_EQ(in.frame().wheelUp, !scripted);
        // The display's press and release count only in an ordinary run.
        in.beginFrame();
        in.mouse({K::Down, kDisplay, false, true, 100, 100});
        EXPECT_EQ(in.frame().pointer[0].pressed, !scripted);
        EXPECT_EQ(in.frame().anyMouseButtonPressed, !scripted);
    }
}

}  // namespace
#endif
