// One galaxy attempt: its record and the stages that place stars and join them with routes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/galaxy_random.h"

enum class GalaxyStage { Placement, Adjacency, Spacing, Pass2, Pass3, Pass4, Repair, Complete };

// The stage's name as dumps and the progress screen show it ("placement" .. "complete").
const char* galaxyStageName(GalaxyStage stage);

struct GalaxyEdge {
    int32_t a = 0;  // the star that proposed the route
    int32_t b = 0;
    bool operator==(const GalaxyEdge&) const = default;
};

// A set of pair keys below count * count, one bit each: answers a duplicate or a refused
// candidate without hashing, and is cheap to clear at an index rebuild.
class GalaxyPairSet {
  public:
    void reset(int64_t keyCount);
    void clear();
    void release();
    bool contains(int64_t key) const {
        const auto word = static_cast<size_t>(key >> 6);
        return word < bits_.size() && ((bits_[word] >> (key & 63)) & 1u) != 0;
    }
    void insert(int64_t key) {
        const auto word = static_cast<size_t>(key >> 6);
        if (word < bits_.size()) bits_[word] |= uint64_t{1} << (key & 63);
    }
    bool released() const { return bits_.empty(); }

  private:
    std::vector<uint64_t> bits_;
};

// The attempt is its own random state: scr_GalaxyRandom steps its `rng`.
struct GalaxyAttempt : GalaxyRandomState {
    int n = 0;
    int count = 0;
    int64_t seed = 0;

    // Per star: local cell, contiguous lattice, world position, and whichever is active.
    std::vector<GalaxyPoint> local, pre, post, pos;
    // Active walls, and the same walls in lattice and world units (one per wall pair).
    std::vector<std::pair<GalaxyPoint, GalaxyPoint>> walls, preWalls, postWalls;

    std::vector<GalaxyEdge> edges;
    std::vector<std::vector<int32_t>> adj;
    GalaxyPairSet links;
    GalaxyPairSet rejected;
    // Star at each contiguous lattice cell (x / 2, y / 2) on a 6n x 6n grid, -1 where empty.
    std::vector<int32_t> lookup;

    std::vector<int32_t> master{0};
    std::vector<uint8_t> seen;

    GalaxyStage stage = GalaxyStage::Placement;
    int bucket = 14;
    int cursor = 0;
    bool valid = false;
    bool done = false;
    bool changed = false;
    std::vector<GalaxyWallPair> pairs;

    // Spatial index, present from the end of placement.
    std::vector<std::vector<int32_t>> starBins, wallBins, edgeBins;
    std::vector<int32_t> starSeen, wallSeen, edgeSeen;
    int32_t stamp = 0;

    // Set by the generation driver on a completed attempt.
    std::string metadata;

    // Reused by every legality test, so a test allocates nothing once warmed up.
    std::vector<int32_t> binScratch;
};

GalaxyAttempt scr_GalaxyAttemptBegin(int n, int64_t seed, const std::vector<GalaxyWallPair>& pairs);
void scr_GalaxyAttemptStep(GalaxyAttempt& attempt);
GalaxyAttempt scr_GalaxyAttempt(int n, int64_t seed, const std::vector<GalaxyWallPair>& pairs);

// Sector indexes around sector s inside the galaxy, in a freshly shuffled order (7 draws).
std::vector<int32_t> scr_GalaxyNeighbors(GalaxyAttempt& attempt, int s);
bool scr_GalaxyOutward(const GalaxyAttempt& attempt, int a, int b, bool inner);
bool scr_GalaxyArcPrecheck(const GalaxyAttempt& attempt, int a, int b);
void scr_GalaxyExpandMaster(GalaxyAttempt& attempt);
template <typename T>
std::vector<T> scr_GalaxySlice(const std::vector<T>& list, size_t start, size_t count) {
    if (start >= list.size()) return {};
    const size_t end = start + std::min(count, list.size() - start);
    return std::vector<T>(list.begin() + static_cast<std::ptrdiff_t>(start),
                          list.begin() + static_cast<std::ptrdiff_t>(end));
}

// The star placed at a contiguous lattice position, or -1.
int32_t galaxyStarAt(const GalaxyAttempt& attempt, int x, int y);
