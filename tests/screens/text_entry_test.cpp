/*
 * Checks the on-screen text prompt from three sides: the key list the keyboard builds, the places
 * of keys and action buttons after layout, and the texts and fills that a drawn frame logs. The
 * first test builds the keyboard alone; the others open the prompt with textEntryOpen, lay it out
 * and read the shared button arrays or the frame log. A test that switches the layout or the case
 * by a command lays the prompt out again before it reads the keys.
 */
#include "screens/dialogs/text_entry.h"

#include "accounts/text_entry_dialog.h"
#include "client/client_command.h"
#include "dialogs_fixture.h"
#include "screens/dialogs/touch_keyboard.h"

namespace {

// Opens the prompt as the player name entry. The text is what the box holds at the start: ""
// leaves it empty, "Ann" is drawn as "Ann_".
void prompt(DialogGame& t, const std::string& text) {
    textEntryOpen(t.g, "HostName", "Enter your player name (3-24 characters):", text);
}

TEST(TouchKeyboard, LetterAndSymbolLayoutsHaveTheirKeysOnTheGrid) {
    struct Case {
        const char* name;
        bool uppercase, symbols;
        int keys;
        // command suffix, label, value, row, column
        std::vector<std::tuple<std::string, std::string, double, double, double>> probes;
    };
    const std::vector<Case> cases = {
        {"letters",
         true,
         false,
         43,
         {{"Key", "1", '1', 0, 0},
          {"Key", "Q", 'Q', 1, 0},
          {"Key", "A", 'A', 2, 0.5},
          {"Key", "L", 'L', 2, 8.5},
          {"Key", "Z", 'Z', 3, 1},
          {"Case", "a/A", 0, 3, 0},
          {"Symbols", "!@?", 0, 3, 8},
          {"Key", "Space", 32, 3, 9},
          {"Key", ".", '.', 0, 10},
          {"Key", "@", '@', 3, 10}}},
        {"lower case",
         false,
         false,
         43,
         {{"Key", "q", 113, 1, 0}, {"Key", "7", '7', 0, 6}, {"Key", "!", '!', 1, 10}}},
        {"symbols",
         true,
         true,
         35,
         {{"Key", "!", 33, 0, 0},
          {"Key", "Hash", 35, 0, 2},
          {"Key", "+", 43, 1, 0},
          {"Key", ":", 58, 1, 5},
          {"Key", "?", 63, 2, 0},
          {"Key", "[", 91, 2, 2},
          {"Key", "|", 124, 2, 9},
          {"Key", "}", 125, 3, 0},
          {"Key", "~", 126, 3, 1},
          {"Case", "a/A", 0, 3, 3},
          {"Symbols", "ABC", 0, 3, 4},
          {"Key", "Space", 32, 3, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogGame t;
        // Takes index 0 before the keyboard is built, so the build has to append to the list: 43
        // keys give 44 buttons, and KeyboardEndIndex, one past the last key, is 44 too.
        uiButtonAdd(t.ui(), "Earlier", "kept", 0, 0, 0, 0);
        touchKeyboardBuild(t.g, "Text", {c.uppercase, c.symbols});
        ASSERT_EQ(t.ui().ButtonCount, c.keys + 1);
        EXPECT_EQ(t.ui().KeyboardEndIndex, c.keys + 1);
        for (const auto& [suffix, label, value, row, column] : c.probes) {
            SCOPED_TRACE(label);
            // Label and command must match on the same button. The command is the prefix "Text"
            // given to the build plus the suffix, so "Key" is looked up as "TextKey"; a missing
            // key gives -1.
            const int i = [&] {
                for (size_t k = 0; k < t.ui().ButtonLabelAR.size(); ++k)
                    if (t.ui().ButtonLabelAR[k] == label &&
                        t.ui().ButtonCommandAR[k] == "Text" + suffix)
                        return int(k);
                return -1;
            }();
            // Stops on -1, which would become a huge index in the reads below, and on 0, the slot
            // of the button added before the build.
            ASSERT_GE(i, 1);
            EXPECT_EQ(t.ui().ButtonValueAR[size_t(i)], value);
            EXPECT_EQ(t.ui().KeyboardRowAR[size_t(i)], row);
            EXPECT_EQ(t.ui().KeyboardColumnAR[size_t(i)], column);
        }
        // No letter escapes the case switch, and no "#" reaches a label.
        for (size_t k = 1; k < t.ui().ButtonLabelAR.size(); ++k) {
            const std::string& l = t.ui().ButtonLabelAR[k];
            EXPECT_EQ(l.find('#'), std::string::npos);
            if (l.size() == 1 && std::isalpha(static_cast<unsigned char>(l[0]))) {
                EXPECT_EQ(bool(std::isupper(static_cast<unsigned char>(l[0]))), c.uppercase) << l;
            }
        }
    }
}

TEST(TextEntryLayout, KeysAndTheActionRowStandInThePanelAndTheRolesTakeTheCorners) {
    for (const bool symbols : {false, true}) {
        SCOPED_TRACE(symbols);
        DialogGame t;
        prompt(t, "");
        // The prompt opens on the letters, so one switch brings up the symbols.
        if (symbols) scr_ClientCommand(t.g, "TextSymbols", 0);
        t.layout();
        // Nothing stands before the keyboard here, so its key count is also the index of the first
        // action button.
        const size_t end = symbols ? 35 : 43;
        ASSERT_EQ(size_t(t.ui().KeyboardEndIndex), end);
        ASSERT_EQ(size_t(t.ui().ButtonCount), end + 3);
        EXPECT_EQ(t.ui().ButtonHeight, 28);

        const PlacedButton first = t.at(0);
        EXPECT_EQ(first.command, "TextKey");
        EXPECT_DOUBLE_EQ(first.x, PX + 11);
        EXPECT_DOUBLE_EQ(first.y, PY + 158);
        EXPECT_DOUBLE_EQ(first.width, K - 2);
        const PlacedButton space = t.key("TextKey", "Space");
        // Space is in row 3 of both layouts, but in column 9 of the letters and column 5 of the
        // symbols. A row takes 32: the button's 28 and a gap of 4.
        EXPECT_DOUBLE_EQ(space.x, PX + 11 + (symbols ? 5 : 9) * K);
        EXPECT_DOUBLE_EQ(space.y, PY + 158 + 3 * 32);

        // "Back" keeps the first third; "OK" and "Cancel" leave theirs for the corners.
        const PlacedButton back = t.at(end);
        EXPECT_EQ(back.command, "TextBackspace");
        EXPECT_EQ(back.label, "Back");
        EXPECT_DOUBLE_EQ(back.x, PX + 11);
        // 286 is 158 + 4 * 32, so the action row follows the four key rows at the same pitch.
        EXPECT_DOUBLE_EQ(back.y, PY + 286);
        EXPECT_DOUBLE_EQ(back.width, (PW - 22) / 3 - 2);
        const PlacedButton ok = t.at(end + 1), cancel = t.at(end + 2);
        EXPECT_EQ(ok.command, "TextConfirm");
        EXPECT_EQ(cancel.command, "TextCancel");
        // The right edge comes to 1268 and the top to 680, which leaves 12 free to the right and
        // below.
        EXPECT_DOUBLE_EQ(ok.x + ok.width, 1280 - 12);
        EXPECT_DOUBLE_EQ(ok.y, 720 - 12 - 28);
        EXPECT_EQ(cancel.x, 12);
        EXPECT_EQ(cancel.y, 12);
    }
}

TEST(TextEntryLayout, TheCaseKeyOfTheSymbolLayoutReturnsToLettersWithTheCaseFlipped) {
    DialogGame t;
    prompt(t, "");
    scr_ClientCommand(t.g, "TextSymbols", 0);
    t.layout();
    const int caseKey = t.find("TextCase");
    ASSERT_GE(caseKey, 0);
    // Sent while the symbols show. The prompt opened in upper case, so the flip gives "q" (113)
    // and not "Q" (81).
    scr_ClientCommand(t.g, "TextCase", 0);
    t.layout();
    EXPECT_EQ(t.ui().KeyboardEndIndex, 43);
    const PlacedButton q = t.key("TextKey", "q");
    EXPECT_EQ(q.value, 113);
    // The key types what it shows.
    scr_ClientCommand(t.g, "TextKey", q.value);
    EXPECT_EQ(t.c().TextEntryText, "q");
}

TEST(TextEntryPanel, DrawsHeadingPromptTypedTextWithCursorAndHint) {
    DialogGame t;
    prompt(t, "Ann");
    t.layout();
    const GuiFrameReport r = t.frame();
    EXPECT_EQ(r.panel, "TextEntry");
    // The prompt is too wide for this panel and wraps into two texts, which makes five from the
    // heading to the hint.
    EXPECT_EQ(t.textsFrom("PLAYER SETUP", 5),
              (std::vector<std::string>{"PLAYER SETUP", "Enter your player name (3-24",
                                        "characters):", "Ann_", "Enter confirms / Esc cancels"}));
    // The box is black, behind the typed text.
    EXPECT_LT(t.position("PLAYER SETUP"), t.position("Ann_"));
    bool blackBox = false;
    // rfind from position 0 is a prefix test, so what the log line holds after the colour does not
    // matter.
    for (const std::string& l : t.d.log)
        if (l.rfind("fill 936,164 1264,196 #000000", 0) == 0) blackBox = true;
    EXPECT_TRUE(blackBox);
}

TEST(TextEntryPanel, TheLargeMenuSizeDrawsTheLargeEntryPanelInstead) {
    DialogGame t;
    t.ui().MenuSize = 2;
    // Longer than the box: the front is cut so the cursor stays in view.
    textEntryOpen(t.g, "JoinNewAddress",
                  "New galaxy host address (optional :port):", std::string(200, 'w'));
    scr_UpdateLayout(t.g);
    const GuiFrameReport r = t.frame();
    EXPECT_EQ(r.panel, "TextEntry");
    EXPECT_TRUE(t.drew("PLAYER SETUP"));
    // "..." and the end of the text with the cursor, in the black box across the panel (12 +
    // 8 to 1280 - 20, 40 to 96 below the top at (720 - 512) / 2); the prompt on the status row.
    bool cutWithCursor = false;
    // Uncut, dots, text and cursor would make 3 + 200 + 1 = 204 characters, so fewer than 204
    // shows that some were dropped, and more than 4 that at least one "w" is left. From index 3
    // on, the first character other than "w" has to be the cursor at the end.
    for (const std::string& s : t.texts())
        if (s.size() > 4 && s.size() < 204 && s.rfind("...", 0) == 0 && s.back() == '_' &&
            s.find_first_not_of('w', 3) == s.size() - 1)
            cutWithCursor = true;
    EXPECT_TRUE(cutWithCursor);
    // With the panel top at 104 the box runs from 144 to 200, and it must be filled exactly once.
    EXPECT_EQ(t.lines("fill 20,144 1260,200 #000000").size(), 1u);
    bool promptOnStatusRow = false;
    for (const std::string& l : t.d.log)
        if (l.rfind("text \"New galaxy host address (optional :port):\" at 20,584 ", 0) == 0)
            promptOnStatusRow = true;
    EXPECT_TRUE(promptOnStatusRow);
}

}  // namespace
