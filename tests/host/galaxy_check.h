// An independent check of a finished galaxy: exact geometry written apart from the generator,
// so a fault in the legality code cannot hide itself. Shared by the tests and the sweep bench.
#pragma once
#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/galaxy_stages.h"

// Rebuilds a finished attempt's star positions and walls from its cells and wall pairs in 64-bit
// integers, then tests the stored positions and routes against them. checkGalaxy works in stages:
// star cells first, then route ends, walls and foreign cells, route pairs, and last connectivity
// and routes per star. Input that later stages could not index ends the check at once; other
// faults are collected so that one run can report several. The helpers in galaxy_check supply the
// segment tests, and the caller reads ok() or the problem texts.
struct GalaxyCheckResult {
    std::vector<std::string> problems;
    int minRoutes = 0;
    int maxRoutes = 0;
    bool ok() const { return problems.empty(); }
};

namespace galaxy_check {

struct P {
    int64_t x, y;
};

// Twice the signed area of triangle abc, zero when the three points lie on one line. For (0,0),
// (2,0), (1,1) it is 2 * 1 - 0 * 1 = 2.
inline int64_t orient(P a, P b, P c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
inline int sign(int64_t v) {
    return (v > 0) - (v < 0);
}
// Tests only the bounding box of a-b, so it proves that c lies on the segment only once orient has
// given 0 for the three points.
inline bool within(P a, P b, P c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
}
// Closed segments with a common point.
inline bool meet(P a, P b, P c, P d) {
    const int o1 = sign(orient(a, b, c)), o2 = sign(orient(a, b, d));
    const int o3 = sign(orient(c, d, a)), o4 = sign(orient(c, d, b));
    // A proper crossing: each segment's ends lie strictly on opposite sides of the other. Touching
    // and overlapping cases have a zero among the signs and are settled by the next return.
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) ||
           (o3 == 0 && within(c, d, a)) || (o4 == 0 && within(c, d, b));
}

// Exact rational clip: whether a-b runs for a positive length inside the open square of
// half-size 1 around c.
inline bool insideOpenCell(P a, P b, P c) {
    // The part of a-b still inside is kept as the range enterN/enterD to leaveN/leaveD, starting
    // at 0/1 to 1/1. Fractions are compared by cross-multiplying, so nothing is rounded. From
    // (2,2) to (6,2) around (4,2), x narrows the range to 1/4..3/4 and the result is true.
    int64_t enterN = 0, enterD = 1, leaveN = 1, leaveD = 1;
    const int64_t from[2] = {a.x, a.y}, to[2] = {b.x, b.y}, mid[2] = {c.x, c.y};
    for (int axis = 0; axis < 2; ++axis) {
        const int64_t lo = mid[axis] - 1, hi = mid[axis] + 1, d = to[axis] - from[axis];
        if (d == 0) {
            // A line parallel to this axis never changes its coordinate, so it is inside
            // throughout or not at all. Lying on the border counts as outside because the square
            // is open.
            if (from[axis] <= lo || from[axis] >= hi) return false;
            continue;
        }
        // t = (bound - from) / d with a positive denominator.
        int64_t n1 = lo - from[axis], n2 = hi - from[axis], den = d;
        // The cross-multiplied comparisons below hold only for positive denominators.
        if (den < 0) n1 = -n1, n2 = -n2, den = -den;
        if (n1 > n2) std::swap(n1, n2);
        if (n1 * enterD > enterN * den) enterN = n1, enterD = den;
        if (n2 * leaveD < leaveN * den) leaveN = n2, leaveD = den;
        // Equality is a mere touch. From (2,2) to (6,6) around (4,2), x gives 1/4..3/4 and y cuts
        // the end to 1/4, which is just the corner (3,3).
        if (enterN * leaveD >= leaveN * enterD) return false;
    }
    return enterN * leaveD < leaveN * enterD;
}

}  // namespace galaxy_check

inline GalaxyCheckResult checkGalaxy(const GalaxyAttempt& a) {
    using galaxy_check::P;
    GalaxyCheckResult r;
    auto fail = [&](const std::string& what) {
        // Texts beyond the twentieth are dropped; ok() is already false by then.
        if (r.problems.size() < 20) r.problems.push_back(what);
    };
    const int n = a.n;
    const int count = 8 * n * n;
    if (a.count != count || static_cast<int>(a.post.size()) != count) {
        fail("star count");
        return r;
    }
    // Cell i sits at (i + 1) sevenths of the sector width 1280, rounded: 1280 / 7 = 182.86 gives
    // 183.
    static const int64_t kOffset[6] = {183, 366, 549, 731, 914, 1097};
    std::vector<P> world(static_cast<size_t>(count)), spaced(static_cast<size_t>(count));
    for (int s = 0; s < count; ++s) {
        // Stars are numbered sector by sector, eight each, and sectors row by row. With n = 3,
        // star 21 is in sector 2, so sx = 2 and sy = 0.
        const int sector = s / 8, sx = sector % n, sy = sector / n;
        const GalaxyPoint c = a.local[static_cast<size_t>(s)];
        if (c.x < 0 || c.x > 5 || c.y < 0 || c.y > 5) {
            fail("cell out of sector");
            return r;
        }
        if (s % 8 > 0) {
            const GalaxyPoint prev = a.local[static_cast<size_t>(s - 1)];
            // The comparison includes equality, so two stars in the same cell are reported here as
            // well.
            if (prev.y * 6 + prev.x >= c.y * 6 + c.x) fail("cells not in reading order");
        }
        world[static_cast<size_t>(s)] = {1280 * sx + kOffset[c.x], 1280 * sy + kOffset[c.y]};
        // A second lattice for the cell test: neighbouring cells are 2 apart, so their squares of
        // half-size 1 touch without overlapping. Across a sector border the step is 4, from 12 to
        // 14 + 2 = 16.
        spaced[static_cast<size_t>(s)] = {14 * sx + 2 * (c.x + 1), 14 * sy + 2 * (c.y + 1)};
        const GalaxyPoint w = a.post[static_cast<size_t>(s)];
        if (w.x != world[static_cast<size_t>(s)].x || w.y != world[static_cast<size_t>(s)].y) {
            fail("world position of star " + std::to_string(s));
        }
    }

    std::vector<std::pair<P, P>> walls;
    for (const GalaxyWallPair& pair : a.pairs) {
        // Sectors in wall pairs count from 1. With n = 3, the pair {2, 5} gives sx = 1 and sy = 0,
        // and since 5 is not 2 + 1 the wall is the lower side of that sector, from (1280,1280) to
        // (2560,1280).
        const int64_t sx = (pair.a - 1) % n, sy = (pair.a - 1) / n;
        if (pair.b == pair.a + 1) {
            walls.push_back({{1280 * (sx + 1), 1280 * sy}, {1280 * (sx + 1), 1280 * (sy + 1)}});
        } else {
            walls.push_back({{1280 * sx, 1280 * (sy + 1)}, {1280 * (sx + 1), 1280 * (sy + 1)}});
        }
    }

    std::vector<int> routes(static_cast<size_t>(count), 0);
    std::vector<std::vector<int>> adjacency(static_cast<size_t>(count));
    std::set<std::pair<int, int>> pairs;
    for (const GalaxyEdge& e : a.edges) {
        // Must come before the ends are used as indexes, here and in the later stages.
        if (e.a < 0 || e.b < 0 || e.a >= count || e.b >= count || e.a == e.b) {
            fail("bad route");
            return r;
        }
        // Ordering the two ends makes 3-5 and 5-3 the same route.
        if (!pairs.insert({std::min(e.a, e.b), std::max(e.a, e.b)}).second) fail("route twice");
        ++routes[static_cast<size_t>(e.a)];
        ++routes[static_cast<size_t>(e.b)];
        adjacency[static_cast<size_t>(e.a)].push_back(e.b);
        adjacency[static_cast<size_t>(e.b)].push_back(e.a);
    }

    // Walls and cells.
    for (const GalaxyEdge& e : a.edges) {
        const P p = world[static_cast<size_t>(e.a)], q = world[static_cast<size_t>(e.b)];
        for (const auto& w : walls) {
            // Touching is enough to fail, so a route may not pass through the very end of a wall
            // either.
            if (galaxy_check::meet(p, q, w.first, w.second)) fail("route meets a wall");
        }
        const P cp = spaced[static_cast<size_t>(e.a)], cq = spaced[static_cast<size_t>(e.b)];
        // The box around the route is widened by the half-size of a cell. A star whose centre lies
        // outside it cannot have its cell entered, which spares the exact clip.
        const int64_t x1 = std::min(cp.x, cq.x) - 1, x2 = std::max(cp.x, cq.x) + 1;
        const int64_t y1 = std::min(cp.y, cq.y) - 1, y2 = std::max(cp.y, cq.y) + 1;
        for (int s = 0; s < count; ++s) {
            if (s == e.a || s == e.b) continue;
            const P c = spaced[static_cast<size_t>(s)];
            if (c.x < x1 || c.x > x2 || c.y < y1 || c.y > y2) continue;
            if (galaxy_check::insideOpenCell(cp, cq, c)) {
                std::ostringstream m;
                m << "route " << e.a << "-" << e.b << " through the cell of star " << s;
                fail(m.str());
            }
        }
    }

    // Route pairs, swept in order of their left ends.
    std::vector<size_t> order(a.edges.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto left = [&](size_t i) {
        const GalaxyEdge& e = a.edges[i];
        return std::min(world[static_cast<size_t>(e.a)].x, world[static_cast<size_t>(e.b)].x);
    };
    auto right = [&](size_t i) {
        const GalaxyEdge& e = a.edges[i];
        return std::max(world[static_cast<size_t>(e.a)].x, world[static_cast<size_t>(e.b)].x);
    };
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return left(x) < left(y); });
    for (size_t i = 0; i < order.size(); ++i) {
        const GalaxyEdge& e = a.edges[order[i]];
        // Later routes start no further left, so the first one beginning beyond this route's right
        // end stops the scan. Equal x values stay in, since such routes can still touch.
        for (size_t j = i + 1; j < order.size() && left(order[j]) <= right(order[i]); ++j) {
            const GalaxyEdge& f = a.edges[order[j]];
            const P p = world[static_cast<size_t>(e.a)], q = world[static_cast<size_t>(e.b)];
            const P u = world[static_cast<size_t>(f.a)], v = world[static_cast<size_t>(f.b)];
            int shared = -1, mine = -1, theirs = -1;
            // mine and theirs are the far ends of the two routes when they share a star. Two
            // routes without a common star keep shared at -1 and may not touch at all.
            if (e.a == f.a || e.a == f.b) shared = e.a, mine = e.b, theirs = e.a == f.a ? f.b : f.a;
            if (e.b == f.a || e.b == f.b) shared = e.b, mine = e.a, theirs = e.b == f.a ? f.b : f.a;
            bool bad;
            if (shared < 0) {
                bad = galaxy_check::meet(p, q, u, v);
            } else {
                const P s = world[static_cast<size_t>(shared)];
                const P o = world[static_cast<size_t>(mine)],
                        t = world[static_cast<size_t>(theirs)];
                // Routes from one star conflict only when they leave in the same direction, one
                // lying over the other. From (0,0), ends (2,0) and (4,0) give a dot product of 8
                // and fail; (2,0) and (-4,0) give -8 and pass straight through the star.
                bad = galaxy_check::orient(s, o, t) == 0 &&
                      (o.x - s.x) * (t.x - s.x) + (o.y - s.y) * (t.y - s.y) > 0;
            }
            if (bad) {
                std::ostringstream m;
                m << "routes " << e.a << "-" << e.b << " and " << f.a << "-" << f.b << " conflict";
                fail(m.str());
            }
        }
    }

    // Connected from star 0.
    std::vector<char> reached(static_cast<size_t>(count), 0);
    std::vector<int> queue{0};
    reached[0] = 1;
    // The vector grows while it is walked, hence the index instead of an iterator. Each star
    // enters once, so its final size is the number of stars reached.
    for (size_t i = 0; i < queue.size(); ++i) {
        for (int v : adjacency[static_cast<size_t>(queue[i])]) {
            if (!reached[static_cast<size_t>(v)])
                reached[static_cast<size_t>(v)] = 1, queue.push_back(v);
        }
    }
    if (static_cast<int>(queue.size()) != count) fail("not connected");

    // Set only here, so a check that returned early leaves both counts at 0.
    r.minRoutes = *std::min_element(routes.begin(), routes.end());
    r.maxRoutes = *std::max_element(routes.begin(), routes.end());
    // A checkpoint holds at most 64 routes per star; every star needs at least one.
    if (r.minRoutes < 1 || r.maxRoutes > 64) fail("route count per star out of bounds");
    return r;
}
