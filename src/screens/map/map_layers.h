// The map's hand-over table: the layers other screens draw on the map, each null until built;
// and the caches the map's drawing keeps from one frame to the next.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "client/map_draw_cache.h"
#include "client/territory_cache.h"
#include "screens/map_controller.h"

struct Game;
class Drawing;

// What drawing the map may change, handed in by whoever owns it, so that the rest of the state
// is only read while the map draws: the scene of visible stars and routes, the kept picture,
// the territory's cells, the ship icons' orbit seeds with the fleets they were seeded for, and
// the star effects' switch with its dead band.
struct MapDrawCaches {
    std::optional<MapDrawScene>& scene;
    MapKeptLayers& kept;
    std::optional<TerritoryCacheRecord>& territory;
    std::vector<std::vector<int>>& orbitSeeds;
    std::vector<int64_t>& orbitSignatures;
    bool& starEffects;
};
// The game's own: the client's mirror and the map controller hold them.
MapDrawCaches mapDrawCaches(Game& g);

// Every drawing entry draws in world units on the Drawing it is given (the map frame has set
// the world view) and culls against the padded view itself.
using MapStarLayerFn = void (*)(const Game& g, Drawing& d, MapDrawCaches& caches, int layer,
                                const std::vector<int>& stars);
struct MapLayerSlots {
    // star layers 0 glow, 1 corona/flare, 2 body
    MapStarLayerFn starVisualLayer = nullptr;
    MapStarLayerFn orbitLayer = nullptr;
    MapStarLayerFn structureLayer = nullptr;
    void (*territoryDraw)(const Game& g, Drawing& d, std::optional<TerritoryCacheRecord>& cache,
                          double worldWidth, double worldHeight, double left, double top,
                          double right, double bottom) = nullptr;
    // The body radius of a star in world units, by its visual size option.
    double (*starVisualRadius)(const Game& g, int starIndex) = nullptr;
    // The stars are in their simplified look.
    bool (*starsSimplified)(const Game& g) = nullptr;
    // The territory cache's generation counter; -1 while there is no cache.
    int (*territoryGeneration)(const Game& g) = nullptr;
    // The "Paths" cheat's crossing route i (below CrossingConnectionCount) as star indexes;
    // false when there is none.
    bool (*crossingConnection)(const Game& g, int i, int& a, int& b) = nullptr;
    // The open turn replay's own map, drawn in place of the live map's layers.
    void (*turnReplayMap)(const Game& g, Drawing& d) = nullptr;
};

// The program's table.
const MapLayerSlots& mapLayerSlots();
