#include "screens/screen_table.h"

#include <gtest/gtest.h>

#include <set>

#include "screen_setups.h"
#include "screens_fixture.h"
#include "ui/input_step.h"
#include "ui/layout_pass.h"

namespace {

const ScreenRow* row(std::string_view name) {
    for (const ScreenRow& r : screenTable())
        if (r.name == name) return &r;
    return nullptr;
}

// For every set-up, at every window size and both menu sizes: the screen the real layout pass
// chose is the one the real frame draws, and its input layer (or an overlay's over it, such as
// the lobby's first tutorial) is the one that takes the frame.
TEST(ScreenTable, TheLaidOutScreenIsDrawnAndTakesTheInput) {
    const std::pair<int, int> windows[] = {{1024, 768}, {1280, 720}, {1920, 1080}, {3840, 2160}};
    for (const ScreenSetUp& c : screenSetUps()) {
        const ScreenRow* expected = row(c.screen);
        ASSERT_NE(expected, nullptr) << c.name;
        for (const auto& [w, h] : windows) {
            for (int menu : {1, 2}) {
                SCOPED_TRACE(c.name + " at " + std::to_string(w) + "x" + std::to_string(h) +
                             " menu " + std::to_string(menu));
                ScreensGame t;
                t.d.width = w;
                t.d.height = h;
                t.ui().MenuSize = menu;
                c.setUp(t);
                scr_UpdateLayout(t.g);
                EXPECT_EQ(t.ui().LayoutScreen, c.screen);
                EXPECT_EQ(t.frame().panel, c.screen);
                scr_InputControllerStep(t.g);
                const std::string_view own =
                    expected->input != nullptr ? expected->input->name : std::string_view{};
                EXPECT_EQ(t.g.InputController.InputLayerTaken,
                          c.overlay.empty() ? own : std::string_view{c.overlay});
            }
        }
    }
}

TEST(ScreenTable, OneRowPerScreenAndOneOwnerPerReaderKind) {
    std::set<std::string_view> names;
    std::set<int> kinds;
    for (const ScreenRow& r : screenTable()) {
        EXPECT_TRUE(names.insert(r.name).second) << r.name;
        for (int k : r.readerKinds) EXPECT_TRUE(kinds.insert(k).second) << r.name << " " << k;
    }
    // The last row is the screen when nothing else shows.
    ScreensGame t;
    t.inPlay();
    EXPECT_TRUE(screenTable().back().shows(t.g));
    EXPECT_EQ(&screenPick(t.g), &screenTable().back());
}

// The chain built from the frame's layers and the rows' keeps the one order: each screen layer
// at its place among the frame's, and a layer rows share (the reader panel's) only once.
TEST(ScreenTable, TheInputChainTakesTheRowsLayersAtTheirPlaces) {
    const std::vector<std::string_view> expected = {
        "elimination return", "Alt+Enter",      "Ctrl+Q",         "galaxy start-up",
        "intro and title",    "combat replay",  "turn replay",    "victory",
        "galaxy welcome",     "lobby tutorial", "seat approval",  "pairing panel",
        "tutorial pop-up",    "wheel",          "sign-in dialog", "cheat menu toggle",
        "cheat menu",         "reader panel",   "text entry",     "colour menu",
        "galaxy options help"};
    EXPECT_EQ(inputLayerOrder(), expected);
}

}  // namespace
