/*
 * Checks how a player id becomes a palette index and then a colour, and how a faction sprite is
 * drawn in three such colours. Colours are compared as hex text, or channel by channel with a
 * tolerance of 1 where a hue is converted. The sprite checks read the draw log, where the order of
 * the lines is the order of the passes.
 */
#include "ui/faction_paint.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "sim/player_colours.h"
#include "ui_fixture.h"

namespace {

TEST(PlayerColours, PaletteFixedAndGenerated) {
    // The fraction is dropped: 8.9 gives the colour of index 8.
    EXPECT_EQ(rgbHex(scr_PaletteColor(8.9)), "#F55555");
    EXPECT_EQ(rgbHex(scr_PaletteColor(1)), "#50AAFF");
    // A sixth of the 255-step hue circle is 42.5, so green has risen 18 / 42.5 of the way from 67
    // to 245, about 142.4.
    const Rgb c = scr_PaletteColor(9);  // hue 18
    EXPECT_LE(std::abs(c.r - 245), 1);
    EXPECT_LE(std::abs(c.g - 143), 1);
    EXPECT_LE(std::abs(c.b - 67), 1);
    // Index 12 has hue 54 (309 mod 255): past yellow, so green is full and red falling.
    const Rgb d = scr_PaletteColor(12);
    EXPECT_EQ(d.g, 245);
    EXPECT_EQ(d.b, 67);
    EXPECT_LE(std::abs(d.r - 197), 1);
}

TEST(PlayerColours, IndicesFromAnyHolder) {
    UiGame u;
    Game& g = u.g;
    EXPECT_EQ(scr_PlayerPaletteIndex(&g.WorldState, 226), 1);
    // The holder type is spelled out because it can't be deduced from nullptr. With no holder the
    // index is the id itself, and an accent is 0.
    EXPECT_EQ(scr_PlayerPaletteIndex<obj_WorldState>(nullptr, 5), 5);
    EXPECT_EQ(scr_PlayerAccentIndex<obj_WorldState>(nullptr, 5, 1), 0);
    g.ServerController.PlayerPaletteAR.assign(3, 0);
    g.ServerController.PlayerTrimAR.assign(3, 0);
    g.ServerController.PlayerHighlightAR.assign(3, 0);
    // Rows start at 0 and ids at 1, so row 2 belongs to player 3. Accent 1 reads the trim array
    // and accent 2 the highlight array.
    g.ServerController.PlayerPaletteAR[2] = 40;
    g.ServerController.PlayerTrimAR[2] = 4;
    g.ServerController.PlayerHighlightAR[2] = 7;
    EXPECT_EQ(scr_PlayerPaletteIndex(&g.ServerController, 3), 40);
    EXPECT_EQ(scr_PlayerPaletteIndex(&g.ServerController, 4), 4);  // no row: its own id
    EXPECT_EQ(scr_PlayerAccentIndex(&g.ServerController, 3, 1), 4);
    EXPECT_EQ(scr_PlayerAccentIndex(&g.ServerController, 3, 2), 7);
    EXPECT_EQ(scr_PlayerAccentIndex(&g.ServerController, 4, 2), 0);

    // Ids 0 and -1 and text that is not a number all get the same neutral grey.
    EXPECT_EQ(rgbHex(scr_PlayerColor(g, 0.0)), "#9BA5B4");
    EXPECT_EQ(rgbHex(scr_PlayerColor(g, -1.0)), "#9BA5B4");
    EXPECT_EQ(rgbHex(scr_PlayerColor(g, 226.0)), "#50AAFF");
    EXPECT_EQ(rgbHex(scr_PlayerColor(g, std::string_view("x1"))), "#9BA5B4");
    g.ClientController.PlayerPaletteAR[1] = 8;
    EXPECT_EQ(rgbHex(scr_PlayerColor(g, std::string_view("2"))), "#F55555");
}

TEST(FactionPaint, PaintArtAndPasses) {
    EXPECT_EQ(scr_FactionPaintSprite("spr_Ship_BAT"), "spr_Paint_Ship_BAT");
    EXPECT_EQ(scr_FactionPaintSprite("spr_StructureScaffold_AB"), "spr_Paint_StructureScaffold_AB");
    EXPECT_EQ(scr_FactionPaintSprite("spr_Ship_XX9"), "");
    EXPECT_EQ(scr_FactionPaintSprite("spr_RaceMenuEmblems"), "");

    UiGame u;
    u.start();
    u.d.log.clear();
    const Rgb m{10, 20, 30}, t{1, 2, 3}, h{4, 5, 6};
    // This sprite has no paint art, so it is drawn itself, in the main colour: 10, 20, 30 is
    // #0A141E.
    scr_DrawFactionSprite(u.g, u.d, "spr_RaceMenuEmblems", 5, 6, 1, 1, 0, m, t, h, 0.5, 4);
    ASSERT_EQ(u.d.log.size(), 4u);
    EXPECT_EQ(u.d.log[3], "sprite spr_RaceMenuEmblems f0 at 5,6 s1,1 r0 #0A141E a0.5");
    u.d.log.clear();
    // With paint art, frames 0, 1 and 2 take the main, trim and highlight colours, all at the same
    // place, scale and angle.
    scr_DrawFactionSprite(u.g, u.d, "spr_StructureScaffold_AB", 5, 6, 2, 2, 90, m, t, h, 1, 1);
    EXPECT_EQ(u.d.log, (std::vector<std::string>{
                           "sprite spr_Paint_StructureScaffold_AB f0 at 5,6 s2,2 r90 #0A141E a1",
                           "sprite spr_Paint_StructureScaffold_AB f1 at 5,6 s2,2 r90 #010203 a1",
                           "sprite spr_Paint_StructureScaffold_AB f2 at 5,6 s2,2 r90 #040506 a1"}));
    u.d.log.clear();
    // A last argument of 0 draws nothing, even at full alpha and with paint art present.
    scr_DrawFactionSprite(u.g, u.d, "spr_Ship_BAT", 0, 0, 1, 1, 0, m, t, h, 1, 0);
    EXPECT_TRUE(u.d.log.empty());
}

}  // namespace
