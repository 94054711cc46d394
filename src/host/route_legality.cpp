/*
 * Decides whether a straight route may join two stars, using a grid of bins so that a test looks
 * at nearby walls, cells and routes instead of the full lists. scr_GalaxyIndex must run first, and
 * again after stars, walls or existing routes change, because it sizes the bins and "seen" arrays
 * and clears the refusals scr_GalaxyLegal relies on. scr_GalaxyAdd asks scr_GalaxyLegal and then
 * extends the same index in place, so adding routes needs no rebuild. The value of attempt.bucket
 * selects the stage, and with it the units of the bins.
 */
#include "host/route_legality.h"

#include <algorithm>
#include <cmath>

#include "host/galaxy_stages.h"

namespace {

// Cell boxes are in lattice units; the world stage's bins are in world units.
constexpr double kLatticeToWorld = 1280.0 / 14.0;

bool worldStage(const GalaxyAttempt& attempt) {
    return attempt.bucket == 1280;
}

void addToBins(std::vector<std::vector<int32_t>>& bins, const std::vector<int32_t>& ids,
               int32_t item) {
    for (int32_t id : ids) bins[static_cast<size_t>(id)].push_back(item);
}

void segmentBins(const GalaxyAttempt& attempt, GalaxyPoint p, GalaxyPoint q,
                 std::vector<int32_t>& out) {
    galaxyBinsInto(attempt, p.x, p.y, q.x, q.y, out);
}

}  // namespace

// The order of a and b does not matter, and pairs stay distinct while both are in 0..count-1: with
// count 100, (7,3) and (3,7) both give 307. The product is taken in 64 bits so a large count
// cannot overflow it.
int64_t galaxyPairKey(const GalaxyAttempt& attempt, int a, int b) {
    return int64_t{std::min(a, b)} * attempt.count + std::max(a, b);
}

GalaxyPoint scr_GalaxyCellPosition(const GalaxyAttempt& attempt, int star) {
    if (!worldStage(attempt)) return attempt.pre[static_cast<size_t>(star)];
    // Eight consecutive stars share a sector, and sectors run row by row, n to a row. With n = 3,
    // star 17 is in sector 2 (sx 2, sy 0); a local cell of (1,2) then lands at (28+4, 0+6) =
    // (32,6).
    const int sector = star / 8;
    const int sx = sector % attempt.n;
    const int sy = sector / attempt.n;
    const GalaxyPoint cell = attempt.local[static_cast<size_t>(star)];
    return GalaxyPoint{14 * sx + 2 * (cell.x + 1), 14 * sy + 2 * (cell.y + 1)};
}

std::array<int32_t, 4> scr_GalaxyCellBounds(const GalaxyAttempt& attempt, int star) {
    const GalaxyPoint c = scr_GalaxyCellPosition(attempt, star);
    return {c.x - 1, c.y - 1, c.x + 1, c.y + 1};
}

// Clips the segment's parameter range 0..1 against the box one axis at a time and asks whether a
// positive stretch remains. For box [1,1,3,3], (0,0)-(4,4) keeps 0.25..0.75 and passes through,
// while (0,2)-(2,0) keeps just the point 0.5 at a corner and does not.
bool scr_GalaxyThroughCell(GalaxyPoint a, GalaxyPoint b, const std::array<int32_t, 4>& box) {
    double enter = 0.0;
    double leave = 1.0;
    const double from[2] = {static_cast<double>(a.x), static_cast<double>(a.y)};
    const double to[2] = {static_cast<double>(b.x), static_cast<double>(b.y)};
    for (int axis = 0; axis < 2; ++axis) {
        const double lo = box[static_cast<size_t>(axis)];
        const double hi = box[static_cast<size_t>(axis + 2)];
        const double d = to[axis] - from[axis];
        // A segment parallel to this axis's sides cannot be divided by d. It is either strictly
        // between them or misses the interior, so running along a cell's border is allowed.
        if (d == 0.0) {
            if (from[axis] <= lo || from[axis] >= hi) return false;
            continue;
        }
        const double t1 = (lo - from[axis]) / d;
        const double t2 = (hi - from[axis]) / d;
        enter = std::max(enter, std::min(t1, t2));
        leave = std::min(leave, std::max(t1, t2));
        if (enter >= leave) return false;
    }
    return enter < leave;
}

// Takes the bins under the bounding box of the two points, a superset of those the segment
// crosses, so a diagonal costs extra tests but misses nothing. The grid has n + 1 bins a side,
// which gives a coordinate of exactly n * bucket a bin of its own. With n = 3 and bucket 14,
// (10,5)-(30,5) gives bins 0, 1 and 2. A box wholly off the grid gives none.
void galaxyBinsInto(const GalaxyAttempt& attempt, double x1, double y1, double x2, double y2,
                    std::vector<int32_t>& out) {
    out.clear();
    const double bucket = attempt.bucket;
    const int n = attempt.n;
    const int rowFrom = std::max(0, static_cast<int>(std::floor(std::min(y1, y2) / bucket)));
    const int rowTo = std::min(n, static_cast<int>(std::floor(std::max(y1, y2) / bucket)));
    const int colFrom = std::max(0, static_cast<int>(std::floor(std::min(x1, x2) / bucket)));
    const int colTo = std::min(n, static_cast<int>(std::floor(std::max(x1, x2) / bucket)));
    for (int by = rowFrom; by <= rowTo; ++by) {
        for (int bx = colFrom; bx <= colTo; ++bx) out.push_back(by * (n + 1) + bx);
    }
}

std::vector<int32_t> scr_GalaxyBins(const GalaxyAttempt& attempt, GalaxyPoint p, GalaxyPoint q) {
    std::vector<int32_t> out;
    segmentBins(attempt, p, q, out);
    return out;
}

void scr_GalaxyIndex(GalaxyAttempt& attempt) {
    const size_t binCount = static_cast<size_t>((attempt.n + 1) * (attempt.n + 1));
    // Bins are emptied one by one rather than replaced, which keeps their storage for the next
    // rebuild.
    for (auto* bins : {&attempt.starBins, &attempt.wallBins, &attempt.edgeBins}) {
        bins->resize(binCount);
        for (auto& bin : *bins) bin.clear();
    }
    // Stamps restart together with the "seen" arrays, which are refilled with -1 below; the first
    // test uses stamp 1, so no item looks already visited.
    attempt.stamp = 0;
    attempt.rejected.clear();
    std::vector<int32_t>& ids = attempt.binScratch;

    attempt.starSeen.assign(static_cast<size_t>(attempt.count), -1);
    // Cell boxes stay in lattice units at both stages, so they are scaled before being binned in
    // world units: a box edge at 31 becomes about 2834, which is bin 2 of 1280, just as 31 is in
    // bin 2 of 14.
    const double scale = worldStage(attempt) ? kLatticeToWorld : 1.0;
    for (int star = 0; star < attempt.count; ++star) {
        const auto box = scr_GalaxyCellBounds(attempt, star);
        galaxyBinsInto(attempt, box[0] * scale, box[1] * scale, box[2] * scale, box[3] * scale,
                       ids);
        addToBins(attempt.starBins, ids, star);
    }

    attempt.wallSeen.assign(attempt.walls.size(), -1);
    for (size_t w = 0; w < attempt.walls.size(); ++w) {
        segmentBins(attempt, attempt.walls[w].first, attempt.walls[w].second, ids);
        addToBins(attempt.wallBins, ids, static_cast<int32_t>(w));
    }

    attempt.edgeSeen.assign(attempt.edges.size(), -1);
    for (size_t e = 0; e < attempt.edges.size(); ++e) {
        const GalaxyEdge& edge = attempt.edges[e];
        segmentBins(attempt, attempt.pos[static_cast<size_t>(edge.a)],
                    attempt.pos[static_cast<size_t>(edge.b)], ids);
        addToBins(attempt.edgeBins, ids, static_cast<int32_t>(e));
    }
}

// Two routes conflict when they meet anywhere except at one shared star. With a shared star they
// still conflict if they lie on top of each other from that star on.
bool scr_GalaxyEdgeConflict(const GalaxyAttempt& attempt, int a, int b, const GalaxyEdge& route) {
    const auto at = [&](int star) { return attempt.pos[static_cast<size_t>(star)]; };
    if (!scr_GalaxyIntersects(at(a), at(b), at(route.a), at(route.b))) return false;
    int shared = -1;
    if (a == route.a || a == route.b) {
        if (b == route.a || b == route.b) return true;  // the same route
        shared = a;
    } else if (b == route.a || b == route.b) {
        shared = b;
    }
    if (shared < 0) return true;  // a crossing, or an end touching the other route
    const int other = shared == a ? b : a;
    const int theirs = shared == route.a ? route.b : route.a;
    const GalaxyPoint s = at(shared);
    const GalaxyPoint o = at(other);
    const GalaxyPoint t = at(theirs);
    if (scr_GalaxyCross(s, o, t) != 0) return false;
    // Collinear: only leaving the shared star in the same direction overlaps.
    const int64_t dot =
        (int64_t{o.x} - s.x) * (int64_t{t.x} - s.x) + (int64_t{o.y} - s.y) * (int64_t{t.y} - s.y);
    // With s (0,0) and o (2,0), a t of (5,0) gives 10, an overlap, while (-5,0) gives -10, a
    // straight line continuing through the star.
    return dot > 0;
}

// Although it answers a question, it changes the attempt: the stamp, the "seen" arrays, binScratch
// and, for a refused new route, the refusal memory. Walls and routes are tested between star
// positions, cells between cell positions.
bool scr_GalaxyLegal(GalaxyAttempt& attempt, int a, int b, int routeId) {
    if (a == b) return false;
    const bool fresh = routeId < 0;
    // A re-test skips both lookups, since the route's own key would be among the links, and its
    // refusal is not remembered either.
    if (fresh) {
        const int64_t key = galaxyPairKey(attempt, a, b);
        if (attempt.links.contains(key) || attempt.rejected.contains(key)) return false;
    }
    const GalaxyPoint p = attempt.pos[static_cast<size_t>(a)];
    const GalaxyPoint q = attempt.pos[static_cast<size_t>(b)];
    const GalaxyPoint cellA = scr_GalaxyCellPosition(attempt, a);
    const GalaxyPoint cellB = scr_GalaxyCellPosition(attempt, b);
    // An item lying in several bins is tested once per call: the first visit writes this call's
    // stamp, and later visits see it and skip.
    const int32_t stamp = ++attempt.stamp;

    bool legal = true;
    // The loop below walks this shared buffer, so nothing called inside it may refill binScratch.
    std::vector<int32_t>& bins = attempt.binScratch;
    segmentBins(attempt, p, q, bins);
    for (int32_t bin : bins) {
        const auto slot = static_cast<size_t>(bin);
        for (int32_t w : attempt.wallBins[slot]) {
            int32_t& seen = attempt.wallSeen[static_cast<size_t>(w)];
            if (seen == stamp) continue;
            seen = stamp;
            const auto& wall = attempt.walls[static_cast<size_t>(w)];
            if (scr_GalaxyIntersects(p, q, wall.first, wall.second)) {
                legal = false;
                break;
            }
        }
        // The break above leaves just the inner loop, so the verdict is checked again after each
        // list to stop the search.
        if (!legal) break;
        for (int32_t star : attempt.starBins[slot]) {
            if (star == a || star == b) continue;
            int32_t& seen = attempt.starSeen[static_cast<size_t>(star)];
            if (seen == stamp) continue;
            seen = stamp;
            if (scr_GalaxyThroughCell(cellA, cellB, scr_GalaxyCellBounds(attempt, star))) {
                legal = false;
                break;
            }
        }
        if (!legal) break;
        for (int32_t e : attempt.edgeBins[slot]) {
            if (e == routeId) continue;
            int32_t& seen = attempt.edgeSeen[static_cast<size_t>(e)];
            if (seen == stamp) continue;
            seen = stamp;
            if (scr_GalaxyEdgeConflict(attempt, a, b, attempt.edges[static_cast<size_t>(e)])) {
                legal = false;
                break;
            }
        }
        if (!legal) break;
    }
    // Between rebuilds stars and walls stay put and routes only grow, so a refusal stays true.
    if (!legal && fresh) attempt.rejected.insert(galaxyPairKey(attempt, a, b));
    return legal;
}

bool scr_GalaxyAdd(GalaxyAttempt& attempt, int a, int b) {
    if (!scr_GalaxyLegal(attempt, a, b, -1)) return false;
    // The id is the route's index in edges, taken before the push. edgeSeen must grow in step,
    // because scr_GalaxyLegal indexes it by the same id.
    const auto id = static_cast<int32_t>(attempt.edges.size());
    attempt.edges.push_back(GalaxyEdge{a, b});
    attempt.edgeSeen.push_back(-1);
    attempt.links.insert(galaxyPairKey(attempt, a, b));
    attempt.adj[static_cast<size_t>(a)].push_back(b);
    attempt.adj[static_cast<size_t>(b)].push_back(a);
    segmentBins(attempt, attempt.pos[static_cast<size_t>(a)], attempt.pos[static_cast<size_t>(b)],
                attempt.binScratch);
    addToBins(attempt.edgeBins, attempt.binScratch, id);
    return true;
}
