// The desktop back end: the headless services plus an SDL window, renderer and drawing.
// SDL's own headers stay inside the .cpp, so the entry point includes no SDL.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/headless_platform.h"
#include "platform/sdl/input_script.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_drawing.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_video.h"

struct SDL_Window;
struct SDL_Renderer;

class SdlPlatform : public HeadlessPlatform {
  public:
    // Opens a resizable window titled "Quorvane" (QUORVANE_WINDOW_SIZE "WxH" sets its size,
    // 1280x720 otherwise) with a hardware renderer paced by vsync, or the software renderer
    // where no hardware one can be made or the only OpenGL is drawn by the processor (a
    // headless or virtual display), unless SDL_RENDER_DRIVER names one. ok() tells whether it
    // worked (error() says why not, e.g. no display or a bad input script).
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool ok() const { return drawing_ != nullptr; }
    const std::string& error() const { return error_; }
    bool canDraw() const override { return ok(); }
    Drawing* drawing() override { return drawing_.get(); }
    VideoPlayer& video() override { return video_; }
    AudioOutput& audio() override { return audio_; }
    // True when present() waits for the display's refresh; false on the software renderer.
    bool vsync() const { return vsync_; }
    bool software() const { return software_; }

    Input& input() override { return input_; }

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

  private:
    friend int runSdlFrameLoop(SdlPlatform& platform, FrameCallbacks& callbacks);
    // Plays the script up to the next wait; false once it has ended (or asked to quit, or a
    // check failed: scriptFailed_).
    bool scriptFrame(FrameCallbacks& callbacks);
    // Ends the script with a failed check, named on the log.
    bool failScript(const InputScriptStep& s, const std::string& why);
    // Pushes a key's press and release with its modifiers held around it.
    void pushKey(const InputScriptStep& s);
    // What a step leaves the script to do: go on to the next step, end this frame (the step
    // is played, or holds the script until a later frame), or end the script.
    enum class StepEnd { Next, Frame, Stop };
    StepEnd playStep(const InputScriptStep& s, FrameCallbacks& callbacks);
    // A step that holds the script until `met`, for at most its frames.
    StepEnd holdUntil(const InputScriptStep& s, bool met, const std::string& missing);
    StepEnd dragStep(const InputScriptStep& s);
    StepEnd clickStep(const InputScriptStep& s, FrameCallbacks& callbacks);
    void pushButton(bool down, int x, int y);
    // Typed text as text events, cut between characters where it is longer than one holds.
    void pushText(std::string_view text);
    // Window points for a position in window pixels.
    void toPoints(double& x, double& y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlDrawing> drawing_;
    SdlInput input_;
    SdlAudio audio_{log()};
    SdlVideoPlayer video_{clock(), audio_};
    bool sdlStarted_ = false;
    bool vsync_ = false;
    bool software_ = false;
    std::string error_;
    std::vector<InputScriptStep> script_;
    size_t scriptAt_ = 0;
    int scriptWait_ = 0;
    bool scripted_ = false;
    bool scriptFailed_ = false;
    // Frames the current expect step has waited; notches the current wheel step has turned; a
    // click's release due next frame.
    int expectWaited_ = 0;
    int wheelTurned_ = 0;
    // The frame the current drag step is at: its press, its moves, then its release.
    int dragFrame_ = 0;
    bool releasePending_ = false;
    int releaseX_ = 0, releaseY_ = 0;
    std::vector<VisibleButton> buttons_;
};

// Polls events (a window close or SDL_QUIT ends the loop), then runs beginStep, step,
// draw between beginning and ending the drawing's frame, and asyncEvents; frames are held to
// at most 60 per second whether or not vsync paces them, the rest of a frame slept out. The
// first frame shown is logged ("Window: first frame shown"). With an input script the steps
// are played as events and the loop ends after the script's last frame or its quit step
// (logged "Input script: played to its end"; the game closing first logs nothing). Returns 0 on a
// clean end, 1 when the platform has no window, 2 when a scripted screenshot could not be written,
// 3 when a scripted check (expect, click) failed.
int runSdlFrameLoop(SdlPlatform& platform, FrameCallbacks& callbacks);
