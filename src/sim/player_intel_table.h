// PlayerIntelTable: what each player knows of the galaxy, and the intel range search's scratch.
#pragma once
#include <vector>

#include "sim/grid.h"
#include "sim/world_state.h"

// Player row x star index; knowledge only grows, seen-now is per round.
struct PlayerIntelTable {
    Grid<bool> PlayerKnownStarAR;
    Grid<bool> PlayerKnownConnectionsAR;
    Grid<bool> PlayerCurrentIntelAR;
    std::vector<bool> PlayerGMIntelAR = std::vector<bool>(kMaxHumanPlayers, false);
    // Scratch of the intel range search.
    std::vector<bool> IntelVisitedAR;
    std::vector<int> IntelQueueStarAR;
    std::vector<int> IntelQueueDepthAR;
};
