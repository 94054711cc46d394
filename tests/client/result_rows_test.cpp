/*
 * Feeds one result row per code into the client and checks what the turn log will store for it.
 * Each case fills the leading fields of a fresh SnapshotRow and passes it to clientResultRowSet
 * with its own index; the kind, cost, reason and fleet counts are then read back from the client's
 * parallel arrays at that index. The world state and both libraries must be set up first, because
 * the reasons contain star and item names.
 */
#include "client/result_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "client/snapshot_apply.h"
#include "game.h"
#include "test_support.h"

namespace {

struct ResultRowsTest : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_ClientController& c = g.ClientController;

    void SetUp() override {
        worldStateCreate(g);
        scr_InitShipLibrary(g, c);
        scr_InitStructureLibrary(g, c);
    }
};

TEST_F(ResultRowsTest, KindCostAndReasonByCode) {
    // The code alone does not settle the reason. Code 33 gives a partial move when f5 and f6 are 0
    // but no text when they are 1 and 4, and code 18 reads f3 as an item: 1003 is Era 3, 2001 is
    // SY, 2 is DR1.
    struct Case {
        const char* name;
        uint32_t f0, f1, f2, f3, code, f5, f6;
        int kind;
        bool defence;
        int cost;
        const char* reason;
    } cases[] = {
        {"partial move in combat, no battle", 1, 9, 3, 10, 33, 0, 0, 2, false, 0,
         "Partial movement: stopped at 2/2"},
        {"no combat", 1, 9, 3, 9, 32, 0, 0, 2, false, 0, "No combat at Star 2/1."},
        {"era purchase", 0, 0, 0, 1003, 18, 90, 0, 1, false, 90, "Increased to Era 3 for $90"},
        {"structure purchase", 4, 4, 1, 2001, 18, 10, 0, 1, false, 10, "Purchased SY for $10"},
        {"ship purchase", 4, 4, 5, 2, 18, 15, 0, 1, false, 15, "Purchased 5 DR1 for $15"},
        {"item that names nothing", 4, 4, 5, 999999, 18, 15, 0, 1, false, 15,
         "Purchased 5  for $15"},
        {"no shipyard", 4, 4, 5, 2, 23, 0, 0, 1, false, 0,
         "Purchase failed: this star has no Shipyard"},
        {"design", 0, 0, 0, 3002, 25, 0, 0, 3, false, 0,
         "Era 2 Custom design submitted. Price is available this turn."},
        {"defence report", 3, 3, 0, 3, 54, 0, 0, 2, true, 0, ""},
        {"battle", 1, 9, 3, 9, 33, 1, 4, 2, false, 0, ""},
        {"move failed", 1, 2, 3, 2, 4, 0, 0, 0, false, 0,
         "Order failed: not enough units at source"},
        {"unknown code", 1, 2, 3, 2, 24, 0, 0, 1, false, 0, ""},
    };
    int i = 0;
    for (const Case& k : cases) {
        SnapshotRow row;
        row.fields = {k.f0, k.f1, k.f2, k.f3, k.code, k.f5, k.f6};
        // Set after the brace assignment, which replaces the whole field array.
        row.fields[31] = 77;
        row.fleet.assign(4 * 22, 0);
        // Each ship row takes four values, so this is the second value of row 3, the attackers
        // left.
        row.fleet[4 * 3 + 1] = 6;
        row.text = "replay";
        clientResultRowSet(g, i, row);
        EXPECT_EQ(c.ResultKindAR[size_t(i)], k.kind) << k.name;
        EXPECT_EQ(c.ResultDefenseReportAR[size_t(i)], k.defence) << k.name;
        EXPECT_EQ(c.ResultPurchaseCostAR[size_t(i)], k.cost) << k.name;
        EXPECT_EQ(c.ResultReasonAR[size_t(i)], k.reason) << k.name;
        EXPECT_EQ(c.ResultArrivalAR[size_t(i)], int(k.f3)) << k.name;
        EXPECT_EQ(c.ResultMetaAR(i, 31), 77) << k.name;
        EXPECT_EQ(c.ResultCombatAttackerFleetLeftAR(i, 3), 6) << k.name;
        EXPECT_EQ(c.ResultCombatReplayTextAR[size_t(i)], "replay") << k.name;
        EXPECT_TRUE(c.ResultRouteAR[size_t(i)].empty()) << k.name;
        ++i;
    }
}

}  // namespace
