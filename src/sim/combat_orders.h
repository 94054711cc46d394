// A player's combat moves of one round, resolved as one batch: every attack departs in row
// order, the arrivals are grouped by star, and each group fights a battle or lands. Leaves a
// result row for every order row and a defence report for every player attacked.
#pragma once
#include <vector>

#include "core/resumable.h"
#include "sim/order_row.h"

struct Game;

// Resolves the combat moves among `rowCount` order rows of player `playerId` for `round`
// into CombatBatchRows on the simulation controller; every order row gets its batch row, the
// other kinds only their common fields. True. With no rows only the defence count is reset.
Resumable<bool> scr_ResolveCombatOrders(Game& g, int playerId, int rowCount,
                                        std::vector<OrderRow> rows, int round);

// Per row, the number of the group it fights in: the row number + 1 of the group's leader.
// A row that did not move as a combat move is alone. Moves arriving where any move stopped
// early all join; elsewhere only moves with the same group number above 0 join.
Resumable<std::vector<int>> scr_CombatGroupPlan(Game& g, int rowCount, std::vector<OrderRow> rows,
                                                std::vector<int> arrival, std::vector<bool> moved,
                                                std::vector<bool> early);
