// Whether a route may join two stars of a galaxy attempt, and the spatial index behind it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "host/galaxy_random.h"

struct GalaxyAttempt;
struct GalaxyEdge;

// min(a, b) * count + max(a, b).
int64_t galaxyPairKey(const GalaxyAttempt& attempt, int a, int b);

// Lattice position of the star's cell: contiguous while bins are 14, spaced once they are 1280.
GalaxyPoint scr_GalaxyCellPosition(const GalaxyAttempt& attempt, int star);
// [x1, y1, x2, y2] one unit around the cell position.
std::array<int32_t, 4> scr_GalaxyCellBounds(const GalaxyAttempt& attempt, int star);
// True when a-b runs through the open interior of the box for a positive length.
bool scr_GalaxyThroughCell(GalaxyPoint a, GalaxyPoint b, const std::array<int32_t, 4>& box);

std::vector<int32_t> scr_GalaxyBins(const GalaxyAttempt& attempt, GalaxyPoint p, GalaxyPoint q);
// The same bins written into `out`, for callers that reuse one buffer.
void galaxyBinsInto(const GalaxyAttempt& attempt, double x1, double y1, double x2, double y2,
                    std::vector<int32_t>& out);

// Rebuilds the index from the stars, the active walls and the routes; forgets refused pairs.
void scr_GalaxyIndex(GalaxyAttempt& attempt);
bool scr_GalaxyEdgeConflict(const GalaxyAttempt& attempt, int a, int b, const GalaxyEdge& route);
// routeId -1 tests a new route; an existing route's id re-tests it, leaving itself out.
bool scr_GalaxyLegal(GalaxyAttempt& attempt, int a, int b, int routeId);
// Adds the route a-b when it is legal; true when added.
bool scr_GalaxyAdd(GalaxyAttempt& attempt, int a, int b);
