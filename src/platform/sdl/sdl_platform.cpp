#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr int kMaxFramesPerSecond = 60;
constexpr int kMaxWindowSide = 16384;

void call(const std::function<void()>& f) {
    if (f) f();
}

// "WxH" with both sides in 1..16384; false for anything else.
bool parseSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    auto side = [](std::string_view t, int& out) {
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return ec == std::errc() && p == t.data() + t.size() && out >= 1 && out <= kMaxWindowSide;
    };
    return side(std::string_view(s).substr(0, x), w) && side(std::string_view(s).substr(x + 1), h);
}

}  // namespace

SdlPlatform::SdlPlatform() {
    int width = kDefaultWidth, height = kDefaultHeight;
    const std::string size = env().get("QUORVANE_WINDOW_SIZE");
    if (!size.empty() && !parseSize(size, width, height)) {
        error_ = "QUORVANE_WINDOW_SIZE must be WIDTHxHEIGHT";
        return;
    }
    const std::string scriptPath = env().get("QUORVANE_INPUT_SCRIPT");
    if (!scriptPath.empty()) {
        // Read directly: the script is the operator's file, not inside the data root.
        SDL_RWops* rw = SDL_RWFromFile(scriptPath.c_str(), "rb");
        std::string text;
        if (rw) {
            char buf[4096];
            size_t n = 0;
            while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0 &&
                   text.size() <= kInputScriptFileLimit)
                text.append(buf, n);
            SDL_RWclose(rw);
        }
        if (!rw) {
            error_ = "cannot read the input script";
            return;
        }
        // A cut-off script would play its first part as if it were all.
        if (text.size() > kInputScriptFileLimit) {
            error_ = "input script is larger than 1 MiB";
            return;
        }
        std::string why;
        script_ = parseInputScript(text, why);
        if (!why.empty()) {
            error_ = "input script " + why;
            return;
        }
        scripted_ = true;
    }
    // The software renderer writes the window's own pixels; routing them through a GL
    // texture only adds a copy (and, on a headless display, a software GL).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = SDL_GetError();
        return;
    }
    sdlStarted_ = true;
    window_ = SDL_CreateWindow("Quorvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    drawing_ = std::make_unique<SdlDrawing>(renderer_, env().get("QUORVANE_FONT_DIR"));
    input_.attach(window_, renderer_);
    // QUORVANE_DRAW_THREADS=N lets at most N threads draw the window (0 or 1: the main one
    // alone), for machines shared with other work; it never raises the default.
    const std::string threads = env().get("QUORVANE_DRAW_THREADS");
    int n = 0;
    auto [end, ec] = std::from_chars(threads.data(), threads.data() + threads.size(), n);
    if (!threads.empty() && ec == std::errc() && end == threads.data() + threads.size() && n >= 0)
        drawing_->setDrawHelpers(std::min(n - 1, SdlDrawing::defaultDrawHelpers()));
}

SdlPlatform::~SdlPlatform() {
    drawing_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

bool SdlPlatform::scriptFrame() {
    using K = InputScriptStep::Kind;
    if (scriptWait_ > 0) {
        --scriptWait_;
        return true;
    }
    while (scriptAt_ < script_.size()) {
        const InputScriptStep& s = script_[scriptAt_++];
        SDL_Event e{};
        switch (s.kind) {
            case K::Wait:
                if (s.frames > 0) {
                    scriptWait_ = s.frames - 1;
                    return true;
                }
                break;
            case K::Move:
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = SDL_GetWindowID(window_);
                e.motion.x = s.x;
                e.motion.y = s.y;
                SDL_PushEvent(&e);
                break;
            case K::Press:
            case K::Release:
                e.type = s.kind == K::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = SDL_GetWindowID(window_);
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = s.kind == K::Press ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = s.x;
                e.button.y = s.y;
                SDL_PushEvent(&e);
                break;
            case K::Key: {
                const SDL_Keycode key = SDL_GetKeyFromName(s.text.c_str());
                for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                    e = SDL_Event{};
                    e.type = type;
                    e.key.windowID = SDL_GetWindowID(window_);
                    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                    e.key.keysym.sym = key;
                    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
                    SDL_PushEvent(&e);
                }
                break;
            }
            case K::Text: {
                // An event holds a few bytes of text: longer text goes as several events,
                // cut between characters, as a keyboard would type it.
                const std::string_view all = s.text;
                for (size_t at = 0; at < all.size();) {
                    size_t n = std::min(all.size() - at, sizeof e.text.text - 1);
                    while (n > 1 && at + n < all.size() &&
                           (static_cast<unsigned char>(all[at + n]) & 0xC0) == 0x80)
                        --n;
                    e = SDL_Event{};
                    e.type = SDL_TEXTINPUT;
                    e.text.windowID = SDL_GetWindowID(window_);
                    std::memcpy(e.text.text, all.data() + at, n);
                    e.text.text[n] = '\0';
                    SDL_PushEvent(&e);
                    at += n;
                }
                break;
            }
            case K::Shot:
                drawing_->requestScreenshot(s.text);
                break;
            case K::Quit:
                scriptAt_ = script_.size();
                return false;
        }
    }
    return false;
}

int runSdlFrameLoop(SdlPlatform& platform, FrameCallbacks& cb) {
    if (!platform.ok()) return 1;
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / kMaxFramesPerSecond);
    SdlDrawing& d = *platform.drawing_;
    auto next = clock::now();
    int rc = 0;
    for (;;) {
        // The script's last frame is still drawn, so a final screenshot lands.
        const bool lastFrame = platform.scripted_ && !platform.scriptFrame();
        bool quit = false;
        SDL_Event e;
        platform.input_.beginFrame();
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            platform.input_.handle(e);
        }
        if (quit) break;
        call(cb.beginStep);
        call(cb.step);
        d.beginFrame(Rgb{0, 0, 0});
        call(cb.draw);
        const bool shot = d.screenshotRequested();
        d.endFrame();
        if (shot && !d.lastError().empty()) {
            platform.log().debug("Screenshot not written: " + d.lastError());
            rc = 2;
        }
        call(cb.asyncEvents);
        if (cb.quitRequested && cb.quitRequested()) break;
        if (lastFrame) break;
        // Also a cap under vsync: a 144 Hz display must not run the game faster.
        next += period;
        const auto now = clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            next = now;
        }
    }
    return rc;
}
