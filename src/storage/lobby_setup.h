// LobbySetup: the lobby's galaxy and seats a new campaign is made from, and what the setup wrote.
#pragma once
#include <string>
#include <vector>

#include "sim/world_state.h"

// Per seat, slot = player id - 1.
struct LobbySetup {
    int GameSectorWidth = 5;
    int GameSectorHeight = 5;
    int GameSectorCount = 25;
    int NetworkSeatCapacity = 13;  // max(1, min(225, ceil(sectors / 2)))
    bool NPCsEnabled = true;
    int RosterPlayerCount = 0;  // one more than the highest connected seat at the start
    std::vector<std::string> PlayerNameAR = std::vector<std::string>(kMaxHumanPlayers);
    std::vector<int> LobbyRaceIDAR = std::vector<int>(kMaxHumanPlayers, 0);  // 0: none chosen
    std::vector<int> PlayerPaletteAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerTrimAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerHighlightAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<std::string> PlayerControlReleaseAR = std::vector<std::string>(kMaxHumanPlayers);
    // Written by the new campaign setup.
    int HumanPlayerCount = 0;
    bool SoloNPCMode = false;  // exactly one human
    int NPCFactionCount = 0;
    std::vector<int> StartingSectorAR;  // the shuffled sector order in which homes are taken
    std::vector<int> StartingRaceAR;    // the shuffled pool of selectable race ids
    // Galaxy generation: the last failure's text (a dump path and stage, or the write failure).
    std::string GalaxyGenerationError;
};
