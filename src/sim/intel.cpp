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

// Player ids run from 1 while the intel rows run from 0, hence the playerId - 1 in the callers.
bool validPlayer(const Game& g, int playerId) {
    return playerId >= 1 && playerId <= g.WorldState.PlayerCount && playerId <= kMaxHumanPlayers;
}

bool validStar(const Game& g, int star) {
    return star >= 0 && star < g.WorldState.StarCount;
}

// Takes the smaller of the stated count and the entries held, and 0 for a star outside either
// array, so callers may index the star's connections below the result without a further check.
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
    // Neighbours become known as stars, but their own routes stay hidden until they are discovered
    // themselves.
    for (int j = 0; j < n; ++j) {
        const int o = w.ConnectionAR[star][j];
        if (o >= 0 && o < w.StarCount) setFlag(s.PlayerKnownStarAR, p, o);
    }
}

// Makes a star and its routes known to player row `p` in `t`, and its neighbours known.
void discoverIn(PlayerIntelTable& t, const IntelScoutingView& v, int p, int star) {
    setFlag(t.PlayerKnownStarAR, p, star);
    setFlag(t.PlayerKnownConnectionsAR, p, star);
    for (const int o : v.routes[size_t(star)])
        if (o >= 0 && o < v.stars) setFlag(t.PlayerKnownStarAR, p, o);
}

}  // namespace

void playerIntelClear(Game& g) {
    obj_ServerController& s = g.ServerController;
    const int players = std::clamp(g.WorldState.PlayerCount, 0, kMaxHumanPlayers);
    const int stars = std::max(0, g.WorldState.StarCount);
    // Grid::resize drops all values, so knowledge, routes and current sight are lost here;
    // playerIntelEnsureSize is the one to call when they must survive. The GM flags get
    // kMaxHumanPlayers entries whatever the player count.
    s.PlayerKnownStarAR.resize(players, stars, false);
    s.PlayerKnownConnectionsAR.resize(players, stars, false);
    s.PlayerCurrentIntelAR.resize(players, stars, false);
    s.PlayerGMIntelAR.assign(kMaxHumanPlayers, false);
}

void playerIntelEnsureSize(Game& g) {
    obj_ServerController& s = g.ServerController;
    const int players = std::clamp(g.WorldState.PlayerCount, 0, kMaxHumanPlayers);
    const int stars = std::max(0, g.WorldState.StarCount);
    // growKeep neither shrinks a grid nor changes an existing cell, so calling this again changes
    // nothing, and new cells start false.
    s.PlayerKnownStarAR.growKeep(players, stars);
    s.PlayerKnownConnectionsAR.growKeep(players, stars);
    s.PlayerCurrentIntelAR.growKeep(players, stars);
    if (s.PlayerGMIntelAR.size() < static_cast<size_t>(kMaxHumanPlayers))
        s.PlayerGMIntelAR.resize(kMaxHumanPlayers, false);
}

// Gives knowledge, not sight: PlayerCurrentIntelAR is untouched, so the star reads as kStarKnown
// unless something else shows it. The version is bumped and true returned even if the star was
// known already.
Resumable<bool> scr_DiscoverStar(Game& g, int playerId, int star) {
    if (!validPlayer(g, playerId) || !validStar(g, star)) co_return false;
    playerIntelEnsureSize(g);
    discover(g, playerId - 1, star);
    g.global.SnapshotInputsVersion.bump();
    co_return true;
}

void IntelScoutingView::resize(int playerCount, int starCount) {
    players = std::max(0, playerCount);
    stars = std::max(0, starCount);
    // Zero is neutral in these arrays: owner 0 matches no player id and range 0 scouts nothing.
    for (std::vector<int>* v : {&owner, &unitOwner, &shipRange, &structureRange})
        v->assign(size_t(stars), 0);
    routes.assign(size_t(stars), {});
}

// Rebuilds each player's current sight from nothing but only adds to known stars and routes. Table
// t must already hold v.players rows and v.stars columns, since the direct cell writes don't grow
// it. The visited and queue arrays in t are shared scratch and the work can suspend between stars,
// so two recounts must not run on one table at once, and a sight row is complete only at the end.
Resumable<bool> intelRecount(Game& g, const IntelScoutingView& v, PlayerIntelTable& t) {
    const int stars = v.stars;
    t.IntelVisitedAR.assign(size_t(stars), false);
    t.IntelQueueStarAR.assign(size_t(stars), 0);
    t.IntelQueueDepthAR.assign(size_t(stars), 0);
    for (int p = 0; p < v.players; ++p) {
        co_await scr_ServerWorkBudget(g);
        const int playerId = p + 1;
        for (int k = 0; k < stars; ++k) t.PlayerCurrentIntelAR(p, k) = false;
        for (int star = 0; star < stars; ++star) {
            co_await scr_ServerWorkBudget(g);
            const bool owns = v.owner[size_t(star)] == playerId;
            // Ownership alone reveals the star and its neighbours but sets no current sight;
            // scr_PlayerStarVisibility tests ownership itself.
            if (owns) discoverIn(t, v, p, star);
            // Ships scout for the units' owner and structures for the star's owner, who may
            // differ. When both are the same player the larger range counts, so 1 and 3 give 3.
            int range = 0;
            if (v.unitOwner[size_t(star)] == playerId) range = v.shipRange[size_t(star)];
            if (owns) range = std::max(range, v.structureRange[size_t(star)]);
            if (range <= 0) continue;
            // Breadth-first over the routes up to `range` steps: every star reached is known
            // and seen; those short of the edge also get their routes known.
            std::fill(t.IntelVisitedAR.begin(), t.IntelVisitedAR.end(), false);
            int head = 0, tail = 0;
            // A star is marked visited when it is queued, so it enters once and a queue with one
            // entry per star can't overflow.
            t.IntelQueueStarAR[size_t(tail)] = star;
            t.IntelQueueDepthAR[size_t(tail++)] = 0;
            t.IntelVisitedAR[size_t(star)] = true;
            while (head < tail) {
                const int at = t.IntelQueueStarAR[size_t(head)];
                const int depth = t.IntelQueueDepthAR[size_t(head++)];
                t.PlayerKnownStarAR(p, at) = true;
                t.PlayerCurrentIntelAR(p, at) = true;
                // On a chain A-B-C with range 1, A is expanded and B is seen at the edge, while C
                // stays unseen and B's routes are not revealed; range 2 also shows C.
                if (depth >= range) continue;
                discoverIn(t, v, p, at);
                for (const int o : v.routes[size_t(at)]) {
                    if (o < 0 || o >= stars || t.IntelVisitedAR[size_t(o)]) continue;
                    t.IntelVisitedAR[size_t(o)] = true;
                    t.IntelQueueStarAR[size_t(tail)] = o;
                    t.IntelQueueDepthAR[size_t(tail++)] = depth + 1;
                }
            }
        }
    }
    co_return true;
}

Resumable<bool> scr_UpdatePlayerIntel(Game& g) {
    obj_ServerController& s = g.ServerController;
    const obj_WorldState& w = g.WorldState;
    playerIntelEnsureSize(g);
    // The view lives in this frame for as long as the recount runs.
    IntelScoutingView view;
    view.resize(std::min(w.PlayerCount, kMaxHumanPlayers), w.StarCount);
    const int types = std::min(w.ShipTypeCount, w.StarShipCountAR.cols());
    const int kinds = std::min(w.StructureTypeCount, w.StarStructureAR.cols());
    for (int star = 0; star < view.stars; ++star) {
        co_await scr_ServerWorkBudget(g);
        const size_t i = size_t(star);
        const int owner = w.StarOwnerAR[i], unitOwner = w.StarUnitOwnerAR[i];
        view.owner[i] = owner;
        view.unitOwner[i] = unitOwner;
        // A span copies nothing: the rows of ConnectionAR must not be resized or replaced until
        // the recount, which may suspend, is over.
        if (const int n = neighbourCount(w, star); n > 0)
            view.routes[i] = std::span<const int>(w.ConnectionAR[i].data(), size_t(n));
        // The id check also guards the PlayerRaceIDAR index; stars whose units belong to an id
        // outside the view keep ship range 0.
        if (unitOwner >= 1 && unitOwner <= view.players) {
            view.shipRange[i] =
                intelShipScoutingRange(w, w.PlayerRaceIDAR[size_t(unitOwner - 1)], types,
                                       [&](int t) { return w.StarShipCountAR(star, t); });
        }
        if (owner >= 1 && owner <= view.players) {
            view.structureRange[i] = intelStructureScoutingRange(
                w, w.PlayerRaceIDAR[size_t(owner - 1)], kinds,
                [&](int k) { return bool(w.StarStructureAR(star, k)); });
        }
    }
    co_await intelRecount(g, view, s);
    // What the seats' snapshots show has changed.
    g.global.SnapshotInputsVersion.bump();
    co_return true;
}

// The first matching test decides. Ownership is read from the world, so a star taken since the
// last recount is seen at once. Missing grid cells read as false, which lets this work on grids
// not yet grown.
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

bool scr_GrantGMIntel(Game& g, int playerId) {
    obj_ServerController& s = g.ServerController;
    if (s.NetworkMode != 1 || s.SessionPhase != 1) return false;
    if (!validPlayer(g, playerId)) return false;
    playerIntelEnsureSize(g);
    const int p = playerId - 1;
    // The flag is what lasts: a later recount clears the row of current sight, yet
    // scr_PlayerStarVisibility still answers kStarSeenNow from the flag. The known stars and
    // routes filled below stay, because the recount doesn't clear those.
    s.PlayerGMIntelAR[p] = true;
    for (int star = 0; star < g.WorldState.StarCount; ++star) {
        s.PlayerKnownStarAR(p, star) = true;
        s.PlayerKnownConnectionsAR(p, star) = true;
        s.PlayerCurrentIntelAR(p, star) = true;
    }
    g.global.SnapshotInputsVersion.bump();
    return true;
}

// Copies world and intel as they stand, without a recount, so any update of sight has to come
// first. The copying can suspend between players and stars; world changes made meanwhile would mix
// two states in one capture.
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
            // Uses the full visibility test rather than the sight grid, so an owned star with
            // scouting range 0, which that grid may lack, still counts as visible.
            c.RoundIntelVisibleAR(p, star) =
                scr_PlayerStarVisibility(g, p + 1, star) == kStarSeenNow;
            std::string& report = c.RoundIntelCombatReportAR(p, star);
            report.clear();
            // Players that are human get no report. The eligibility test takes ids from 1, so
            // player row 0 and star 4 are passed as 1 and 5.
            if (!reportsOn || !npc || !w.NPCCombatIntelTextAR.inRange(p, star)) continue;
            const std::string& text = w.NPCCombatIntelTextAR(p, star);
            if (!text.empty() &&
                scr_NPCCombatIntelEligible(g, text, p + 1, star + 1, c.RoundIntelTurn))
                report = text;
        }
    }

    // From here on the arrays describe every star regardless of who sees it; RoundIntelVisibleAR
    // and the other grids above carry what each player knows.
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
            // Read with a fallback, so where the pending grids are smaller than the structure grid
            // the capture holds nothing pending and owner 0.
            c.RoundIntelStructurePendingAR(star, k) = w.StarStructurePendingAR.get(star, k, false);
            c.RoundIntelStructurePendingOwnerAR(star, k) =
                w.StarStructurePendingOwnerAR.get(star, k, 0);
        }
    }
    co_return true;
}
