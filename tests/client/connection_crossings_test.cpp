/*
 * Checks which routes on the map are reported as crossing one another, and when that list is
 * rebuilt or reused. Small maps are written as stars and index pairs, turned into a controller by
 * mirror, passed to rebuildConnectionCrossings and read back through listed. The controller holds
 * both the map and the cached result, so the cache test changes one and watches the other.
 */
#include "client/connection_crossings.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "client/client_controller.h"

namespace {

struct Star {
    double x, y;
    // Known by default, so only the cases about hidden stars need to spell it out.
    bool known = true;
};
using Route = std::pair<int, int>;

// A mirror of the given stars and routes with the overlay on.
obj_ClientController mirror(const std::vector<Star>& stars, const std::vector<Route>& routes) {
    obj_ClientController c;
    // Must be on, because with the overlay off a rebuild returns 0 and leaves the list alone.
    c.CheatPathsVisible = true;
    c.StarCount = int(stars.size());
    c.ConnectionCountAR.assign(stars.size(), 0);
    c.ConnectionAR.assign(stars.size(), {});
    for (const Star& s : stars) {
        c.StarXAR.push_back(s.x);
        c.StarYAR.push_back(s.y);
        c.StarKnownAR.push_back(s.known);
    }
    for (const auto& [a, b] : routes) {
        // Each route is stored at both of its ends, as the map keeps it, so the search meets it
        // twice and must still list it once.
        c.ConnectionAR[size_t(a)].push_back(b);
        c.ConnectionAR[size_t(b)].push_back(a);
        ++c.ConnectionCountAR[size_t(a)];
        ++c.ConnectionCountAR[size_t(b)];
    }
    return c;
}

std::vector<Route> listed(const obj_ClientController& c) {
    std::vector<Route> out;
    // Reads by the count and not by the array sizes, so any entries beyond the count are left out.
    for (int i = 0; i < c.CrossingConnectionCount; ++i)
        out.emplace_back(c.CrossingConnectionAAR[size_t(i)], c.CrossingConnectionBAR[size_t(i)]);
    return out;
}

TEST(ConnectionCrossings, OnlyProperCrossingsAreListed) {
    struct Case {
        const char* name;
        std::vector<Star> stars;
        std::vector<Route> routes;
        std::vector<Route> expected;
    };
    // In the X both routes pass through (5, 5). In the touching case one box ends at x = 10, where
    // the other begins. In the last case the line y = 5 meets x = 10 and x = 20, yet appears once
    // in the list.
    const Case cases[] = {
        {"an X lists both routes once",
         {{0, 0}, {10, 10}, {0, 10}, {10, 0}},
         {{0, 1}, {2, 3}},
         {{0, 1}, {2, 3}}},
        {"collinear routes from a shared star", {{0, 0}, {10, 0}, {20, 0}}, {{0, 1}, {0, 2}}, {}},
        {"crossing routes that share a star", {{0, 0}, {10, 10}, {10, 0}}, {{0, 1}, {0, 2}}, {}},
        {"an end lying on another route", {{0, 0}, {10, 0}, {5, 0}, {5, 10}}, {{0, 1}, {2, 3}}, {}},
        {"bounding boxes that only touch",
         {{0, 0}, {10, 10}, {10, 0}, {20, 10}},
         {{0, 1}, {2, 3}},
         {}},
        {"an unknown end hides the route and its crossings",
         {{0, 0}, {10, 10}, {0, 10}, {10, 0, false}},
         {{0, 1}, {2, 3}},
         {}},
        {"one route across two others is listed once",
         {{0, 5}, {30, 5}, {10, 0}, {10, 10}, {20, 0}, {20, 10}},
         {{0, 1}, {2, 3}, {4, 5}},
         {{0, 1}, {2, 3}, {4, 5}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        obj_ClientController c = mirror(k.stars, k.routes);
        EXPECT_EQ(rebuildConnectionCrossings(c), int(k.expected.size()));
        // Compares order as well as content: the routes come out by star index, lower end first.
        EXPECT_EQ(listed(c), k.expected);
    }
}

TEST(ConnectionCrossings, UnchangedMapKeepsTheCacheAndANewStarRebuilds) {
    obj_ClientController c =
        mirror({{0, 0}, {10, 10}, {0, 10}, {10, 0}, {50, 50, false}}, {{0, 1}, {2, 3}});
    ASSERT_EQ(rebuildConnectionCrossings(c), 2);
    // Off: nothing is rebuilt and the list stays.
    c.CheatPathsVisible = false;
    // The return value is 0 while the overlay is off, but the stored count keeps the earlier
    // result for when it comes back on.
    EXPECT_EQ(rebuildConnectionCrossings(c), 0);
    EXPECT_EQ(c.CrossingConnectionCount, 2);
    // Marks the list so a rebuild would show: the same map returns it untouched.
    c.CheatPathsVisible = true;
    // There are five stars, so 99 can never come from a rebuild. If it survives, the cached list
    // was returned.
    c.CrossingConnectionAAR[0] = 99;
    EXPECT_EQ(rebuildConnectionCrossings(c), 2);
    EXPECT_EQ(c.CrossingConnectionAAR[0], 99);
    // One more known star, no new route: the signatures change and the list is rebuilt.
    c.StarKnownAR[4] = true;
    EXPECT_EQ(rebuildConnectionCrossings(c), 2);
    EXPECT_EQ(c.CrossingConnectionAAR[0], 0);
    // A star moved by one unit changes the map too.
    c.CrossingConnectionAAR[0] = 99;
    // Star 4 has no routes and cannot alter a crossing, yet its position is part of what decides
    // whether the cache still fits.
    c.StarXAR[4] = 51;
    (void)rebuildConnectionCrossings(c);
    EXPECT_EQ(c.CrossingConnectionAAR[0], 0);
}

}  // namespace
