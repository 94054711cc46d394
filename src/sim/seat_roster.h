// The host's seats: who holds each one and whether it takes turns, and the round's turn order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/world_state.h"

// Per seat, slot = player id - 1; this device's own identity beside them.
struct SeatRoster {
    // Above 0: a human seat (1 device identity, 3 service account); 0 or less: an NPC.
    std::vector<int> PlayerIdentityKindAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<bool> TurnPlayerAR = std::vector<bool>(kMaxHumanPlayers, false);
    std::vector<bool> ConnectedAR = std::vector<bool>(kMaxHumanPlayers, false);
    std::vector<bool> LobbyReadyAR = std::vector<bool>(kMaxHumanPlayers, false);
    std::vector<bool> SubmittedAR = std::vector<bool>(kMaxHumanPlayers, false);
    std::vector<int> PeerSocketAR = std::vector<int>(kMaxHumanPlayers, -1);
    // Each player's home star index when the galaxy was created, -1 none.
    std::vector<int> NPCOriginalHomeStarAR = std::vector<int>(kMaxHumanPlayers, -1);
    int LocalIdentityKind = 0;
    uint32_t LocalIdentityHigh = 0;
    uint32_t LocalIdentityLow = 0;
    std::vector<uint32_t> PlayerIdentityHighAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PlayerIdentityLowAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PlayerOpaqueHighAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PlayerOpaqueLowAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
};

// TurnOrder: position -> player index (-1 beyond the count), player index -> position + 1.
struct TurnOrder {
    std::vector<int> TurnOrderPlayerAR = std::vector<int>(kMaxHumanPlayers, -1);
    std::vector<int> PlayerTurnOrderAR = std::vector<int>(kMaxHumanPlayers, 0);
    int TurnOrderCount = 0;
};
