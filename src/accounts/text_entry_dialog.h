// The text prompt dialog: its state, the purposes with their limits and checks, and
// scr_TextEntryCommand (the drawing comes with the screens).
#pragma once
#include <functional>
#include <string>
#include <string_view>

struct Game;

// The dialog's state. Its place is obj_ClientController; until the client record takes it, it
// rides on the accounts record of obj_ServerController.
struct TextEntryDialog {
    bool TextEntryOpen = false;
    std::string TextEntryPurpose;
    std::string TextEntryPrompt;  // already looked up
    std::string TextEntryText;
    std::string TouchKeyboardLayout = "US_QWERTY";
    bool TouchKeyboardUppercase = true;
    bool TouchKeyboardSymbols = false;
};

// The join target the dialog fills (PendingJoinAddress, ParsedHostPort, ...) and the menu
// flags it reopens are the network state's fields on the same controller.
struct TextEntryState : TextEntryDialog {};

// 259 for the four address purposes, 24 for every other.
int textEntryLimit(std::string_view purpose);
// Opens the dialog (or replaces its purpose) with the prompt looked up and the typed-text
// buffer set to the text.
void textEntryOpen(Game& g, std::string_view purpose, std::string_view prompt,
                   const std::string& text);
bool scr_TextEntryCommand(Game& g, std::string_view action, int value);
