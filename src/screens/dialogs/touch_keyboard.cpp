/*
 * Adds the on-screen keyboard to the button list, either letters and digits or symbols, and gives
 * each key a row and column instead of a position. The dialogs' placement code turns those into
 * coordinates later, up to the index stored in KeyboardEndIndex.
 */
#include "screens/dialogs/touch_keyboard.h"

#include <cctype>
#include <string>

#include "game.h"
#include "text/text.h"

namespace {

struct Builder {
    Game& g;
    std::string prefix;

    void key(std::string_view kind, std::string label, double value, double row, double column) {
        obj_UIController& ui = g.UIController;
        uiButtonAdd(ui, prefix + std::string(kind), std::move(label), value, 0, 0, 0);
        // Keeps both arrays parallel to the button list: buttons added before the keyboard get 0,
        // and entries left from a longer list are cut off.
        ui.KeyboardRowAR.resize(ui.ButtonCommandAR.size(), 0);
        ui.KeyboardColumnAR.resize(ui.ButtonCommandAR.size(), 0);
        ui.KeyboardRowAR.back() = row;
        ui.KeyboardColumnAR.back() = column;
    }

    // Letters must be passed as capitals, since uppercase leaves ch as it is and only the other
    // case converts: 'A' becomes 97 with the label "a".
    void character(char ch, bool uppercase, double row, double column) {
        const unsigned char code = static_cast<unsigned char>(
            uppercase ? ch : std::tolower(static_cast<unsigned char>(ch)));
        // A "#" on a label breaks its line.
        std::string label = code == '#' ? std::string(scr_Text(g, "Hash"))
                                        : std::string(1, static_cast<char>(code));
        key("Key", std::move(label), code, row, column);
    }
};

// The printable characters that are neither digits nor letters, in code order.
std::string symbolCharacters() {
    std::string out;
    // Starts at 33 to leave out the space, which has its own key. The 94 codes less 62 letters and
    // digits make 32 symbols.
    for (int c = 33; c <= 126; ++c)
        if (!std::isalnum(c)) out.push_back(static_cast<char>(c));
    return out;
}

}  // namespace

void touchKeyboardBuild(Game& g, std::string_view prefix, TouchKeyboardCase keys) {
    Builder b{g, std::string(prefix)};
    if (keys.symbols) {
        const std::string symbols = symbolCharacters();
        for (size_t i = 0; i < symbols.size(); ++i)
            b.character(symbols[i], keys.uppercase, double(i / 10), double(i % 10));
        // The last symbol, index 31, sits at row 3, column 1, so columns 3 to 5 are free.
        b.key("Case", std::string(scr_Text(g, "a/A")), 0, 3, 3);
        b.key("Symbols", std::string(scr_Text(g, "ABC")), 0, 3, 4);
        b.key("Key", std::string(scr_Text(g, "Space")), 32, 3, 5);
    } else {
        const std::string_view rows[4] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        // The third row is set in by half a key and the fourth by a whole one, which leaves column
        // 0 free for the case key. The fourth row's letters end at column 7, before the keys at 8
        // and 9.
        const double shift[4] = {0, 0, 0.5, 1};
        for (int r = 0; r < 4; ++r)
            for (size_t i = 0; i < rows[r].size(); ++i)
                b.character(rows[r][i], keys.uppercase, r, shift[r] + double(i));
        b.key("Case", std::string(scr_Text(g, "a/A")), 0, 3, 0);
        b.key("Symbols", std::string(scr_Text(g, "!@?")), 0, 3, 8);
        b.key("Key", std::string(scr_Text(g, "Space")), 32, 3, 9);
        const std::string_view right = ".!,@";
        for (size_t r = 0; r < right.size(); ++r) b.character(right[r], true, double(r), 10);
    }
    g.UIController.KeyboardEndIndex = g.UIController.ButtonCount;
}

void scr_TouchKeyboardBuild(Game& g, std::string_view prefix) {
    touchKeyboardBuild(
        g, prefix,
        {g.ClientController.TouchKeyboardUppercase, g.ClientController.TouchKeyboardSymbols});
}
