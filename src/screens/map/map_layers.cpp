/*
 * Builds the hand-over table once, from plain function pointers, and gathers references to the
 * caches that live in the game's client and map controllers. Its lambdas adapt layers whose own
 * signatures are narrower, handing over at most the caches that layer works with. The map's frame
 * reads the table and passes the caches back through it.
 */
#include "screens/map/map_layers.h"

#include "game.h"
#include "screens/map/orbit_layers.h"
#include "screens/map/star_visuals.h"
#include "screens/map/territory.h"
#include "screens/replay/turn_replay_draw.h"

namespace {

MapLayerSlots slots() {
    MapLayerSlots s;
    s.starVisualLayer = [](const Game& g, Drawing& d, MapDrawCaches& caches, int layer,
                           const std::vector<int>& stars) {
        scr_DrawStarVisualLayer(g, d, caches.starEffects, layer, stars);
    };
    s.orbitLayer = [](const Game& g, Drawing& d, MapDrawCaches& caches, int layer,
                      const std::vector<int>& stars) {
        scr_DrawOrbitLayer(g, d, OrbitSeedCache{caches.orbitSeeds, caches.orbitSignatures}, layer,
                           stars);
    };
    s.structureLayer = [](const Game& g, Drawing& d, MapDrawCaches&, int layer,
                          const std::vector<int>& stars) {
        scr_DrawStructureLayer(g, d, layer, stars);
    };
    s.territoryDraw = scr_TerritoryDraw;
    s.starVisualRadius = starVisualRadiusOf;
    s.starsSimplified = starVisualSimplified;
    s.territoryGeneration = territoryGeneration;
    s.crossingConnection = [](const Game& g, int i, int& a, int& b) {
        const obj_ClientController& c = g.ClientController;
        // Both array lengths are checked besides the count, since the count alone need not match
        // them; on false a and b stay as the caller set them.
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

MapDrawCaches mapDrawCaches(Game& g) {
    obj_ClientController& c = g.ClientController;
    // Filled by position, so this order must follow the members of MapDrawCaches.
    return {c.MapDrawCache,      g.MapController.KeptLayers, c.TerritoryCache,
            c.OrbitVisualSeedAR, c.OrbitFleetSignatureAR,    c.StarEffectsEnabled};
}
