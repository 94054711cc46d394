// Each player's knowledge of the galaxy (fog of war), its view of a star, GM intel, and the
// start-of-round intel copy from which every NPC seat of the round is planned.
#pragma once
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "core/resumable.h"
#include "sim/rule_tables.h"
#include "sim/ship_stats.h"

struct Game;
struct PlayerIntelTable;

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

// What the scouting update reads of a galaxy, taken apart from the world so that a checkpoint
// being loaded can recount its seats' intel before any of it is applied: per star its owner,
// the owner of its ships, how far those ships scout for their owner, how far its structures
// scout for the star's owner, and its routes (star indices).
struct IntelScoutingView {
    int players = 0;
    int stars = 0;
    std::vector<int> owner, unitOwner, shipRange, structureRange;
    std::vector<std::span<const int>> routes;
    void resize(int playerCount, int starCount);
};

// The intel range of ships at a star for a race: `count(t)` is the star's count of ship row t,
// for the first `types` rows.
template <class Count>
int intelShipScoutingRange(const RuleTables& t, int raceId, int types, Count count) {
    bool scouts = false;
    for (int k = 0; k < types && !scouts; ++k)
        scouts = count(k) > 0 && scr_ShipHasScouting(t, raceId, k);
    return scr_RaceScoutingRange(t, raceId, 1, scouts);
}
// The longest intel range of the structures standing at a star for a race: `stands(k)` for
// the first `kinds` rows.
template <class Stands>
int intelStructureScoutingRange(const RuleTables& t, int raceId, int kinds, Stands stands) {
    // One search with the longest range reaches exactly what one search per structure would.
    int range = 0;
    for (int k = 0; k < kinds; ++k) {
        if (!stands(k) || !t.StructureScoutingAR[size_t(k)]) continue;
        range = std::max(range, scr_RaceScoutingRange(t, raceId, t.StructureIntelRangeAR[size_t(k)],
                                                      t.StructureScoutingAR[size_t(k)]));
    }
    return range;
}

// The scouting update over `view` into `table` (sized players x stars): each player's
// seen-now flags rebuilt, knowledge only grown. Touches nothing else.
Resumable<bool> intelRecount(Game& g, const IntelScoutingView& view, PlayerIntelTable& table);

// 2 seen now, 1 known, 0 out of view; 0 for a player or star outside the galaxy.
int scr_PlayerStarVisibility(const Game& g, int playerId, int star);

// Grants full intel to a player; false (no change) unless hosting a running game and the
// player id is in range. Who may ask is the cheat gate's question (scr_ApplyPlayerCheat).
bool scr_GrantGMIntel(Game& g, int playerId);

// Copies the world and every player's knowledge into RoundIntelCapture. True.
Resumable<bool> scr_CaptureRoundIntel(Game& g);
