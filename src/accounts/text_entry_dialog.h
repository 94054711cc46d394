// The text prompt dialog: the purposes with their limits and checks, and its commands (its
// state is on obj_ClientController, the drawing comes with the screens).
#pragma once
#include <functional>
#include <string>
#include <string_view>

struct Game;

// 259 for the four address purposes, 24 for every other.
int textEntryLimit(std::string_view purpose);
// Opens the dialog (or replaces its purpose) with the prompt looked up and the typed-text
// buffer set to the text.
void textEntryOpen(Game& g, std::string_view purpose, std::string_view prompt,
                   const std::string& text);
bool scr_TextEntryCommand(Game& g, std::string_view action, int value);
