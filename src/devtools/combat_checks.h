// The developer's checks of the combat rules run by key on a development host: the Asteroid
// Base's hidden first strike, crippling damage, and a traced mixed-fleet battle. Each leaves
// the world, the combat deck, scrap owed and the random sequence as it found them.
#pragma once
#include <string>

struct Game;

// 6 checks at star index 0; true when all pass. The status line shows the count.
bool scr_TestAsteroidBaseFirstStrike(Game& g);
// Cases A to E of crippling damage; true when all pass.
bool scr_TestCripplingShots(Game& g);
// Traces a battle of 3 ships each of the first four types at star index 0 into
// "mixed_fleet_combat_test.txt" in the data folder; returns the file's name.
std::string scr_TestMixedFleetCombatLog(Game& g);

inline constexpr const char* kMixedCombatTraceName = "mixed_fleet_combat_test.txt";
