// The attack bundle search, the normal attack test and the recon probes, called directly on a
// small hand-built view.
#include "npc/npc_attack_bundle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "npc/npc_purchase_rules.h"
#include "npc/npc_recon.h"
#include "npc_plan_world.h"
#include "sim/price.h"

namespace {

using namespace npc_world;
using Rows = std::vector<std::pair<int, int>>;  // ship row, quantity

// Builds the map for the bundle search and turns the controller's parallel result arrays into rows
// that can be compared.
struct BundleWorld : PlanWorld {
    // 0-1-2-3: the seat holds 0 and 1, with 3 Fighter 1 (attack power 4, defence power 2)
    // and 3 Defender 1 (2 and 4) at 1: friendly defence 18 there. Seat 2 holds 2 (a Defense
    // Platform, seen) and 3 (not seen).
    void build4(int fighters = 3) {
        line(4);
        own(0, 1);
        own(1, 1);
        own(2, 2);
        own(3, 2);
        ships(1, 1, FR1, fighters);
        ships(1, 1, DR1, 3);
        stand(2, DP);
        routesKnown(1, {0, 1});
        see(1, {2});
        // Comes last because the view is made from the ownership, ships and sight set above.
        ASSERT_TRUE(viewForSteps(1));
    }
    Rows bundle() const {
        Rows out;
        for (int i = 0; i < c.NPCBundleCount; ++i) {
            // Only star 1 holds ships, so every row must leave from there and share one route.
            EXPECT_EQ(c.NPCBundleSourceAR[i], 1);
            EXPECT_EQ(c.NPCBundleRouteAR[i], (std::vector<int>{2, 2, 3}));
            out.emplace_back(c.NPCBundleShipAR[i], c.NPCBundleQuantityAR[i]);
        }
        return out;
    }
};

TEST_F(BundleWorld, FirstBundleInSearchOrderWithinAllowanceAndRows) {
    struct Case {
        const char* what;
        double need, required;
        int rowLimit;
        bool found;
        Rows rows;
    };
    // Fighters give 4 attack for 2 defence and Defenders 2 for 4, so fighters go first. Need 13
    // takes three fighters for 12 and one Defender for 14. With 14 required, star 1 can spare 18 -
    // 14 = 4 defence: two fighters, attack 8, so a need of 10 fails.
    const Case cases[] = {
        {"exactly the need", 8, 0, 256, true, {{FR1, 2}}},
        {"best ratio first, then the rest", 14, 0, 256, true, {{FR1, 3}, {DR1, 1}}},
        {"overshoot by the last ship", 13, 0, 256, true, {{FR1, 3}, {DR1, 1}}},
        {"allowance 4 keeps two fighters", 8, 14, 256, true, {{FR1, 2}}},
        {"allowance 4 cannot reach 10", 10, 14, 256, false, {}},
        {"negative allowance gives nothing", 1, 19, 256, false, {}},
        {"two rows fit", 18, 0, 2, true, {{FR1, 3}, {DR1, 3}}},
        {"one row is too few", 18, 0, 1, false, {}},
        {"no need", 0, 0, 256, false, {}},
    };
    build4();
    for (const Case& k : cases) {
        // Set for every case, since the world is built once and the value would otherwise carry
        // over.
        c.NPCRequiredDefenseAR[1] = k.required;
        EXPECT_EQ(scr_NPCSelectAttackBundle(g, -1, 2, k.need, 0, k.rowLimit).run(), k.found)
            << k.what;
        EXPECT_EQ(bundle(), k.rows) << k.what;
        EXPECT_FALSE(c.NPCBundleSearchLimited) << k.what;
    }
}

TEST_F(BundleWorld, NoBundleForATargetNotSeenOrNotKnownWellEnough) {
    build4();
    // Star 3 fails because it is not seen. Star 2 is seen, so clearing its known flag is what
    // refuses the second search.
    EXPECT_FALSE(scr_NPCSelectAttackBundle(g, -1, 3, 1, 0, 256).run());
    c.NPCCombatTargetKnownAR[2] = false;
    EXPECT_FALSE(scr_NPCSelectAttackBundle(g, -1, 2, 1, 0, 256).run());
    EXPECT_EQ(c.NPCBundleCount, 0);
}

TEST_F(BundleWorld, LargeCommitmentsSplitIntoRowsOfTenThousand) {
    build4(25000);
    // 25000 fighters at 4 attack make exactly 100000, which takes three rows. Two rows carry at
    // most 20000 ships, or 80000, so the second search finds nothing.
    ASSERT_TRUE(scr_NPCSelectAttackBundle(g, -1, 2, 100000, 0, 3).run());
    EXPECT_EQ(bundle(), (Rows{{FR1, 10000}, {FR1, 10000}, {FR1, 5000}}));
    EXPECT_FALSE(scr_NPCSelectAttackBundle(g, -1, 2, 100000, 0, 2).run());
}

// 0-1-2: the seat holds 0 (home, a yard, 2 Defender 1) and 1 (a Scout 1, 2 Fighter 1); seat
// 2 (race 17, low profile) holds seen star 2 with a Defense Platform, so a probe is wanted.
// Without `stock` only the Scout is there.
struct ReconWorld : PlanWorld {
    // Rebuilds the whole map, so a test can call it again to drop the orders and reservations of
    // an earlier plan.
    void build3(bool stock = true) {
        build(3);
        seat(5, 0, 1, 0);
        seat(17);
        chain({0, 1, 2});
        own(0, 1);
        own(1, 1);
        own(2, 2);
        ships(1, 1, SC1, 1);
        if (stock) {
            ships(0, 1, DR1, 2);
            ships(1, 1, FR1, 2);
        }
        stand(0, SY);
        stand(2, DP);
        routesKnown(1, {0, 1});
        see(1, {2});
        w.PlayerCreditsAR[0] = 100;
        ASSERT_TRUE(viewForSteps(1));
        ASSERT_TRUE(c.NPCProbeRequiredAR[2]);
        // As a combat intel record would, so that a full attack can be weighed.
        c.NPCCombatTargetKnownAR[2] = true;
    }
};

TEST_F(ReconWorld, TheCheapestFreeShipProbesAndTheBorderStockCoversItsReplacement) {
    build3();
    // The last argument is the group number already in use: from 4, the probe gets group 5 and the
    // seed ends at 5.
    ASSERT_TRUE(scr_NPCReconPlan(g, 100, 256, 4).run());
    EXPECT_EQ(c.NPCReconStatusAR[2], "PROBE");
    ASSERT_EQ(c.NPCReconOrderCount, 1);
    const OrderRow& probe = c.NPCReconOrderAR[0];
    // Orders count stars and ship types from 1, so source 2 is star 1 and destination 3 is star 2,
    // while the planning arrays count from 0.
    EXPECT_EQ(probe[kOrderSource], 2u);
    EXPECT_EQ(probe[kOrderDestination], 3u);
    EXPECT_EQ(probe[kOrderShipType], uint32_t(SC1 + 1));
    EXPECT_EQ(probe[kOrderCombat], 1u);
    EXPECT_EQ(probe[kOrderGroup], 5u);
    EXPECT_EQ(c.NPCReconGroupSeed, 5);
    EXPECT_EQ(c.NPCPlanFreeShipAR(1, SC1), 0);
    // Star 1 still holds two fighters: the first moving type there is the stock.
    EXPECT_EQ(c.NPCReconSupplyStatusAR[2], "BORDER_STOCK");
    EXPECT_EQ(c.NPCReconSupplyReservedAR(1, FR1), 1);
    // A replacement covered by stock costs nothing, so the whole 100 remains.
    EXPECT_EQ(c.NPCReconPlannedBudget, 100);
}

TEST_F(ReconWorld, CapacityAndHomeGapAndReleases) {
    struct Case {
        const char* what;
        int capacity;
        double homeGap;
        const char* status;
        const char* supply;
    };
    // With no room for orders the plan still succeeds and reports the limit for the star. A
    // defence gap at home makes the plan return false before any probe or supply is considered.
    const Case cases[] = {
        {"capacity 0", 0, 0, "QUEUE_LIMIT", "BORDER_STOCK"},
        {"home gap", 256, 1, "NOT_APPLICABLE", "NOT_REQUESTED"},
    };
    for (const Case& k : cases) {
        build3();
        // Follows build3, which builds the view afresh and could replace a value set earlier.
        c.NPCDefenseGapAR[0] = k.homeGap;
        EXPECT_EQ(scr_NPCReconPlan(g, 100, k.capacity, 0).run(), k.homeGap == 0) << k.what;
        EXPECT_EQ(c.NPCReconStatusAR[2], k.status) << k.what;
        EXPECT_EQ(c.NPCReconSupplyStatusAR[2], k.supply) << k.what;
        EXPECT_EQ(c.NPCReconOrderCount, 0) << k.what;
    }
    build3();
    ASSERT_TRUE(scr_NPCReconPlan(g, 100, 256, 0).run());
    // Gives the Scout back to the free ships and turns the target over to a full attack. The
    // second call returns false because no probe is left to release.
    EXPECT_TRUE(scr_NPCReconReleaseProbe(g, 2));
    EXPECT_EQ(c.NPCReconStatusAR[2], "FULL_ATTACK");
    EXPECT_EQ(c.NPCPlanFreeShipAR(1, SC1), 1);
    EXPECT_EQ(c.NPCReconProbeCount, 0);
    EXPECT_FALSE(scr_NPCReconReleaseProbe(g, 2));
}

TEST_F(ReconWorld, WithoutBorderStockAHullIsBoughtAtTheYard) {
    build3(false);
    ASSERT_TRUE(scr_NPCReconPlan(g, 100, 256, 0).run());
    EXPECT_EQ(c.NPCReconSupplyStatusAR[2], "PURCHASED");
    // The first order is the probe itself and the second buys its replacement.
    ASSERT_EQ(c.NPCReconOrderCount, 2);
    EXPECT_EQ(c.NPCReconOrderPurposeAR[1], "PROBE_REPLACEMENT");
    const OrderRow& buy = c.NPCReconOrderAR[1];
    EXPECT_EQ(buy[kOrderSource], 1u);
    EXPECT_EQ(buy[kOrderDestination], 0u);
    EXPECT_EQ(buy[kOrderQuantity], 1u);
    EXPECT_LT(c.NPCReconPlannedBudget, 100);
    // The purchase code is one above the row that the price function takes, and the price is
    // rounded up to whole credits before it leaves the budget.
    EXPECT_EQ(
        c.NPCReconPlannedBudget,
        100 - priceCeilInt(npcShipPurchasePrice(g, int(buy[kOrderPurchaseCode]) - 1).credits));
}

// Whatever the search finds, the probe's ship, row and status are as before the test.
TEST_F(ReconWorld, NormalAttackTestLeavesTheProbeAsItWas) {
    // Need 9 takes the probe's Scout with both fighters; 1000 finds nothing.
    for (const double need : {1.0, 9.0, 1000.0}) {
        build3();
        ASSERT_TRUE(scr_NPCReconPlan(g, 100, 256, 0).run());
        // Copies taken before the search, because it may borrow the probe's ship and must put back
        // every count and defence value it changed.
        const Grid<int> free = c.NPCPlanFreeShipAR, expected = c.NPCPlanShipCountAR;
        const std::vector<double> friendly = c.NPCFriendlyDefenseAR, gap = c.NPCDefenseGapAR;
        EXPECT_EQ(scr_NPCSelectNormalAttack(g, 2, need, 1).run(), need < 10) << need;
        // Two fighters give 8, one short of 9, so the bundle has to include the Scout that the
        // probe holds. This is the case where restoring matters even though the search succeeds.
        if (need == 9) {
            ASSERT_EQ(c.NPCBundleCount, 2);
            EXPECT_EQ(c.NPCBundleShipAR[1], SC1);
        }
        EXPECT_EQ(c.NPCReconStatusAR[2], "PROBE");
        EXPECT_TRUE(c.NPCReconOrderActiveAR[0]);
        EXPECT_EQ(c.NPCReconProbeCount, 1);
        for (int t = 0; t < c.NPCShipTypeCount; ++t) {
            EXPECT_EQ(c.NPCPlanFreeShipAR(1, t), free(1, t));
            EXPECT_EQ(c.NPCPlanShipCountAR(1, t), expected(1, t));
        }
        EXPECT_EQ(c.NPCFriendlyDefenseAR, friendly);
        EXPECT_EQ(c.NPCDefenseGapAR, gap);
    }
}

}  // namespace
