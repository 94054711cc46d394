// The desktop back end: the headless services plus an SDL window, renderer and drawing.
// SDL's own headers stay inside the .cpp, so the entry point includes no SDL.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/headless_platform.h"
#include "platform/sdl/input_script.h"
#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/sdl_video.h"

struct SDL_Window;
struct SDL_Renderer;

class SdlPlatform : public HeadlessPlatform {
  public:
    // Opens a resizable window titled "Quorvane" (QUORVANE_WINDOW_SIZE "WxH" sets its size,
    // 1280x720 otherwise) with a hardware renderer paced by vsync, or the software renderer
    // where no hardware one can be made (a headless display). ok() tells whether it worked
    // (error() says why not, e.g. no display or a bad input script).
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool ok() const { return drawing_ != nullptr; }
    const std::string& error() const { return error_; }
    bool canDraw() const override { return ok(); }
    Drawing* drawing() override { return drawing_.get(); }
    VideoPlayer& video() override { return video_; }
    // True when present() waits for the display's refresh; false on the software renderer.
    bool vsync() const { return vsync_; }
    bool software() const { return software_; }

    // The pointer in window pixels as the last events left it, and whether its button is held.
    int pointerX = 0, pointerY = 0;
    bool pointerHeld = false;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

  private:
    friend int runSdlFrameLoop(SdlPlatform& platform, FrameCallbacks& callbacks);
    // Plays the script up to the next wait; false once it has ended (or asked to quit).
    bool scriptFrame();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlDrawing> drawing_;
    SdlVideoPlayer video_{clock()};
    bool sdlStarted_ = false;
    bool vsync_ = false;
    bool software_ = false;
    std::string error_;
    std::vector<InputScriptStep> script_;
    size_t scriptAt_ = 0;
    int scriptWait_ = 0;
    bool scripted_ = false;
};

// Polls events (a window close or SDL_QUIT ends the loop), then runs beginStep, step,
// draw between beginning and ending the drawing's frame, and asyncEvents; frames are held to
// at most 60 per second whether or not vsync paces them. With an input script the steps are
// played as events and the loop ends after the script's last frame. Returns 0 on a clean end,
// 1 when the platform has no window, 2 when a scripted screenshot could not be written.
int runSdlFrameLoop(SdlPlatform& platform, FrameCallbacks& callbacks);
