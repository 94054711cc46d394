// The campaign's end (reason and winner) and the post-human state, in which no human owns a
// star while two or more NPC factions still do.
#pragma once

struct Game;

// CampaignTerminalReason values.
inline constexpr int kCampaignRunning = 0;
inline constexpr int kCampaignOneNPCLeft = 1;
inline constexpr int kCampaignNoFactionLeft = 2;
inline constexpr int kCampaignRoundCap = 3;  // admitted by checkpoints; no rule produces it
inline constexpr int kCampaignOneHumanLeft = 4;

// The active factions: players below PlayerCount that own at least one star.
struct ActiveFactions {
    int humans = 0;
    int npcs = 0;
    int lastHuman = 0;  // player id of the last active human in index order, 0 none
    int lastNPC = 0;    // player id of the last active NPC faction, 0 none
};
ActiveFactions campaignActiveFactions(const Game& g);

// The post-human rule; false when a human faction is active or the campaign has ended.
bool scr_UpdatePostHumanContinuation(Game& g);

// The campaign-end step after a resolved round: a lone human faction wins (reason 4), then
// the post-human rule runs. Returns whether the campaign has ended.
bool campaignEndAfterRound(Game& g);
