/*
 * Checks how the world state is created, sized for a star count, linked by routes and searched by
 * id. Tests on WorldFixture start from a fresh Game whose world worldStateCreate has just filled
 * with rule tables and no stars. They call worldSetStarCount before filling star arrays or adding
 * routes, because that call gives those arrays their size. The plain TEST cases cover functions
 * that take their whole input as arguments. Star and player ids count from 1 while array positions
 * count from 0, and many expected values rest on that shift.
 */
#include "sim/world_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "sim/rule_tables.h"
#include "test_support.h"

namespace {

// Member order matters: g is built on platform, and w refers into g, so each must follow what it
// uses. GoogleTest builds a new fixture for each test, so no world carries over from one to the
// next.
struct WorldFixture : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;

    void SetUp() override { worldStateCreate(g); }
};

TEST(StarLocation, LabelsBySectorAndNumber) {
    struct Case {
        double id;
        const char* label;
    };
    // A sector holds eight stars, so the label is (id - 1) / 8 + 1 and (id - 1) % 8 + 1. For id 12
    // that is 11 / 8 = 1 and 11 % 8 = 3, giving "2/4". Zero and negative ids have no star and give
    // "-".
    const Case cases[] = {{1, "1/1"},  {8, "1/8"},     {9, "2/1"}, {12, "2/4"},
                          {16, "2/8"}, {800, "100/8"}, {0, "-"},   {-3, "-"}};
    for (const Case& c : cases) EXPECT_EQ(scr_FormatStarLocation(c.id), c.label) << c.id;
}

TEST(StarLocation, TextHoldingANumber) {
    EXPECT_EQ(scr_FormatStarLocation(std::string_view("12")), "2/4");
    EXPECT_EQ(scr_FormatStarLocation(std::string_view(" 9 ")), "2/1");
    EXPECT_EQ(scr_FormatStarLocation(std::string_view("0")), "-");
    EXPECT_EQ(scr_FormatStarLocation(std::string_view("-3")), "-");
    // The whole text must be a finite number: "12abc" is refused although it starts with digits,
    // and so are "nan" and "inf", which common number parsers accept.
    for (const char* bad : {"", "abc", "12abc", "nan", "inf"})
        EXPECT_EQ(scr_FormatStarLocation(std::string_view(bad)), "-") << bad;
}

TEST_F(WorldFixture, NewWorldHoldsTablesAndNoGalaxy) {
    EXPECT_EQ(w.RaceCount, 22);
    EXPECT_EQ(w.ShipTypeCount, 22);
    EXPECT_EQ(w.StructureTypeCount, 9);
    EXPECT_EQ(w.ScenarioSeed, 8675309);
    EXPECT_EQ(w.UnitMovementRange, 4);
    EXPECT_EQ(w.StarCount, 0);
    EXPECT_EQ(w.PlayerCount, 0);
    EXPECT_EQ(w.TurnNumber, 0);
    EXPECT_FALSE(w.HumanCustomEnabled);
    EXPECT_EQ(w.NPCCustomShipCatalogVersion, 0);
    EXPECT_TRUE(w.GalaxyGenerationInfo.empty());
    ASSERT_EQ(w.PlayerScrapAR.size(), 225u);
    ASSERT_EQ(w.PlayerPeakKnownAR.size(), 225u);
    // Design arrays hold one entry per player and era, 225 * 5 = 1125, and the stat table adds
    // five columns to each.
    ASSERT_EQ(w.HumanCustomDefinedAR.size(), 1125u);
    ASSERT_EQ(w.HumanCustomStatAR.rows(), 1125);
    ASSERT_EQ(w.HumanCustomStatAR.cols(), 5);
    for (int p = 0; p < 225; ++p) {
        EXPECT_EQ(w.PlayerScrapAR[p] + w.PendingScrapOwedAR[p] + w.PlayerPeakStarsAR[p] +
                      w.PlayerPeakRoundAR[p],
                  0);
        EXPECT_FALSE(w.PlayerPeakKnownAR[p]);
    }
}

TEST_F(WorldFixture, CreationResetsAWorldInUse) {
    ASSERT_TRUE(worldSetStarCount(w, 16));
    w.TurnNumber = 9;
    w.PlayerScrapAR[3] = 7;
    // Position 1124 is the last design slot, so a reset that stops short of the end of the array
    // would show here.
    w.HumanCustomDefinedAR[1124] = true;
    w.HumanCustomStatAR(1124, 4) = 3;
    worldStateCreate(g);
    EXPECT_EQ(w.StarCount, 0);
    EXPECT_TRUE(w.StarOwnerAR.empty());
    EXPECT_EQ(w.TurnNumber, 0);
    EXPECT_EQ(w.PlayerScrapAR[3], 0);
    EXPECT_FALSE(w.HumanCustomDefinedAR[1124]);
    EXPECT_EQ(w.HumanCustomStatAR(1124, 4), 0);
    EXPECT_EQ(w.RaceCount, 22);
}

TEST_F(WorldFixture, StarCountSizesEveryStarArray) {
    EXPECT_FALSE(worldSetStarCount(w, -1));
    // 10000 stars is the largest accepted count, as the last part of this test shows. A refused
    // count leaves StarCount as it was.
    EXPECT_FALSE(worldSetStarCount(w, 10001));
    EXPECT_EQ(w.StarCount, 0);
    ASSERT_TRUE(worldSetStarCount(w, 800));
    EXPECT_EQ(w.StarIDAR.size(), 800u);
    // Ids are filled in as position + 1, so the last of 800 stars has id 800 at position 799.
    EXPECT_EQ(w.StarIDAR[799], 800);
    EXPECT_EQ(w.ConnectionAR.size(), 800u);
    EXPECT_EQ(w.StarShipCountAR.rows(), 800);
    // One column per ship type (22) and, for structures, one per structure type (9).
    EXPECT_EQ(w.StarShipCountAR.cols(), 22);
    EXPECT_EQ(w.StarStructureAR.cols(), 9);
    EXPECT_EQ(w.StarStructurePurchaseOwnerAR.rows(), 800);
    ASSERT_TRUE(worldSetStarCount(w, 10000));
    EXPECT_EQ(w.StarNameAR.size(), 10000u);
}

// The slot is (player - 1) * 5 + (era - 1): player 2 in era 3 gives 5 + 2 = 7, and player 225 in
// era 5 gives 1120 + 4 = 1124. A player outside 1 to 225 or an era outside 1 to 5 gives -1, which
// must not be used as an index.
TEST(DesignSlot, PlayerAndEraToSlot) {
    EXPECT_EQ(humanCustomDesignSlot(1, 1), 0);
    EXPECT_EQ(humanCustomDesignSlot(2, 3), 7);
    EXPECT_EQ(humanCustomDesignSlot(225, 5), 1124);
    EXPECT_EQ(humanCustomDesignSlot(0, 1), -1);
    EXPECT_EQ(humanCustomDesignSlot(226, 1), -1);
    EXPECT_EQ(humanCustomDesignSlot(1, 0), -1);
    EXPECT_EQ(humanCustomDesignSlot(1, 6), -1);
}

TEST_F(WorldFixture, RouteAddedOnceInBothLists) {
    ASSERT_TRUE(worldSetStarCount(w, 4));
    EXPECT_TRUE(scr_AddStarConnection(g, 0, 1));
    // Adding a route that exists succeeds without a second entry, in either direction. Callers can
    // therefore read true as "the route is there", not as "a route was added".
    EXPECT_TRUE(scr_AddStarConnection(g, 0, 1));
    EXPECT_TRUE(scr_AddStarConnection(g, 1, 0));
    EXPECT_TRUE(scr_AddStarConnection(g, 0, 3));
    EXPECT_EQ(w.ConnectionCountAR, (std::vector<int>{2, 1, 0, 1}));
    EXPECT_EQ(w.ConnectionAR[0], (std::vector<int>{1, 3}));
    EXPECT_EQ(w.ConnectionAR[1], (std::vector<int>{0}));
    EXPECT_EQ(w.ConnectionAR[3], (std::vector<int>{0}));
}

TEST_F(WorldFixture, RoutesAddedAnewAfterTheCountsAreReset) {
    ASSERT_TRUE(worldSetStarCount(w, 3));
    ASSERT_TRUE(scr_AddStarConnection(g, 0, 1));
    ASSERT_TRUE(scr_AddStarConnection(g, 1, 2));
    // The galaxy setup zeroes every count and adds its own routes; old entries must not linger.
    for (int& c : w.ConnectionCountAR) c = 0;
    // The count, not the stored vector, says how many entries are live. List 0 still holds the old
    // 1 when its count is zeroed, so adding 0-2 has to drop it first. Adding 1-0 then gives {2,
    // 1}, in order of adding.
    ASSERT_TRUE(scr_AddStarConnection(g, 0, 2));
    ASSERT_TRUE(scr_AddStarConnection(g, 1, 0));
    EXPECT_EQ(w.ConnectionAR[0], (std::vector<int>{2, 1}));
    EXPECT_EQ(w.ConnectionAR[1], (std::vector<int>{0}));
    EXPECT_EQ(w.ConnectionAR[2], (std::vector<int>{0}));
    EXPECT_EQ(w.ConnectionCountAR, (std::vector<int>{2, 1, 1}));
    worldClearConnections(w);
    EXPECT_EQ(w.ConnectionCountAR, (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(w.ConnectionAR[0].empty());
}

TEST_F(WorldFixture, BadRoutesChangeNothing) {
    ASSERT_TRUE(worldSetStarCount(w, 4));
    // A star linked to itself, then a position below 0 or equal to the star count at either end.
    // The valid end of a bad pair must not gain an entry either.
    const int bad[][2] = {{2, 2}, {-1, 0}, {0, -1}, {0, 4}, {4, 0}};
    for (const auto& b : bad) EXPECT_FALSE(scr_AddStarConnection(g, b[0], b[1]));
    EXPECT_EQ(w.ConnectionCountAR, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(WorldFixture, FullRouteListRefusesMore) {
    ASSERT_TRUE(worldSetStarCount(w, 70));
    // Star 0 takes 64 routes, the most one list holds. The refusal of the 65th must leave star 65
    // untouched as well, or the route would exist under one end only.
    for (int b = 1; b <= 64; ++b) ASSERT_TRUE(scr_AddStarConnection(g, 0, b));
    EXPECT_FALSE(scr_AddStarConnection(g, 0, 65));
    EXPECT_TRUE(scr_AddStarConnection(g, 0, 64));  // already present
    EXPECT_EQ(w.ConnectionCountAR[0], 64);
    EXPECT_EQ(w.ConnectionCountAR[65], 0);
}

TEST(StarsConnected, SearchesTheSourceList) {
    const std::vector<int> counts{2, 1, 1, 0};
    // The lists are one-sided on purpose of the check: star 1 lists 0 but not 2, so 1 to 2 is
    // false even though both connect to star 0.
    const std::vector<std::vector<int>> lists{{1, 2}, {0}, {0}, {}};
    EXPECT_TRUE(scr_StarsConnected(0, 2, counts, lists));
    EXPECT_TRUE(scr_StarsConnected(1, 0, counts, lists));
    EXPECT_FALSE(scr_StarsConnected(1, 2, counts, lists));
    EXPECT_FALSE(scr_StarsConnected(-1, 0, counts, lists));
    EXPECT_FALSE(scr_StarsConnected(0, -1, counts, lists));
    EXPECT_FALSE(scr_StarsConnected(9, 0, counts, lists));
    // The count bounds the list: an entry past it is not a route.
    EXPECT_FALSE(scr_StarsConnected(0, 2, std::vector<int>{1, 1, 1, 0}, lists));
    // A count larger than the stored list never reads past it.
    EXPECT_FALSE(scr_StarsConnected(3, 0, std::vector<int>{2, 1, 1, 5}, lists));
}

TEST(LinesIntersect, CrossesStrictlyInsideBoth) {
    struct Case {
        double ax, ay, bx, by, cx, cy, dx, dy, expected;
        const char* what;
    };
    // The result is the fraction along the first segment where the second crosses it, and 0 stands
    // for no crossing. From (0,0) to (4,0), a crossing at x = 1 gives 1 / 4 = 0.25. Touching at an
    // end point counts as no crossing, so routes that share a star do not cross.
    const Case cases[] = {
        {0, 0, 2, 2, 0, 2, 2, 0, 0.5, "crossing at both midpoints"},
        {0, 0, 4, 0, 1, -1, 1, 1, 0.25, "crossing a quarter along the first"},
        {0, 0, 1, 1, 1, 1, 2, 0, 0, "shared end point"},
        {0, 0, 2, 0, 1, 0, 1, 1, 0, "second touches the first at its end"},
        {1, 0, 1, 1, 0, 0, 2, 0, 0, "first touches the second at its end"},
        {0, 0, 2, 0, 0, 1, 2, 1, 0, "parallel"},
        {0, 0, 2, 0, 1, 0, 3, 0, 0, "collinear overlap"},
        {0, 0, 1, 0, 2, -1, 2, 1, 0, "lines meet beyond the first"},
        {0, 0, 0, 0, 0, 1, 1, 0, 0, "degenerate first segment"},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(scr_LinesIntersect(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.dx, c.dy),
                         c.expected)
            << c.what;
}

TEST_F(WorldFixture, CombatEntitiesCountShipsAndStructuresWithHitPoints) {
    ASSERT_TRUE(worldSetStarCount(w, 5));
    w.PlayerCount = 1;
    // Owners are ids from 1, so star 0's owner 1 has its era in PlayerEraAR[0]. Owner 0 means
    // unowned, and 300 is past the 225 player places, so it must not be used to look up an era.
    w.StarOwnerAR = {1, 1, 1, 0, 300};
    w.PlayerEraAR[0] = 5;
    w.StarStructureAR(0, 0) = true;  // Shipyard only
    w.StarStructureAR(1, 4) = true;  // Listening Post
    w.StarUnitsAR[2] = 3;
    w.StarStructureAR(2, 0) = true;
    w.StarStructureAR(2, 6) = true;  // Base Station
    w.StarStructureAR(3, 8) = true;  // unowned: era 1
    w.StarStructureAR(4, 1) = true;  // owner id out of range: era 1
    struct Case {
        int star, count;
        bool defended;
    };
    // The count is the units plus the structures that have hit points. Star 2 has 3 units and a
    // Base Station, which makes 4, and its Shipyard adds nothing. Positions 5 and -1 lie outside
    // the five stars and count as empty.
    const Case cases[] = {{0, 0, false}, {1, 1, true},  {2, 4, true},  {3, 1, true},
                          {4, 1, true},  {5, 0, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(scr_StarCombatEntityCount(g, c.star), c.count) << c.star;
        EXPECT_EQ(scr_StarHasCombatDefense(g, c.star), c.defended) << c.star;
    }
}

TEST_F(WorldFixture, RuleTableLookups) {
    EXPECT_EQ(scr_RaceIndexFromID(g, 1), 0);
    EXPECT_EQ(scr_RaceIndexFromID(g, 21), 20);
    // The race in the last row has id 999 instead of 22, so an index cannot be had by subtracting
    // 1 from the id. That is also why 22 is unknown although there are 22 races.
    EXPECT_EQ(scr_RaceIndexFromID(g, 999), 21);
    for (int unknown : {0, 22, -1, 1000}) EXPECT_EQ(scr_RaceIndexFromID(g, unknown), -1);
    EXPECT_EQ(scr_ShipIndexFromID(g, 1), 0);
    EXPECT_EQ(scr_ShipIndexFromID(g, 22), 21);
    EXPECT_EQ(w.ShipCodeAR[21], "BAT");
    for (int unknown : {0, 23, -5}) EXPECT_EQ(scr_ShipIndexFromID(g, unknown), -1);
}

TEST_F(WorldFixture, LibraryLookupRunsOnAnyHolder) {
    RuleTables unbuilt;
    // Tables that were not built have no rows to match, so the lookup gives -1.
    EXPECT_EQ(scr_RaceIndexFromLibrary(unbuilt, 1), -1);
    // The client controller keeps rule tables of its own, which must be filled before a lookup in
    // them can find anything.
    scr_InitShipLibrary(g, g.ClientController);
    EXPECT_EQ(scr_RaceIndexFromLibrary(g.ClientController, 999), 21);
    EXPECT_EQ(scr_RaceIndexFromLibrary(g.ClientController, 22), -1);
    EXPECT_EQ(scr_RaceIndexFromLibrary(w, 5), 4);
}

}  // namespace
