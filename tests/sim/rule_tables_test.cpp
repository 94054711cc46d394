/*
 * Pins the race, ship and structure tables that worldStateCreate fills, row by row, so that a
 * changed number shows up here. The prices built on them are checked too: a ship's true cost, its
 * published whole price and the rounding helpers that keep binary noise out of a charge. The last
 * test fills the client's tables with the same init functions and compares them with the world's.
 * Table rows count from 0, whereas ship and structure ids are the row plus 1.
 */
#include "sim/rule_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game.h"
#include "sim/price.h"
#include "test_support.h"

namespace {

// Reads the world through a const reference, so a test cannot change the tables it checks. The
// reference is bound before SetUp fills them and sees the filled tables.
struct TablesFixture : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    const obj_WorldState& w = g.WorldState;

    void SetUp() override { worldStateCreate(g); }
};

// Rows 0 to 20 are the playable races in id order. Row 21 is race 999, which cannot be selected
// and has its own multipliers.
TEST_F(TablesFixture, RaceRows) {
    struct Row {
        int id;
        const char* name;
        const char* code;
        int mov, hp, def, atk, card, scouting;
        bool allScout;
    };
    const Row rows[] = {
        {1, "Bastari", "BAS", 0, 0, 2, 0, 1, 0, false},
        {2, "Unity", "UNI", 0, 0, 0, 0, 0, 0, true},
        {3, "Arclith", "ARC", 0, 1, 0, 0, 0, 0, false},
        {4, "Dorvani", "DOR", 1, 0, 2, 0, 0, 0, false},
        {5, "Watchlight Coalition", "WLC", 0, 0, 0, 0, 0, 0, false},
        {6, "Acquisition Combine", "AQC", 0, 0, 0, 0, 0, 0, false},
        {7, "Gorvak", "GOR", 0, 1, 0, 2, 0, 0, false},
        {8, "Vaelis", "VAE", 0, 0, 0, 2, 1, 0, false},
        {9, "Stonebound League", "SBL", 0, 1, 2, 0, 0, 0, false},
        {10, "Shyven", "SHY", 0, 0, 2, 0, 0, 0, false},
        {11, "Praetori", "PRA", 0, 0, 2, 2, 0, 0, false},
        {12, "Duskreavers", "DSK", 0, 0, 0, 2, 0, 0, false},
        {13, "Veilborn", "VEI", 0, 0, 0, 0, 0, 0, false},
        {14, "Tarrakai", "TAR", 0, 1, 0, 0, 1, 0, false},
        {15, "Vaskren", "VAS", 1, 0, 0, 2, 0, 0, false},
        {16, "Noxari", "NOX", 0, 0, 0, 0, 0, 0, false},
        {17, "Unseen Accord", "UNA", 0, 0, 0, 0, 0, 0, false},
        {18, "Solari", "SOL", 1, 0, 0, 0, 1, 0, false},
        {19, "Orath", "ORA", 1, 0, 0, 0, 0, 1, false},
        {20, "Wraithkin", "WRA", 1, 1, 0, 0, 0, 0, false},
        {21, "Ironbound", "IRN", 0, 0, 0, 0, 1, 0, false},
        {999, "TST", "TST", 0, 0, 0, 0, 0, 0, false},
    };
    // Stops the test on a wrong count, since the loop below indexes 22 rows.
    ASSERT_EQ(w.RaceCount, 22);
    for (int r = 0; r < 22; ++r) {
        const Row& e = rows[r];
        SCOPED_TRACE(e.code);
        EXPECT_EQ(w.RaceIDAR[r], e.id);
        EXPECT_EQ(w.RaceNameAR[r], e.name);
        EXPECT_EQ(w.RaceCodeAR[r], e.code);
        EXPECT_EQ(w.RaceMovementBonusAR[r], e.mov);
        EXPECT_EQ(w.RaceHPBonusAR[r], e.hp);
        EXPECT_EQ(w.RaceDefenseBonusAR[r], e.def);
        EXPECT_EQ(w.RaceAttackBonusAR[r], e.atk);
        EXPECT_EQ(w.RaceCARDBonusAR[r], e.card);
        EXPECT_EQ(w.RaceScoutingRangeBonusAR[r], e.scouting);
        EXPECT_EQ(w.RaceAllShipsScoutAR[r], e.allScout);
        // Race 999 alone raises home defense and attack commitment to 1.5; its multiplier for
        // other stars stays at 1.0 like everyone's.
        const bool test = e.id == 999;
        EXPECT_EQ(w.RaceSelectableAR[r], !test);
        EXPECT_EQ(w.RaceNPCHomeDefenseMultiplierAR[r], test ? 1.5 : 1.0);
        EXPECT_EQ(w.RaceNPCOtherDefenseMultiplierAR[r], 1.0);
        EXPECT_EQ(w.RaceNPCAttackCommitmentMultiplierAR[r], test ? 1.5 : 1.0);
    }
    int selectable = 0;
    for (int r = 0; r < w.RaceCount; ++r) selectable += w.RaceSelectableAR[r] ? 1 : 0;
    EXPECT_EQ(selectable, 21);
}

// A published price is the true cost rounded up to a whole number: 2.55 gives 3, 5.5 gives 6, and
// 36 stays 36.
TEST_F(TablesFixture, PublishedShipCostsInIdOrder) {
    const std::vector<int> expected{3,  6,  6,  5,  8,  10, 11, 6,  17, 24, 25,
                                    13, 23, 30, 45, 46, 25, 38, 48, 57, 36, 63};
    EXPECT_EQ(w.ShipCostAR, expected);
    const double trueCosts[] = {2.55,  5.5,  5.6,   4.7,   7.65, 9.75,  10.05, 5.7,
                                16.25, 23.7, 24.6,  12.15, 22.5, 29.05, 44.55, 45.9,
                                24.75, 37.6, 47.25, 56.5,  36,   62.7};
    // Allows a tiny difference because the costs are computed in binary and most of these decimals
    // have no exact form.
    for (int s = 0; s < 22; ++s) EXPECT_NEAR(w.ShipTrueCostAR[s], trueCosts[s], 1e-9) << s;
}

// Custom ships carry extra stored HP in later eras that must not enter their price; a cost
// computed from the stored value would come out higher.
TEST_F(TablesFixture, CustomTypesPricedFromDesignHP) {
    // CS2 is stored with HP 3 but priced from design HP 2.
    EXPECT_EQ(w.ShipHPAR[7], 3);
    EXPECT_NEAR(w.ShipTrueCostAR[7], 5.7, 1e-9);
    EXPECT_EQ(w.ShipCostAR[7], 6);
    // CS5 comes out exactly 36 and publishes 36, not 37.
    EXPECT_EQ(w.ShipTrueCostAR[20], 36.0);
    EXPECT_EQ(w.ShipCostAR[20], 36);
}

// Rows are ordered by era, and a ship's id is its row plus 1. Purchases and star counts use this
// relation to get from a type id to a row.
TEST_F(TablesFixture, ShipRowsAndEras) {
    const char* codes[] = {"SC1", "DR1", "FR1", "CS1", "SC2", "DR2", "FR2", "CS2",
                           "SC3", "DR3", "FR3", "CS3", "FD1", "SC4", "DR4", "FR4",
                           "CS4", "FD2", "SC5", "FD3", "CS5", "BAT"};
    const int eras[] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5};
    ASSERT_EQ(w.ShipTypeCount, 22);
    for (int s = 0; s < 22; ++s) {
        SCOPED_TRACE(codes[s]);
        EXPECT_EQ(w.ShipTypeIDAR[s], s + 1);
        EXPECT_EQ(w.ShipCodeAR[s], codes[s]);
        EXPECT_EQ(w.ShipEraAR[s], eras[s]);
        EXPECT_EQ(w.ShipSpriteAR[s], std::string("spr_Ship_") + codes[s]);
        // Every ship row belongs to race 999, and none is cloaked in the table itself.
        EXPECT_EQ(w.ShipRaceIDAR[s], 999);
        EXPECT_FALSE(w.ShipCloakedAR[s]);
        const std::string model = w.ShipModelAR[s];
        // The model is the code without its number, so SC1 to SC5 share "SC". The Battleship has
        // no number and keeps all three letters.
        if (s == 21)
            EXPECT_EQ(model, "BAT");
        else
            EXPECT_EQ(model, std::string(codes[s]).substr(0, 2));
    }
    EXPECT_EQ(w.ShipNameAR[12], "Fighter/Defender 1");
    EXPECT_EQ(w.ShipNameAR[21], "Battleship");
    // Stats of a sample of rows (MOV, HP, DEF, ATK, CARD).
    struct Stats {
        int row, mov, hp, def, atk, card;
    };
    // Row 11 is CS3: its stored HP of 5 is the design's 3 plus 2 for being in era 3.
    for (const Stats& e : {Stats{0, 2, 1, 2, 1, 1}, Stats{11, 4, 5, 1, 1, 2},
                           Stats{19, 3, 10, 5, 5, 3}, Stats{21, 2, 11, 4, 4, 5}}) {
        EXPECT_EQ(w.ShipMovementAR[e.row], e.mov);
        EXPECT_EQ(w.ShipHPAR[e.row], e.hp);
        EXPECT_EQ(w.ShipDefenseAR[e.row], e.def);
        EXPECT_EQ(w.ShipAttackAR[e.row], e.atk);
        EXPECT_EQ(w.ShipCARDAR[e.row], e.card);
    }
}

// The flag does not follow from the kind of ship: CS1, CS2 and CS5 scout, while CS3, with CARD 2,
// and CS4 do not.
TEST_F(TablesFixture, BaseScoutingIsCardOne) {
    std::vector<std::string> scouts;
    for (int s = 0; s < w.ShipTypeCount; ++s)
        if (w.ShipBaseScoutingAR[s]) scouts.push_back(w.ShipCodeAR[s]);
    EXPECT_EQ(scouts,
              (std::vector<std::string>{"SC1", "CS1", "SC2", "CS2", "SC3", "SC4", "SC5", "CS5"}));
}

// The first two calls price the same five stats, so the difference of 0.1 comes from the race
// alone.
TEST(CustomShipTrueCost, FormulaOrderAndFactors) {
    // Race 4's era-1 design and race 12's: ATK priced at 0.25 against 0.2.
    EXPECT_NEAR(scr_CustomShipTrueCost(4, 2, 2, 1, 1, 1, false), 4.7, 1e-12);
    EXPECT_NEAR(scr_CustomShipTrueCost(12, 2, 2, 1, 1, 1, false), 4.6, 1e-12);
    EXPECT_NEAR(scr_CustomShipTrueCost(10, 3, 3, 3, 3, 3, true), 21.375, 1e-12);
    // A zero in the second stat brings the whole cost to exactly 0, although the other stats are
    // 1.
    EXPECT_EQ(scr_CustomShipTrueCost(999, 1, 0, 1, 1, 1, false), 0.0);
}

// Five fighters at 5.6 come to slightly more than 28 in binary, so std::ceil gives 29, while
// priceCeilInt disregards that excess. Division has the mirror problem: 28 / fr1 can fall a hair
// under 5, where a plain floor would buy four.
TEST(CustomShipTrueCost, LiteralCeilingChargesTooMuch) {
    // Fighter 1's true cost carries binary noise; five of them cost 28, not 29.
    const double fr1 = scr_CustomShipTrueCost(999, 1, 2, 1, 2, 2, false);
    // Shows that the noise is really there; with an exact 5.6 the two checks after it would prove
    // nothing.
    EXPECT_NE(fr1, 5.6);
    EXPECT_EQ(std::ceil(5 * fr1), 29.0);
    EXPECT_EQ(priceCeilInt(5 * fr1), 28);
    EXPECT_EQ(priceCeilInt(fr1), 6);
    // A budget of 28 buys five of them.
    EXPECT_EQ(priceFloorInt(28 / fr1), 5);
}

// HP and income are looked up by structure row and era. A Weapons Platform gains 1 HP per era,
// from 2 to 6, while a Base Station gains 2, from 3 to 11.
TEST_F(TablesFixture, StructureHitPointsAndIncomePerEra) {
    struct Row {
        const char* code;
        int hp[5];
        int income[5];
    };
    const Row rows[] = {
        {"SY", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},     {"WP", {2, 3, 4, 5, 6}, {0, 0, 0, 0, 0}},
        {"DP", {4, 5, 6, 7, 8}, {0, 0, 0, 0, 0}},     {"AB", {5, 6, 7, 8, 9}, {1, 1, 1, 1, 1}},
        {"LP", {2, 3, 4, 5, 6}, {0, 0, 0, 0, 0}},     {"SS", {2, 3, 4, 5, 6}, {5, 5, 5, 5, 5}},
        {"BS", {3, 5, 7, 9, 11}, {2, 3, 4, 5, 6}},    {"BTS", {5, 7, 9, 11, 13}, {3, 4, 5, 6, 7}},
        {"SB", {7, 9, 11, 13, 15}, {6, 7, 8, 9, 10}},
    };
    ASSERT_EQ(w.StructureTypeCount, 9);
    for (int r = 0; r < 9; ++r) {
        SCOPED_TRACE(rows[r].code);
        EXPECT_EQ(w.StructureCodeAR[r], rows[r].code);
        for (int era = 1; era <= 5; ++era) {
            EXPECT_EQ(scr_StructureHP(g, r, era), rows[r].hp[era - 1]) << era;
            EXPECT_EQ(scr_StructureIncome(g, r, era), rows[r].income[era - 1]) << era;
        }
    }
    // Rows run from 0 to 8, so 9 and -1 lie just outside at either end. Both lookups answer 0
    // there instead of reading past the table.
    EXPECT_EQ(scr_StructureHP(g, 9, 1), 0);
    EXPECT_EQ(scr_StructureIncome(g, -1, 1), 0);
}

// The last number before the flags is the id of the structure an upgrade is built from, or 0 for
// none. The Science Station has 5, which is row 4, the Listening Post.
TEST_F(TablesFixture, StructureColumns) {
    struct Row {
        const char* name;
        int def, card, range, cost, upgradeFrom;
        bool hidden, scouting;
    };
    const Row rows[] = {
        {"Shipyard", 0, 0, 0, 10, 0, false, false},
        {"Orbital Weapons Platform", 4, 4, 0, 8, 0, false, false},
        {"Defense Platform", 3, 3, 0, 12, 0, false, false},
        {"Asteroid Base", 3, 4, 0, 19, 0, true, false},
        {"Listening Post", 2, 2, 2, 27, 0, false, true},
        {"Science Station", 2, 2, 0, 20, 5, false, false},
        {"Base Station", 4, 2, 1, 30, 0, false, true},
        {"Battle Station", 6, 4, 1, 40, 7, false, true},
        {"Star Base", 8, 6, 1, 50, 8, false, true},
    };
    for (int r = 0; r < 9; ++r) {
        SCOPED_TRACE(rows[r].name);
        EXPECT_EQ(w.StructureNameAR[r], rows[r].name);
        EXPECT_EQ(w.StructureDefenseAR[r], rows[r].def);
        EXPECT_EQ(w.StructureCARDAR[r], rows[r].card);
        EXPECT_EQ(w.StructureIntelRangeAR[r], rows[r].range);
        EXPECT_EQ(w.StructureCostAR[r], rows[r].cost);
        EXPECT_EQ(w.StructureUpgradeFromAR[r], rows[r].upgradeFrom);
        EXPECT_EQ(w.StructureHiddenAR[r], rows[r].hidden);
        EXPECT_EQ(w.StructureScoutingAR[r], rows[r].scouting);
        // Sprite names are built from the structure code, so changing a code changes both names as
        // well.
        EXPECT_EQ(w.StructureSpriteAR[r], "spr_Structure_" + w.StructureCodeAR[r]);
        EXPECT_EQ(w.StructureScaffoldSpriteAR[r], "spr_StructureScaffold_" + w.StructureCodeAR[r]);
    }
    // The upgrade chains name the row before by structure id (row + 1).
    EXPECT_EQ(w.StructureCodeAR[w.StructureUpgradeFromAR[8] - 1], "BTS");
    // Ids start at 1, hence the subtraction: 5 - 1 = 4 is the row of LP.
    EXPECT_EQ(w.StructureCodeAR[w.StructureUpgradeFromAR[5] - 1], "LP");
}

// The init functions take the holder to fill, so client and world can be built by the same code.
// The comparisons cover whole columns, including their length.
TEST_F(TablesFixture, ClientHolderBuildsTheSameTables) {
    obj_ClientController& c = g.ClientController;
    scr_InitShipLibrary(g, c);
    EXPECT_TRUE(scr_InitStructureLibrary(g, c));
    EXPECT_EQ(c.RaceIDAR, w.RaceIDAR);
    EXPECT_EQ(c.RaceNameAR, w.RaceNameAR);
    EXPECT_EQ(c.ShipCostAR, w.ShipCostAR);
    EXPECT_EQ(c.ShipTrueCostAR, w.ShipTrueCostAR);
    EXPECT_EQ(c.StructureHPEraAR, w.StructureHPEraAR);
    EXPECT_EQ(c.StructureNameAR, w.StructureNameAR);
}

}  // namespace
