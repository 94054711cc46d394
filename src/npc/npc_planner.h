// NPC planner: the order rows of one NPC seat for one round, written where human rows go.
#pragma once
#include "core/resumable.h"
#include "npc/npc_plan_state.h"

struct Game;

// Plans player id `playerId` for round `round` from its freshly built view and threat
// evaluation: home defence, single captures, recon, the other stars' defence, offense,
// scouting, construction and spending (or the recovery plan without the home star). Writes the
// rows to the seat's NetworkOrderAR slots, its OrderCountAR and SubmittedAR. False, writing
// nothing, for a seat outside the galaxy or the round stores, a human seat, another round than
// the captured one, or a view not ready for this seat.
Resumable<bool> scr_NPCPhase2Plan(Game& g, int playerId, int round);

// Writes attack rows then pending rows as the seat's orders (at most 256) with their purposes,
// and marks the seat submitted; then the final gaps and NPCPlannedSecurityComplete.
void npcWritePlan(Game& g, const NPCPlanRows& attacks, const NPCPlanRows& pending, int credits,
                  bool homeSecure);
