// One player's turn on the host: its order rows resolved in the fixed phase order into result
// rows (one per order row), plus the defence reports its attacks leave with the defenders.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/resumable.h"
#include "sim/result_row.h"

struct Game;

// Resolves the turn of player index p for round r: designs, the combat batch, ordinary moves
// and their arrivals, purchases, the era change and an NPC seat's free era step. False, and
// nothing done, unless CurrentResolvingPlayerID is p + 1.
Resumable<bool> scr_NetworkResolvePlayer(Game& g, int playerIndex, int round);
