// A lobby's actions (settings, ready, race, leave, start, close), its start requirements, the
// start that turns it into a campaign with the galaxy start-up, the start's last step, the
// push of a loaded campaign's snapshots, and the lobby tick.
#pragma once
#include <cstdint>

#include "core/resumable.h"

struct Game;

bool scr_ServerLobbyCommand(Game& g, int peer, uint32_t high, uint32_t low, uint32_t action,
                            uint32_t value);
bool scr_ServerLobbyRequirementsMet(Game& g, int slot);
bool scr_ServerLobbyCanStart(Game& g, int creatorPeer, int slot);
// A start request (creator peer >= 0, or -1 for an automatic start), or with -2 while the
// start-up commits this lobby, the commit.
Resumable<bool> scr_ServerLobbyStart(Game& g, int creatorPeer, int slot);
Resumable<bool> scr_ServerLobbyStartFinish(Game& g, int slot);
// Sends every verified peer bound to a seat of the loaded campaign its snapshot.
Resumable<bool> scr_ServerDirectoryPushCampaign(Game& g);
// Leaves no campaign loaded (the world tables stay until the next load replaces them): every
// request job, background job and lobby start on a directory ends with it.
void scr_ServerDirectoryUnload(Game& g);
void scr_ServerLobbyTick(Game& g);

// After a directory start-up ended: a lobby that did not become a campaign keeps no folder
// that a later start or the background scan could take for a started galaxy.
void lobbyStartAbandoned(Game& g);
