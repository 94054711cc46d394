// Move drafting through the dispatcher: the build-fleet menu, the queue limit, the click that
// hits a star, target choice, queued fleet rows and manual routes.
#include <gtest/gtest.h>

#include "client/order_queue.h"
#include "client/star_selection.h"
#include "draft_fixture.h"

namespace {

struct Moves : DraftingTest {
    // Stars 1-2-...-9 and 6-9; seat 1 owns 1 to 6 and 9, player 2 owns 7, 8 is free.
    Moves() {
        mirror(20);
        chain({1, 2, 3, 4, 5, 6, 7, 8, 9});
        link(6, 9);
        own({1, 2, 3, 4, 5, 6, 9});
        own({7}, 2);
        ships(5, 7, 4);
        ships(5, 9, 2);
        ships(5, 1, 3);
    }
};

}  // namespace

TEST_F(Moves, BuildFleetMenuLocksTheSourceAndBoundsCounts) {
    c.SelectedStarID = 0;
    cmd("BeginMove");
    EXPECT_TRUE(c.MoveShipMenuOpen);
    EXPECT_EQ(c.MoveSourceID, 0);
    EXPECT_EQ(c.OrderStatus, "Browse stars, then select a ship to lock the fleet origin.");
    // Browsing moves the source until a type is chosen.
    click(4);
    EXPECT_EQ(c.MoveSourceID, 4);
    cmd("ChooseMoveShip", 7);  // none at star 4: nothing, not even a status
    EXPECT_EQ(c.MoveShipTypeIDDraft, 0);
    click(5);
    EXPECT_EQ(c.OrderStatus, "Inspecting Star 1/5. Select a ship here to lock the origin.");
    cmd("ChooseMoveShip", 9);
    EXPECT_EQ(c.OrderStatus, "SC3 selected: 1. Click again to add; [ removes one.");
    click(4);
    EXPECT_EQ(c.MoveSourceID, 5);
    EXPECT_EQ(c.PlanningInspectStarID, 4);
    cmd("AdjustMoveQuantity", -1);
    cmd("AdjustMoveQuantity", -1);
    EXPECT_EQ(c.MoveQuantityDraftAR[8], 0);
    cmd("SetMoveQuantityAll");
    cmd("AdjustMoveQuantity", 1);
    EXPECT_EQ(c.MoveQuantityDraftAR[8], 2);
    EXPECT_EQ(c.OrderStatus, "SC3 selected: 2. Choose another type or continue.");
    // The digit shortcuts number the types held at the source: 1 SC1, 2 the type 7, 3 type 9.
    EXPECT_TRUE(scr_MoveShipShortcut(g, 2));
    EXPECT_EQ(c.MoveShipTypeIDDraft, 7);
    EXPECT_FALSE(scr_MoveShipShortcut(g, 4));
}

TEST_F(Moves, TheQueueLimitRefusesFleetsThatWouldPassIt) {
    fillQueue(255);
    fleet(5, {{7, 1}, {9, 1}, {1, 1}});
    EXPECT_EQ(c.OrderStatus, "Queue safety limit reached");
    EXPECT_TRUE(c.MoveShipMenuOpen);
    EXPECT_FALSE(c.ChoosingTarget);
    cmd("CancelDraft");
    fleet(5, {{7, 2}});
    EXPECT_TRUE(c.ChoosingTarget);
    EXPECT_EQ(
        c.OrderStatus,
        "2 units selected. Click a destination to inspect it, then click it again to confirm.");

    cmd("CancelDraft");
    fillQueue(256);
    c.MoveKindDraft = false;
    cmd("BeginCombat");
    EXPECT_TRUE(c.MoveKindDraft);
    EXPECT_FALSE(c.MoveShipMenuOpen);
    EXPECT_EQ(c.OrderStatus, "Queue safety limit reached");
}

TEST_F(Moves, TwoClicksQueueOneRowPerTypeInTableOrder) {
    fleet(5, {{9, 1}, {7, 2}});
    click(9);
    EXPECT_EQ(c.OrderStatus, "Inspecting Star 2/1. Click it again to move here.");
    EXPECT_EQ(c.PendingCount, 0);
    click(9);
    ASSERT_EQ(c.PendingCount, 2);
    const OrderRow seven{5, 9, 2, 3, 5, 6, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0};
    const OrderRow nine{5, 9, 1, 3, 5, 6, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0};
    EXPECT_EQ(c.PendingOrderAR[0], seven);
    EXPECT_EQ(c.PendingOrderAR[1], nine);
    EXPECT_EQ(c.ReviewIndex, 1);
    EXPECT_EQ(c.PendingTurn, 4);
    EXPECT_FALSE(c.ChoosingTarget);
    EXPECT_EQ(c.OrderStatus, "Move fleet queued: 3 units across 2 types");
}

TEST_F(Moves, TargetChoiceRefusalsAndCombatGroups) {
    // A movement fleet may not end at an unowned star; target choice continues.
    fleet(5, {{7, 1}});
    click(8);
    click(8);
    EXPECT_EQ(c.OrderStatus,
              "Move orders must end at a star you own. Use Combat to claim territory.");
    EXPECT_TRUE(c.ChoosingTarget);
    // No route over own stars.
    click(9);
    click(9);
    EXPECT_EQ(c.PendingCount, 1);
    c.StarOwnerAR[5] = 2;  // star 6 lost: no own route to 9 any more
    fleet(5, {{7, 1}});
    click(9);
    click(9);
    EXPECT_EQ(c.OrderStatus, "No valid route. Choose another destination or edit the route.");
    EXPECT_TRUE(c.ChoosingTarget);
    c.StarOwnerAR[5] = 1;
    // The fleet gone from its source ends target choice.
    c.StarShipCountAR(4, 6) = 0;
    click(4);
    click(4);
    EXPECT_EQ(c.OrderStatus, "That source no longer has enough FR2");
    EXPECT_FALSE(c.ChoosingTarget);
    c.StarShipCountAR(4, 6) = 4;

    // Combat: three types share a new group above every field 22 in the queue; one type: 0.
    c.PendingOrderAR[0][kOrderGroup] = 0;
    OrderRow scrap{};
    scrap[kOrderSource] = 5;
    scrap[kOrderQuantity] = 1;
    scrap[kOrderPurchaseCode] = 1;
    scrap[kOrderGroup] = 1;
    clientQueueAppend(c, scrap);
    fleet(5, {{1, 1}, {7, 1}, {9, 1}}, true);
    click(7);
    click(7);
    ASSERT_EQ(c.PendingCount, 5);
    for (int r = 2; r < 5; ++r) {
        EXPECT_EQ(c.PendingOrderAR[size_t(r)][kOrderGroup], 2u);
        EXPECT_EQ(c.PendingOrderAR[size_t(r)][kOrderCombat], 1u);
    }
    EXPECT_EQ(c.OrderStatus, "Combat fleet queued: 3 units across 3 types");
    fleet(5, {{1, 1}}, true);
    click(8);
    click(8);
    EXPECT_EQ(c.PendingOrderAR[5][kOrderGroup], 0u);
    // Reopening from target choice keeps the kind.
    fleet(5, {{1, 1}});
    cmd("BeginCombat");
    EXPECT_TRUE(c.MoveShipMenuOpen);
    EXPECT_FALSE(c.MoveKindDraft);
    EXPECT_EQ(c.OrderStatus, "Fleet editing reopened; selections kept");
}

TEST_F(DraftingTest, TheHitTestPicksTheNearestStarAndTheLowerIndexOnATie) {
    mirror(3);
    c.StarXAR = {100, 140, 120};
    c.StarYAR = {100, 100, 100};
    c.StarKnownAR[2] = false;  // unknown stars are never hit
    EXPECT_EQ(clientStarAtPoint(g, 120, 100), 1);
    EXPECT_EQ(clientStarAtPoint(g, 125, 100), 2);
    EXPECT_EQ(clientStarAtPoint(g, 100, 131.9), 1);
    EXPECT_EQ(clientStarAtPoint(g, 100, 133), 0);
    // Fully zoomed out the smallest star still has a hit radius of at least 32.
    cam.WorldWidth = cam.MapWidth * 4;
    cam.WorldHeight = cam.MapHeight * 4;
    cam.WorldScale = 4;
    c.StarXAR = {400, 4000, 4000};
    c.StarYAR = {400, 4000, 4000};
    EXPECT_EQ(clientStarAtPoint(g, 100, 131.9), 1);
    // Plain selection; a miss clears it.
    cam.WorldScale = 1;
    cam.WorldWidth = cam.WorldHeight = 100000;
    c.StarXAR = {100, 300, 500};
    c.StarYAR = {100, 100, 100};
    click(2);
    EXPECT_EQ(c.SelectedStarID, 2);
    cmd("SelectStar", 900, 900);
    EXPECT_EQ(c.SelectedStarID, 0);
}

TEST_F(Moves, ManualRoutesFollowKnownRoutesAndTheFleetsKind) {
    cmd("BeginManualRoute");
    EXPECT_FALSE(c.RouteEditActive);  // only during target choice
    fleet(5, {{7, 1}});
    cmd("BeginManualRoute");
    EXPECT_EQ(c.OrderStatus, "Manual route: click connected stars in order; Enter finishes.");
    cmd("CommitManualRoute");
    EXPECT_EQ(c.OrderStatus, "Manual route needs at least one destination star.");
    EXPECT_FALSE(scr_ManualRouteStar(g, 3));
    EXPECT_EQ(c.OrderStatus, "Manual route: that star is not connected to the previous star.");
    EXPECT_TRUE(scr_ManualRouteStar(g, 4));
    EXPECT_EQ(c.OrderStatus, "Manual route: 1 stops. Enter finishes.");
    c.OrderStatus = "kept";
    EXPECT_FALSE(scr_ManualRouteStar(g, 4));  // the last star again: nothing at all
    EXPECT_EQ(c.OrderStatus, "kept");
    EXPECT_FALSE(scr_ManualRouteStar(g, 5));
    EXPECT_EQ(c.OrderStatus, "Manual route cannot repeat a star.");
    EXPECT_TRUE(scr_ManualRouteStar(g, 3));
    cmd("CommitManualRoute");
    ASSERT_EQ(c.PendingCount, 1);
    const OrderRow& r = c.PendingOrderAR[0];
    EXPECT_EQ(r[kOrderDestination], 3u);
    EXPECT_EQ(r[kOrderRouteCount], 3u);
    EXPECT_EQ(r[kOrderRouteFirst + 1], 4u);
    EXPECT_FALSE(c.RouteEditActive);

    // Movement routes stay in own stars; combat routes end at the first enemy star.
    fleet(5, {{7, 1}});
    cmd("BeginManualRoute");
    scr_ManualRouteStar(g, 6);
    EXPECT_FALSE(scr_ManualRouteStar(g, 7));
    EXPECT_EQ(c.OrderStatus, "Movement routes must remain in stars you own.");
    cmd("CancelDraft");
    EXPECT_FALSE(c.RouteEditActive);
    fleet(5, {{7, 1}}, true);
    cmd("BeginManualRoute");
    scr_ManualRouteStar(g, 6);
    EXPECT_TRUE(scr_ManualRouteStar(g, 7));
    EXPECT_FALSE(scr_ManualRouteStar(g, 8));
    EXPECT_EQ(c.OrderStatus, "Combat routes cannot continue beyond an enemy-controlled star.");
    c.PlayerRaceIDAR[0] = 13;
    EXPECT_TRUE(scr_ManualRouteStar(g, 8));
}

TEST_F(DraftingTest, AManualRouteHoldsSixteenStars) {
    mirror(20);
    for (int i = 1; i < 20; ++i) link(i, i + 1);
    own({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    ships(1, 1, 1);
    fleet(1, {{1, 1}});
    cmd("BeginManualRoute");
    for (int s = 2; s <= 16; ++s) ASSERT_TRUE(scr_ManualRouteStar(g, s));
    EXPECT_FALSE(scr_ManualRouteStar(g, 17));
    EXPECT_EQ(c.OrderStatus, "Manual route limit reached.");
    // A click elsewhere moves the inspection, so the first commit inspects, the second queues.
    click(18);
    cmd("CommitManualRoute");
    EXPECT_EQ(c.PendingCount, 0);
    cmd("CommitManualRoute");
    ASSERT_EQ(c.PendingCount, 1);
    EXPECT_EQ(c.PendingOrderAR[0][kOrderRouteCount], 16u);
}

TEST_F(Moves, CancelDraftAndThePurchaseDrawersClicks) {
    fleet(5, {{7, 1}});
    cmd("BeginManualRoute");
    cmd("CancelDraft");
    EXPECT_FALSE(c.ChoosingTarget || c.RouteEditActive || c.MoveShipMenuOpen);
    EXPECT_EQ(c.OrderStatus, "Selection cancelled; queued orders kept");
    EXPECT_EQ(c.MoveQuantityDraftAR[6], 1);

    c.StarStructureAR(4, 0) = true;
    c.SelectedStarID = 5;
    cmd("PurchaseUnit");
    cmd("AdjustPurchaseShip", 1, 3);
    click(7);  // an enemy star: nothing changes
    EXPECT_EQ(c.SelectedStarID, 5);
    EXPECT_EQ(c.PurchaseQuantityDraftAR[0], 3);
    click(4);
    EXPECT_EQ(c.SelectedStarID, 4);
    EXPECT_EQ(c.PurchaseQuantityDraftAR[0], 0);
    EXPECT_EQ(c.OrderStatus, "Purchase at Star 1/4");
    cmd("CancelDraft");
    EXPECT_EQ(c.OrderStatus, "Purchase closed; unadded quantities discarded. Queued orders kept.");
}
