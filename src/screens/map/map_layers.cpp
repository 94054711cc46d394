#include "screens/map/map_layers.h"

#include "screens/map/orbit_layers.h"
#include "screens/map/star_visuals.h"
#include "screens/map/territory.h"

namespace {

// The turn replay's map and the crossing list are filled when those screens arrive.
MapLayerSlots slots() {
    MapLayerSlots s;
    s.starVisualLayer = [](Game& g, Drawing& d, int layer, const std::vector<int>& stars) {
        scr_DrawStarVisualLayer(g, d, layer, stars);
    };
    s.orbitLayer = scr_DrawOrbitLayer;
    s.structureLayer = scr_DrawStructureLayer;
    s.territoryDraw = scr_TerritoryDraw;
    s.starVisualRadius = starVisualRadiusOf;
    s.starsSimplified = starVisualSimplified;
    s.territoryGeneration = territoryGeneration;
    return s;
}

const MapLayerSlots kSlots = slots();

}  // namespace

const MapLayerSlots& mapLayerSlots() {
    return kSlots;
}
