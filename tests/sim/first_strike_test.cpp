#include "sim/first_strike.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle_world.h"

namespace {

using namespace rows;

constexpr int kStar = 0;

struct Observer {
    int row;  // ship row, or structure row when `structure`
    bool structure = false;
};

// Whether the attacker's concealed ship type is revealed to a defender (race, era) that has
// these units at the star.
bool attackerShipRevealed(int attackerRace, int shipRow, int defenderRace, int defenderEra,
                          std::vector<Observer> observers) {
    BattleWorld bw;
    const int attacker = bw.addPlayer(attackerRace, 5);
    const int defender = bw.addPlayer(defenderRace, defenderEra);
    bw.own(kStar, defender);
    for (const Observer& o : observers) {
        if (o.structure)
            bw.structure(kStar, o.row);
        else
            bw.ships(kStar, o.row, 3);
    }
    bw.incoming(kStar, shipRow, 2);
    return scr_CombatShipStartsRevealed(bw.g, shipRow, attacker, defender, kStar);
}

// Whether the defender's ship type (or structure) is revealed to an attacker (race) whose
// arriving fleet holds these ship types.
bool defenderUnitRevealed(int defenderRace, int defenderEra, Observer target, int attackerRace,
                          std::vector<int> fleet) {
    BattleWorld bw;
    const int attacker = bw.addPlayer(attackerRace, 1);
    const int defender = bw.addPlayer(defenderRace, defenderEra);
    bw.own(kStar, defender);
    for (int row : fleet) bw.incoming(kStar, row, 1);
    if (target.structure) {
        bw.structure(kStar, target.row);
        return scr_CombatStructureStartsRevealed(bw.g, target.row, defender, attacker, kStar);
    }
    bw.ships(kStar, target.row, 1);
    return scr_CombatShipStartsRevealed(bw.g, target.row, defender, attacker, kStar);
}

TEST(StartingReveal, ConcealedAttackerAgainstTheDefendersObservers) {
    struct Case {
        const char* what;
        int defenderRace, defenderEra;
        std::vector<Observer> observers;
        bool revealed;
    };
    const std::vector<Case> cases = {
        {"no observer", 1, 5, {}, false},
        {"scout of era 3", 1, 5, {{SC3}}, false},
        {"scout of era 4", 1, 1, {{SC4}}, true},
        {"race 5 scout of era 3", 5, 1, {{SC3}}, true},
        {"non-scout of era 4", 1, 5, {{DR4}}, false},
        {"race 2: every ship scouts", 2, 1, {{DR4}}, true},
        {"listening post at era 3", 1, 3, {{LP, true}}, false},
        {"listening post at era 4", 1, 4, {{LP, true}}, true},
        {"race 5 listening post at era 3", 5, 3, {{LP, true}}, true},
        {"defense platform does not scout", 1, 5, {{DP, true}}, false},
        {"race 5 star base at era 5", 5, 5, {{SB, true}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attackerShipRevealed(10, DR3, c.defenderRace, c.defenderEra, c.observers),
                  c.revealed)
            << c.what;
}

TEST(StartingReveal, ConcealedDefenderAgainstTheArrivingFleet) {
    // A race-16 defender's era-2 scout against the attacking fleet's scouts.
    EXPECT_FALSE(defenderUnitRevealed(16, 1, {SC2}, 1, {SC2, DR3}));
    EXPECT_TRUE(defenderUnitRevealed(16, 1, {SC2}, 1, {SC3}));
    EXPECT_TRUE(defenderUnitRevealed(16, 1, {SC2}, 5, {SC2}));
    EXPECT_TRUE(defenderUnitRevealed(16, 1, {DR2}, 2, {DR3}));
    // Structures of a race-16 owner at era 4 are concealed at the owner's era.
    EXPECT_TRUE(defenderUnitRevealed(16, 3, {DP, true}, 1, {}));
    EXPECT_FALSE(defenderUnitRevealed(16, 4, {DP, true}, 1, {SC4}));
    EXPECT_TRUE(defenderUnitRevealed(16, 4, {DP, true}, 1, {SC5}));
}

TEST(FirstStrike, OnlyCombatConcealedUnitsStrikeFirst) {
    BattleWorld bw;
    const int plain = bw.addPlayer(1, 3);
    const int unseen = bw.addPlayer(17, 5);
    const int iron = bw.addPlayer(21, 5);
    const int shy = bw.addPlayer(10, 5);
    bw.own(kStar, plain);
    for (int p : {plain, unseen, iron}) {
        EXPECT_FALSE(scr_CombatShipHasFirstStrike(bw.g, DR3, p, shy, kStar)) << p;
        EXPECT_TRUE(scr_CombatShipStartsRevealed(bw.g, DR3, p, shy, kStar)) << p;
    }
    EXPECT_TRUE(scr_CombatShipHasFirstStrike(bw.g, DR3, shy, plain, kStar));
    EXPECT_FALSE(scr_CombatShipHasFirstStrike(bw.g, DR2, shy, plain, kStar));
    // The Asteroid Base strikes first whether or not the attacker sees it (an era-5 scout
    // sees it at its owner's era 3; no enemy player sees nothing).
    bw.structure(kStar, AB);
    bw.incoming(kStar, SC5, 4);
    EXPECT_TRUE(scr_CombatStructureHasFirstStrike(bw.g, AB, plain, shy, kStar));
    EXPECT_TRUE(scr_CombatStructureStartsRevealed(bw.g, AB, plain, shy, kStar));
    EXPECT_FALSE(scr_CombatStructureHasFirstStrike(bw.g, DP, plain, shy, kStar));
    EXPECT_FALSE(scr_CombatStructureStartsRevealed(bw.g, AB, plain, 0, kStar));
}

struct Interdimensional : ::testing::Test {
    BattleWorld bw;
    int veil = bw.addPlayer(13, 1);
    int defender = bw.addPlayer(1, 1);

    void SetUp() override {
        bw.own(kStar, defender);
        bw.incoming(kStar, FR1, 5);
        bw.sc.CombatInterdimensionalAttack = true;
        bw.sc.CombatInterdimensionalOwner = veil;
    }
    // The battle's set-up as far as the reveal: start units and revealed flags, then the
    // valid-target decision.
    void decide() {
        obj_SimulationController& sc = bw.sc;
        const size_t S = size_t(bw.w.ShipTypeCount), T = size_t(bw.w.StructureTypeCount);
        sc.CombatAttackerFleetStartAR.assign(S, 0);
        sc.CombatDefenderFleetStartAR.assign(S, 0);
        sc.CombatAttackerRevealedAR.assign(S, 0);
        sc.CombatDefenderRevealedAR.assign(S, 0);
        sc.CombatDefenderStructureStartAR.assign(T, 0);
        sc.CombatDefenderStructureRevealedAR.assign(T, 0);
        for (size_t s = 0; s < S; ++s) {
            const int row = int(s);
            sc.CombatAttackerFleetStartAR[s] = sc.CombatIncomingAR(kStar, row);
            sc.CombatDefenderFleetStartAR[s] = bw.w.StarShipCountAR(kStar, row);
            sc.CombatAttackerRevealedAR[s] =
                scr_CombatShipStartsRevealed(bw.g, row, veil, defender, kStar);
            sc.CombatDefenderRevealedAR[s] =
                scr_CombatShipStartsRevealed(bw.g, row, defender, veil, kStar);
        }
        for (size_t t = 0; t < T; ++t) {
            sc.CombatDefenderStructureStartAR[t] = bw.w.StarStructureAR(kStar, int(t));
            sc.CombatDefenderStructureRevealedAR[t] =
                scr_CombatStructureStartsRevealed(bw.g, int(t), defender, veil, kStar);
        }
        sc.CombatInterdimensionalHasValidTarget = false;
        sc.CombatInterdimensionalDefenderFirstStrike = false;
        combatDecideInterdimensionalTarget(bw.g);
    }
};

TEST_F(Interdimensional, ARevealedTargetGivesTheAttackerTheFirstStrike) {
    bw.ships(kStar, DR1, 2);
    decide();
    EXPECT_TRUE(bw.sc.CombatInterdimensionalHasValidTarget);
    EXPECT_FALSE(bw.sc.CombatInterdimensionalDefenderFirstStrike);
    EXPECT_TRUE(scr_CombatShipHasFirstStrike(bw.g, FR1, veil, defender, kStar));
    EXPECT_FALSE(bw.sc.CombatAttackerRevealedAR[FR1]);
    EXPECT_FALSE(scr_CombatShipHasFirstStrike(bw.g, DR1, defender, veil, kStar));
}

TEST_F(Interdimensional, AShipyardAloneIsAValidTarget) {
    bw.structure(kStar, SY);
    decide();
    EXPECT_TRUE(bw.sc.CombatInterdimensionalHasValidTarget);
    EXPECT_TRUE(scr_CombatShipHasFirstStrike(bw.g, FR1, veil, defender, kStar));
}

TEST_F(Interdimensional, WithoutAVisibleTargetTheDefenderStrikesFirst) {
    // Every defending unit is concealed and undetected: a race-16 fleet of era 2 ships and
    // an Asteroid Base against a fleet without scouts.
    bw.w.PlayerRaceIDAR[size_t(defender - 1)] = 16;
    bw.ships(kStar, DR2, 3);
    bw.structure(kStar, AB);
    decide();
    EXPECT_FALSE(bw.sc.CombatInterdimensionalHasValidTarget);
    EXPECT_TRUE(bw.sc.CombatInterdimensionalDefenderFirstStrike);
    EXPECT_TRUE(bw.sc.CombatAttackerRevealedAR[FR1]);
    EXPECT_FALSE(bw.sc.CombatAttackerRevealedAR[DR1]);  // no units of it: stays as it was
    EXPECT_FALSE(scr_CombatShipHasFirstStrike(bw.g, FR1, veil, defender, kStar));
    // Every defender ship type strikes first, concealed or not.
    EXPECT_TRUE(scr_CombatShipHasFirstStrike(bw.g, DR2, defender, veil, kStar));
    EXPECT_TRUE(scr_CombatShipHasFirstStrike(bw.g, SC1, defender, veil, kStar));
    EXPECT_TRUE(scr_CombatStructureHasFirstStrike(bw.g, AB, defender, veil, kStar));
}

}  // namespace
