// Fog of war: discovery, the per-round scouting update, views, GM intel and the round capture.
#include "sim/intel.h"

#include <algorithm>

#include "game.h"
#include "sim/move_orders.h"
#include "sim/npc_combat_intel_record.h"
#include "sim/purchases.h"
#include "sim/ship_stats.h"
#include "sim/star_claims.h"

namespace {

bool validPlayer(const Game& g, int playerId) {
    return playerId >= 1 && playerId <= g.WorldState.PlayerCount && playerId <= kMaxHumanPlayers;
}

bool validStar(const Game& g, int star) {
    return star >= 0 && star < g.WorldState.StarCount;
}

int neighbourCount(const obj_WorldState& w, int star) {
    if (star < 0 || star >= static_cast<int>(w.ConnectionCountAR.size()) ||
        star >= static_cast<int>(w.ConnectionAR.size()))
        return 0;
    return std::min<int>(w.ConnectionCountAR[star], static_cast<int>(w.ConnectionAR[star].size()));
}

void setFlag(Grid<bool>& grid, int row, int col) {
    if (grid.inRange(row, col)) grid(row, col) = true;
}

// The discovery itself; the caller has checked the player and the star.
void discover(Game& g, int p, int star) {
    obj_ServerController& s = g.ServerController;
    const obj_WorldState& w = g.WorldState;
    setFlag(s.PlayerKnownStarAR, p, star);
    setFlag(s.PlayerKnownConnectionsAR, p, star);
    const int n = neighbourCount(w, star);
    for (int j = 0; j < n; ++j) {
        const int o = w.ConnectionAR[star][j];
        if (o >= 0 && o < w.StarCount) setFlag(s.PlayerKnownStarAR, p, o);
    }
}

// Intel range of the ships at a star for their owner: 1 plus the race bonus when any of them
// scouts, else 0.
int shipScoutingRange(const Game& g, int star, int raceId) {
    const obj_WorldState& w = g.WorldState;
    const int types = std::min(w.ShipTypeCount, w.StarShipCountAR.cols());
    bool scouts = false;
    for (int t = 0; t < types && !scouts; ++t)
        scouts = w.StarShipCountAR(star, t) > 0 && scr_ShipHasScouting(w, raceId, t);
    return scr_RaceScoutingRange(w, raceId, 1, scouts);
}

// The longest intel range of the scouting structures standing at a star; one search with it
// reaches exactly what one search per structure would.
int structureScoutingRange(const Game& g, int star, int raceId) {
    const obj_WorldState& w = g.WorldState;
    const int kinds = std::min(w.StructureTypeCount, w.StarStructureAR.cols());
    int range = 0;
    for (int k = 0; k < kinds; ++k) {
        if (!w.StarStructureAR(star, k) || !w.StructureScoutingAR[k]) continue;
        range = std::max(range, scr_RaceScoutingRange(w, raceId, w.StructureIntelRangeAR[k],
                                                      w.StructureScoutingAR[k]));
    }
    return range;
}

}  // namespace

void playerIntelClear(Game& g) {
    obj_ServerController& s = g.ServerController;
    const int players = std::clamp(g.WorldState.PlayerCount, 0, kMaxHumanPlayers);
    const int stars = std::max(0, g.WorldState.StarCount);
    s.PlayerKnownStarAR.resize(players, stars, false);
    s.PlayerKnownConnectionsAR.resize(players, stars, false);
    s.PlayerCurrentIntelAR.resize(players, stars, false);
    s.PlayerGMIntelAR.assign(kMaxHumanPlayers, false);
}

void playerIntelEnsureSize(Game& g) {
    obj_ServerController& s = g.ServerController;
    const int players = std::clamp(g.WorldState.PlayerCount, 0, kMaxHumanPlayers);
    const int stars = std::max(0, g.WorldState.StarCount);
    s.PlayerKnownStarAR.growKeep(players, stars);
    s.PlayerKnownConnectionsAR.growKeep(players, stars);
    s.PlayerCurrentIntelAR.growKeep(players, stars);
    if (s.PlayerGMIntelAR.size() < static_cast<size_t>(kMaxHumanPlayers))
        s.PlayerGMIntelAR.resize(kMaxHumanPlayers, false);
}

Resumable<bool> scr_DiscoverStar(Game& g, int playerId, int star) {
    if (!validPlayer(g, playerId) || !validStar(g, star)) co_return false;
    playerIntelEnsureSize(g);
    discover(g, playerId - 1, star);
    g.global.SnapshotInputsVersion.bump();
    co_return true;
}

Resumable<bool> scr_UpdatePlayerIntel(Game& g) {
    obj_ServerController& s = g.ServerController;
    const obj_WorldState& w = g.WorldState;
    playerIntelEnsureSize(g);
    const int stars = w.StarCount;
    s.IntelVisitedAR.assign(stars, false);
    s.IntelQueueStarAR.assign(stars, 0);
    s.IntelQueueDepthAR.assign(stars, 0);
    const int players = std::min(w.PlayerCount, kMaxHumanPlayers);
    for (int p = 0; p < players; ++p) {
        co_await scr_ServerWorkBudget(g);
        const int playerId = p + 1;
        const int raceId = w.PlayerRaceIDAR[p];
        for (int t = 0; t < stars; ++t) s.PlayerCurrentIntelAR(p, t) = false;
        for (int star = 0; star < stars; ++star) {
            co_await scr_ServerWorkBudget(g);
            const bool owns = w.StarOwnerAR[star] == playerId;
            if (owns) co_await scr_DiscoverStar(g, playerId, star);
            int range = 0;
            if (w.StarUnitOwnerAR[star] == playerId) range = shipScoutingRange(g, star, raceId);
            if (owns) range = std::max(range, structureScoutingRange(g, star, raceId));
            if (range <= 0) continue;
            // Breadth-first over the routes up to `range` steps: every star reached is known
            // and seen; those short of the edge also get their routes known.
            std::fill(s.IntelVisitedAR.begin(), s.IntelVisitedAR.end(), false);
            int head = 0, tail = 0;
            s.IntelQueueStarAR[tail] = star;
            s.IntelQueueDepthAR[tail++] = 0;
            s.IntelVisitedAR[star] = true;
            while (head < tail) {
                const int at = s.IntelQueueStarAR[head];
                const int depth = s.IntelQueueDepthAR[head++];
                s.PlayerKnownStarAR(p, at) = true;
                s.PlayerCurrentIntelAR(p, at) = true;
                if (depth >= range) continue;
                co_await scr_DiscoverStar(g, playerId, at);
                const int n = neighbourCount(w, at);
                for (int j = 0; j < n; ++j) {
                    const int o = w.ConnectionAR[at][j];
                    if (o < 0 || o >= stars || s.IntelVisitedAR[o]) continue;
                    s.IntelVisitedAR[o] = true;
                    s.IntelQueueStarAR[tail] = o;
                    s.IntelQueueDepthAR[tail++] = depth + 1;
                }
            }
        }
    }
    // What the seats' snapshots show has changed.
    g.global.SnapshotInputsVersion.bump();
    co_return true;
}

int scr_PlayerStarVisibility(const Game& g, int playerId, int star) {
    if (!validPlayer(g, playerId) || !validStar(g, star)) return kStarOutOfView;
    const obj_ServerController& s = g.ServerController;
    const obj_WorldState& w = g.WorldState;
    const int p = playerId - 1;
    if (p < static_cast<int>(s.PlayerGMIntelAR.size()) && s.PlayerGMIntelAR[p]) return kStarSeenNow;
    if (w.StarOwnerAR[star] == playerId || w.StarUnitOwnerAR[star] == playerId) return kStarSeenNow;
    if (s.PlayerCurrentIntelAR.get(p, star, false)) return kStarSeenNow;
    if (s.PlayerKnownStarAR.get(p, star, false)) return kStarKnown;
    return kStarOutOfView;
}

bool scr_GrantGMIntel(Game& g, int playerId, IntelGrantOrigin origin) {
    obj_ServerController& s = g.ServerController;
    if (s.NetworkMode != 1 || s.SessionPhase != 1) return false;
    if (origin != IntelGrantOrigin::HostLocal) return false;
    if (!s.DevelopmentMode && !g.global.TestToolsAvailable) return false;
    if (!validPlayer(g, playerId)) return false;
    playerIntelEnsureSize(g);
    const int p = playerId - 1;
    s.PlayerGMIntelAR[p] = true;
    for (int star = 0; star < g.WorldState.StarCount; ++star) {
        s.PlayerKnownStarAR(p, star) = true;
        s.PlayerKnownConnectionsAR(p, star) = true;
        s.PlayerCurrentIntelAR(p, star) = true;
    }
    g.global.SnapshotInputsVersion.bump();
    return true;
}

Resumable<bool> scr_CaptureRoundIntel(Game& g) {
    obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    const obj_ServerController& s = g.ServerController;
    const int players = std::clamp(w.PlayerCount, 0, kMaxHumanPlayers);
    const int stars = std::max(0, w.StarCount);
    const int shipTypes = w.StarShipCountAR.cols();
    const int structures = w.StarStructureAR.cols();
    playerIntelEnsureSize(g);

    c.RoundIntelTurn = w.TurnNumber;
    c.RoundIntelCreditsAR.assign(players, 0);
    c.RoundIntelScrapAR.assign(players, 0);
    c.RoundIntelRaceIDAR.assign(players, 0);
    c.RoundIntelEraAR.assign(players, 0);
    c.RoundIntelKnownAR.resize(players, stars, false);
    c.RoundIntelConnectionsAR.resize(players, stars, false);
    c.RoundIntelVisibleAR.resize(players, stars, false);
    c.RoundIntelCombatReportAR.resize(players, stars, std::string());
    const bool reportsOn = w.NPCCombatIntelVersion == 1;

    for (int p = 0; p < players; ++p) {
        co_await scr_ServerWorkBudget(g);
        c.RoundIntelCreditsAR[p] = w.PlayerCreditsAR[p];
        c.RoundIntelScrapAR[p] = w.PlayerScrapAR[p];
        c.RoundIntelRaceIDAR[p] = w.PlayerRaceIDAR[p];
        c.RoundIntelEraAR[p] = w.PlayerEraAR[p];
        const bool npc = !playerIsHuman(g, p + 1);
        for (int star = 0; star < stars; ++star) {
            c.RoundIntelKnownAR(p, star) = s.PlayerKnownStarAR(p, star);
            c.RoundIntelConnectionsAR(p, star) = s.PlayerKnownConnectionsAR(p, star);
            c.RoundIntelVisibleAR(p, star) =
                scr_PlayerStarVisibility(g, p + 1, star) == kStarSeenNow;
            std::string& report = c.RoundIntelCombatReportAR(p, star);
            report.clear();
            if (!reportsOn || !npc || !w.NPCCombatIntelTextAR.inRange(p, star)) continue;
            const std::string& text = w.NPCCombatIntelTextAR(p, star);
            if (!text.empty() &&
                scr_NPCCombatIntelEligible(g, text, p + 1, star + 1, c.RoundIntelTurn))
                report = text;
        }
    }

    c.RoundIntelStarOwnerAR.assign(stars, 0);
    c.RoundIntelStarUnitsAR.assign(stars, 0);
    c.RoundIntelUnitOwnerAR.assign(stars, 0);
    c.RoundIntelShipTypeIDAR.assign(stars, 0);
    c.RoundIntelShipCountAR.resize(stars, shipTypes, 0);
    c.RoundIntelStructureAR.resize(stars, structures, false);
    c.RoundIntelStructurePendingAR.resize(stars, structures, false);
    c.RoundIntelStructurePendingOwnerAR.resize(stars, structures, 0);
    for (int star = 0; star < stars; ++star) {
        co_await scr_ServerWorkBudget(g);
        c.RoundIntelStarOwnerAR[star] = w.StarOwnerAR[star];
        c.RoundIntelStarUnitsAR[star] = w.StarUnitsAR[star];
        c.RoundIntelUnitOwnerAR[star] = w.StarUnitOwnerAR[star];
        c.RoundIntelShipTypeIDAR[star] = w.StarShipTypeIDAR[star];
        for (int t = 0; t < shipTypes; ++t)
            c.RoundIntelShipCountAR(star, t) = w.StarShipCountAR(star, t);
        for (int k = 0; k < structures; ++k) {
            c.RoundIntelStructureAR(star, k) = w.StarStructureAR(star, k);
            c.RoundIntelStructurePendingAR(star, k) = w.StarStructurePendingAR.get(star, k, false);
            c.RoundIntelStructurePendingOwnerAR(star, k) =
                w.StarStructurePendingOwnerAR.get(star, k, 0);
        }
    }
    co_return true;
}
