/*
 * Runs ship, structure and Era purchases against a small world and checks the returned reason, the
 * resolved quantity and cost, and what changed in credits, scrap and stars. The fixture's helpers
 * buy for one seat in round 7 and keep the full answer for later checks; an empty reason means the
 * purchase went through. Star and ship type ids passed to the resolvers start at 1 while the
 * world's arrays are indexed from 0, so the tests convert by one. State carries on within a test,
 * so later expectations often depend on the purchases before them.
 */
#include "sim/purchases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game.h"
#include "host/server_work.h"
#include "sim/intel.h"
#include "test_support.h"

namespace {

// Ship type ids.
constexpr int SC1 = 1, DR1 = 2, FR1 = 3, CS1 = 4, SC2 = 5, DR3 = 10;
// Structure rows.
constexpr int SY = 0, WP = 1, DP = 2, LP = 4, SS = 5, BS = 6, BTS = 7, SB = 8;

// Two human seats of race 1. The buyer owns two stars, one with a Shipyard and one without, and
// the rival owns a third with a Shipyard, so a refusal over ownership cannot be mistaken for one
// over the missing yard.
struct PurchaseFixture : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    int me = 0, rival = 0;
    // Zero-based star rows; add 1 to get the star id a purchase takes.
    static constexpr int kHome = 0, kOther = 1, kRivalStar = 2;

    void SetUp() override {
        worldStateCreate(g);
        worldSetStarCount(w, 4);
        w.TurnNumber = 7;
        w.HumanCustomEnabled = true;
        me = addPlayer(1, 1);
        rival = addPlayer(1, 1);
        w.StarOwnerAR[kHome] = me;
        w.StarOwnerAR[kOther] = me;
        w.StarOwnerAR[kRivalStar] = rival;
        w.StarStructureAR(kHome, SY) = true;
        w.StarStructureAR(kRivalStar, SY) = true;
    }
    // Returns the one-based player id, whose data sits at id - 1. The home star starts as -1, so
    // no star row matches it until a test sets one.
    int addPlayer(int race, int identityKind) {
        const int p = ++w.PlayerCount;
        w.PlayerRaceIDAR[p - 1] = race;
        g.ServerController.PlayerIdentityKindAR[p - 1] = identityKind;
        g.ServerController.NPCOriginalHomeStarAR[p - 1] = -1;
        return p;
    }
    int& credits(int p) { return w.PlayerCreditsAR[p - 1]; }
    int& scrap(int p) { return w.PlayerScrapAR[p - 1]; }
    // A negative buyer stands for me, so this helper cannot be used to try a negative player id.
    // The resolver takes star before quantity, the reverse of this parameter list.
    std::string ships(double quantity, double typeId, double pay = kPayCredits, double star = 1,
                      double buyer = -1, double turn = 7) {
        last =
            scr_ResolvePurchase(g, buyer < 0 ? me : buyer, star, quantity, turn, typeId, pay).run();
        return last.reason;
    }
    // Takes a zero-based structure row but a one-based star id. The round is fixed at 7, so tests
    // that move on to round 8 call the resolver themselves.
    std::string structure(int row, int star = kHome + 1, bool withScrap = false) {
        last = withScrap ? scr_ResolveStructurePurchaseScrap(g, me, star, row, 7)
                         : scr_ResolveStructurePurchase(g, me, star, row, 7);
        return last.reason;
    }
    // The whole resolution of the latest helper call, kept because the helpers return just its
    // reason.
    PurchaseResolution last;
};

// The total true cost is rounded up once per purchase, and an order larger than the budget is cut
// to what the budget covers instead of being refused.
TEST_F(PurchaseFixture, ShipsBoughtWithCreditsRoundTheTotalOnce) {
    struct Case {
        const char* name;
        int race, era, credits, type, ordered;
        int bought, paid;
    };
    // With 10 credits, 10 / 2.55 = 3.92, so three of the five scouts are bought. With 71 credits
    // two cloaked defenders at 71.1 are out of reach, so one is bought at 35.55, charged 36.
    const Case cases[] = {
        // 3 x 2.55 = 7.65: 8 credits, not three published prices of 3.
        {"scouts", 1, 1, 9, SC1, 3, 3, 8},
        {"budget limits the count", 1, 1, 10, SC1, 5, 3, 8},
        // 5 x 5.6 sums to a hair above 28 in binary; it still costs exactly 28.
        {"fighters cost their exact price", 1, 1, 28, FR1, 5, 5, 28},
        {"whole budget", 1, 1, 11, DR1, 2, 2, 11},
        // A cloaking race pays 1.5 x the true cost: 2 x 35.55 = 71.1, charged 72.
        {"cloaked defenders", 10, 3, 72, DR3, 2, 2, 72},
        {"cloaked, one short", 10, 3, 71, DR3, 2, 1, 36},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Builds a new world for each case; otherwise the scouts of the first two cases would add
        // up at the star and the counts below would not match.
        SetUp();
        w.PlayerRaceIDAR[me - 1] = k.race;
        w.PlayerEraAR[me - 1] = k.era;
        credits(me) = k.credits;
        EXPECT_EQ(ships(k.ordered, k.type), "");
        EXPECT_EQ(c.ResolvedPurchaseQuantity, k.bought);
        EXPECT_EQ(c.ResolvedPurchaseCost, k.paid);
        EXPECT_EQ(last.quantity, k.bought);
        EXPECT_EQ(last.cost, k.paid);
        EXPECT_EQ(credits(me), k.credits - k.paid);
        EXPECT_EQ(w.StarShipCountAR(kHome, k.type - 1), k.bought);
        EXPECT_EQ(w.StarUnitsAR[kHome], k.bought);
        EXPECT_EQ(w.StarUnitOwnerAR[kHome], me);
        EXPECT_EQ(w.StarShipTypeIDAR[kHome], k.type);
    }
}

// The argument list ends at the ship type, leaving out the payment mode. At 5.5 each, 10 credits
// cover one defender, charged 6, which leaves 4 credits and all the scrap.
TEST_F(PurchaseFixture, JobStarterPaysInCreditsByDefault) {
    // The job is started by name, so the registration has to come first.
    scr_ServerWorkRegisterAll(g);
    credits(me) = 10;
    scrap(me) = 100;
    ASSERT_TRUE(
        scr_ServerWorkBegin(g, "scr_ResolvePurchase", {double(me), 1.0, 2.0, 7.0, double(DR1)}));
    while (scr_ServerWorkActive(g)) scr_ServerWorkStep(g);
    EXPECT_EQ(std::get<std::string>(g.global.ServerWorkJob.result), "");
    EXPECT_EQ(c.ResolvedPurchaseQuantity, 1);
    EXPECT_EQ(credits(me), 4);
    EXPECT_EQ(scrap(me), 100);
}

// Scrap is charged per ship on the published price, not on the rounded total: DR1 publishes 6,
// four times that is 24, and two cost 48. The true cost of 5.5 would have given 44.
TEST_F(PurchaseFixture, ShipsBoughtWithScrap) {
    scrap(me) = 50;
    credits(me) = 100;
    EXPECT_EQ(ships(5, DR1, kPayScrap), "");  // 24 scrap each
    EXPECT_EQ(c.ResolvedPurchaseQuantity, 2);
    EXPECT_EQ(c.ResolvedPurchaseCost, 48);
    EXPECT_EQ(scrap(me), 2);
    EXPECT_EQ(credits(me), 100);
    // With 2 scrap left not even one ship can be paid for, so the order is refused instead of
    // being cut to zero.
    EXPECT_EQ(ships(1, DR1, kPayScrap), "Not enough resources");
    EXPECT_EQ(scrap(me), 2);
}

// Each case spoils one value of an otherwise valid order, so the reason shows which check
// answered. Credits are ample at 100 to keep the lack of funds from being the cause.
TEST_F(PurchaseFixture, ShipPurchaseRefusalsTakeNothing) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        double buyer, star, quantity, turn, type, pay;
        const char* reason;
    };
    // Buyer 1 is me, the first seat added. With two players, four stars and 22 ship types, the ids
    // 3, 5 and 23 lie just past the end.
    const Case cases[] = {
        {"buyer not a number", nan, 1, 1, 7, SC1, 0, "Invalid purchase values"},
        {"quantity not a number", 1, 1, nan, 7, SC1, 0, "Invalid purchase values"},
        {"buyer 0", 0, 1, 1, 7, SC1, 0, "Invalid purchase player"},
        {"buyer not whole", 1.5, 1, 1, 7, SC1, 0, "Invalid purchase player"},
        {"buyer beyond the players", 3, 1, 1, 7, SC1, 0, "Invalid purchase player"},
        {"star 0", 1, 0, 1, 7, SC1, 0, "Unknown purchase star"},
        {"star beyond the map", 1, 5, 1, 7, SC1, 0, "Unknown purchase star"},
        {"quantity 0", 1, 1, 0, 7, SC1, 0, "Invalid purchase quantity"},
        {"quantity 10001", 1, 1, 10001, 7, SC1, 0, "Invalid purchase quantity"},
        {"quantity not whole", 1, 1, 1.5, 7, SC1, 0, "Invalid purchase quantity"},
        {"another round", 1, 1, 1, 6, SC1, 0, "Purchase is from another turn"},
        {"another's star", 1, 3, 1, 7, SC1, 0, "Purchase star is not yours"},
        {"no shipyard", 1, 2, 1, 7, SC1, 0, "Shipyard is required"},
        {"another era", 1, 1, 1, 7, SC2, 0, "Ship is not available for purchase"},
        {"no such type", 1, 1, 1, 7, 23, 0, "Ship is not available for purchase"},
        {"custom without a design", 1, 1, 1, 7, CS1, 0, "Custom design must be submitted first"},
        {"payment mode 2", 1, 1, 1, 7, SC1, 2, "Invalid payment resource"},
    };
    credits(me) = 100;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(
            scr_ResolvePurchase(g, k.buyer, k.star, k.quantity, k.turn, k.type, k.pay).run().reason,
            k.reason);
        EXPECT_EQ(credits(me), 100);
        EXPECT_EQ(c.ResolvedPurchaseQuantity, 0);
        EXPECT_EQ(w.StarUnitsAR[kHome], 0);
    }
    // One scout costs 2.55, charged 3, so 2 credits fall short.
    credits(me) = 2;
    EXPECT_EQ(ships(1, SC1), "Not enough resources");
    EXPECT_EQ(credits(me), 2);
    // A buyer that owns no star is eliminated, whatever else is wrong.
    w.StarOwnerAR[kHome] = w.StarOwnerAR[kOther] = 0;
    // Quantity 0 is invalid as well, which shows that elimination is reported ahead of it.
    EXPECT_EQ(ships(0, SC1), "Player is eliminated");
}

// A human must have a design recorded for the era before buying its custom ship, and the purchase
// then sets the design's lock flag.
TEST_F(PurchaseFixture, CustomShipsNeedAndLockADesign) {
    credits(me) = 100;
    // Designs are stored per player and era, so the slot must be the one for era 1, the buyer's
    // current era.
    const int slot = humanCustomDesignSlot(me, 1);
    w.HumanCustomDefinedAR[slot] = true;
    const int design[5] = {2, 2, 1, 1, 1};
    for (int k = 0; k < 5; ++k) w.HumanCustomStatAR(slot, k) = design[k];
    EXPECT_EQ(ships(2, CS1), "");
    EXPECT_EQ(c.ResolvedPurchaseCost, 10);  // 2 x 4.7 = 9.4
    EXPECT_TRUE(w.HumanCustomLockedAR[slot]);

    // An NPC's custom ships need no recorded design.
    g.ServerController.PlayerIdentityKindAR[me - 1] = 0;
    // With this flag cleared a human would be told to submit a design first.
    w.HumanCustomDefinedAR[slot] = false;
    EXPECT_EQ(ships(1, CS1), "");
}

// Buying an upgrade consumes the structure it is built from: LP becomes SS, and BS becomes BTS and
// then SB. A lower step cannot be bought again once a higher one stands.
TEST_F(PurchaseFixture, UpgradeChains) {
    credits(me) = 500;
    EXPECT_EQ(structure(LP), "");
    EXPECT_EQ(structure(SS), "");
    // The source row is cleared, so the star holds one structure of the chain at a time.
    EXPECT_FALSE(w.StarStructureAR(kHome, LP));
    EXPECT_TRUE(w.StarStructureAR(kHome, SS));
    EXPECT_EQ(structure(LP), "Listening Post already upgraded");

    // No Base Station stands yet, and the Battle Station is built from one.
    EXPECT_EQ(structure(BTS), "Required structure is missing");
    EXPECT_EQ(structure(BS), "");
    EXPECT_EQ(structure(BTS), "");
    EXPECT_EQ(structure(SB), "");
    EXPECT_FALSE(w.StarStructureAR(kHome, BS));
    EXPECT_FALSE(w.StarStructureAR(kHome, BTS));
    EXPECT_TRUE(w.StarStructureAR(kHome, SB));
    EXPECT_EQ(structure(BS), "Station already upgraded");
    // The reason differs from the Base Station's above: the BTS row asks for its source, and that
    // was used up on the way to SB.
    EXPECT_EQ(structure(BTS), "Required structure is missing");
    // Five purchases add up to 167 and leave 333, so the four refusals along the way cost nothing.
    EXPECT_EQ(credits(me), 500 - 27 - 20 - 30 - 40 - 50);
}

// Structures have rows 0 to 8, so 9 and -1 are both refused before any table is read by them.
// Ownership, round and duplicates are checked next, and none of these refusals may touch the
// credits.
TEST_F(PurchaseFixture, StructureRefusalsAndPayment) {
    credits(me) = 100;
    EXPECT_EQ(scr_ResolveStructurePurchase(g, 0, 1, WP, 7).reason, "Invalid structure purchase");
    EXPECT_EQ(scr_ResolveStructurePurchase(g, me, 0, WP, 7).reason, "Invalid structure purchase");
    EXPECT_EQ(scr_ResolveStructurePurchase(g, me, 1, 9, 7).reason, "Invalid structure purchase");
    EXPECT_EQ(scr_ResolveStructurePurchase(g, me, 1, -1, 7).reason, "Invalid structure purchase");
    EXPECT_EQ(scr_ResolveStructurePurchase(g, me, 1, WP, 6).reason,
              "Purchase is from another turn");
    EXPECT_EQ(structure(WP, kRivalStar + 1), "Purchase star is not yours");
    EXPECT_EQ(structure(SY), "Structure already exists");
    EXPECT_EQ(credits(me), 100);

    // Chosen to lie between two prices: 11 credits miss the Defense Platform at 12 but pay for the
    // Weapons Platform at 8, leaving 3.
    credits(me) = 11;
    EXPECT_EQ(structure(DP), "Not enough resources");
    EXPECT_EQ(structure(WP), "");
    EXPECT_EQ(c.ResolvedPurchaseQuantity, 1);
    EXPECT_EQ(c.ResolvedPurchaseCost, 8);
    EXPECT_EQ(credits(me), 3);

    // Scrap pays four times the cost and leaves the credits alone.
    scrap(me) = 47;
    // The Defense Platform costs 12 credits, so 48 scrap; 47 is one short.
    EXPECT_EQ(structure(DP, kOther + 1, true), "Not enough resources");
    scrap(me) = 48;
    EXPECT_EQ(structure(DP, kOther + 1, true), "");
    EXPECT_EQ(scrap(me), 0);
    EXPECT_EQ(credits(me), 3);
    EXPECT_TRUE(w.StarStructureAR(kOther, DP));

    w.StarOwnerAR[kHome] = w.StarOwnerAR[kOther] = 0;
    // The star is no longer the buyer's either, but elimination is the reason given.
    EXPECT_EQ(structure(BS), "Player is eliminated");
}

// An NPC may add one combat structure to a star in a round, apart from its original home star. The
// limit rests on a ledger of the round and owner of each structure purchase.
TEST_F(PurchaseFixture, NPCAddsOneCombatStructurePerStarAndRound) {
    g.ServerController.PlayerIdentityKindAR[me - 1] = 0;
    g.ServerController.NPCOriginalHomeStarAR[me - 1] = kHome;
    credits(me) = 500;
    EXPECT_EQ(structure(WP, kOther + 1), "");
    EXPECT_EQ(structure(DP, kOther + 1), "NPC combat structure limit reached");
    EXPECT_EQ(structure(SY, kOther + 1), "");  // a Shipyard never counts
    EXPECT_EQ(structure(WP, kHome + 1), "");   // the first home star is exempt
    EXPECT_EQ(structure(DP, kHome + 1), "");
    // The Weapons Platform was entered for round 7, so round 8 allows another structure at the
    // same star.
    w.TurnNumber = 8;
    EXPECT_EQ(scr_ResolveStructurePurchase(g, me, kOther + 1, DP, 8).reason, "");

    // A ledger left from before a load is cleared before its first use.
    w.StructurePurchaseLedgerReady = false;
    // Plants a purchase by the same seat in the current round. If it still counted, the next one
    // would hit the limit.
    w.StarStructurePurchaseTurnAR(kOther, LP) = 8;
    w.StarStructurePurchaseOwnerAR(kOther, LP) = me;
    // Removes the platform bought above, or the purchase would be refused as a duplicate.
    w.StarStructureAR(kOther, DP) = false;
    EXPECT_EQ(scr_ResolveStructurePurchase(g, me, kOther + 1, DP, 8).reason, "");
    EXPECT_TRUE(w.StructurePurchaseLedgerReady);
    // The planted entry is gone, so the whole ledger was wiped and not merely ignored.
    EXPECT_EQ(w.StarStructurePurchaseTurnAR(kOther, LP), 0);

    // A human seat has no such limit.
    g.ServerController.PlayerIdentityKindAR[me - 1] = 1;
    // The same star already gained a Defense Platform in round 8, which would stop an NPC here.
    EXPECT_EQ(scr_ResolveStructurePurchase(g, me, kOther + 1, BS, 8).reason, "");
}

TEST_F(PurchaseFixture, EraPurchases) {
    const double nan = std::nan("");
    // Brace initialization does not allow an int variable to narrow to double, so the seat id is
    // converted beforehand.
    const double m = me;
    credits(me) = 200;
    struct Case {
        double buyer, era, turn;
        const char* reason;
    };
    // The seat is in era 1 and upgrades go one era at a time, so target 3 is a valid era but not
    // available.
    const Case cases[] = {
        {nan, 2, 7, "Invalid Era purchase values"},
        {m, 2, nan, "Invalid Era purchase values"},
        {0, 2, 7, "Invalid Era purchase player"},
        {3, 2, 7, "Invalid Era purchase player"},
        {m, 2, 6, "Purchase is from another turn"},
        {m, 1, 7, "Invalid target Era"},
        {m, 6, 7, "Invalid target Era"},
        {m, 2.5, 7, "Invalid target Era"},
        {m, 3, 7, "Era upgrade is no longer available"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(scr_ResolveEraPurchase(g, k.buyer, k.era, k.turn).reason, k.reason) << k.reason;
        EXPECT_EQ(credits(me), 200);
        EXPECT_EQ(w.PlayerEraAR[me - 1], 1);
    }
    // Era 2 costs 50, so this is one credit short.
    credits(me) = 49;
    EXPECT_EQ(scr_ResolveEraPurchase(g, me, 2, 7).reason, "Not enough resources");

    // Held back: paid now, the era itself set by the caller after every purchase.
    credits(me) = 60;
    EXPECT_EQ(scr_ResolveEraPurchase(g, me, 2, 7, false).reason, "");
    EXPECT_EQ(c.ResolvedPurchaseCost, 50);
    EXPECT_EQ(credits(me), 10);
    EXPECT_EQ(w.PlayerEraAR[me - 1], 1);
    // The 10 credits left would cover an SC2 at 7.65, so the refusal comes from the seat still
    // being in era 1 and not from its funds.
    EXPECT_EQ(ships(1, SC2), "Ship is not available for purchase");

    credits(me) = 90;
    // Does the caller's part by applying the era that was paid for; without it, target 3 would
    // again be two eras ahead.
    w.PlayerEraAR[me - 1] = 2;
    EXPECT_EQ(scr_ResolveEraPurchase(g, me, 3, 7).reason, "");
    EXPECT_EQ(w.PlayerEraAR[me - 1], 3);
    EXPECT_EQ(credits(me), 0);
    EXPECT_EQ(eraPurchasePrice(4), 120);
    EXPECT_EQ(eraPurchasePrice(5), 150);

    w.StarOwnerAR[kHome] = w.StarOwnerAR[kOther] = 0;
    EXPECT_EQ(scr_ResolveEraPurchase(g, me, 4, 7).reason, "Player is eliminated");
}

// Each resolution also carries a why value that maps to a result code. Some reasons have a code of
// their own, while an unavailable ship gets the general failure code.
TEST_F(PurchaseFixture, ResultCodeComesWithTheReason) {
    // Too little for any ship, yet ownership, Shipyard and availability are still reported first,
    // so funds are checked after them.
    credits(me) = 2;
    struct Case {
        double type, star;
        const char* reason;
        uint32_t code;
    };
    const Case cases[] = {
        {SC1, kRivalStar + 1, "Purchase star is not yours", kCodePurchaseNotYours},
        {SC1, kOther + 1, "Shipyard is required", kCodeNoShipyard},
        {SC1, kHome + 1, "Not enough resources", kCodeNoResources},
        {SC2, kHome + 1, "Ship is not available for purchase", kCodePurchaseFailed},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ships(1, k.type, kPayCredits, k.star), k.reason);
        EXPECT_EQ(purchaseResultCode(last.why), k.code) << k.reason;
    }
    credits(me) = 100;
    EXPECT_EQ(ships(1, SC1), "");
    EXPECT_EQ(purchaseResultCode(last.why), kCodePurchaseDone);
    w.StarOwnerAR[kHome] = w.StarOwnerAR[kOther] = 0;
    // A structure purchase fills the same why value, so its refusals map through the same
    // function.
    EXPECT_EQ(structure(WP), "Player is eliminated");
    EXPECT_EQ(purchaseResultCode(last.why), kCodeEliminated);
}

}  // namespace
