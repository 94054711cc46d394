// Galaxy attempts: placement, the stage sequence, determinism across pauses, ring and arc
// rules, repair sweeps, failure, and a sweep of seeds checked by an independent checker.
#include <gtest/gtest.h>

#include "galaxy_check.h"
#include "galaxy_fixture.h"
#include "host/route_legality.h"

namespace {

GalaxyAttempt runToStage(int n, int64_t seed, const std::vector<GalaxyWallPair>& pairs,
                         GalaxyStage stage) {
    GalaxyAttempt a = scr_GalaxyAttemptBegin(n, seed, pairs);
    while (!a.done && a.stage != stage) scr_GalaxyAttemptStep(a);
    return a;
}

void expectSameGalaxy(const GalaxyAttempt& x, const GalaxyAttempt& y) {
    EXPECT_EQ(x.local, y.local);
    EXPECT_EQ(x.post, y.post);
    EXPECT_EQ(x.edges, y.edges);
    EXPECT_EQ(x.master, y.master);
    EXPECT_EQ(x.rng, y.rng);
    EXPECT_EQ(x.valid, y.valid);
    EXPECT_EQ(x.stage, y.stage);
}

// Walls on all four sides of the middle sector of a 3 x 3 galaxy: nothing can leave it.
const std::vector<GalaxyWallPair> kEnclosed{{2, 5}, {4, 5}, {5, 6}, {5, 8}};

}  // namespace

TEST(GalaxyStages, PlacementKeepsEightSortedCellsPerSector) {
    // Seed 7 (state 8): the first 8 of the shuffled 36 cells are, sorted,
    // 11, 12, 15, 18, 28, 30, 33 and 35.
    GalaxyAttempt a = scr_GalaxyAttemptBegin(3, 7, {});
    EXPECT_EQ(a.rng, 8);
    scr_GalaxyAttemptStep(a);
    EXPECT_EQ(a.rng, 350980547);
    const std::vector<GalaxyPoint> cells{{5, 1}, {0, 2}, {3, 2}, {0, 3},
                                         {4, 4}, {0, 5}, {3, 5}, {5, 5}};
    EXPECT_EQ(scr_GalaxySlice(a.local, 0, 8), cells);
    EXPECT_EQ(a.pre[2], (GalaxyPoint{6, 4}));
    EXPECT_EQ(a.post[0], (GalaxyPoint{1097, 366}));
    EXPECT_EQ(a.post[7], (GalaxyPoint{1097, 1097}));
    EXPECT_EQ(galaxyStarAt(a, 10, 2), 0);
    EXPECT_EQ(galaxyStarAt(a, 0, 0), -1);

    // Every sector of a finished attempt: positions follow from the cells.
    while (a.stage == GalaxyStage::Placement) scr_GalaxyAttemptStep(a);
    EXPECT_TRUE(a.preWalls.empty());
    for (int s = 0; s < a.count; ++s) {
        const int sx = (s / 8) % 3, sy = (s / 8) / 3;
        const GalaxyPoint c = a.local[static_cast<size_t>(s)];
        EXPECT_EQ(a.pre[static_cast<size_t>(s)],
                  (GalaxyPoint{12 * sx + 2 * c.x, 12 * sy + 2 * c.y}));
    }
    EXPECT_EQ(checkGalaxy(scr_GalaxyAttempt(3, 7, {})).problems, std::vector<std::string>{});
}

TEST(GalaxyStages, StepsWalkTheStagesInOrder) {
    for (int n : {3, 4, 5}) {
        const auto& pairs = scr_GalaxyCatalog(n, 1);
        GalaxyAttempt a = scr_GalaxyAttemptBegin(n, 1234, pairs);
        std::vector<GalaxyStage> seen{a.stage};
        std::vector<int> steps{0};
        size_t adjacencyRoutes = 0;
        while (!a.done) {
            scr_GalaxyAttemptStep(a);
            ++steps.back();
            if (a.stage != seen.back()) {
                if (a.stage == GalaxyStage::Spacing) adjacencyRoutes = a.edges.size();
                seen.push_back(a.stage);
                steps.push_back(0);
            }
        }
        ASSERT_TRUE(a.valid) << n;
        const std::vector<GalaxyStage> order{GalaxyStage::Placement, GalaxyStage::Adjacency,
                                             GalaxyStage::Spacing,   GalaxyStage::Pass2,
                                             GalaxyStage::Pass3,     GalaxyStage::Pass4,
                                             GalaxyStage::Repair,    GalaxyStage::Complete};
        EXPECT_EQ(seen, order);
        EXPECT_EQ(steps[0], n * n + 1);
        EXPECT_EQ(steps[1], a.count + 1);
        EXPECT_EQ(steps[2], static_cast<int>(adjacencyRoutes) + 1);
        EXPECT_EQ(steps[3], a.count + 1);
        EXPECT_EQ(a.walls.size(), pairs.size());
        EXPECT_EQ(a.bucket, 1280);
        EXPECT_EQ(a.pos, a.post);
        EXPECT_EQ(static_cast<int>(a.master.size()), a.count);

        // Finished: further steps change nothing.
        const auto rng = a.rng;
        scr_GalaxyAttemptStep(a);
        EXPECT_EQ(a.rng, rng);
    }
}

TEST(GalaxyStages, PausesAndInterleavingGiveTheSameGalaxy) {
    const auto& pairs = scr_GalaxyCatalog(6, 2);
    const GalaxyAttempt whole = scr_GalaxyAttempt(6, 99, pairs);
    ASSERT_TRUE(whole.valid);

    // Two attempts stepped in turns, in uneven runs, one of them moved to a new record midway:
    // all progress lives in the record, so neither disturbs the other.
    GalaxyAttempt first = scr_GalaxyAttemptBegin(6, 99, pairs);
    GalaxyAttempt other = scr_GalaxyAttemptBegin(6, 5, pairs);
    int run = 1;
    while (!first.done || !other.done) {
        for (int i = 0; i < run && !first.done; ++i) scr_GalaxyAttemptStep(first);
        for (int i = 0; i < 3 && !other.done; ++i) scr_GalaxyAttemptStep(other);
        if (first.stage == GalaxyStage::Pass3 && first.cursor == 10) {
            GalaxyAttempt moved = std::move(first);
            first = std::move(moved);
        }
        run = run % 7 + 1;
    }
    expectSameGalaxy(first, whole);
    expectSameGalaxy(other, scr_GalaxyAttempt(6, 5, pairs));

    // The same seed gives the same galaxy on every run.
    expectSameGalaxy(scr_GalaxyAttempt(6, 99, pairs), whole);
    EXPECT_NE(scr_GalaxyAttempt(6, 98, pairs).edges, whole.edges);
}

TEST(GalaxyStages, SpacingWithoutRoutesIsOnlyItsClosingStep) {
    GalaxyAttempt a = placedAttempt(3, {});
    while (a.stage == GalaxyStage::Adjacency) scr_GalaxyAttemptStep(a);
    ASSERT_EQ(a.stage, GalaxyStage::Spacing);
    EXPECT_TRUE(a.edges.empty());
    scr_GalaxyAttemptStep(a);
    EXPECT_EQ(a.stage, GalaxyStage::Pass2);
}

TEST(GalaxyStages, OutwardFollowsTheRingSide) {
    // Sector 4 (the middle of 3 x 3) holds outer ring stars at (2,0), (0,0) and (5,3) and
    // inner ring stars at (1,2) and (4,4); world stage.
    const std::vector<GalaxyPoint> middle{{0, 0}, {2, 0}, {4, 1}, {1, 2},
                                          {5, 3}, {2, 4}, {4, 4}, {0, 5}};
    GalaxyAttempt a = placedAttempt(3, {{4, middle}});
    toWorldStage(a);
    const int corner = 32, top = 33, rightSide = 36, innerLeft = 35, innerCorner = 38;
    const int above = 8 * 1 + 3, below = 8 * 7 + 3, leftOf = 8 * 3 + 3, rightOf = 8 * 5 + 3;
    const int belowRight = 8 * 8 + 3;
    struct Case {
        int a, b;
        bool inner, outward;
    };
    const Case cases[] = {
        {top, above, false, true},          {top, below, false, false},
        {top, leftOf, false, false},        {corner, leftOf, false, true},
        {corner, above, false, true},       {corner, belowRight, false, false},
        {corner, below, false, true},       {rightSide, rightOf, false, true},
        {rightSide, leftOf, false, false},  {innerLeft, leftOf, true, true},
        {innerLeft, rightOf, true, false},  {innerCorner, below, true, true},
        {innerCorner, rightOf, true, true}, {innerCorner, above, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scr_GalaxyOutward(a, c.a, c.b, c.inner), c.outward) << c.a << " to " << c.b;
    }
    // A difference of 0 counts as outward: the top star towards a star on its own row.
    a.pos[40] = {a.pos[top].x + 500, a.pos[top].y};
    EXPECT_TRUE(scr_GalaxyOutward(a, top, 40, false));
}

TEST(GalaxyStages, ArcPrecheckRefusesAnOccupiedDiagonalQuadrant) {
    // Inner ring star (1,2) of sector 4 with a star at (0,1), up and to its left.
    const std::vector<GalaxyPoint> withCorner{{0, 1}, {1, 2}, {4, 2}, {0, 4},
                                              {2, 4}, {4, 4}, {0, 5}, {5, 5}};
    const std::vector<GalaxyPoint> without{{3, 0}, {1, 2}, {4, 2}, {0, 4},
                                           {2, 4}, {4, 4}, {0, 5}, {5, 5}};
    const int star = 33, upLeft = 0, upRight = 8 * 2, downLeft = 8 * 6;
    for (bool occupied : {true, false}) {
        GalaxyAttempt a = placedAttempt(3, {{4, occupied ? withCorner : without}});
        toWorldStage(a);
        EXPECT_EQ(scr_GalaxyArcPrecheck(a, star, upLeft), !occupied);
        EXPECT_TRUE(scr_GalaxyArcPrecheck(a, star, upRight));
        EXPECT_TRUE(scr_GalaxyArcPrecheck(a, star, downLeft));
    }
}

TEST(GalaxyStages, NeighborsListOnlySectorsInside) {
    GalaxyAttempt a = scr_GalaxyAttemptBegin(3, 1, {});
    GalaxyRandomState reference{a.rng};
    auto corner = scr_GalaxyNeighbors(a, 0);
    std::sort(corner.begin(), corner.end());
    EXPECT_EQ(corner, (std::vector<int32_t>{1, 3, 4}));
    std::vector<int> eight(8);
    scr_GalaxyShuffle(reference, eight);
    EXPECT_EQ(a.rng, reference.rng);  // one shuffle of the eight offsets, wherever the sector lies
    auto middle = scr_GalaxyNeighbors(a, 4);
    std::sort(middle.begin(), middle.end());
    EXPECT_EQ(middle, (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7, 8}));
}

TEST(GalaxyStages, RepairSweepsUntilOneAddsNothing) {
    // An enclosed sector can never join: sweeps go on while they add routes, then the attempt
    // fails in repair.
    GalaxyAttempt a = runToStage(3, 11, kEnclosed, GalaxyStage::Repair);
    ASSERT_EQ(a.stage, GalaxyStage::Repair);
    ASSERT_LT(static_cast<int>(a.master.size()), a.count);
    int restarts = 0;
    while (!a.done) {
        const bool sweepEnds = a.cursor >= a.count;
        const bool changed = a.changed;
        const size_t routes = a.edges.size();
        scr_GalaxyAttemptStep(a);
        if (sweepEnds && changed) {
            ++restarts;
            EXPECT_EQ(a.cursor, 0);
            EXPECT_FALSE(a.changed);
            EXPECT_EQ(a.edges.size(), routes);
        }
    }
    EXPECT_FALSE(a.valid);
    EXPECT_EQ(a.stage, GalaxyStage::Repair);
    EXPECT_EQ(a.cursor, a.count);
    for (int s = 32; s < 40; ++s) EXPECT_FALSE(a.seen[static_cast<size_t>(s)]) << s;

    const auto rng = a.rng;
    const auto routes = a.edges.size();
    scr_GalaxyAttemptStep(a);
    EXPECT_EQ(a.rng, rng);
    EXPECT_EQ(a.edges.size(), routes);
    EXPECT_EQ(a.stage, GalaxyStage::Repair);
    EXPECT_GE(restarts, 1);
}

TEST(GalaxyStages, FullMasterCompletesOnTheFirstRepairStep) {
    GalaxyAttempt a = runToStage(4, 3, {}, GalaxyStage::Repair);
    ASSERT_EQ(static_cast<int>(a.master.size()), a.count);
    scr_GalaxyAttemptStep(a);
    EXPECT_TRUE(a.done);
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.stage, GalaxyStage::Complete);
}

TEST(GalaxyStages, SweepOfSeedsGivesLegalGalaxies) {
    // A short sweep over every size (the full one, 100 seeds each, is a benchmark); each
    // attempt either completes and passes the checker or fails in a named stage.
    for (int n = 3; n <= 10; ++n) {
        const int seeds = n <= 4 ? 10 : 2;
        for (int seed = 1; seed <= seeds; ++seed) {
            GalaxyRandomState selector = galaxyRandomSeeded(seed);
            const int variant = static_cast<int>(scr_GalaxyRandom(selector, 4));
            const GalaxyAttempt a = scr_GalaxyAttempt(n, seed, scr_GalaxyCatalog(n, variant));
            SCOPED_TRACE(testing::Message() << "size " << n << " seed " << seed);
            if (!a.valid) {
                EXPECT_TRUE(a.stage == GalaxyStage::Spacing || a.stage == GalaxyStage::Repair);
                continue;
            }
            const GalaxyCheckResult check = checkGalaxy(a);
            EXPECT_EQ(check.problems, std::vector<std::string>{});
        }
    }
}

TEST(GalaxyStages, CheckerCatchesBrokenGalaxies) {
    GalaxyAttempt a = scr_GalaxyAttempt(3, 21, {});
    ASSERT_TRUE(a.valid);
    ASSERT_TRUE(checkGalaxy(a).ok());
    struct Break {
        const char* what;
        void (*apply)(GalaxyAttempt&);
    };
    const Break breaks[] = {
        {"crossing",
         [](GalaxyAttempt& g) {
             g.edges.push_back({0, 7});
         }},
        {"wall",
         [](GalaxyAttempt& g) {
             g.pairs = {{1, 2}, {1, 4}};
         }},
        {"disconnected",
         [](GalaxyAttempt& g) {
             std::erase_if(g.edges, [](const GalaxyEdge& e) { return e.a == 5 || e.b == 5; });
         }},
        {"moved star", [](GalaxyAttempt& g) { g.post[3].x += 1; }},
    };
    for (const Break& b : breaks) {
        GalaxyAttempt broken = a;
        b.apply(broken);
        EXPECT_FALSE(checkGalaxy(broken).ok()) << b.what;
    }
}
