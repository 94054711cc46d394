// RoundStores: each seat's order rows and its own and defence result rows of the last round.
#pragma once
#include <string>
#include <vector>

#include "sim/grid.h"
#include "sim/order_row.h"
#include "sim/result_row.h"
#include "sim/world_state.h"

// 256 rows per player: slot = player index x 256 + row.
struct RoundStores {
    std::vector<OrderRow> NetworkOrderAR = std::vector<OrderRow>(kResultStoreRows, OrderRow{});
    std::vector<int> OrderCountAR = std::vector<int>(kMaxHumanPlayers, 0);
    // Own result rows of each player's last resolved turn, with their fleets (slot x ship row).
    std::vector<ResultRow> NetworkResultAR = std::vector<ResultRow>(kResultStoreRows, ResultRow{});
    Grid<int> NetworkResultAttackerStartAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkResultAttackerLeftAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkResultDefenderStartAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkResultDefenderLeftAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    std::vector<std::string> NetworkCombatReplayTextAR = std::vector<std::string>(kResultStoreRows);
    std::vector<int> ResultCountAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> ResultTurnAR = std::vector<int>(kMaxHumanPlayers, 0);
    // Defence reports of the round, emptied at its start.
    std::vector<ResultRow> NetworkDefenseResultAR =
        std::vector<ResultRow>(kResultStoreRows, ResultRow{});
    Grid<int> NetworkDefenseAttackerStartAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkDefenseAttackerLeftAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkDefenseDefenderStartAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    Grid<int> NetworkDefenseDefenderLeftAR = Grid<int>(kResultStoreRows, kShipTypeCount, 0);
    std::vector<std::string> NetworkDefenseReplayTextAR =
        std::vector<std::string>(kResultStoreRows);
    std::vector<int> DefenseResultCountAR = std::vector<int>(kMaxHumanPlayers, 0);
};
