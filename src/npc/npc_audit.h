// NPC audit files: the text of one NPC plan attempt (what the seat saw, how it rated each star,
// the orders it planned) and its writing under the campaign's host folder.
#pragma once
#include <string>
#include <string_view>

#include "core/resumable.h"

struct Game;

// The snapshot part of the current NPC view, after the threat crawls and before planning.
Resumable<std::string> scr_NPCSnapshotAudit(Game& g);

// The orders part of the view's seat right after planning; `planned` is the planner's result.
Resumable<std::string> scr_NPCOrdersAudit(Game& g, bool planned);

// Writes the pending audit text of player index `seat` as the next free
// "NPC_<id>_Plan<k>.txt" of the round's audit folder. True when written or nothing is
// pending; false with NPCAuditLastError set, the text kept pending.
Resumable<bool> scr_NPCWriteAudit(Game& g, int seat);

// "NPC_<id>_Plan<k>.txt" for this player id, k from 1 to 1000000, no leading zeros.
bool npcAuditNameValid(std::string_view name, int playerId);
