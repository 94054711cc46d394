// The map's hand-over table: the layers other screens draw on the map, each null until built.
#pragma once
#include <vector>

struct Game;
class Drawing;

// Every drawing entry draws in world units on the Drawing it is given (the map frame has set
// the world view) and culls against the padded view itself.
struct MapLayerSlots {
    // star layers 0 glow, 1 corona/flare, 2 body
    void (*starVisualLayer)(Game& g, Drawing& d, int layer,
                            const std::vector<int>& stars) = nullptr;
    void (*orbitLayer)(Game& g, Drawing& d, int layer, const std::vector<int>& stars) = nullptr;
    void (*structureLayer)(Game& g, Drawing& d, int layer, const std::vector<int>& stars) = nullptr;
    void (*territoryDraw)(Game& g, Drawing& d, double worldWidth, double worldHeight, double left,
                          double top, double right, double bottom) = nullptr;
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
    void (*turnReplayMap)(Game& g, Drawing& d) = nullptr;
};

// The program's table.
const MapLayerSlots& mapLayerSlots();
