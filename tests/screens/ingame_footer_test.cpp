/*
 * Checks the texts the star footer prints and the inventory grid its entries are laid out in. Each
 * drawing test changes the client mirror or the view values in f.v, then calls draw(), which
 * empties the log, draws the footer alone and returns the texts in drawing order, so expectations
 * can index them. Colours are read from the same log, which still holds the last draw.
 */
#include "screens/ingame/footer.h"

#include <gtest/gtest.h>

#include "screens_fixture.h"
#include "sim/rule_tables.h"

namespace {

// Two stars in the mirror: index 0 (id 10, 2/2) and index 1 (id 19, 3/3), joined.
struct FooterTest : ::testing::Test {
    ScreensGame t;
    obj_ClientController& c = t.c();
    GuiFrame f{t.g, t.d, t.g.UIController};

    void SetUp() override {
        scr_InitShipLibrary(t.g, c);
        scr_InitStructureLibrary(t.g, c);
        t.inPlay();
        t.seat(1, "Bo");
        c.PlayerEraAR[0] = 1;
        c.StarCount = 2;
        c.StarIDAR = {10, 19};
        c.StarOwnerAR = {1, 2};
        c.StarIntelAR = {true, true};
        c.StarIncomeAR = {3, 5};
        c.StarUnitOwnerAR = {1, 2};
        c.StarShipCountAR.resize(2, c.ShipTypeCount, 0);
        c.StarStructureAR.resize(2, c.StructureTypeCount, false);
        c.ConnectionCountAR = {1, 1};
        // Neighbours are star indices, not ids: index 1 lists index 0, whose id 10 the footer
        // prints as 2/2.
        c.ConnectionAR = {{1}, {0}};
        f.v.GUIWidth = 1280;
        f.v.GUIHeight = 720;
        f.v.PanelX = 980;
        f.v.PanelWidth = 300;
        f.v.FooterY = 330;
        f.v.SidePanel = true;
        f.v.FooterStarValid = true;
        f.v.DisplayedStarIndex = 0;
        f.v.DisplayedStarID = 10;
    }
    std::vector<std::string> draw() {
        t.d.log.clear();
        starFooterDraw(f);
        return t.texts();
    }
};

// From 100 to 178 there is room for 78 / 13 = 6 rows; 20 entries then need 4 columns, evened out
// to 5 rows each. With the last argument true those 20 give way to a hint, while 18, which fit 3
// columns of 6, do not.
TEST_F(FooterTest, InventoryGridFillsColumnByColumn) {
    const FooterInventoryGrid grid = footerInventoryGrid(20, 100, 100 + 6 * 13, 13, 340, false);
    EXPECT_EQ(grid.rowsAvailable, 6);
    EXPECT_EQ(grid.columns, 4);
    EXPECT_EQ(grid.rowsPerColumn, 5);
    EXPECT_DOUBLE_EQ(grid.cellWidth, 75);
    EXPECT_FALSE(grid.hintOnly);
    EXPECT_TRUE(footerInventoryGrid(20, 100, 178, 13, 340, true).hintOnly);
    EXPECT_FALSE(footerInventoryGrid(18, 100, 178, 13, 340, true).hintOnly);
    // No room at all still gives one row and one column.
    const FooterInventoryGrid none = footerInventoryGrid(0, 100, 90, 13, 340, false);
    // The bottom, 90, lies above the top, 100, and there are no entries, yet all three counts stay
    // at 1.
    EXPECT_EQ(none.rowsAvailable, 1);
    EXPECT_EQ(none.columns, 1);
    EXPECT_EQ(none.rowsPerColumn, 1);
}

TEST_F(FooterTest, StructuresShowHitPointsOnlyAtOwnStars) {
    c.StarStructureAR(0, 1) = c.StarStructureAR(1, 1) = true;  // a WP at both
    c.StarShipCountAR(0, 1) = 3;                               // 3 DR1 at the own star
    const auto own = draw();
    ASSERT_GE(own.size(), 5u);
    EXPECT_EQ(own[0], "SELECTED STAR");
    EXPECT_EQ(own[1], "Star 2/2 / Ann / Income 3");
    EXPECT_EQ(own[2], "INVENTORY   2");
    EXPECT_EQ(own[3].rfind("3 DR1", 0), 0u) << own[3];
    // Hit points are the base plus the era times the per-era gain, so era 3 below adds the gain
    // three times.
    const int hpEra1 = c.StructureHPBaseAR[1] + c.StructureHPEraAR[1];
    EXPECT_EQ(own[4].rfind("1 WP  H" + std::to_string(hpEra1) + " D", 0), 0u) << own[4];
    c.PlayerEraAR[0] = 3;
    EXPECT_EQ(
        draw()[4].rfind(
            "1 WP  H" + std::to_string(c.StructureHPBaseAR[1] + 3 * c.StructureHPEraAR[1]) + " D",
            0),
        0u);

    f.v.DisplayedStarIndex = 1;
    f.v.DisplayedStarID = 19;
    c.MoveShipMenuOpen = true;
    const auto other = draw();
    EXPECT_EQ(other[0], "INSPECTING STAR - choose a ship to use this origin");
    EXPECT_EQ(other[1], "Star 3/3 / Bo / Income 5");
    // This star holds no ships, so the structure comes straight after the inventory heading, and
    // its line goes from the name to D without the H part.
    EXPECT_EQ(other[3].rfind("1 WP  D", 0), 0u) << other[3];
}

TEST_F(FooterTest, StarsWithoutIntelOrSelection) {
    // Counts the mirror still holds stay hidden without current intel.
    c.StarOwnerAR[1] = 0;
    c.StarIntelAR[1] = false;
    c.StarShipCountAR(1, 1) = 4;
    f.v.DisplayedStarIndex = 1;
    f.v.DisplayedStarID = 19;
    EXPECT_EQ(draw(),
              (std::vector<std::string>{"SELECTED STAR", "Star 3/3 / No current intel / Income 5",
                                        "INVENTORY   No visible inventory", "Routes: 2/2"}));
    EXPECT_NE(t.d.log[size_t(t.position("INVENTORY   No visible inventory"))].find("#96A0AF"),
              std::string::npos);

    // The index and id still name star 19; the cleared flag alone turns the footer into its hints.
    f.v.FooterStarValid = false;
    EXPECT_EQ(draw(), (std::vector<std::string>{"SELECTED STAR", "Click a star to inspect",
                                                "Each player has a distinct territory color",
                                                "R: reset view"}));
}

}  // namespace
