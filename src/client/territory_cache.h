// The territory overlay's cache kept on the client controller: sites, their cells, the bucket
// grid, the queue of cells still to compute and the built triangle list.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/drawing.h"

struct TerritoryPoint {
    double x = 0, y = 0;
    friend bool operator==(const TerritoryPoint&, const TerritoryPoint&) = default;
};
using TerritoryPolygon = std::vector<TerritoryPoint>;

// A rectangle in world units.
struct TerritoryRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const TerritoryRect&, const TerritoryRect&) = default;
};

struct TerritorySite {
    int id = 0;  // star id
    double x = 0, y = 0;
    int style = 0;
};

// Buckets of about one site each: bucket (cx, cy) is bins[cy * columns + cx].
struct TerritorySpatial {
    double size = 1;
    int columns = 1;
    int rows = 1;
    std::vector<std::vector<int>> bins;
};

struct TerritoryCacheRecord {
    uint32_t high = 0, low = 0;
    int viewer = 0;
    double width = 0, height = 0;
    std::vector<TerritorySite> sites;
    // Per site: its cell (empty when it owns no area), or none while not yet computed.
    std::vector<std::optional<TerritoryPolygon>> cells;
    TerritorySpatial spatial;
    // The triangle list drawn each frame; none until the first full build of a site list.
    // Vertices are the drawing interface's fixed record, so there is no format to create.
    std::optional<std::vector<Vertex>> buffer;
    bool dirty = true;
    bool style_dirty = false;
    // Moves each time the site list is rebuilt; the map's scene cache keys on it.
    int generation = 0;
    std::optional<TerritoryRect> view;
    std::vector<int> draw_indices;
    std::vector<int> queue;
    size_t queue_cursor = 0;
    std::vector<int> mesh_indices;
    std::optional<TerritoryRect> mesh_view;
    bool ready = false;
};
