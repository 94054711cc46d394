// The authoritative world of the campaign loaded on the host, and its small graph operations.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/grid.h"
#include "sim/rule_tables.h"

struct Game;

inline constexpr int kMaxHumanPlayers = 225;  // per-player arrays have this many rows
inline constexpr int kStarsPerSector = 8;
inline constexpr int kMaxGeneratedStars = 800;  // 10 x 10 sectors
inline constexpr int kMaxWorldStars = 10000;    // the most a checkpoint may hold
inline constexpr int kMaxRoutesPerStar = 64;    // the most the checkpoint loader accepts
inline constexpr int kEraCount = 5;
inline constexpr int kHumanCustomDesignSlots = kMaxHumanPlayers * kEraCount;  // 1125
inline constexpr int kDefaultScenarioSeed = 8675309;

// Ids count from 1, indexes from 0: star id = index + 1, player id = row + 1, 0 = nobody.
// Star arrays hold exactly StarCount rows (resize them with worldSetStarCount); player arrays
// hold kMaxHumanPlayers rows, of which rows at or above PlayerCount carry no meaning.
struct obj_WorldState : RuleTables {
    // Counters and flags.
    int StarCount = 0;
    int PlayerCount = 0;
    int TurnNumber = 0;
    int64_t ScenarioSeed = kDefaultScenarioSeed;
    int UnitMovementRange = 4;  // carried in checkpoints and snapshots; no rule reads it
    bool BlockadeActive = false;
    std::string GalaxyGenerationInfo;
    bool HumanCustomEnabled = false;
    int NPCCustomShipCatalogVersion = 0;  // 1: NPC "CS" ships use NPCCustomShipCatalog
    bool StructurePurchaseLedgerReady = false;

    // StarTable, one row per star index.
    std::vector<int> StarIDAR;
    std::vector<std::string> StarNameAR;
    std::vector<double> StarXAR;
    std::vector<double> StarYAR;
    std::vector<int> StarOwnerAR;
    std::vector<int> StarIncomeAR;
    std::vector<int> StarUnitsAR;       // always the sum of the star's StarShipCountAR row
    std::vector<int> StarUnitOwnerAR;   // 0 when StarUnitsAR is 0
    std::vector<int> StarShipTypeIDAR;  // type representing the fleet, 0 with no ships
    Grid<int> StarShipCountAR;          // star x ship type row
    Grid<bool> StarStructureAR;         // star x structure row
    Grid<bool> StarStructurePendingAR;  // never set: structures stand at once
    Grid<int> StarStructurePendingOwnerAR;
    Grid<int> StarStructurePurchaseTurnAR;  // the structure purchase ledger; not saved
    Grid<int> StarStructurePurchaseOwnerAR;

    // ConnectionTable: per star the neighbour star indexes in the order the routes were added;
    // ConnectionCountAR[i] == ConnectionAR[i].size() whenever routes come from the operations here.
    std::vector<int> ConnectionCountAR;
    std::vector<std::vector<int>> ConnectionAR;

    // PlayerTable, kMaxHumanPlayers rows.
    std::vector<std::string> PlayerNameAR = std::vector<std::string>(kMaxHumanPlayers);
    std::vector<int> PlayerRaceIDAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerCreditsAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerScrapAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PendingScrapOwedAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerEraAR = std::vector<int>(kMaxHumanPlayers, 1);
    std::vector<int> PlayerPaletteAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerTrimAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerHighlightAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerPeakStarsAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerPeakRoundAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<bool> PlayerPeakKnownAR = std::vector<bool>(kMaxHumanPlayers, false);

    // HumanCustomDesignTable, slot = (player id - 1) x 5 + era - 1 (humanCustomDesignSlot).
    std::vector<bool> HumanCustomDefinedAR = std::vector<bool>(kHumanCustomDesignSlots, false);
    std::vector<bool> HumanCustomLockedAR = std::vector<bool>(kHumanCustomDesignSlots, false);
    std::vector<bool> HumanCustomLegacyAR = std::vector<bool>(kHumanCustomDesignSlots, false);
    std::vector<int> HumanCustomSubmittedTurnAR = std::vector<int>(kHumanCustomDesignSlots, 0);
    Grid<int> HumanCustomStatAR = Grid<int>(kHumanCustomDesignSlots, 5, 0);  // slot x ShipStatID

    // NPC combat-intel records (per player row x star index), sized by their own init;
    // version 0 means the feature is off for this world.
    int NPCCombatIntelVersion = 0;
    Grid<std::string> NPCCombatIntelTextAR;
    Grid<int> NPCCombatIntelRoundAR;
    Grid<int> NPCCombatIntelSequenceAR;
};

// Creation of obj_WorldState at start-up: the creation values of every field, then the rule
// tables (scr_InitShipLibrary, scr_InitStructureLibrary). Run once, before any other controller.
void worldStateCreate(Game& g);

// Sets StarCount and gives every star and route array exactly that many cleared rows.
// False (and nothing changed) for a count below 0 or above kMaxWorldStars.
bool worldSetStarCount(obj_WorldState& w, int count);

// Removes every route (counts 0, lists empty); the galaxy setup runs it before adding its own.
void worldClearConnections(obj_WorldState& w);

// Clears all 1125 custom design slots (defined, locked, legacy false, round 0, stats 0).
void worldClearHumanCustomDesigns(obj_WorldState& w);

// The design slot of a player id and era, or -1 when either is out of range.
int humanCustomDesignSlot(int playerId, int era);

// Adds the route a-b (star indexes) to g.WorldState's ConnectionTable once. False for an index
// outside 0 to StarCount - 1, for a = b, and when a star's list is already full.
bool scr_AddStarConnection(Game& g, int a, int b);
bool addStarConnection(obj_WorldState& w, int a, int b);

// True when target stands in source's route list; works on any table of this shape (the world,
// the client mirror, an NPC's known routes). False for a negative or unknown index.
bool scr_StarsConnected(int source, int target, const std::vector<int>& counts,
                        const std::vector<std::vector<int>>& lists);

// A star id as its label "sector/number" (eight stars per sector); "-" below 1 or for a text
// that holds no number.
std::string scr_FormatStarLocation(double starId);
std::string scr_FormatStarLocation(std::string_view starIdText);

// Row of the race, or -1: in g.WorldState's table, or in the given holder's.
int scr_RaceIndexFromID(const Game& g, int raceId);
int scr_RaceIndexFromLibrary(const RuleTables& holder, int raceId);
// Row of the ship type in g.WorldState's table, or -1.
int scr_ShipIndexFromID(const Game& g, int shipTypeId);
int shipIndexFromLibrary(const RuleTables& holder, int shipTypeId);

// Fraction along A-B at which A-B and C-D cross strictly inside both segments, else 0.
double scr_LinesIntersect(double ax, double ay, double bx, double by, double cx, double cy,
                          double dx, double dy);

// Ships at the star plus its standing structures with hit points at the owner's era.
int scr_StarCombatEntityCount(const Game& g, int star);
int starCombatEntityCount(const obj_WorldState& w, int star);
bool scr_StarHasCombatDefense(const Game& g, int star);
