// The screenshot tool's input scripts: every step read whole, any bad line refuses the file.
#ifdef QV_HAVE_SDL
#include "platform/sdl/input_script.h"

#include <gtest/gtest.h>

namespace {

using K = InputScriptStep::Kind;

// The error starts as "stale" to prove that a successful parse clears it. The comment, the blank
// line and the \r before a newline yield no step of their own, and the text step keeps the spaces
// between its words.
TEST(InputScript, StepsAndComments) {
    std::string error = "stale";
    const auto steps = parseInputScript(
        "# start-up\n\nwait 10\r\nmove 640 360\npress 1 2\nrelease 3 4\nkey Return\n"
        "text join galaxy 7\nshot out/startup.png\nquit\n",
        error);
    EXPECT_EQ(error, "");
    // Stops the test here on a wrong count, since the checks below index up to step 7.
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].kind, K::Wait);
    EXPECT_EQ(steps[0].frames, 10);
    EXPECT_EQ(steps[1].kind, K::Move);
    EXPECT_EQ(steps[1].x, 640);
    EXPECT_EQ(steps[1].y, 360);
    EXPECT_EQ(steps[3].kind, K::Release);
    EXPECT_EQ(steps[4].text, "Return");
    EXPECT_EQ(steps[5].text, "join galaxy 7");
    EXPECT_EQ(steps[6].text, "out/startup.png");
    EXPECT_EQ(steps[7].kind, K::Quit);
}

// One bad line empties the result even when the lines before it were good, as in the second case,
// whose error also shows that lines count from 1. Numbers must be read to their end, so "1x"
// fails. Control characters are refused in key names and typed text, and a backslash counts as a
// folder separator just like a slash.
TEST(InputScript, BadLinesRefuseTheWholeFile) {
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
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(parseInputScript(c.text, error).empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
#endif
