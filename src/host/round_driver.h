// The round driver: the host's workflows on top of acceptance, resolution and publication,
// taking the stored inbox in as submissions and passing the seats whose time has run out.
#pragma once
#include "core/resumable.h"

struct Game;

// Takes the current round's inbox files of the loaded campaign in as the submissions of the
// human turn players still missing. True when every human turn player has now submitted (and,
// with `resolveComplete`, the round was then resolved and its deliveries stored again); false
// when a stored file was refused or a seat is still missing.
Resumable<bool> scr_ImportCurrentInbox(Game& g, bool resolveComplete);

// Passes every missing human turn player once the round's pass time has come: the start of
// the hour after the deadline's. Returns whether any seat was passed.
Resumable<bool> scr_NetworkAutoPassExpired(Game& g);
// scr_NetworkAutoPassExpired would do something now: plan the NPC seats again, or pass a seat.
bool networkAutoPassDue(Game& g);
