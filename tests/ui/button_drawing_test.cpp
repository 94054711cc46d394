/*
 * Draws one button at a time with scr_DrawButton and compares the lines this leaves in the draw
 * log. Pointer, tutorial flag and chosen race are written into the game state beforehand, since
 * the hover, press and emblem looks depend on them. The lines() helper picks log entries by how
 * they begin, in drawing order, so an index names one particular draw. Clearing the log between
 * two draws makes those indexes start at 0 again.
 */
#include "ui/button_drawing.h"

#include <gtest/gtest.h>

#include "client/client_command.h"
#include "ui/layout_pass.h"
#include "ui/ui_fonts.h"
#include "ui_fixture.h"

namespace {

struct Buttons : ::testing::Test {
    UiGame u;
    void SetUp() override {
        u.settings("[Interface]\nMenuSize=1\n");
        u.start();
        // Drops anything start() logged, so that sizes and indexes count the test's own draws.
        u.d.log.clear();
    }
    // Writes the pointer state directly, without an input step; it holds for every later draw
    // until the next call.
    void pointer(double x, double y, bool held) {
        u.g.InputController.PointerX = x;
        u.g.InputController.PointerY = y;
        u.g.InputController.PointerHeld = held;
    }
    // The tint of the n-th left-cap draw (0 the shadow's, 1 the skin's).
    std::string middleTint(size_t n) {
        // Seven characters are the '#' and six hex digits. A missing draw gives "", which fails
        // the comparison instead of reading past the end.
        auto m = u.lines("sprite spr_UIButtonLeft");
        return n < m.size() ? m[n].substr(m[n].find('#'), 7) : "";
    }
};

TEST_F(Buttons, HoveredAndPressedPrimary) {
    // Each channel moves 35% of the way to 255 and is rounded: 0xBE is 190, 190 + 0.35 * 65 =
    // 212.75, so 213 or 0xD5.
    EXPECT_EQ(rgbHex(uiMix({0xBE, 0xF2, 0xF8}, {255, 255, 255}, 0.35)), "#D5F7FA");
    pointer(50, 15, false);
    scr_DrawButton(u.g, u.d, 0, 0, 100, 30, "Submit", "SubmitTurn", 0);
    EXPECT_EQ(middleTint(0), "#000000");
    EXPECT_EQ(middleTint(1), "#D5F7FA");
    const std::string free = u.lines("text").back();
    u.d.log.clear();
    pointer(50, 15, true);
    scr_DrawButton(u.g, u.d, 0, 0, 100, 30, "Submit", "SubmitTurn", 0);
    // Shadow stays at +2,+3; the skin moves 1 right and down; the label only down.
    auto mids = u.lines("sprite spr_UIButtonLeft");
    // The space after the coordinates keeps "2,3" from also matching a value such as "2,30".
    EXPECT_NE(mids[0].find("at 2,3 "), std::string::npos);
    EXPECT_NE(mids[1].find("at 1,1 "), std::string::npos);
    // Six characters of 8.5 units are 51 wide, so centring gives x = (100 - 51) / 2 = 24.5. The
    // free label's y is (30 - 17) / 2 = 6.5, and the press adds 1.
    EXPECT_EQ(u.lines("text").back(),
              "text \"Submit\" at 24.5,7.5 s1,1 Rajdhani-SemiBold.ttf@17 "
              "left,top #FFFFFF a1");
    EXPECT_EQ(free,
              "text \"Submit\" at 24.5,6.5 s1,1 Rajdhani-SemiBold.ttf@17 left,top #FFFFFF a1");
    EXPECT_EQ(u.d.font(), uiFontForRole(u.g, u.d, 1));
}

TEST_F(Buttons, DisabledNeverHoversAndTutorialsBlockHover) {
    pointer(50, 15, true);
    scr_DrawButton(u.g, u.d, 0, 0, 100, 30, "Off", "Disabled", 0);
    EXPECT_EQ(middleTint(1), "#879198");
    EXPECT_NE(u.lines("text").back().find("#747E88"), std::string::npos);
    u.d.log.clear();
    u.g.UIController.TutorialOpen = true;
    scr_DrawButton(u.g, u.d, 0, 0, 100, 30, "", "", 0);
    EXPECT_EQ(middleTint(1), "#FFFFFF");
    u.d.log.clear();
    scr_DrawButton(u.g, u.d, 0, 0, 100, 30, "OK", "TutorialConfirm", 0);
    EXPECT_EQ(middleTint(1), "#FFFFFF");  // white mixed toward white stays white
    // With the tint unable to tell, the shift by 1 is what shows that the tutorial's own button
    // still reacts while the tutorial is open.
    EXPECT_NE(u.lines("sprite spr_UIButtonLeft")[1].find("at 1,1 "), std::string::npos);
}

TEST_F(Buttons, LabelsShrinkAndRowsSplit) {
    pointer(-50, -50, false);
    // 17-point control font: 8.5 units a character; 40 characters need 340, 76 are free.
    scr_DrawButton(u.g, u.d, 0, 0, 100, 30, std::string(40, 'x'), "Anything", 0);
    // 76 / 340 = 0.2235, logged as 0.224; both axes shrink alike, so the letters keep their shape.
    EXPECT_NE(u.lines("text").back().find(" s0.224,0.224 "), std::string::npos);
    u.d.log.clear();
    // The '#' splits the label into a title and a detail, drawn as two texts in that order.
    // Without one, as in the last draw here, a directory row draws a single text.
    scr_DrawButton(u.g, u.d, 0, 0, 400, 40, "Title#Detail", "DirectoryOtherRow", 0);
    auto texts = u.lines("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("at 16,7 "), std::string::npos);
    EXPECT_NE(texts[0].find("a0.78"), std::string::npos);
    EXPECT_NE(texts[1].find("#B8D1DD a0.78"), std::string::npos);
    // Darkened by a quarter: the default skin tint white becomes #BFBFBF.
    EXPECT_EQ(middleTint(1), "#BFBFBF");
    u.d.log.clear();
    scr_DrawButton(u.g, u.d, 0, 0, 400, 40, "Only title", "DirectoryJoinRow", 0);
    EXPECT_EQ(u.lines("text").size(), 1u);
}

TEST_F(Buttons, FlatLookForAnEmptyRectangleAndEmblemRules) {
    scr_DrawButton(u.g, u.d, 10, 10, 10, 40, "X", "", 0);
    EXPECT_EQ(u.lines("fill").size(), 1u);
    EXPECT_EQ(u.lines("line").size(), 1u);
    u.d.log.clear();
    // With an emblem frame (the seat picked race row 2 in the lobby; the layout pass takes its
    // frame), a wide button shows both emblems; a narrow one none.
    u.g.ClientController.LocalPlayerID = 1;
    u.g.ClientController.PlayerCount = 1;
    scr_ClientCommand(u.g, "LobbyChooseRace", 2);
    scr_UpdateLayout(u.g);
    u.d.log.clear();
    scr_DrawButton(u.g, u.d, 0, 0, 400, 30, "Go", "Anything", 0);
    auto emblems = u.lines("sprite spr_RaceMenuEmblems");
    ASSERT_EQ(emblems.size(), 2u);
    // The emblems mirror each other: 31 units in from the left, and 400 - 31 = 369 for the right
    // one.
    EXPECT_EQ(emblems[0], "sprite spr_RaceMenuEmblems f4 at 31,15 s0.086,0.086 r0 #FFFFFF a1");
    EXPECT_EQ(emblems[1], "sprite spr_RaceMenuEmblems f5 at 369,15 s0.086,0.086 r0 #FFFFFF a1");
    u.d.log.clear();
    // 30 * 850 / 363 is about 70.2, so this button is about 73.2 units wide, too narrow for the
    // emblems.
    scr_DrawButton(u.g, u.d, 0, 0, 30 * 850.0 / 363 + 3, 30, "Go", "Anything", 0);
    EXPECT_TRUE(u.lines("sprite spr_RaceMenuEmblems").empty());
    u.d.log.clear();
    scr_DrawButton(u.g, u.d, 0, 0, 400, 30, "Off", "StartBlocked", 0);
    EXPECT_NE(u.lines("sprite spr_RaceMenuEmblems")[0].find("a0.45"), std::string::npos);
}

TEST_F(Buttons, ResumeProgressRowShowsOnlyTheProgress) {
    // The value picks the look here: -38 turns a "Disabled" button into the progress row, while 5
    // below gives the ordinary greyed button with its label.
    scr_DrawButton(u.g, u.d, 0, 0, 300, 40, "Ignored", "Disabled", -38);
    EXPECT_EQ(u.lines("fill").size(), 2u);  // track and sliding block
    for (const std::string& t : u.lines("text")) EXPECT_EQ(t.find("Ignored"), std::string::npos);
    u.d.log.clear();
    scr_DrawButton(u.g, u.d, 0, 0, 300, 40, "Greyed", "Disabled", 5);
    EXPECT_TRUE(u.lines("fill").empty());
    EXPECT_NE(u.lines("text").back().find("Greyed"), std::string::npos);
}

}  // namespace
