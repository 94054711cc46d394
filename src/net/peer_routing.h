// PeerRouting: where a directory host routes each peer of its other stored campaigns.
#pragma once
#include <cstdint>
#include <vector>

#include "sim/world_state.h"

// Per peer slot (0 to 224): the stored campaign, seat (player id, 0 none), round and opaque id
// a peer of another of this host's campaigns is routed to.
struct PeerRouting {
    std::vector<uint32_t> PeerCampaignHighAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PeerCampaignLowAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<int> PeerCampaignPlayerAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PeerCampaignTurnAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PeerOpaqueHighAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PeerOpaqueLowAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
};
