// A star's drawn size on the galaxy map, a pure rule of the galaxy's seed and the star's index:
// the map draws by it and star picking hits by it.
#pragma once

#include <cstdint>

struct Game;

// 2^31 - 19, a prime: every hash below is exact in 64-bit integers.
inline constexpr int64_t kStarVisualModulus = 2147483629;
// 0 .. 2147483628, from the mirror's ScenarioSeed, the star index, a channel and a variant.
int64_t scr_StarVisualHash(const Game& g, int star, int channel, int64_t variant = 0);
// The level 0 .. 4 a hash falls in.
int starVisualLevel(int64_t hash);
// The level 0 .. 4 of a look channel (1 size ... 6 glow).
int scr_StarVisualOption(const Game& g, int star, int channel);
// Body radius in world units of a size level; 64 for any level outside 0 .. 3.
double scr_StarVisualRadius(int level);
// A star's body radius in world units by its size level.
double starVisualRadiusOf(const Game& g, int star);
