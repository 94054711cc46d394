// Scripted input for the desktop program: a text file of steps that the frame loop plays as
// real input events, with screenshots of chosen frames (the screenshot tool drives it).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct InputScriptStep {
    enum class Kind { Wait, Move, Press, Release, Key, Text, Shot, Quit };
    Kind kind = Kind::Wait;
    int frames = 0;    // Wait
    int x = 0, y = 0;  // Move, Press, Release: window pixels
    std::string text;  // Key: an SDL key name; Text: the typed text; Shot: the PNG path
};

// The longest key name, typed text or shot path a step takes, in bytes.
constexpr size_t kInputScriptTextLimit = 256;
// The largest script file the program reads.
constexpr size_t kInputScriptFileLimit = size_t{1} << 20;

// One step per line, "#" starts a comment line:
//   wait N | move X Y | press X Y | release X Y | key NAME | text WORDS... | shot FILE.png | quit
// Texts hold no control characters; a shot path is relative and never climbs with "..".
// The whole file is checked first: on any bad line the result is empty and `error` names it.
std::vector<InputScriptStep> parseInputScript(std::string_view text, std::string& error);
