// The race, ship type and structure type tables as data, and the ship cost
// formula.
#include "sim/rule_tables.h"

#include "game.h"
#include "sim/price.h"
#include "text/text.h"

namespace {

// The table rows below fill these fields by position. Swapping two of the int fields would still
// compile and would silently move every race's bonuses to another column.
struct RaceRow {
    int id;
    const char* name;
    const char* code;
    int mov, hp, def, atk, card, scouting;
    bool allScout;
};

// Blank cells of the race table are 0 / false.
constexpr RaceRow kRaces[kRaceCount] = {
    {1, "Bastari", "BAS", 0, 0, 2, 0, 1, 0, false},
    {2, "Unity", "UNI", 0, 0, 0, 0, 0, 0, true},
    {3, "Arclith", "ARC", 0, 1, 0, 0, 0, 0, false},
    {4, "Dorvani", "DOR", 1, 0, 2, 0, 0, 0, false},
    {5, "Watchlight Coalition", "WLC", 0, 0, 0, 0, 0, 0, false},
    {6, "Acquisition Combine", "AQC", 0, 0, 0, 0, 0, 0, false},
    {7, "Gorvak", "GOR", 0, 1, 0, 2, 0, 0, false},
    {8, "Vaelis", "VAE", 0, 0, 0, 2, 1, 0, false},
    {9, "Stonebound League", "SBL", 0, 1, 2, 0, 0, 0, false},
    {10, "Shyven", "SHY", 0, 0, 2, 0, 0, 0, false},
    {11, "Praetori", "PRA", 0, 0, 2, 2, 0, 0, false},
    {12, "Duskreavers", "DSK", 0, 0, 0, 2, 0, 0, false},
    {13, "Veilborn", "VEI", 0, 0, 0, 0, 0, 0, false},
    {14, "Tarrakai", "TAR", 0, 1, 0, 0, 1, 0, false},
    {15, "Vaskren", "VAS", 1, 0, 0, 2, 0, 0, false},
    {16, "Noxari", "NOX", 0, 0, 0, 0, 0, 0, false},
    {17, "Unseen Accord", "UNA", 0, 0, 0, 0, 0, 0, false},
    {18, "Solari", "SOL", 1, 0, 0, 0, 1, 0, false},
    {19, "Orath", "ORA", 1, 0, 0, 0, 0, 1, false},
    {20, "Wraithkin", "WRA", 1, 1, 0, 0, 0, 0, false},
    {21, "Ironbound", "IRN", 0, 0, 0, 0, 1, 0, false},
    {kTestRaceID, "TST", "TST", 0, 0, 0, 0, 0, 0, false},
};

// Filled by position like RaceRow. The hp of a CS row includes an era allowance of era - 1, which
// is taken off again when the type is priced.
struct ShipRow {
    const char* code;
    const char* name;
    int era;
    const char* model;
    int mov, hp, def, atk, card;
};

// A row's place is its identity: the ship type id is the index + 1, so FD3 at index 19 is type 20.
// Inserting or reordering rows renumbers the types after them. The row count must stay equal to
// kShipTypeCount, because a shorter list would be padded with null code and name pointers.
constexpr ShipRow kShips[kShipTypeCount] = {
    {"SC1", "Scout 1", 1, "SC", 2, 1, 2, 1, 1},
    {"DR1", "Defender 1", 1, "DR", 1, 2, 2, 1, 2},
    {"FR1", "Fighter 1", 1, "FR", 1, 2, 1, 2, 2},
    {"CS1", "Custom 1", 1, "CS", 2, 2, 1, 1, 1},
    {"SC2", "Scout 2", 2, "SC", 2, 3, 2, 1, 1},
    {"DR2", "Defender 2", 2, "DR", 2, 3, 3, 1, 2},
    {"FR2", "Fighter 2", 2, "FR", 2, 3, 1, 3, 2},
    {"CS2", "Custom 2", 2, "CS", 3, 3, 1, 1, 1},
    {"SC3", "Scout 3", 3, "SC", 3, 5, 3, 1, 1},
    {"DR3", "Defender 3", 3, "DR", 2, 6, 4, 1, 3},
    {"FR3", "Fighter 3", 3, "FR", 2, 6, 1, 4, 3},
    {"CS3", "Custom 3", 3, "CS", 4, 5, 1, 1, 2},
    {"FD1", "Fighter/Defender 1", 3, "FD", 2, 6, 3, 3, 2},
    {"SC4", "Scout 4", 4, "SC", 4, 7, 4, 1, 1},
    {"DR4", "Defender 4", 4, "DR", 3, 9, 4, 1, 4},
    {"FR4", "Fighter 4", 4, "FR", 3, 9, 1, 4, 4},
    {"CS4", "Custom 4", 4, "CS", 5, 8, 1, 1, 2},
    {"FD2", "Fighter/Defender 2", 4, "FD", 3, 8, 4, 4, 2},
    {"SC5", "Scout 5", 5, "SC", 5, 9, 5, 1, 1},
    {"FD3", "Fighter/Defender 3", 5, "FD", 3, 10, 5, 5, 3},
    {"CS5", "Custom 5", 5, "CS", 6, 10, 2, 2, 1},
    {"BAT", "Battleship", 5, "BAT", 2, 11, 4, 4, 5},
};

// Income and hit points are each a base plus an amount per era. upgradeFrom holds a structure id,
// which is row + 1, and not a row index.
struct StructureRow {
    const char* code;
    const char* name;
    int incomeBase, incomeEra, hpBase, hpEra, def, card, intelRange, cost;
    bool hidden, scouting;
    int upgradeFrom;
};

// BTS names 7 as its predecessor, which is BS at index 6, and SB names 8, which is BTS. Moving a
// row therefore means correcting the upgradeFrom values that point at it.
constexpr StructureRow kStructures[kStructureTypeCount] = {
    {"SY", "Shipyard", 0, 0, 0, 0, 0, 0, 0, 10, false, false, 0},
    {"WP", "Orbital Weapons Platform", 0, 0, 1, 1, 4, 4, 0, 8, false, false, 0},
    {"DP", "Defense Platform", 0, 0, 3, 1, 3, 3, 0, 12, false, false, 0},
    {"AB", "Asteroid Base", 1, 0, 4, 1, 3, 4, 0, 19, true, false, 0},
    {"LP", "Listening Post", 0, 0, 1, 1, 2, 2, 2, 27, false, true, 0},
    {"SS", "Science Station", 5, 0, 1, 1, 2, 2, 0, 20, false, false, 5},
    {"BS", "Base Station", 1, 1, 1, 2, 4, 2, 1, 30, false, true, 0},
    {"BTS", "Battle Station", 2, 1, 3, 2, 6, 4, 1, 40, false, true, 7},
    {"SB", "Star Base", 5, 1, 5, 2, 8, 6, 1, 50, false, true, 8},
};

}  // namespace

// Worked example for values 1, 2, 2, 1, 2 (movement, HP, defence, attack, CARD) and a race other
// than 12: the bracket is 1 + 0.4 + 0.25 + 1.0 + 0.1 = 2.75, times HP 2 gives 5.5, or 8.25 when
// cloaked. For race 12 the attack part is 0.2, which gives 5.4 uncloaked.
double scr_CustomShipTrueCost(int raceId, int mov, int hp, int def, int atk, int card,
                              bool cloaked) {
    const double factor = raceId == 12 ? 0.2 : 0.25;
    // The bracket left to right, then the product: the order every peer must
    // share.
    double bracket = 1.0;
    // Floating-point sums depend on their order. Regrouping the terms can change the last bit, and
    // a cost that sits at a whole number could then round up to a different price.
    bracket = bracket + static_cast<double>(def) * 0.2;
    bracket = bracket + static_cast<double>(atk) * factor;
    bracket = bracket + static_cast<double>(card) * 0.5;
    // Movement counts squared, so going from 2 to 4 raises its share of the bracket from 0.4 to
    // 1.6.
    bracket = bracket + static_cast<double>(mov) * static_cast<double>(mov) * 0.1;
    double cost = static_cast<double>(hp) * bracket;
    if (cloaked) cost = cost * 1.5;
    return cost;
}

// Every column is first assigned its full length with a default and then filled by index, so a
// repeated call replaces the tables instead of extending them. Prices are worked out last because
// they read the finished columns.
void scr_InitShipLibrary(Game& g, RuleTables& h) {
    h.RaceCount = kRaceCount;
    h.RaceIDAR.assign(kRaceCount, 0);
    h.RaceNameAR.assign(kRaceCount, std::string());
    h.RaceCodeAR.assign(kRaceCount, std::string());
    h.RaceSelectableAR.assign(kRaceCount, true);
    h.RaceMovementBonusAR.assign(kRaceCount, 0);
    h.RaceHPBonusAR.assign(kRaceCount, 0);
    h.RaceDefenseBonusAR.assign(kRaceCount, 0);
    h.RaceAttackBonusAR.assign(kRaceCount, 0);
    h.RaceCARDBonusAR.assign(kRaceCount, 0);
    h.RaceScoutingRangeBonusAR.assign(kRaceCount, 0);
    h.RaceAllShipsScoutAR.assign(kRaceCount, false);
    h.RaceNPCHomeDefenseMultiplierAR.assign(kRaceCount, 1.0);
    h.RaceNPCOtherDefenseMultiplierAR.assign(kRaceCount, 1.0);
    h.RaceNPCAttackCommitmentMultiplierAR.assign(kRaceCount, 1.0);
    for (int r = 0; r < kRaceCount; ++r) {
        const RaceRow& row = kRaces[r];
        h.RaceIDAR[r] = row.id;
        // Only the display name goes through scr_Text. The code is stored as it stands, so lookups
        // by code do not depend on the text.
        h.RaceNameAR[r] = scr_Text(g, row.name);
        h.RaceCodeAR[r] = row.code;
        h.RaceMovementBonusAR[r] = row.mov;
        h.RaceHPBonusAR[r] = row.hp;
        h.RaceDefenseBonusAR[r] = row.def;
        h.RaceAttackBonusAR[r] = row.atk;
        h.RaceCARDBonusAR[r] = row.card;
        h.RaceScoutingRangeBonusAR[r] = row.scouting;
        h.RaceAllShipsScoutAR[r] = row.allScout;
    }
    // The test race must stay the last row of kRaces, since it is found here by position and not
    // by its id. It is the only race that is not selectable and the only one whose NPC multipliers
    // differ from 1.0.
    const int test = kRaceCount - 1;
    h.RaceSelectableAR[test] = false;
    h.RaceNPCHomeDefenseMultiplierAR[test] = 1.5;
    h.RaceNPCOtherDefenseMultiplierAR[test] = 1.0;
    h.RaceNPCAttackCommitmentMultiplierAR[test] = 1.5;

    h.ShipTypeCount = kShipTypeCount;
    h.ShipTypeIDAR.assign(kShipTypeCount, 0);
    h.ShipCodeAR.assign(kShipTypeCount, std::string());
    h.ShipNameAR.assign(kShipTypeCount, std::string());
    h.ShipEraAR.assign(kShipTypeCount, 1);
    h.ShipModelAR.assign(kShipTypeCount, std::string());
    h.ShipMovementAR.assign(kShipTypeCount, 0);
    h.ShipHPAR.assign(kShipTypeCount, 0);
    h.ShipDefenseAR.assign(kShipTypeCount, 0);
    h.ShipAttackAR.assign(kShipTypeCount, 0);
    h.ShipCARDAR.assign(kShipTypeCount, 0);
    h.ShipSpriteAR.assign(kShipTypeCount, std::string());
    h.ShipRaceIDAR.assign(kShipTypeCount, kTestRaceID);
    h.ShipBaseScoutingAR.assign(kShipTypeCount, false);
    h.ShipCloakedAR.assign(kShipTypeCount, false);
    h.ShipTrueCostAR.assign(kShipTypeCount, 0.0);
    h.ShipCostAR.assign(kShipTypeCount, 0);
    for (int s = 0; s < kShipTypeCount; ++s) {
        const ShipRow& row = kShips[s];
        h.ShipTypeIDAR[s] = s + 1;
        h.ShipCodeAR[s] = row.code;
        h.ShipNameAR[s] = scr_Text(g, row.name);
        h.ShipEraAR[s] = row.era;
        h.ShipModelAR[s] = row.model;
        h.ShipMovementAR[s] = row.mov;
        h.ShipHPAR[s] = row.hp;
        h.ShipDefenseAR[s] = row.def;
        h.ShipAttackAR[s] = row.atk;
        h.ShipCARDAR[s] = row.card;
        // Built from the untranslated code, so SC1 gives spr_Ship_SC1 whatever the name reads.
        h.ShipSpriteAR[s] = std::string("spr_Ship_") + row.code;
    }
    for (int s = 0; s < kShipTypeCount; ++s) {
        // Scouting follows from a CARD value of 1 and not from the model: CS1, CS2 and CS5 qualify
        // beside the SC types, while CS3 and CS4 with 2 do not. Changing a CARD value in the table
        // can therefore change scouting too.
        h.ShipBaseScoutingAR[s] = h.ShipCARDAR[s] == 1;
        if (h.ShipHPAR[s] > 0) {
            // The test race's id merely selects the general attack factor of 0.25; these list
            // prices are for uncloaked ships.
            h.ShipTrueCostAR[s] = scr_CustomShipTrueCost(kTestRaceID, h.ShipMovementAR[s],
                                                         h.ShipHPAR[s], h.ShipDefenseAR[s],
                                                         h.ShipAttackAR[s], h.ShipCARDAR[s], false);
            h.ShipCostAR[s] = priceCeilInt(h.ShipTrueCostAR[s]);
        }
    }
    // Custom types are priced from their design HP: the stored HP less the era
    // allowance.
    for (int s = 0; s < kShipTypeCount; ++s) {
        // This must follow the loop above, which priced the CS rows from their full stored HP and
        // would otherwise overwrite these results.
        if (h.ShipModelAR[s] != "CS") continue;
        // CS3 has stored HP 5 at era 3, so its design HP is 5 - 2 = 3. With a bracket of 4.05 the
        // true cost is 12.15 and the price 13, where the full HP would have given 20.25. At era 1
        // nothing is taken off.
        const int designHP = h.ShipHPAR[s] - (h.ShipEraAR[s] - 1);
        h.ShipTrueCostAR[s] =
            scr_CustomShipTrueCost(kTestRaceID, h.ShipMovementAR[s], designHP, h.ShipDefenseAR[s],
                                   h.ShipAttackAR[s], h.ShipCARDAR[s], false);
        h.ShipCostAR[s] = priceCeilInt(h.ShipTrueCostAR[s]);
    }
}

// Works like the ship library: columns are sized with defaults, then copied row by row. No step
// reports a failure, so the result is true on every call.
bool scr_InitStructureLibrary(Game& g, RuleTables& h) {
    const int n = kStructureTypeCount;
    h.StructureTypeCount = n;
    h.StructureCodeAR.assign(n, std::string());
    h.StructureNameAR.assign(n, std::string());
    h.StructureIncomeBaseAR.assign(n, 0);
    h.StructureIncomeEraAR.assign(n, 0);
    h.StructureHPBaseAR.assign(n, 0);
    h.StructureHPEraAR.assign(n, 0);
    h.StructureDefenseAR.assign(n, 0);
    h.StructureCARDAR.assign(n, 0);
    h.StructureIntelRangeAR.assign(n, 0);
    h.StructureCostAR.assign(n, 0);
    h.StructureHiddenAR.assign(n, false);
    h.StructureScoutingAR.assign(n, false);
    h.StructureUpgradeFromAR.assign(n, 0);
    h.StructureSpriteAR.assign(n, std::string());
    h.StructureScaffoldSpriteAR.assign(n, std::string());
    for (int r = 0; r < n; ++r) {
        const StructureRow& row = kStructures[r];
        h.StructureCodeAR[r] = row.code;
        h.StructureNameAR[r] = scr_Text(g, row.name);
        h.StructureIncomeBaseAR[r] = row.incomeBase;
        h.StructureIncomeEraAR[r] = row.incomeEra;
        h.StructureHPBaseAR[r] = row.hpBase;
        h.StructureHPEraAR[r] = row.hpEra;
        h.StructureDefenseAR[r] = row.def;
        h.StructureCARDAR[r] = row.card;
        h.StructureIntelRangeAR[r] = row.intelRange;
        h.StructureCostAR[r] = row.cost;
        h.StructureHiddenAR[r] = row.hidden;
        h.StructureScoutingAR[r] = row.scouting;
        h.StructureUpgradeFromAR[r] = row.upgradeFrom;
        h.StructureSpriteAR[r] = std::string("spr_Structure_") + row.code;
        h.StructureScaffoldSpriteAR[r] = std::string("spr_StructureScaffold_") + row.code;
    }
    return true;
}

int structureHPOf(const RuleTables& h, int row, int era) {
    // On a holder whose tables are not built yet the count is 0, so every row gives 0. The size
    // check also keeps the index inside the base column; the era column is given the same length
    // when the table is built.
    if (row < 0 || row >= h.StructureTypeCount ||
        row >= static_cast<int>(h.StructureHPBaseAR.size()))
        return 0;
    // The era is used as passed, without clamping. SB at era 3 has 5 + 2 x 3 = 11 hit points.
    return h.StructureHPBaseAR[row] + h.StructureHPEraAR[row] * era;
}

int structureIncomeOf(const RuleTables& h, int row, int era) {
    if (row < 0 || row >= h.StructureTypeCount ||
        row >= static_cast<int>(h.StructureIncomeBaseAR.size()))
        return 0;
    // SB at era 3 earns 5 + 1 x 3 = 8, while SS has no era part and stays at 5 in every era.
    return h.StructureIncomeBaseAR[row] + h.StructureIncomeEraAR[row] * era;
}

int scr_StructureHP(const Game& g, int row, int era) {
    // WorldState is itself a RuleTables, so it passes straight to the shared formula and both
    // holders get the same result from equal tables.
    return structureHPOf(g.WorldState, row, era);
}

int scr_StructureIncome(const Game& g, int row, int era) {
    return structureIncomeOf(g.WorldState, row, era);
}
