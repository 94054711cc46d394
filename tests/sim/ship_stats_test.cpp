/*
 * Checks the ship numbers a player ends up with: the five stats, the exact and rounded prices,
 * cloaking, scouting, design legality and the random race pick. Most tests build a world through
 * the fixture, seat players with a race and an identity kind, optionally record a custom design,
 * then query by player and ship row. The source of a custom ship's numbers depends on the seat: a
 * recorded design for a human, the catalog for an NPC, the plain table otherwise. The rounding
 * tests compare floating-point prices with an independent integer calculation.
 */
#include "sim/ship_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "game.h"
#include "sim/npc_ship_catalog.h"
#include "sim/price.h"
#include "sim/race_traits.h"
#include "sim/world_state.h"
#include "test_support.h"

namespace {

// These double as indexes into ShipDesign and into the vectors from stats(), so each five-number
// list below reads MOV, HP, DEF, ATK, CARD.
constexpr int MOV = ShipStatID::MOV, HP = ShipStatID::HP, DEF = ShipStatID::DEF,
              ATK = ShipStatID::ATK, CARD = ShipStatID::CARD;

// Ship rows by code.
constexpr int DR1 = 1, FR1 = 2, CS1 = 3, CS2 = 7, DR3 = 9, CS3 = 11, CS5 = 20;

// Member order matters: g is constructed from platform, and w is a reference into g, so both must
// be declared before their users.
struct StatsFixture : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;

    void SetUp() override {
        worldStateCreate(g);
        // Starts from no seats and switches both custom-ship sources on, so a test that wants the
        // table's numbers has to turn one off itself.
        w.PlayerCount = 0;
        w.HumanCustomEnabled = true;
        w.NPCCustomShipCatalogVersion = 1;
    }
    // Adds a seat; identity kind above 0 is a human.
    int addPlayer(int race, int identityKind) {
        // Player ids start at 1 while the arrays start at 0, hence p - 1. Id 0 stays free to mean
        // "no player".
        const int p = ++w.PlayerCount;
        w.PlayerRaceIDAR[p - 1] = race;
        g.ServerController.PlayerIdentityKindAR[p - 1] = identityKind;
        return p;
    }
    // Writes the design straight into its slot without testing legality or whether the seat is
    // human. The NPC test relies on this to plant a design that must be ignored.
    void recordDesign(int p, int era, const ShipDesign& d, bool legacy = false) {
        const int slot = humanCustomDesignSlot(p, era);
        w.HumanCustomDefinedAR[slot] = true;
        w.HumanCustomLegacyAR[slot] = legacy;
        for (int k = 0; k < 5; ++k) w.HumanCustomStatAR(slot, k) = d[k];
    }
    std::vector<int> stats(int p, int row) {
        std::vector<int> v;
        for (int k = 0; k < 5; ++k) v.push_back(scr_WorldShipStat(g, p, row, k));
        return v;
    }
};

using Stats = std::vector<int>;

TEST_F(StatsFixture, RaceBonusesOnTableStats) {
    const int gorvak = addPlayer(7, 1);
    // Table row {1, 2, 1, 2, 2} plus this race's HP +1 and ATK +2.
    EXPECT_EQ(stats(gorvak, FR1), (Stats{1, 3, 1, 4, 2}));
    EXPECT_EQ(stats(0, FR1), (Stats{1, 2, 1, 2, 2}));  // no player: bare table
    // The holder form gives the same on either holder; out of range gives 0.
    scr_InitShipLibrary(g, g.ClientController);
    // The casts give both list elements one pointer type; with two different types the loop's
    // braced list could not be deduced.
    for (const RuleTables* h : {static_cast<const RuleTables*>(&w),
                                static_cast<const RuleTables*>(&g.ClientController)}) {
        EXPECT_EQ(scr_RaceShipStat(*h, 7, FR1, ATK), 4);
        EXPECT_EQ(scr_RaceShipStat(*h, 4242, FR1, ATK), 2);  // unknown race adds nothing
        EXPECT_EQ(scr_RaceShipStat(*h, 7, FR1, 5), 0);
        EXPECT_EQ(scr_RaceShipStat(*h, 7, FR1, -1), 0);
        EXPECT_EQ(scr_RaceShipStat(*h, 7, 22, HP), 0);
        EXPECT_EQ(scr_RaceShipStat(*h, 7, -1, HP), 0);
    }
    EXPECT_EQ(scr_WorldShipStat(g, gorvak, 22, HP), 0);
    EXPECT_EQ(scr_WorldShipStat(g, gorvak, FR1, 9), 0);
}

TEST_F(StatsFixture, HumanDesignTakesBonusesButPricesWithoutThem) {
    const int dorvani = addPlayer(4, 1);
    const int dusk = addPlayer(12, 3);
    recordDesign(dorvani, 1, {2, 2, 1, 1, 1});
    recordDesign(dusk, 1, {2, 2, 1, 1, 1});
    // MOV rises from 2 to 3 and DEF from 1 to 3, but the price still uses the recorded values: 2 x
    // (1 + 0.2 + 0.25 + 0.5 + 0.4) = 4.7. With the bonuses included it would be 6.5.
    EXPECT_EQ(stats(dorvani, CS1), (Stats{3, 2, 3, 1, 1}));
    EXPECT_NEAR(scr_WorldShipTrueCost(g, dorvani, CS1), 4.7, 1e-12);
    EXPECT_EQ(scr_WorldShipCost(g, dorvani, CS1), 5);
    // Race 12 pays 0.2 instead of 0.25 per ATK point: 2 x (1 + 0.2 + 0.2 + 0.5 + 0.4) = 4.6.
    EXPECT_NEAR(scr_WorldShipTrueCost(g, dusk, CS1), 4.6, 1e-12);
    EXPECT_EQ(scr_WorldShipCost(g, dusk, CS1), 5);
    EXPECT_NEAR(scr_WorldShipDamageCost(g, dusk, CS1), 4.6, 1e-12);
}

TEST_F(StatsFixture, CloakedHumanDesignOfLaterEra) {
    const int shyven = addPlayer(10, 1);
    recordDesign(shyven, 3, {3, 3, 3, 3, 3});
    EXPECT_EQ(scr_WorldShipStat(g, shyven, CS3, HP), 5);   // 3 + era allowance 2
    EXPECT_EQ(scr_WorldShipStat(g, shyven, CS3, DEF), 5);  // race DEF +2
    // 3 x (1 + 0.6 + 0.75 + 1.5 + 0.9) = 14.25, times 1.5 for cloaking. HP counts as the recorded
    // 3, not the reported 5, so the era allowance is free.
    EXPECT_NEAR(scr_WorldShipTrueCost(g, shyven, CS3), 21.375, 1e-12);
    EXPECT_EQ(scr_WorldShipCost(g, shyven, CS3), 22);
    // The design of one era leaves the other eras' custom types alone.
    EXPECT_EQ(scr_WorldShipCost(g, shyven, CS1), 5);
}

TEST_F(StatsFixture, CloakingSurchargeOnCreditsOnly) {
    const int shyven = addPlayer(10, 1);
    // 23.7 x 1.5 = 35.55. For a table ship the surcharge shows up in the true cost alone: the
    // whole-number cost stays at 23.7 rounded up, and the damage cost stays at 23.7. A cloaked
    // human design differs, as its whole-number cost does include the surcharge.
    EXPECT_NEAR(scr_WorldShipTrueCost(g, shyven, DR3), 35.55, 1e-12);
    EXPECT_EQ(scr_WorldShipCost(g, shyven, DR3), 24);
    EXPECT_NEAR(scr_WorldShipDamageCost(g, shyven, DR3), 23.7, 1e-12);
    // Era 2 types are not cloaked for race 10, but are for race 16.
    const int noxari = addPlayer(16, 1);
    EXPECT_NEAR(scr_WorldShipTrueCost(g, shyven, CS2), 5.7, 1e-12);
    EXPECT_NEAR(scr_WorldShipTrueCost(g, noxari, CS2), 8.55, 1e-12);
    EXPECT_NEAR(scr_WorldShipTrueCost(g, noxari, DR1), 5.5, 1e-12);
    // Same figure as for race 10: the cheaper ATK rate of race 12 applies to custom designs, not
    // to table ships.
    EXPECT_NEAR(scr_RaceShipTrueCost(w, 12, DR3), 35.55, 1e-12);
    EXPECT_EQ(scr_RaceShipTrueCost(w, 12, 22), 0.0);
    // Out of range: no player gives the table, no row gives 0.
    EXPECT_NEAR(scr_WorldShipTrueCost(g, 0, DR3), 23.7, 1e-12);
    EXPECT_EQ(scr_WorldShipCost(g, 0, DR3), 24);
    EXPECT_EQ(scr_WorldShipTrueCost(g, shyven, 22), 0.0);
    EXPECT_EQ(scr_WorldShipCost(g, shyven, -1), 0);
    EXPECT_EQ(scr_WorldShipDamageCost(g, shyven, 22), 0.0);
}

TEST(CloakingRule, ByRaceAndShipEra) {
    struct Case {
        int race, era;
        bool cloaked;
    };
    // The starting era differs by race: race 16 cloaks from era 2, race 10 from era 3. Races 13
    // and 999 stay visible even at era 5.
    const Case cases[] = {{10, 2, false}, {10, 3, true}, {12, 3, true},  {12, 5, true},
                          {16, 1, false}, {16, 2, true}, {13, 5, false}, {999, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(raceCloaksShipEra(c.race, c.era), c.cloaked) << c.race << " era " << c.era;
}

TEST_F(StatsFixture, IgnoredDesignsFallBackToTheTable) {
    const int legacy = addPlayer(4, 1);
    recordDesign(legacy, 3, {3, 3, 3, 3, 3}, /*legacy=*/true);
    // Race bonuses still apply on the fallback: table {4, 5, 1, 1, 2} plus MOV +1 and DEF +2.
    EXPECT_EQ(stats(legacy, CS3), (Stats{5, 5, 3, 1, 2}));
    EXPECT_EQ(scr_WorldShipCost(g, legacy, CS3), 13);
    // The table's HP of 5 already contains the era 3 allowance of 2, so the price is 3 x (1 + 0.2
    // + 0.25 + 1 + 1.6) = 12.15.
    EXPECT_NEAR(scr_WorldShipTrueCost(g, legacy, CS3), 12.15, 1e-12);

    const int human = addPlayer(4, 1);
    recordDesign(human, 3, {3, 3, 3, 3, 3});
    w.HumanCustomEnabled = false;
    EXPECT_EQ(stats(human, CS3), (Stats{5, 5, 3, 1, 2}));
    EXPECT_EQ(scr_WorldShipCost(g, human, CS3), 13);
}

TEST_F(StatsFixture, NpcCustomShipsComeFromTheCatalog) {
    const int arclith = addPlayer(3, 0);
    // Catalog era 3 for race 3: (3, 6, 3, 3, 3); HP reports 6 + 2 + race bonus 1.
    EXPECT_EQ(stats(arclith, CS3), (Stats{3, 9, 3, 3, 3}));
    // Priced on the catalog's HP of 6, without allowance or race bonus: 6 x 4.75 = 28.5.
    EXPECT_NEAR(scr_WorldShipTrueCost(g, arclith, CS3), 28.5, 1e-12);
    EXPECT_EQ(scr_WorldShipCost(g, arclith, CS3), 29);
    EXPECT_NEAR(scr_WorldShipDamageCost(g, arclith, CS3), 28.5, 1e-12);
    // A human design slot is not an NPC's design source.
    recordDesign(arclith, 3, {3, 3, 3, 3, 3});
    EXPECT_EQ(scr_WorldShipCost(g, arclith, CS3), 29);
    // Non-custom types keep the table.
    EXPECT_EQ(stats(arclith, FR1), (Stats{1, 3, 1, 2, 2}));

    // Catalog switched off (a campaign saved without it): the table's numbers.
    w.NPCCustomShipCatalogVersion = 0;
    // The race's HP +1 survives the switch, giving 6 where the table has 5; the price does not
    // move with it.
    EXPECT_EQ(stats(arclith, CS3), (Stats{4, 6, 1, 1, 2}));
    EXPECT_EQ(scr_WorldShipCost(g, arclith, CS3), 13);
    EXPECT_NEAR(scr_WorldShipDamageCost(g, arclith, CS3), 12.15, 1e-12);
}

TEST_F(StatsFixture, TestRaceNpcHasNoCatalogDesign) {
    const int tst = addPlayer(999, 0);
    // With no catalog entry and no race bonus, these are the bare table values, although the
    // catalog itself is switched on.
    EXPECT_EQ(stats(tst, CS3), (Stats{4, 5, 1, 1, 2}));
    EXPECT_EQ(scr_WorldShipCost(g, tst, CS3), 13);
    EXPECT_NEAR(scr_WorldShipDamageCost(g, tst, CS3), 12.15, 1e-12);
}

TEST_F(StatsFixture, NpcCloakedCatalogDesign) {
    const int dusk = addPlayer(12, -1);  // identity kind below 0 is an NPC too
    // Era 5 catalog for race 12: (3, 5, 6, 8, 3); ATK at 0.2, cloaked.
    // 5 x (1 + 1.2 + 1.6 + 1.5 + 0.9) x 1.5 = 46.5.
    EXPECT_NEAR(scr_WorldShipTrueCost(g, dusk, CS5), 46.5, 1e-9);
    EXPECT_EQ(scr_WorldShipCost(g, dusk, CS5), 47);
}

TEST_F(StatsFixture, Scouting) {
    // Base scouting, and every type for race 2.
    EXPECT_TRUE(scr_ShipHasScouting(w, 1, 0));
    EXPECT_FALSE(scr_ShipHasScouting(w, 1, DR1));
    EXPECT_TRUE(scr_ShipHasScouting(w, 2, DR1));
    EXPECT_FALSE(scr_ShipHasScouting(w, 4242, DR1));
    EXPECT_TRUE(scr_ShipHasScouting(w, 4242, 0));
    // An invalid row is refused even for race 2, whose bonus otherwise covers every type.
    EXPECT_FALSE(scr_ShipHasScouting(w, 2, 22));
    for (int s = 0; s < w.ShipTypeCount; ++s) EXPECT_TRUE(scr_ShipHasScouting(w, 2, s)) << s;
    // Race 19: scout ship range 2, Listening Post 3, a Defender does not scout at all.
    EXPECT_EQ(scr_RaceScoutingRange(w, 19, 1, scr_ShipHasScouting(w, 19, 0)), 2);
    EXPECT_EQ(scr_RaceScoutingRange(w, 19, w.StructureIntelRangeAR[4], w.StructureScoutingAR[4]),
              3);
    // The race's extra range is added to something that already scouts; it does not turn a
    // non-scout into one with range 1.
    EXPECT_EQ(scr_RaceScoutingRange(w, 19, 1, scr_ShipHasScouting(w, 19, DR1)), 0);
    EXPECT_EQ(scr_RaceScoutingRange(w, 1, 1, true), 1);
    // A negative base range ends at 0 rather than being passed on.
    EXPECT_EQ(scr_RaceScoutingRange(w, 4242, -3, true), 0);
}

TEST(HumanCustomDesignLegal, Cases) {
    struct Case {
        // Era and values are doubles so that fractions and NaN can reach the rule, which must
        // reject them instead of truncating them to a legal integer.
        double era;
        std::vector<double> v;
        bool legal;
        const char* why;
    };
    // NaN makes every ordered comparison false, so a check that merely looks for "too small" or
    // "too large" would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {1, {2, 2, 1, 1, 1}, true, "era 1 base design"},
        {1, {1, 1, 1, 1, 1}, false, "total 5 below the band"},
        {1, {3, 1, 1, 1, 1}, false, "spread 2 above era 1"},
        {2, {1, 2, 2, 2, 3}, false, "CARD above HP"},
        {2, {2, 3, 2, 2, 3}, true, "era 2, CARD equal to HP"},
        {2, {1, 1, 2, 3, 1}, false, "HP below the era"},
        {1, {2, 2, 2, 2, 2}, false, "total 10 above the era 1 band"},
        {5, {7, 7, 7, 7, 7}, true, "era 5 top of the band"},
        {5, {8, 7, 7, 7, 7}, false, "total 36"},
        {1, {0, 2, 2, 2, 1}, false, "value 0"},
        {5, {36, 5, 1, 1, 1}, false, "value 36"},
        {1, {2.5, 2, 1, 1, 1}, false, "fractional value"},
        {1, {nan, 2, 1, 1, 1}, false, "not a number"},
        {0, {2, 2, 1, 1, 1}, false, "era 0"},
        {6, {2, 2, 1, 1, 1}, false, "era 6"},
        {1.5, {2, 2, 1, 1, 1}, false, "fractional era"},
        {1, {2, 2, 1, 1}, false, "four values"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scr_HumanCustomDesignLegal(c.era, std::span<const double>(c.v)), c.legal)
            << c.why;
    EXPECT_TRUE(scr_HumanCustomDesignLegal(1, ShipDesign{2, 2, 1, 1, 1}));
    EXPECT_FALSE(scr_HumanCustomDesignLegal(1, ShipDesign{1, 1, 1, 1, 1}));
}

// Every design whose values lie within `era` of their smallest value (the rule's spread).
template <typename F>
void forEachCandidate(int era, F&& f) {
    // Each design is visited once, under its own minimum. {2, 2, 2, 2, 2} is generated for lo = 1
    // and again for lo = 2, but passed to f in the second case alone; without the minimum test the
    // counts per era would be inflated.
    for (int lo = 1; lo <= 35; ++lo) {
        const int hi = std::min(35, lo + era);
        ShipDesign d{};
        for (d[0] = lo; d[0] <= hi; ++d[0])
            for (d[1] = lo; d[1] <= hi; ++d[1])
                for (d[2] = lo; d[2] <= hi; ++d[2])
                    for (d[3] = lo; d[3] <= hi; ++d[3])
                        for (d[4] = lo; d[4] <= hi; ++d[4]) {
                            const int mn = *std::min_element(d.begin(), d.end());
                            if (mn == lo) f(d);
                        }
    }
}

TEST(HumanCustomDesignLegal, CountsPerEra) {
    // Exact totals catch a boundary that shifts by one, which the hand-picked cases above could
    // miss.
    const int expected[] = {18, 134, 618};
    for (int era = 1; era <= 3; ++era) {
        int legal = 0;
        forEachCandidate(era, [&](const ShipDesign& d) {
            if (scr_HumanCustomDesignLegal(era, d)) ++legal;
        });
        EXPECT_EQ(legal, expected[era - 1]) << "era " << era;
    }
}

// Exact published price of a design, in integer arithmetic: cost x 400 is a whole number.
int64_t exactCeilPrice(int race, const ShipDesign& d, bool cloaked, int quantity) {
    // The rates 0.2, 0.25, 0.5 and 0.1 times 400 become 80, 100, 200 and 40, so no fraction is
    // left. Race 12 has 80 for ATK as well.
    const int64_t atk = race == 12 ? 80 : 100;
    const int64_t bracket400 = 400 + 80 * int64_t{d[DEF]} + atk * d[ATK] + 200 * int64_t{d[CARD]} +
                               40 * int64_t{d[MOV]} * d[MOV];
    int64_t num = int64_t{d[HP]} * bracket400 * quantity;  // cost x 400
    int64_t den = 400;
    // The factor 1.5 is applied as 3/2 on both sides of the fraction to stay exact.
    if (cloaked) {
        num *= 3;
        den *= 2;
    }
    // Integer ceiling for a non-negative num. {2, 2, 1, 1, 1} at the normal rate gives num = 2 x
    // 940 = 1880, and (1880 + 399) / 400 = 5; cloaked it is (5640 + 799) / 800 = 8.
    return (num + den - 1) / den;
}

TEST(PriceRounding, EveryLegalDesignPublishesItsExactCeiling) {
    int literalWrong = 0;
    int checked = 0;
    for (int era = 1; era <= 5; ++era) {
        forEachCandidate(era, [&](const ShipDesign& d) {
            if (!scr_HumanCustomDesignLegal(era, d)) return;
            for (int race : {1, 12}) {
                for (bool cloaked : {false, true}) {
                    const double t = scr_CustomShipTrueCost(race, d[MOV], d[HP], d[DEF], d[ATK],
                                                            d[CARD], cloaked);
                    const int64_t exact = exactCeilPrice(race, d, cloaked, 1);
                    // A failed ASSERT leaves just this lambda call, so the enumeration goes on
                    // with the next design.
                    ASSERT_EQ(priceCeilInt(t), exact);
                    // Rates such as 0.2 have no exact binary form, so a price that should be whole
                    // can land a hair above it, and std::ceil then charges one credit too many.
                    if (static_cast<int64_t>(std::ceil(t)) != exact) ++literalWrong;
                    ++checked;
                }
            }
        });
    }
    EXPECT_GT(checked, 1000);
    // The case the shared helper exists for: a plain ceiling gets hundreds of these wrong.
    EXPECT_GT(literalWrong, 100);
}

TEST(PriceRounding, LargestPurchasesRoundOnce) {
    TestPlatform platform;
    Game g{platform};
    worldStateCreate(g);
    const obj_WorldState& w = g.WorldState;
    for (int s = 0; s < w.ShipTypeCount; ++s) {
        // Custom rows store HP with the era allowance included, so it is taken off again before
        // pricing: a CS3 row with HP 5 is priced at 3.
        const ShipDesign d{w.ShipMovementAR[s],
                           w.ShipHPAR[s] - (w.ShipModelAR[s] == "CS" ? w.ShipEraAR[s] - 1 : 0),
                           w.ShipDefenseAR[s], w.ShipAttackAR[s], w.ShipCARDAR[s]};
        for (bool cloaked : {false, true}) {
            const double each = cloaked ? w.ShipTrueCostAR[s] * 1.5 : w.ShipTrueCostAR[s];
            // The quantity is multiplied in before rounding. Two ships at 5.5 cost 11, whereas
            // rounding each one first would give 12.
            for (int q = 1; q <= 10000; ++q)
                ASSERT_EQ(priceCeilInt(each * q), exactCeilPrice(999, d, cloaked, q))
                    << w.ShipCodeAR[s] << " x " << q;
        }
    }
}

TEST(ScrapPurchaseCost, FourTimesAPositiveCost) {
    EXPECT_EQ(scr_ScrapPurchaseCost(6), 24);
    EXPECT_EQ(scr_ScrapPurchaseCost(63), 252);
    // Zero, negative and non-finite inputs all come out as 0, so a NaN or an infinity is never
    // converted to an integer.
    EXPECT_EQ(scr_ScrapPurchaseCost(0), 0);
    EXPECT_EQ(scr_ScrapPurchaseCost(-3), 0);
    EXPECT_EQ(scr_ScrapPurchaseCost(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(scr_ScrapPurchaseCost(std::numeric_limits<double>::infinity()), 0);
}

TEST_F(StatsFixture, RandomRaceIsSelectable) {
    std::set<int> seen;
    // With even draws over 21 races, the chance that 3000 of them miss one is negligible, so the
    // size check below does not depend on luck.
    for (int i = 0; i < 3000; ++i) {
        const int id = scr_RandomSelectableRaceID(g);
        ASSERT_GE(id, 1);
        ASSERT_LE(id, 21);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 21u);
    for (int i = 0; i < 200; ++i) {
        const int id = scr_RandomSelectableRaceID(g, true);
        ASSERT_GE(id, 1);
        ASSERT_LE(id, 21);
    }
    // Only the third row selectable: always race 3; none selectable: 1.
    for (int r = 0; r < w.RaceCount; ++r) w.RaceSelectableAR[r] = r == 2;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(scr_RandomSelectableRaceID(g), 3);
    for (int r = 0; r < w.RaceCount; ++r) w.RaceSelectableAR[r] = false;
    // The fallback is race 1 even though it is marked as not selectable here, so callers get a
    // valid id in any case.
    EXPECT_EQ(scr_RandomSelectableRaceID(g), 1);
    EXPECT_EQ(scr_RandomSelectableRaceID(g, true), 1);
}

}  // namespace
