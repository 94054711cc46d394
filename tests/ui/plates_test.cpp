/*
 * Draws plates, button skins and fitted text on the recording back end and compares the log lines,
 * which hold sprite, place, scale or size, tint and alpha. The fixture starts the game and clears
 * the log, so the log holds only what a test draws; a test that draws several times clears it in
 * between. Because whole lines are compared, draw order and rounding to three decimals count too.
 * The slot tests draw nothing: they follow the seed, variants and visible flags kept in the UI
 * controller, and one of them needs a game that was never started.
 */
#include "ui/plates.h"

#include <gtest/gtest.h>

#include "ui/ui_fonts.h"
#include "ui_fixture.h"

namespace {

struct Plates : ::testing::Test {
    UiGame u;
    void SetUp() override {
        u.start();
        u.d.log.clear();
    }
};

// The rectangle is given by two corners, and the skin art is scaled to its height. At 30 high a
// cap is 425 * 30 / 363 = 35.1 wide, so caps need more than 74.2 units; the first rectangle has 70
// and gets one piece scaled 70 / 512 = 0.137.
TEST_F(Plates, SkinPieceCountFollowsTheCentreWidth) {
    const Rgb white{255, 255, 255};
    // Narrower than two caps and 4 units: one middle piece stretched over it all.
    EXPECT_TRUE(scr_DrawButtonSkin(u.g, u.d, 10, 20, 80, 50, white, 1));
    EXPECT_EQ(u.d.log, std::vector<std::string>{
                           "sprite spr_UIButtonMiddle f0 at 10,20 s0.137,0.083 r0 #FFFFFF a1"});
    // At height 363 the caps are 425 and a middle piece 512 wide.
    u.d.log.clear();
    // The centre is 1.6 pieces wide, which rounds to two pieces squeezed to 0.8 each: 425 + 409.6
    // = 834.6 for the second. At 1.4 it rounds to one piece stretched to 1.4.
    scr_DrawButtonSkin(u.g, u.d, 0, 0, 850 + 1.6 * 512, 363, white, 1);
    EXPECT_EQ(u.d.log, (std::vector<std::string>{
                           "sprite spr_UIButtonLeft f0 at 0,0 s1,1 r0 #FFFFFF a1",
                           "sprite spr_UIButtonMiddle f0 at 425,0 s0.8,1 r0 #FFFFFF a1",
                           "sprite spr_UIButtonMiddle f0 at 834.6,0 s0.8,1 r0 #FFFFFF a1",
                           "sprite spr_UIButtonRight f0 at 1244.2,0 s1,1 r0 #FFFFFF a1"}));
    u.d.log.clear();
    scr_DrawButtonSkin(u.g, u.d, 0, 0, 850 + 1.4 * 512, 363, {1, 2, 3}, 0.5);
    ASSERT_EQ(u.d.log.size(), 3u);
    EXPECT_EQ(u.d.log[1], "sprite spr_UIButtonMiddle f0 at 425,0 s1.4,1 r0 #010203 a0.5");
    // Just past the cap threshold: two caps and one middle piece.
    u.d.log.clear();
    // The centre is only 5 units here, far below half a piece, yet one middle piece is still drawn
    // so that no gap opens between the caps.
    scr_DrawButtonSkin(u.g, u.d, 0, 0, 30 * 850.0 / 363 + 5, 30, white, 1);
    EXPECT_EQ(u.d.log.size(), 3u);
    // Empty rectangles draw nothing and say so.
    u.d.log.clear();
    // The first has equal x values, the second a bottom edge above its top.
    EXPECT_FALSE(scr_DrawButtonSkin(u.g, u.d, 5, 5, 5, 40, white, 1));
    EXPECT_FALSE(scr_DrawButtonSkin(u.g, u.d, 5, 5, 40, 4, white, 1));
    EXPECT_TRUE(u.d.log.empty());
}

TEST_F(Plates, NineSliceBordersAndOpenBottom) {
    // At 30 high the borders are 10, a third of the height, where the 300 high plates below have
    // 24. That leaves 280 x 10 for the centre.
    scr_DrawMenuPlate(u.g, u.d, 0, 0, 300, 30, 0, false, kPlateTint);
    ASSERT_EQ(u.lines("part").size(), 9u);
    // The centre is drawn first, and the corners come after the edges from index 5 on.
    EXPECT_EQ(u.d.log[0],
              "part spr_UIInventoryPlateCorner f0 src 208,268 1120x464 to 10,10 280x10 #91999D a1");
    EXPECT_EQ(u.d.log[5],
              "part spr_UIInventoryPlateCorner f0 src 48,108 160x160 to 0,0 10x10 #91999D a1");
    u.d.log.clear();
    scr_DrawMenuPlate(u.g, u.d, 0, 0, 300, 300, 1, false, kRaceListPlateTint);
    EXPECT_EQ(u.d.log[8],
              "part spr_UIInventoryPlate f0 src 1328,732 160x160 to 276,276 24x24 #529B74 a1");
    u.d.log.clear();
    scr_DrawMenuPlate(u.g, u.d, 0, 0, 300, 300, 0, true, kPlateTint);
    // An open bottom leaves out the three bottom pieces, so six of nine remain.
    ASSERT_EQ(u.d.log.size(), 6u);
    // Centre and side edges run to the bottom edge.
    EXPECT_EQ(
        u.d.log[0],
        "part spr_UIInventoryPlateCorner f0 src 208,268 1120x464 to 24,24 252x276 #91999D a1");
    EXPECT_EQ(u.d.log[2],
              "part spr_UIInventoryPlateCorner f0 src 48,268 160x464 to 0,24 24x276 #91999D a1");
    // The tint must not leak into later drawing, so the colour is white again.
    EXPECT_EQ(u.d.colour(), (Rgb{255, 255, 255}));
}

TEST_F(Plates, TallPlateCaps) {
    // An alpha other than 1 is set first to show that the plate is drawn opaque all the same and
    // leaves alpha at 1.
    u.d.setAlpha(0.3);
    // The caps keep the art's proportions across the width: 160 * 100 / 1440 = 11.111. The middle
    // takes the remaining 577.778.
    scr_DrawTallMenuPlate(u.g, u.d, 0, 0, 100, 600, 0);
    EXPECT_EQ(u.d.log, (std::vector<std::string>{
                           "part spr_UIInventoryPlateCorner f0 src 48,108 1440x160 to 0,0 "
                           "100x11.111 #91999D a1",
                           "part spr_UIInventoryPlateCorner f0 src 48,268 1440x464 to 0,11.111 "
                           "100x577.778 #91999D a1",
                           "part spr_UIInventoryPlateCorner f0 src 48,732 1440x160 to 0,588.889 "
                           "100x11.111 #91999D a1"}));
    EXPECT_EQ(u.d.alpha(), 1);
}

TEST_F(Plates, FittedTextOnlyShrinks) {
    scr_UIFont(u.g, u.d, 1);  // body 18 at text size 1: 9 units a character
    // "abcd" is 36 units wide and has 100, so it stays at scale 1 and is not enlarged. With a
    // maximum of 1 the scale is 1 / 36 = 0.028.
    scr_DrawTextFitLine(u.d, 5, 6, "abcd", 100);
    scr_DrawTextFitLine(u.d, 5, 6, "abcd#ab", 18);  // widest line 36: half
    scr_DrawTextFitLine(u.d, 5, 6, "abcd", 0);      // a maximum of 0 counts as 1
    scr_DrawTextFitLine(u.d, 5, 6, 42.0, 100);
    EXPECT_EQ(u.d.log, (std::vector<std::string>{
                           "text \"abcd\" at 5,6 s1,1 NotoSans-Regular.ttf@18 left,top #FFFFFF a1",
                           "text \"abcd\\nab\" at 5,6 s0.5,0.5 NotoSans-Regular.ttf@18 left,top "
                           "#FFFFFF a1",
                           "text \"abcd\" at 5,6 s0.028,0.028 NotoSans-Regular.ttf@18 left,top "
                           "#FFFFFF a1",
                           "text \"42\" at 5,6 s1,1 NotoSans-Regular.ttf@18 left,top #FFFFFF a1"}));
}

TEST_F(Plates, SlotVariantsRerollOnlyWhenComingBack) {
    obj_UIController& ui = u.g.UIController;
    // The seeds below are compared exactly, so the clock is held at a fixed time.
    u.t->platform.clock_.setRunMs(1000);
    EXPECT_EQ(scr_UIPlateVariant(u.g, u.g.UIController, 0, true), 0);
    EXPECT_EQ(ui.UIPlateSeed, 655472910);
    // Back to the seed from creation, so both rolls start alike. They still end on different
    // seeds, because the slot number enters the roll.
    ui.UIPlateSeed = 13579;
    EXPECT_EQ(scr_UIPlateVariant(u.g, u.g.UIController, 5.7, true), 1);  // slot 5
    EXPECT_EQ(ui.UIPlateSeed, 655996555);
    // Still visible: kept, seed untouched.
    EXPECT_EQ(scr_UIPlateVariant(u.g, u.g.UIController, 5, true), 1);
    EXPECT_EQ(ui.UIPlateSeed, 655996555);
    // Out of range: 0 and nothing changes.
    EXPECT_EQ(scr_UIPlateVariant(u.g, u.g.UIController, 32, true), 0);
    EXPECT_EQ(scr_UIPlateVariant(u.g, u.g.UIController, -1, true), 0);
    EXPECT_EQ(ui.UIPlateSeed, 655996555);
    // Hidden keeps the variant; visible again re-rolls.
    scr_UIPlateHideAll(u.g, u.g.UIController);
    EXPECT_FALSE(ui.UIPlateVisibleAR[5]);
    EXPECT_EQ(ui.UIPlateVariantAR[5], 1);
    scr_UIPlateVariant(u.g, u.g.UIController, 5, true);
    // Only the seed shows that a roll took place; the variant may come out the same again.
    EXPECT_NE(ui.UIPlateSeed, 655996555);
}

// Uses a bare UiGame, since the Plates fixture would already have started it. Until creation a
// slot gives variant 0, rolls nothing and is not marked visible.
TEST(PlatesBeforeCreation, SlotsChangeNothing) {
    UiGame u;
    EXPECT_EQ(scr_UIPlateVariant(u.g, u.g.UIController, 3, true), 0);
    EXPECT_EQ(u.g.UIController.UIPlateSeed, 13579);
    EXPECT_FALSE(u.g.UIController.UIPlateVisibleAR[3]);
}

}  // namespace
