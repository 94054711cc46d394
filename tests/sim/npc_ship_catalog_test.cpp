/*
 * Checks the NPC custom ship designs that scr_NPCCustomShipCandidateDraft returns for a race and
 * era. Fixed samples pin exact stats, values outside the catalog must give an empty result, races
 * without designs of their own are compared with the ship table, and the rest go through the human
 * design rules. The stat order throughout is movement, HP, defense, attack, CARD.
 */
#include "sim/npc_ship_catalog.h"

#include <gtest/gtest.h>

#include <limits>

#include "game.h"
#include "sim/ship_stats.h"
#include "sim/world_state.h"
#include "test_support.h"

namespace {

TEST(NPCCustomShipCatalog, DesignsByRaceAndEra) {
    struct Case {
        int race, era;
        ShipDesign design;
    };
    const Case cases[] = {
        {1, 1, {1, 2, 2, 1, 2}},  {1, 5, {4, 9, 8, 4, 9}},   {3, 5, {6, 11, 6, 6, 6}},
        {4, 5, {10, 5, 8, 5, 5}}, {7, 3, {3, 5, 3, 6, 3}},   {10, 5, {3, 5, 8, 6, 3}},
        {11, 3, {3, 3, 6, 5, 3}}, {12, 5, {3, 5, 6, 8, 3}},  {14, 5, {5, 10, 5, 5, 10}},
        {18, 4, {7, 7, 3, 3, 7}}, {19, 5, {11, 6, 6, 6, 6}}, {20, 4, {7, 8, 4, 4, 4}},
        {21, 3, {2, 5, 2, 2, 5}},
    };
    for (const Case& c : cases) {
        const auto d = scr_NPCCustomShipCandidateDraft(c.race, c.era);
        // Stops here on an empty result, because the next line dereferences it.
        ASSERT_TRUE(d.has_value()) << c.race << " era " << c.era;
        EXPECT_EQ(*d, c.design) << c.race << " era " << c.era;
    }
}

TEST(NPCCustomShipCatalog, NoDesignOutsideTheCatalog) {
    // NaN compares false with every number, so a range test written as "below 1 or above 21" would
    // let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double cases[][2] = {{999, 1}, {0, 1},   {22, 1},  {-1, 1},  {1, 0},  {1, 6},
                               {1, -2},  {2.5, 1}, {1, 1.5}, {nan, 1}, {1, nan}};
    for (const auto& c : cases)
        EXPECT_FALSE(scr_NPCCustomShipCandidateDraft(c[0], c[1]).has_value())
            << c[0] << " era " << c[1];
    EXPECT_TRUE(scr_NPCCustomShipCandidateDraft(21.0, 5.0).has_value());
}

TEST(NPCCustomShipCatalog, PlainRacesShareTheTableCustomDesigns) {
    TestPlatform platform;
    Game g{platform};
    worldStateCreate(g);
    const obj_WorldState& w = g.WorldState;
    // Zero-based table rows, so era 2 reads row 7.
    const int customRows[] = {3, 7, 11, 16, 20};  // CS1 to CS5
    for (int race : {2, 5, 6, 13, 16, 17}) {
        for (int era = 1; era <= 5; ++era) {
            const int s = customRows[era - 1];
            // The table's custom HP includes one extra point per era after the first: CS2 is
            // stored with 3, and 3 - 1 gives the design's 2.
            const ShipDesign table{w.ShipMovementAR[s], w.ShipHPAR[s] - (era - 1),
                                   w.ShipDefenseAR[s], w.ShipAttackAR[s], w.ShipCARDAR[s]};
            EXPECT_EQ(*scr_NPCCustomShipCandidateDraft(race, era), table) << race << " era " << era;
        }
    }
}

TEST(NPCCustomShipCatalog, TunedDesignsMeetTheHumanBuildRules) {
    // Every race with its own designs stays within the rules a human designer has; a mistyped
    // value would almost always break the era's band or spread.
    for (int race = 1; race <= 21; ++race) {
        // These races use the table's designs, which the test above compares directly.
        if (race == 2 || race == 5 || race == 6 || race == 13 || race == 16 || race == 17) continue;
        for (int era = 1; era <= 5; ++era)
            EXPECT_TRUE(
                scr_HumanCustomDesignLegal(era, *scr_NPCCustomShipCandidateDraft(race, era)))
                << race << " era " << era;
    }
}

}  // namespace
