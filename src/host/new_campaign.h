// A new campaign: the baseline world reset and the setup of a lobby's first campaign state.
#pragma once
#include "core/resumable.h"

struct Game;

// The fixed baseline world: the sector layout with its routes, two test players on stars 1 and
// 2, seed 8675309; clears the arrival buffers. The new campaign setup runs it first, and the
// developer self-test alone.
void scr_ResetTestScenario(Game& g);

// Turns the lobby into the first round of a new campaign: galaxy seed and topology, players,
// homes, races, fleets, knowledge and turn order. False after a refusal, with the reason on the
// status line; a refusal leaves the world as it was.
Resumable<bool> scr_NetworkGenerate(Game& g);
