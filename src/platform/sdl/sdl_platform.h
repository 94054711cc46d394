// The desktop back end: the headless services plus an SDL window and renderer.
// SDL's own headers stay inside the .cpp, so the entry point includes no SDL.
#pragma once
#include <string>

#include "platform/frame_loop.h"
#include "platform/headless_platform.h"

struct SDL_Window;
struct SDL_Renderer;

class SdlPlatform : public HeadlessPlatform {
  public:
    // Opens a resizable window titled "Quorvane" with a renderer; ok() tells whether it
    // worked (error() says why not, e.g. no display).
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    bool canDraw() const override { return ok(); }
    // True when present() waits for the display's refresh.
    bool vsync() const { return vsync_; }

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool sdlStarted_ = false;
    bool vsync_ = false;
    std::string error_;
};

// Polls events (a window close or SDL_QUIT ends the loop), then runs beginStep, step,
// draw between clearing and presenting the renderer, and asyncEvents; frames are held to
// at most 60 per second whether or not vsync paces them. Returns 0 on a clean end,
// 1 when the platform has no window.
int runSdlFrameLoop(SdlPlatform& platform, FrameCallbacks& callbacks);
