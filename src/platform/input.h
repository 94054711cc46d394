// The input interface: what one frame brings (two pointers, keys, the wheel, gamepads) and the
// runtime's typed-text buffer, which the game may cut and set.
#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <string>
#include <utility>

// Keys by their caps; a back end maps its own key codes onto these.
enum class Key : int {
    Enter,
    Esc,
    Tab,
    Shift,
    Ctrl,
    Alt,
    Delete,
    Backspace,
    Left,
    Up,
    Right,
    Down,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    LeftBracket,
    RightBracket,
    KeypadPlus,
    KeypadMinus,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Space,
    PageUp,
    PageDown,
    Home,
    End,
    Count
};
inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

inline constexpr Key keyLetter(char c) {
    return Key(int(Key::A) + (c - 'A'));
}
inline constexpr Key keyDigit(int d) {
    return Key(int(Key::Digit0) + d);
}

// Gamepad buttons by position: the face buttons bottom, right, left, top.
enum class PadButton : int {
    Face1,
    Face2,
    Face3,
    Face4,
    ShoulderLeft,
    ShoulderRight,
    Start,
    Select,
    DpadLeft,
    DpadUp,
    DpadRight,
    DpadDown,
    Count
};
inline constexpr size_t kPadButtonCount = static_cast<size_t>(PadButton::Count);
inline constexpr int kGamepadSlots = 4;

// One pointer (0: the mouse or the first finger, 1: the second finger) in window pixels.
struct PointerInput {
    double x = 0, y = 0;
    bool held = false;
    bool pressed = false;   // this frame
    bool released = false;  // this frame
};

struct GamepadInput {
    bool connected = false;
    std::bitset<kPadButtonCount> pressed;  // this frame
    bool pressedNow(PadButton b) const { return connected && pressed[size_t(b)]; }
};

struct InputFrame {
    std::array<PointerInput, 2> pointer;
    std::bitset<kKeyCount> held;
    std::bitset<kKeyCount> pressed;  // this frame
    // Any key at all, mapped or not, and any mouse button, pressed this frame.
    bool anyKeyPressed = false;
    bool anyMouseButtonPressed = false;
    bool wheelUp = false, wheelDown = false;
    std::array<GamepadInput, kGamepadSlots> gamepads;

    bool keyHeld(Key k) const { return held[size_t(k)]; }
    bool keyPressed(Key k) const { return pressed[size_t(k)]; }
};

// A back end without input keeps this empty default; back ends with input derive and fill it.
class Input {
  public:
    virtual ~Input() = default;
    const InputFrame& frame() const { return frame_; }
    // What the player has typed since the buffer was last set (UTF-8).
    const std::string& typedText() const { return typed_; }
    void setTypedText(std::string text) { typed_ = std::move(text); }

  protected:
    // A new frame: the this-frame flags go; what is held, and where, stays.
    void startFrame() {
        for (PointerInput& p : frame_.pointer) p.pressed = p.released = false;
        frame_.pressed.reset();
        frame_.anyKeyPressed = frame_.anyMouseButtonPressed = false;
        frame_.wheelUp = frame_.wheelDown = false;
        for (GamepadInput& pad : frame_.gamepads) pad.pressed.reset();
    }

    InputFrame frame_;
    std::string typed_;
};
