/*
 * Works out the turn log's display order and which result rows it leaves out. Repeats within a
 * combat group are hidden first, then the order is sorted by display group and sequence, and last
 * the neighbouring rows that form a stack are folded. The order array holds row numbers, while the
 * hidden flags are indexed by result row and not by display position. The rows' kinds and defence
 * flags must be set beforehand.
 */
#include "client/result_log_groups.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "client/result_rows.h"
#include "game.h"
#include "sim/world_state.h"

namespace {

bool ownAttack(const obj_ClientController& c, int row) {
    return c.ResultKindAR[size_t(row)] == kResultKindCombat &&
           !c.ResultDefenseReportAR[size_t(row)];
}

int groupId(const obj_ClientController& c, int row) {
    return c.ResultMetaAR(row, 10);
}

// A missing sequence, stored as 0, falls back to the row's place counted from 1: row 4 gives 5.
int sequence(const obj_ClientController& c, int row) {
    const int s = c.ResultMetaAR(row, 31);
    return s != 0 ? s : row + 1;
}

bool hasAttackers(const obj_ClientController& c, int row) {
    for (int t = 0; t < c.ResultCombatAttackerFleetStartAR.cols(); ++t)
        if (c.ResultCombatAttackerFleetStartAR(row, t) > 0) return true;
    return false;
}

}  // namespace

int clientResultLogGroup(const Game& g, int row) {
    const obj_ClientController& c = g.ClientController;
    const size_t i = size_t(row);
    // The defence flag is tested before the kind, so a defence report that also has the combat
    // kind does not land among the own attacks.
    if (c.ResultDefenseReportAR[i]) return c.ResultMetaAR(row, 28) != 0 ? 4 : 0;
    if (c.ResultKindAR[i] == kResultKindCombat) return 1;
    if (c.ResultKindAR[i] == kResultKindMove) return 2;
    return 3;
}

bool scr_RebuildResultLogGroups(Game& g) {
    obj_ClientController& c = g.ClientController;
    const int n = std::clamp(c.ResultCount, 0, kClientResultRows);
    c.ResultLogHiddenAR.assign(size_t(n), false);
    c.ResultLogOrderAR.resize(size_t(n));
    std::iota(c.ResultLogOrderAR.begin(), c.ResultLogOrderAR.end(), 0);

    // Every order of a combat group has its row; the first carries the group's battle.
    std::unordered_set<int> groupsSeen;
    for (int r = 0; r < n; ++r) {
        if (!ownAttack(c, r) || groupId(c, r) <= 0) continue;
        if (!groupsSeen.insert(groupId(c, r)).second) c.ResultLogHiddenAR[size_t(r)] = true;
    }

    // Rows with equal group and sequence keep their result order, because the sort is stable.
    std::stable_sort(c.ResultLogOrderAR.begin(), c.ResultLogOrderAR.end(), [&](int a, int b) {
        const int ga = clientResultLogGroup(g, a), gb = clientResultLogGroup(g, b);
        if (ga != gb) return ga < gb;
        return sequence(c, a) < sequence(c, b);
    });

    // Stacks: a move of several ship types between two stars is one row per type in ascending
    // type order; older reports list a battle's follow-on orders without a group id.
    for (int r = 1; r < n; ++r) {
        // The neighbour is the previous result row, not the previous one on display.
        const int p = r - 1;
        const size_t i = size_t(r), j = size_t(p);
        if (c.ResultKindAR[i] == kResultKindCombat && groupId(c, r) > 0) continue;
        if (c.ResultKindAR[i] != c.ResultKindAR[j] ||
            c.ResultDefenseReportAR[i] != c.ResultDefenseReportAR[j] ||
            c.ResultSourceAR[i] != c.ResultSourceAR[j] ||
            c.ResultTargetAR[i] != c.ResultTargetAR[j])
            continue;
        if (c.ResultKindAR[i] == kResultKindMove) {
            const int type = shipIndexFromLibrary(c, c.ResultCombatAttackerTypeAR[i]);
            const int before = shipIndexFromLibrary(c, c.ResultCombatAttackerTypeAR[j]);
            // Each type is compared with the row just before it. Types 2, 5, 3 hide the 5, while
            // the 3 starts a new stack.
            if (type >= 0 && before >= 0 && type > before) c.ResultLogHiddenAR[i] = true;
        } else if (ownAttack(c, r)) {
            // The row before may itself be hidden, so the walk goes back to the nearest shown one.
            // The follow-on is hidden when that leader lists attackers and the row lists none.
            int leader = p;
            while (c.ResultLogHiddenAR[size_t(leader)] && leader > 0) --leader;
            if (hasAttackers(c, leader) && !hasAttackers(c, r)) c.ResultLogHiddenAR[i] = true;
        }
    }
    return true;
}
