#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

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

// Whether the renderer just made is OpenGL drawn by the processor (Mesa's llvmpipe and the
// like, what a display without a GPU driver offers).
bool softwareGl(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name ||
        std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    if (!SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    std::string s(reinterpret_cast<const char*>(name));
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* soft :
         {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader"})
        if (s.find(soft) != std::string::npos) return true;
    return false;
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
    // OpenGL drawn by the processor costs several cores on a screen that does not change;
    // SDL's software renderer, whose window pixels this back end composes itself and leaves
    // alone while the picture stays the same, costs next to nothing. A renderer named in
    // SDL_RENDER_DRIVER is kept as asked.
    if (renderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && softwareGl(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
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
    input_.scriptOnly(scripted_);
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

bool SdlPlatform::failScript(const InputScriptStep& s, const std::string& why) {
    log().debug("Input script line " + std::to_string(s.line) + ": " + why);
    scriptFailed_ = true;
    scriptAt_ = script_.size();
    return false;
}

void SdlPlatform::toPoints(double& x, double& y) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    if (ww > 0 && wh > 0 && pw > 0 && ph > 0) {
        x = x * ww / pw;
        y = y * wh / ph;
    }
}

void SdlPlatform::pushKey(const InputScriptStep& s) {
    const SDL_Keycode key = SDL_GetKeyFromName(s.text.c_str());
    const Uint32 window = SDL_GetWindowID(window_);
    Uint16 held = KMOD_NONE;
    auto push = [&](SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        e.key.keysym.mod = held;
        SDL_PushEvent(&e);
    };
    // As a keyboard sends them: each modifier down (and held from then on), the key, the
    // modifiers up.
    const std::pair<bool, std::pair<SDL_Keycode, Uint16>> mods[] = {
        {s.ctrl, {SDLK_LCTRL, KMOD_LCTRL}},
        {s.shift, {SDLK_LSHIFT, KMOD_LSHIFT}},
        {s.alt, {SDLK_LALT, KMOD_LALT}}};
    for (const auto& [on, m] : mods) {
        if (!on) continue;
        held = static_cast<Uint16>(held | m.second);
        push(m.first, true);
    }
    push(key, true);
    push(key, false);
    for (const auto& [on, m] : mods) {
        if (!on) continue;
        held = static_cast<Uint16>(held & ~m.second);
        push(m.first, false);
    }
}

void SdlPlatform::pushButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.which = SdlInput::kScriptPointer;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void SdlPlatform::pushText(std::string_view all) {
    // An event holds a few bytes of text: longer text goes as several events, cut between
    // characters, as a keyboard would type it.
    for (size_t at = 0; at < all.size();) {
        SDL_Event e{};
        size_t n = std::min(all.size() - at, sizeof e.text.text - 1);
        while (n > 1 && at + n < all.size() &&
               (static_cast<unsigned char>(all[at + n]) & 0xC0) == 0x80)
            --n;
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(window_);
        std::memcpy(e.text.text, all.data() + at, n);
        e.text.text[n] = '\0';
        SDL_PushEvent(&e);
        at += n;
    }
}

SdlPlatform::StepEnd SdlPlatform::holdUntil(const InputScriptStep& s, bool met,
                                            const std::string& missing) {
    if (met) {
        expectWaited_ = 0;
        return StepEnd::Next;
    }
    if (expectWaited_ >= s.frames) {
        failScript(s, missing + " within " + std::to_string(s.frames) + " frames");
        return StepEnd::Stop;
    }
    ++expectWaited_;
    --scriptAt_;
    return StepEnd::Frame;
}

SdlPlatform::StepEnd SdlPlatform::dragStep(const InputScriptStep& s) {
    // One pointer event a frame, so the game sees the press, each move with the button held,
    // and the release in turn.
    double fx = 0, fy = 0, tx = 0, ty = 0;
    const double w = drawing_->windowWidth(), h = drawing_->windowHeight();
    scriptPlacePoint(s.from, w, h, fx, fy);
    scriptPlacePoint(s.to, w, h, tx, ty);
    toPoints(fx, fy);
    toPoints(tx, ty);
    const int at = dragFrame_;
    if (at <= kDragFrames) {
        const double k = double(at) / kDragFrames;
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window_);
        e.motion.which = SdlInput::kScriptPointer;
        e.motion.state = at > 0 ? SDL_BUTTON_LMASK : 0;
        e.motion.x = static_cast<int>(std::lround(fx + (tx - fx) * k));
        e.motion.y = static_cast<int>(std::lround(fy + (ty - fy) * k));
        SDL_PushEvent(&e);
        if (at == 0) pushButton(true, e.motion.x, e.motion.y);
        ++dragFrame_;
        --scriptAt_;
    } else {
        pushButton(false, static_cast<int>(std::lround(tx)), static_cast<int>(std::lround(ty)));
        dragFrame_ = 0;
    }
    return StepEnd::Frame;
}

SdlPlatform::StepEnd SdlPlatform::clickStep(const InputScriptStep& s, FrameCallbacks& cb) {
    double x = 0, y = 0;
    if (s.kind == InputScriptStep::Kind::Click) {
        buttons_.clear();
        if (cb.visibleButtons) cb.visibleButtons(buttons_);
        int found = 0;
        const int at = scriptButton(buttons_, s.text, drawing_->windowWidth(),
                                    drawing_->windowHeight(), found);
        if (found != 1) {
            failScript(s, (found == 0 ? std::string("no visible button")
                                      : std::to_string(found) + " visible buttons") +
                              " labelled \"" + s.text + "\"");
            return StepEnd::Stop;
        }
        const VisibleButton& hit = buttons_[static_cast<size_t>(at)];
        x = hit.x + hit.width / 2;
        y = hit.y + hit.height / 2;
    } else if (!cb.starPoint || !cb.starPoint(s.text, x, y) || !(x >= 0) || !(y >= 0) ||
               !(x < drawing_->windowWidth()) || !(y < drawing_->windowHeight())) {
        failScript(s, "no map star \"" + s.text + "\" in the window");
        return StepEnd::Stop;
    }
    toPoints(x, y);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.which = SdlInput::kScriptPointer;
    e.motion.x = static_cast<int>(x);
    e.motion.y = static_cast<int>(y);
    SDL_PushEvent(&e);
    pushButton(true, e.motion.x, e.motion.y);
    releasePending_ = true;
    releaseX_ = e.motion.x;
    releaseY_ = e.motion.y;
    return StepEnd::Frame;
}

SdlPlatform::StepEnd SdlPlatform::playStep(const InputScriptStep& s, FrameCallbacks& cb) {
    using K = InputScriptStep::Kind;
    SDL_Event e{};
    switch (s.kind) {
        case K::Wait:
            if (s.frames <= 0) return StepEnd::Next;
            scriptWait_ = s.frames - 1;
            return StepEnd::Frame;
        case K::Move:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = SDL_GetWindowID(window_);
            e.motion.which = SdlInput::kScriptPointer;
            e.motion.x = s.x;
            e.motion.y = s.y;
            SDL_PushEvent(&e);
            return StepEnd::Next;
        case K::Press:
        case K::Release:
            pushButton(s.kind == K::Press, s.x, s.y);
            return StepEnd::Next;
        case K::Key:
            pushKey(s);
            return StepEnd::Next;
        case K::Text:
            pushText(s.text);
            return StepEnd::Next;
        case K::Shot:
            drawing_->requestScreenshot(s.text);
            return StepEnd::Next;
        case K::Expect:
            // What the last frame drew; the step holds the script until it is seen.
            return holdUntil(s, drawing_->drewText(s.text),
                             "no drawn text contains \"" + s.text + "\"");
        case K::Await: {
            std::error_code ec;
            return holdUntil(s, std::filesystem::exists(s.text, ec), "no file \"" + s.text + "\"");
        }
        case K::Wheel:
            // One notch a frame: the game reads the wheel once per frame.
            e.type = SDL_MOUSEWHEEL;
            e.wheel.windowID = SDL_GetWindowID(window_);
            e.wheel.which = SdlInput::kScriptPointer;
            e.wheel.y = s.y;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            SDL_PushEvent(&e);
            if (++wheelTurned_ < s.frames) {
                --scriptAt_;
            } else {
                wheelTurned_ = 0;
            }
            return StepEnd::Frame;
        case K::Drag:
            return dragStep(s);
        case K::Click:
        case K::ClickStar:
            return clickStep(s, cb);
        case K::Quit:
            scriptAt_ = script_.size();
            return StepEnd::Stop;
    }
    return StepEnd::Next;
}

bool SdlPlatform::scriptFrame(FrameCallbacks& cb) {
    if (scriptWait_ > 0) {
        --scriptWait_;
        return true;
    }
    // A click's release comes a frame after its press, as a hand's would, and has that frame
    // to itself: a next click pressed in it would move the pointer off before the release is
    // read, and the first click would never land.
    if (releasePending_) {
        releasePending_ = false;
        pushButton(false, releaseX_, releaseY_);
        return true;
    }
    while (scriptAt_ < script_.size()) {
        switch (playStep(script_[scriptAt_++], cb)) {
            case StepEnd::Next:
                break;
            case StepEnd::Frame:
                return true;
            case StepEnd::Stop:
                return false;
        }
    }
    // The last click's release still goes out in the script's last frame.
    if (releasePending_) {
        releasePending_ = false;
        pushButton(false, releaseX_, releaseY_);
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
    uint64_t frames = 0;
    for (;;) {
        // The script's last frame is still drawn, so a final screenshot lands.
        const bool lastFrame = platform.scripted_ && !platform.scriptFrame(cb);
        // A failed step's frame is drawn once more into a screenshot beside the script's own,
        // so a failure on another machine shows what the window held.
        if (platform.scriptFailed_) d.requestScreenshot("script-failed.png");
        bool quit = false;
        SDL_Event e;
        platform.input_.beginFrame();
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            // Uncovered or resized: the kept picture may be gone, so draw it whole.
            if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                              e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                d.invalidate();
            if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
                d.targetsReset();
                d.invalidate();
            }
            platform.input_.handle(e);
        }
        if (quit) break;
        call(cb.beginStep);
        call(cb.step);
        d.beginFrame(Rgb{0, 0, 0});
        call(cb.draw);
        const bool shot = d.screenshotRequested();
        d.endFrame();
        if (++frames == 1)
            platform.log().debug("Window: first frame shown, " + std::to_string(d.windowWidth()) +
                                 "x" + std::to_string(d.windowHeight()) +
                                 (platform.software() ? " software" : " hardware") + " renderer" +
                                 (platform.vsync() ? ", vsync" : ""));
        if (shot && !d.lastError().empty()) {
            platform.log().debug("Screenshot not written: " + d.lastError());
            rc = 2;
        }
        if (platform.scriptFailed_) {
            rc = 3;
            break;
        }
        call(cb.asyncEvents);
        if (cb.quitRequested && cb.quitRequested()) break;
        if (lastFrame) {
            platform.log().debug("Input script: played to its end");
            break;
        }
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
