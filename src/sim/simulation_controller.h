// State of obj_SimulationController; its fields arrive with the rules that use them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/grid.h"

struct obj_SimulationController {
    // RoundIntelCapture: the start-of-round picture every NPC seat of the round plans from.
    int RoundIntelTurn = 0;
    std::vector<int> RoundIntelCreditsAR;  // per player index
    std::vector<int> RoundIntelScrapAR;
    std::vector<int> RoundIntelRaceIDAR;
    std::vector<int> RoundIntelEraAR;
    Grid<bool> RoundIntelKnownAR;  // player index x star index
    Grid<bool> RoundIntelConnectionsAR;
    Grid<bool> RoundIntelVisibleAR;
    Grid<std::string> RoundIntelCombatReportAR;
    std::vector<int> RoundIntelStarOwnerAR;  // per star index
    std::vector<int> RoundIntelStarUnitsAR;
    std::vector<int> RoundIntelUnitOwnerAR;
    std::vector<int> RoundIntelShipTypeIDAR;
    Grid<int> RoundIntelShipCountAR;  // star x ship row
    Grid<bool> RoundIntelStructureAR;  // star x structure row
    Grid<bool> RoundIntelStructurePendingAR;
    Grid<int> RoundIntelStructurePendingOwnerAR;

    // ResolvedOutputs of the latest move and purchase rule.
    int ResolvedQuantity = 0;
    bool ResolvedMoved = false;
    int ResolvedArrivalID = 0;
    bool ResolvedEarlyCombat = false;
    std::vector<int> ResolvedTravelAR;  // [0] count of stars visited, then their ids
    int ResolvedPurchaseQuantity = 0;
    int ResolvedPurchaseCost = 0;

    // ArrivalBuffers per star index: ordinary moves land here until the player's moves end.
    std::vector<int> ArrivalUnitsAR;
    Grid<int> ArrivalShipCountAR;  // star x ship row
    std::vector<int> ArrivalOwnerAR;
    std::vector<int> ArrivalShipTypeIDAR;

    // The numbers of the last NPC combat intel record checked.
    std::vector<int64_t> NPCCombatIntelDecodedAR;

    // NPC view of one seat: the fields the combat intel application reads and writes.
    int NPCPlayerID = 0;
    int NPCSnapshotTurn = 0;
    std::vector<bool> NPCKnownAR;  // per star index
    std::vector<bool> NPCIntelAR;
    std::vector<bool> NPCFreshIntelAR;
    std::vector<int> NPCObservedRaceAR;
    std::vector<bool> NPCCombatTargetKnownAR;
    std::vector<std::string> NPCReportTextAR;
    std::vector<std::string> NPCReportStatusAR;
    std::vector<int> NPCReportRoundAR;
    std::vector<int> NPCReportSequenceAR;
    std::vector<int> NPCOwnerAR;
    std::vector<int> NPCUnitOwnerAR;
    std::vector<int> NPCStructureDefenseAR;
    std::vector<int> NPCCombatEntitiesAR;
    Grid<int> NPCShipCountAR;  // star x ship row
    Grid<int> NPCMovementAR;
    Grid<int> NPCAttackStatAR;
    Grid<int> NPCDefenseStatAR;
    Grid<int> NPCCARDStatAR;
    Grid<bool> NPCCustomEstimatedAR;
    Grid<bool> NPCFreshShipKnownAR;
    Grid<bool> NPCStructureAR;  // star x structure row
    Grid<bool> NPCFreshStructureKnownAR;
    Grid<int> NPCStructurePowerAR;
};
