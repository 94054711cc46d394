// The text prompt dialog's state and the on-screen keyboard's, both on obj_ClientController.
#pragma once
#include <string>
#include <string_view>

// The keyboard's case and symbol page, shared by the sign-in dialog and the prompt; opening or
// closing either dialog leaves them as they are.
struct TouchKeyboardState {
    std::string TouchKeyboardLayout = "US_QWERTY";
    bool TouchKeyboardUppercase = true;
    bool TouchKeyboardSymbols = false;
};

// "Case" flips the case and leaves the symbol page; "Symbols" flips the page and keeps the
// case. False, nothing changed, for any other action.
bool touchKeyboardPageKey(TouchKeyboardState& k, std::string_view action);

// The prompt dialog. Only its commands (accounts/text_entry_dialog.cpp) write it: it opens
// through textEntryOpen and closes through its own "Cancel" or an accepted "Confirm".
struct TextEntryDialog {
    bool TextEntryOpen = false;
    std::string TextEntryPurpose;
    std::string TextEntryPrompt;  // already looked up
    std::string TextEntryText;
};
