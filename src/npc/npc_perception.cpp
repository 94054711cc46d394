// NPC perception: fog-respecting view of one seat from the round intel capture.
#include "npc/npc_perception.h"

#include <algorithm>

#include "game.h"
#include "npc/npc_combat_intel.h"
#include "npc/npc_purchase_rules.h"
#include "npc/npc_threat.h"
#include "sim/npc_ship_catalog.h"
#include "sim/race_traits.h"
#include "sim/ship_stats.h"

namespace {

// Every capture array must cover the world's seats, stars and rule rows, or nothing is read.
bool captureCovers(const obj_SimulationController& c, const obj_WorldState& w, int players) {
    // Arrays per seat may be longer than the player count, since rows past the last seat are not
    // read. The check runs before the view is sized or filled, so a refused capture leaves the
    // previous arrays in place.
    const size_t p = static_cast<size_t>(players);
    const size_t n = static_cast<size_t>(w.StarCount);
    const int stars = w.StarCount;
    for (size_t size : {c.RoundIntelCreditsAR.size(), c.RoundIntelScrapAR.size(),
                        c.RoundIntelRaceIDAR.size(), c.RoundIntelEraAR.size()})
        if (size < p) return false;
    // Star counts must match exactly: a capture of 40 stars is refused by a world of 41 and
    // equally by one of 39, because its indexes belong to another galaxy.
    for (size_t size : {c.RoundIntelStarOwnerAR.size(), c.RoundIntelUnitOwnerAR.size()})
        if (size != n) return false;
    for (const Grid<bool>* grid :
         {&c.RoundIntelKnownAR, &c.RoundIntelConnectionsAR, &c.RoundIntelVisibleAR})
        if (grid->rows() < players || grid->cols() != stars) return false;
    if (c.RoundIntelCombatReportAR.rows() < players || c.RoundIntelCombatReportAR.cols() != stars)
        return false;
    // Extra rule columns are harmless, as the loops stop at the world's type counts.
    if (c.RoundIntelShipCountAR.rows() != stars || c.RoundIntelShipCountAR.cols() < w.ShipTypeCount)
        return false;
    for (const Grid<bool>* grid : {&c.RoundIntelStructureAR, &c.RoundIntelStructurePendingAR})
        if (grid->rows() != stars || grid->cols() < w.StructureTypeCount) return false;
    return c.RoundIntelStructurePendingOwnerAR.rows() == stars &&
           c.RoundIntelStructurePendingOwnerAR.cols() >= w.StructureTypeCount &&
           static_cast<int>(w.ConnectionAR.size()) >= stars &&
           static_cast<int>(w.ConnectionCountAR.size()) >= stars;
}

// Sizes every per-star field of the view; a grid keeps its storage when its shape is unchanged.
void sizeView(obj_SimulationController& c, int stars, int types, int structures) {
    // Resizing a vector keeps its old entries, so sizing does not clear the view. The passes of
    // scr_NPCCapturePerception and resetStar have to overwrite what the last seat left behind.
    const size_t n = static_cast<size_t>(stars);
    c.NPCKnownAR.resize(n);
    c.NPCIntelAR.resize(n);
    c.NPCConnectionsKnownAR.resize(n);
    c.NPCFreshIntelAR.resize(n);
    c.NPCObservedRaceAR.resize(n);
    c.NPCFreshRaceAR.resize(n);
    c.NPCFreshSelfAR.resize(n);
    c.NPCCombatTargetKnownAR.resize(n);
    c.NPCReportTextAR.resize(n);
    c.NPCReportStatusAR.resize(n);
    c.NPCReportRoundAR.resize(n);
    c.NPCReportSequenceAR.resize(n);
    c.NPCOwnerAR.resize(n);
    c.NPCUnitOwnerAR.resize(n);
    c.NPCStructureDefenseAR.resize(n);
    c.NPCCombatEntitiesAR.resize(n);
    c.NPCLinkCountAR.resize(n);
    c.NPCLinksAR.resize(n);
    c.NPCProbeRequiredAR.resize(n);
    c.NPCProjectedCapturedAR.resize(n);
    c.NPCHomeDistanceAR.resize(n);
    c.NPCDistanceAR.resize(n);
    c.NPCQueueAR.resize(n);
    for (Grid<int>* grid : {&c.NPCShipCountAR, &c.NPCMovementAR, &c.NPCAttackStatAR,
                            &c.NPCDefenseStatAR, &c.NPCCARDStatAR})
        if (grid->rows() != stars || grid->cols() != types) grid->resize(stars, types, 0);
    for (Grid<bool>* grid : {&c.NPCCustomEstimatedAR, &c.NPCFreshShipKnownAR})
        if (grid->rows() != stars || grid->cols() != types) grid->resize(stars, types, false);
    for (Grid<bool>* grid :
         {&c.NPCStructureAR, &c.NPCStructurePendingAR, &c.NPCFreshStructureKnownAR})
        if (grid->rows() != stars || grid->cols() != structures)
            grid->resize(stars, structures, false);
    if (c.NPCStructurePowerAR.rows() != stars || c.NPCStructurePowerAR.cols() != structures)
        c.NPCStructurePowerAR.resize(stars, structures, 0);
}

// Puts a star into the state "nothing known". An owner of -1 means unknown, which differs from 0,
// nobody. It must run before perceiveSeenStar, which skips absent ships and hidden structures and
// relies on their cells being cleared already.
void resetStar(obj_SimulationController& c, int s, int types, int structures) {
    c.NPCOwnerAR[s] = -1;
    c.NPCUnitOwnerAR[s] = -1;
    c.NPCStructureDefenseAR[s] = 0;
    c.NPCCombatEntitiesAR[s] = 0;
    for (int k = 0; k < structures; ++k) {
        c.NPCStructureAR(s, k) = false;
        c.NPCStructurePendingAR(s, k) = false;
        c.NPCFreshStructureKnownAR(s, k) = false;
        c.NPCStructurePowerAR(s, k) = 0;
    }
    for (int t = 0; t < types; ++t) {
        c.NPCShipCountAR(s, t) = 0;
        c.NPCMovementAR(s, t) = 0;
        c.NPCAttackStatAR(s, t) = 0;
        c.NPCDefenseStatAR(s, t) = 0;
        c.NPCCARDStatAR(s, t) = 0;
        c.NPCCustomEstimatedAR(s, t) = false;
        c.NPCFreshShipKnownAR(s, t) = false;
    }
}

// A route of a known star is in the view when its other end is known too and the routes of
// either end are known.
void collectLinks(obj_SimulationController& c, const obj_WorldState& w, int s) {
    // Reads the known and route flags of the star at the other end as well, so those flags must be
    // set for the whole galaxy before the first call. Clearing first drops the links of the
    // previous view.
    std::vector<int>& links = c.NPCLinksAR[s];
    links.clear();
    if (c.NPCKnownAR[s]) {
        const std::vector<int>& world = w.ConnectionAR[s];
        // The smaller of the stated count and the real list length is used, so a count that is too
        // high cannot run past the list.
        const int n = std::min<int>(w.ConnectionCountAR[s], static_cast<int>(world.size()));
        for (int j = 0; j < n; ++j) {
            const int o = world[j];
            if (o < 0 || o >= w.StarCount || !c.NPCKnownAR[o]) continue;
            if (c.NPCConnectionsKnownAR[s] || c.NPCConnectionsKnownAR[o]) links.push_back(o);
        }
    }
    c.NPCLinkCountAR[s] = static_cast<int>(links.size());
}

// Facts that stay the same for the whole capture, worked out once so that the model names are not
// compared again for each star.
struct SeatFacts {
    int playerId = 0;
    int players = 0;
    std::vector<bool> customModel;  // per ship row: model "CS"
};

// What sight shows of a star seen this round: owner, fleet (hidden for low-profile fleets of
// others) and structures (hidden types and low-profile structures only on the seat's own).
void perceiveSeenStar(const Game& g, obj_SimulationController& c, const SeatFacts& f, int s) {
    const obj_WorldState& w = g.WorldState;
    const int P = f.playerId;
    const int owner = c.RoundIntelStarOwnerAR[s];
    const int u = c.RoundIntelUnitOwnerAR[s];
    c.NPCOwnerAR[s] = owner;
    c.NPCUnitOwnerAR[s] = u;
    const bool unitSeat = u >= 1 && u <= f.players;
    const int fleetRace = unitSeat ? c.RoundIntelRaceIDAR[u - 1] : 0;
    // A fleet owner outside the seats gets row -1, which leaves out the race bonuses below.
    const int fleetRow = unitSeat ? scr_RaceIndexFromID(g, fleetRace) : -1;
    const bool ownerSeat = owner >= 1 && owner <= f.players;
    // An owned star whose owner is not a seat gets race 0. An unowned star keeps the race 0 set by
    // the first pass.
    if (owner > 0) {
        c.NPCObservedRaceAR[s] = ownerSeat ? c.RoundIntelRaceIDAR[owner - 1] : 0;
        c.NPCFreshRaceAR[s] = c.NPCObservedRaceAR[s];
        c.NPCFreshSelfAR[s] = owner == P;
    }
    const bool own = owner == P;
    const bool ownerLowProfile = raceTraits(c.NPCObservedRaceAR[s]).shipsLowProfile;
    // Sight alone does not make such a star a known combat target. A report that is applied
    // afterwards sets the flag again.
    if (!own && ownerLowProfile) c.NPCCombatTargetKnownAR[s] = false;

    const bool fleetHidden = u != P && raceTraits(fleetRace).shipsLowProfile;
    const bool npcFleet = unitSeat && !playerIsHuman(g, u);
    const bool catalogFleet = npcFleet && w.NPCCustomShipCatalogVersion == 1;
    int entities = 0;
    for (int t = 0; t < c.NPCShipTypeCount; ++t) {
        // Marks the count as settled even when it is 0, so that an older report cannot put ships
        // back on a star seen to be empty. With a low-profile owner the flag stays false and the
        // report may fill the cell.
        c.NPCFreshShipKnownAR(s, t) = own || !ownerLowProfile;
        const int count = fleetHidden ? 0 : c.RoundIntelShipCountAR(s, t);
        if (count <= 0) continue;
        c.NPCShipCountAR(s, t) = count;
        entities += count;
        int mov = w.ShipMovementAR[t], atk = w.ShipAttackAR[t];
        int def = w.ShipDefenseAR[t], card = w.ShipCARDAR[t];
        // Custom rows of an NPC fleet take their numbers from the catalog draft for its race and
        // the row's era. If there is no draft, the world's row values stand.
        if (catalogFleet && f.customModel[t]) {
            if (auto d = scr_NPCCustomShipCandidateDraft(fleetRace, w.ShipEraAR[t])) {
                mov = (*d)[ShipStatID::MOV];
                def = (*d)[ShipStatID::DEF];
                atk = (*d)[ShipStatID::ATK];
                card = (*d)[ShipStatID::CARD];
            }
        }
        // For a human fleet the real custom design is not looked up. The world's row values are
        // used and the cell is marked as an estimate.
        if (unitSeat && !npcFleet && f.customModel[t]) c.NPCCustomEstimatedAR(s, t) = true;
        // The bonuses go on top of either source: a movement of 3 with a race bonus of 1 is stored
        // as 4.
        if (fleetRow >= 0) {
            mov += w.RaceMovementBonusAR[fleetRow];
            atk += w.RaceAttackBonusAR[fleetRow];
            def += w.RaceDefenseBonusAR[fleetRow];
            card += w.RaceCARDBonusAR[fleetRow];
        }
        c.NPCMovementAR(s, t) = mov;
        c.NPCAttackStatAR(s, t) = atk;
        c.NPCDefenseStatAR(s, t) = def;
        c.NPCCARDStatAR(s, t) = card;
    }
    // A hidden fleet must look like no fleet. Its counts were left at 0 above, and a remaining
    // owner id would give it away.
    if (fleetHidden) c.NPCUnitOwnerAR[s] = 0;

    // Without an owning seat, era 1 and race 0 stand in for the structure rules below.
    const int era = ownerSeat ? c.RoundIntelEraAR[owner - 1] : 1;
    const int race = ownerSeat ? c.RoundIntelRaceIDAR[owner - 1] : 0;
    const bool structuresHidden = !own && raceStructuresLowProfile(race, era);
    for (int k = 0; k < w.StructureTypeCount && !structuresHidden; ++k) {
        // A hidden type is skipped before its known flag is set. It therefore counts as unknown
        // rather than absent, and a report can still supply it.
        if (!own && w.StructureHiddenAR[k]) continue;
        c.NPCFreshStructureKnownAR(s, k) = true;
        const bool standing = c.RoundIntelStructureAR(s, k);
        c.NPCStructureAR(s, k) = standing;
        // Construction is shown on the seat's own stars alone, and there only when this seat is
        // the one building.
        if (own)
            c.NPCStructurePendingAR(s, k) = c.RoundIntelStructurePendingAR(s, k) &&
                                            c.RoundIntelStructurePendingOwnerAR(s, k) == P;
        // A structure without hit points stays visible as standing but adds no entity and no
        // power. One with CARD 4 and defense 5 adds one entity and 4 * 5 = 20 to the star's
        // defense.
        if (!standing || scr_StructureHP(g, k, era) <= 0) continue;
        ++entities;
        c.NPCStructurePowerAR(s, k) = w.StructureCARDAR[k] * w.StructureDefenseAR[k];
        c.NPCStructureDefenseAR[s] += c.NPCStructurePowerAR(s, k);
    }
    c.NPCCombatEntitiesAR[s] = entities;
}

}  // namespace

// Works in passes over the galaxy: flags first, then links and sight, then reports, then probe
// marks, and last the distances from home. The passes can pause at each co_await, so
// NPCSnapshotReady is lowered at the start and raised again when everything is in place; other
// code must not read the view in between.
Resumable<bool> scr_NPCCapturePerception(Game& g, int playerId) {
    obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    c.NPCSnapshotReady = false;
    c.NPCTrialCaptureStar = -1;
    npcReachMemoEnd(g);  // a new view: nothing searched in the last one holds
    c.NPCPlayerID = playerId;
    const int players = std::clamp(w.PlayerCount, 0, kMaxHumanPlayers);
    // Capture rows count from 0 and player ids from 1, so id 0 becomes -1 and is refused here.
    const int v = playerId - 1;
    if (v < 0 || v >= players || playerIsHuman(g, playerId) || !captureCovers(c, w, players))
        co_return false;

    const int stars = w.StarCount;
    const int types = w.ShipTypeCount;
    const int structures = w.StructureTypeCount;
    c.NPCSnapshotTurn = w.TurnNumber;
    c.NPCStarCount = stars;
    c.NPCShipTypeCount = types;
    c.NPCBudget = c.RoundIntelCreditsAR[v];
    c.NPCEra = c.RoundIntelEraAR[v];
    const int raceId = c.RoundIntelRaceIDAR[v];
    c.NPCRaceIndex = scr_RaceIndexFromID(g, raceId);
    // Scrap counts for race id 2 alone; a seat of another race plans with 0 whatever the capture
    // holds.
    c.NPCScrapBudget = raceId == 2 ? c.RoundIntelScrapAR[v] : 0;
    c.NPCPlannedScrap = c.NPCScrapBudget;
    sizeView(c, stars, types, structures);

    // This pass has to finish for the whole galaxy before links are collected, because a link
    // depends on the flags of both its ends.
    for (int s = 0; s < stars; ++s) {
        co_await scr_ServerWorkBudget(g);
        const bool seen = c.RoundIntelVisibleAR(v, s);
        c.NPCProjectedCapturedAR[s] = false;
        c.NPCIntelAR[s] = seen;
        c.NPCConnectionsKnownAR[s] = c.RoundIntelConnectionsAR(v, s);
        c.NPCFreshIntelAR[s] = seen;
        c.NPCObservedRaceAR[s] = 0;
        c.NPCFreshRaceAR[s] = 0;
        c.NPCFreshSelfAR[s] = false;
        c.NPCCombatTargetKnownAR[s] = seen;
        c.NPCReportTextAR[s] = c.RoundIntelCombatReportAR(v, s);
        c.NPCReportStatusAR[s] = "NONE";
        c.NPCReportRoundAR[s] = 0;
        c.NPCReportSequenceAR[s] = 0;
        // A report makes its star known even if it is later found ineligible, since this test asks
        // only whether there is text.
        c.NPCKnownAR[s] = c.RoundIntelKnownAR(v, s) || seen || !c.NPCReportTextAR[s].empty();
    }

    SeatFacts facts;
    facts.playerId = playerId;
    facts.players = players;
    facts.customModel.resize(static_cast<size_t>(types));
    for (int t = 0; t < types; ++t) facts.customModel[t] = w.ShipModelAR[t] == "CS";
    for (int s = 0; s < stars; ++s) {
        co_await scr_ServerWorkBudget(g);
        resetStar(c, s, types, structures);
        collectLinks(c, w, s);
        if (c.NPCIntelAR[s]) perceiveSeenStar(g, c, facts, s);
    }

    // Reports come after sight because they fill just the cells sight left open, and before the
    // next pass because they can change the owner and race it reads.
    co_await scr_NPCCombatIntelApply(g);

    for (int s = 0; s < stars; ++s) {
        co_await scr_ServerWorkBudget(g);
        const int owner = c.NPCOwnerAR[s];
        // An unknown owner is -1 and fails the test, so a star without owner information asks for
        // no probe.
        c.NPCProbeRequiredAR[s] = c.NPCKnownAR[s] && owner > 0 && owner != playerId &&
                                  raceTraits(c.NPCObservedRaceAR[s]).shipsLowProfile;
        c.NPCHomeDistanceAR[s] = -1;
        c.NPCDistanceAR[s] = -1;
    }

    const std::vector<int>& homes = g.ServerController.NPCOriginalHomeStarAR;
    const int home = v < static_cast<int>(homes.size()) ? homes[v] : -1;
    c.NPCHomeStar = home >= 0 && home < stars ? home : -1;
    if (c.NPCHomeStar >= 0) {
        // Hops from the home star, crossing only routes whose both ends' routes are known;
        // it runs from the home star even when the seat has lost it.
        int head = 0, tail = 0;
        // A distance of -1 also serves as the mark for "not visited". As the distance is set when
        // a star is queued, a star enters the queue at most once and one slot per star is enough.
        c.NPCDistanceAR[c.NPCHomeStar] = 0;
        c.NPCQueueAR[tail++] = c.NPCHomeStar;
        while (head < tail) {
            co_await scr_ServerWorkBudget(g);
            const int at = c.NPCQueueAR[head++];
            // This can stop only the home star, as neighbors with unknown routes are not queued.
            // The search then ends with home at distance 0.
            if (!c.NPCConnectionsKnownAR[at]) continue;
            for (int o : c.NPCLinksAR[at]) {
                // With routes 5-8-9 and home star 5, star 8 gets distance 1 and star 9 gets 2. A
                // star reached a second time keeps its first distance, which is the shortest.
                if (c.NPCDistanceAR[o] >= 0 || !c.NPCConnectionsKnownAR[o]) continue;
                c.NPCDistanceAR[o] = c.NPCDistanceAR[at] + 1;
                c.NPCQueueAR[tail++] = o;
            }
        }
        // NPCHomeDistanceAR keeps the hops for stars the seat owns and leaves -1 elsewhere. A lost
        // home star therefore has distance 0 in NPCDistanceAR but -1 here.
        for (int i = 0; i < tail; ++i) {
            const int s = c.NPCQueueAR[i];
            if (c.NPCOwnerAR[s] == playerId) c.NPCHomeDistanceAR[s] = c.NPCDistanceAR[s];
        }
    }

    // The plan starts from what stands or is being built; a plan sets it up again itself.
    npcPlanStructuresBegin(g);
    c.NPCSnapshotReady = true;
    co_return true;
}
