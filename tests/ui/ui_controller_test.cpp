/*
 * Checks what the UI controller holds after creation and how it finds the button under a point.
 * Settings have to be written before the game starts, because creation reads them. The hit test
 * needs no game, only a controller with a button list.
 */
#include "ui/ui_controller.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

struct SettingsCase {
    const char* file;  // nullptr: no settings file
    int menuSize, textSize;
    bool tutorials;
    int64_t seenMask;
};

TEST(UIController, SettingsAreReadWithTheirRules) {
    // Without a file the sizes are 2 and 1. Of the menu sizes tried, just 2 gives the large menus;
    // 2.5 and 0 become 1. Text size is cut to a whole number and held within 0 to 2, so 1.7 gives
    // 1 and 5 gives 2.
    const SettingsCase cases[] = {
        {nullptr, 2, 1, true, 0},
        {"[Interface]\nMenuSize=1\n", 1, 1, true, 0},
        {"[Interface]\nMenuSize=2.5\nTextSize=5\n", 1, 2, true, 0},
        {"[Interface]\nMenuSize=0\nTextSize=-1\n", 1, 0, true, 0},
        {"[Interface]\nTextSize=1.7\n[Tutorials]\nEnabled=0\nSeenMask=6.9\n", 2, 1, false, 6},
    };
    for (const SettingsCase& c : cases) {
        UiGame u;
        if (c.file) u.settings(c.file);
        u.start();
        const obj_UIController& ui = u.g.UIController;
        SCOPED_TRACE(c.file ? c.file : "no file");
        EXPECT_EQ(ui.MenuSize, c.menuSize);
        EXPECT_EQ(ui.TextSize, c.textSize);
        EXPECT_EQ(ui.TutorialsEnabled, c.tutorials);
        EXPECT_EQ(ui.TutorialSeenMask, c.seenMask);
        // The fonts' own copy of the text size has to agree with the controller's.
        EXPECT_EQ(u.g.global.UIFontTextSize, c.textSize);
    }
}

TEST(UIController, CreationSetsDefaults) {
    UiGame u;
    u.start();
    const obj_UIController& ui = u.g.UIController;
    EXPECT_EQ(ui.ButtonCount, 0);
    EXPECT_EQ(ui.ButtonHeight, 30);
    EXPECT_EQ(ui.GUIWidth, 1280);
    EXPECT_EQ(ui.UIPlateSeed, 13579);
    EXPECT_EQ(ui.ShipyardAssignedAR[4], 1);
    EXPECT_EQ(ui.ReaderSurface, -1);
}

TEST(UIController, HitTestTakesTheFirstHalfOpenRectangle) {
    obj_UIController ui;
    // Buttons are 30 high, so this one covers x 10 to 110 and y 10 to 40, without the far edges.
    // The second overlaps it from x 50.
    uiButtonAdd(ui, "First", "A", 0, 10, 10, 100);
    uiButtonAdd(ui, "Second", "B", 0, 50, 10, 100);
    uiButtonAdd(ui, "Hidden", "C", 0, 200, 10, 0);
    EXPECT_EQ(uiButtonHit(ui, 60, 20), 0);   // overlap: the earlier one
    EXPECT_EQ(uiButtonHit(ui, 110, 20), 1);  // right edge of the first is outside it
    EXPECT_EQ(uiButtonHit(ui, 10, 39.9), 0);
    EXPECT_EQ(uiButtonHit(ui, 10, 40), -1);   // bottom edge is outside
    EXPECT_EQ(uiButtonHit(ui, 200, 20), -1);  // width 0 is never hit, even at its X
    uiButtonClear(ui);
    EXPECT_EQ(uiButtonHit(ui, 60, 20), -1);
}

}  // namespace
