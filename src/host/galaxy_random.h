// The galaxy's own seeded generator, its shuffle, the wall pair catalog and exact segment tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The generator's whole state: one number in 1..2147483646, never 0. One seed must give the
// same galaxy on every host, so nothing here depends on the runtime's generator.
struct GalaxyRandomState {
    int64_t rng = 1;
};

inline constexpr int64_t kGalaxyRandomModulus = 2147483647;

// 1 + (|floor(seed)| mod 2147483646): floor first, absolute value second.
int64_t galaxyRandomSeedState(int64_t seed);
// The same for any real seed; a seed that is not a finite number counts as 0.
int64_t galaxyRandomSeedState(double seed);
GalaxyRandomState galaxyRandomSeeded(int64_t seed);

// A whole number in 0..m - 1 (m in 1..2147483646); always advances the state at least once.
int64_t scr_GalaxyRandom(GalaxyRandomState& state, int64_t m);

// Fisher-Yates from the end: a list of k elements takes exactly k - 1 draws.
template <typename T>
std::vector<T>& scr_GalaxyShuffle(GalaxyRandomState& state, std::vector<T>& list) {
    for (int64_t i = static_cast<int64_t>(list.size()) - 1; i >= 1; --i) {
        const int64_t j = scr_GalaxyRandom(state, i + 1);
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
    return list;
}

// Two sector numbers (sy * n + sx + 1) whose shared border is walled off; a < b, and b is
// either right of a (b = a + 1) or directly below it (b = a + n).
struct GalaxyWallPair {
    int a = 0;
    int b = 0;
    bool operator==(const GalaxyWallPair&) const = default;
};

// The catalog's own list for size n (3..10) and variant (0..3); empty below size 5 and for
// anything out of range.
const std::vector<GalaxyWallPair>& scr_GalaxyCatalog(int n, int variant);

// Whole-number points: lattice or world units, x to the right and y downward.
struct GalaxyPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const GalaxyPoint&) const = default;
};

// Coordinates never exceed 12800, so the products below are exact in 64 bits.
inline int64_t scr_GalaxyCross(GalaxyPoint a, GalaxyPoint b, GalaxyPoint c) {
    return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) -
           (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}
bool scr_GalaxyOnSegment(GalaxyPoint a, GalaxyPoint b, GalaxyPoint c);
// Closed segments: touching, a shared endpoint and collinear overlap all count.
bool scr_GalaxyIntersects(GalaxyPoint p1, GalaxyPoint p2, GalaxyPoint p3, GalaxyPoint p4);
