// Handing a human seat to its NPC for the rest of the campaign, as a host job: the release
// itself with its rollback, and the finish that answers a remote asker (message 41).
#pragma once
#include <cstdint>
#include <string>

#include "core/resumable.h"
#include "host/server_work.h"

struct Game;

// The release record: turn, identity kind, high and low joined by "|".
std::string seatReleaseRecord(int turn, int kind, uint32_t identityHigh, uint32_t identityLow);

// Releases seat `playerId` of the loaded campaign (high, low) in `turn` from identity
// (kind, identityHigh, identityLow). True when released, or already released by this very
// request; false when refused or when the checkpoint that makes it take effect could not be
// written (then everything is as it was).
Resumable<bool> scr_ServerReleaseControl(Game& g, int playerId, uint32_t high, uint32_t low,
                                         int turn, int kind, uint32_t identityHigh,
                                         uint32_t identityLow);

// Starts the release job of seat `playerId` (scr_ServerReleaseControl's arguments) for the
// purpose whose finish answers it; false when the job could not begin.
bool seatReleaseBegin(Game& g, int playerId, uint32_t high, uint32_t low, int64_t turn, int kind,
                      uint32_t identityHigh, uint32_t identityLow, ServerWorkPurpose purpose,
                      ServerWorkRequest request = {});
// Starts the job that hands the host's own seat `playerId` to its NPC; its finish tells the
// client's withdrawal. False when the job could not begin.
bool seatReleaseBeginLocal(Game& g, int playerId, uint32_t high, uint32_t low, int turn, int kind,
                           uint32_t identityHigh, uint32_t identityLow);
// Registers the finishes of the release jobs: a peer's answer goes to the asking connection
// only; the host's own goes to its client.
void registerSeatReleaseFinish(Game& g);
