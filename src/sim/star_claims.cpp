// Star claims and the turn order.
#include "sim/star_claims.h"

#include <algorithm>
#include <utility>

#include "game.h"
#include "sim/ship_stats.h"

bool playerOwnsAnyStar(const Game& g, int playerId) {
    // Owner 0 is a legal value for a star, so without this test id 0 would match unowned stars.
    if (playerId < 1) return false;
    const obj_WorldState& w = g.WorldState;
    const int stars = std::min<int>(w.StarCount, static_cast<int>(w.StarOwnerAR.size()));
    for (int s = 0; s < stars; ++s)
        if (w.StarOwnerAR[s] == playerId) return true;
    return false;
}

bool scr_ClaimStar(Game& g, int star, int newOwner) {
    obj_WorldState& w = g.WorldState;
    if (star < 0 || star >= w.StarCount) return false;
    if (newOwner < 0 || newOwner > w.PlayerCount) return false;
    const int oldOwner = w.StarOwnerAR[star];
    // Claims to or from owner 0, and a repeated claim by the same owner, leave the structures
    // alone.
    if (oldOwner > 0 && newOwner > 0 && oldOwner != newOwner) {
        const int kinds = std::min(w.StructureTypeCount, w.StarStructureAR.cols());
        for (int k = 0; k < kinds; ++k)
            if (w.StructureCodeAR[k] == "SY") w.StarStructureAR(star, k) = false;
    }
    w.StarOwnerAR[star] = newOwner;
    return true;
}

Resumable<int> scr_ShuffleTurnOrder(Game& g) {
    obj_ServerController& s = g.ServerController;
    s.TurnOrderCount = 0;
    // Two views of one order: position by player index, counted from 1 with 0 for no turn, and
    // player index by position, with -1 for unused places.
    s.PlayerTurnOrderAR.assign(kMaxHumanPlayers, 0);
    s.TurnOrderPlayerAR.assign(kMaxHumanPlayers, -1);
    const int players = std::clamp(g.WorldState.PlayerCount, 0, kMaxHumanPlayers);
    for (int p = 0; p < players; ++p) {
        // The rule may pause here with both lists reset and only partly filled; they are complete
        // once it returns.
        co_await scr_ServerWorkBudget(g);
        if (!playerOwnsAnyStar(g, p + 1)) continue;
        if (playerIsHuman(g, p + 1) && !s.TurnPlayerAR[p]) continue;
        s.TurnOrderPlayerAR[s.TurnOrderCount++] = p;
    }
    // A Fisher-Yates shuffle: j may equal k, so a player can keep the place.
    for (int k = s.TurnOrderCount - 1; k >= 1; --k) {
        const int j = static_cast<int>(g.platform.random.irandom(k));
        std::swap(s.TurnOrderPlayerAR[k], s.TurnOrderPlayerAR[j]);
    }
    // The order 4, 0, 2 gives player index 4 position 1, index 0 position 2 and index 2 position
    // 3.
    for (int k = 0; k < s.TurnOrderCount; ++k) s.PlayerTurnOrderAR[s.TurnOrderPlayerAR[k]] = k + 1;
    co_return s.TurnOrderCount;
}
