// The galaxy map on the world layer: the padded view and its culling tests, the cached scene
// of visible stars and routes, and the frame that draws the map under the GUI.
#pragma once
#include <optional>
#include <string>

#include "client/map_draw_cache.h"
#include "screens/map/map_layers.h"

struct Game;
class Drawing;

// The map area's world rectangle grown by max(320, 96 x WorldScale) on every side.
MapRect scr_MapDrawBounds(const Game& g);
bool scr_MapDrawPoint(const MapRect& r, double x, double y);
// The segment's bounding box meets the rectangle.
bool scr_MapDrawSegment(const MapRect& r, double x1, double y1, double x2, double y2);
// The scene for the view, kept in `cache` (the client's MapDrawCache) and rebuilt only when
// the view leaves its guard or what it was built from changed.
const MapDrawScene& scr_MapDrawScene(const Game& g, std::optional<MapDrawScene>& cache,
                                     const MapRect& view);
// The same with the territory generation read through the given table.
const MapDrawScene& scr_MapDrawScene(const Game& g, std::optional<MapDrawScene>& cache,
                                     const MapRect& view, const MapLayerSlots& slots);

// The map's draw event: everything on the world layer, through the given hand-over table.
// Only the caches change (mapDrawCaches gives the game's own; the record holds references).
void scr_MapDraw(const Game& g, Drawing& d, MapDrawCaches caches, const MapLayerSlots& slots);
// The same through the program's table.
void scr_MapDraw(const Game& g, Drawing& d, MapDrawCaches caches);

// The body radius that labels and rings are placed by.
double mapStarVisualRadius(const Game& g, const MapLayerSlots& slots, int starIndex);
// The label of a star: "Star 3/5 [12]" with current intel, "Star 3/5" without.
std::string mapStarLabel(const Game& g, int starIndex);
