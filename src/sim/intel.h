// Each player's knowledge of the galaxy (fog of war), its view of a star, GM intel, and the
// start-of-round intel copy from which every NPC seat of the round is planned.
#pragma once
#include "core/resumable.h"

struct Game;

// A player's view of a star (scr_PlayerStarVisibility).
inline constexpr int kStarOutOfView = 0;
inline constexpr int kStarKnown = 1;
inline constexpr int kStarSeenNow = 2;

// Sizes the intel table to PlayerCount x StarCount and clears every flag, GM intel included
// (a new galaxy starts knowing nothing).
void playerIntelClear(Game& g);
// Grows the intel table to PlayerCount x StarCount when it is smaller, keeping what is known.
void playerIntelEnsureSize(Game& g);

// Makes star index `star` and its routes known to the player, and its neighbours known.
// False (no change) for a player id outside 1 to PlayerCount or a star outside the galaxy.
Resumable<bool> scr_DiscoverStar(Game& g, int playerId, int star);

// The round's intel update of every player: seen-now flags rebuilt from the scouting ranges
// of each player's ships and structures; knowledge only grows. True.
Resumable<bool> scr_UpdatePlayerIntel(Game& g);

// 2 seen now, 1 known, 0 out of view; 0 for a player or star outside the galaxy.
int scr_PlayerStarVisibility(const Game& g, int playerId, int star);

// Who asks for GM intel. Only the host itself, in development mode or with the test tools
// on, may grant it: a peer's request never does, since GM intel shows every opponent.
enum class IntelGrantOrigin { HostLocal, Peer };

// Grants full intel to a player; false (no change) unless hosting a running game, asked
// locally with development mode or the test tools on, and the player id is in range.
bool scr_GrantGMIntel(Game& g, int playerId, IntelGrantOrigin origin);

// Copies the world and every player's knowledge into RoundIntelCapture. True.
Resumable<bool> scr_CaptureRoundIntel(Game& g);
