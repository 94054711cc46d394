/*
 * Turns SDL events into per-frame input state gathered in frame_, plus a running UTF-8 text buffer
 * in typed_. handle() takes each event and passes it to the pointer, key, text or controller code,
 * which first translates SDL codes and window coordinates into the program's own. Mouse and first
 * finger share pointer 0, while a second finger drives pointer 1. Press and release flags are only
 * ever raised here for pointers, and held tracks the state between them. attach() has to come
 * before pointer events, since scaling to output pixels needs the window and the renderer.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

namespace {

// Returns false for a key with no counterpart and leaves out untouched, so the result must be
// checked before out is used.
bool keyOf(SDL_Keycode k, Key& out) {
    if (k >= SDLK_a && k <= SDLK_z) {
        // Works by offset, so the letters in Key must stay consecutive and in alphabetical order:
        // SDLK_c is 2 past SDLK_a and becomes Key::A + 2.
        out = Key(int(Key::A) + int(k - SDLK_a));
        return true;
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        out = keyDigit(int(k - SDLK_0));
        return true;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) {
        // Needs the function keys in Key to stay consecutive too: F5 is 4 past F1.
        out = Key(int(Key::F1) + int(k - SDLK_F1));
        return true;
    }
    switch (k) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = Key::Enter;
            return true;
        case SDLK_ESCAPE:
            out = Key::Esc;
            return true;
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        case SDLK_TAB:
            out = Key::Tab;
            return true;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            out = Key::Shift;
            return true;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            out = Key::Ctrl;
            return true;
        case SDLK_LALT:
        case SDLK_RALT:
            out = Key::Alt;
            return true;
        case SDLK_DELETE:
            out = Key::Delete;
            return true;
        case SDLK_BACKSPACE:
            out = Key::Backspace;
            return true;
        case SDLK_LEFT:
            out = Key::Left;
            return true;
        case SDLK_UP:
            out = Key::Up;
            return true;
        case SDLK_RIGHT:
            out = Key::Right;
            return true;
        case SDLK_DOWN:
            out = Key::Down;
            return true;
        case SDLK_LEFTBRACKET:
            out = Key::LeftBracket;
            return true;
        case SDLK_RIGHTBRACKET:
            out = Key::RightBracket;
            return true;
        case SDLK_KP_PLUS:
            out = Key::KeypadPlus;
            return true;
        case SDLK_KP_MINUS:
            out = Key::KeypadMinus;
            return true;
        case SDLK_PAGEUP:
            out = Key::PageUp;
            return true;
        case SDLK_PAGEDOWN:
            out = Key::PageDown;
            return true;
        case SDLK_HOME:
            out = Key::Home;
            return true;
        case SDLK_END:
            out = Key::End;
            return true;
        default:
            return false;
    }
}

// Like keyOf, leaves out alone and returns false for buttons that have no counterpart, such as the
// stick clicks.
bool padButtonOf(uint8_t b, PadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            out = PadButton::Face1;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = PadButton::Face2;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = PadButton::Face3;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = PadButton::Face4;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = PadButton::ShoulderLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = PadButton::ShoulderRight;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = PadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = PadButton::Select;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = PadButton::DpadLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = PadButton::DpadUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = PadButton::DpadRight;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = PadButton::DpadDown;
            return true;
        default:
            return false;
    }
}

// True for the second and later bytes of a multi-byte UTF-8 character, whose top two bits are 10.
// For "é", stored as C3 A9, A9 & C0 gives 80 and matches, while C3 & C0 gives C0 and does not.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts code points by counting the bytes that start one: "aé" is three bytes but gives 2.
size_t characters(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        if (!continuation(c)) ++n;
    return n;
}

}  // namespace

SdlInput::SdlInput() = default;

// Open controllers are closed by SDL_Quit, which the platform runs before this goes.
SdlInput::~SdlInput() = default;

// May be called again with a new window or renderer. The controller subsystem is started once; if
// that fails, controllers_ stays false and the next call tries again.
void SdlInput::attach(SDL_Window* window, SDL_Renderer* renderer) {
    window_ = window;
    renderer_ = renderer;
    // Controllers already plugged in arrive as added-device events.
    if (!controllers_) controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // SDL sends SDL_TEXTINPUT events only while text input is on, and typed() depends on them.
    SDL_StartTextInput();
}

// Scales window coordinates to renderer output pixels, which differ on high-density displays: with
// a window 800 wide and an output 1600 wide, x = 100 becomes 200. Before attach(), or when a size
// is zero, the point is left as it was, which also avoids dividing by zero.
void SdlInput::toPixels(double& x, double& y) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    if (!window_ || !renderer_) return;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    if (ww > 0 && wh > 0 && pw > 0 && ph > 0) {
        x = x * pw / ww;
        y = y * ph / wh;
    }
}

void SdlInput::pointerDown(int i, double x, double y) {
    PointerInput& p = frame_.pointer[size_t(i)];
    p.x = x;
    p.y = y;
    // A second down while the pointer is already held moves it but does not count as a new press.
    if (!p.held) p.pressed = true;
    p.held = true;
}

void SdlInput::pointerUp(int i, double x, double y) {
    PointerInput& p = frame_.pointer[size_t(i)];
    p.x = x;
    p.y = y;
    // An up with no matching down raises no release.
    if (p.held) p.released = true;
    p.held = false;
}

void SdlInput::keyDown(int32_t keycode, bool repeat) {
    Key k{};
    const bool known = keyOf(keycode, k);
    // The typed-text buffer loses its last character to Backspace, repeats included.
    if (known && k == Key::Backspace) {
        while (!typed_.empty() && continuation(typed_.back())) typed_.pop_back();
        // The loop above has removed the trailing bytes, so this takes the character's first byte.
        // Removing just one byte of "é" would leave broken UTF-8 behind.
        if (!typed_.empty()) typed_.pop_back();
    }
    // Repeats stop here, after the Backspace edit, so holding a key raises its pressed flag once.
    if (repeat) return;
    // Set before the check for a known key, so keys without a counterpart count as well.
    frame_.anyKeyPressed = true;
    if (!known) return;
    frame_.pressed[size_t(k)] = true;
    frame_.held[size_t(k)] = true;
}

void SdlInput::keyUp(int32_t keycode) {
    Key k{};
    if (!keyOf(keycode, k)) return;
    // A key that goes down and up within one frame stays held for now, with its release noted in
    // releaseNextFrame_; clearing held at once would hide the tap from code that reads only held.
    if (frame_.pressed[size_t(k)])
        releaseNextFrame_.set(size_t(k));
    else
        frame_.held[size_t(k)] = false;
}

void SdlInput::typed(const char* text) {
    typed_ += text;
    // Typing outside any dialog must not grow the buffer for ever: keep the newest part.
    if (typed_.size() <= kTypedTextLimit) return;
    // The byte test above is a cheap way out, since a string never has more characters than bytes.
    // The limit itself is in characters, so text with multi-byte characters may be longer in bytes
    // and still fit.
    size_t over = characters(typed_);
    if (over <= kTypedTextLimit) return;
    over -= kTypedTextLimit;
    size_t cut = 0;
    // Each round steps over one whole character, first byte and then continuation bytes, so the
    // cut never splits one. With over = 1 and "éa", cut ends at 2 and "a" remains.
    while (cut < typed_.size() && over > 0) {
        ++cut;
        while (cut < typed_.size() && continuation(typed_[cut])) ++cut;
        --over;
    }
    typed_.erase(0, cut);
}

// Passing -1 finds the first free slot, because empty slots hold -1. The same value is returned
// when nothing matches.
int SdlInput::padSlotOf(int32_t instance) const {
    for (int i = 0; i < kGamepadSlots; ++i)
        if (padInstance_[size_t(i)] == instance) return i;
    return -1;
}

void SdlInput::mouse(const SdlMouseEvent& m) {
    // Touch arrives as finger events; SDL's mouse copies of it would count twice.
    if (m.touch) return;
    // Another window mapped, unmapped or raised on the same display sends this one the
    // display pointer's crossing as a motion: between a script's press and its release it
    // would make the click a drag, and the click would be lost.
    if (scriptOnly_ && m.device != kScriptPointer) return;
    using K = SdlMouseEvent::Kind;
    if (m.kind == K::Wheel) {
        if (m.y > 0) frame_.wheelUp = true;
        if (m.y < 0) frame_.wheelDown = true;
        return;
    }
    // Noted before the left-button test, so right and middle buttons count here although they
    // never move or press pointer 0.
    if (m.kind == K::Down) frame_.anyMouseButtonPressed = true;
    // While a finger owns pointer 0 the mouse must not move or release it.
    if (finger_[0] >= 0 || !m.left) return;
    double x = m.x, y = m.y;
    toPixels(x, y);
    if (m.kind == K::Down) {
        pointerDown(0, x, y);
    } else if (m.kind == K::Up) {
        pointerUp(0, x, y);
    } else {
        frame_.pointer[0].x = x;
        frame_.pointer[0].y = y;
    }
}

void SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        // Motion has no button, so left is passed as true to get past the left-button test in
        // mouse().
        case SDL_MOUSEMOTION:
            mouse({SdlMouseEvent::Kind::Motion, e.motion.which, e.motion.which == SDL_TOUCH_MOUSEID,
                   true, e.motion.x, e.motion.y});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            mouse({e.type == SDL_MOUSEBUTTONDOWN ? SdlMouseEvent::Kind::Down
                                                 : SdlMouseEvent::Kind::Up,
                   e.button.which, e.button.which == SDL_TOUCH_MOUSEID,
                   e.button.button == SDL_BUTTON_LEFT, e.button.x, e.button.y});
            break;
        case SDL_MOUSEWHEEL:
            // A flipped wheel reports its values with the opposite sign; negating them keeps
            // positive y meaning up.
            mouse({SdlMouseEvent::Kind::Wheel, e.wheel.which, e.wheel.which == SDL_TOUCH_MOUSEID,
                   true, 0, e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // A finger keeps its pointer from down to up. If the first lifts while the second
            // stays, the second remains pointer 1 and the next finger down takes pointer 0.
            int i = finger_[0] == e.tfinger.fingerId   ? 0
                    : finger_[1] == e.tfinger.fingerId ? 1
                                                       : -1;
            if (i < 0 && e.type == SDL_FINGERDOWN) {
                // A third finger has no pointer of its own.
                i = finger_[0] < 0 ? 0 : finger_[1] < 0 ? 1 : -1;
                if (i >= 0) finger_[size_t(i)] = e.tfinger.fingerId;
            }
            if (i < 0) break;
            int pw = 0, ph = 0;
            if (renderer_) SDL_GetRendererOutputSize(renderer_, &pw, &ph);
            // SDL gives finger positions as fractions of the window from 0 to 1, so they are
            // multiplied by the output size directly and skip toPixels(): 0.5 on a 1600-pixel
            // output is 800.
            const double x = double(e.tfinger.x) * pw, y = double(e.tfinger.y) * ph;
            if (e.type == SDL_FINGERUP) {
                pointerUp(i, x, y);
                finger_[size_t(i)] = -1;
            } else if (e.type == SDL_FINGERDOWN) {
                pointerDown(i, x, y);
            } else {
                frame_.pointer[size_t(i)].x = x;
                frame_.pointer[size_t(i)].y = y;
            }
            break;
        }
        case SDL_KEYDOWN:
            keyDown(e.key.keysym.sym, e.key.repeat != 0);
            break;
        case SDL_KEYUP:
            keyUp(e.key.keysym.sym);
            break;
        case SDL_TEXTINPUT:
            typed(e.text.text);
            break;
        case SDL_CONTROLLERDEVICEADDED: {
            // In the added event, which is a device index; in the removed and button events it is
            // an instance id. Slots are therefore keyed by the instance id read from the opened
            // controller.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) break;
            const int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            const int slot = padSlotOf(-1);
            // A controller that already has a slot, or finds none free, is closed again. SDL
            // counts opens per controller, so this undoes just the open above and a slot already
            // using it keeps working.
            if (padSlotOf(instance) >= 0 || slot < 0) {
                SDL_GameControllerClose(pad);
                break;
            }
            padInstance_[size_t(slot)] = instance;
            pad_[size_t(slot)] = pad;
            frame_.gamepads[size_t(slot)].connected = true;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int slot = padSlotOf(e.cdevice.which);
            if (slot < 0) break;
            SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_[size_t(slot)]));
            pad_[size_t(slot)] = nullptr;
            padInstance_[size_t(slot)] = -1;
            // Resets the whole entry, so that connected and any presses from the removed
            // controller do not linger.
            frame_.gamepads[size_t(slot)] = GamepadInput{};
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            const int slot = padSlotOf(e.cbutton.which);
            PadButton b{};
            if (slot >= 0 && padButtonOf(e.cbutton.button, b))
                frame_.gamepads[size_t(slot)].pressed[size_t(b)] = true;
            break;
        }
        default:
            break;
    }
}
