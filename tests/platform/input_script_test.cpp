// The screenshot tool's input scripts: every step read whole, any bad line refuses the file.
#ifdef QV_HAVE_SDL
#include "platform/sdl/input_script.h"

#include <gtest/gtest.h>

namespace {

using K = InputScriptStep::Kind;

TEST(InputScript, StepsAndComments) {
    // Starts out non-empty to show that a successful parse clears the message left by an earlier
    // one.
    std::string error = "stale";
    // The comment and the blank line yield no steps, so ten lines give eight. One line ends in CR
    // LF, and the CR must not spoil its number.
    const auto steps = parseInputScript(
        "# start-up\n\nwait 10\r\nmove 640 360\npress 1 2\nrelease 3 4\nkey Return\n"
        "text join galaxy 7\nshot out/startup.png\nquit\n",
        error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].kind, K::Wait);
    EXPECT_EQ(steps[0].frames, 10);
    EXPECT_EQ(steps[1].kind, K::Move);
    EXPECT_EQ(steps[1].x, 640);
    EXPECT_EQ(steps[1].y, 360);
    EXPECT_EQ(steps[3].kind, K::Release);
    EXPECT_EQ(steps[4].text, "Return");
    // The text step keeps the rest of the line as it is, so the 7 is typed and not taken for a
    // count, unlike the last word of an expect step.
    EXPECT_EQ(steps[5].text, "join galaxy 7");
    EXPECT_EQ(steps[6].text, "out/startup.png");
    EXPECT_EQ(steps[7].kind, K::Quit);
}

TEST(InputScript, ChecksClicksAndHeldModifiers) {
    std::string error;
    // Covers the two places where a line is ambiguous: a number at the end of an expect step, and
    // a plus sign in a key step.
    const auto steps = parseInputScript(
        "expect Join a galaxy\nexpect Back [Esc] 30\nexpect 7\nclick Back [Esc]\n"
        "key Ctrl+Q\nkey ctrl+SHIFT+Tab\nkey Ctrl++\nkey Ctrl+\nkey Keypad -\n",
        error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[8].text, "Keypad -");  // a key name with a space in it
    EXPECT_EQ(steps[0].kind, K::Expect);
    EXPECT_EQ(steps[0].text, "Join a galaxy");
    EXPECT_EQ(steps[0].frames, kExpectDefaultFrames);
    // A last word that is a number is the frame count; a lone number is the text.
    EXPECT_EQ(steps[1].text, "Back [Esc]");
    EXPECT_EQ(steps[1].frames, 30);
    EXPECT_EQ(steps[2].text, "7");
    EXPECT_EQ(steps[2].frames, kExpectDefaultFrames);
    EXPECT_EQ(steps[3].kind, K::Click);
    EXPECT_EQ(steps[3].text, "Back [Esc]");
    // Steps remember their source line, counted from 1, so a later failure can point back into the
    // script.
    EXPECT_EQ(steps[3].line, 4);
    EXPECT_EQ(steps[4].text, "Q");
    EXPECT_TRUE(steps[4].ctrl);
    EXPECT_FALSE(steps[4].shift);
    // Modifier names match in any case and can be stacked: "ctrl+SHIFT+Tab" sets both flags and
    // leaves "Tab" as the key.
    EXPECT_EQ(steps[5].text, "Tab");
    EXPECT_TRUE(steps[5].ctrl && steps[5].shift && !steps[5].alt);
    // A modifier never eats the key's own name.
    EXPECT_EQ(steps[6].text, "+");
    EXPECT_TRUE(steps[6].ctrl);
    // With nothing after the plus there is no key left to hold the modifier for, so the whole word
    // stays the key name and ctrl is not set. "Ctrl++" above still has a "+" left over, so there
    // the modifier counts.
    EXPECT_EQ(steps[7].text, "Ctrl+");
    EXPECT_FALSE(steps[7].ctrl);
}

TEST(InputScript, WheelNotchesAndStarClicks) {
    std::string error;
    const auto steps =
        parseInputScript("wheel up\nwheel down 3\nclickstar own\nclickstar 2/14\n", error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].kind, K::Wheel);
    // A wheel step reuses the common fields: y is the direction, 1 for up and -1 for down, and
    // frames is the number of notches, 1 when none is given.
    EXPECT_EQ(steps[0].y, 1);
    EXPECT_EQ(steps[0].frames, 1);
    EXPECT_EQ(steps[1].y, -1);
    EXPECT_EQ(steps[1].frames, 3);
    EXPECT_EQ(steps[2].kind, K::ClickStar);
    EXPECT_EQ(steps[2].text, "own");
    // The star is kept as written; the parser does not split "2/14" into numbers.
    EXPECT_EQ(steps[3].text, "2/14");
}

TEST(InputScript, DragsBetweenNamedPlaces) {
    std::string error;
    const auto steps = parseInputScript("drag center left\ndrag up down\n", error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, K::Drag);
    EXPECT_EQ(steps[0].from, ScriptPlace::Center);
    EXPECT_EQ(steps[0].to, ScriptPlace::Left);
    EXPECT_EQ(steps[1].from, ScriptPlace::Up);
    EXPECT_EQ(steps[1].to, ScriptPlace::Down);
    // Places are fractions of the window, whatever its size.
    const struct {
        // For a 1280 by 720 window the outer places lie one eighth of its size from the centre:
        // 640 - 160 = 480 for left and 360 + 90 = 450 for down.
        ScriptPlace place;
        double x, y;
    } cases[] = {{ScriptPlace::Center, 640, 360},
                 {ScriptPlace::Left, 480, 360},
                 {ScriptPlace::Right, 800, 360},
                 {ScriptPlace::Up, 640, 270},
                 {ScriptPlace::Down, 640, 450}};
    for (const auto& c : cases) {
        // Starts at -1, which no case expects, so an output left unset would show.
        double x = -1, y = -1;
        scriptPlacePoint(c.place, 1280, 720, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(InputScript, AwaitNamesAFileAndItsDeadline) {
    std::string error;
    const auto steps = parseInputScript("await host-back\nawait marks/ready.txt 36000\n", error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, K::Await);
    EXPECT_EQ(steps[0].text, "host-back");
    // Without a number the deadline is the same default that expect uses.
    EXPECT_EQ(steps[0].frames, kExpectDefaultFrames);
    EXPECT_EQ(steps[1].text, "marks/ready.txt");
    EXPECT_EQ(steps[1].frames, 36000);
}

TEST(InputScript, AClickFindsTheOneVisibleButtonByItsLabel) {
    // The window used below is 640 by 360. The second "Back [Esc]" has its centre at 900 + 15 =
    // 915, outside it, and "Hidden" has no width, so neither counts as visible.
    const std::vector<VisibleButton> shown = {
        {"Options", 10, 10, 100, 30},
        {"Ready\nWaiting for players", 10, 50, 100, 30},
        {"Back [Esc]", 10, 90, 100, 30},
        {"Back [Esc]", 10, 900, 100, 30},  // scrolled out: centre below the window
        {"Join", 200, 10, 100, 30},
        {"Join", 200, 50, 100, 30},
        {"Hidden", 200, 90, 0, 30},
        {"Combat: 3 SC1 / A1 > B2\nPlanned route: A1 > B2", 300, 10, 100, 30},
        {"Movement: 2 SC1", 300, 50, 100, 30},
    };
    const struct {
        const char* label;
        // at is the index into shown, or -1 for no match; found is how many visible buttons
        // matched. "Join" fits two, so found is 2 and the caller can tell that the label was
        // ambiguous, although at still names one of them.
        int at, found;
    } cases[] = {
        {"Options", 0, 1},
        {"Ready", 1, 1},
        {"Waiting for players", 1, 1},
        {"Back [Esc]", 2, 1},
        {"Join", 5, 2},
        {"Hidden", -1, 0},
        {"Opt", -1, 0},
        {"Ready Waiting", -1, 0},
        // A trailing " *" takes the one button with a line that starts with the rest.
        {"Combat: *", 7, 1},
        {"Planned route: *", 7, 1},
        {"Opt *", 0, 1},
        {"Back *", 2, 1},
        {"Wait *", 1, 1},
        {"B2 *", -1, 0},
        {"*", -1, 0},
    };
    for (const auto& c : cases) {
        int found = -1;
        // A label must equal the whole button text or one of its lines: "Waiting for players"
        // finds button 1, but "Opt" finds nothing, nor does "Ready Waiting", which runs across the
        // line break. With " *" the start of a line is enough, so "Wait *" matches, while "B2 *"
        // fails because B2 stands only at line ends. A bare "*" matches nothing.
        const int at = scriptButton(shown, c.label, 640, 360, found);
        EXPECT_EQ(found, c.found) << c.label;
        EXPECT_EQ(at, c.at) << c.label;
    }
}

TEST(InputScript, BadLinesRefuseTheWholeFile) {
    // A trailing number on an expect step is taken as its count even when out of range, so "expect
    // Turn 0" is an error and not a search for "Turn 0". Await is stricter: its second word must
    // be a number, so a path with a space in it is refused. Paths that are absolute or climb with
    // ".." are refused too, with a backslash as well as a slash.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait\n", "line 1: wait takes a frame count"},
        {"wait 10\nwait -1\n", "line 2: wait takes a frame count"},
        {"wait 1x\n", "line 1: wait takes a frame count"},
        {"move 10\n", "line 1: a pointer step takes x and y in window pixels"},
        {"press 1 99999\n", "line 1: a pointer step takes x and y in window pixels"},
        {"shot frame.bmp\n", "line 1: shot takes a .png file"},
        {"shot .png\n", "line 1: shot takes a .png file"},
        {"quit now\n", "line 1: extra words after the step"},
        {"jump 1\n", "line 1: unknown step"},
        {"key\n", "line 1: key takes a key name"},
        {"key Ret\x01urn\n", "line 1: key takes a key name"},
        {"text abc\bd\n", "line 1: text takes the text to type"},
        {"shot /tmp/x.png\n", "line 1: shot takes a path inside the folder it runs in"},
        {"shot out/../../x.png\n", "line 1: shot takes a path inside the folder it runs in"},
        {"shot ..\\x.png\n", "line 1: shot takes a path inside the folder it runs in"},
        {"wait 1\nexpect\n", "line 2: expect takes the text to find"},
        {"expect Turn 0\n", "line 1: expect waits 1 to 1000000 frames"},
        {"expect Turn 1000001\n", "line 1: expect waits 1 to 1000000 frames"},
        {"expect a\x01 b\n", "line 1: expect takes the text to find"},
        {"click\n", "line 1: click takes a button's label"},
        {"click Op\ttions\x7f\n", "line 1: click takes a button's label"},
        {"wheel\n", "line 1: wheel takes up or down"},
        {"wheel left 2\n", "line 1: wheel takes up or down"},
        {"wheel up 0\n", "line 1: wheel turns 1 to 100 notches"},
        {"wheel up 2 3\n", "line 1: extra words after the step"},
        {"clickstar\n", "line 1: clickstar takes which star"},
        {"clickstar own near\n", "line 1: extra words after the step"},
        {"drag center\n", "line 1: drag takes two places of center, left, right, up, down"},
        {"drag center 10\n", "line 1: drag takes two places of center, left, right, up, down"},
        {"drag left left\n", "line 1: drag takes two places of center, left, right, up, down"},
        {"drag up down left\n", "line 1: extra words after the step"},
        {"await\n", "line 1: await takes a path inside the folder it runs in"},
        {"await /tmp/ready\n", "line 1: await takes a path inside the folder it runs in"},
        {"await a/../../ready\n", "line 1: await takes a path inside the folder it runs in"},
        {"await ready 0\n", "line 1: await waits 1 to 1000000 frames"},
        {"await ready soon\n", "line 1: await waits 1 to 1000000 frames"},
        {"await ready 5 6\n", "line 1: extra words after the step"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(parseInputScript(c.text, error).empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
#endif
