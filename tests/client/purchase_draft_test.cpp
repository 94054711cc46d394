// Purchase drafting through the dispatcher, the structure rules, the era and the custom
// design, and the ship statistics and prices the client shows.
#include "client/purchase_draft.h"

#include <gtest/gtest.h>

#include "draft_fixture.h"
#include "sim/purchases.h"
#include "sim/ship_stats.h"

namespace {

// Ship ids count from 1, as the commands take them, while the per-ship arrays count from 0: SC1
// has its draft at index 0 and CS1 at index 3.
constexpr int kSC1 = 1;
constexpr int kCS1 = 4;
constexpr int kSC2 = 5;

struct Purchases : DraftingTest {
    // Seat 1 owns stars 1 (a Shipyard) and 2; star 3 is player 2's.
    Purchases() {
        mirror(4);
        own({1, 2});
        own({3}, 2);
        c.StarStructureAR(0, kStructureShipyard) = true;
        // PurchaseUnit refuses without an own star selected, so ownership and selection come
        // first. The tests of this fixture begin with the drawer open.
        c.SelectedStarID = 1;
        cmd("PurchaseUnit");
    }
};

}  // namespace

TEST_F(Purchases, OpeningTheDrawerNeedsRoomAndAnOwnStar) {
    EXPECT_TRUE(c.PurchaseMenuOpen);
    // The fixture left the drawer open; it must be shut for the refusals below to show that
    // nothing opened it.
    cmd("CancelDraft");
    const struct {
        int star;
        int rows;
        const char* status;
    } cases[] = {{0, 0, "Select one of your stars before purchasing"},
                 {3, 0, "Purchases require a star you own"},
                 {1, 256, "Queue safety limit reached"}};
    for (const auto& k : cases) {
        // The first two cases run on an empty queue, so the star alone refuses them. In the last
        // the star is fine and the 256 rows are the reason.
        fillQueue(k.rows);
        c.SelectedStarID = k.star;
        cmd("PurchaseUnit");
        EXPECT_FALSE(c.PurchaseMenuOpen);
        EXPECT_EQ(c.OrderStatus, k.status);
    }
}

TEST_F(Purchases, DraftedQuantitiesStayWithinZeroAndTenThousand) {
    // 9995 + 10 would be 10005 and is held at 10000; further down 3 - 10 would be -7 and is held
    // at 0.
    cmd("AdjustPurchaseShip", kSC1, 9995);
    cmd("AdjustPurchaseShip", kSC1, 10);
    EXPECT_EQ(c.PurchaseQuantityDraftAR[0], 10000);
    c.PurchaseQuantityDraftAR[0] = 3;
    cmd("AdjustPurchaseShip", kSC1, -10);
    EXPECT_EQ(c.PurchaseQuantityDraftAR[0], 0);
    c.OrderStatus = "kept";
    // A fractional step is dropped whole: neither the quantity nor the status text changes.
    cmd("AdjustPurchaseShip", kSC1, 2.5);
    EXPECT_EQ(c.PurchaseQuantityDraftAR[0], 0);
    EXPECT_EQ(c.OrderStatus, "kept");
    // Choosing a ship whose draft is 0 raises the draft to 1.
    cmd("ChoosePurchaseShip", kSC1);
    EXPECT_EQ(c.OrderStatus, "SC1 draft x1. Use Add order or Enter to queue this purchase.");
    // Refusals, in their order.
    cmd("ChoosePurchaseShip", kSC2);
    EXPECT_EQ(c.OrderStatus, "That ship is not available in your current Era");
    c.SelectedStarID = 2;
    cmd("ChoosePurchaseShip", kSC1);
    EXPECT_EQ(c.OrderStatus, "Build a Shipyard at this star before purchasing ships");
    // Star 3 has no Shipyard either, yet the answer is about ownership, so that rule is tested
    // before the Shipyard.
    c.SelectedStarID = 3;
    cmd("ChoosePurchaseShip", kSC1);
    EXPECT_EQ(c.OrderStatus, "Purchases require a star you own");
}

TEST_F(Purchases, CommittingAShipQueuesItsRowWithThePaymentMode) {
    // 0 stands for the ship chosen before. Nothing is chosen yet, so the commit is refused, while
    // the same call after ChoosePurchaseShip gets as far as the quantity.
    cmd("CommitPurchaseShip", 0);
    EXPECT_EQ(c.OrderStatus, "That ship is not available in your current Era");
    cmd("ChoosePurchaseShip", kSC1);
    c.PurchaseQuantityDraftAR[0] = 0;
    cmd("CommitPurchaseShip", 0);
    EXPECT_EQ(c.OrderStatus, "Choose a ship quantity before adding its purchase order.");
    cmd("AdjustPurchaseShip", kSC1, 7);
    cmd("TogglePurchasePayment");  // not Unity: stays credits
    EXPECT_EQ(c.PurchasePaymentMode, 0);
    // Set past the toggle on purpose: the commit has to check the payment mode itself and not rely
    // on the toggle having refused it.
    c.PurchasePaymentMode = 1;
    cmd("CommitPurchaseShip", 0);
    EXPECT_EQ(c.OrderStatus, "That payment method is not available.");
    // With race 2 payment mode 1 is allowed, so the same draft of 7 now goes through.
    c.PlayerRaceIDAR[0] = 2;
    cmd("CommitPurchaseShip", kSC1);
    ASSERT_EQ(c.PendingCount, 1);
    // Source star 1, no destination, quantity 7 and the ship id; the last value is the payment
    // mode.
    const OrderRow want{1, 0, 7, kSC1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(c.PendingOrderAR[0], want);
    // The commit uses up the quantity but keeps the ship chosen, ready for another order of the
    // same type.
    EXPECT_EQ(c.PurchaseQuantityDraftAR[0], 0);
    EXPECT_EQ(c.PurchaseShipTypeIDDraft, kSC1);
    EXPECT_EQ(c.OrderStatus,
              "Purchase order added: SC1 x7. Orders keep the sequence you add them.");
}

TEST_F(Purchases, StructureChainsAndOneOfEachPerStar) {
    const int LP = kStructureListeningPost, SS = kStructureScienceStation;
    const int BS = kStructureBaseStation, BTS = kStructureBattleStation, SB = kStructureStarBase;
    // The star argument is an index from 0, so 1 means star 2, which the player owns.
    auto can = [&](int row) { return scr_ClientCanPurchaseStructure(g, 1, row); };
    // Star 2 (index 1) with nothing standing.
    EXPECT_TRUE(can(LP));
    EXPECT_FALSE(can(SS));
    EXPECT_TRUE(can(BS));
    EXPECT_FALSE(can(BTS));
    // A standing structure rules out a second one of its kind and opens the next link of its
    // chain, here from LP to SS.
    c.StarStructureAR(1, LP) = true;
    EXPECT_FALSE(can(LP));
    EXPECT_TRUE(can(SS));
    c.StarStructureAR(1, SS) = true;
    // A later link blocks the earlier ones even when they no longer stand: with SS alone, LP is
    // still refused.
    c.StarStructureAR(1, LP) = false;
    EXPECT_FALSE(can(LP));
    c.StarStructureAR(1, BS) = true;
    EXPECT_TRUE(can(BTS));
    EXPECT_FALSE(can(SB));
    // The same holds in the longer chain: BTS without BS blocks BS and opens SB, and SB alone
    // blocks BS too.
    c.StarStructureAR(1, BS) = false;
    c.StarStructureAR(1, BTS) = true;
    EXPECT_FALSE(can(BS));
    EXPECT_TRUE(can(SB));
    c.StarStructureAR(1, BTS) = false;
    c.StarStructureAR(1, SB) = true;
    EXPECT_FALSE(can(BS));
    // The four stars have indices 0 to 3, so 4 must be refused rather than read past the map.
    EXPECT_FALSE(scr_ClientCanPurchaseStructure(g, 4, 0));
    EXPECT_FALSE(scr_ClientCanPurchaseStructure(g, 1, 9));

    cmd("ChoosePurchaseStructure", 1);
    EXPECT_EQ(c.OrderStatus, "That structure is not available here");  // ship list shown
    cmd("CyclePurchaseCategory", 1);
    EXPECT_EQ(c.OrderStatus, "Structure purchases; Left/Right switches category");
    // The command counts structures from 1, the rule function above from 0, hence the + 1.
    cmd("ChoosePurchaseStructure", kStructureListeningPost + 1);
    EXPECT_EQ(c.OrderStatus, "LP queued for $27");
    EXPECT_EQ(c.PendingOrderAR[0][kOrderPurchaseCode], 2005u);
    // A queued structure counts like a standing one, so the second LP at this star is refused
    // although none has been built yet.
    cmd("ChoosePurchaseStructure", kStructureListeningPost + 1);
    EXPECT_EQ(c.OrderStatus, "That structure is not available here");
    // Shortcuts number what is offered: at star 1 (Shipyard standing, LP queued) WP comes first.
    EXPECT_TRUE(scr_PurchaseStructureShortcut(g, 1));
    EXPECT_EQ(c.PendingOrderAR[1][kOrderPurchaseCode], 2002u);
}

TEST_F(Purchases, TheEraIncreaseIsQueuedOncePerRound) {
    cmd("PurchaseEra");
    EXPECT_EQ(c.OrderStatus, "Era 2 increase queued for $50");
    // An Era increase belongs to no star, so its source is 0; quantity 1 and the code 1002 stand
    // for the step to Era 2.
    const OrderRow want{0, 0, 1, 1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(c.PendingOrderAR[0], want);
    cmd("PurchaseEra");
    EXPECT_EQ(c.OrderStatus, "An Era increase is already queued this turn");
    // The limit is read from the queue: once the row is removed, the increase can be queued again.
    c.ReviewIndex = 0;
    cmd("RemoveOrder");
    cmd("PurchaseEra");
    EXPECT_EQ(c.PendingCount, 1);
    // The increase from above is still queued, yet the answer names the maximum, so that rule is
    // tested before the duplicate.
    c.PlayerEraAR[0] = 5;
    cmd("PurchaseEra");
    EXPECT_EQ(c.OrderStatus, "Era 5 is the maximum Era");
}

TEST_F(Purchases, ACustomDesignIsQueuedOnceAndShowsItsStatistics) {
    obj_UIController& ui = g.UIController;
    cmd("SubmitShipDesign");
    EXPECT_EQ(c.OrderStatus, "This Galaxy keeps its original Custom ship rules.");
    c.HumanCustomEnabled = true;
    ui.ShipyardAssignedAR = {1, 1, 1, 1, 1};
    cmd("SubmitShipDesign");
    EXPECT_EQ(c.OrderStatus, "The Custom design does not meet this Era's build rules.");
    // Buying the custom ship needs a design first.
    cmd("ChoosePurchaseShip", kCS1);
    EXPECT_EQ(c.OrderStatus, "Submit a Custom design before buying this ship.");
    EXPECT_FALSE(scr_ClientCustomDesignAvailable(g, 1));

    // Puts another row in the queue first, so that the count below shows the second design
    // replacing the first and leaving this row alone.
    cmd("PurchaseEra");
    ui.ShipyardAssignedAR = {2, 2, 2, 1, 1};
    cmd("SubmitShipDesign");
    EXPECT_EQ(c.OrderStatus, "Custom design queued. Its price will be revealed next turn.");
    ui.ShipyardAssignedAR = {1, 2, 2, 2, 1};
    cmd("SubmitShipDesign");
    ASSERT_EQ(c.PendingCount, 2);
    // The code 3001 is followed by the five assigned values 1, 2, 2, 2, 1 of the second design.
    const OrderRow want{0, 0, 1, 3001, 1, 2, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(c.PendingOrderAR[1], want);
    EXPECT_TRUE(scr_ClientCustomDesignAvailable(g, 1));
    // A queued design can be bought at once but has no published price yet, which reads as 0.
    EXPECT_EQ(scr_ClientCustomPublishedCost(g, kCS1 - 1), 0);
    // The bonus is measured as a difference between two table values, so the test holds if the
    // table's numbers change. Player 1 sees the queued design's 2 plus that bonus, while for
    // player 2 the plain table value stays.
    const int defBonus = scr_RaceShipStat(c, 1, kCS1 - 1, 2) - scr_RaceShipStat(c, 0, kCS1 - 1, 2);
    EXPECT_EQ(scr_ClientShipStat(g, 1, kCS1 - 1, 2), 2 + defBonus);
    EXPECT_EQ(scr_ClientShipStat(g, 2, kCS1 - 1, 2), scr_RaceShipStat(c, 1, kCS1 - 1, 2));
    cmd("ChoosePurchaseShip", kCS1);
    EXPECT_EQ(c.PurchaseQuantityDraftAR[kCS1 - 1], 1);

    c.HumanCustomLockedAR[0] = true;
    cmd("SubmitShipDesign");
    EXPECT_EQ(c.OrderStatus, "This Era's Custom design is locked.");
    // A published design once nothing is queued; a legacy one keeps the table.
    c.PendingCount = 0;
    c.HumanCustomDefinedAR[1] = true;
    c.HumanCustomCostAR[1] = 17;
    for (int k = 0; k < 5; ++k) c.HumanCustomStatAR(1, k) = 3;
    EXPECT_EQ(scr_ClientCustomPublishedCost(g, 7), 17);
    const int hpBonus = scr_RaceShipStat(c, 1, 7, 1) - scr_RaceShipStat(c, 0, 7, 1);
    // HP shows one more than the 3 assigned, before the bonus is added.
    EXPECT_EQ(scr_ClientShipStat(g, 1, 7, ShipStatID::HP), 3 + 1 + hpBonus);
    c.HumanCustomLegacyAR[1] = true;
    EXPECT_EQ(scr_ClientShipStat(g, 1, 7, ShipStatID::HP), scr_RaceShipStat(c, 1, 7, 1));
}

// A drawer still open when the turn went in (or is going in) closes all the same: its drafts
// go and the queue stays as it was, while every other purchase verb stays shut.
TEST_F(Purchases, CancelDraftClosesTheDrawerEvenAfterSubmission) {
    cmd("AdjustPurchaseShip", kSC1, 3);
    cmd("CommitPurchaseShip", kSC1);
    cmd("AdjustPurchaseShip", kSC1, 2);
    ASSERT_EQ(c.PendingCount, 1);
    const OrderRow queued = c.PendingOrderAR[0];
    // The first pass sets SubmittedTurn alone and the second SubmissionPending alone, so each flag
    // has to hold the gate by itself.
    for (int pending = 0; pending < 2; ++pending) {
        c.PurchaseMenuOpen = true;
        // If the gate let the verbs through, the adjustment would make this 3 and the commit would
        // clear it to 0, so a draft still at 2 proves both were held.
        c.PurchaseQuantityDraftAR[0] = 2;
        c.PurchaseShipTypeIDDraft = kSC1;
        c.SubmittedTurn = pending == 0;
        c.SubmissionPending = pending == 1;
        cmd("AdjustPurchaseShip", kSC1, 1);
        cmd("CommitPurchaseShip", kSC1);
        EXPECT_EQ(c.PurchaseQuantityDraftAR[0], 2) << "the gate holds the other verbs";
        cmd("CancelDraft");
        EXPECT_FALSE(c.PurchaseMenuOpen);
        EXPECT_EQ(c.PurchaseQuantityDraftAR[0], 0);
        EXPECT_EQ(c.PurchaseShipTypeIDDraft, 0);
        EXPECT_EQ(c.PendingCount, 1);
        EXPECT_EQ(c.PendingOrderAR[0], queued);
        EXPECT_EQ(c.OrderStatus,
                  "Purchase closed; unadded quantities discarded. Queued orders kept.");
    }
}

TEST_F(Purchases, OpeningTheDrawerClosesTheOrdersReport) {
    cmd("CancelDraft");
    g.UIController.ReaderKind = 7;
    cmd("PurchaseUnit");
    EXPECT_TRUE(c.PurchaseMenuOpen);
    EXPECT_EQ(g.UIController.ReaderKind, 0);
    // Any other panel is left to the reader.
    cmd("CancelDraft");
    g.UIController.ReaderKind = 2;
    cmd("PurchaseUnit");
    EXPECT_EQ(g.UIController.ReaderKind, 2);
}
