/*
 * Checks which font file and size each role yields as text size, menu size and the available files
 * change. Each game lists its missing files before start, since creation loads the fonts. The back
 * end's load and free counters show when a change of size really touches fonts.
 */
#include "ui/ui_fonts.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

std::string roleFont(UiGame& u, int role) {
    return u.d.fontName(uiFontForRole(u.g, u.d, role));
}

TEST(UIFonts, RolesAtStartUpAndAfterTextSizeChanges) {
    UiGame u;
    // Menu size 1 is needed here, because size 2 would give role 2 its large font.
    u.settings("[Interface]\nMenuSize=1\nTextSize=0\n");
    u.start();
    EXPECT_EQ(roleFont(u, 0), "Rajdhani-Medium.ttf@14");
    EXPECT_EQ(roleFont(u, 2), "Rajdhani-SemiBold.ttf@17");
    EXPECT_EQ(roleFont(u, 5), "NotoSans-Regular.ttf@14");
    EXPECT_EQ(roleFont(u, 7), "NotoSans-Regular.ttf@16");  // outside 0..6: the body font
    EXPECT_EQ(roleFont(u, -1), "NotoSans-Regular.ttf@16");

    scr_UIFontSetTextSize(u.g, 2);
    EXPECT_EQ(roleFont(u, 1), "NotoSans-Regular.ttf@20");
    EXPECT_EQ(roleFont(u, 5), "NotoSans-Regular.ttf@18");
    EXPECT_EQ(roleFont(u, 6), "Rajdhani-Medium.ttf@14");  // role 6 never changes
    const int loads = u.d.fontLoads, frees = u.d.fontFrees;
    scr_UIFontSetTextSize(u.g, 2.9);  // the same size again: nothing loaded or freed
    EXPECT_EQ(u.d.fontLoads, loads);
    // Held to 0, whose fonts were loaded at creation and kept, so going back needs no load.
    scr_UIFontSetTextSize(u.g, -3);  // 2 to 0 frees the five reloaded fonts, loads none
    EXPECT_EQ(u.d.fontFrees, frees + 5);
    EXPECT_EQ(u.d.fontLoads, loads);
    EXPECT_EQ(roleFont(u, 3), "Rajdhani-SemiBold.ttf@20");
}

TEST(UIFonts, LargeControlFontAtMenuSizeTwo) {
    UiGame u;
    u.d.missingFonts = {};
    u.start();  // no settings: menu size 2
    EXPECT_EQ(roleFont(u, 2), "Rajdhani-SemiBold.ttf@34");
    // The lookup reads the menu size each time, so the change works at once without a reload.
    u.g.UIController.MenuSize = 1;
    EXPECT_EQ(roleFont(u, 2), "Rajdhani-SemiBold.ttf@17");
}

TEST(UIFonts, MissingFilesFallBack) {
    UiGame u;
    u.d.missingFonts = {"NotoSans-Regular.ttf"};
    u.start();  // text size 1: the body reload fails too
    EXPECT_EQ(roleFont(u, 1), "Rajdhani-SemiBold.ttf@17");
    EXPECT_EQ(roleFont(u, 5), "Rajdhani-SemiBold.ttf@17");

    UiGame m;
    m.d.missingFonts = {"Rajdhani-Medium.ttf"};
    m.start();
    EXPECT_EQ(roleFont(m, 6), "NotoSans-Regular.ttf@16");
    EXPECT_EQ(roleFont(m, 0), "NotoSans-Regular.ttf@16");

    UiGame none;
    none.d.missingFonts = {"NotoSans-Regular.ttf", "Rajdhani-Medium.ttf", "Rajdhani-SemiBold.ttf"};
    none.start();
    // With no font at all, every role gives -1, also those out of range; drawing then uses the
    // default font.
    for (int role = -1; role <= 7; ++role) EXPECT_EQ(uiFontForRole(none.g, none.d, role), -1);
    scr_UIFontSetTextSize(none.g, 2);
    scr_UIFont(none.g, none.d, 2);
    none.d.drawText(0, 0, "still drawn", 1, 1);
    EXPECT_EQ(none.d.log.back(), "text \"still drawn\" at 0,0 s1,1 default left,top #FFFFFF a1");
}

}  // namespace
