// State of obj_SimulationController; its fields arrive with the rules that use them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/combat_deck.h"
#include "sim/combat_replay_recorder.h"
#include "sim/fleet_battle.h"
#include "sim/fleet_damage.h"
#include "sim/fleet_grids.h"
#include "sim/grid.h"
#include "sim/result_row.h"
#include "sim/rule_tables.h"

// The battle's state comes from the bases: the deck and round shot lists, the replay recorder,
// the damage view and crippling state, and BattleState.
struct obj_SimulationController : CombatDeck,
                                  CombatReplayRecorder,
                                  DamageView,
                                  CripplingState,
                                  BattleState {
    // Battle inputs the combat orders set before each battle: the attacking fleet per star x
    // ship row (zero outside a group; sized StarCount x ShipTypeCount by its writer), and the
    // interdimensional attack of a race-13 attacker, cleared right after the battle.
    Grid<int> CombatIncomingAR;
    bool CombatInterdimensionalAttack = false;
    int CombatInterdimensionalOwner = 0;
    // Turn replay capture: on from creation; combat orders and the round engine always capture.
    bool TurnVisualCaptureEnabled = true;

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
    Grid<int> RoundIntelShipCountAR;   // star x ship row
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

    // The rest of the NPC view, rebuilt for each seat by its perception.
    bool NPCSnapshotReady = false;
    int NPCStarCount = 0;
    int NPCShipTypeCount = 0;
    int NPCBudget = 0;
    int NPCScrapBudget = 0;
    int NPCPlannedScrap = 0;  // scrap still free for planned purchases
    int NPCEra = 1;
    int NPCRaceIndex = -1;
    int NPCHomeStar = -1;
    int NPCTrialCaptureStar = -1;
    std::vector<bool> NPCConnectionsKnownAR;  // per star index
    std::vector<int> NPCFreshRaceAR;
    std::vector<bool> NPCFreshSelfAR;
    std::vector<int> NPCLinkCountAR;
    std::vector<std::vector<int>> NPCLinksAR;  // neighbour star indexes the seat knows
    std::vector<bool> NPCProbeRequiredAR;
    std::vector<char> NPCProjectedCapturedAR;  // char: the crawl compares it whole
    std::vector<int> NPCHomeDistanceAR;
    std::vector<int> NPCDistanceAR;  // scratch of the view's breadth-first searches
    std::vector<int> NPCQueueAR;
    // Within one seat's plan the reachability crawl reruns after every projected capture or
    // trial star; only the fleets whose searches stepped on a changed star are searched again.
    struct NPCReachMemo {
        bool allowed = true;  // false: every crawl searches afresh (the reference runs)
        bool active = false;
        bool primed = false;
        int words = 0;                // bitset words per fleet
        int trial = -1;               // the trial capture star the entries were made for
        std::vector<char> projected;  // per star: the projected captures they were made for
        std::vector<int> sources;     // stars holding a seen enemy fleet, ascending
        std::vector<int> ownStars;    // the seat's stars, ascending
        // Per entry of `sources`:
        std::vector<char> valid;                 // up to date
        std::vector<uint64_t> checked;           // entry x star: stops tested in its searches
        std::vector<std::vector<int>> seenStar;  // own stars reached, search order
        std::vector<std::vector<double>> seenAttack;
        std::vector<std::vector<int>> anyStar;
        std::vector<std::vector<double>> anyAttack;
        std::vector<int> changed;
    } NPCReachMemoState;
    Grid<bool> NPCStructurePendingAR;  // star x structure row

    // NPC threat evaluation per star index; power is count x CARD x attack (or defence).
    std::vector<double> NPCAttackPowerAR;
    std::vector<double> NPCDefensePowerAR;
    std::vector<double> NPCFriendlyDefenseAR;
    std::vector<bool> NPCFrontierAR;
    std::vector<double> NPCIncomingAttackAR;
    std::vector<double> NPCPossibleIncomingAttackAR;
    std::vector<double> NPCRequiredDefenseAR;
    std::vector<double> NPCDefenseGapAR;

    // NPC known routes: [0] the number of stars, then their ids from source to target; and
    // the finders' own scratch, one entry per star (distances kept at -1 between calls).
    std::vector<int> NPCPlanRouteAR = std::vector<int>(17, 0);
    std::vector<int> NPCRouteDistanceAR;
    std::vector<int> NPCRoutePreviousAR;
    std::vector<int> NPCRouteQueueAR;

    // NPC purchase rules: the last payment, and the plan's structures (present, pending or
    // planned per star x structure row; a combat structure pending or planned per star).
    int NPCPurchaseQuantity = 0;
    int NPCPurchasePaymentMode = 0;
    Grid<bool> NPCPlanStructureAR;
    std::vector<bool> NPCPlanCombatStructureAR;

    // NPC planner: the working state of one seat's plan, rebuilt by every plan, never saved.
    Grid<int> NPCPlanFreeShipAR;   // star x ship row: ships the plan has not committed
    Grid<int> NPCPlanShipCountAR;  // star x ship row: ships expected once the plan is done
    bool NPCPlannerSearchLimited = false;
    bool NPCOffenseSearchComplete = true;
    std::vector<std::string> NPCOrderPurposeAR = std::vector<std::string>(kMaxOrderRows);
    std::vector<int> NPCOrderPurposeTargetAR = std::vector<int>(kMaxOrderRows, -1);
    int NPCPlannedBudget = 0;
    bool NPCPlannedSecurityComplete = false;
    // The last attack bundle: per row its source star, ship row, quantity and route ([0] the
    // number of stars, then their ids).
    int NPCBundleCount = 0;
    std::vector<int> NPCBundleSourceAR;
    std::vector<int> NPCBundleShipAR;
    std::vector<int> NPCBundleQuantityAR;
    std::vector<std::vector<int>> NPCBundleRouteAR;
    bool NPCBundleSearchLimited = false;
    // Recon probes: the recon rows with their purpose, target star and (probes) whether they
    // still stand; per star the probe and replacement outcomes.
    std::vector<OrderRow> NPCReconOrderAR;
    std::vector<std::string> NPCReconOrderPurposeAR;
    std::vector<int> NPCReconOrderTargetAR;
    std::vector<bool> NPCReconOrderActiveAR;
    int NPCReconOrderCount = 0;
    int NPCReconProbeCount = 0;
    int NPCReconPlannedBudget = 0;
    int NPCReconGroupSeed = 0;
    std::vector<std::string> NPCReconStatusAR;
    std::vector<std::string> NPCReconSupplyStatusAR;
    std::vector<int> NPCReconProbeRowAR;
    std::vector<int> NPCReconProbeShipAR;
    std::vector<int> NPCReconBorderAR;
    std::vector<int> NPCReconSupplyDistanceAR;
    Grid<int> NPCReconSupplyReservedAR;  // star x ship row
    // Recovery: hops from the home star over every known link; -1 unreachable.
    std::vector<int> NPCRecoveryDistanceAR;

    // CombatBatchRows: one player's combat output, valid until the next player's batch.
    // Per order row: its result row, replay text and (on a leader that fought) both fleets.
    std::vector<ResultRow> BatchResultAR = std::vector<ResultRow>(kMaxOrderRows, ResultRow{});
    std::vector<std::string> BatchReplayTextAR = std::vector<std::string>(kMaxOrderRows);
    Grid<int> ResultCombatAttackerFleetStartAR = Grid<int>(kMaxOrderRows, kShipTypeCount, 0);
    Grid<int> ResultCombatAttackerFleetLeftAR = Grid<int>(kMaxOrderRows, kShipTypeCount, 0);
    Grid<int> ResultCombatDefenderFleetStartAR = Grid<int>(kMaxOrderRows, kShipTypeCount, 0);
    Grid<int> ResultCombatDefenderFleetLeftAR = Grid<int>(kMaxOrderRows, kShipTypeCount, 0);
    // Defence reports made by the batch (at most one per group, so at most 256).
    int BatchDefenseCount = 0;
    std::vector<int> BatchDefenseOwnerAR = std::vector<int>(kMaxOrderRows, 0);
    std::vector<ResultRow> BatchDefenseAR = std::vector<ResultRow>(kMaxOrderRows, ResultRow{});
    Grid<int> BatchDefenseASAR = Grid<int>(kMaxOrderRows, kShipTypeCount, 0);
    Grid<int> BatchDefenseALAR = Grid<int>(kMaxOrderRows, kShipTypeCount, 0);
    Grid<int> BatchDefenseDSAR = Grid<int>(kMaxOrderRows, kShipTypeCount, 0);
    Grid<int> BatchDefenseDLAR = Grid<int>(kMaxOrderRows, kShipTypeCount, 0);
    std::vector<std::string> BatchDefenseReplayTextAR = std::vector<std::string>(kMaxOrderRows);
    FleetGrids resultFleets() {
        return {ResultCombatAttackerFleetStartAR, ResultCombatAttackerFleetLeftAR,
                ResultCombatDefenderFleetStartAR, ResultCombatDefenderFleetLeftAR};
    }
    FleetGrids defenseFleets() {
        return {BatchDefenseASAR, BatchDefenseALAR, BatchDefenseDSAR, BatchDefenseDLAR};
    }
    // While on, a combat move only takes its fleet off the source; the batch places it.
    bool CombatCollectOrders = false;
    // Per order row: arrival star id (the source when it did not move), and the departure's
    // other facts the grouping and the replay need.
    std::vector<int> ResultArrivalAR = std::vector<int>(kMaxOrderRows, 0);
    std::vector<bool> BatchMovedAR = std::vector<bool>(kMaxOrderRows, false);
    std::vector<bool> BatchEarlyAR = std::vector<bool>(kMaxOrderRows, false);
    std::vector<int> BatchMovedQuantityAR = std::vector<int>(kMaxOrderRows, 0);
    std::vector<std::vector<int>> BatchTravelAR = std::vector<std::vector<int>>(kMaxOrderRows);
    std::vector<int> BatchGroupAR = std::vector<int>(kMaxOrderRows, 0);
};
