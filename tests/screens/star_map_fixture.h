// A started Game whose client mirror holds a few stars, with the camera at a close zoom, for
// the star, orbit and structure layers on the recording back end.
#pragma once
#include <string>
#include <vector>

#include "screens/map/map_layers.h"
#include "ui/ui_fixture.h"

struct StarMapGame : UiGame {
    explicit StarMapGame(int stars = 3, std::vector<std::string> missingArt = {}) {
        for (std::string& name : missingArt) d.missingArt.insert(std::move(name));
        start();
        obj_ClientController& m = c();
        m.StarCount = stars;
        m.PlayerCount = 2;
        const size_t n = size_t(stars);
        m.StarIDAR.resize(n);
        for (size_t i = 0; i < n; ++i) m.StarIDAR[i] = int(i) + 1;
        m.StarKnownAR.assign(n, true);
        m.StarIntelAR.assign(n, true);
        m.StarXAR.assign(n, 0);
        m.StarYAR.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            m.StarXAR[i] = 400 + 300 * double(i);
            m.StarYAR[i] = 400;
        }
        m.StarOwnerAR.assign(n, 0);
        m.StarUnitsAR.assign(n, 0);
        m.StarUnitOwnerAR.assign(n, 0);
        m.StarShipCountAR.resize(stars, m.ShipTypeCount, 0);
        m.StarStructureAR.resize(stars, m.StructureTypeCount, false);
        zoom(4);
        clock(0);
    }
    obj_ClientController& c() { return g.ClientController; }
    obj_CameraController& cam() { return g.CameraController; }
    // The camera's top-left at the world's origin, at this many world units per GUI unit.
    void zoom(double scale) {
        cam().CameraX = 0;
        cam().CameraY = 0;
        cam().WorldScale = scale;
        cam().MapWidth = 720;
        cam().MapHeight = 484;
        cam().WorldWidth = 6400;
        cam().WorldHeight = 6400;
    }
    void clock(int64_t ms) { t->platform.clock_.setRunMs(ms); }
    // A fleet of the given ships by type row at a star.
    void fleet(int star, int owner, const std::vector<int>& counts) {
        int units = 0;
        for (size_t row = 0; row < counts.size(); ++row) {
            c().StarShipCountAR(star, int(row)) = counts[row];
            units += counts[row];
        }
        c().StarUnitsAR[size_t(star)] = units;
        c().StarUnitOwnerAR[size_t(star)] = owner;
    }
    // A layer of the map's table (mapLayerSlots) drawn with the game's own caches.
    std::vector<std::string> drawn(MapStarLayerFn layer, int which, const std::vector<int>& stars) {
        d.log.clear();
        MapDrawCaches caches = mapDrawCaches(g);
        layer(g, d, caches, which, stars);
        return d.log;
    }
};
