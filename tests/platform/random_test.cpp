/*
 * Checks that the generator is repeatable and keeps to its ranges. Its whole state is the number
 * that seed() returns, which moves on with the draws, so handing that number to setSeed() resumes
 * the sequence.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Advances r by n draws; the bound is inclusive, so values run from 0 to 51.
std::vector<int64_t> draws(RuntimeRandom& r, int n) {
    std::vector<int64_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.irandom(51));
    return out;
}

TEST(RuntimeRandom, SameSeedGivesTheSameSequence) {
    RuntimeRandom a, b;
    a.setSeed(8675309);
    b.setSeed(8675309);
    EXPECT_EQ(a.seed(), 8675309);
    EXPECT_EQ(draws(a, 50), draws(b, 50));
    b.setSeed(8675310);
    EXPECT_NE(draws(a, 50), draws(b, 50));
    // Pinned: a saved campaign must continue identically under every later build.
    a.setSeed(8675309);
    EXPECT_EQ(draws(a, 5), (std::vector<int64_t>{14, 20, 15, 4, 47}));
}

TEST(RuntimeRandom, SavedStateContinuesTheSequenceThroughAnyNumberFormat) {
    RuntimeRandom r;
    r.setSeed(8675309);
    // Moves past the start, so that the saved state is not just the original seed.
    draws(r, 37);
    const int64_t saved = r.seed();
    const std::vector<int64_t> expected = draws(r, 20);
    // A checkpoint may carry the state as a double: it must come back exact.
    const double asNumber = double(saved);
    RuntimeRandom restored;
    restored.setSeed(int64_t(asNumber));
    EXPECT_EQ(restored.seed(), saved);
    EXPECT_EQ(draws(restored, 20), expected);

    RuntimeRandom fresh;
    const int64_t s = fresh.randomize();
    EXPECT_EQ(fresh.seed(), s);
    EXPECT_GE(s, 0);
    EXPECT_LE(s, RuntimeRandom::kStateMask);
    fresh.setSeed(-1);  // any integer is accepted
    // -1 has all its bits set, so keeping the masked bits leaves the mask itself.
    EXPECT_EQ(fresh.seed(), RuntimeRandom::kStateMask);
}

TEST(RuntimeRandom, RangesAreInclusiveAndReachEveryValue) {
    RuntimeRandom r;
    r.setSeed(1);
    std::set<int64_t> zeroOne, small, swapped;
    bool realInRange = true;
    // With at most five values per range, 2000 rounds make a missing one practically impossible.
    for (int i = 0; i < 2000; ++i) {
        zeroOne.insert(r.irandom(1));
        small.insert(r.irandomRange(-2, 2));
        // Bounds given in reverse cover the same values, 1 to 3.
        swapped.insert(r.irandomRange(3, 1));
        double x = r.random(10.0);
        realInRange = realInRange && x >= 0 && x < 10.0;
    }
    EXPECT_EQ(zeroOne, (std::set<int64_t>{0, 1}));
    EXPECT_EQ(small, (std::set<int64_t>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(swapped, (std::set<int64_t>{1, 2, 3}));
    EXPECT_TRUE(realInRange);
    EXPECT_EQ(r.irandom(0), 0);
    EXPECT_EQ(r.irandomRange(7, 7), 7);
    // The widest ranges neither overflow nor loop forever.
    r.irandomRange(INT64_MIN, INT64_MAX);
    EXPECT_GE(r.irandom(INT64_MAX), 0);
}

}  // namespace
