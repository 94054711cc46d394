// Star claims (how a star changes hands) and the turn order of a round.
#pragma once
#include "core/resumable.h"

struct Game;

// Gives star index `star` to newOwner (0 to PlayerCount). A star that passes from one player
// to another loses its Shipyard; every other structure stays and serves the new owner. False
// (no change) for a star or owner out of range.
bool scr_ClaimStar(Game& g, int star, int newOwner);

// Draws a new turn order from the players that own a star and are NPCs or turn players;
// returns TurnOrderCount.
Resumable<int> scr_ShuffleTurnOrder(Game& g);

// Whether the player id owns at least one star (a scan over the stars).
bool playerOwnsAnyStar(const Game& g, int playerId);
