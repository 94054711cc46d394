#include "sim/round_stores.h"

#include <algorithm>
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
    Grid<int> next(rows, kShipTypeCount, 0);
    const int keptRows = std::min(rows, grid.rows());
    const int keptCols = std::min(kShipTypeCount, grid.cols());
    for (int r = 0; r < keptRows; ++r)
        for (int c = 0; c < keptCols; ++c) next(r, c) = grid(r, c);
    grid = std::move(next);
}

template <class F>
void forEachFleetGrid(RoundStores& s, F f) {
    for (Grid<int>* grid : {&s.NetworkResultAttackerStartAR, &s.NetworkResultAttackerLeftAR,
                            &s.NetworkResultDefenderStartAR, &s.NetworkResultDefenderLeftAR,
                            &s.NetworkDefenseAttackerStartAR, &s.NetworkDefenseAttackerLeftAR,
                            &s.NetworkDefenseDefenderStartAR, &s.NetworkDefenseDefenderLeftAR})
        f(*grid);
}

}  // namespace

void roundStoresSize(RoundStores& s, int seats) {
    s.StoreSeatCount = std::clamp(seats, 0, kMaxHumanPlayers);
    const int rows = s.StoreSeatCount * kMaxOrderRows;
    const size_t n = size_t(rows);
    resizeKeeping(s.NetworkOrderAR, n);
    resizeKeeping(s.NetworkResultAR, n);
    resizeKeeping(s.NetworkCombatReplayTextAR, n);
    resizeKeeping(s.NetworkDefenseResultAR, n);
    resizeKeeping(s.NetworkDefenseReplayTextAR, n);
    forEachFleetGrid(s, [&](Grid<int>& grid) { resizeKeeping(grid, rows); });
}

void roundStoresReserve(RoundStores& s, int seats) {
    const size_t n = size_t(std::clamp(seats, 0, kMaxHumanPlayers)) * size_t(kMaxOrderRows);
    s.NetworkOrderAR.reserve(n);
    s.NetworkResultAR.reserve(n);
    s.NetworkCombatReplayTextAR.reserve(n);
    s.NetworkDefenseResultAR.reserve(n);
    s.NetworkDefenseReplayTextAR.reserve(n);
    forEachFleetGrid(s, [&](Grid<int>& grid) { grid.reserveRows(int(n), kShipTypeCount); });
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
    forEachFleetGrid(s, [](Grid<int>& grid) { grid.appendRows(kMaxOrderRows, 0); });
}
