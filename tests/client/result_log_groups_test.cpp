/*
 * Checks how scr_RebuildResultLogGroups arranges the turn log. From the result rows it makes
 * ResultLogOrderAR, the row indices in display order, and ResultLogHiddenAR, the flags of rows
 * folded under an earlier one. The tests append rows straight to the controller's arrays and set
 * the fields that decide grouping before they call the rebuild.
 */
#include "client/result_log_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/result_rows.h"
#include "game.h"
#include "sim/rule_tables.h"
#include "test_support.h"

namespace {

struct ResultLogGroupsTest : ::testing::Test {
    // Must stay declared ahead of g, which is constructed from it.
    TestPlatform platform;
    Game g{platform};
    obj_ClientController& c = g.ClientController;

    void SetUp() override { scr_InitShipLibrary(g, c); }
    // Rows share source 10 and target 19, so nothing in their stars keeps them from folding unless
    // a test changes it.
    int row(int kind, bool defence = false, int sequence = 0) {
        const int r = c.ResultCount++;
        c.ResultKindAR[size_t(r)] = kind;
        c.ResultDefenseReportAR[size_t(r)] = defence;
        c.ResultSourceAR[size_t(r)] = 10;
        c.ResultTargetAR[size_t(r)] = 19;
        c.ResultMetaAR(r, 31) = sequence;
        return r;
    }
    int move(int shipTypeId) {
        const int r = row(kResultKindMove);
        c.ResultCombatAttackerTypeAR[size_t(r)] = shipTypeId;
        return r;
    }
    std::vector<int> hiddenRows() const {
        std::vector<int> out;
        for (size_t r = 0; r < c.ResultLogHiddenAR.size(); ++r)
            if (c.ResultLogHiddenAR[r]) out.push_back(int(r));
        return out;
    }
};

TEST_F(ResultLogGroupsTest, OrdersByGroupThenSequence) {
    row(kResultKindPurchase);
    move(1);
    // Rows 2 and 3 share the value 2 in slot 10 and form one group: 2 leads and 3 is hidden.
    for (int k = 0; k < 2; ++k) c.ResultMetaAR(row(kResultKindCombat, false, 7), 10) = 2;
    // Row 4 sorts behind even the purchase because slot 28 is set, while row 5, a defence without
    // it, comes first.
    c.ResultMetaAR(row(kResultKindCombat, true, 3), 28) = 1;
    row(kResultKindCombat, true, 9);
    ASSERT_TRUE(scr_RebuildResultLogGroups(g));
    EXPECT_EQ(c.ResultLogOrderAR, (std::vector<int>{5, 2, 3, 1, 0, 4}));
    EXPECT_EQ(hiddenRows(), std::vector<int>{3});

    // A failed attack has a group of its own and no sequence: it sorts by its row index.
    c.ResultMetaAR(row(kResultKindCombat), 10) = 5;  // row 6: sequence 7, as the attack's
    c.ResultMetaAR(row(kResultKindCombat), 10) = 6;  // row 7: sequence 8
    scr_RebuildResultLogGroups(g);
    EXPECT_EQ(c.ResultLogOrderAR, (std::vector<int>{5, 2, 3, 6, 7, 1, 0, 4}));
    EXPECT_EQ(hiddenRows(), std::vector<int>{3});
}

TEST_F(ResultLogGroupsTest, MoveStacksFoldOnAscendingTypes) {
    row(kResultKindPurchase);
    row(kResultKindPurchase);
    row(kResultKindPurchase);
    // Rows 4 and 5 fold under row 3 because the types rise 1, 2, 4. Row 6 drops to 0 and starts a
    // new stack, and row 7 only equals it, so it stands alone. Row 8 would rise again but has
    // another source.
    for (int id : {2, 3, 5, 1, 1}) move(id);  // type rows 1, 2, 4, 0, 0
    c.ResultSourceAR[size_t(move(2))] = 11;   // another source
    scr_RebuildResultLogGroups(g);
    EXPECT_EQ(hiddenRows(), (std::vector<int>{4, 5}));
    // Stable: the purchases keep their row order behind the moves.
    EXPECT_EQ(c.ResultLogOrderAR, (std::vector<int>{3, 4, 5, 6, 7, 8, 0, 1, 2}));
}

TEST_F(ResultLogGroupsTest, OlderReportsFoldFollowOnAttacks) {
    // Rows of an older report: no group ids; follow-on orders carry no fleet of their own.
    const int leader = row(kResultKindCombat);
    c.ResultCombatAttackerFleetStartAR(leader, 1) = 3;
    row(kResultKindCombat);
    row(kResultKindCombat);
    const int defence = row(kResultKindCombat, true);
    c.ResultCombatAttackerFleetStartAR(defence, 1) = 3;
    // This defence carries no fleet either, yet it stays visible: the folding applies to attacks.
    row(kResultKindCombat, true);
    scr_RebuildResultLogGroups(g);
    EXPECT_EQ(hiddenRows(), (std::vector<int>{1, 2}));
}

TEST_F(ResultLogGroupsTest, EmptyAndSingle) {
    // Stale entries from a longer log must go when there are no results, or the log would point at
    // rows that do not exist.
    c.ResultLogOrderAR = {3, 1};
    c.ResultLogHiddenAR = {true, true};
    scr_RebuildResultLogGroups(g);
    EXPECT_TRUE(c.ResultLogOrderAR.empty());
    EXPECT_TRUE(c.ResultLogHiddenAR.empty());
    move(1);
    scr_RebuildResultLogGroups(g);
    EXPECT_EQ(c.ResultLogOrderAR, std::vector<int>{0});
    EXPECT_TRUE(hiddenRows().empty());
}

}  // namespace
