// The desktop back end's input: mouse, wheel, two-finger touch, keyboard, typed text and game
// controllers, gathered from SDL's events into one frame. SDL's headers stay in the .cpp.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>

#include "platform/input.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

// A mouse event as SDL delivers it.
struct SdlMouseEvent {
    enum class Kind { Motion, Down, Up, Wheel };
    Kind kind = Kind::Motion;
    uint32_t device = 0;  // SDL's mouse id
    bool touch = false;   // SDL's mouse copy of a touch
    bool left = true;     // Down, Up: the left button
    int x = 0, y = 0;     // window points; Wheel: y notches, up above 0
};

class SdlInput : public Input {
  public:
    // The mouse id of the pointer events an input script pushes.
    static constexpr uint32_t kScriptPointer = 0x5C217;
    // Opens the game-controller subsystem (input without it still works).
    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Events come in window points; positions are kept in the renderer's pixels.
    void attach(SDL_Window* window, SDL_Renderer* renderer);
    // Before the frame's events are polled. A key that went down and up within one frame
    // still counts as held in that frame, so a quick Ctrl+Q is still a chord.
    void beginFrame() {
        frame_.held &= ~releaseNextFrame_;
        releaseNextFrame_.reset();
        startFrame();
    }
    void handle(const SDL_Event& e);
    void mouse(const SdlMouseEvent& m);
    // A scripted run takes the pointer from its script alone.
    void scriptOnly(bool on) { scriptOnly_ = on; }

    // The buffer keeps at most this many characters, the most recent ones.
    static constexpr size_t kTypedTextLimit = 1024;

  private:
    void toPixels(double& x, double& y) const;
    void pointerDown(int i, double x, double y);
    void pointerUp(int i, double x, double y);
    void keyDown(int32_t keycode, bool repeat);
    void keyUp(int32_t keycode);
    void typed(const char* text);
    int padSlotOf(int32_t instance) const;

    std::bitset<kKeyCount> releaseNextFrame_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool controllers_ = false;
    bool scriptOnly_ = false;
    // The touch fingers that own pointers 0 and 1 (-1: none).
    std::array<int64_t, 2> finger_{-1, -1};
    // Per slot, the SDL instance of the controller in it and its handle.
    std::array<int32_t, kGamepadSlots> padInstance_{-1, -1, -1, -1};
    std::array<void*, kGamepadSlots> pad_{};
};
