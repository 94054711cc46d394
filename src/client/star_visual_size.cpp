#include "client/star_visual_size.h"

#include <array>

#include "game.h"

namespace {

int64_t positiveMod(int64_t v, int64_t m) {
    const int64_t r = v % m;
    return r < 0 ? r + m : r;
}

}  // namespace

int64_t scr_StarVisualHash(const Game& g, int star, int channel, int64_t variant) {
    constexpr int64_t M = kStarVisualModulus;
    // Each term is reduced first, so any star, channel or variant stays exact.
    int64_t v = positiveMod(g.ClientController.ScenarioSeed, M);
    v += positiveMod(int64_t{star} + 1, M) * 73856093 % M;
    v += positiveMod(int64_t{channel} + 1, M) * 19349663 % M;
    v += positiveMod(variant, M) * 83492791 % M;
    v %= M;
    return (v * 48271 + 1) % M;
}

int starVisualLevel(int64_t hash) {
    // Levels 0 to 2 have 24 chances in 79 each, level 3 has 6 and level 4 one.
    const int64_t r = hash % 79;
    if (r < 24) return 0;
    if (r < 48) return 1;
    if (r < 72) return 2;
    if (r < 78) return 3;
    return 4;
}

int scr_StarVisualOption(const Game& g, int star, int channel) {
    return starVisualLevel(scr_StarVisualHash(g, star, channel));
}

double scr_StarVisualRadius(int lvl) {
    static constexpr std::array<double, 4> kRadius = {8, 16, 24, 32};
    return lvl >= 0 && lvl <= 3 ? kRadius[static_cast<size_t>(lvl)] : 64;
}

double starVisualRadiusOf(const Game& g, int star) {
    return scr_StarVisualRadius(scr_StarVisualOption(g, star, 1));
}
