// The map's cached scene: the visible known stars and the routes to draw, with what they were
// built from, so a frame that changes none of it skips the walk of every route.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

// A rectangle in world units, edges included.
struct MapRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const MapRect&, const MapRect&) = default;
};

struct MapDrawScene {
    uint32_t high = 0, low = 0;
    int viewer = 0;
    // The territory cache's generation when built; -1 without one.
    int generation = -1;
    // The guard: the requested view widened to whole sectors.
    MapRect view;
    // Known star indexes inside the guard, ascending.
    std::vector<int> stars;
    // Routes to draw as star index pairs (a < b).
    std::vector<std::pair<int, int>> routes;
    // Per star index when built: known flag; and for known stars their route count and
    // routes-known flag (0 and false for the others).
    std::vector<bool> known;
    std::vector<int> counts;
    std::vector<bool> flags;
    int mapped_count = 0;
};
