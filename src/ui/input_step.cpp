/*
 * Runs the input controller once per frame, turning raw pointer and key state into taps, drags and
 * commands. The step clears last frame's results, reads pointer 0 in GUI units and feeds the touch
 * tracker, then offers the frame to the modal layers; the map and keyboard run when none of them
 * takes it. Commands go through small wrappers that act first, then log the call in SentThisStep
 * and lay out again when due. The state is shared through g.InputController, so the order inside
 * the step matters.
 */
#include "ui/input_step.h"

#include <cmath>

#include "client/client_command.h"
#include "game.h"
#include "host/session_commands.h"
#include "ui/ui_startup.h"
#include "ui/updater_bridge.h"

namespace {

// A press that strays farther than this from where it began is no tap.
constexpr double kTapTolerance = 14;

// Without a drawing the scale is 1, so pointer positions stay in window pixels.
double guiScale(const Game& g) {
    const Drawing* d = g.platform.drawing();
    return d != nullptr ? d->guiScale() : 1;
}

// The touch tracker: one press of pointer 0 from press to release.
void trackTouch(Game& g) {
    obj_InputController& in = g.InputController;
    const PointerInput& p0 = inputFrame(g).pointer[0];
    const bool p1Held = inputFrame(g).pointer[1].held;
    const double x = in.PointerX, y = in.PointerY;
    if (p0.pressed) {
        in.UITouchActive = true;
        in.UITouchMoved = false;
        in.UITouchStartX = in.UITouchLastX = x;
        in.UITouchStartY = in.UITouchLastY = y;
    }
    // Measured from the press point, not the last frame, so a slow drag still adds up to a move.
    const double fromStart = std::hypot(x - in.UITouchStartX, y - in.UITouchStartY);
    if (in.UITouchActive && p0.held) {
        // Sticky until the next press: a finger that strays and comes back is still no tap. A
        // second held pointer also rules the tap out.
        if (p1Held || fromStart > kTapTolerance) in.UITouchMoved = true;
        // Positive when the finger moves up. For a press at y 100 then frames at 110 and 120, the
        // first gives no delta (10 is within 14) and the second gives 110 - 120 = -10.
        if (in.UITouchMoved) in.UITouchDeltaY = in.UITouchLastY - y;
        in.UITouchLastX = x;
        in.UITouchLastY = y;
    }
    if (p0.released && in.UITouchActive) {
        in.UITouchTravelY = y - in.UITouchStartY;
        in.UITouchReleased = in.UITouchMoved;
        // The distance is tested again because the block above is skipped when the pointer is no
        // longer held on the release frame.
        in.UITapActivated = !in.UITouchMoved && fromStart <= kTapTolerance;
        in.UITouchActive = false;
    }
    // Ends a press whose release frame was not seen.
    if (!p0.held && !p0.released) in.UITouchActive = false;
    if (!p0.held && !p1Held) {
        in.PinchActive = false;
        in.PinchDistance = 0;
    }
}

}  // namespace

void scr_InputControllerCreate(Game& g) {
    g.InputController = obj_InputController{};
}

const InputFrame& inputFrame(const Game& g) {
    return g.platform.input().frame();
}
bool inputPressed(const Game& g, Key k) {
    return inputFrame(g).keyPressed(k);
}
bool inputHeld(const Game& g, Key k) {
    return inputFrame(g).keyHeld(k);
}
double inputPointerX(const Game& g, int i) {
    return inputFrame(g).pointer[size_t(i)].x / guiScale(g);
}
double inputPointerY(const Game& g, int i) {
    return inputFrame(g).pointer[size_t(i)].y / guiScale(g);
}

void inputCalled(Game& g, std::string to, std::string what, double value, double extra) {
    g.InputController.SentThisStep.push_back({std::move(to), std::move(what), value, extra});
    uiRelayoutIfDue(g);
}

// The verb is read again after the command has run, so the text behind the view must outlive the
// call.
void inputCommand(Game& g, std::string_view verb, double value, double extra) {
    scr_ClientCommand(g, verb, value, extra);
    inputCalled(g, "client", std::string(verb), value, extra);
}

void inputSession(Game& g, const std::string& command) {
    scr_NetworkCommand(g, command);
    inputCalled(g, "session", command);
}

// A hit on a "Disabled" button still returns true, so the tap counts as used although nothing
// runs.
bool inputTapButton(Game& g) {
    const obj_InputController& in = g.InputController;
    if (!in.UITapActivated) return false;
    const int hit = uiButtonHit(g.UIController, in.PointerX, in.PointerY);
    if (hit < 0) return false;
    // Copied: the command may rebuild the list.
    const std::string command = g.UIController.ButtonCommandAR[size_t(hit)];
    const double value = g.UIController.ButtonValueAR[size_t(hit)];
    if (command != "Disabled") inputCommand(g, command, value);
    return true;
}

void scr_InputControllerStep(Game& g) {
    obj_InputController& in = g.InputController;
    in.SentThisStep.clear();
    scr_AndroidUpdaterStep(g);
    // These results last one step; they are reset before trackTouch sets them anew.
    in.UITapActivated = in.UITouchReleased = false;
    in.UITouchDeltaY = in.UITouchTravelY = 0;
    in.PointerX = inputPointerX(g, 0);
    in.PointerY = inputPointerY(g, 0);
    in.PointerHeld = inputFrame(g).pointer[0].held;
    trackTouch(g);
    if (inputModalLayers(g)) return;
    inputMapAndKeys(g);
}
