// The NPC round driver: every NPC seat planned for the current round, and whether all are.
#pragma once
#include "core/resumable.h"

struct Game;

// The most seats a galaxy holds, so one call visits every unplanned seat.
inline constexpr int kNPCPlanAllSeats = 225;

// Plans every NPC seat without a plan for the current round, at most `maxPlans` of them, from
// one round intel capture (none with `reuseCapture`, when the caller took it), writing each
// attempt's audit file and any audit still pending. True when every NPC seat is planned; false
// with nothing changed unless hosting a running game in round 1 or later.
Resumable<bool> scr_NPCPrepareRound(Game& g, int maxPlans = kNPCPlanAllSeats,
                                    bool reuseCapture = false);

// Every NPC seat among the first PlayerCount seats holds its plan for the current round
// (true when there is none). Reads the seat records only.
bool scr_NPCPlansReady(const Game& g);
