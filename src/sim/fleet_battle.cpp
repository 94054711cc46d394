/*
 * Resolves one battle at a star, from the arriving and stationed fleets to survivors, replay text
 * and salvage. scr_ResolveFleetCombat sizes the BattleState arrays shared through
 * g.SimulationController, plays a first-strike round and then ordinary rounds until a side is gone
 * or the cap is reached. Hit points are kept in one pool per ship type, and unit counts are
 * derived from it. In a round shipVolleys only collects hits; damageStep then spends them through
 * a shared damage view, so both sides fire before either loses anything. Setup has to come first,
 * because the later steps index the arrays it sizes.
 */
#include "sim/fleet_battle.h"

#include <algorithm>
#include <string>

#include "game.h"
#include "sim/combat_deck.h"
#include "sim/combat_replay_recorder.h"
#include "sim/first_strike.h"
#include "sim/fleet_damage.h"
#include "sim/price.h"
#include "sim/rule_tables.h"
#include "sim/ship_stats.h"

namespace {

// Rounds up, so a damaged unit still counts: a pool of 25 at 10 hit points a unit gives (25 - 1) /
// 10 + 1 = 3, and a pool of 20 gives 2. A unit value at or below 0 is taken as 1 to keep the
// division defined.
int unitsOf(int pool, int unitHP) {
    const int u = unitHP > 0 ? unitHP : 1;
    return pool > 0 ? (pool - 1) / u + 1 : 0;
}

bool isPlayer(const obj_WorldState& w, int id) {
    return id >= 1 && id <= w.PlayerCount;
}

int raceOf(const obj_WorldState& w, int id) {
    return isPlayer(w, id) ? w.PlayerRaceIDAR[static_cast<size_t>(id - 1)] : 0;
}

// Clears as well as sizes: assign overwrites every element, so counters and flags from an earlier
// battle are gone even when the number of rows is unchanged.
void fitTo(std::vector<int>& v, size_t n) {
    v.assign(n, 0);
}

int attackerUnits(const BattleState& b) {
    int total = 0;
    for (size_t s = 0; s < b.CombatAttackerFleetHPAR.size(); ++s)
        total += unitsOf(b.CombatAttackerFleetHPAR[s], b.CombatAttackerUnitHPAR[s]);
    return total;
}

// Ships plus every structure whose pool is above 0.
int defenderUnits(const BattleState& b) {
    int total = 0;
    for (size_t s = 0; s < b.CombatDefenderFleetHPAR.size(); ++s)
        total += unitsOf(b.CombatDefenderFleetHPAR[s], b.CombatDefenderUnitHPAR[s]);
    for (int pool : b.CombatDefenderStructureHPAR)
        if (pool > 0) ++total;
    return total;
}

bool attackerAlive(const BattleState& b) {
    return std::any_of(b.CombatAttackerFleetHPAR.begin(), b.CombatAttackerFleetHPAR.end(),
                       [](int p) { return p > 0; });
}

// Structures keep the defence alive after its last ship falls. One without hit points starts with
// an empty pool and so does not prolong the battle.
bool defenderAlive(const BattleState& b) {
    auto positive = [](int p) { return p > 0; };
    return std::any_of(b.CombatDefenderFleetHPAR.begin(), b.CombatDefenderFleetHPAR.end(),
                       positive) ||
           std::any_of(b.CombatDefenderStructureHPAR.begin(), b.CombatDefenderStructureHPAR.end(),
                       positive);
}

// The letter comes first, each field follows a bar and a semicolon closes the record: 'X' with the
// single field 3 becomes X|3;
std::string joinRecord(char letter, std::initializer_list<long long> fields) {
    std::string r(1, letter);
    for (long long f : fields) {
        r += '|';
        r += std::to_string(f);
    }
    r += ';';
    return r;
}

// The volley summary's record of one round: eight fields, no letter.
std::string summaryRecord(std::initializer_list<long long> fields) {
    std::string r;
    for (long long f : fields) {
        if (!r.empty()) r += '|';
        r += std::to_string(f);
    }
    r += ';';
    return r;
}

// Side 0 is the attacker and 1 the defender; kind 0 is a ship type and 1 a structure; type is the
// row. It has to run before each volley, because scr_CombatVolley gets no shooter among its
// arguments and the previous one would stay set.
void setShooter(obj_SimulationController& sc, int side, int kind, int type) {
    sc.CombatReplayShooterSide = side;
    sc.CombatReplayShooterKind = kind;
    sc.CombatReplayShooterType = type;
}

// Both sides' facts that stay fixed through one battle.
struct BattleSides {
    int attacker = 0;
    // Stays 0 when the star's owner is not a player; race 0 and era 1 are used for it then.
    int defender = 0;
    int star = 0;
    bool attackerCripples = false;
    bool defenderCripples = false;
    std::vector<double> attackerCost;
    std::vector<double> defenderCost;
};

// Loads the target side into the damage view, deals the firing side's hits and copies the
// pools back.
Resumable<bool> damageStep(Game& g, const BattleSides& sides, int targetSide, int hits,
                           bool revealedOnly) {
    // The damage functions are not passed a fleet, so the target is handed over in the Fleet
    // fields. These are copies, and only the hit point pools are copied back; a change to the
    // view's unit values or revealed flags would not reach the side's own arrays.
    obj_SimulationController& sc = g.SimulationController;
    const bool defender = targetSide == 1;
    sc.FleetHPAR = defender ? sc.CombatDefenderFleetHPAR : sc.CombatAttackerFleetHPAR;
    sc.FleetUnitHPAR = defender ? sc.CombatDefenderUnitHPAR : sc.CombatAttackerUnitHPAR;
    sc.FleetRevealedAR = defender ? sc.CombatDefenderRevealedAR : sc.CombatAttackerRevealedAR;
    if (defender) {
        sc.FleetStructureHPAR = sc.CombatDefenderStructureHPAR;
        sc.FleetStructureRevealedAR = sc.CombatDefenderStructureRevealedAR;
    } else {
        // An attacker has no structures here. Without the clearing, those of the defender would
        // remain in the view from the step before.
        sc.FleetStructureHPAR.clear();
        sc.FleetStructureRevealedAR.clear();
    }
    sc.DamageIncludesStructures = defender;
    sc.CombatReplayDamageSide = targetSide;
    sc.FleetOwnerID = defender ? sides.defender : sides.attacker;
    sc.FleetDamageCostAR = defender ? sides.defenderCost : sides.attackerCost;
    sc.FleetDamageCostOwner = sc.FleetOwnerID;
    sc.DamageRevealedOnly = revealedOnly;

    // The crippling rule follows the side that fires, not the one that is hit: with targetSide 1
    // the attacker fires, so attackerCripples decides.
    const int firingSide = 1 - targetSide;
    const bool cripples = firingSide == 0 ? sides.attackerCripples : sides.defenderCripples;
    if (cripples)
        co_await scr_ApplyCombatVolleyDamage(g, hits, firingSide);
    else
        co_await scr_ApplyFleetDamage(g, hits);
    sc.DamageRevealedOnly = false;

    if (defender) {
        sc.CombatDefenderFleetHPAR = sc.FleetHPAR;
        sc.CombatDefenderStructureHPAR = sc.FleetStructureHPAR;
    } else {
        sc.CombatAttackerFleetHPAR = sc.FleetHPAR;
    }
    co_return true;
}

// A counter of 2 drops to 1, so the type still misses the next round; a counter of 1 drops to 0,
// which also clears the disabled flag and lets it fire again. Entries at 0 are passed over, so
// they never turn negative.
void countDown(std::vector<int>& skip, std::vector<int>& disabled) {
    for (size_t i = 0; i < skip.size(); ++i) {
        if (skip[i] <= 0) continue;
        if (--skip[i] == 0 && i < disabled.size()) disabled[i] = 0;
    }
}

void traceRoundEnd(Game& g) {
    const obj_SimulationController& sc = g.SimulationController;
    if (!sc.CombatTraceEnabled) return;
    const obj_WorldState& w = g.WorldState;
    // The damage fields are named after the side that suffers, so the attackers' output is read
    // from CombatDefenderDamage.
    combatTraceLine(g, "  Damage dealt by attackers: " + std::to_string(sc.CombatDefenderDamage));
    combatTraceLine(g, "  Damage dealt by defenders: " + std::to_string(sc.CombatAttackerDamage));
    combatTraceLine(g, "  Ships after damage:");
    for (size_t s = 0; s < sc.CombatAttackerFleetStartAR.size(); ++s) {
        if (sc.CombatAttackerFleetStartAR[s] <= 0 && sc.CombatDefenderFleetStartAR[s] <= 0)
            continue;
        const int a = unitsOf(sc.CombatAttackerFleetHPAR[s], sc.CombatAttackerUnitHPAR[s]);
        const int d = unitsOf(sc.CombatDefenderFleetHPAR[s], sc.CombatDefenderUnitHPAR[s]);
        const int aLost = std::max(0, sc.CombatRoundAttackerStartAR[s] - a);
        const int dLost = std::max(0, sc.CombatRoundDefenderStartAR[s] - d);
        combatTraceLine(g, "    " + w.ShipCodeAR[s] + " attacker " + std::to_string(a) +
                               " (destroyed " + std::to_string(aLost) + "), defender " +
                               std::to_string(d) + " (destroyed " + std::to_string(dLost) + ")");
    }
}

// One side's ships firing their volleys (side 0 attacks, 1 defends); returns the hits and adds
// to the side's shot count. In the first-strike round only types with a first strike fire, with
// the units alive now; in an ordinary round every type not skipping fires with the units it had
// at the round's start. `fired` (may be null) is set when any volley fired.
Resumable<int> shipVolleys(Game& g, int side, bool firstStrikeRound, int owner, int opponent,
                           int star, bool* fresh, int* shots, bool* fired) {
    obj_SimulationController& sc = g.SimulationController;
    BattleState& b = sc;
    const obj_WorldState& w = g.WorldState;
    const bool attacker = side == 0;
    const std::vector<int>& pool = attacker ? b.CombatAttackerFleetHPAR : b.CombatDefenderFleetHPAR;
    const std::vector<int>& unitHP = attacker ? b.CombatAttackerUnitHPAR : b.CombatDefenderUnitHPAR;
    const std::vector<int>& roundStart =
        attacker ? b.CombatRoundAttackerStartAR : b.CombatRoundDefenderStartAR;
    const std::vector<int>& skip =
        attacker ? b.CombatAttackerSkipThisRoundAR : b.CombatDefenderSkipThisRoundAR;
    const std::vector<int>& value = attacker ? b.CombatAttackerAttackAR : b.CombatDefenderDefenseAR;
    const std::vector<int>& card = attacker ? b.CombatAttackerCARDAR : b.CombatDefenderCARDAR;
    const char* label = firstStrikeRound
                            ? (attacker ? "First strike attacker" : "First strike defender")
                            : (attacker ? "Attacker" : "Defender");
    // Hits are only summed here and not taken from a pool, so a type's volley is not weakened by
    // hits collected earlier in the same round.
    int hits = 0;
    for (size_t s = 0; s < pool.size(); ++s) {
        co_await scr_ServerWorkBudget(g);
        const int row = static_cast<int>(s);
        // The round-start arrays are still zero from the setup when the first-strike round runs,
        // since ordinaryRound is what fills them. That round therefore counts units from the
        // pools.
        const int units = firstStrikeRound ? unitsOf(pool[s], unitHP[s]) : roundStart[s];
        if (units <= 0) continue;
        if (firstStrikeRound ? !scr_CombatShipHasFirstStrike(g, row, owner, opponent, star)
                             : skip[s] != 0)
            continue;
        setShooter(sc, side, 0, row);
        sc.CombatTraceSide = label;
        sc.CombatTraceShipCode = w.ShipCodeAR[s];
        // The flag is true only for a side's first volley of the round, and types passed over
        // above do not use it up. The caller hands the defender's flag on to the structure
        // volleys, so its ships and structures share one fresh volley.
        const VolleyResult volley = co_await scr_CombatVolley(g, units, value[s], card[s], *fresh);
        hits += volley.hits;
        *fresh = false;
        *shots += volley.shots;
        if (fired) *fired = true;
    }
    co_return hits;
}

// Both sides' fleets and the defender's structures at the battle's start: every per-type
// array sized and filled, with the cost of damage to each side. The structures' full hit
// points go to `structureHP`.
void setUpBattle(Game& g, BattleSides& sides, std::vector<int>& structureHP) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& sc = g.SimulationController;
    BattleState& b = sc;
    const int star = sides.star, attackerId = sides.attacker;
    const size_t S = static_cast<size_t>(std::max(0, w.ShipTypeCount));
    const size_t T = static_cast<size_t>(std::max(0, w.StructureTypeCount));
    const int owner = w.StarOwnerAR[static_cast<size_t>(star)];
    sides.defender = isPlayer(w, owner) ? owner : 0;
    const int defender = sides.defender;
    const int defenderEra = defender ? w.PlayerEraAR[static_cast<size_t>(defender - 1)] : 1;
    sides.attackerCripples = raceOf(w, attackerId) == kCripplingRaceID;
    sides.defenderCripples = raceOf(w, defender) == kCripplingRaceID;
    // scr_CombatShipHasFirstStrike reads both flags, so values left by an earlier interdimensional
    // battle would otherwise hand out first strikes in this one.
    b.CombatInterdimensionalHasValidTarget = false;
    b.CombatInterdimensionalDefenderFirstStrike = false;

    // Later loops index these arrays side by side with one row number and do not check their
    // sizes, so all of them need the same length.
    for (std::vector<int>* v : {&b.CombatAttackerFleetStartAR,    &b.CombatDefenderFleetStartAR,
                                &b.CombatAttackerUnitHPAR,        &b.CombatDefenderUnitHPAR,
                                &b.CombatAttackerFleetHPAR,       &b.CombatDefenderFleetHPAR,
                                &b.CombatAttackerAttackAR,        &b.CombatDefenderDefenseAR,
                                &b.CombatAttackerCARDAR,          &b.CombatDefenderCARDAR,
                                &b.CombatAttackerRevealedAR,      &b.CombatDefenderRevealedAR,
                                &b.CombatAttackerDisabledAR,      &b.CombatDefenderDisabledAR,
                                &b.CombatAttackerSkipVolleyAR,    &b.CombatDefenderSkipVolleyAR,
                                &b.CombatAttackerSkipThisRoundAR, &b.CombatDefenderSkipThisRoundAR,
                                &b.CombatRoundAttackerStartAR,    &b.CombatRoundDefenderStartAR,
                                &b.CombatAttackerFleetLeftAR,     &b.CombatDefenderFleetLeftAR})
        fitTo(*v, S);
    for (std::vector<int>* v :
         {&b.CombatDefenderStructureStartAR, &b.CombatDefenderStructureHPAR,
          &b.CombatDefenderStructureRevealedAR, &b.CombatDefenderStructureDisabledAR,
          &b.CombatDefenderStructureSkipVolleyAR, &b.CombatDefenderStructureSkipThisRoundAR,
          &b.CombatDefenderStructureLeftAR})
        fitTo(*v, T);
    sides.attackerCost.assign(S, 0);
    sides.defenderCost.assign(S, 0);

    for (size_t s = 0; s < S; ++s) {
        const int row = static_cast<int>(s);
        b.CombatAttackerFleetStartAR[s] = std::max(0, sc.CombatIncomingAR.get(star, row, 0));
        b.CombatDefenderFleetStartAR[s] = std::max(0, w.StarShipCountAR.get(star, row, 0));
        // Each side's five stats at once: one design and race lookup a side, not three.
        const ShipDesign attackerStats = worldShipStats(g, attackerId, row);
        const ShipDesign defenderStats = worldShipStats(g, defender, row);
        // At least 1, which keeps a ship with a zero hit point stat in play: 4 such ships get a
        // pool of 4, while a pool of 0 would read as no ships.
        b.CombatAttackerUnitHPAR[s] = std::max(1, attackerStats[ShipStatID::HP]);
        b.CombatDefenderUnitHPAR[s] = std::max(1, defenderStats[ShipStatID::HP]);
        // For example, 6 ships of 20 hit points give a pool of 120; after 50 damage the 70 left
        // count as 4 ships.
        b.CombatAttackerFleetHPAR[s] =
            b.CombatAttackerFleetStartAR[s] * b.CombatAttackerUnitHPAR[s];
        b.CombatDefenderFleetHPAR[s] =
            b.CombatDefenderFleetStartAR[s] * b.CombatDefenderUnitHPAR[s];
        b.CombatAttackerAttackAR[s] = attackerStats[ShipStatID::ATK];
        b.CombatDefenderDefenseAR[s] = defenderStats[ShipStatID::DEF];
        b.CombatAttackerCARDAR[s] = attackerStats[ShipStatID::CARD];
        b.CombatDefenderCARDAR[s] = defenderStats[ShipStatID::CARD];
        // The two calls swap owner and enemy, and with them the observers: the star's owner
        // watches with its stationed ships and structures, an attacking player with the arriving
        // fleet.
        b.CombatAttackerRevealedAR[s] =
            scr_CombatShipStartsRevealed(g, row, attackerId, defender, star) ? 1 : 0;
        b.CombatDefenderRevealedAR[s] =
            scr_CombatShipStartsRevealed(g, row, defender, attackerId, star) ? 1 : 0;
        sides.attackerCost[s] = scr_WorldShipDamageCost(g, attackerId, row);
        sides.defenderCost[s] = scr_WorldShipDamageCost(g, defender, row);
    }
    // Full values per structure row, kept apart from the pools for the end of the battle. A 0
    // marks a structure that fire cannot bring down, which endBattle has to tell from one that was
    // destroyed.
    structureHP.assign(T, 0);
    for (size_t t = 0; t < T; ++t) {
        const int row = static_cast<int>(t);
        structureHP[t] = std::max(0, scr_StructureHP(g, row, defenderEra));
        b.CombatDefenderStructureStartAR[t] = w.StarStructureAR.get(star, row, false) ? 1 : 0;
        b.CombatDefenderStructureHPAR[t] = b.CombatDefenderStructureStartAR[t] * structureHP[t];
        b.CombatDefenderStructureRevealedAR[t] =
            scr_CombatStructureStartsRevealed(g, row, defender, attackerId, star) ? 1 : 0;
    }
}

// The replay's opening: its metadata and every unit present at the start.
void beginBattleReplay(Game& g, const BattleSides& sides) {
    const obj_WorldState& w = g.WorldState;
    obj_SimulationController& sc = g.SimulationController;
    BattleState& b = sc;
    const size_t S = static_cast<size_t>(std::max(0, w.ShipTypeCount));
    const size_t T = static_cast<size_t>(std::max(0, w.StructureTypeCount));
    b.CombatRoundCount = 0;
    combatReplayBegin(sc);
    scr_CombatReplayMetadata(g, sides.attacker, sides.defender);
    for (size_t s = 0; s < S; ++s) {
        const long long era = w.ShipEraAR[s];
        const long long type = static_cast<long long>(s);
        if (b.CombatAttackerFleetStartAR[s] > 0)
            combatReplayAppendUnitRecord(sc,
                                         joinRecord('A', {type, b.CombatAttackerFleetStartAR[s],
                                                          b.CombatAttackerRevealedAR[s], era}),
                                         b.CombatAttackerFleetStartAR[s]);
        if (b.CombatDefenderFleetStartAR[s] > 0)
            combatReplayAppendUnitRecord(sc,
                                         joinRecord('D', {type, b.CombatDefenderFleetStartAR[s],
                                                          b.CombatDefenderRevealedAR[s], era}),
                                         b.CombatDefenderFleetStartAR[s]);
    }
    for (size_t t = 0; t < T; ++t) {
        const long long type = static_cast<long long>(t);
        if (b.CombatDefenderStructureHPAR[t] > 0)
            combatReplayAppendUnitRecord(
                sc, joinRecord('B', {type, b.CombatDefenderStructureRevealedAR[t]}), 1);
        else if (b.CombatDefenderStructureStartAR[t] > 0)
            combatReplayAppendUnitRecord(
                sc, joinRecord('I', {type, b.CombatDefenderStructureRevealedAR[t]}), 1);
    }
}

// The first-strike round: only what strikes first fires; a round only when anything did.
// `sides` is the caller's, alive while this runs.
Resumable<void> firstStrikeRound(Game& g, const BattleSides& sides) {
    const obj_WorldState& w = g.WorldState;
    obj_SimulationController& sc = g.SimulationController;
    BattleState& b = sc;
    const int star = sides.star, attackerId = sides.attacker, defender = sides.defender;
    const size_t T = static_cast<size_t>(std::max(0, w.StructureTypeCount));
    // The round is opened before it is known whether anything fires. When nothing does, the
    // function leaves without a flush, and the first ordinary round clears and begins again.
    combatClearRoundShots(g);
    combatReplayBeginRound(sc);
    const int startA = attackerUnits(b);
    const int startD = defenderUnits(b);
    bool fired = false;
    bool attackerFresh = true;
    bool defenderFresh = true;
    int aHits = 0, dHits = 0, aShots = 0, dShots = 0;
    // Both sides' first strikers fire before the damage steps below, so a hidden ship on one side
    // cannot silence one on the other. Side 0's hits are those landed on the defender.
    aHits += co_await shipVolleys(g, 0, true, attackerId, defender, star, &attackerFresh, &aShots,
                                  &fired);
    dHits += co_await shipVolleys(g, 1, true, defender, attackerId, star, &defenderFresh, &dShots,
                                  &fired);
    for (size_t t = 0; t < T; ++t) {
        co_await scr_ServerWorkBudget(g);
        const int row = static_cast<int>(t);
        if (b.CombatDefenderStructureHPAR[t] <= 0 ||
            !scr_CombatStructureHasFirstStrike(g, row, defender, attackerId, star))
            continue;
        setShooter(sc, 1, 1, row);
        sc.CombatTraceSide = "First strike defender";
        sc.CombatTraceShipCode = w.StructureCodeAR[t];
        const VolleyResult volley = co_await scr_CombatVolley(g, 1, w.StructureDefenseAR[t],
                                                              w.StructureCARDAR[t], defenderFresh);
        dHits += volley.hits;
        defenderFresh = false;
        dShots += volley.shots;
        fired = true;
    }
    // Leaves the round count at 0, so the first ordinary round is round 1. After a real first
    // strike the count is 1, ordinary rounds start at 2, and one round of kCombatRoundCap is used
    // up.
    if (!fired) co_return;
    b.CombatRoundCount = 1;
    b.CombatFirstStrikeOccurred = true;
    b.CombatFirstStrikeDamageToDefender = aHits;
    b.CombatFirstStrikeDamageToAttacker = dHits;
    co_await damageStep(g, sides, 1, aHits, true);
    co_await damageStep(g, sides, 0, dHits, true);
    co_await scr_CombatReplayFlushRound(g, 1, 1);
    // The fields are round, attacker shots and hits, defender shots and hits, attacker and
    // defender units lost, and 1 for a first-strike round. Losses can be read only after the
    // damage steps: 10 units before and 7 after give 3.
    sc.CombatReplayText +=
        summaryRecord({1, aShots, aHits, dShots, dHits, std::max(0, startA - attackerUnits(b)),
                       std::max(0, startD - defenderUnits(b)), 1});
}

// An ordinary round: every volley fires from the units present at the round's start, and both
// damage steps follow all volleys. `sides` is the caller's, alive while this runs.
Resumable<void> ordinaryRound(Game& g, const BattleSides& sides, int round) {
    const obj_WorldState& w = g.WorldState;
    obj_SimulationController& sc = g.SimulationController;
    BattleState& b = sc;
    const int star = sides.star, attackerId = sides.attacker, defender = sides.defender;
    const size_t S = static_cast<size_t>(std::max(0, w.ShipTypeCount));
    const size_t T = static_cast<size_t>(std::max(0, w.StructureTypeCount));
    b.CombatDefenderDamage = 0;
    b.CombatAttackerDamage = 0;
    // Skip flags and unit counts are frozen before any volley, and shipVolleys reads these copies.
    // A type that enters the round with a skip counter of 2 sits out this round and the next.
    for (size_t s = 0; s < S; ++s) {
        b.CombatAttackerSkipThisRoundAR[s] = b.CombatAttackerSkipVolleyAR[s] > 0 ? 1 : 0;
        b.CombatDefenderSkipThisRoundAR[s] = b.CombatDefenderSkipVolleyAR[s] > 0 ? 1 : 0;
        b.CombatRoundAttackerStartAR[s] =
            unitsOf(b.CombatAttackerFleetHPAR[s], b.CombatAttackerUnitHPAR[s]);
        b.CombatRoundDefenderStartAR[s] =
            unitsOf(b.CombatDefenderFleetHPAR[s], b.CombatDefenderUnitHPAR[s]);
    }
    for (size_t t = 0; t < T; ++t)
        b.CombatDefenderStructureSkipThisRoundAR[t] =
            b.CombatDefenderStructureSkipVolleyAR[t] > 0 ? 1 : 0;
    combatClearRoundShots(g);
    combatReplayBeginRound(sc);
    const int startA = attackerUnits(b);
    const int startD = defenderUnits(b);
    if (sc.CombatTraceEnabled) {
        combatTraceLine(g, "");
        combatTraceLine(g, "ROUND " + std::to_string(round));
    }

    bool attackerFresh = true;
    bool defenderFresh = true;
    int aShots = 0, dShots = 0;
    b.CombatDefenderDamage += co_await shipVolleys(g, 0, false, attackerId, defender, star,
                                                   &attackerFresh, &aShots, nullptr);
    b.CombatAttackerDamage += co_await shipVolleys(g, 1, false, defender, attackerId, star,
                                                   &defenderFresh, &dShots, nullptr);
    for (size_t t = 0; t < T; ++t) {
        co_await scr_ServerWorkBudget(g);
        // To fire here a structure needs a pool, a positive defence value and a positive card
        // value. One that is passed over leaves the fresh volley to the next.
        if (b.CombatDefenderStructureHPAR[t] <= 0 || w.StructureDefenseAR[t] <= 0 ||
            w.StructureCARDAR[t] <= 0 || b.CombatDefenderStructureSkipThisRoundAR[t])
            continue;
        setShooter(sc, 1, 1, static_cast<int>(t));
        sc.CombatTraceSide = "Defender";
        sc.CombatTraceShipCode = w.StructureCodeAR[t];
        const VolleyResult volley = co_await scr_CombatVolley(g, 1, w.StructureDefenseAR[t],
                                                              w.StructureCARDAR[t], defenderFresh);
        b.CombatAttackerDamage += volley.hits;
        defenderFresh = false;
        dShots += volley.shots;
    }

    // Damage waits until all volleys are in, so units that die this round have still fired, and a
    // battle can end with both sides destroyed.
    co_await damageStep(g, sides, 1, b.CombatDefenderDamage, false);
    co_await damageStep(g, sides, 0, b.CombatAttackerDamage, false);
    co_await scr_CombatReplayFlushRound(g, round, 0);
    // The counters fall after the damage steps, so one raised to 2 during them would cost the type
    // just the next round.
    countDown(b.CombatAttackerSkipVolleyAR, b.CombatAttackerDisabledAR);
    countDown(b.CombatDefenderSkipVolleyAR, b.CombatDefenderDisabledAR);
    countDown(b.CombatDefenderStructureSkipVolleyAR, b.CombatDefenderStructureDisabledAR);
    sc.CombatReplayText += summaryRecord(
        {round, aShots, b.CombatDefenderDamage, dShots, b.CombatAttackerDamage,
         std::max(0, startA - attackerUnits(b)), std::max(0, startD - defenderUnits(b)), 0});
    traceRoundEnd(g);
}

// What is left of both sides, the structures standing afterwards on the star, and a lost
// shipyard's event record.
void endBattle(Game& g, const BattleSides& sides, const std::vector<int>& structureHP) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& sc = g.SimulationController;
    BattleState& b = sc;
    const size_t S = static_cast<size_t>(std::max(0, w.ShipTypeCount));
    const size_t T = static_cast<size_t>(std::max(0, w.StructureTypeCount));
    b.CombatAttackerSurvivors = 0;
    b.CombatDefenderSurvivors = 0;
    for (size_t s = 0; s < S; ++s) {
        // A damaged ship survives whole: a pool of 1 at 20 hit points a unit leaves one ship, and
        // its damage does not show in the count.
        b.CombatAttackerFleetLeftAR[s] =
            unitsOf(b.CombatAttackerFleetHPAR[s], b.CombatAttackerUnitHPAR[s]);
        b.CombatDefenderFleetLeftAR[s] =
            unitsOf(b.CombatDefenderFleetHPAR[s], b.CombatDefenderUnitHPAR[s]);
        b.CombatAttackerSurvivors += b.CombatAttackerFleetLeftAR[s];
        b.CombatDefenderSurvivors += b.CombatDefenderFleetLeftAR[s];
    }
    for (size_t t = 0; t < T; ++t) {
        // Structures with hit points have their place on the star rewritten; an absent one has an
        // empty pool and is written as absent again. Those left standing count as survivors, so an
        // attacker who kills every ship but not them is no winner in oweSalvage.
        if (structureHP[t] > 0) {
            const bool left = b.CombatDefenderStructureHPAR[t] > 0;
            b.CombatDefenderStructureLeftAR[t] = left ? 1 : 0;
            w.StarStructureAR(sides.star, static_cast<int>(t)) = left;
            if (left) ++b.CombatDefenderSurvivors;
        } else {
            // Without hit points a structure is reported as it began and not counted as a
            // survivor, so it alone cannot deny the attacker a win.
            b.CombatDefenderStructureLeftAR[t] = b.CombatDefenderStructureStartAR[t];
        }
    }
    for (size_t t = 0; t < T; ++t) {
        // A present SY without hit points is reported lost as soon as one attacking ship survives,
        // even if defenders do too. This has to follow the loop above, which sets its left flag to
        // the start flag.
        if (b.CombatDefenderStructureStartAR[t] > 0 && structureHP[t] <= 0 &&
            w.StructureCodeAR[t] == "SY" && b.CombatAttackerSurvivors > 0) {
            b.CombatDefenderStructureLeftAR[t] = 0;
            combatReplayAppendEventRecord(sc, joinRecord('X', {static_cast<long long>(t)}));
        }
    }
}

// Salvage: every hit point destroyed on either side, the winner's own included, half of it
// owed to a salvaging winner.
void oweSalvage(Game& g, const BattleSides& sides, const std::vector<int>& structureHP) {
    obj_WorldState& w = g.WorldState;
    const BattleState& b = g.SimulationController;
    const size_t S = static_cast<size_t>(std::max(0, w.ShipTypeCount));
    const size_t T = static_cast<size_t>(std::max(0, w.StructureTypeCount));
    long long destroyedHP = 0;
    for (size_t s = 0; s < S; ++s) {
        // Ships count by whole units lost, so damage to a survivor adds nothing: 3 lost ships of
        // 20 hit points add 60. Widening before the multiplication keeps a large product out of
        // int range trouble.
        destroyedHP += static_cast<long long>(std::max(
                           0, b.CombatAttackerFleetStartAR[s] - b.CombatAttackerFleetLeftAR[s])) *
                       b.CombatAttackerUnitHPAR[s];
        destroyedHP += static_cast<long long>(std::max(
                           0, b.CombatDefenderFleetStartAR[s] - b.CombatDefenderFleetLeftAR[s])) *
                       b.CombatDefenderUnitHPAR[s];
    }
    // Reads the left flags, so endBattle must have run. A lost SY adds 0, as it has no hit points.
    for (size_t t = 0; t < T; ++t)
        if (b.CombatDefenderStructureStartAR[t] > 0 && !b.CombatDefenderStructureLeftAR[t])
            destroyedHP += structureHP[t];
    // Stays 0 when both sides still have units at the round cap or when both are gone, and no
    // salvage is owed then. A defender who is not a player is 0 as well and fails the player test.
    int winner = 0;
    if (b.CombatAttackerSurvivors > 0 && b.CombatDefenderSurvivors == 0) winner = sides.attacker;
    if (b.CombatDefenderSurvivors > 0 && b.CombatAttackerSurvivors == 0) winner = sides.defender;
    if (isPlayer(w, winner) && raceOf(w, winner) == kSalvageRaceID && destroyedHP > 0) {
        int& owed = w.PendingScrapOwedAR[static_cast<size_t>(winner - 1)];
        // Added to what is already owed. Dividing as a double keeps the half of an odd total: 25
        // reaches priceCeilInt as 12.5.
        owed += priceCeilInt(static_cast<double>(destroyedHP) / 2.0);
    }
}

}  // namespace

Resumable<int> scr_ResolveFleetCombat(Game& g, int star, int attackerId) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& sc = g.SimulationController;
    BattleState& b = sc;
    // A star outside the range returns before the setup, so the survivor counts and the replay
    // text are reset but the per-type arrays are left alone.
    if (star < 0 || star >= w.StarCount) {
        b.CombatAttackerSurvivors = 0;
        b.CombatDefenderSurvivors = 0;
        sc.CombatReplayText.clear();
        co_return 0;
    }
    BattleSides sides;
    sides.star = star;
    sides.attacker = attackerId;
    std::vector<int> structureHP;
    setUpBattle(g, sides, structureHP);
    beginBattleReplay(g, sides);
    b.CombatFirstStrikeOccurred = false;
    b.CombatFirstStrikeDamageToDefender = 0;
    b.CombatFirstStrikeDamageToAttacker = 0;
    b.CombatDefenderDamage = 0;
    b.CombatAttackerDamage = 0;
    // The A records above keep the flags from before an interdimensional reveal.
    if (sc.CombatInterdimensionalAttack) combatDecideInterdimensionalTarget(g);

    // Follows the interdimensional decision above, because the first-strike tests read the two
    // flags it sets.
    co_await firstStrikeRound(g, sides);
    // The first strike may already have finished a side, and an undefended star has none to begin
    // with; no ordinary round is played then. Reaching the cap with both sides alive ends the
    // battle undecided.
    while (attackerAlive(b) && defenderAlive(b) && b.CombatRoundCount < kCombatRoundCap) {
        co_await scr_ServerWorkBudget(g);
        co_await ordinaryRound(g, sides, ++b.CombatRoundCount);
    }
    // endBattle fills the left counts that oweSalvage subtracts from the start counts, so the two
    // cannot be swapped. Ship losses stay in those arrays; endBattle writes only the structures
    // back to the star.
    endBattle(g, sides, structureHP);
    oweSalvage(g, sides, structureHP);
    combatReplayFinish(sc);
    co_return b.CombatAttackerSurvivors;
}
