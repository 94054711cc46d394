// The client's mirror of the world as its seat sees it, and the result rows of its last turn,
// under the world's field names; each applied snapshot replaces them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/grid.h"
#include "sim/rule_tables.h"
#include "sim/world_state.h"

// Star arrays grow to the largest star count seen and are never shrunk: entries beyond the
// current StarCount keep old values and carry no meaning.
struct ClientWorldMirror {
    int StarCount = 0;
    int PlayerCount = 0;
    int TurnNumber = 0;
    int64_t ScenarioSeed = 8675309;
    int UnitMovementRange = 4;

    std::vector<int> StarIDAR;
    std::vector<bool> StarKnownAR;
    std::vector<bool> StarConnectionsKnownAR;
    std::vector<bool> StarIntelAR;
    std::vector<std::string> StarNameAR;
    std::vector<double> StarXAR;
    std::vector<double> StarYAR;
    std::vector<int> StarIncomeAR;
    std::vector<int> StarOwnerAR;
    std::vector<int> StarUnitsAR;
    std::vector<int> StarUnitOwnerAR;
    std::vector<int> StarShipTypeIDAR;
    Grid<int> StarShipCountAR;   // star x ship type row
    Grid<bool> StarStructureAR;  // star x structure row
    Grid<bool> StarStructurePendingAR;
    Grid<int> StarStructurePendingOwnerAR;
    std::vector<int> ConnectionCountAR;
    std::vector<std::vector<int>> ConnectionAR;  // only the routes the seat knows

    std::vector<int> PlayerCreditsAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerScrapAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerPaletteAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerTrimAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerHighlightAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerRaceIDAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> PlayerEraAR = std::vector<int>(kMaxHumanPlayers, 1);
    std::vector<bool> ConnectedAR = std::vector<bool>(kMaxHumanPlayers, false);
    std::vector<bool> SubmittedAR = std::vector<bool>(kMaxHumanPlayers, false);
    std::vector<uint32_t> PlayerOpaqueHighAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<uint32_t> PlayerOpaqueLowAR = std::vector<uint32_t>(kMaxHumanPlayers, 0);
    std::vector<std::string> PlayerNameAR = std::vector<std::string>(kMaxHumanPlayers);

    // The seat's own designs, index era - 1.
    bool HumanCustomEnabled = false;
    std::vector<bool> HumanCustomDefinedAR = std::vector<bool>(kEraCount, false);
    std::vector<bool> HumanCustomLockedAR = std::vector<bool>(kEraCount, false);
    std::vector<bool> HumanCustomLegacyAR = std::vector<bool>(kEraCount, false);
    std::vector<int> HumanCustomSubmittedTurnAR = std::vector<int>(kEraCount, 0);
    std::vector<int> HumanCustomCostAR = std::vector<int>(kEraCount, 0);  // published price
    Grid<int> HumanCustomStatAR = Grid<int>(kEraCount, 5, 0);             // era x ShipStatID
};

// The most result rows one snapshot carries: 256 own results and 256 defence reports.
inline constexpr int kClientResultRows = 512;

struct ClientResultRows {
    int ResultCount = 0;
    int ResultTurn = 0;
    std::vector<int> ResultSourceAR = std::vector<int>(kClientResultRows, 0);
    std::vector<int> ResultTargetAR = std::vector<int>(kClientResultRows, 0);
    std::vector<int> ResultQuantityAR = std::vector<int>(kClientResultRows, 0);
    std::vector<int> ResultArrivalAR = std::vector<int>(kClientResultRows, 0);
    std::vector<int> ResultCombatAttackerTypeAR = std::vector<int>(kClientResultRows, 0);
    std::vector<int> ResultCombatAttackerStartAR = std::vector<int>(kClientResultRows, 0);
    std::vector<int> ResultCombatDefenderTypeAR = std::vector<int>(kClientResultRows, 0);
    std::vector<int> ResultCombatDefenderStartAR = std::vector<int>(kClientResultRows, 0);
    std::vector<int> ResultCombatDefenderLeftAR = std::vector<int>(kClientResultRows, 0);
    Grid<int> ResultMetaAR = Grid<int>(kClientResultRows, 32, 0);  // fields 10 to 31 by number
    Grid<int> ResultCombatAttackerFleetStartAR = Grid<int>(kClientResultRows, kShipTypeCount, 0);
    Grid<int> ResultCombatAttackerFleetLeftAR = Grid<int>(kClientResultRows, kShipTypeCount, 0);
    Grid<int> ResultCombatDefenderFleetStartAR = Grid<int>(kClientResultRows, kShipTypeCount, 0);
    Grid<int> ResultCombatDefenderFleetLeftAR = Grid<int>(kClientResultRows, kShipTypeCount, 0);
    std::vector<std::string> ResultCombatReplayTextAR = std::vector<std::string>(kClientResultRows);
    std::vector<bool> ResultDefenseReportAR = std::vector<bool>(kClientResultRows, false);
    std::vector<int> ResultKindAR = std::vector<int>(kClientResultRows, 0);  // 0 move ... 3 design
    std::vector<int> ResultPurchaseCostAR = std::vector<int>(kClientResultRows, 0);
    std::vector<std::string> ResultReasonAR = std::vector<std::string>(kClientResultRows);
    std::vector<std::string> ResultRouteAR = std::vector<std::string>(kClientResultRows);
};
