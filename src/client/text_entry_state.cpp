// The on-screen keyboard's two page keys, the same for both dialogs.
#include "client/text_entry_state.h"

bool touchKeyboardPageKey(TouchKeyboardState& k, std::string_view action) {
    if (action == "Case") {
        k.TouchKeyboardUppercase = !k.TouchKeyboardUppercase;
        k.TouchKeyboardSymbols = false;
        return true;
    }
    if (action == "Symbols") {
        k.TouchKeyboardSymbols = !k.TouchKeyboardSymbols;
        return true;
    }
    return false;
}
