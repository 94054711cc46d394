/*
 * Builds a galaxy from one attempt record in small resumable units. scr_GalaxyAttemptBegin sizes
 * the record, then scr_GalaxyAttemptStep handles one sector, star or edge at a time and moves
 * `cursor` on, until `done` is set. Stars are placed and first joined on a lattice, after which
 * positions and walls switch to world units for the spacing check and the later passes. Star v
 * belongs to sector v / 8. Draws come from the state inside the attempt, so their order and number
 * must stay fixed for a seed to keep giving the same galaxy.
 */
#include "host/galaxy_stages.h"

#include <numeric>

#include "host/route_legality.h"

namespace {

constexpr int kStarsPerSector = 8;
constexpr int kCellsPerSide = 6;

size_t at(int index) {
    return static_cast<size_t>(index);
}

// Per axis, round((cell + 1) / 7 * 1280) in whole numbers: 183, 366, 549, 731, 914, 1097.
int32_t worldOffset(int cell) {
    // Adding 7, half the divisor, turns the truncating division into rounding: cell 0 gives 2567 /
    // 14 = 183.
    return ((cell + 1) * 2560 + 7) / 14;
}

// Shuffles the 36 cell numbers and keeps the first eight, so no two stars share a cell. With n =
// 5, sector 7 is sx = 2, sy = 1; its cell 15 is x = 3, y = 2, which gives lattice point (30, 16),
// world point (3291, 1829) and lookup slot 8 * 30 + 15 = 255.
void placeSector(GalaxyAttempt& attempt, int s) {
    const int n = attempt.n;
    const int sx = s % n;
    const int sy = s / n;
    std::vector<int> cells(kCellsPerSide * kCellsPerSide);
    std::iota(cells.begin(), cells.end(), 0);
    scr_GalaxyShuffle(attempt, cells);
    std::vector<int> kept = scr_GalaxySlice(cells, 0, kStarsPerSector);
    // Sorting makes star numbers rise row by row within the sector instead of following the
    // shuffle.
    std::sort(kept.begin(), kept.end());
    for (int k = 0; k < kStarsPerSector; ++k) {
        const int c = kept[at(k)];
        const int v = kStarsPerSector * s + k;
        const int x = c % kCellsPerSide;
        const int y = c / kCellsPerSide;
        attempt.local[at(v)] = GalaxyPoint{x, y};
        // Doubling keeps stars on even coordinates, which leaves the odd ones between them free
        // for walls.
        attempt.pre[at(v)] =
            GalaxyPoint{2 * (kCellsPerSide * sx + x), 2 * (kCellsPerSide * sy + y)};
        attempt.post[at(v)] = GalaxyPoint{1280 * sx + worldOffset(x), 1280 * sy + worldOffset(y)};
        attempt.adj[at(v)].clear();
        attempt.seen[at(v)] = 0;
        const GalaxyPoint p = attempt.pre[at(v)];
        attempt.lookup[at((p.y / 2) * kCellsPerSide * n + p.x / 2)] = v;
    }
}

void closePlacement(GalaxyAttempt& attempt) {
    // Star 0 is already in `master`, and placeSector has just zeroed its mark. Without this,
    // scr_GalaxyExpandMaster could add it a second time.
    attempt.seen[0] = 1;
    const int n = attempt.n;
    attempt.preWalls.clear();
    attempt.postWalls.clear();
    for (const GalaxyWallPair& pair : attempt.pairs) {
        const int a = pair.a - 1;
        const int sx = a % n;
        const int sy = a / n;
        // A difference of 1 means a vertical wall to the right of a. With n = 5 and a = 7, sx and
        // sy are both 1: the lattice wall runs along x = 23 from y = 11 to 23, between the star
        // columns 22 and 24, and the world wall along x = 2560 from y = 1280 to 2560.
        if (pair.b - pair.a == 1) {
            attempt.preWalls.push_back({{12 * sx + 11, 12 * sy - 1}, {12 * sx + 11, 12 * sy + 11}});
            attempt.postWalls.push_back(
                {{1280 * (sx + 1), 1280 * sy}, {1280 * (sx + 1), 1280 * (sy + 1)}});
        } else {
            attempt.preWalls.push_back({{12 * sx - 1, 12 * sy + 11}, {12 * sx + 11, 12 * sy + 11}});
            attempt.postWalls.push_back(
                {{1280 * sx, 1280 * (sy + 1)}, {1280 * (sx + 1), 1280 * (sy + 1)}});
        }
    }
    attempt.pos = attempt.pre;
    attempt.walls = attempt.preWalls;
    scr_GalaxyIndex(attempt);
}

// Offers a route to each star in the eight surrounding lattice cells, across sector borders too.
// The scan runs row by row, but a star in the next sector can have a higher number than one
// further down in this sector, so the finds are sorted and offered by star number. An adjacent
// pair comes up twice, once from each end.
void joinLatticeNeighbours(GalaxyAttempt& attempt, int a) {
    const GalaxyPoint p = attempt.pre[at(a)];
    int found[8];
    int count = 0;
    for (int dy = -2; dy <= 2; dy += 2) {
        for (int dx = -2; dx <= 2; dx += 2) {
            if (dx == 0 && dy == 0) continue;
            const int32_t t = galaxyStarAt(attempt, p.x + dx, p.y + dy);
            if (t >= 0) found[count++] = t;
        }
    }
    // Insertion sort: at most eight stars.
    for (int i = 1; i < count; ++i) {
        for (int j = i; j > 0 && found[j - 1] > found[j]; --j) std::swap(found[j - 1], found[j]);
    }
    for (int i = 0; i < count; ++i) scr_GalaxyAdd(attempt, a, found[i]);
}

// Positions, walls and bucket size must all change before the index is rebuilt, because a sector
// is 12 units wide on the lattice and 1280 in the world.
void closeAdjacency(GalaxyAttempt& attempt) {
    attempt.pos = attempt.post;
    attempt.walls = attempt.postWalls;
    attempt.bucket = 1280;
    scr_GalaxyIndex(attempt);
}

// Draws one star number k and tries it in the star's own sector, then in the surrounding ones
// until a route is accepted. For star 20 and k = 5 the first candidate is 8 * 2 + 5 = 21. The
// neighbours are shuffled only when that one is refused, so the number of draws depends on the
// outcome.
void joinWithinOrAround(GalaxyAttempt& attempt, int a) {
    const int s = a / kStarsPerSector;
    const int k = static_cast<int>(scr_GalaxyRandom(attempt, kStarsPerSector));
    if (scr_GalaxyAdd(attempt, a, kStarsPerSector * s + k)) return;
    for (int32_t t : scr_GalaxyNeighbors(attempt, s)) {
        if (scr_GalaxyAdd(attempt, a, kStarsPerSector * t + k)) return;
    }
}

void joinOuterRing(GalaxyAttempt& attempt, int a) {
    const GalaxyPoint cell = attempt.local[at(a)];
    const bool outer = cell.x == 0 || cell.x == 5 || cell.y == 0 || cell.y == 5;
    if (!outer) return;
    const int s = a / kStarsPerSector;
    std::vector<int> numbers{0, 1, 2, 3, 4, 5, 6, 7};
    scr_GalaxyShuffle(attempt, numbers);
    for (int i = 0; i < kStarsPerSector; ++i) {
        // The sectors are shuffled again for each star number. Moving this call out of the loop
        // would use fewer draws and change the galaxy a seed gives.
        for (int32_t t : scr_GalaxyNeighbors(attempt, s)) {
            const int b = kStarsPerSector * t + numbers[at(i)];
            if (scr_GalaxyOutward(attempt, a, b, false) && scr_GalaxyAdd(attempt, a, b)) return;
        }
    }
}

void joinInnerRing(GalaxyAttempt& attempt, int a) {
    const GalaxyPoint cell = attempt.local[at(a)];
    const bool inside = cell.x >= 1 && cell.x <= 4 && cell.y >= 1 && cell.y <= 4;
    const bool ring = cell.x == 1 || cell.x == 4 || cell.y == 1 || cell.y == 4;
    // Leaves the 12 cells that surround the middle 2 x 2 block. Other stars return before any draw
    // is made.
    if (!inside || !ring) return;
    const int s = a / kStarsPerSector;
    const int k = static_cast<int>(scr_GalaxyRandom(attempt, kStarsPerSector));
    for (int32_t t : scr_GalaxyNeighbors(attempt, s)) {
        const int b = kStarsPerSector * t + k;
        if (scr_GalaxyOutward(attempt, a, b, true) && scr_GalaxyArcPrecheck(attempt, a, b) &&
            scr_GalaxyAdd(attempt, a, b)) {
            return;
        }
    }
}

// Joins stars that star 0 cannot reach yet. Each call tries one star against the members of
// `master` in the order they joined; the attempt is valid once `master` holds every star.
void repairStep(GalaxyAttempt& attempt) {
    if (static_cast<int>(attempt.master.size()) >= attempt.count) {
        attempt.stage = GalaxyStage::Complete;
        attempt.valid = true;
        attempt.done = true;
        return;
    }
    if (attempt.cursor >= attempt.count) {
        // A full sweep without a new route would only repeat itself, so the attempt ends with
        // `valid` still false. After a sweep that did add one, the grown `master` offers new
        // partners and another sweep starts.
        if (!attempt.changed) {
            attempt.done = true;
            return;
        }
        attempt.cursor = 0;
        attempt.changed = false;
        return;
    }
    const int a = attempt.cursor++;
    if (attempt.seen[at(a)]) return;
    for (size_t i = 0; i < attempt.master.size(); ++i) {
        if (scr_GalaxyAdd(attempt, a, attempt.master[i])) {
            // Takes in the star together with all stars already linked to it, so later turns of
            // the sweep skip them.
            scr_GalaxyExpandMaster(attempt);
            attempt.changed = true;
            return;
        }
    }
}

// Moves to the next stage; its first unit runs in the next step.
void advance(GalaxyAttempt& attempt, GalaxyStage next) {
    attempt.stage = next;
    // The cursor counts sectors, stars or edges depending on the stage, so it cannot carry over.
    attempt.cursor = 0;
}

}  // namespace

const char* galaxyStageName(GalaxyStage stage) {
    switch (stage) {
        case GalaxyStage::Placement:
            return "placement";
        case GalaxyStage::Adjacency:
            return "adjacency";
        case GalaxyStage::Spacing:
            return "spacing";
        case GalaxyStage::Pass2:
            return "pass2";
        case GalaxyStage::Pass3:
            return "pass3";
        case GalaxyStage::Pass4:
            return "pass4";
        case GalaxyStage::Repair:
            return "repair";
        case GalaxyStage::Complete:
            return "complete";
    }
    return "placement";
}

// Rounds up to whole 64-bit words: 72 stars give 5184 keys and 81 words.
void GalaxyPairSet::reset(int64_t keyCount) {
    bits_.assign(static_cast<size_t>((keyCount + 63) / 64), 0);
}

void GalaxyPairSet::clear() {
    std::fill(bits_.begin(), bits_.end(), 0);
}

// Once the words are gone, `contains` answers false and `insert` does nothing, since both check
// the word index first.
void GalaxyPairSet::release() {
    bits_.clear();
    bits_.shrink_to_fit();
}

int32_t galaxyStarAt(const GalaxyAttempt& attempt, int x, int y) {
    const int side = kCellsPerSide * attempt.n;
    // Both axes need their own limit: an x just past the right edge would otherwise land in the
    // next row of `lookup`.
    if (x < 0 || y < 0 || (x % 2) != 0 || (y % 2) != 0 || x / 2 >= side || y / 2 >= side) {
        return -1;
    }
    const size_t slot = at((y / 2) * side + x / 2);
    return slot < attempt.lookup.size() ? attempt.lookup[slot] : -1;
}

GalaxyAttempt scr_GalaxyAttemptBegin(int n, int64_t seed,
                                     const std::vector<GalaxyWallPair>& pairs) {
    GalaxyAttempt attempt;
    attempt.rng = galaxyRandomSeedState(seed);
    attempt.seed = seed;
    attempt.pairs = pairs;
    if (n < 3 || n > 10) {
        // Callers check the size; a bad one yields an attempt that is over before it starts.
        attempt.n = n;
        attempt.done = true;
        return attempt;
    }
    attempt.n = n;
    attempt.count = kStarsPerSector * n * n;
    const size_t count = at(attempt.count);
    attempt.local.assign(count, GalaxyPoint{});
    attempt.pre.assign(count, GalaxyPoint{});
    attempt.post.assign(count, GalaxyPoint{});
    attempt.adj.assign(count, {});
    attempt.seen.assign(count, 0);
    attempt.links.reset(int64_t{attempt.count} * attempt.count);
    attempt.rejected.reset(int64_t{attempt.count} * attempt.count);
    const int side = kCellsPerSide * n;
    attempt.lookup.assign(at(side * side), -1);
    return attempt;
}

// Does one unit per call. The call that finds the cursor at the end of its range only closes the
// stage, so 200 stars take 201 calls.
void scr_GalaxyAttemptStep(GalaxyAttempt& attempt) {
    if (attempt.done) return;
    const int cursor = attempt.cursor;
    switch (attempt.stage) {
        case GalaxyStage::Placement:
            if (cursor < attempt.n * attempt.n) {
                placeSector(attempt, cursor);
                ++attempt.cursor;
            } else {
                closePlacement(attempt);
                advance(attempt, GalaxyStage::Adjacency);
            }
            return;
        case GalaxyStage::Adjacency:
            if (cursor < attempt.count) {
                joinLatticeNeighbours(attempt, cursor);
                ++attempt.cursor;
            } else {
                closeAdjacency(attempt);
                advance(attempt, GalaxyStage::Spacing);
            }
            return;
        case GalaxyStage::Spacing:
            if (cursor < static_cast<int>(attempt.edges.size())) {
                const GalaxyEdge edge = attempt.edges[at(cursor)];
                // These routes were accepted on the lattice and must also hold in world units. The
                // first one that fails ends the attempt with `valid` false.
                if (!scr_GalaxyLegal(attempt, edge.a, edge.b, cursor)) {
                    attempt.done = true;
                    return;
                }
                ++attempt.cursor;
            } else {
                advance(attempt, GalaxyStage::Pass2);
            }
            return;
        case GalaxyStage::Pass2:
            if (cursor < attempt.count) {
                joinWithinOrAround(attempt, cursor);
                ++attempt.cursor;
            } else {
                advance(attempt, GalaxyStage::Pass3);
            }
            return;
        case GalaxyStage::Pass3:
            if (cursor < attempt.count) {
                joinOuterRing(attempt, cursor);
                ++attempt.cursor;
            } else {
                advance(attempt, GalaxyStage::Pass4);
            }
            return;
        case GalaxyStage::Pass4:
            if (cursor < attempt.count) {
                joinInnerRing(attempt, cursor);
                ++attempt.cursor;
            } else {
                advance(attempt, GalaxyStage::Repair);
                // Until now `master` holds only star 0. Expanding it first keeps repair from
                // trying stars that are already connected.
                scr_GalaxyExpandMaster(attempt);
            }
            return;
        case GalaxyStage::Repair:
            repairStep(attempt);
            return;
        case GalaxyStage::Complete:
            return;
    }
}

GalaxyAttempt scr_GalaxyAttempt(int n, int64_t seed, const std::vector<GalaxyWallPair>& pairs) {
    GalaxyAttempt attempt = scr_GalaxyAttemptBegin(n, seed, pairs);
    while (!attempt.done) scr_GalaxyAttemptStep(attempt);
    return attempt;
}

std::vector<int32_t> scr_GalaxyNeighbors(GalaxyAttempt& attempt, int s) {
    std::vector<std::pair<int, int>> offsets{{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                             {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    // All eight offsets are shuffled before those outside the galaxy are dropped, so a corner
    // sector uses as many draws as an inner one. With n = 5, sector 0 keeps 1, 5 and 6.
    scr_GalaxyShuffle(attempt, offsets);
    const int n = attempt.n;
    const int sx = s % n;
    const int sy = s / n;
    std::vector<int32_t> sectors;
    sectors.reserve(offsets.size());
    for (const auto& [dx, dy] : offsets) {
        const int x = sx + dx;
        const int y = sy + dy;
        if (x >= 0 && x < n && y >= 0 && y < n) sectors.push_back(y * n + x);
    }
    return sectors;
}

// True when b lies on the outward side of an edge that a's cell touches, or level with it. On the
// outer ring, cell (0, 3) needs dx <= 0, while corner (0, 5) accepts dx <= 0 or dy >= 0.
bool scr_GalaxyOutward(const GalaxyAttempt& attempt, int a, int b, bool inner) {
    const GalaxyPoint pa = attempt.pos[at(a)];
    const GalaxyPoint pb = attempt.pos[at(b)];
    const int64_t dx = int64_t{pb.x} - pa.x;
    const int64_t dy = int64_t{pb.y} - pa.y;
    const int lo = inner ? 1 : 0;
    const int hi = inner ? 4 : 5;
    const GalaxyPoint cell = attempt.local[at(a)];
    return (cell.x == lo && dx <= 0) || (cell.x == hi && dx >= 0) || (cell.y == lo && dy <= 0) ||
           (cell.y == hi && dy >= 0);
}

// Refuses a route that leaves a in the same diagonal quadrant as a star in the adjoining lattice
// cell. From (30, 16), a route going right and up is refused if (32, 14) is occupied. Routes along
// an axis match no quadrant and pass.
bool scr_GalaxyArcPrecheck(const GalaxyAttempt& attempt, int a, int b) {
    const GalaxyPoint p = attempt.pre[at(a)];
    const int64_t dx = int64_t{attempt.pos[at(b)].x} - attempt.pos[at(a)].x;
    const int64_t dy = int64_t{attempt.pos[at(b)].y} - attempt.pos[at(a)].y;
    for (int sx = -1; sx <= 1; sx += 2) {
        for (int sy = -1; sy <= 1; sy += 2) {
            if (dx * sx > 0 && dy * sy > 0 &&
                galaxyStarAt(attempt, p.x + 2 * sx, p.y + 2 * sy) >= 0) {
                return false;
            }
        }
    }
    return true;
}

// Breadth-first walk in which `master` is both queue and result. It grows during the loop, so it
// is read by index and its size is checked on each turn. Marking a star before appending it keeps
// the list free of duplicates, which lets repairStep compare its size with `count`.
void scr_GalaxyExpandMaster(GalaxyAttempt& attempt) {
    for (size_t i = 0; i < attempt.master.size(); ++i) {
        const int32_t member = attempt.master[i];
        for (int32_t v : attempt.adj[at(member)]) {
            if (attempt.seen[at(v)]) continue;
            attempt.seen[at(v)] = 1;
            attempt.master.push_back(v);
        }
    }
}
