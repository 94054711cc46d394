/*
 * Checks the rules by which an NPC seat spends: what a structure adds to defence, what can be paid
 * and how, where a structure may be planned, and how many order rows purchases may need. Most
 * tests build a small world, take the seat's view with perceive, then call rules that share the
 * planning state in c. World changes therefore come before perceive and planned structures after
 * it. Credits travel as arguments and return values, while planned scrap sits in c. The last test
 * also sends its purchases through resolution and compares the two balances.
 */
#include "npc/npc_purchase_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "npc/npc_threat.h"
#include "npc_view_world.h"
#include "sim/purchases.h"
#include "sim/ship_stats.h"

namespace {

using namespace npc_world;

struct RulesFixture : ViewWorld {
    // Seat ids count from 1, so the world helpers take P itself and the per-seat arrays are
    // indexed with P - 1.
    static constexpr int P = 1;
};

TEST_F(RulesFixture, StructureDefenseGains) {
    build(1);
    // Indexed by structure row; a 0 marks a row that adds nothing to defence. The 9 is the gain
    // the projection test below adds at star 3.
    const int gains[kStructureTypeCount] = {0, 16, 9, 12, 4, 0, 8, 16, 24};
    for (int k = 0; k < kStructureTypeCount; ++k)
        EXPECT_EQ(scr_NPCStructureDefenseGain(g, k), gains[k]) << k;
    // A row just outside either end of the table gains 0 instead of reading past it.
    EXPECT_EQ(scr_NPCStructureDefenseGain(g, -1), 0);
    EXPECT_EQ(scr_NPCStructureDefenseGain(g, kStructureTypeCount), 0);
}

TEST_F(RulesFixture, AffordabilityAndPaymentCountWhatResolutionCharges) {
    build(1);
    struct Afford {
        NPCPurchasePrice price;
        int credits, scrap;
        bool can;
    };
    // Prices are credits, then scrap, and either purse may pay the whole unit: 9 credits miss a
    // price of 10, but 40 scrap cover it. A fractional price counts as the whole credits it will
    // be charged, so 24.375 needs 25. A price of 0 means not for sale and is refused however much
    // the seat holds.
    const Afford affords[] = {
        {{10, 40}, 10, 0, true},      {{10, 40}, 9, 0, false},     {{10, 40}, 9, 40, true},
        {{24.375, 68}, 24, 0, false}, {{24.375, 68}, 25, 0, true}, {{0, 0}, 100, 100, false},
    };
    for (const Afford& k : affords) {
        // Scrap is no parameter of the rule, so each case has to place it in the planning state
        // first.
        c.NPCPlannedScrap = k.scrap;
        EXPECT_EQ(scr_NPCCanAfford(g, k.price, k.credits), k.can)
            << k.price.credits << " " << k.credits << " " << k.scrap;
    }

    struct Pay {
        const char* name;
        NPCPurchasePrice price;
        double units;
        int credits, scrap;
        int left, quantity, mode, scrapLeft;
    };
    // One purchase uses one purse. With 100 scrap at 40 a unit, 5 wanted units become 2, 20 scrap
    // stay, and the other 3 are not bought with credits. With 20 scrap not even one unit is
    // covered, so all 5 cost 50 credits and the scrap is untouched.
    const Pay pays[] = {
        {"scrap covers a unit: all in scrap", {10, 40}, 5, 1000, 100, 1000, 2, kPayScrap, 20},
        {"scrap short of a unit: credits", {10, 40}, 5, 1000, 20, 950, 5, kPayCredits, 20},
        {"no units", {10, 40}, 0, 1000, 100, 1000, 0, kPayCredits, 100},
        {"price 0", {0, 0}, 5, 1000, 100, 1000, 0, kPayCredits, 100},
        {"units rounded down", {10, 40}, 3.7, 1000, 0, 970, 3, kPayCredits, 0},
        {"units held at 10000", {1, 4}, 20000, 1000000, 0, 990000, 10000, kPayCredits, 0},
        {"not a number of units", {1, 4}, std::nan(""), 100, 0, 100, 0, kPayCredits, 0},
        {"credits below 0 buy nothing", {10, 40}, 5, -5, 0, -5, 0, kPayCredits, 0},
        {"as many as the credits pay", {10, 40}, 5, 25, 0, 5, 2, kPayCredits, 0},
        // Four ships of 24.375 cost 97.5, charged as 98.
        {"a fractional price is rounded up once", {24.375, 68}, 10, 100, 0, 2, 4, kPayCredits, 0},
    };
    for (const Pay& k : pays) {
        SCOPED_TRACE(k.name);
        c.NPCPlannedScrap = k.scrap;
        // 7 is none of the expected quantities, so the cases that buy nothing also prove that the
        // outputs are written and not left over from an earlier payment.
        c.NPCPurchaseQuantity = c.NPCPurchasePaymentMode = 7;
        // The new credit balance is returned and must be carried on by the caller; the scrap spent
        // is taken from c directly.
        EXPECT_EQ(scr_NPCPayPurchase(g, k.price, k.units, k.credits), k.left);
        EXPECT_EQ(c.NPCPurchaseQuantity, k.quantity);
        EXPECT_EQ(c.NPCPurchasePaymentMode, k.mode);
        EXPECT_EQ(c.NPCPlannedScrap, k.scrapLeft);
    }
}

// A chain 0-1-2-3-4: the seat (race 1, home 0) owns 0 to 3, an enemy 4. Base Stations stand
// at 0 and 1, Listening Posts at 1 and 2; every star's routes are known.
struct PlanFixture : RulesFixture {
    // Builds the start of the round afresh and stops short of perceive, so that a case can still
    // change the world before the seat looks at it.
    void setUpWorld(int race) {
        build(5);
        seat(race, 0, 1, 0);
        seat(4);
        chain({0, 1, 2, 3, 4});
        for (int s = 0; s < 4; ++s) own(s, P);
        own(4, 2);
        stand(0, BS);
        stand(1, BS);
        stand(1, LP);
        stand(2, LP);
        for (int s = 0; s < 5; ++s) routesKnown(P, {s});
    }
};

TEST_F(PlanFixture, WhereAStructureMayBePlanned) {
    using Setup = std::function<void(PlanFixture&)>;
    const Setup none = [](PlanFixture&) {};
    struct Case {
        const char* name;
        // The first setup runs before perceive and changes what stands at the start of the round;
        // the second runs after it and adds only projected structures. The prerequisite and
        // neighbour cases turn on this difference.
        Setup world, plan;
        int star, row, credits;
        bool allowed;
        int race = 1;
    };
    // The inner function is called long after this one has returned, so it keeps copies of star
    // and row.
    const auto planned = [](int star, int row) {
        return [=](PlanFixture& f) { ASSERT_TRUE(scr_NPCProjectStructure(f.g, star, row)); };
    };
    // Science Station coverage follows from the chain: from star 1 two hops reach 0 to 3, all own,
    // while from star 2 they reach the enemy's 4. Race 19's third hop reaches 4 from star 1 as
    // well, which turns the allowed case into a refusal.
    const Case cases[] = {
        {"a shipyard on an own star", none, none, 3, SY, 100, true},
        {"not on another's star", none, none, 4, WP, 100, false},
        {"not without the credits", none, none, 3, WP, 7, false},
        {"the credits just reach", none, none, 3, WP, 8, true},
        {"not where it stands", none, none, 0, BS, 100, false},
        {"one combat structure per star and round", none, planned(3, WP), 3, DP, 100, false},
        {"a shipyard besides it", none, planned(3, WP), 3, SY, 100, true},
        {"any number at home", none, planned(0, WP), 0, DP, 100, true},
        {"but each type once", none, planned(0, WP), 0, WP, 100, false},
        {"a Battle Station with stations all around", none, none, 0, BTS, 100, true},
        {"a Base Station once its upgrade is planned", none, planned(0, BTS), 0, BS, 100, false},
        {"a Listening Post once its upgrade is planned", [](PlanFixture& f) { f.stand(0, LP); },
         planned(0, SS), 0, LP, 100, false},
        {"not with a neighbour lacking a station", none, none, 1, BTS, 100, false},
        {"a neighbour's station planned this round does not count", none, planned(2, BS), 1, BTS,
         100, false},
        {"with the neighbour's station standing", [](PlanFixture& f) { f.stand(2, BS); }, none, 1,
         BTS, 100, true},
        {"not with a neighbour of someone else's",
         [](PlanFixture& f) {
             // Star 3 gets its own Base Station and so does neighbour 2, which leaves the enemy's
             // star 4 as the one reason to refuse.
             f.stand(2, BS);
             f.stand(3, BS);
         },
         none, 3, BTS, 100, false},
        {"an upgrade needs its prerequisite at the start", none, planned(0, LP), 0, SS, 100, false},
        {"a Star Base needs a Battle Station", none, none, 0, SB, 100, false},
        {"a Science Station whose coverage is all own", none, none, 1, SS, 100, true},
        {"not with a rival's star in coverage", none, none, 2, SS, 100, false},
        {"not where a covered star's routes are unknown",
         [](PlanFixture& f) { f.server.PlayerKnownConnectionsAR(P - 1, 0) = false; }, none, 1, SS,
         100, false},
        {"race 19 covers one hop more", none, none, 1, SS, 100, false, 19},
        {"star outside the view", none, none, 5, SY, 100, false},
        {"row outside the table", none, none, 3, kStructureTypeCount, 100, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Projections pile up in the planning state, so each case starts from a new world and a
        // new view.
        setUpWorld(k.race);
        k.world(*this);
        ASSERT_TRUE(perceive(P));
        k.plan(*this);
        EXPECT_EQ(scr_NPCCanPlanStructure(g, k.star, k.row, k.credits), k.allowed);
    }
}

TEST_F(PlanFixture, ProjectionRecordsThePlanAndRaisesFriendlyDefense) {
    setUpWorld(1);
    ASSERT_TRUE(perceive(P));
    ASSERT_TRUE(scr_NPCCrawlPower(g).run());
    // Set by hand after the crawl, so that the expected gap does not depend on the crawl's own
    // numbers: 20 required less 2 + 9 friendly leaves 9.
    c.NPCRequiredDefenseAR[3] = 20;
    c.NPCFriendlyDefenseAR[3] = 2;
    ASSERT_TRUE(scr_NPCProjectStructure(g, 3, DP));
    EXPECT_TRUE(c.NPCPlanStructureAR(3, DP));
    EXPECT_TRUE(c.NPCPlanCombatStructureAR[3]);
    EXPECT_EQ(c.NPCFriendlyDefenseAR[3], 2 + 9);
    EXPECT_EQ(c.NPCDefenseGapAR[3], 20 - 11);

    // An upgrade takes its prerequisite's place: star 1 started with a Listening Post, and once
    // the Science Station is projected the plan no longer shows one there.
    ASSERT_TRUE(scr_NPCProjectStructure(g, 1, SS));
    EXPECT_TRUE(c.NPCPlanStructureAR(1, SS));
    EXPECT_FALSE(c.NPCPlanStructureAR(1, LP));
    EXPECT_EQ(c.NPCDefenseGapAR[1], 0);

    // A shipyard is recorded without using up the star's one combat structure for the round.
    ASSERT_TRUE(scr_NPCProjectStructure(g, 2, SY));
    EXPECT_FALSE(c.NPCPlanCombatStructureAR[2]);
    EXPECT_FALSE(scr_NPCProjectStructure(g, 5, SY));
    EXPECT_FALSE(scr_NPCProjectStructure(g, 2, -1));
}

// Home 0 with a Shipyard and 1, both the seat's. At 30 credits home may take five structures
// (Weapons Platform, Defense Platform, Asteroid Base, Listening Post, Base Station: one row
// each), star 1 a Shipyard (one row) and one combat structure (one row); Scout 1 ships at
// 2.55 (11 for 30 credits: one row). 8 rows, and 30 / 2.55 pays 11 purchases: 8.
TEST_F(RulesFixture, ReserveRowsWorkedOutByHand) {
    struct Case {
        const char* name;
        int race, credits, scrap;
        bool yard;
        // The smaller of two counts, capped at 256: the rows that affordable purchases could fill,
        // and the number of cheapest purchases the money pays for.
        int rows;
    };
    const Case cases[] = {
        {"structures and ships", 1, 30, 0, true, 8},
        {"nothing affordable", 1, 2, 0, true, 0},
        // Scrap 40: Weapons Platform (32) at home; Shipyard (40) and a Weapons Platform at 1;
        // Scout 1 at 12 scrap (one row): 4 rows, but (0 + 40 / 4) / 2.55 pays only 3.
        {"race 2 in scrap", 2, 0, 40, true, 3},
        // Without a yard home also may take a Shipyard: 6 + 2 rows, but 30 / 8 pays 3.
        {"no ships without a yard", 1, 30, 0, false, 3},
        {"never above 256", 1, 2000000000, 0, true, 256},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        build(2);
        seat(k.race, 0, 1, 0);
        link(0, 1);
        own(0, P);
        own(1, P);
        if (k.yard) stand(0, SY);
        // Scrap reaches the rule by way of the world, so it is set before the view is taken; the
        // credits are passed in directly.
        w.PlayerScrapAR[0] = k.scrap;
        routesKnown(P, {0, 1});
        ASSERT_TRUE(perceive(P));
        EXPECT_EQ(scr_NPCPurchaseReserveRows(g, k.credits).run(), k.rows);
    }
}

// Race 12 cloaks its era-3 ships: resolution charges 1.5 x their true cost, above their
// published cost. Purchases planned through these rules must all resolve as planned.
TEST_F(RulesFixture, PlannedPurchasesOfACloakingRaceResolveWithoutFailing) {
    build(2);
    seat(12, 0, 3, 0);
    link(0, 1);
    own(0, P);
    own(1, P);
    stand(0, SY);
    routesKnown(P, {0, 1});
    w.NPCCustomShipCatalogVersion = 1;
    w.PlayerCreditsAR[0] = 1000;
    ASSERT_TRUE(perceive(P));
    // Guards the premise: if the charged price were not above the published cost, the test would
    // pass without showing anything about cloaking.
    ASSERT_LT(scr_WorldShipCost(g, P, SC3), npcShipPurchasePrice(g, SC3).credits);

    // Spend as the planner does: the cheapest ship while one can be paid, then the cheapest
    // structure allowed.
    struct Row {
        int star, code, quantity, mode;
    };
    std::vector<Row> rows;
    int credits = c.NPCBudget;
    // Each pass makes one purchase. The ship payment takes as many as the credits allow, so the
    // next pass finds no ship affordable and falls through to structures; the loop ends when no
    // structure is allowed either.
    for (;;) {
        int ship = -1;
        for (int t = 0; t < w.ShipTypeCount; ++t) {
            const NPCPurchasePrice price = npcShipPurchasePrice(g, t);
            if (w.ShipEraAR[t] != c.NPCEra || !scr_NPCCanAfford(g, price, credits)) continue;
            if (ship < 0 || price.credits < npcShipPurchasePrice(g, ship).credits) ship = t;
        }
        if (ship >= 0) {
            credits = scr_NPCPayPurchase(g, npcShipPurchasePrice(g, ship), 10000, credits);
            // Quantity and mode are copied out at once because the next payment overwrites them.
            rows.push_back(
                {0, w.ShipTypeIDAR[ship], c.NPCPurchaseQuantity, c.NPCPurchasePaymentMode});
            continue;
        }
        int star = -1, row = -1;
        // The strict comparison keeps the first find among equal costs, so home gets its Weapons
        // Platform before star 1 does.
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < kStructureTypeCount; ++k)
                if (scr_NPCCanPlanStructure(g, s, k, credits) &&
                    (row < 0 || w.StructureCostAR[k] < w.StructureCostAR[row])) {
                    star = s;
                    row = k;
                }
        if (row < 0) break;
        credits = scr_NPCPayPurchase(g, npcStructurePurchasePrice(g, row), 1, credits);
        // Without this the same structure at the same star would be allowed again on the next
        // pass.
        ASSERT_TRUE(scr_NPCProjectStructure(g, star, row));
        rows.push_back({star, PurchaseCode::StructureFirst + row, 1, c.NPCPurchasePaymentMode});
    }
    // 42 Custom 3 (the Duskreaver design at 23.4 a ship: 983), then a Weapons Platform at
    // home and one at star 1 (8 each).
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].code, CS3 + 1);
    EXPECT_EQ(rows[0].quantity, 42);
    // 42 x 23.4 is 982.8, charged as 983; 1000 - 983 leaves 17, and two platforms at 8 leave 1.
    EXPECT_EQ(credits, 1);

    // Resolved in the order planned, since every purchase draws on what the earlier ones left.
    // Stars are kept from 0 here and passed from 1.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        PurchaseResolution bought;
        if (r.code >= PurchaseCode::StructureFirst)
            bought = scr_ResolveStructurePurchase(
                g, P, r.star + 1, r.code - PurchaseCode::StructureFirst, w.TurnNumber);
        else
            bought = scr_ResolvePurchase(g, P, r.star + 1, r.quantity, w.TurnNumber, r.code, r.mode)
                         .run();
        EXPECT_EQ(bought.reason, "");
        EXPECT_EQ(bought.quantity, r.quantity);
        EXPECT_EQ(c.ResolvedPurchaseQuantity, r.quantity);
    }
    // Resolution charged the seat's real credits, so equality shows that planner and resolution
    // round the same way.
    EXPECT_EQ(w.PlayerCreditsAR[0], credits);
}

}  // namespace
