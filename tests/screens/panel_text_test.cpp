// The pre-game panels' one text block: the heading 12 below the panel's top and 16 in, and
// paragraphs wrapped to the panel less 32, one line every 18 units, on the dialogs and the
// session screens alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "accounts/text_entry_dialog.h"
#include "dialogs_fixture.h"

namespace {

struct Drawn {
    // One logged text with the place it was drawn at, in window units, as the checks add PX and PY
    // to the panel's own offsets.
    std::string text;
    double x = 0, y = 0;
};

// The texts of the log with their places.
std::vector<Drawn> drawnTexts(const std::vector<std::string>& log) {
    std::vector<Drawn> out;
    for (const std::string& l : log) {
        // An entry has the form text "JOIN" at 516,212. The prefix is 6 characters long, so the
        // text starts at index 6, and the closing mark with its "at" is 5 long, so x starts at
        // close + 5.
        if (l.rfind("text \"", 0) != 0) continue;
        const size_t close = l.find("\" at ", 6);
        if (close == std::string::npos) continue;
        Drawn d;
        d.text = l.substr(6, close - 6);
        d.x = std::stod(l.substr(close + 5));
        // The comma is looked for from the closing quote on, so commas inside the text do no harm.
        // For x, stod stops at that same comma by itself.
        d.y = std::stod(l.substr(l.find(',', close) + 1));
        out.push_back(d);
    }
    return out;
}

TEST(PanelText, HeadingAndParagraphLinesStandAlikeOnEveryPreGamePanel) {
    struct Case {
        const char* panel;
        std::function<void(DialogGame&)> open;
        const char* heading;
        const char* firstLine;  // the start of the paragraph's first line
        double paragraphY;      // below the panel's top
        // Further lines may follow, but only this many are checked for their place.
        size_t lines;           // at least
    };
    const std::vector<Case> cases = {
        {"JoinMode", [](DialogGame& t) { t.s().JoinModeSelectOpen = true; }, "JOIN A GALAXY",
         "Connect to a host", 34, 2},
        {"HostConnectionSetup",
         [](DialogGame& t) {
             t.s().HostConnectionSetupOpen = true;
             t.s().HostModeChoice = 1;
         },
         "HOST CONNECTION SETUP", "UPnP requests TCP 6510", 144, 3},
        {"TextEntry",
         [](DialogGame& t) {
             textEntryOpen(t.g, "HostName", "Enter your player name (3-24 characters):", "");
         },
         "PLAYER SETUP", "Enter your player name", 44, 2},
        {"SignInDialog",
         [](DialogGame& t) {
             t.c().AccountLoginOpen = true;
             t.c().AccountLoginStatus =
                 "The account service is unavailable. Please try again in a little while.";
         },
         "KESWYN ACCOUNT", "The account service", 390, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        DialogGame t;
        c.open(t);
        t.layout();
        ASSERT_EQ(t.frame().panel, c.panel);
        const std::vector<Drawn> texts = drawnTexts(t.d.log);
        // One index serves both searches and never goes back, so the paragraph has to be drawn
        // after the heading.
        size_t at = 0;
        while (at < texts.size() && texts[at].text != c.heading) ++at;
        ASSERT_LT(at, texts.size()) << "no heading";
        EXPECT_EQ(texts[at].x, PX + 16);
        EXPECT_EQ(texts[at].y, PY + 12);
        while (at < texts.size() && texts[at].text.rfind(c.firstLine, 0) != 0) ++at;
        // When no text starts with firstLine, at equals the size and this fails too, so the reads
        // of texts[at + k] below stay in range.
        ASSERT_LE(at + c.lines, texts.size()) << "no paragraph of " << c.lines << " lines";
        for (size_t k = 0; k < c.lines; ++k) {
            const Drawn& line = texts[at + k];
            // This looks for a backslash followed by the letter n, two characters, not for a line
            // break itself.
            EXPECT_EQ(line.text.find("\\n"), std::string::npos) << "one text per line";
            EXPECT_EQ(line.x, PX + 16) << line.text;
            // For TextEntry the lines stand at PY + 44 and PY + 62.
            EXPECT_DOUBLE_EQ(line.y, PY + c.paragraphY + 18 * double(k)) << line.text;
        }
    }
}

}  // namespace
