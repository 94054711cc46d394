// RoundStores: each seat's order rows and its own and defence result rows of the last round.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "sim/fleet_grids.h"
#include "sim/grid.h"
#include "sim/order_row.h"
#include "sim/result_row.h"
#include "sim/world_state.h"

// 256 rows per seat, slot = player index x 256 + row, for the seats the stores were sized for
// (roundStoresSize, when a campaign begins or loads); a Game that hosts nothing holds none.
// The counts and round numbers are per player index, kMaxHumanPlayers rows.
struct RoundStores {
    int StoreSeatCount = 0;  // the seats every store below holds rows for
    std::vector<OrderRow> NetworkOrderAR;
    std::vector<int> OrderCountAR = std::vector<int>(kMaxHumanPlayers, 0);
    // Own result rows of each player's last resolved turn, with their fleets (slot x ship row).
    std::vector<ResultRow> NetworkResultAR;
    Grid<int> NetworkResultAttackerStartAR;
    Grid<int> NetworkResultAttackerLeftAR;
    Grid<int> NetworkResultDefenderStartAR;
    Grid<int> NetworkResultDefenderLeftAR;
    std::vector<std::string> NetworkCombatReplayTextAR;
    std::vector<int> ResultCountAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> ResultTurnAR = std::vector<int>(kMaxHumanPlayers, 0);
    // Defence reports of the round, emptied at its start.
    std::vector<ResultRow> NetworkDefenseResultAR;
    Grid<int> NetworkDefenseAttackerStartAR;
    Grid<int> NetworkDefenseAttackerLeftAR;
    Grid<int> NetworkDefenseDefenderStartAR;
    Grid<int> NetworkDefenseDefenderLeftAR;
    std::vector<std::string> NetworkDefenseReplayTextAR;
    std::vector<int> DefenseResultCountAR = std::vector<int>(kMaxHumanPlayers, 0);

    // The fleets of the own and defence result rows, as one view each.
    FleetGrids resultFleets() {
        return {NetworkResultAttackerStartAR, NetworkResultAttackerLeftAR,
                NetworkResultDefenderStartAR, NetworkResultDefenderLeftAR};
    }
    ConstFleetGrids resultFleets() const {
        return {NetworkResultAttackerStartAR, NetworkResultAttackerLeftAR,
                NetworkResultDefenderStartAR, NetworkResultDefenderLeftAR};
    }
    FleetGrids defenseFleets() {
        return {NetworkDefenseAttackerStartAR, NetworkDefenseAttackerLeftAR,
                NetworkDefenseDefenderStartAR, NetworkDefenseDefenderLeftAR};
    }
    ConstFleetGrids defenseFleets() const {
        return {NetworkDefenseAttackerStartAR, NetworkDefenseAttackerLeftAR,
                NetworkDefenseDefenderStartAR, NetworkDefenseDefenderLeftAR};
    }
};

// Gives every store exactly `seats` seats of rows (clamped to 0 ... kMaxHumanPlayers). The rows
// of seats that stay are kept; a new seat's rows are empty.
void roundStoresSize(RoundStores& s, int seats);
// The same in pieces, one store each, for work that must stop between them (at 50 seats the
// stores are megabytes): pieces 0 to kRoundStorePieces - 1 in order; the last one sets the count.
inline constexpr int kRoundStorePieces = 13;
void roundStoresSizePiece(RoundStores& s, int seats, int piece);

// The same for stores that hold no seat yet, a seat at a time: reserved for `seats` first,
// then one seat's empty rows added per call, so that sizing the largest stores need not be
// one long stretch. After `seats` calls the stores are as roundStoresSize leaves them.
void roundStoresReserve(RoundStores& s, int seats);
void roundStoresAppendSeat(RoundStores& s);

// The slot of a player index's row in every store, or -1 when the seat or the row lies outside
// them: a seat beyond the stores holds no rows and takes none.
inline int roundStoreSlot(const RoundStores& s, int player, int row) {
    if (player < 0 || player >= s.StoreSeatCount || row < 0 || row >= kMaxOrderRows) return -1;
    return player * kMaxOrderRows + row;
}

// How many of a seat's `count` rows the stores hold: 0 to 256, and 0 for a seat beyond them.
inline int roundStoreRows(const RoundStores& s, int player, int count) {
    return roundStoreSlot(s, player, 0) < 0 ? 0 : std::clamp(count, 0, kMaxOrderRows);
}
