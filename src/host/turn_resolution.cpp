#include "host/turn_resolution.h"

#include <algorithm>
#include <vector>

#include "game.h"
#include "host/player_resolution.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "sim/campaign_end.h"
#include "sim/fleet_battle.h"
#include "sim/intel.h"
#include "sim/star_claims.h"
#include "storage/seat_files.h"
#include "text/text.h"

namespace {

// The Acquisition Combine: half again on its own stars' income, and it steals from its
// neighbours'.
constexpr int kIncomeTheftRaceID = 6;

template <class T>
void fillAll(std::vector<T>& v, const T& value) {
    std::fill(v.begin(), v.end(), value);
}

}  // namespace

int starIncomeForOwner(const Game& g, int star) {
    const obj_WorldState& w = g.WorldState;
    if (star < 0 || star >= w.StarCount) return 0;
    const int owner = w.StarOwnerAR[size_t(star)];
    if (owner < 1 || owner > kMaxHumanPlayers) return 0;
    const int era = w.PlayerEraAR[size_t(owner - 1)];
    int income = w.StarIncomeAR[size_t(star)];
    const int rows = std::min(w.StructureTypeCount, kStructureTypeCount);
    for (int row = 0; row < rows; ++row)
        if (w.StarStructureAR(star, row)) income += scr_StructureIncome(g, row, era);
    // x 1.5 rounded up, in whole numbers so that no rounding of a half can slip.
    if (w.PlayerRaceIDAR[size_t(owner - 1)] == kIncomeTheftRaceID) income = (income * 3 + 1) / 2;
    return income;
}

Resumable<bool> scr_NetworkResolveTurn(Game& g) {
    obj_ServerController& sc = g.ServerController;
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& sim = g.SimulationController;

    if (sc.PostHumanContinuationActive || g.global.GalaxyStartup.active) co_return false;
    // Checked before anything is reset, so that a deferred round changes nothing at all.
    if (!scr_NPCPlansReady(g)) {
        g.ClientController.OrderStatus =
            scr_Text(g, "NPC round plans are not ready; resolution has been deferred.");
        co_return false;
    }
    sc.CombatEventSequence = 0;
    const int round = w.TurnNumber;
    const int players = std::clamp(w.PlayerCount, 0, kMaxHumanPlayers);

    fillAll(sc.DefenseResultCountAR, 0);
    for (size_t p = 0; p < sc.PlayerTurnResolvedAR.size(); ++p) sc.PlayerTurnResolvedAR[p] = false;
    fillAll(sim.ArrivalUnitsAR, 0);
    fillAll(sim.ArrivalOwnerAR, 0);
    fillAll(sim.ArrivalShipTypeIDAR, 0);

    if (sc.TurnOrderCount <= 0 || sc.TurnOrderCount > players)
        (void)co_await scr_ShuffleTurnOrder(g);

    // The order being resolved; the thieves take in it after the round, not in the new one.
    const std::vector<int> order(
        sc.TurnOrderPlayerAR.begin(),
        sc.TurnOrderPlayerAR.begin() + std::clamp(sc.TurnOrderCount, 0, kMaxHumanPlayers));
    for (const int p : order) {
        co_await scr_ServerWorkBudget(g);
        if (p < 0 || p >= players) continue;
        sc.CurrentResolvingPlayerID = p + 1;
        (void)co_await scr_NetworkResolvePlayer(g, p, round);
        sc.PlayerTurnResolvedAR[size_t(p)] = true;
        // Taken right after the player's own turn: a star lost later in the round still counts.
        int owned = 0;
        for (int s = 0; s < w.StarCount; ++s)
            if (w.StarOwnerAR[size_t(s)] == p + 1) ++owned;
        if (owned > w.PlayerPeakStarsAR[size_t(p)]) {
            w.PlayerPeakStarsAR[size_t(p)] = owned;
            w.PlayerPeakRoundAR[size_t(p)] = round;
        }
    }

    for (size_t p = 0; p < sc.SubmittedAR.size(); ++p) sc.SubmittedAR[p] = false;
    sc.CurrentResolvingPlayerID = 0;
    w.TurnNumber = round + 1;

    // Income, and each owned star's income of this round as the most theft may take from it.
    std::vector<int> remaining(size_t(w.StarCount), 0);
    std::vector<bool> ownsStar(size_t(players), false);
    for (int s = 0; s < w.StarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        const int owner = w.StarOwnerAR[size_t(s)];
        if (owner < 1 || owner > players) continue;
        const int income = starIncomeForOwner(g, s);
        remaining[size_t(s)] = income;
        w.PlayerCreditsAR[size_t(owner - 1)] += income;
        ownsStar[size_t(owner - 1)] = true;
    }

    // Scrap owed to a Unity player that has lost its last star is forfeit.
    for (int p = 0; p < players; ++p) {
        if (w.PlayerRaceIDAR[size_t(p)] == kSalvageRaceID && ownsStar[size_t(p)])
            w.PlayerScrapAR[size_t(p)] += w.PendingScrapOwedAR[size_t(p)];
    }
    fillAll(w.PendingScrapOwedAR, 0);

    for (const int p : order) {
        co_await scr_ServerWorkBudget(g);
        if (p < 0 || p >= players || w.PlayerRaceIDAR[size_t(p)] != kIncomeTheftRaceID) continue;
        const int thief = p + 1;
        for (int s = 0; s < w.StarCount; ++s) {
            const int owner = w.StarOwnerAR[size_t(s)];
            if (remaining[size_t(s)] <= 0 || owner == thief || owner < 1 || owner > players)
                continue;
            bool bordered = false;
            for (const int n : w.ConnectionAR[size_t(s)]) {
                if (n >= 0 && n < w.StarCount && w.StarOwnerAR[size_t(n)] == thief) {
                    bordered = true;
                    break;
                }
            }
            if (!bordered) continue;
            const int theft = (remaining[size_t(s)] + 1) / 2;
            remaining[size_t(s)] -= theft;
            w.PlayerCreditsAR[size_t(owner - 1)] -= theft;
            w.PlayerCreditsAR[size_t(p)] += theft;
        }
    }

    for (int seat = 0; seat < kMaxHumanPlayers; ++seat) {
        sc.TurnPlayerAR[size_t(seat)] =
            seat < players && sc.PlayerIdentityKindAR[size_t(seat)] > 0 && ownsStar[size_t(seat)];
    }

    (void)campaignEndAfterRound(g);
    (void)co_await scr_ShuffleTurnOrder(g);
    (void)co_await scr_UpdatePlayerIntel(g);
    (void)co_await scr_SavePlayerLogs(g);
    (void)co_await scr_NetworkPublishRound(g, !sc.NPCBackgroundProcessing);
    co_return true;
}
