// A started Game with a small galaxy in the client's mirror, for the map's tests.
#pragma once
#include <string>
#include <vector>

#include "screens/map/map_view.h"
#include "screens_fixture.h"

// Fills the client's star arrays and the camera by hand, then draws the map into a recorded log
// that tests search. Call galaxy() first, because it sizes the arrays that at() and link() index
// unchecked. Calling it again wipes positions and routes.
struct MapGame : ScreensGame {
    // `n` known stars with current intel, none owned, no routes, all at (0, 0).
    void galaxy(int n) {
        obj_ClientController& m = c();
        m.StarCount = n;
        m.StarIDAR.resize(size_t(n));
        // Ids start at 1 while at() and link() take indexes from 0, so at(20, ...) moves star id
        // 21.
        for (int i = 0; i < n; ++i) m.StarIDAR[size_t(i)] = i + 1;
        m.StarXAR.assign(size_t(n), 0);
        m.StarYAR.assign(size_t(n), 0);
        m.StarKnownAR.assign(size_t(n), true);
        m.StarConnectionsKnownAR.assign(size_t(n), true);
        m.StarIntelAR.assign(size_t(n), true);
        m.StarOwnerAR.assign(size_t(n), 0);
        m.StarUnitsAR.assign(size_t(n), 0);
        m.ConnectionCountAR.assign(size_t(n), 0);
        m.ConnectionAR.assign(size_t(n), {});
        m.StarStructureAR.resize(n, m.StructureTypeCount);
        m.CampaignIDHigh = 7;
        m.CampaignIDLow = 9;
    }
    void at(int star, double x, double y) {
        c().StarXAR[size_t(star)] = x;
        c().StarYAR[size_t(star)] = y;
    }
    // A route both ends list.
    void link(int a, int b) {
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, a}}) {
            c().ConnectionAR[size_t(p)].push_back(q);
            // The count must grow with the list; linking the same pair twice enters it twice.
            c().ConnectionCountAR[size_t(p)]++;
        }
    }
    void camera(double x, double y, double scale, double mapW = 800, double mapH = 500) {
        obj_CameraController& cam = g.CameraController;
        cam.CameraX = x;
        cam.CameraY = y;
        cam.WorldScale = scale;
        cam.MapWidth = mapW;
        cam.MapHeight = mapH;
        cam.ViewX = x;
        // MapTop is in GUI units, so at scale 2 the view starts twice MapTop above CameraY.
        cam.ViewY = y - cam.MapTop * scale;
    }
    void draw(const MapLayerSlots& slots = {}) {
        // Without this, searches would also match earlier frames.
        d.log.clear();
        scr_MapDraw(g, d, mapDrawCaches(g), slots);
    }
    bool logged(const std::string& line) const {
        // Needs the whole line, whereas count() takes a prefix.
        for (const std::string& l : d.log)
            if (l == line) return true;
        return false;
    }
    int count(const std::string& prefix) const { return int(lines(prefix).size()); }
};
