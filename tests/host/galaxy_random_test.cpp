// The galaxy generator's sequence, seeding, shuffle, wall catalog and segment tests.
#include <gtest/gtest.h>

#include <limits>

#include "host/galaxy_random.h"

// Every expected value follows from one rule: the state is multiplied by 48271 modulo 2147483647,
// and the result is the new state minus one, modulo the bound. From 1 the states run 48271,
// 182605794, 1291394886, so a bound of 4 gives 48270 % 4 = 2, then 1 and 1.
TEST(GalaxyRandom, SequenceFromStateOne) {
    GalaxyRandomState s{1};
    EXPECT_EQ(scr_GalaxyRandom(s, 4), 2);
    EXPECT_EQ(s.rng, 48271);
    EXPECT_EQ(scr_GalaxyRandom(s, 4), 1);
    EXPECT_EQ(scr_GalaxyRandom(s, 4), 1);

    // At the widest bound nothing is rejected: the result is the new state minus one.
    GalaxyRandomState wide{1};
    EXPECT_EQ(scr_GalaxyRandom(wide, 2147483646), 48270);
    EXPECT_EQ(wide.rng, 48271);

    // A bound of 1 can only give 0, yet the state still steps, so the number of draws does not
    // depend on the bound being trivial.
    GalaxyRandomState one{1};
    EXPECT_EQ(scr_GalaxyRandom(one, 1), 0);
    EXPECT_EQ(one.rng, 48271);
}

TEST(GalaxyRandom, RejectedValuesStepAgain) {
    // For m = 2^30 + 1 the accepted range is only m wide: from state 1 the third draw
    // rejects three states and takes the sixth state of the sequence.
    GalaxyRandomState s{1};
    const int64_t m = 1073741825;
    // The first two states minus one lie below m and come back unchanged. The third gives
    // 1291394885, which is not below 1073741825, so the draw goes on to 407355683.
    EXPECT_EQ(scr_GalaxyRandom(s, m), 48270);
    EXPECT_EQ(scr_GalaxyRandom(s, m), 182605793);
    EXPECT_EQ(scr_GalaxyRandom(s, m), 407355682);
    EXPECT_EQ(s.rng, 407355683);
}

// A seed is rounded down, made positive, reduced modulo 2147483646 and raised by one, which keeps
// the state in 1 to 2147483646. Rounding down comes before the sign is dropped: -2.5 becomes -3,
// then 3, then state 4, while 7.9 becomes 7 and state 8.
TEST(GalaxyRandom, SeedNormalisation) {
    struct Case {
        double seed;
        int64_t state;
    };
    const Case cases[] = {
        {0, 1},  {2147483646, 1}, {-2.5, 4}, {4294967295.0, 4},        {7, 8},
        {-7, 8}, {7.9, 8},        {-7.1, 9}, {2147483645, 2147483646},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(galaxyRandomSeedState(c.seed), c.state) << c.seed;
    }
    EXPECT_EQ(galaxyRandomSeedState(std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(galaxyRandomSeedState(std::numeric_limits<double>::infinity()), 1);
    // 9.3e18 lies just above the largest int64_t, about 9.22e18. For such seeds only the range of
    // the state is fixed here, not its value.
    for (double huge : {1e300, -1e300, 9.3e18}) {
        const int64_t state = galaxyRandomSeedState(huge);
        EXPECT_GE(state, 1);
        EXPECT_LE(state, 2147483646);
    }

    EXPECT_EQ(galaxyRandomSeedState(int64_t{-5}), 6);
    EXPECT_EQ(galaxyRandomSeedState(int64_t{4294967295}), 4);
    // The most negative whole number has no positive counterpart; its magnitude still reduces.
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    // The unsigned shift forms 2^63 without signed overflow. It leaves 8 modulo 2147483646, so the
    // state is 9.
    EXPECT_EQ(galaxyRandomSeedState(lowest),
              1 + static_cast<int64_t>((uint64_t{1} << 63) % 2147483646u));
    const int64_t state = galaxyRandomSeedState(std::numeric_limits<int64_t>::max());
    EXPECT_GE(state, 1);
    EXPECT_LE(state, 2147483646);
}

TEST(GalaxyRandom, ShuffleDrawsOncePerElementAfterTheFirst) {
    GalaxyRandomState s{1};
    std::vector<int> single{42};
    scr_GalaxyShuffle(s, single);
    EXPECT_EQ(s.rng, 1);
    EXPECT_EQ(single, std::vector<int>{42});

    std::vector<int> five{0, 1, 2, 3, 4};
    // The order fits swaps from the last place down: draws of 0 in 5, 1 in 4, 2 in 3 and 0 in 2
    // turn 0 1 2 3 4 into 3 4 2 1 0.
    EXPECT_EQ(scr_GalaxyShuffle(s, five), (std::vector<int>{3, 4, 2, 1, 0}));
    GalaxyRandomState fourDraws{1};
    for (int i = 0; i < 4; ++i) scr_GalaxyRandom(fourDraws, 2);
    EXPECT_EQ(s.rng, fourDraws.rng);

    std::vector<int> empty;
    scr_GalaxyShuffle(s, empty);
    EXPECT_TRUE(empty.empty());
}

TEST(GalaxyCatalog, RowsHaveTheirSizesAndShape) {
    for (int variant = 0; variant < 4; ++variant) {
        EXPECT_TRUE(scr_GalaxyCatalog(3, variant).empty());
        EXPECT_TRUE(scr_GalaxyCatalog(4, variant).empty());
    }
    EXPECT_TRUE(scr_GalaxyCatalog(11, 0).empty());
    EXPECT_TRUE(scr_GalaxyCatalog(5, 4).empty());

    // Rows are sizes 5 to 10, columns the variants 0 to 3.
    const size_t counts[6][4] = {{4, 6, 8, 6},     {12, 10, 10, 10}, {16, 16, 16, 16},
                                 {20, 20, 20, 20}, {28, 28, 28, 28}, {36, 36, 36, 36}};
    for (int n = 5; n <= 10; ++n) {
        for (int variant = 0; variant < 4; ++variant) {
            const auto& pairs = scr_GalaxyCatalog(n, variant);
            SCOPED_TRACE(testing::Message() << "size " << n << " variant " << variant);
            ASSERT_EQ(pairs.size(), counts[n - 5][variant]);
            for (size_t i = 0; i < pairs.size(); ++i) {
                const GalaxyWallPair p = pairs[i];
                EXPECT_GE(p.a, 1);
                EXPECT_LE(p.b, n * n);
                // Sectors count from 1, row by row. The row test refuses a pair such as 5-6 at
                // size 5, where 5 ends the first row and 6 starts the second.
                const bool right = p.b == p.a + 1 && (p.a - 1) / n == (p.b - 1) / n;
                EXPECT_TRUE(right || p.b == p.a + n) << p.a << "-" << p.b;
                if (i > 0) {
                    const GalaxyWallPair q = pairs[i - 1];
                    // Strictly rising order also rules out duplicates, and it gives the positions
                    // checked after the loops a fixed meaning.
                    EXPECT_TRUE(q.a < p.a || (q.a == p.a && q.b < p.b));
                }
                // Size 5 is exempt: its variant 2 starts with 3-4, which lies in the top row.
                if (n >= 6) {
                    for (int sector : {p.a, p.b}) {
                        const int sx = (sector - 1) % n;
                        const int sy = (sector - 1) / n;
                        EXPECT_TRUE(sx > 0 && sy > 0 && sx < n - 1 && sy < n - 1) << sector;
                    }
                }
            }
        }
    }
    const auto& five2 = scr_GalaxyCatalog(5, 2);
    EXPECT_EQ(five2.front(), (GalaxyWallPair{3, 4}));
    EXPECT_EQ(scr_GalaxyCatalog(5, 0),
              (std::vector<GalaxyWallPair>{{7, 8}, {9, 14}, {12, 17}, {18, 19}}));
    EXPECT_EQ(scr_GalaxyCatalog(10, 3).back(), (GalaxyWallPair{87, 88}));
    EXPECT_EQ(scr_GalaxyCatalog(9, 1)[13], (GalaxyWallPair{38, 39}));
}

TEST(GalaxySegments, ClosedSegmentsTouchingCounts) {
    struct Case {
        GalaxyPoint p1, p2, p3, p4;
        bool meet;
    };
    // In the last case the cross products reach 12800 * 12800 = 163840000, so multiplying two of
    // them would need more than 32 bits.
    const Case cases[] = {
        {{0, 0}, {2, 0}, {2, 0}, {4, 0}, true},   // shared endpoint
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},   // proper crossing at (1, 1)
        {{0, 0}, {4, 0}, {2, 0}, {2, 3}, true},   // an end on the other segment
        {{2, 0}, {2, 3}, {0, 0}, {4, 0}, true},   // the same, roles swapped
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, false},  // collinear with a gap
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false},  // parallel
        {{0, 0}, {4, 0}, {1, 0}, {3, 0}, true},   // collinear overlap
        {{0, 0}, {4, 4}, {2, 2}, {6, 6}, true},   // diagonal overlap
        {{0, 0}, {1, 1}, {3, 0}, {0, 3}, false},  // would cross if longer
        {{0, 0}, {12800, 12800}, {0, 12800}, {12800, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scr_GalaxyIntersects(c.p1, c.p2, c.p3, c.p4), c.meet)
            << c.p1.x << "," << c.p1.y << "-" << c.p2.x << "," << c.p2.y << " vs " << c.p3.x << ","
            << c.p3.y << "-" << c.p4.x << "," << c.p4.y;
    }
    // Twice the signed area of the triangle: 2 * 3 - 0 * 0 = 6.
    EXPECT_EQ(scr_GalaxyCross({0, 0}, {2, 0}, {0, 3}), 6);
    EXPECT_TRUE(scr_GalaxyOnSegment({0, 0}, {4, 4}, {4, 4}));
    // (5, 5) is on the same line but past the end, so being collinear is not enough.
    EXPECT_FALSE(scr_GalaxyOnSegment({0, 0}, {4, 4}, {5, 5}));
}
