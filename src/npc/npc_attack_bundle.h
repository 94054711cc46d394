// NPC attack bundle search: which free ships from which own stars attack a star together.
#pragma once
#include <vector>

#include "core/resumable.h"

struct Game;
struct obj_SimulationController;

// The most candidates and search nodes of one bundle search.
inline constexpr int kNPCBundleSearchLimit = 20000;

// Empties the bundle result fields (no rows, not limited).
void npcClearBundle(obj_SimulationController& c);
// Adds `quantity` ships of one source and ship row on one route to the bundle, in rows of at
// most 10000.
void npcAddBundleRows(obj_SimulationController& c, int source, int shipRow, long long quantity,
                      const std::vector<int>& route);

// A bundle of free ships whose attack power reaches `need` at the target, drawing no source
// below its required defence and using at most `rowLimit` rows: the first in search order (per
// source, the highest attack to defence ratio first, the largest useful quantity first). The
// source selector is -1 (every own star) and the allowance argument plays no part. Leaves the
// bundle in NPCBundle*; NPCBundleSearchLimited when a limit cut the search.
Resumable<bool> scr_NPCSelectAttackBundle(Game& g, int selector, int target, double need,
                                          double allowance, int rowLimit);

// The planner's test of an attack: the target's active recon probe takes part (its ship is
// free, its row does not count) for the one search, then everything is put back as it was.
Resumable<bool> scr_NPCSelectNormalAttack(Game& g, int target, double need, int rowLimit);
