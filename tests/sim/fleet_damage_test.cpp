#include "sim/fleet_damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "battle_world.h"
#include "sim/combat_replay_recorder.h"

namespace {

using namespace rows;

// One recorded damage point: kind, type, ordinal, destroyed, disabled.
using Point = std::tuple<int, int, int, int, int>;

struct DamageFixture : ::testing::Test {
    BattleWorld bw;
    obj_SimulationController& sc = bw.sc;
    int owner = bw.addPlayer(1);
    int side = 1;  // the defender takes the damage unless a test says otherwise

    void SetUp() override {
        const size_t S = size_t(bw.w.ShipTypeCount), T = size_t(bw.w.StructureTypeCount);
        sc.FleetHPAR.assign(S, 0);
        sc.FleetUnitHPAR.assign(S, 1);
        sc.FleetRevealedAR.assign(S, 1);
        sc.FleetStructureHPAR.assign(T, 0);
        sc.FleetStructureRevealedAR.assign(T, 1);
        sc.DamageIncludesStructures = true;
        sc.DamageRevealedOnly = false;
        sc.FleetOwnerID = owner;
        sc.FleetDamageCostOwner = -1;
        for (auto* v : {&sc.CombatAttackerDisabledAR, &sc.CombatDefenderDisabledAR,
                        &sc.CombatAttackerSkipVolleyAR, &sc.CombatDefenderSkipVolleyAR})
            v->assign(S, 0);
        sc.CombatDefenderStructureDisabledAR.assign(T, 0);
        sc.CombatDefenderStructureSkipVolleyAR.assign(T, 0);
        combatReplayBegin(sc);
        sc.CombatReplayDamageSide = side;
        sc.CripplingStateActive = false;
        sc.CripplingCursorCost = -1;
        sc.CripplingCursorKey = -1;
    }
    void ships(int row, int units, int unitHP) {
        sc.FleetUnitHPAR[size_t(row)] = unitHP;
        sc.FleetHPAR[size_t(row)] = units * unitHP;
    }
    // The view's owner costs, as the battle loads them.
    void costs(std::vector<std::pair<int, double>> byRow) {
        sc.FleetDamageCostAR.assign(sc.FleetHPAR.size(), 1000);
        for (auto [row, c] : byRow) sc.FleetDamageCostAR[size_t(row)] = c;
        sc.FleetDamageCostOwner = sc.FleetOwnerID;
    }
    std::vector<Point> points() const {
        std::vector<Point> out;
        const size_t s = size_t(side);
        for (int i = 0; i < sc.CombatReplayDamageCountAR[s]; ++i) {
            const size_t k = size_t(i);
            out.emplace_back(sc.CombatReplayDamageKindAR[s][k], sc.CombatReplayDamageTypeAR[s][k],
                             sc.CombatReplayDamageOrdinalAR[s][k],
                             sc.CombatReplayDamageDestroyedAR[s][k],
                             sc.CombatReplayDamageDisabledAR[s][k]);
        }
        return out;
    }
    int ordinary(int d) { return scr_ApplyFleetDamage(bw.g, d).run(); }
    int crippling(int k) {
        sc.CripplingApplying = true;
        const int left = scr_ApplyCripplingDamage(bw.g, k);
        sc.CripplingApplying = false;
        return left;
    }
};

TEST_F(DamageFixture, OrdinaryDamageEmptiesAPoolFromTheHighestUnitDown) {
    ships(DR1, 3, 2);
    EXPECT_EQ(ordinary(5), 0);
    EXPECT_EQ(points(), (std::vector<Point>{{0, DR1, 2, 0, 0},
                                            {0, DR1, 2, 1, 0},
                                            {0, DR1, 1, 0, 0},
                                            {0, DR1, 1, 1, 0},
                                            {0, DR1, 0, 0, 0}}));
    EXPECT_EQ(sc.FleetHPAR[DR1], 1);
    EXPECT_EQ(ordinary(4), 3);  // the rest finds no target
    EXPECT_EQ(sc.FleetHPAR[DR1], 0);
}

TEST_F(DamageFixture, CheapestTargetFirstByTheOwnersDamageCosts) {
    // Table true costs: SC1 2.55, DR1 5.5, FR1 5.6; a Weapons Platform costs 8.
    ships(FR1, 1, 2);
    ships(DR1, 1, 2);
    ships(SC1, 2, 1);
    sc.FleetStructureHPAR[WP] = 2;
    EXPECT_EQ(ordinary(7), 0);
    EXPECT_EQ(points(), (std::vector<Point>{{0, SC1, 1, 1, 0},
                                            {0, SC1, 0, 1, 0},
                                            {0, DR1, 0, 0, 0},
                                            {0, DR1, 0, 1, 0},
                                            {0, FR1, 0, 0, 0},
                                            {0, FR1, 0, 1, 0},
                                            {1, WP, 0, 0, 0}}));
    EXPECT_EQ(sc.FleetStructureHPAR[WP], 1);
}

TEST_F(DamageFixture, TiesGoToTheLowerIndexAndShipsBeforeStructures) {
    ships(SC1, 1, 1);
    ships(DR1, 1, 1);
    sc.FleetStructureHPAR[WP] = 1;
    sc.FleetStructureHPAR[DP] = 1;
    // Price noise of a computed cost must not turn a tie with a structure into a loss.
    costs({{SC1, 12.000000000000002}, {DR1, 12}});
    bw.w.StructureCostAR[WP] = 12;
    bw.w.StructureCostAR[DP] = 12;
    EXPECT_EQ(ordinary(4), 0);
    EXPECT_EQ(points(),
              (std::vector<Point>{
                  {0, SC1, 0, 1, 0}, {0, DR1, 0, 1, 0}, {1, WP, 0, 1, 0}, {1, DP, 0, 1, 0}}));
}

TEST_F(DamageFixture, RevealedOnlyAndNoTarget) {
    ships(DR1, 2, 2);
    sc.FleetRevealedAR[DR1] = 0;
    sc.FleetStructureHPAR[DP] = 4;
    sc.FleetStructureRevealedAR[DP] = 0;
    sc.DamageRevealedOnly = true;
    EXPECT_EQ(ordinary(6), 6);
    EXPECT_TRUE(points().empty());
    sc.FleetRevealedAR[DR1] = 1;
    EXPECT_EQ(ordinary(6), 2);
    EXPECT_EQ(sc.FleetStructureHPAR[DP], 4);
    // The attacker's side has no structures to take damage.
    sc.DamageRevealedOnly = false;
    sc.DamageIncludesStructures = false;
    EXPECT_EQ(ordinary(3), 3);
    EXPECT_EQ(ordinary(0), 0);
}

TEST_F(DamageFixture, CripplingPointDisablesASurvivingUnitsType) {
    ships(DR1, 3, 2);
    ships(SC1, 1, 1);
    costs({{DR1, 5}, {SC1, 9}});
    EXPECT_EQ(crippling(1), 0);
    EXPECT_EQ(points(), (std::vector<Point>{{0, DR1, 0, 0, 1}}));
    EXPECT_EQ(sc.CripplingUnitHPAR[1][DR1], (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(sc.FleetHPAR[DR1], 5);
    EXPECT_EQ(sc.CombatDefenderDisabledAR[DR1], 1);
    EXPECT_EQ(sc.CombatDefenderSkipVolleyAR[DR1], 2);
    EXPECT_EQ(sc.CombatAttackerDisabledAR[DR1], 0);
    // A point that destroys its unit disables nothing; outside a critical shot neither.
    sc.CombatDefenderDisabledAR[DR1] = 0;
    sc.CombatDefenderSkipVolleyAR[DR1] = 0;
    sc.CripplingCursorCost = 5;
    sc.CripplingCursorKey = cripplingShipKey(DR1, 2);
    EXPECT_EQ(crippling(1), 0);
    EXPECT_EQ(std::get<1>(points().back()), SC1);
    EXPECT_EQ(std::get<3>(points().back()), 1);
    EXPECT_EQ(std::get<4>(points().back()), 0);
    EXPECT_EQ(scr_ApplyCripplingDamage(bw.g, 1), 0);
    EXPECT_EQ(points().back(), (Point{0, DR1, 0, 1, 0}));
    EXPECT_EQ(sc.CombatDefenderDisabledAR[DR1], 0);
}

TEST_F(DamageFixture, CripplingRotatesFromTheCursorAndWraps) {
    ships(DR1, 2, 3);
    ships(FR1, 1, 3);
    sc.FleetStructureHPAR[WP] = 3;
    costs({{DR1, 5.5}, {FR1, 5.6}});  // the Weapons Platform costs 8
    // Cursor just past the cheapest unit: the next point goes to DR1's unit 1.
    sc.CripplingCursorCost = 5.5;
    sc.CripplingCursorKey = cripplingShipKey(DR1, 0);
    EXPECT_EQ(crippling(5), 0);
    EXPECT_EQ(points(), (std::vector<Point>{{0, DR1, 1, 0, 1},
                                            {0, FR1, 0, 0, 1},
                                            {1, WP, 0, 0, 1},
                                            {0, DR1, 0, 0, 1},
                                            {0, DR1, 1, 0, 1}}));
    EXPECT_EQ(sc.CripplingCursorKey, cripplingShipKey(DR1, 1));
    EXPECT_EQ(sc.CombatDefenderStructureDisabledAR[WP], 1);
    EXPECT_EQ(sc.CombatDefenderStructureSkipVolleyAR[WP], 2);
}

TEST_F(DamageFixture, CripplingPassesOverDisabledTypesWhileAnythingIsActive) {
    ships(DR1, 2, 2);
    ships(FR1, 1, 2);
    sc.DamageIncludesStructures = false;
    costs({{DR1, 1}, {FR1, 2}});
    sc.CombatDefenderDisabledAR[DR1] = 1;
    EXPECT_EQ(crippling(2), 0);
    EXPECT_EQ(points(), (std::vector<Point>{{0, FR1, 0, 0, 1}, {0, FR1, 0, 1, 0}}));
    // FR1 is gone and DR1 is the only disabled type left: it is hit again.
    EXPECT_EQ(crippling(1), 0);
    EXPECT_EQ(points().back(), (Point{0, DR1, 0, 0, 1}));
    EXPECT_EQ(sc.FleetHPAR[DR1], 3);
}

TEST_F(DamageFixture, CripplingAStructureLeftAlone) {
    sc.FleetStructureHPAR[BS] = 3;
    EXPECT_EQ(crippling(1), 0);
    EXPECT_EQ(points(), (std::vector<Point>{{1, BS, 0, 0, 1}}));
    EXPECT_EQ(sc.CombatDefenderStructureDisabledAR[BS], 1);
    EXPECT_EQ(crippling(4), 2);  // destroyed after two more points; the rest is lost
    EXPECT_EQ(sc.FleetStructureHPAR[BS], 0);
    EXPECT_EQ(points().back(), (Point{1, BS, 0, 1, 0}));
}

TEST_F(DamageFixture, OrdinaryShotsLowerPoolsButNotTheUnitTable) {
    ships(DR1, 3, 2);            // pool 6
    EXPECT_EQ(crippling(1), 0);  // unit 0 -> 1 HP, pool 5
    EXPECT_EQ(ordinary(1), 0);   // pool 4 from unit 2
    EXPECT_EQ(sc.CripplingUnitHPAR[1][DR1], (std::vector<int>{1, 2, 2}));
    // Only ordinals below the two units left are candidates; after unit 1 the point wraps.
    EXPECT_EQ(crippling(2), 0);
    EXPECT_EQ(points(),
              (std::vector<Point>{
                  {0, DR1, 0, 0, 1}, {0, DR1, 2, 1, 0}, {0, DR1, 1, 0, 1}, {0, DR1, 0, 1, 0}}));
    EXPECT_EQ(sc.FleetHPAR[DR1], 2);
}

TEST_F(DamageFixture, CripplingHoldsFleetsOfAnySize) {
    // Far beyond 1000 units of one type every unit keeps its own hit points: one rotation
    // hits each unit once. The pool then counts only n / 2 units, so the next critical shot's
    // candidates are the first n / 2 ordinals, each destroyed by its second point.
    const int n = 2500;
    ships(DR1, n, 2);
    sc.DamageIncludesStructures = false;
    sc.CombatReplayCapture = false;  // past the recorder's limits anyway
    EXPECT_EQ(crippling(n), 0);
    EXPECT_EQ(sc.FleetHPAR[DR1], n);
    const std::vector<int>& table = sc.CripplingUnitHPAR[1][DR1];
    EXPECT_EQ(std::count(table.begin(), table.end(), 1), n);
    EXPECT_EQ(sc.CripplingCursorKey, cripplingShipKey(DR1, n - 1));
    EXPECT_EQ(crippling(n), n / 2);
    EXPECT_EQ(sc.FleetHPAR[DR1], n / 2);
    EXPECT_EQ(std::count(table.begin(), table.end(), 0), n / 2);
}

TEST_F(DamageFixture, ShotByShotForACripplingSide) {
    ships(SC1, 2, 1);
    ships(DR1, 2, 2);
    sc.DamageIncludesStructures = false;
    // The attacker's round: an ordinary shot of 1, a critical of 3, an ordinary of 1.
    const int f = 0;
    sc.CombatRoundShotCountAR[f] = 3;
    sc.CombatRoundShotHitsAR[f] = {1, 3, 1};
    sc.CombatRoundShotCriticalAR[f] = {false, true, false};
    sc.CombatReplayShooterSide = 0;
    sc.CombatRoundShotReplayIndexAR[f] = {scr_CombatReplayRecordShot(bw.g, 1, 0),
                                          scr_CombatReplayRecordShot(bw.g, 3, 1, true),
                                          scr_CombatReplayRecordShot(bw.g, 1, 2)};
    EXPECT_EQ(scr_ApplyCombatVolleyDamage(bw.g, 5, f).run(), 0);
    EXPECT_EQ(points(), (std::vector<Point>{{0, SC1, 1, 1, 0},
                                            {0, SC1, 0, 1, 0},
                                            {0, DR1, 0, 0, 1},
                                            {0, DR1, 1, 0, 1},
                                            {0, DR1, 0, 0, 0}}));
    EXPECT_EQ(sc.CombatReplayShotCripplingAR[1], true);
    EXPECT_EQ(sc.CombatReplayShotCripplingAR[0], false);
    EXPECT_FALSE(sc.CripplingApplying);

    // A side without recorded shots deals its total as ordinary damage.
    sc.CombatRoundShotCountAR[f] = 0;
    EXPECT_EQ(scr_ApplyCombatVolleyDamage(bw.g, 1, f).run(), 0);
    EXPECT_EQ(points().back(), (Point{0, DR1, 0, 1, 0}));
}

TEST_F(DamageFixture, CripplingIgnoresRevealedOnly) {
    ships(DR1, 1, 2);
    sc.FleetRevealedAR[DR1] = 0;
    sc.DamageRevealedOnly = true;
    EXPECT_EQ(crippling(1), 0);
    EXPECT_EQ(sc.FleetHPAR[DR1], 1);
    EXPECT_EQ(ordinary(1), 1);
}

}  // namespace
