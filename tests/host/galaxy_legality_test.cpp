// Route legality: walls, other stars' cells, other routes, refused pairs and the index.
#include <gtest/gtest.h>

#include "galaxy_fixture.h"
#include "host/route_legality.h"

namespace {

// Sector 0 of a 3 x 3 galaxy with a 2 x 2 block at the top left and a row of three:
// stars 0 (0,0), 1 (1,0), 2 (4,0), 3 (0,1), 4 (1,1), 5 (4,2), 6 (0,4), 7 (2,4).
const std::vector<GalaxyPoint> kBlock{{0, 0}, {1, 0}, {4, 0}, {0, 1},
                                      {1, 1}, {4, 2}, {0, 4}, {2, 4}};

}  // namespace

TEST(GalaxyLegality, SecondDiagonalOfABlockIsRefused) {
    for (bool mainFirst : {true, false}) {
        GalaxyAttempt a = placedAttempt(3, {{0, kBlock}});
        const int first[2] = {mainFirst ? 0 : 1, mainFirst ? 4 : 3};
        const int second[2] = {mainFirst ? 1 : 0, mainFirst ? 3 : 4};
        // A diagonal only touches the corners of the two other cells of its block.
        EXPECT_TRUE(scr_GalaxyAdd(a, first[0], first[1]));
        EXPECT_FALSE(scr_GalaxyAdd(a, second[0], second[1]));
        EXPECT_TRUE(a.rejected.contains(galaxyPairKey(a, second[0], second[1])));
        // A route twice, in either direction, is refused without being marked refused.
        EXPECT_FALSE(scr_GalaxyAdd(a, first[1], first[0]));
        EXPECT_FALSE(a.rejected.contains(galaxyPairKey(a, first[0], first[1])));
        ASSERT_EQ(a.edges.size(), 1u);
        EXPECT_EQ(a.adj[static_cast<size_t>(first[0])], std::vector<int32_t>{first[1]});
        EXPECT_EQ(a.adj[static_cast<size_t>(first[1])], std::vector<int32_t>{first[0]});
    }
}

TEST(GalaxyLegality, RouteThroughAnotherStarsCellIsRefused) {
    GalaxyAttempt a = placedAttempt(3, {{0, kBlock}});
    EXPECT_FALSE(scr_GalaxyAdd(a, 0, 2));  // (0,0) to (4,0) runs through star 1 at (1,0)
    EXPECT_TRUE(a.rejected.contains(galaxyPairKey(a, 0, 2)));
    EXPECT_TRUE(scr_GalaxyAdd(a, 1, 2));  // (1,0) to (4,0): the cells between are empty
    EXPECT_FALSE(scr_GalaxyAdd(a, 3, 3));
    EXPECT_EQ(a.edges.size(), 1u);
}

TEST(GalaxyLegality, RetestWithOwnIdSkipsItselfAndRecordsNothing) {
    GalaxyAttempt a = placedAttempt(3, {{0, kBlock}});
    ASSERT_TRUE(scr_GalaxyAdd(a, 0, 4));
    EXPECT_TRUE(scr_GalaxyLegal(a, 0, 4, 0));
    EXPECT_FALSE(scr_GalaxyLegal(a, 0, 4, -1));  // as a new route it exists already
    EXPECT_FALSE(scr_GalaxyLegal(a, 0, 2, 0));   // through star 1's cell
    EXPECT_FALSE(a.rejected.contains(galaxyPairKey(a, 0, 2)));
    EXPECT_FALSE(scr_GalaxyLegal(a, 4, 4, 0));
}

TEST(GalaxyLegality, EdgeConflictsByDirectionAndTouch) {
    // Stars 0 (0,0), 1 (1,0) and 2 (4,0) lie on one line, 1 between the others.
    GalaxyAttempt a = placedAttempt(3, {{0, kBlock}});
    struct Case {
        int a, b;
        GalaxyEdge existing;
        bool conflict;
        const char* why;
    };
    const Case cases[] = {
        {0, 2, {0, 1}, true, "both leave star 0 to the right"},
        {1, 2, {1, 0}, false, "opposite directions from star 1"},
        {1, 4, {0, 2}, true, "an end on the other route's interior"},
        {0, 4, {0, 1}, false, "shared star at an angle"},
        {0, 1, {1, 0}, true, "the same route"},
        {3, 1, {0, 4}, true, "a proper crossing"},
        {6, 7, {0, 1}, false, "apart"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scr_GalaxyEdgeConflict(a, c.a, c.b, c.existing), c.conflict) << c.why;
    }
}

TEST(GalaxyLegality, WallsRefuseCrossingAndCornerDiagonals) {
    // Star 0 at (5,0) and star 7 at (5,5) of sector 0; star 8 at (0,0) of sector 1 and
    // star 32 at (0,0) of sector 4, diagonally across the corner shared by sectors 0, 1, 3, 4.
    const std::vector<GalaxyPoint> left{{5, 0}, {0, 2}, {2, 2}, {4, 2},
                                        {0, 4}, {2, 4}, {4, 4}, {5, 5}};
    const std::map<int, std::vector<GalaxyPoint>> cells{{0, left}};
    struct Case {
        std::vector<GalaxyWallPair> pairs;
        bool across;  // 0-8 across the border of sectors 0 and 1
        bool corner;  // 7-32 through the corner
    };
    const Case cases[] = {
        {{}, true, true},        {{{1, 2}}, false, false}, {{{2, 5}}, true, false},
        {{{1, 4}}, true, false}, {{{4, 5}}, true, false},  {{{5, 6}}, true, true},
    };
    for (const Case& c : cases) {
        for (bool world : {false, true}) {
            GalaxyAttempt a = placedAttempt(3, cells, c.pairs);
            if (world) toWorldStage(a);
            SCOPED_TRACE(testing::Message() << "walls " << c.pairs.size() << " world " << world);
            EXPECT_EQ(scr_GalaxyAdd(a, 0, 8), c.across);
            EXPECT_EQ(scr_GalaxyAdd(a, 7, 32), c.corner);
        }
    }
}

TEST(GalaxyLegality, RebuildForgetsRefusedPairs) {
    GalaxyAttempt a = placedAttempt(3, {{0, kBlock}});
    ASSERT_FALSE(scr_GalaxyAdd(a, 0, 2));
    toWorldStage(a);
    EXPECT_EQ(a.bucket, 1280);
    EXPECT_FALSE(a.rejected.contains(galaxyPairKey(a, 0, 2)));
    EXPECT_FALSE(scr_GalaxyAdd(a, 0, 2));  // tested again: still through star 1's cell
    EXPECT_TRUE(a.rejected.contains(galaxyPairKey(a, 0, 2)));
}

TEST(GalaxyLegality, BinsCoverTheBoundingBox) {
    GalaxyAttempt a = placedAttempt(3, {});
    // Contiguous walls start at -1: that falls into row and column 0.
    EXPECT_EQ(scr_GalaxyBins(a, {-1, -1}, {15, 3}), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(scr_GalaxyBins(a, {20, 30}, {2, 14}), (std::vector<int32_t>{4, 5, 8, 9}));
    toWorldStage(a);
    EXPECT_EQ(scr_GalaxyBins(a, {0, 0}, {3840, 3840}).size(), 16u);
    EXPECT_EQ(scr_GalaxyBins(a, {1279, 1280}, {1280, 1280}), (std::vector<int32_t>{4, 5}));

    // In the world stage every star's box lies inside its own sector's bin.
    size_t placed = 0;
    for (size_t bin = 0; bin < a.starBins.size(); ++bin) {
        for (int32_t star : a.starBins[bin]) {
            const int sector = star / 8;
            EXPECT_EQ(static_cast<int>(bin), (sector / 3) * 4 + sector % 3);
            ++placed;
        }
    }
    EXPECT_EQ(placed, static_cast<size_t>(a.count));
}

TEST(GalaxyLegality, ThroughCellNeedsPositiveLengthInside) {
    const std::array<int32_t, 4> box{1, 1, 3, 3};
    EXPECT_TRUE(scr_GalaxyThroughCell({0, 0}, {4, 4}, box));
    EXPECT_TRUE(scr_GalaxyThroughCell({2, 0}, {2, 4}, box));
    EXPECT_FALSE(scr_GalaxyThroughCell({0, 2}, {2, 0}, box));  // touches the corner (1, 1)
    EXPECT_FALSE(scr_GalaxyThroughCell({1, 0}, {1, 4}, box));  // runs along a side
    EXPECT_FALSE(scr_GalaxyThroughCell({0, 0}, {1, 1}, box));  // ends at the corner
    EXPECT_FALSE(scr_GalaxyThroughCell({4, 0}, {4, 4}, box));
}
