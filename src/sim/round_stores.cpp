/*
 * Sizes the parallel per-seat stores so that one slot number is valid in all of them. Sizing runs
 * either piece by piece, which roundStoresSize does in one go, or as a reserve followed by
 * appended seats. Both routes end with StoreSeatCount matching the rows held, the number that slot
 * lookups are checked against.
 */
#include "sim/round_stores.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace {

// Exactly n entries, so the stores hold what the campaign needs and no spare capacity.
template <class T>
void resizeKeeping(std::vector<T>& v, size_t n) {
    v.resize(n);
    v.shrink_to_fit();
}

void resizeKeeping(Grid<int>& grid, int rows) {
    if (grid.rows() == rows && grid.cols() == kShipTypeCount) return;
    // The new grid starts at 0 and only the overlap of old and new is copied, so added rows read
    // as empty and dropped rows vanish.
    Grid<int> next(rows, kShipTypeCount, 0);
    const int keptRows = std::min(rows, grid.rows());
    const int keptCols = std::min(kShipTypeCount, grid.cols());
    for (int r = 0; r < keptRows; ++r)
        for (int c = 0; c < keptCols; ++c) next(r, c) = grid(r, c);
    grid = std::move(next);
}

// The eight fleet grids, in the order their sizing pieces take them.
std::array<Grid<int>*, 8> fleetGrids(RoundStores& s) {
    return {&s.NetworkResultAttackerStartAR,  &s.NetworkResultAttackerLeftAR,
            &s.NetworkResultDefenderStartAR,  &s.NetworkResultDefenderLeftAR,
            &s.NetworkDefenseAttackerStartAR, &s.NetworkDefenseAttackerLeftAR,
            &s.NetworkDefenseDefenderStartAR, &s.NetworkDefenseDefenderLeftAR};
}

}  // namespace

void roundStoresSizePiece(RoundStores& s, int seats, int piece) {
    const int rows = std::clamp(seats, 0, kMaxHumanPlayers) * kMaxOrderRows;
    const size_t n = size_t(rows);
    switch (piece) {
        case 0:
            return resizeKeeping(s.NetworkOrderAR, n);
        case 1:
            return resizeKeeping(s.NetworkResultAR, n);
        case 2:
            return resizeKeeping(s.NetworkCombatReplayTextAR, n);
        case 3:
            return resizeKeeping(s.NetworkDefenseResultAR, n);
        case 4:
            return resizeKeeping(s.NetworkDefenseReplayTextAR, n);
        default:
            break;
    }
    // Pieces 5 to 12 map to grids 0 to 7, so piece 7 sizes the third one,
    // NetworkResultDefenderStartAR.
    if (piece >= 5 && piece < kRoundStorePieces)
        resizeKeeping(*fleetGrids(s)[size_t(piece - 5)], rows);
    // Set last, so that while growing no slot of a new seat is handed out before every store has
    // its rows.
    if (piece == kRoundStorePieces - 1) s.StoreSeatCount = std::clamp(seats, 0, kMaxHumanPlayers);
}

void roundStoresSize(RoundStores& s, int seats) {
    for (int piece = 0; piece < kRoundStorePieces; ++piece) roundStoresSizePiece(s, seats, piece);
}

// Leaves StoreSeatCount and the vectors' sizes alone; seats come into being only through
// roundStoresAppendSeat.
void roundStoresReserve(RoundStores& s, int seats) {
    const size_t n = size_t(std::clamp(seats, 0, kMaxHumanPlayers)) * size_t(kMaxOrderRows);
    s.NetworkOrderAR.reserve(n);
    s.NetworkResultAR.reserve(n);
    s.NetworkCombatReplayTextAR.reserve(n);
    s.NetworkDefenseResultAR.reserve(n);
    s.NetworkDefenseReplayTextAR.reserve(n);
    for (Grid<int>* grid : fleetGrids(s)) grid->reserveRows(int(n), kShipTypeCount);
}

void roundStoresAppendSeat(RoundStores& s) {
    if (s.StoreSeatCount >= kMaxHumanPlayers) return;
    ++s.StoreSeatCount;
    const size_t n = size_t(s.StoreSeatCount) * size_t(kMaxOrderRows);
    s.NetworkOrderAR.resize(n);
    s.NetworkResultAR.resize(n);
    s.NetworkCombatReplayTextAR.resize(n);
    s.NetworkDefenseResultAR.resize(n);
    s.NetworkDefenseReplayTextAR.resize(n);
    // Grids take one seat's rows on top of what they hold, while the vectors above are resized to
    // a total, so the grids must already match the old count.
    for (Grid<int>* grid : fleetGrids(s)) grid->appendRows(kMaxOrderRows, 0);
}
