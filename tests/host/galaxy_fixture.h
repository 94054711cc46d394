// Hand-placed galaxy attempts for the legality and stage tests.
#pragma once
#include <map>
#include <vector>

#include "host/galaxy_stages.h"

// Sectors not named get eight cells two apart, so no two of their stars are lattice
// neighbours, not even across a sector border.
inline const std::vector<GalaxyPoint> kSparseCells{{0, 0}, {2, 0}, {4, 0}, {0, 2},
                                                   {2, 2}, {4, 2}, {0, 4}, {2, 4}};

// An attempt closed after placement (contiguous stage, index built, no routes), with the
// named sectors' eight cells given in reading order.
inline GalaxyAttempt placedAttempt(int n, const std::map<int, std::vector<GalaxyPoint>>& cells,
                                   const std::vector<GalaxyWallPair>& pairs = {}) {
    static const int32_t kWorld[6] = {183, 366, 549, 731, 914, 1097};
    GalaxyAttempt a = scr_GalaxyAttemptBegin(n, 1, pairs);
    for (int s = 0; s < n * n; ++s) {
        const auto found = cells.find(s);
        const std::vector<GalaxyPoint>& list = found == cells.end() ? kSparseCells : found->second;
        const int sx = s % n;
        const int sy = s / n;
        for (int k = 0; k < 8; ++k) {
            const size_t v = static_cast<size_t>(8 * s + k);
            const GalaxyPoint c = list[static_cast<size_t>(k)];
            a.local[v] = c;
            a.pre[v] = {2 * (6 * sx + c.x), 2 * (6 * sy + c.y)};
            a.post[v] = {1280 * sx + kWorld[c.x], 1280 * sy + kWorld[c.y]};
            a.lookup[static_cast<size_t>((6 * sy + c.y) * 6 * n + 6 * sx + c.x)] =
                static_cast<int32_t>(v);
        }
    }
    a.cursor = n * n;
    scr_GalaxyAttemptStep(a);  // the closing step of placement
    return a;
}

// Moves a placed attempt on to the world stage without proposing any adjacency route.
inline void toWorldStage(GalaxyAttempt& a) {
    a.cursor = a.count;
    scr_GalaxyAttemptStep(a);  // the closing step of adjacency
}
