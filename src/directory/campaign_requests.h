// The directory's request jobs against stored campaigns (orders, withdrawal, seat release):
// each loads the campaign's newest checkpoint, acts for the one bound seat and unloads; and
// the finish that answers the sender while its request is still current.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/resumable.h"

struct Game;

// Stores the orders of the request's seat as its submission of the campaign's current round.
Resumable<bool> scr_ServerDirectoryAcceptTurn(Game& g, int peer, std::vector<uint8_t> message,
                                              size_t size);
// Withdraws the request's seat's submission of that round before the round is committed.
Resumable<bool> scr_ServerDirectoryCancelSubmission(Game& g, int peer, uint32_t high, uint32_t low,
                                                    int turn);
// Hands the request's seat to its NPC, then pushes the campaign to its connected players.
Resumable<bool> scr_ServerDirectoryReleaseControl(Game& g, int peer, uint32_t high, uint32_t low,
                                                  int turn);

// Registers the finish of request jobs (answers 9, 14 and 41).
void registerDirectoryRequests(Game& g);
