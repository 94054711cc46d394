#include "sim/combat_orders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/orders_world.h"
#include "host/player_resolution.h"
#include "sim/turn_replay_writer.h"

namespace {

constexpr int kSC1 = 1;  // MOV 2, scouts
constexpr int kDR1 = 2;  // MOV 1
constexpr int kFR1 = 3;  // MOV 1

struct CombatOrders : ::testing::Test {
    OrdersWorld ow{6, 2};
    obj_SimulationController& sim = ow.g.SimulationController;

    void resolve(const std::vector<OrderRow>& rows, int player = 1) {
        ASSERT_TRUE(scr_ResolveCombatOrders(ow.g, player, int(rows.size()), rows, 1).run());
    }
    const ResultRow& row(int r) const { return sim.BatchResultAR[size_t(r)]; }
    const std::string& text(int r) const { return sim.BatchReplayTextAR[size_t(r)]; }
};

bool startsWith(const std::string& s, const std::string& p) {
    return s.rfind(p, 0) == 0;
}
size_t countOf(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// Two attacks without a group number on one star: the first fights and takes it, the second
// then reinforces the player's new star.
TEST_F(CombatOrders, TwoUngroupedAttacksFightInRowOrder) {
    ow.chain({1, 2});
    ow.own(1, 1), ow.ships(1, 1, kFR1, 40);
    ow.own(2, 2), ow.ships(2, 2, kDR1, 1);
    resolve({moveRow({1, 2}, 20, kFR1, true), moveRow({1, 2}, 20, kFR1, true)});

    EXPECT_EQ(row(0)[kResultSequence], 1u);
    EXPECT_EQ(row(1)[kResultSequence], 2u);
    EXPECT_EQ(row(0)[kResultGroupLeader], 1u);
    EXPECT_EQ(row(1)[kResultGroupLeader], 2u);
    EXPECT_EQ(row(0)[kResultCode], 32u);
    EXPECT_EQ(row(1)[kResultCode], 32u);
    ASSERT_GT(row(0)[kResultQuantity], 0u) << "the attack should have won";
    EXPECT_EQ(ow.w.StarOwnerAR[1], 1);

    // A battle text, then the mover's own route; the landing carries the route alone.
    EXPECT_NE(text(0).find("~HX2;"), std::string::npos);
    EXPECT_NE(text(0).find("~GV1;T|1;F|2|20|1|"), std::string::npos);
    EXPECT_TRUE(startsWith(text(1), "~GV1;T|1;F|2|20|1|"));
    EXPECT_EQ(row(1)[kResultQuantity], 20u);
    EXPECT_EQ(row(1)[kResultAttackerUnits], 0u);
    EXPECT_EQ(ow.shipsAt(2, kFR1), int(row(0)[kResultQuantity]) + 20);
    EXPECT_EQ(ow.shipsAt(2, kDR1), 0);
    EXPECT_EQ(ow.w.StarUnitOwnerAR[1], 1);
    EXPECT_EQ(ow.w.StarShipTypeIDAR[1], kFR1);
    EXPECT_EQ(ow.shipsAt(1, kFR1), 0);

    // Only the battle made a defence report.
    ASSERT_EQ(sim.BatchDefenseCount, 1);
    EXPECT_EQ(sim.BatchDefenseOwnerAR[0], 2);
}

TEST_F(CombatOrders, TheDefenceReportAfterABattle) {
    ow.chain({1, 2});
    ow.own(1, 1), ow.ships(1, 1, kFR1, 30);
    ow.own(2, 2), ow.ships(2, 2, kDR1, 1);
    ow.structure(2, 0);  // a Shipyard: no hit points, counted in the masks only
    ow.structure(2, 1);  // an Orbital Weapons Platform
    ow.g.ServerController.PlayerTurnResolvedAR[1] = true;
    resolve({moveRow({1, 2}, 30, kFR1, true)});

    const ResultRow& lead = row(0);
    EXPECT_EQ(lead[kResultAttackerType], uint32_t(kFR1));
    EXPECT_EQ(lead[kResultAttackerUnits], 30u);
    EXPECT_EQ(lead[kResultDefenderType], 0u) << "a structure with hit points stood";
    EXPECT_EQ(lead[kResultDefenderUnits], 2u);
    EXPECT_EQ(lead[kResultStructuresStart], 0b11u);
    EXPECT_EQ(sim.ResultCombatAttackerFleetStartAR(0, kFR1 - 1), 30);
    EXPECT_EQ(sim.ResultCombatDefenderFleetStartAR(0, kDR1 - 1), 1);

    ASSERT_EQ(sim.BatchDefenseCount, 1);
    const ResultRow& rep = sim.BatchDefenseAR[0];
    for (int f : {0, 1, 2, 3, 5, 6, 7, 8, 9}) EXPECT_EQ(rep[size_t(f)], lead[size_t(f)]) << f;
    for (int f = 10; f <= 25; ++f) EXPECT_EQ(rep[size_t(f)], 0u) << f;
    EXPECT_EQ(rep[kResultCode], 54u);
    EXPECT_EQ(rep[kResultStructuresStart], lead[kResultStructuresStart]);
    EXPECT_EQ(rep[kResultStructuresLeft], lead[kResultStructuresLeft]);
    EXPECT_EQ(rep[kResultDefenderResolved], 1u);
    EXPECT_EQ(rep[kResultAttacker], 1u);
    EXPECT_EQ(rep[kResultEntryStar], 1u);
    EXPECT_EQ(rep[kResultSequence], 1u);
    EXPECT_EQ(sim.BatchDefenseASAR(0, kFR1 - 1), 30);
    EXPECT_EQ(sim.BatchDefenseDSAR(0, kDR1 - 1), 1);

    // The battle's text, then what the defender saw: only the arrival at its star.
    const std::string& rt = sim.BatchDefenseReplayTextAR[0];
    EXPECT_TRUE(startsWith(rt, sim.CombatReplayText));
    EXPECT_EQ(rt.substr(sim.CombatReplayText.size()), "~GV1;T|1;F|2|30|1|0|0|0|1|0;N|2|200|100;Z;");
    if (lead[kResultQuantity] > 0) {
        EXPECT_EQ(ow.w.StarOwnerAR[1], 1);
        EXPECT_FALSE(ow.w.StarStructureAR(1, 0)) << "the Shipyard goes with the claim";
        EXPECT_TRUE(ow.g.ServerController.PlayerKnownStarAR(0, 1));
    }
}

// Row 1 is stopped early at star 3 (defended, not its target) and fights there together with
// row 2, which was sent to star 3, before row 0's battle at its planned target star 2.
TEST_F(CombatOrders, AnEarlyStopFightsFirstWithEveryMoveArrivingThere) {
    ow.chain({2, 1, 3, 4});
    ow.own(1, 1), ow.ships(1, 1, kFR1, 60), ow.ships(1, 1, kSC1, 10);
    ow.own(2, 2), ow.ships(2, 2, kDR1, 1);
    ow.own(3, 2), ow.ships(3, 2, kDR1, 1);
    ow.own(4, 2);
    resolve({moveRow({1, 2}, 30, kFR1, true), moveRow({1, 3, 4}, 10, kSC1, true),
             moveRow({1, 3}, 30, kFR1, true)});

    EXPECT_EQ(row(1)[kResultCode], 32u);
    EXPECT_EQ(row(1)[kResultArrival], 3u);
    EXPECT_EQ(row(1)[kResultDestination], 3u) << "the arrival replaces the target once moved";
    EXPECT_EQ(row(1)[kResultSequence], 1u);
    EXPECT_EQ(row(2)[kResultSequence], 1u);
    EXPECT_EQ(row(2)[kResultGroupLeader], 2u);
    EXPECT_EQ(row(0)[kResultSequence], 2u);
    EXPECT_EQ(sim.ResultCombatAttackerFleetStartAR(1, kSC1 - 1), 10);
    EXPECT_EQ(sim.ResultCombatAttackerFleetStartAR(1, kFR1 - 1), 30);
    EXPECT_EQ(row(1)[kResultAttackerType], 0u) << "two types attacked";
    // The leader's own view holds both members' routes; the member carries none.
    EXPECT_EQ(countOf(text(1).substr(text(1).find("~GV1;")), "T|1;"), 2u);
    EXPECT_TRUE(text(2).empty());
    EXPECT_EQ(sim.BatchDefenseCount, 2);
}

TEST_F(CombatOrders, MembersOfAGroupKeepTheirOwnQuantityAndRoute) {
    ow.chain({1, 2});
    ow.own(1, 1), ow.ships(1, 1, kFR1, 20), ow.ships(1, 1, kSC1, 3);
    ow.own(2, 2), ow.ships(2, 2, kDR1, 1);
    resolve({moveRow({1, 2}, 20, kFR1, true, 1), moveRow({1, 2}, 3, kSC1, true, 1)});

    EXPECT_EQ(row(1)[kResultGroupLeader], 1u);
    EXPECT_EQ(row(1)[kResultGroup], 1u);
    EXPECT_EQ(row(1)[kResultQuantity], 3u);
    EXPECT_EQ(row(1)[kResultMoved], 3u);
    EXPECT_EQ(row(1)[kResultShipType], uint32_t(kSC1));
    EXPECT_EQ(row(1)[kResultRouteCount], 2u);
    EXPECT_EQ(row(1)[kResultRouteFirst + 1], 2u);
    EXPECT_EQ(row(1)[kResultAttackerUnits], 0u);
    EXPECT_TRUE(text(1).empty());
    EXPECT_EQ(row(0)[kResultAttackerUnits], 23u);
    EXPECT_EQ(row(1)[kResultSequence], row(0)[kResultSequence]);
    EXPECT_EQ(sim.BatchDefenseCount, 1);
}

// Landings: at an own star, an undefended enemy star and an unowned star.
TEST_F(CombatOrders, LandingsWithoutABattle) {
    ow.chain({1, 2, 3});
    ow.chain({1, 4});
    ow.chain({1, 5});
    ow.own(1, 1), ow.ships(1, 1, kFR1, 30);
    ow.own(2, 1);                      // own, on the way to star 3
    ow.own(3, 2);                      // beyond FR1's single step
    ow.own(4, 2), ow.structure(4, 0);  // enemy, only a Shipyard
    ow.g.ServerController.PlayerTurnResolvedAR[1] = false;
    resolve({moveRow({1, 2, 3}, 5, kFR1, true), moveRow({1, 4}, 6, kFR1, true),
             moveRow({1, 5}, 7, kFR1, true)});

    // Stopped by its movement range on its own star: reinforces, nothing else.
    EXPECT_EQ(row(0)[kResultCode], 33u);
    EXPECT_EQ(row(0)[kResultArrival], 2u);
    EXPECT_EQ(ow.shipsAt(2, kFR1), 5);
    EXPECT_EQ(ow.w.StarOwnerAR[2], 2);

    // The undefended enemy star is taken; its Shipyard is lost; the owner gets a report.
    EXPECT_EQ(ow.w.StarOwnerAR[3], 1);
    EXPECT_FALSE(ow.w.StarStructureAR(3, 0));
    EXPECT_EQ(ow.shipsAt(4, kFR1), 6);
    EXPECT_EQ(ow.w.StarUnitOwnerAR[3], 1);
    EXPECT_TRUE(ow.g.ServerController.PlayerKnownStarAR(0, 3));

    // The unowned star is claimed and discovered, and nobody is told.
    EXPECT_EQ(ow.w.StarOwnerAR[4], 1);
    EXPECT_TRUE(ow.g.ServerController.PlayerKnownStarAR(0, 4));

    ASSERT_EQ(sim.BatchDefenseCount, 1);
    EXPECT_EQ(sim.BatchDefenseOwnerAR[0], 2);
    ResultRow expected{};
    expected[0] = expected[1] = expected[3] = 4;
    expected[2] = expected[6] = 6;
    expected[kResultCode] = 54;
    expected[kResultStructuresStart] = 1;  // the Shipyard stood before the landing
    expected[kResultAttacker] = 1;
    expected[kResultEntryStar] = 1;
    expected[kResultSequence] = 2;
    EXPECT_EQ(sim.BatchDefenseAR[0], expected);
    EXPECT_EQ(sim.BatchDefenseASAR(0, kFR1 - 1), 6);
    EXPECT_EQ(sim.BatchDefenseALAR(0, kFR1 - 1), 6);
    EXPECT_EQ(sim.BatchDefenseDSAR(0, kFR1 - 1), 0);
    EXPECT_EQ(sim.BatchDefenseReplayTextAR[0], "~GV1;T|1;F|2|6|1|0|0|0|1|0;N|4|400|200;Z;");
    EXPECT_EQ(text(1), "~GV1;T|1;F|2|6|1|0|0|0|2|0;N|1|100|50;N|4|400|200;Z;");
}

TEST_F(CombatOrders, ARefusedAttackJoinsNoGroup) {
    ow.chain({1, 2});
    ow.own(1, 1), ow.ships(1, 1, kFR1, 5);
    ow.own(2, 2);
    OrderRow bad = moveRow({1, 2}, 5, 99, true);
    OrderRow purchase = purchaseRow(1, kFR1, 2);
    resolve({bad, purchase});
    EXPECT_EQ(row(0)[kResultCode], 32u + 16u);
    EXPECT_EQ(row(0)[kResultQuantity], 0u);
    EXPECT_EQ(row(0)[kResultSequence], 0u);
    EXPECT_EQ(row(0)[kResultArrival], 1u);
    EXPECT_EQ(row(0)[kResultDestination], 2u);
    EXPECT_EQ(ow.w.StarOwnerAR[1], 2);
    // A purchase keeps the common fields only.
    ResultRow common{};
    common[kResultSource] = 1;
    common[kResultGroupLeader] = 2;
    common[kResultShipType] = 0;
    EXPECT_EQ(row(1), common);
    EXPECT_EQ(ow.g.ServerController.CombatEventSequence, 0);
}

// A fought row's fields 26 and 27 hold the structure masks, even where a long planned route
// would have put its 12th and 13th stars.
TEST_F(CombatOrders, MasksWinOverLongRoutesOnAFoughtRow) {
    OrdersWorld big(14, 2);
    big.chain({1, 2});
    big.own(1, 1), big.ships(1, 1, kFR1, 30);
    big.own(2, 2), big.ships(2, 2, kDR1, 1), big.structure(2, 0);
    std::vector<int> route;
    for (int id = 1; id <= 13; ++id) route.push_back(id);
    ASSERT_TRUE(scr_ResolveCombatOrders(big.g, 1, 1, {moveRow(route, 30, kFR1, true)}, 1).run());
    const ResultRow& lead = big.g.SimulationController.BatchResultAR[0];
    EXPECT_EQ(lead[kResultCode], 32u);
    EXPECT_EQ(lead[kResultRouteCount], 13u);
    EXPECT_EQ(lead[kResultRouteFirst + 10], 11u);
    EXPECT_EQ(lead[kResultStructuresStart], 1u);
    EXPECT_EQ(lead[kResultStructuresLeft], lead[kResultQuantity] > 0 ? 0u : 1u);
}

// A battle too long for a client to read keeps its volley summary and both turn replay
// sections, without the combat replay section.
TEST_F(CombatOrders, ALongBattleTextIsCappedForEveryReader) {
    ow.chain({1, 2});
    ow.own(1, 1), ow.ships(1, 1, kFR1, 1000);
    ow.own(2, 2), ow.ships(2, 2, kDR1, 1000);
    resolve({moveRow({1, 2}, 1000, kFR1, true)});
    ASSERT_GT(sim.CombatReplayText.size(), kReplayTextLimit) << "the battle should be long";
    const std::string summary = sim.CombatReplayText.substr(0, sim.CombatReplayText.find('~'));
    for (const std::string* t :
         std::vector<const std::string*>{&text(0), &sim.BatchDefenseReplayTextAR[0]}) {
        EXPECT_LE(t->size(), kReplayTextLimit);
        EXPECT_TRUE(startsWith(*t, summary + "~GV1;T|1;F|2|1000|1|"));
        EXPECT_EQ(t->find("~HX2;"), std::string::npos);
        EXPECT_EQ(t->substr(t->size() - 2), "Z;");
    }
}

TEST_F(CombatOrders, NoRowsOnlyResetsTheDefenceCount) {
    sim.BatchDefenseCount = 5;
    resolve({});
    EXPECT_EQ(sim.BatchDefenseCount, 0);
}

// scr_CombatGroupPlan on its own: arrival stars, moved and early flags given per row.
TEST(CombatGroupPlan, GroupsByStarEarlyStopsAndGroupNumbers) {
    auto tg = makeTestGame();
    struct Row {
        bool combat;
        int group;
        int arrival;
        bool moved;
        bool early;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"no group numbers fight alone",
         {{true, 0, 5, true, false}, {true, 0, 5, true, false}},
         {1, 2}},
        {"one group number joins", {{true, 3, 5, true, false}, {true, 3, 5, true, false}}, {1, 1}},
        {"one number at two stars", {{true, 3, 5, true, false}, {true, 3, 6, true, false}}, {1, 2}},
        {"an early stop gathers every arrival there",
         {{true, 0, 3, true, false},
          {true, 0, 4, true, false},
          {true, 0, 3, true, true},
          {true, 7, 3, true, false}},
         {1, 2, 1, 1}},
        {"rows that did not move, and moves that are not attacks",
         {{true, 2, 5, false, false}, {false, 2, 5, true, false}, {true, 2, 5, true, false}},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<OrderRow> rows;
        std::vector<int> arrival;
        std::vector<bool> moved, early;
        for (const Row& r : c.rows) {
            OrderRow o = moveRow({1, r.arrival}, 1, 1, r.combat, r.group);
            rows.push_back(o);
            arrival.push_back(r.arrival);
            moved.push_back(r.moved);
            early.push_back(r.early);
        }
        EXPECT_EQ(
            scr_CombatGroupPlan(tg->game, int(rows.size()), rows, arrival, moved, early).run(),
            c.expected)
            << c.name;
    }
}

}  // namespace
