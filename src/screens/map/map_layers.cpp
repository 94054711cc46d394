#include "screens/map/map_layers.h"

#include "game.h"
#include "screens/map/orbit_layers.h"
#include "screens/map/star_visuals.h"
#include "screens/map/territory.h"
#include "screens/replay/turn_replay_draw.h"

namespace {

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
    s.crossingConnection = [](const Game& g, int i, int& a, int& b) {
        const obj_ClientController& c = g.ClientController;
        if (i < 0 || i >= c.CrossingConnectionCount ||
            size_t(i) >= c.CrossingConnectionAAR.size() ||
            size_t(i) >= c.CrossingConnectionBAR.size())
            return false;
        a = c.CrossingConnectionAAR[size_t(i)];
        b = c.CrossingConnectionBAR[size_t(i)];
        return true;
    };
    s.turnReplayMap = scr_TurnReplayMap;
    return s;
}

const MapLayerSlots kSlots = slots();

}  // namespace

const MapLayerSlots& mapLayerSlots() {
    return kSlots;
}
