// RoundProgress: how far the round's resolution has come.
#pragma once
#include <vector>

#include "sim/world_state.h"

struct RoundProgress {
    // The player being resolved (id, 0 none) and whose turns of this round are done.
    int CurrentResolvingPlayerID = 0;
    std::vector<bool> PlayerTurnResolvedAR = std::vector<bool>(kMaxHumanPlayers, false);
    // Battles and combat arrivals of the round so far; numbers them in result rows.
    int CombatEventSequence = 0;
    // A directory's background pass over stored campaigns (no broadcast then).
    bool NPCBackgroundProcessing = false;
};
