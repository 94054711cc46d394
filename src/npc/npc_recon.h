// NPC recon probes: one cheap ship attacks each star whose fleets the seat cannot see, with a
// replacement hull kept ready next to it.
#pragma once
#include <string>

#include "core/resumable.h"

struct Game;

// Plans the probes and their replacements with `budget` credits, at most `capacity` recon rows
// and combat groups from `groupSeed` + 1 on; the planner takes back NPCReconPlannedBudget and
// NPCReconGroupSeed. False, planning nothing, without a held home star or with a gap there.
Resumable<bool> scr_NPCReconPlan(Game& g, int budget, int capacity, int groupSeed);

// A probe's route from star index `source` to `target` for ship row `shipRow` in
// NPCPlanRouteAR: through the seat's stars and seen, unowned stars where nothing would fight,
// within the ship's movement (at most 15 hops). False with an empty route.
bool scr_NPCReconRoute(Game& g, int source, int target, int shipRow);

// Gives an active probe's ship back to the plan; its row is left out of the orders.
bool scr_NPCReconReleaseProbe(Game& g, int target);

// Arranges a replacement hull near the target (stock at its border star, a ship moved up,
// or one bought at a yard); NPCReconSupplyStatusAR says which or why not.
Resumable<bool> scr_NPCReconSupply(Game& g, int target, int capacity);

// Hops from the border star through the seat's known stars into NPCReconSupplyDistanceAR.
Resumable<bool> scr_NPCReconDistances(Game& g, int border);

// The recon state of a new plan: no rows, no probes, every star "NOT_APPLICABLE" and
// "NOT_REQUESTED", no reserved hulls.
void npcReconBegin(Game& g);

// Takes a released probe's ship out of the plan again and restores the target's status.
void npcReconRestoreProbe(Game& g, int target, const std::string& status);
