#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr int kMaxFramesPerSecond = 60;

void call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

SdlPlatform::SdlPlatform() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = SDL_GetError();
        return;
    }
    sdlStarted_ = true;
    window_ =
        SDL_CreateWindow("Quorvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                         kDefaultHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error_ = SDL_GetError();
        return;
    }
    renderer_ = SDL_CreateRenderer(
        window_, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    // Machines without a GPU driver still get a window through the software renderer.
    if (!renderer_) {
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer_) {
        error_ = SDL_GetError();
        return;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
}

SdlPlatform::~SdlPlatform() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

int runSdlFrameLoop(SdlPlatform& platform, FrameCallbacks& cb) {
    if (!platform.ok()) return 1;
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / kMaxFramesPerSecond);
    SDL_Renderer* r = platform.renderer();
    auto next = clock::now();
    for (;;) {
        bool quit = false;
        SDL_Event e;
        // Input reaches the game through its own interface later; here only the end matters.
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
        }
        if (quit) break;
        call(cb.beginStep);
        call(cb.step);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        call(cb.draw);
        SDL_RenderPresent(r);
        call(cb.asyncEvents);
        if (cb.quitRequested && cb.quitRequested()) break;
        // Also a cap under vsync: a 144 Hz display must not run the game faster.
        next += period;
        const auto now = clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            next = now;
        }
    }
    return 0;
}
