// What a local test galaxy changes in every generated galaxy: a Listening Post on each NPC
// star, or the fixed two-player position of the low-profile border scenario.
#pragma once

struct Game;

// Run by the galaxy generator after players, homes and fleets are placed; false outside a
// test galaxy, where it changes nothing.
bool scr_ApplyTestStartupModifiers(Game& g);
// The low-profile border on the generated 3 x 3 galaxy: player 1 in sector 1, the test race
// in sectors 2, 4 and 5, every other star neutral.
bool scr_BuildLowProfileTestScenario(Game& g);

inline constexpr int kLowProfileScenario = 1;
inline constexpr int kLowProfileSeed = 8675309;
