// Campaign end and the post-human state.
#include "sim/campaign_end.h"

#include <algorithm>

#include "game.h"
#include "sim/ship_stats.h"

// Marks the owners in one pass over the stars, then counts the marked players by kind. Player ids
// start at 1 while the marks are indexed from 0.
ActiveFactions campaignActiveFactions(const Game& g) {
    const obj_WorldState& w = g.WorldState;
    const int players = std::clamp(w.PlayerCount, 0, kMaxHumanPlayers);
    // One pass over the stars instead of one per player.
    std::vector<bool> owns(players, false);
    // The smaller of the count and the list's length, so neither can lead to a read past the end.
    const int stars = std::min<int>(w.StarCount, static_cast<int>(w.StarOwnerAR.size()));
    for (int s = 0; s < stars; ++s) {
        const int owner = w.StarOwnerAR[s];
        // Stars without a valid player id, such as owner 0, count for nobody.
        if (owner >= 1 && owner <= players) owns[owner - 1] = true;
    }
    ActiveFactions f;
    for (int p = 0; p < players; ++p) {
        if (!owns[p]) continue;
        if (playerIsHuman(g, p + 1)) {
            ++f.humans;
            f.lastHuman = p + 1;
        } else {
            ++f.npcs;
            f.lastNPC = p + 1;
        }
    }
    return f;
}

// Returns true on each call made in the post-human state, including the one that ends the
// campaign; later calls return false.
bool scr_UpdatePostHumanContinuation(Game& g) {
    obj_ServerController& s = g.ServerController;
    const ActiveFactions f = campaignActiveFactions(g);
    if (f.humans > 0 || s.CampaignTerminal) return false;
    // Runs only on entry, so later rounds keep the recorded start turn and do not reset the round
    // count.
    if (!s.PostHumanContinuationActive) {
        s.PostHumanContinuationActive = true;
        s.PostHumanStartTurn = g.WorldState.TurnNumber;
        s.PostHumanRoundsResolved = 0;
        // Nobody is left to play the host's seat: let it go.
        if (s.HostPlayerSlot >= 0) {
            const int slot = s.HostPlayerSlot;
            if (slot < kMaxHumanPlayers) {
                s.ConnectedAR[slot] = false;
                s.LobbyReadyAR[slot] = false;
                s.PeerSocketAR[slot] = -1;
            }
            s.HostPlayerSlot = -1;
            s.HostParticipates = false;
            s.LocalPlayerID = 0;
            g.ClientController.LocalPlayerID = 0;
            g.ClientController.EliminationReturnPending = false;
            g.ClientController.SubmissionPending = false;
        }
    }
    // Not an else branch: if the last human falls while one NPC faction or none is left, the state
    // is entered and the campaign ended in the same call.
    if (f.npcs <= 1) {
        s.CampaignTerminal = true;
        s.CampaignTerminalReason = f.npcs == 1 ? kCampaignOneNPCLeft : kCampaignNoFactionLeft;
        s.CampaignWinnerPlayerID = f.npcs == 1 ? f.lastNPC : 0;
        s.PostHumanContinuationActive = false;
    }
    return true;
}

bool campaignEndAfterRound(Game& g) {
    obj_ServerController& s = g.ServerController;
    const ActiveFactions f = campaignActiveFactions(g);
    if (!s.CampaignTerminal && f.humans == 1 && f.npcs == 0) {
        s.CampaignTerminal = true;
        s.CampaignTerminalReason = kCampaignOneHumanLeft;
        s.CampaignWinnerPlayerID = f.lastHuman;
        s.PostHumanContinuationActive = false;
    }
    // Does nothing when the lone human has just won, since a human is still active.
    scr_UpdatePostHumanContinuation(g);
    return s.CampaignTerminal;
}
