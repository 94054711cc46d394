// NPC recovery plan: a seat without its home star fights back toward it.
#pragma once
#include "core/resumable.h"

struct Game;

// The whole plan of a seat that does not hold its home star: recapture attacks nearest the
// home star first, gathering of each group of own stars at its stage star, then one shipyard
// or attack ships. Writes the plan as the planner does; always true.
Resumable<bool> scr_NPCRecoveryPlan(Game& g, int playerId, int credits, int era);

// Every free attack-capable ship farther from the home star than the target with a combat
// route to it, in at most `freeRows` rows, into NPCBundle*; true when it reaches `need`.
Resumable<bool> scr_NPCRecoveryBundle(Game& g, int target, double need, int freeRows);
