/*
 * Decides, per ship or structure row, who fires in the first-strike round and whom the enemy sees
 * when a battle starts. The answers rest on the combat bit of the concealment mask and on the
 * observers present: arriving ships for an attacker, stationed ships and structures for the star's
 * owner. An interdimensional attack bends these rules. combatDecideInterdimensionalTarget reads
 * the revealed flags already stored and sets two flags that scr_CombatShipHasFirstStrike reads, so
 * it belongs between the two.
 */
#include "sim/first_strike.h"

#include "game.h"
#include "sim/concealment.h"
#include "sim/ship_stats.h"

namespace {

bool isPlayer(const obj_WorldState& w, int id) {
    return id >= 1 && id <= w.PlayerCount;
}

int raceOf(const obj_WorldState& w, int id) {
    return isPlayer(w, id) ? w.PlayerRaceIDAR[static_cast<size_t>(id - 1)] : 0;
}

// An id that is not a player counts as era 1.
int eraOf(const obj_WorldState& w, int id) {
    return isPlayer(w, id) ? w.PlayerEraAR[static_cast<size_t>(id - 1)] : 1;
}

bool interdimensionalAttacker(const Game& g, int ownerId) {
    const obj_SimulationController& sc = g.SimulationController;
    return sc.CombatInterdimensionalAttack && ownerId > 0 &&
           ownerId == sc.CombatInterdimensionalOwner;
}

// Whether any ship type of the fleet in `counts` (per ship row) detects a target of this era
// and mask for the observing player.
template <class CountOf>
bool fleetDetects(const obj_WorldState& w, int observerId, int targetEra, int mask,
                  CountOf countOf) {
    const int race = raceOf(w, observerId);
    for (int s = 0; s < w.ShipTypeCount; ++s) {
        // Types with no ships present cannot observe. A present type is tested at its own era, not
        // at its player's, and one success is enough.
        if (countOf(s) <= 0) continue;
        const bool scouts = scr_ShipHasScouting(w, race, s);
        if (scr_EntityIsDetected(w.ShipEraAR[static_cast<size_t>(s)], race, scouts, targetEra, mask,
                                 kConcealCombat, false))
            return true;
    }
    return false;
}

bool incomingFleetDetects(const Game& g, int observerId, int star, int targetEra, int mask) {
    const Grid<int>& incoming = g.SimulationController.CombatIncomingAR;
    return fleetDetects(g.WorldState, observerId, targetEra, mask,
                        [&](int s) { return incoming.get(star, s, 0); });
}

}  // namespace

bool scr_CombatShipHasFirstStrike(const Game& g, int shipRow, int ownerId, int enemyId, int star) {
    (void)enemyId;
    (void)star;
    const obj_SimulationController& sc = g.SimulationController;
    // The interdimensional attacker is settled first, by the valid-target flag alone, so the
    // defender flag below can never give it a first strike.
    if (interdimensionalAttacker(g, ownerId)) return sc.CombatInterdimensionalHasValidTarget;
    if (sc.CombatInterdimensionalDefenderFirstStrike) return true;
    return (scr_EntityConcealmentMask(g, kEntityShipType, shipRow, ownerId, 2) & kConcealCombat) !=
           0;
}

bool scr_CombatStructureHasFirstStrike(const Game& g, int structureRow, int ownerId, int enemyId,
                                       int star) {
    (void)enemyId;
    (void)star;
    return (scr_EntityConcealmentMask(g, kEntityStructure, structureRow, ownerId, 2) &
            kConcealCombat) != 0;
}

bool scr_CombatShipStartsRevealed(const Game& g, int shipRow, int ownerId, int enemyId, int star) {
    // Hidden at first whatever its mask would say; combatDecideInterdimensionalTarget may reveal
    // it later.
    if (interdimensionalAttacker(g, ownerId)) return false;
    const int mask = scr_EntityConcealmentMask(g, kEntityShipType, shipRow, ownerId, 2);
    // A low-profile ship has mask 1, and 1 & 4 is 0, so it is hidden on the map but revealed in
    // battle.
    if ((mask & kConcealCombat) == 0) return true;
    const obj_WorldState& w = g.WorldState;
    if (!isPlayer(w, enemyId)) return false;
    const int targetEra = w.ShipEraAR[static_cast<size_t>(shipRow)];

    const bool starInRange = star >= 0 && star < w.StarCount;
    if (starInRange && enemyId == w.StarOwnerAR[static_cast<size_t>(star)]) {
        // The enemy defends the star: its ships there and its standing structures observe.
        if (fleetDetects(w, enemyId, targetEra, mask,
                         [&](int s) { return w.StarShipCountAR.get(star, s, 0); }))
            return true;
        const int race = raceOf(w, enemyId);
        const int era = eraOf(w, enemyId);
        for (int t = 0; t < w.StructureTypeCount; ++t) {
            if (!w.StarStructureAR.get(star, t, false)) continue;
            const size_t r = static_cast<size_t>(t);
            // The Tachyon Defense Grid of a race-5 Star Base at era 5 sees every concealed ship.
            if (race == 5 && era >= 5 && w.StructureCodeAR[r] == "SB") return true;
            // Structures observe at their owner's era, while the ships above observe at the era of
            // their type.
            if (scr_EntityIsDetected(era, race, w.StructureScoutingAR[r], targetEra, mask,
                                     kConcealCombat, false))
                return true;
        }
        return false;
    }
    // The enemy attacks: its arriving fleet observes.
    return incomingFleetDetects(g, enemyId, star, targetEra, mask);
}

bool scr_CombatStructureStartsRevealed(const Game& g, int structureRow, int ownerId, int enemyId,
                                       int star) {
    const int mask = scr_EntityConcealmentMask(g, kEntityStructure, structureRow, ownerId, 2);
    if ((mask & kConcealCombat) == 0) return true;
    const obj_WorldState& w = g.WorldState;
    if (!isPlayer(w, enemyId)) return false;
    // Only an arriving fleet is asked, and the target's era is its owner's: against an owner at
    // era 3, most races would need a scouting ship type of era 4.
    return incomingFleetDetects(g, enemyId, star, eraOf(w, ownerId), mask);
}

void combatDecideInterdimensionalTarget(Game& g) {
    obj_SimulationController& sc = g.SimulationController;
    bool valid = false;
    // A type must be both present at the start and revealed to be a valid target; the search stops
    // at the first one.
    for (size_t s = 0; s < sc.CombatDefenderFleetStartAR.size() && !valid; ++s)
        valid = sc.CombatDefenderFleetStartAR[s] > 0 && sc.CombatDefenderRevealedAR[s];
    for (size_t t = 0; t < sc.CombatDefenderStructureStartAR.size() && !valid; ++t)
        valid = sc.CombatDefenderStructureStartAR[t] > 0 && sc.CombatDefenderStructureRevealedAR[t];
    sc.CombatInterdimensionalHasValidTarget = valid;
    // With a valid target the defender flag stays as setUpBattle cleared it.
    if (valid) return;
    sc.CombatInterdimensionalDefenderFirstStrike = true;
    for (size_t s = 0; s < sc.CombatAttackerFleetStartAR.size(); ++s)
        if (sc.CombatAttackerFleetStartAR[s] > 0) sc.CombatAttackerRevealedAR[s] = 1;
}
