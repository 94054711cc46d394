/*
 * Paints the ship icons that circle a star and the structures that stand around it, one pass per
 * `layer`, so that the star's body can be painted between the two. A fleet becomes a list of
 * icons, each icon gets a seed, and its place follows from seed and run time alone, so no motion
 * is stored. The only lasting state is the caller's OrbitSeedCache, which is written to although
 * it is passed as const, because it holds references. Its `signatures` must already cover a star
 * for the fleet to be drawn, while `seeds` grows on demand.
 */
#include "screens/map/orbit_layers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game.h"
#include "screens/map/star_visuals.h"
#include "sim/player_colours.h"
#include "ui/faction_paint.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kOrbitSeedRange = 10007;

// Negative counts read as zero, so orbitIconRows never asks for a negative number of icons.
int shipCount(const obj_ClientController& c, int star, int row) {
    return std::max(0, c.StarShipCountAR.get(star, row, 0));
}

struct OwnerColours {
    Rgb main, trim, highlight;
};
OwnerColours ownerColours(const Game& g, int owner) {
    const obj_ClientController* c = &g.ClientController;
    return {scr_PlayerColor(g, owner), scr_PaletteColor(scr_PlayerAccentIndex(c, owner, 1)),
            scr_PaletteColor(scr_PlayerAccentIndex(c, owner, 2))};
}

// A star the layers may draw at: in the mirror, known and inside the padded view.
bool drawableStar(const Game& g, const StarLayerView& view, int star) {
    // The index check has to come first: it is what makes the array reads after it stay in bounds.
    const obj_ClientController& c = g.ClientController;
    return starVisualIndexValid(g, star) && c.StarKnownAR[size_t(star)] &&
           view.contains(c.StarXAR[size_t(star)], c.StarYAR[size_t(star)]);
}

// The icons' seeds of a seen star with a fleet, seeded anew when its fleet changed.
const std::vector<int>& orbitSeeds(const Game& g, const OrbitSeedCache& cache, int star,
                                   size_t icons) {
    // Growing the outer vector can move its elements, so a reference returned for one star holds
    // only until a call for a higher index.
    if (cache.seeds.size() <= size_t(star)) cache.seeds.resize(size_t(star) + 1);
    std::vector<int>& seeds = cache.seeds[size_t(star)];
    const int64_t sigma = orbitFleetSignature(g, star);
    // A change that keeps the signature but not the icon count re-seeds too, so that every
    // icon has a seed of its own.
    if (sigma != cache.signatures[size_t(star)] || seeds.size() != icons) {
        cache.signatures[size_t(star)] = sigma;
        seeds.resize(icons);
        // The icon's number k is part of the hash input, so icons of one fleet get different
        // inputs. The same fleet at the same star yields the same seeds again.
        for (size_t k = 0; k < icons; ++k)
            seeds[k] = 1 + static_cast<int>(
                               scr_StarVisualHash(g, star, 11,
                                                  97 * int64_t(k + 1) + sigma % kOrbitSeedRange) %
                               kOrbitSeedRange);
    }
    return seeds;
}

}  // namespace

std::vector<int> orbitIconRows(const Game& g, int star) {
    const obj_ClientController& c = g.ClientController;
    std::vector<int> rows;
    for (int row = 0; row < c.ShipTypeCount; ++row) {
        // Rounds up: 1 to 10 ships give one icon, 11 give two, none gives none.
        const int icons = (shipCount(c, star, row) + 9) / 10;
        rows.insert(rows.end(), size_t(icons), row);
    }
    return rows;
}

int64_t orbitFleetSignature(const Game& g, int star) {
    const obj_ClientController& c = g.ClientController;
    int64_t sigma = size_t(star) < c.StarUnitsAR.size() ? c.StarUnitsAR[size_t(star)] : 0;
    for (int row = 0; row < c.ShipTypeCount; ++row) {
        // Multiplying before each row is added makes the order of the rows count. With 5 units,
        // all of the first type, the first step gives 5 * 131 + 5 * 17 = 740 before the modulo.
        sigma = (sigma * 131 + int64_t(shipCount(c, star, row)) * (row + 17)) % kStarVisualModulus;
        if (sigma < 0) sigma += kStarVisualModulus;
    }
    return sigma;
}

OrbitIconPlace orbitIconPlace(int q, double starX, double starY, int64_t t) {
    // Different divisions of q give each trait its own spread. For q = 1000: 56 across, 39 up and
    // down, 0.028 degrees per millisecond (a turn in about 12.9 seconds), counter-clockwise,
    // starting at 200 degrees.
    const double across = 42 + q % 17;
    const double upDown = 26 + (q / 17) % 15;
    const double speed = 0.025 + ((q / 251) % 41) * 0.001;
    const double direction = (q / 7) % 2 == 1 ? -1 : 1;
    const double phase = (int64_t(q) * 137) % 360;
    auto at = [&](double degrees, double& x, double& y) {
        const double a = degrees * kPi / 180;
        x = starX + across * std::cos(a);
        y = starY - upDown * std::sin(a);
    };
    // fmod keeps the sign: a negative angle is used as it is.
    const double alpha = std::fmod(double(t) * speed * direction + phase, 360);
    OrbitIconPlace p;
    at(alpha, p.x, p.y);
    double nx = 0, ny = 0;
    // A second point one degree further along the direction of travel gives the heading without a
    // derivative of the ellipse.
    at(alpha + direction, nx, ny);
    // Ship art faces up: the icon turns to the way it travels.
    const double travel = std::atan2(-(ny - p.y), nx - p.x) * 180 / kPi;
    // Travel to the right is 0 and gives 270, travel upward is 90 and gives 0. The extra 720 keeps
    // the sum positive, since fmod would keep a minus sign.
    p.heading = std::fmod(travel + 270 + 720, 360);
    return p;
}

double orbitIconScale(int era) {
    switch (era) {
        case 2:
            return 0.46875;
        case 3:
            return 0.71875;
        case 4:
            return 0.9375;
        default:
            return era >= 5 ? 1.15625 : 0.3125;
    }
}

int structureAngle(int row, int starId) {
    // Row 0 at star id 1 gives 137 + 47 = 184 degrees, row 1 gives 321. The place depends on
    // nothing else, so a structure never moves.
    const int64_t a = ((int64_t(row) + 1) * 137 + int64_t(starId) * 47) % 360;
    return static_cast<int>(a < 0 ? a + 360 : a);
}

void scr_DrawOrbitLayer(const Game& g, Drawing& d, const OrbitSeedCache& cache, int layer,
                        const std::vector<int>& stars) {
    const StarLayerView view = starLayerView(g);
    const int64_t t = g.platform.clock().runMs();
    const obj_ClientController& c = g.ClientController;
    for (int s : stars) {
        if (!drawableStar(g, view, s)) continue;
        // orbitSeeds indexes `signatures` without a check of its own.
        if (size_t(s) >= cache.signatures.size()) continue;
        const int units = size_t(s) < c.StarUnitsAR.size() ? c.StarUnitsAR[size_t(s)] : 0;
        if (units <= 0) {
            // The next fleet here gets orbits of its own.
            cache.signatures[size_t(s)] = -1;
            continue;
        }
        if (!c.StarIntelAR[size_t(s)]) continue;
        const std::vector<int> rows = orbitIconRows(g, s);
        const std::vector<int>& seeds = orbitSeeds(g, cache, s, rows.size());
        const int owner = size_t(s) < c.StarUnitOwnerAR.size() ? c.StarUnitOwnerAR[size_t(s)] : 0;
        const OwnerColours col = ownerColours(g, owner);
        const double x = c.StarXAR[size_t(s)], y = c.StarYAR[size_t(s)];
        for (size_t k = 0; k < rows.size(); ++k) {
            const int q = seeds[k];
            // The seed's parity picks the layer, so an icon stays behind or in front of the body
            // for its whole orbit.
            if (q % 2 != layer) continue;
            const size_t row = size_t(rows[k]);
            if (row >= c.ShipSpriteAR.size()) continue;
            const int era = row < c.ShipEraAR.size() ? c.ShipEraAR[row] : 0;
            const double scale = orbitIconScale(era);
            const OrbitIconPlace p = orbitIconPlace(q, x, y, t);
            scr_DrawFactionSprite(g, d, c.ShipSpriteAR[row], p.x, p.y, scale, scale, p.heading,
                                  col.main, col.trim, col.highlight, 1, 4);
        }
    }
}

void scr_DrawStructureLayer(const Game& g, Drawing& d, int layer, const std::vector<int>& stars) {
    const StarLayerView view = starLayerView(g);
    const obj_ClientController& c = g.ClientController;
    for (int s : stars) {
        if (!drawableStar(g, view, s) || !c.StarIntelAR[size_t(s)]) continue;
        const int owner = c.StarOwnerAR[size_t(s)];
        // Structures take their colours and size from the owner, so a star without a valid player
        // shows none.
        if (owner < 1 || owner > c.PlayerCount) continue;
        const int rawEra =
            size_t(owner - 1) < c.PlayerEraAR.size() ? c.PlayerEraAR[size_t(owner - 1)] : 1;
        const int era = std::clamp(rawEra, 1, 5);
        // Grows by a tenth of the base per era: 0.25 in era 1, 0.3 in era 3, 0.35 in era 5.
        const double scale = 0.25 * (1 + 0.1 * (era - 1));
        const OwnerColours col = ownerColours(g, owner);
        const double x = c.StarXAR[size_t(s)], y = c.StarYAR[size_t(s)];
        const int id = size_t(s) < c.StarIDAR.size() ? c.StarIDAR[size_t(s)] : s + 1;
        for (int j = 0; j < c.StructureTypeCount; ++j) {
            if (!c.StarStructureAR.get(s, j, false) || size_t(j) >= c.StructureSpriteAR.size())
                continue;
            // On an ellipse 72 across and 50 up and down: x from the one, y from the other.
            double px = 0, unused = 0, py = 0;
            // starVisualPolar is exact at quarter turns, so at 180 degrees py equals y and the
            // structure falls in the front layer.
            starVisualPolar(x, 0, 72, structureAngle(j, id), px, unused);
            starVisualPolar(0, y, 50, structureAngle(j, id), unused, py);
            // On or below the star's centre stands in front of the body.
            if ((py >= y ? 1 : 0) != layer) continue;
            scr_DrawFactionSprite(g, d, c.StructureSpriteAR[size_t(j)], px, py, scale, scale, 0,
                                  col.main, col.trim, col.highlight, 1, 8);
        }
    }
}
