// Resolution of a whole round: every player in turn order, then the end-of-round steps
// (round advance, income, scrap payout, income theft, turn players, campaign end, the next
// turn order, fog of war, player logs) and the next round's publication.
#pragma once
#include "core/resumable.h"

struct Game;

// A star's income for its owner at the owner's current era, structures included; x 1.5
// rounded up for an Acquisition Combine owner. 0 for an unowned star or one out of range.
int starIncomeForOwner(const Game& g, int star);

// Resolves the current round; false (nothing changed) while the post-human state is active,
// while a galaxy start-up runs, or while an NPC seat lacks its plan for the round.
Resumable<bool> scr_NetworkResolveTurn(Game& g);
