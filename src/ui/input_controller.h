// State of obj_InputController: the pointer, the tracked press, the map press and the pinch.
// The input step (beside the button list it hit-tests) writes it; the reader, the shipyard and
// the colour menu read the per-frame tap fields.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// One thing the input step sent: a client command, a session command, a dialog's action or a
// direct call, with its numbers.
struct InputSent {
    std::string to;  // "client", "session", "server", "login", "text" or the operation's name
    std::string what;
    double value = 0;
    double extra = 0;
    friend bool operator==(const InputSent&, const InputSent&) = default;
};

struct obj_InputController {
    // Pointer 0 in GUI units this frame; button drawing reads it for hover.
    double PointerX = 0;
    double PointerY = 0;
    bool PointerHeld = false;
    // The map press (press on the map, then drag or click).
    bool OverMap = false;
    bool MapCaptured = false;
    bool Dragged = false;
    double StartX = 0, StartY = 0;
    double PreviousX = 0, PreviousY = 0;
    double MapTapTolerance = 12;
    // The tracked press of pointer 0; the per-frame fields describe this frame only.
    bool UITouchActive = false;
    bool UITouchMoved = false;
    double UITouchStartX = 0, UITouchStartY = 0;
    double UITouchLastX = 0, UITouchLastY = 0;
    double UITouchDeltaY = 0;
    bool UITouchReleased = false;
    double UITouchTravelY = 0;
    bool UITapActivated = false;
    // The two-finger pinch and its reference distance (0 for none).
    bool PinchActive = false;
    double PinchDistance = 0;
    bool AndroidUpdateChecked = false;
    bool AndroidUpdatePrompted = false;
    bool ReaderConsumed = false;
    // This frame's wheel, read once between the tutorial and sign-in layers.
    bool WheelUp = false;
    bool WheelDown = false;
    // The modal layer that took this frame's input ("" when none did and the map and keys had it).
    std::string_view InputLayerTaken;
    // What this frame's step sent, in order; emptied at the start of every step.
    std::vector<InputSent> SentThisStep;
};
