// The on-screen keyboard of the two text dialogs: its keys as buttons of the list under
// construction, each with its row and column on an 11-column grid.
#pragma once
#include <string_view>

struct Game;

// The keyboard's case and layout switches; each dialog keeps its own pair.
struct TouchKeyboardCase {
    bool uppercase = true;
    bool symbols = false;
};

// Appends the keys with the commands prefix + "Key" / "Case" / "Symbols" and sets
// KeyboardEndIndex. "Text" reads the text prompt's switches, any other prefix the sign-in
// dialog's.
void scr_TouchKeyboardBuild(Game& g, std::string_view prefix);
void touchKeyboardBuild(Game& g, std::string_view prefix, TouchKeyboardCase keys);
