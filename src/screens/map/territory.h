// The territory overlay: the map tinted by the Voronoi cells of the known stars, computed a
// slice per frame and drawn as one triangle list.
#pragma once
#include <optional>
#include <vector>

#include "client/territory_cache.h"
#include "platform/drawing.h"

struct Game;

// Cell work allowed per frame, in microseconds of the platform's timer.
inline constexpr int64_t kTerritoryBudgetUs = 3000;
// Every vertex carries its style's colour at this opacity.
inline constexpr double kTerritoryAlpha = 0.22;

// The overlay's frame: brings the cache up to date with the known stars and the view, spends
// up to the budget on cells (at least one when any is due), rebuilds the triangle list when it
// is due and draws it. World units throughout; the view is the map's padded view. `slot` is
// the cache (the client's TerritoryCache).
void scr_TerritoryDraw(const Game& g, Drawing& d, std::optional<TerritoryCacheRecord>& slot,
                       double worldWidth, double worldHeight, double left, double top, double right,
                       double bottom);
// Drops the cache with its triangle list.
void scr_TerritoryFree(Game& g);
// The cache's generation for the map's scene, -1 while there is no cache.
int territoryGeneration(const Game& g);

// 0 no current intel, 3 unowned, 1 the local player's, 2 another owner's.
int scr_TerritoryStyle(const Game& g, int star);
Rgb scr_TerritoryColor(int style);

// The cache in `slot` brought up to date with the known stars, replaced first when the
// campaign, the seat or the world size changed.
TerritoryCacheRecord& scr_TerritorySync(const Game& g, std::optional<TerritoryCacheRecord>& slot,
                                        double width, double height);
// Chooses the sites that can own a point of the view, snapped out to whole sectors, and
// queues those whose cells are missing.
void scr_TerritoryView(TerritoryCacheRecord& cache, double width, double height,
                       const TerritoryRect& view);
TerritoryPolygon scr_TerritoryCell(const std::vector<TerritorySite>& sites, int i, double width,
                                   double height, const TerritorySpatial& grid);

// A cell under construction: its polygon and the largest squared distance from its site to a
// vertex of it.
struct TerritoryCellState {
    TerritoryPolygon polygon;
    double r2 = 0;
};
// Cuts site i's cell by site j; false when the cell is gone.
bool scr_TerritoryCut(const std::vector<TerritorySite>& sites, int i, int j,
                      TerritoryCellState& cell);
// The part of the polygon no farther from a than from b (points on the bisector included),
// in the input's winding.
TerritoryPolygon scr_TerritoryClip(const TerritoryPolygon& polygon, double ax, double ay, double bx,
                                   double by);
double scr_TerritoryRadius(const TerritoryPolygon& polygon, double x, double y);
TerritorySpatial scr_TerritorySpatial(const std::vector<TerritorySite>& sites, double width,
                                      double height);
// Fills the triangle list from the cells of the given sites clipped to the view; `record`
// keeps them as what the list was last fully built from and clears `dirty`.
void scr_TerritoryMesh(TerritoryCacheRecord& cache, const std::vector<int>& indices,
                       const TerritoryRect& view, bool record);
