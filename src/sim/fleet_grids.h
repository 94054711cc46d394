// FleetGrids: the four fleet grids of report rows (attacker start and left, defender start and
// left; row x ship type) seen together, so a row is copied, cleared or read in one place.
#pragma once
#include <array>
#include <type_traits>

#include "sim/grid.h"

// One ship type's figures in one row, in the order rows carry them: attacker start, attacker
// left, defender start, defender left.
using FleetCell = std::array<int, 4>;

template <class G>
struct FleetGridsOf {
    G& attackerStart;
    G& attackerLeft;
    G& defenderStart;
    G& defenderLeft;

    // A view that may write converts to one that only reads.
    template <class H>
    requires(std::is_same_v<H, const G> && !std::is_const_v<G>) operator FleetGridsOf<H>() const {
        return {attackerStart, attackerLeft, defenderStart, defenderLeft};
    }

    // The four figures; 0 where a grid has no such cell.
    FleetCell get(int row, int type) const {
        return {attackerStart.get(row, type, 0), attackerLeft.get(row, type, 0),
                defenderStart.get(row, type, 0), defenderLeft.get(row, type, 0)};
    }

    // Sets the four figures; a grid without the cell is left alone.
    void set(int row, int type, const FleetCell& v) const requires(!std::is_const_v<G>) {
        G* grids[4] = {&attackerStart, &attackerLeft, &defenderStart, &defenderLeft};
        for (int k = 0; k < 4; ++k)
            if (grids[k]->inRange(row, type)) (*grids[k])(row, type) = v[size_t(k)];
    }

    void clearRow(int row) const requires(!std::is_const_v<G>) {
        attackerStart.fillRow(row, 0);
        attackerLeft.fillRow(row, 0);
        defenderStart.fillRow(row, 0);
        defenderLeft.fillRow(row, 0);
    }

    // Copies the first `types` ship types of row `fromRow` into row `toRow` of `to`; both rows
    // must lie inside the grids.
    template <class H>
    void copyRow(int fromRow, const FleetGridsOf<H>& to, int toRow, int types) const {
        for (int s = 0; s < types; ++s) to.attackerStart(toRow, s) = attackerStart(fromRow, s);
        for (int s = 0; s < types; ++s) to.attackerLeft(toRow, s) = attackerLeft(fromRow, s);
        for (int s = 0; s < types; ++s) to.defenderStart(toRow, s) = defenderStart(fromRow, s);
        for (int s = 0; s < types; ++s) to.defenderLeft(toRow, s) = defenderLeft(fromRow, s);
    }
};

using FleetGrids = FleetGridsOf<Grid<int>>;
using ConstFleetGrids = FleetGridsOf<const Grid<int>>;
