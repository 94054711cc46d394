// NPC perception: the galaxy as one NPC seat may know it, built from the round's intel capture.
#pragma once
#include "core/resumable.h"

struct Game;

// Builds the NPC view of player id `playerId` on g.SimulationController from RoundIntelCapture
// and the world's fixed data (routes, rule tables, seat kinds). False, with NPCSnapshotReady
// false and only NPCPlayerID and NPCTrialCaptureStar changed, for an id that is not a seat of
// the galaxy, a seat held by a human, or a capture that does not cover this world. Also sets
// the plan's structure state (npcPlanStructuresBegin), so the purchase rules run on the view.
Resumable<bool> scr_NPCCapturePerception(Game& g, int playerId);
