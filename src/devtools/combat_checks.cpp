/*
 * Checks combat rules by running the real damage and battle routines on the live game's own state,
 * then putting that state back. A check opens a scope with a BattleSandbox, overwrites star or
 * fleet arrays with a small fixture, calls the simulation and reads the outcome before the scope
 * closes. The result goes to the order status and the debug log after the restore. Two of the
 * checks count passed cases, and the third fights a mixed battle and writes a text report of it.
 */
#include "devtools/combat_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game.h"
#include "platform/files.h"
#include "sim/first_strike.h"
#include "sim/fleet_battle.h"
#include "sim/fleet_damage.h"
#include "sim/world_state.h"
#include "text/text.h"

namespace {

// The checks that fight on this star first require StarCount to be above it, so a world without
// stars skips them.
constexpr int kTestStar = 0;

// Everything a test battle may change, put back whole afterwards: the simulation's workspace
// (deck and position included), the stars' fleets and structures, scrap owed, and the random
// sequence the deck shuffles from.
class BattleSandbox {
  public:
    // The members are full copies, not references, so the fixture can overwrite or resize the
    // originals freely. State that a new check changes outside these fields has to be added here
    // and in the destructor.
    explicit BattleSandbox(Game& g)
        : g_(g),
          sim_(g.SimulationController),
          owner_(g.WorldState.StarOwnerAR),
          units_(g.WorldState.StarUnitsAR),
          unitOwner_(g.WorldState.StarUnitOwnerAR),
          shipType_(g.WorldState.StarShipTypeIDAR),
          ships_(g.WorldState.StarShipCountAR),
          structures_(g.WorldState.StarStructureAR),
          pending_(g.WorldState.StarStructurePendingAR),
          pendingOwner_(g.WorldState.StarStructurePendingOwnerAR),
          owed_(g.WorldState.PendingScrapOwedAR),
          seed_(g.platform.random.seed()) {}
    // A copy would restore the same snapshot a second time, over whatever had happened in between.
    BattleSandbox(const BattleSandbox&) = delete;
    BattleSandbox& operator=(const BattleSandbox&) = delete;
    // Assigns into the existing objects, so references such as sc and w held by the caller stay
    // valid, but test results have to be read before this runs. The snapshot is moved out, which
    // is fine because it is used once.
    ~BattleSandbox() {
        obj_WorldState& w = g_.WorldState;
        g_.SimulationController = std::move(sim_);
        w.StarOwnerAR = std::move(owner_);
        w.StarUnitsAR = std::move(units_);
        w.StarUnitOwnerAR = std::move(unitOwner_);
        w.StarShipTypeIDAR = std::move(shipType_);
        w.StarShipCountAR = std::move(ships_);
        w.StarStructureAR = std::move(structures_);
        w.StarStructurePendingAR = std::move(pending_);
        w.StarStructurePendingOwnerAR = std::move(pendingOwner_);
        w.PendingScrapOwedAR = std::move(owed_);
        g_.platform.random.setSeed(seed_);
    }

  private:
    Game& g_;
    obj_SimulationController sim_;
    std::vector<int> owner_, units_, unitOwner_, shipType_;
    Grid<int> ships_;
    Grid<bool> structures_, pending_;
    Grid<int> pendingOwner_;
    std::vector<int> owed_;
    int64_t seed_;
};

// Takes the smaller of the declared count and the code array's length, so a loop up to it cannot
// run past ShipCodeAR.
int shipTypes(const Game& g) {
    return std::min(g.WorldState.ShipTypeCount, int(g.WorldState.ShipCodeAR.size()));
}
int structureTypes(const Game& g) {
    return std::min(g.WorldState.StructureTypeCount, int(g.WorldState.StructureCodeAR.size()));
}

// The test star's incoming fleet, sized for the world and cleared.
void clearIncoming(Game& g) {
    // The grid only grows here, and at least one column is kept so that column 0 exists even in a
    // world with no ship types. Clearing runs over the grid's full width, because columns beyond
    // the current types could still hold an older fleet.
    obj_SimulationController& sc = g.SimulationController;
    const int stars = g.WorldState.StarCount, types = std::max(1, shipTypes(g));
    if (sc.CombatIncomingAR.rows() < stars || sc.CombatIncomingAR.cols() < types)
        sc.CombatIncomingAR.resize(stars, types, 0);
    for (int t = 0; t < sc.CombatIncomingAR.cols(); ++t) sc.CombatIncomingAR(kTestStar, t) = 0;
}

void report(Game& g, const std::string& text) {
    g.ClientController.OrderStatus = text;
    g.platform.log().debug(text);
}

// The last structure row whose code is "AB", or -1.
int asteroidBase(const Game& g) {
    int found = -1;
    for (int t = 0; t < structureTypes(g); ++t)
        if (g.WorldState.StructureCodeAR[size_t(t)] == "AB") found = t;
    return found;
}

// Whole numbers print without decimals and others with two: 3 gives "3" and 2.5 gives "2.50". The
// 1e15 limit keeps the integer conversion in range and sends infinity to snprintf, which cuts very
// long output to the buffer.
std::string number(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(int64_t(v));
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

}  // namespace

// Six cases count towards the pass. Without an "AB" structure or a star none of them runs, and
// with fewer than two players the two battle cases are skipped, so the result is then at most 4/6
// and false.
bool scr_TestAsteroidBaseFirstStrike(Game& g) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& sc = g.SimulationController;
    const int ab = asteroidBase(g);
    const int types = shipTypes(g), structures = structureTypes(g);
    int passed = 0;
    if (ab >= 0 && w.StarCount > kTestStar) {
        BattleSandbox keep(g);
        clearIncoming(g);
        if (w.StructureHiddenAR[size_t(ab)] &&
            scr_CombatStructureHasFirstStrike(g, ab, 2, 1, kTestStar))
            ++passed;
        if (!scr_CombatStructureStartsRevealed(g, ab, 2, 1, kTestStar)) ++passed;

        // Ships get no hit points, which leaves the base as the only possible target of the damage
        // calls below.
        sc.FleetHPAR.assign(size_t(types), 0);
        sc.FleetUnitHPAR.assign(size_t(types), 1);
        sc.FleetRevealedAR.assign(size_t(types), 1);
        sc.FleetStructureHPAR.assign(size_t(structures), 0);
        sc.FleetStructureRevealedAR.assign(size_t(structures), 1);
        sc.FleetDamageCostOwner = -1;
        sc.DamageIncludesStructures = sc.DamageRevealedOnly = true;
        // With 5 hit points and 3 damage, the hidden base must stay at 5 and all 3 points come
        // back unspent. Once revealed, it must take them, leaving 5 - 3 = 2 hit points and 0
        // unspent.
        sc.FleetStructureHPAR[size_t(ab)] = 5;
        sc.FleetStructureRevealedAR[size_t(ab)] = 0;
        // Hidden structures take no revealed-only damage.
        if (scr_ApplyFleetDamage(g, 3).run() == 3 && sc.FleetStructureHPAR[size_t(ab)] == 5)
            ++passed;
        sc.FleetStructureRevealedAR[size_t(ab)] = 1;
        if (scr_ApplyFleetDamage(g, 3).run() == 0 && sc.FleetStructureHPAR[size_t(ab)] == 2)
            ++passed;

        if (w.PlayerCount >= 2 && types >= 1) {
            const size_t s = size_t(kTestStar);
            // Player 2 owns the star and has only the base there, with no ships, while player 1
            // attacks with a single ship of type 0. A first strike can therefore come only from
            // the base.
            w.StarOwnerAR[s] = 2;
            w.StarUnitsAR[s] = w.StarUnitOwnerAR[s] = w.StarShipTypeIDAR[s] = 0;
            for (int t = 0; t < w.StarShipCountAR.cols(); ++t) w.StarShipCountAR(kTestStar, t) = 0;
            for (int t = 0; t < w.StarStructureAR.cols(); ++t)
                w.StarStructureAR(kTestStar, t) = t == ab;
            sc.CombatIncomingAR(kTestStar, 0) = 1;
            (void)scr_ResolveFleetCombat(g, kTestStar, 1).run();
            if (sc.CombatFirstStrikeOccurred && sc.CombatRoundCount >= 1) ++passed;
            // The strike belongs to the defender, so none of its damage may be counted against the
            // defender.
            if (sc.CombatFirstStrikeDamageToDefender == 0) ++passed;
        }
    }
    report(g, scr_TextFormat(g, "AB first-strike tests: {0}/{1} passed", passed, 6));
    return passed == 6;
}

// Each passed case adds its letter, so "ABD" means that C and E failed or did not run. Cases A to
// D need two ship types and E needs a structure besides, so a smaller world cannot reach 5/5.
bool scr_TestCripplingShots(Game& g) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& sc = g.SimulationController;
    const int types = shipTypes(g), structures = structureTypes(g);
    std::string letters;
    {
        BattleSandbox keep(g);
        sc.FleetHPAR.assign(size_t(types), 0);
        sc.FleetUnitHPAR.assign(size_t(types), 1);
        sc.FleetRevealedAR.assign(size_t(types), 1);
        sc.CombatDefenderDisabledAR.assign(size_t(types), 0);
        sc.CombatDefenderSkipVolleyAR.assign(size_t(types), 0);
        sc.FleetStructureHPAR.assign(size_t(structures), 0);
        sc.FleetStructureRevealedAR.assign(size_t(structures), 1);
        sc.CombatDefenderStructureDisabledAR.assign(size_t(structures), 0);
        sc.CombatDefenderStructureSkipVolleyAR.assign(size_t(structures), 0);
        sc.FleetDamageCostOwner = -1;
        sc.CombatReplayDamageSide = 1;
        sc.DamageIncludesStructures = false;
        sc.CripplingApplying = true;
        // Sets where the damage cursor starts and clears the active flag, so that a case does not
        // inherit what the one before it left behind.
        auto reset = [&sc](double cost, int64_t key) {
            sc.CripplingCursorCost = cost;
            sc.CripplingCursorKey = key;
            sc.CripplingStateActive = false;
        };
        // Writes entries 0 and 1 without a check, so callers need at least two ship types. That is
        // why the structure case also tests types.
        auto fleets = [&sc](int a, int b) {
            sc.FleetHPAR[0] = a;
            sc.FleetHPAR[1] = b;
        };
        if (types >= 2) {
            reset(-1, -1);
            fleets(2, 1);
            sc.FleetUnitHPAR[0] = 2;
            sc.FleetUnitHPAR[1] = 1;
            // The 2-HP ship is crippled, not destroyed.
            if (scr_ApplyCripplingDamage(g, 1) == 0 && sc.CombatDefenderDisabledAR[0] != 0 &&
                sc.FleetHPAR[0] == 1)
                letters += 'A';

            // Case B starts the cursor at type 0's cost with a high key, and the single point of
            // damage must pass over type 0 and destroy type 1.
            sc.FleetUnitHPAR[0] = 1;
            fleets(1, 1);
            // Case A leaves type 0 disabled. Without this reset, case B could pass because of that
            // flag instead of the cursor.
            sc.CombatDefenderDisabledAR.assign(size_t(types), 0);
            reset(w.ShipTrueCostAR[0], 99999);
            if (scr_ApplyCripplingDamage(g, 1) == 0 && sc.FleetHPAR[1] == 0 && sc.FleetHPAR[0] == 1)
                letters += 'B';

            // Case C: type 0 is already crippled, so the damage must go to the intact type 1.
            fleets(1, 1);
            sc.CombatDefenderDisabledAR[0] = 1;
            sc.CombatDefenderDisabledAR[1] = 0;
            reset(-1, -1);
            if (scr_ApplyCripplingDamage(g, 1) == 0 && sc.FleetHPAR[0] == 1 && sc.FleetHPAR[1] == 0)
                letters += 'C';

            // Case D: with both ships crippled, the point must still destroy one of them, and
            // either will do.
            fleets(1, 1);
            sc.CombatDefenderDisabledAR[0] = sc.CombatDefenderDisabledAR[1] = 1;
            reset(-1, -1);
            if (scr_ApplyCripplingDamage(g, 1) == 0 &&
                (sc.FleetHPAR[0] == 0 || sc.FleetHPAR[1] == 0))
                letters += 'D';
        }
        if (structures >= 1 && types >= 2) {
            sc.DamageIncludesStructures = true;
            // Case E: with no ships left, the point must reach the structure and bring it from 1
            // to 0.
            fleets(0, 0);
            sc.FleetStructureHPAR[0] = 1;
            reset(-1, -1);
            if (scr_ApplyCripplingDamage(g, 1) == 0 && sc.FleetStructureHPAR[0] == 0)
                letters += 'E';
        }
    }
    const int passed = int(letters.size());
    report(g, scr_TextFormat(g, "Crippling Shots tests: {0}/{1} passed ({2})", passed, 5, letters));
    return passed == 5;
}

// Returns the report's name whether or not it was written; the order status and the log tell
// which.
std::string scr_TestMixedFleetCombatLog(Game& g) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& sc = g.SimulationController;
    FileSystem& fs = g.platform.files();
    const std::string name = kMixedCombatTraceName;
    const int four = std::min(4, shipTypes(g));
    bool written = false;
    if (w.StarCount > kTestStar && four > 0) {
        BattleSandbox keep(g);
        clearIncoming(g);
        for (int t = 0; t < w.StarShipCountAR.cols(); ++t) w.StarShipCountAR(kTestStar, t) = 0;
        int units = 0;
        for (int t = 0; t < four; ++t) {
            sc.CombatIncomingAR(kTestStar, t) = 3;
            w.StarShipCountAR(kTestStar, t) = 3;
            units += 3;
        }
        // The star's total has to agree with the per-type counts: four types of 3 ships make 12.
        w.StarUnitsAR[size_t(kTestStar)] = units;
        w.StarShipTypeIDAR[size_t(kTestStar)] = w.ShipTypeIDAR[0];
        // A defended star holds units of its owner; an unowned one fights as nobody's.
        w.StarUnitOwnerAR[size_t(kTestStar)] = w.StarOwnerAR[size_t(kTestStar)];

        // Written beside the final name and renamed over it once complete.
        const std::string path = pathJoin(g.platform.dataRoot(), name);
        const std::string temp = path + ".tmp";
        const int file = fs.textOpenWrite(temp);
        // Once false, ok stays false, but the battle and the remaining steps still run, even when
        // the file could not be opened.
        bool ok = file >= 0;
        auto line = [&](const std::string& text) {
            if (file >= 0) ok = fs.textWrite(file, text + "\n") && ok;
        };
        // The simulation gets the same handle as the lines below, so whatever the battle writes to
        // it lands between the ship table and the final result.
        sc.CombatTraceFile = file;
        sc.CombatTraceEnabled = true;
        line("MIXED FLEET COMBAT TEST");
        line("Attacker and defender: 3 each SC1, DR1, FR1, CS1");
        line("");
        line("SHIP STATISTICS (MOV, HP, DEF, ATK, CARD, displayed cost, true cost)");
        for (int t = 0; t < four; ++t) {
            const size_t k = size_t(t);
            line(w.ShipCodeAR[k] + ": " + number(w.ShipMovementAR[k]) + ", " +
                 number(w.ShipHPAR[k]) + ", " + number(w.ShipDefenseAR[k]) + ", " +
                 number(w.ShipAttackAR[k]) + ", " + number(w.ShipCARDAR[k]) + ", " +
                 number(w.ShipCostAR[k]) + ", " + number(w.ShipTrueCostAR[k]));
        }
        (void)scr_ResolveFleetCombat(g, kTestStar, 1).run();
        line("");
        line("FINAL RESULT");
        // A fleet array shorter than the type index counts as 0 ships.
        auto count = [](const std::vector<int>& v, int t) {
            return size_t(t) < v.size() ? v[size_t(t)] : 0;
        };
        for (int t = 0; t < four; ++t) {
            const std::string& code = w.ShipCodeAR[size_t(t)];
            // Losses are derived from start and remainder: 3 started and 1 left prints 2
            // destroyed.
            const int as = count(sc.CombatAttackerFleetStartAR, t);
            const int al = count(sc.CombatAttackerFleetLeftAR, t);
            const int ds = count(sc.CombatDefenderFleetStartAR, t);
            const int dl = count(sc.CombatDefenderFleetLeftAR, t);
            line("Attacker " + code + ": started " + std::to_string(as) + ", destroyed " +
                 std::to_string(as - al) + ", remaining " + std::to_string(al));
            line("Defender " + code + ": started " + std::to_string(ds) + ", destroyed " +
                 std::to_string(ds - dl) + ", remaining " + std::to_string(dl));
        }
        // The simulation lets go of the handle before it is closed, so it cannot write to a closed
        // file.
        sc.CombatTraceEnabled = false;
        sc.CombatTraceFile = -1;
        // The close comes first in the expression, so the file is closed even after a failed
        // write.
        if (file >= 0) ok = fs.textClose(file) && ok;
        // The rename is tried only when every write and the close succeeded, so a failure before
        // it leaves an earlier report as it was.
        written = ok && fs.renameFile(temp, path);
        if (!written && file >= 0) (void)fs.removeFile(temp);
    }
    report(g, written ? scr_TextFormat(g, "Mixed combat report: {0}", name)
                      : scr_TextFormat(g, "Mixed combat report could not be written: {0}", name));
    return name;
}
