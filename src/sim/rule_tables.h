// The three rule tables (races, ship types, structure types) and the operations that build them.
#pragma once
#include <string>
#include <vector>

struct Game;

inline constexpr int kRaceCount = 22;
inline constexpr int kTestRaceID = 999;
inline constexpr int kShipTypeCount = 22;
inline constexpr int kStructureTypeCount = 9;

// Held by obj_WorldState and by obj_ClientController (both derive from it), so an operation that
// takes `const RuleTables&` runs unchanged on either holder. Built once at the holder's creation
// and never changed afterwards.
struct RuleTables {
    // RaceTable: row r has id r + 1; the last row is the test race 999.
    int RaceCount = 0;
    std::vector<int> RaceIDAR;
    std::vector<std::string> RaceNameAR;
    std::vector<std::string> RaceCodeAR;
    std::vector<bool> RaceSelectableAR;
    std::vector<int> RaceMovementBonusAR;
    std::vector<int> RaceHPBonusAR;
    std::vector<int> RaceDefenseBonusAR;
    std::vector<int> RaceAttackBonusAR;
    std::vector<int> RaceCARDBonusAR;
    std::vector<int> RaceScoutingRangeBonusAR;
    std::vector<bool> RaceAllShipsScoutAR;
    std::vector<double> RaceNPCHomeDefenseMultiplierAR;
    std::vector<double> RaceNPCOtherDefenseMultiplierAR;
    std::vector<double> RaceNPCAttackCommitmentMultiplierAR;

    // ShipTypeTable: row r has ship type id r + 1.
    int ShipTypeCount = 0;
    std::vector<int> ShipTypeIDAR;
    std::vector<std::string> ShipCodeAR;
    std::vector<std::string> ShipNameAR;
    std::vector<int> ShipEraAR;
    std::vector<std::string> ShipModelAR;  // "SC", "DR", "FR", "CS", "FD", "BAT"
    std::vector<int> ShipMovementAR;
    std::vector<int> ShipHPAR;
    std::vector<int> ShipDefenseAR;
    std::vector<int> ShipAttackAR;
    std::vector<int> ShipCARDAR;
    std::vector<std::string> ShipSpriteAR;  // sprite name, "spr_Ship_" + code
    std::vector<int> ShipRaceIDAR;          // 999 on every row; no rule reads it
    std::vector<bool> ShipBaseScoutingAR;
    std::vector<bool> ShipCloakedAR;
    std::vector<double> ShipTrueCostAR;
    std::vector<int> ShipCostAR;

    // StructureTypeTable: structure id = row + 1, purchase code = 2001 + row.
    int StructureTypeCount = 0;
    std::vector<std::string> StructureCodeAR;
    std::vector<std::string> StructureNameAR;
    std::vector<int> StructureIncomeBaseAR;
    std::vector<int> StructureIncomeEraAR;
    std::vector<int> StructureHPBaseAR;
    std::vector<int> StructureHPEraAR;
    std::vector<int> StructureDefenseAR;
    std::vector<int> StructureCARDAR;
    std::vector<int> StructureIntelRangeAR;
    std::vector<int> StructureCostAR;
    std::vector<bool> StructureHiddenAR;
    std::vector<bool> StructureScoutingAR;
    std::vector<int> StructureUpgradeFromAR;             // structure id replaced, 0 for none
    std::vector<std::string> StructureSpriteAR;          // "spr_Structure_" + code
    std::vector<std::string> StructureScaffoldSpriteAR;  // "spr_StructureScaffold_" + code
};

// Builds the race and ship type tables on the holder (names through scr_Text).
void scr_InitShipLibrary(Game& g, RuleTables& holder);

// True cost in credits of a ship with these five values (design HP, without the era allowance):
// HP x (1 + DEF x 0.2 + ATK x f + CARD x 0.5 + MOV x MOV x 0.1), f = 0.2 for race 12 else 0.25,
// x 1.5 when cloaked. The published cost is priceCeil() of it (sim/price.h).
double scr_CustomShipTrueCost(int raceId, int mov, int hp, int def, int atk, int card,
                              bool cloaked);

// Builds the structure type table on the holder; true.
bool scr_InitStructureLibrary(Game& g, RuleTables& holder);

// Hit points and income of a structure row at its owner's era, from obj_WorldState's table.
// Callers pass rows 0 to 8 and eras 1 to 5; a row outside the table gives 0.
int scr_StructureHP(const Game& g, int row, int era);
int scr_StructureIncome(const Game& g, int row, int era);

// The same two formulas on any holder (the client reads its own copy).
int structureHPOf(const RuleTables& holder, int row, int era);
int structureIncomeOf(const RuleTables& holder, int row, int era);
