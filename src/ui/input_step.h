// The input controller's per-frame step: the touch tracker, the modal layers in priority order
// (input_layers.cpp), then the map and the keyboard (map_input.cpp).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

struct Game;

// Creation event of obj_InputController: every field at its start value.
void scr_InputControllerCreate(Game& g);
// Once per frame, after the start-of-frame layout pass.
void scr_InputControllerStep(Game& g);

// The victory panel's two buttons, as the victory screen places them.
struct VictoryButtons {
    double x = 0, width = 0, reportY = 0, menuY = 0, height = 0;
};

// Sets the victory rectangles on obj_UIController from the window's size and returns the
// buttons; the victory overlay draws from the same rectangles.
VictoryButtons scr_VictoryGeometry(Game& g);

// What the two halves of the step share.
const InputFrame& inputFrame(const Game& g);
bool inputPressed(const Game& g, Key k);
bool inputHeld(const Game& g, Key k);
// Pointer i in GUI units.
double inputPointerX(const Game& g, int i);
double inputPointerY(const Game& g, int i);
// A client command, then the layout again when it changed a screen.
void inputCommand(Game& g, std::string_view verb, double value = 0, double extra = 0);
// A session command of the host, outside the dispatcher.
void inputSession(Game& g, const std::string& command);
// Notes a direct call of another operation (already made) and lays out again when due.
void inputCalled(Game& g, std::string to, std::string what, double value = 0, double extra = 0);
// On a tap, the first button under pointer 0 runs with its value unless it is "Disabled";
// true when a button was hit.
bool inputTapButton(Game& g);
// Enter pressed without Alt (Alt+Enter belongs to the window).
bool inputEnterWithoutAlt(const Game& g);
// The typed-text buffer, cut to `limit` characters in place.
std::string inputCutTypedText(Game& g, size_t limit);
// The modal layers; true when one ended the step.
bool inputModalLayers(Game& g);
// The modal layers' names in the order the chain tests them.
std::vector<std::string_view> inputLayerOrder();
// The map press, pinch, swipes, wheel and the keyboard table: frames no layer took.
void inputMapAndKeys(Game& g);
