// The host's developer commands: the test blockade, and the start of the local test galaxy.
#pragma once
#include <string>

struct Game;

// "TestBlockade" (development mode only) or "StartTestGalaxy" (with the test tools, offline).
void scr_ServerCommand(Game& g, const std::string& command);

// Puts player 2's units on star id 7, or takes them off again; true when the blockade changed.
// Fresh snapshots go out either way.
bool scr_TestBlockade(Game& g);

// True (with the status text said) while a job or the galaxy start-up owns the world, when a
// developer check must not change it.
bool devtoolsWorldBusy(Game& g);

// What F8 (both battle checks), F5 and F12 run: each refuses while the world is busy, with
// the status text.
void devKeyFirstStrikeCheck(Game& g);
void devKeyCripplingCheck(Game& g);
void devKeyMixedCombatTrace(Game& g);
void devKeyScaleCheck(Game& g);
