// Scripted input for the desktop program: a text file of steps that the frame loop plays as
// real input events, with screenshots of chosen frames and checks of what was drawn (the
// screenshot tool and the window's end-to-end tests drive it).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_loop.h"

// A place in the window named by where it lies, so a script holds no pixel position: the
// centre, or an eighth of the window's width or height from it toward a side.
enum class ScriptPlace { Center, Left, Right, Up, Down };
// The place's point in window pixels.
void scriptPlacePoint(ScriptPlace place, double width, double height, double& x, double& y);

// Frames a drag takes from its press to its release: the pointer moves in even steps between.
constexpr int kDragFrames = 8;

struct InputScriptStep {
    enum class Kind {
        Wait,
        Move,
        Press,
        Release,
        Key,
        Text,
        Shot,
        Quit,
        Expect,
        Click,
        Wheel,
        ClickStar,
        Drag,
        Await
    };
    Kind kind = Kind::Wait;
    int frames = 0;    // Wait; Expect, Await: the frames it waits at most; Wheel: the notches
    int x = 0, y = 0;  // Move, Press, Release: window pixels; Wheel: y is 1 up, -1 down
    // Drag: where it starts and ends, as window places.
    ScriptPlace from = ScriptPlace::Center, to = ScriptPlace::Center;
    // Key: an SDL key name; Text: the typed text; Shot: the PNG path; Expect: the text a
    // drawn text run must contain; Click: the button's label; ClickStar: which map star;
    // Await: the file it waits for.
    std::string text;
    // Key: the modifiers held with it.
    bool ctrl = false, shift = false, alt = false;
    int line = 0;  // in the file, for naming a failed check
};

// Frames an expect step waits for its text when the line names none.
constexpr int kExpectDefaultFrames = 120;

// The longest key name, typed text or shot path a step takes, in bytes.
constexpr size_t kInputScriptTextLimit = 256;
// The largest script file the program reads.
constexpr size_t kInputScriptFileLimit = size_t{1} << 20;

// One step per line, "#" starts a comment line:
//   wait N | move X Y | press X Y | release X Y | key [Ctrl+][Shift+][Alt+]NAME
//   | text WORDS... | shot FILE.png | expect TEXT... [FRAMES] | click LABEL... | quit
//   | wheel up|down [NOTCHES] | clickstar own|home|near|free|open|foe|border|borderfoe|LOCATION
//   | drag FROM TO
//   | await FILE [FRAMES]
// expect: a text run drawn within FRAMES frames (default 120) must contain TEXT; a last word
// that is a number is the frame count. click: press and release at the centre of the one
// visible button labelled LABEL (or with LABEL as one of its lines; "LABEL *" takes the one
// with a line that starts with LABEL). key: the rest of the line is the key's name. wheel:
// turns the wheel where the pointer is, one notch a frame (default 1). clickstar: press and
// release on a map star, found from the camera each time: "own" is the player's star holding
// its ships, "home" its homeworld, "near" the known star nearest the own one, "free" the
// nearest one the player does not hold, "open" the nearest one nobody holds or has units at,
// "foe" the nearest one another faction holds or has units at (else "free"), "border" the first
// star holding its ships one route from such a star and "borderfoe" that star, else the star whose
// location reads LOCATION. drag: press at FROM, move toward TO over kDragFrames frames and release
// there; FROM and TO are center, left, right, up or down. await: holds the script until FILE exists
// in the folder the program runs in, at most FRAMES frames (default 120), so a test can hold a
// program until something outside it is ready. Texts hold no control characters; shot and await
// paths are relative, never climbing "..". The whole file is checked first: on any bad line the
// result is empty and `error` names it.
std::vector<InputScriptStep> parseInputScript(std::string_view text, std::string& error);

// The button a click step names among those the frame showed: its label as drawn is `label`
// or has it as one of its lines, and its centre lies inside the window. `found` says how
// many there are (a click needs exactly one); the result is the last one's index, or -1.
int scriptButton(const std::vector<VisibleButton>& buttons, std::string_view label,
                 double windowWidth, double windowHeight, int& found);
