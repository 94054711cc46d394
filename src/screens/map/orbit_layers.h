// Fleets and structures around the stars on the galaxy map: ship icons on ellipses of their
// own and structures at fixed places, each in a layer behind (0) or in front of (1) the body.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/drawing.h"

struct Game;

// The icons' orbit seeds by star index, and the fleet signature each star's were made for
// (the client's OrbitVisualSeedAR and OrbitFleetSignatureAR).
struct OrbitSeedCache {
    std::vector<std::vector<int>>& seeds;
    std::vector<int64_t>& signatures;
};
// The ship icons of the listed star indexes that belong to the layer (world units).
void scr_DrawOrbitLayer(const Game& g, Drawing& d, const OrbitSeedCache& cache, int layer,
                        const std::vector<int>& stars);
// The structures of the listed star indexes that belong to the layer (world units).
void scr_DrawStructureLayer(const Game& g, Drawing& d, int layer, const std::vector<int>& stars);

// The icons of a star's fleet: one ship type row per icon, ten ships or part of ten each.
std::vector<int> orbitIconRows(const Game& g, int star);
// The fleet signature the icons' orbits are seeded from.
int64_t orbitFleetSignature(const Game& g, int star);
// Where an icon with orbit seed q is at run time t, and the way it faces (degrees).
struct OrbitIconPlace {
    double x = 0, y = 0, heading = 0;
};
OrbitIconPlace orbitIconPlace(int q, double starX, double starY, int64_t t);
// Icon scale by the ship type's era.
double orbitIconScale(int era);
// The angle (degrees) of structure row j at the star with this id.
int structureAngle(int row, int starId);
