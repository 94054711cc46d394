/*
 * Finds which known routes cross and keeps the answer in the controller until the known map
 * changes. Each route is collected once with its bounding box while two running signatures absorb
 * star positions and links. If counts and signatures match the cached ones, the stored list
 * stands; otherwise a sweep in order of left edge tests the pairs, and the marked routes go into
 * two parallel arrays. The sweep indexes positions without checks because collection has already
 * checked both ends of each route.
 */
#include "client/connection_crossings.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "client/client_controller.h"
#include "game.h"
#include "sim/world_state.h"

namespace {

// Both moduli lie below 2^31, so a signature fits the cache's int fields and the products stay far
// inside int64_t.
constexpr int64_t kSignatureModA = 2147483629;
constexpr int64_t kSignatureModB = 2147483587;

struct Edge {
    int a, b;
    double minX, maxX, minY, maxY;
};

// Positions enter the signatures as whole non-negative world units.
int64_t unit(double v) {
    // 12.9 becomes 12; a negative or NaN position becomes 0.
    return v > 0 ? int64_t(v) : 0;
}

}  // namespace

int rebuildConnectionCrossings(obj_ClientController& c) {
    // With the overlay off neither the list nor the cache is touched, so switching it back on over
    // the same map needs no new sweep.
    if (!c.CheatPathsVisible) return 0;
    const int stars = std::max(0, c.StarCount);
    auto known = [&c](int s) {
        return size_t(s) < c.StarKnownAR.size() && c.StarKnownAR[size_t(s)];
    };

    std::vector<Edge> edges;
    int64_t sigA = stars, sigB = int64_t(stars) * 97;
    int knownCount = 0;
    for (int s = 0; s < stars; ++s) {
        if (!known(s) || size_t(s) >= c.StarXAR.size() || size_t(s) >= c.StarYAR.size()) continue;
        ++knownCount;
        const int64_t x = unit(c.StarXAR[size_t(s)]), y = unit(c.StarYAR[size_t(s)]);
        // The multiplier makes the order of stars count. With 2 stars, star 0 at (10, 20) turns
        // sigA from 2 into 66 + 1 + 30 + 100 = 197.
        sigA = (sigA * 33 + s + 1 + 3 * x + 5 * y) % kSignatureModA;
        sigB = (sigB * 37 + s + 1 + 7 * x + 11 * y) % kSignatureModB;
        const int links =
            size_t(s) < c.ConnectionCountAR.size() ? c.ConnectionCountAR[size_t(s)] : 0;
        for (int k = 0; k < links; ++k) {
            if (size_t(s) >= c.ConnectionAR.size() || size_t(k) >= c.ConnectionAR[size_t(s)].size())
                break;
            const int o = c.ConnectionAR[size_t(s)][size_t(k)];
            // A route listed at both ends is taken at its lower star, and a link from a star to
            // itself is dropped.
            if (o <= s || o >= stars || !known(o) || size_t(o) >= c.StarXAR.size() ||
                size_t(o) >= c.StarYAR.size())
                continue;
            sigA = (sigA * 33 + 17 * int64_t(s) + 19 * int64_t(o)) % kSignatureModA;
            sigB = (sigB * 37 + 23 * int64_t(s) + 29 * int64_t(o)) % kSignatureModB;
            const double ax = c.StarXAR[size_t(s)], ay = c.StarYAR[size_t(s)];
            const double bx = c.StarXAR[size_t(o)], by = c.StarYAR[size_t(o)];
            edges.push_back(
                {s, o, std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by)});
        }
    }

    const int edgeCount = int(edges.size());
    if (stars == c.CrossingConnectionCacheStarCount &&
        knownCount == c.CrossingConnectionCacheKnownCount &&
        edgeCount == c.CrossingConnectionCacheEdgeCount &&
        int(sigA) == c.CrossingConnectionCacheSignatureA &&
        int(sigB) == c.CrossingConnectionCacheSignatureB)
        return c.CrossingConnectionCount;
    c.CrossingConnectionCacheStarCount = stars;
    c.CrossingConnectionCacheKnownCount = knownCount;
    c.CrossingConnectionCacheEdgeCount = edgeCount;
    c.CrossingConnectionCacheSignatureA = int(sigA);
    c.CrossingConnectionCacheSignatureB = int(sigB);

    // Sorted by left edge, a pair whose boxes cannot overlap on x ends the inner scan early;
    // the marks are the same as comparing every pair.
    std::vector<int> byLeft(static_cast<size_t>(edgeCount));
    for (int i = 0; i < edgeCount; ++i) byLeft[size_t(i)] = i;
    // Indices are sorted, not the edges, so the marks still refer to collection order.
    std::sort(byLeft.begin(), byLeft.end(),
              [&edges](int l, int r) { return edges[size_t(l)].minX < edges[size_t(r)].minX; });
    std::vector<bool> marked(static_cast<size_t>(edgeCount), false);
    for (size_t li = 0; li < byLeft.size(); ++li) {
        const Edge& e = edges[size_t(byLeft[li])];
        for (size_t ri = li + 1; ri < byLeft.size(); ++ri) {
            const Edge& f = edges[size_t(byLeft[ri])];
            if (f.minX >= e.maxX) break;  // touching or apart on x, and so is every later one
            // Routes that share a star meet there without crossing.
            if (e.a == f.a || e.a == f.b || e.b == f.a || e.b == f.b) continue;
            // The y tests matter most here: boxes over y 0 to 4 and y 4 to 9 merely touch and are
            // skipped.
            if (e.maxX <= f.minX || f.maxX <= e.minX || e.maxY <= f.minY || f.maxY <= e.minY)
                continue;
            const double ax = c.StarXAR[size_t(e.a)], ay = c.StarYAR[size_t(e.a)];
            const double bx = c.StarXAR[size_t(e.b)], by = c.StarYAR[size_t(e.b)];
            const double cx = c.StarXAR[size_t(f.a)], cy = c.StarYAR[size_t(f.a)];
            const double dx = c.StarXAR[size_t(f.b)], dy = c.StarYAR[size_t(f.b)];
            if (scr_LinesIntersect(ax, ay, bx, by, cx, cy, dx, dy) > 0) {
                marked[size_t(byLeft[li])] = true;
                marked[size_t(byLeft[ri])] = true;
            }
        }
    }
    c.CrossingConnectionAAR.clear();
    c.CrossingConnectionBAR.clear();
    // A route that crosses several others is listed once, since the sweep marked it instead of
    // appending it.
    for (int i = 0; i < edgeCount; ++i) {
        if (!marked[size_t(i)]) continue;
        c.CrossingConnectionAAR.push_back(edges[size_t(i)].a);
        c.CrossingConnectionBAR.push_back(edges[size_t(i)].b);
    }
    c.CrossingConnectionCount = int(c.CrossingConnectionAAR.size());
    return c.CrossingConnectionCount;
}

int scr_RebuildConnectionCrossings(Game& g) {
    return rebuildConnectionCrossings(g.ClientController);
}
