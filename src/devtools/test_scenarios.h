// The test-scenario submenu of a local test galaxy: whether another scenario may be loaded,
// the submenu's actions, and loading a scenario as a fresh campaign beside the old one.
#pragma once
#include <string_view>

struct Game;
struct TerritoryScenario;

inline constexpr int kStandardScenario = 0;
inline constexpr int kTerritoryScenario = 2;

// The running game is a lone local test galaxy at rest (no peer, no submitted or resolving
// turn, no NPC work, not ended), with the test tools built in.
bool scr_TestScenarioAvailable(const Game& g);
// "Open", "Choose" (0, 1 or 2), "Load" and "Back"; true when the action took.
bool scr_TestScenarioCommand(Game& g, std::string_view action, int choice);
// Keeps the running test on disk, begins a new campaign and builds the chosen scenario in it.
bool scr_TestScenarioLoad(Game& g, int choice);
// Puts a checked fixture into the world, the seats and the combat deck.
bool scr_TerritoryScenarioApply(Game& g, const TerritoryScenario& data);
