/*
 * Runs the per-player turn resolver, scr_NetworkResolvePlayer, against small hand-built star maps
 * and checks the result rows, replay texts and world state it leaves. Order rows go into the
 * server controller's flat per-player arrays, the resolver runs for one player, and its results
 * are read back at the same row positions as the orders. Player ids count from 1 while array slots
 * and the resolver's argument count from 0, so the helpers subtract one. Later tests resolve
 * player 1 and then player 2 in the same world, because what the first takes changes what the
 * second may do. The last two compare a text dump of a whole round, first with a stored fixture
 * and then between the plain call and the sliced job.
 */
#include "host/player_resolution.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/orders_world.h"
#include "host/server_work.h"

namespace {

// These ids are used both as the ship type in move rows and as the purchase code when ships are
// bought.
constexpr int kSC1 = 1;  // MOV 2
constexpr int kDR1 = 2;  // MOV 1
constexpr int kFR1 = 3;
constexpr int kCS1 = 4;
constexpr int kSC2 = 5;

// Writes the rows at the start of the player's block of kMaxOrderRows slots: player 2's first row
// lands at index kMaxOrderRows. The list must hold at most kMaxOrderRows rows, since nothing here
// stops a longer one from running into the next player's block. Storing a shorter list later
// leaves the old rows in place beyond the new count.
void storeOrders(Game& g, int playerId, const std::vector<OrderRow>& rows) {
    obj_ServerController& sc = g.ServerController;
    for (size_t i = 0; i < rows.size(); ++i)
        sc.NetworkOrderAR[size_t(playerId - 1) * kMaxOrderRows + i] = rows[i];
    sc.OrderCountAR[size_t(playerId - 1)] = int(rows.size());
}

// Resolves one player the way the round does: named as the one being resolved, then done.
bool resolvePlayer(Game& g, int playerId) {
    // The resolver refuses a player who is not named here, so this has to be set before the call.
    // The id is 1-based, while the call below takes the 0-based index.
    g.ServerController.CurrentResolvingPlayerID = playerId;
    const bool ok = scr_NetworkResolvePlayer(g, playerId - 1, g.WorldState.TurnNumber).run();
    // Set whatever the outcome of the run, so callers have to check the returned value. It is set
    // after the run, so while a player resolves, that player does not yet count as done.
    g.ServerController.PlayerTurnResolvedAR[size_t(playerId - 1)] = true;
    g.ServerController.CurrentResolvingPlayerID = 0;
    return ok;
}

// Finds a result by the position of its order in the stored list, not by the order in which things
// were resolved. The reference points into the live array, so a later resolve of the same player
// can change what it shows.
const ResultRow& result(Game& g, int playerId, int row) {
    return g.ServerController.NetworkResultAR[size_t(playerId - 1) * kMaxOrderRows + size_t(row)];
}
const std::string& resultText(Game& g, int playerId, int row) {
    return g.ServerController
        .NetworkCombatReplayTextAR[size_t(playerId - 1) * kMaxOrderRows + size_t(row)];
}

TEST(PlayerResolution, RefusesAnyoneButThePlayerBeingResolved) {
    OrdersWorld ow(2, 2);
    ow.own(1, 1), ow.ships(1, 1, kFR1, 3);
    storeOrders(ow.g, 1, {purchaseRow(0, 1002, 1)});
    ow.w.PlayerCreditsAR[0] = 100;
    // Player 2 is named but index 0, player 1, is asked for. The order is one the buyer could pay
    // for, so unchanged credits and era show that the refusal comes before any order is carried
    // out.
    ow.g.ServerController.CurrentResolvingPlayerID = 2;
    EXPECT_FALSE(scr_NetworkResolvePlayer(ow.g, 0, 1).run());
    EXPECT_EQ(ow.g.ServerController.ResultCountAR[0], 0);
    EXPECT_EQ(ow.w.PlayerCreditsAR[0], 100);
    EXPECT_EQ(ow.w.PlayerEraAR[0], 1);
}

// The attack leaves first, so the ordinary move from the same star finds fewer ships; a move
// out of a star that ships only reach this turn finds none.
TEST(PlayerResolution, TheCombatBatchRunsBeforeOrdinaryMoves) {
    OrdersWorld ow(4, 2);
    // The chain puts star 1 between stars 2 and 3, so both the attack and the ordinary move are
    // one step from the same source.
    ow.chain({2, 1, 3, 4});
    ow.own(1, 1), ow.ships(1, 1, kFR1, 10);
    ow.own(3, 1), ow.own(4, 1);
    ow.own(2, 2);
    // Star 1 holds 10 ships. The attack in row 1 takes 8, so the move in row 0 gets 2 of the 10 it
    // asked for, even though it stands first in the list. Row 2 wants to leave star 3, which is
    // empty when the turn starts.
    storeOrders(ow.g, 1,
                {moveRow({1, 3}, 10, kFR1, false), moveRow({1, 2}, 8, kFR1, true),
                 moveRow({3, 4}, 2, kFR1, false)});
    ASSERT_TRUE(resolvePlayer(ow.g, 1));

    const ResultRow& move = result(ow.g, 1, 0);
    EXPECT_EQ(move[kResultCode], 0u);
    // Three fields tell the story of a trimmed move: the ordered 10 is kept in the attacker units,
    // while the quantity and the moved count both show the 2 that really left.
    EXPECT_EQ(move[kResultQuantity], 2u) << "trimmed to what the attack left";
    EXPECT_EQ(move[kResultAttackerUnits], 10u) << "the quantity ordered";
    EXPECT_EQ(move[kResultMoved], 2u);
    EXPECT_EQ(move[kResultArrival], 3u);
    EXPECT_EQ(move[kResultAttackerType], uint32_t(kFR1));
    EXPECT_EQ(move[kResultGroupLeader], 1u);
    EXPECT_EQ(move[kResultRouteCount], 2u);
    // The N entries list the route's stars, here 1 and 3, so the replay of this move carries its
    // own path.
    EXPECT_EQ(resultText(ow.g, 1, 0), "~GV1;T|1;F|2|2|1|0|0|0|2|0;N|1|100|50;N|3|300|150;Z;");

    EXPECT_EQ(result(ow.g, 1, 1)[kResultCode], 32u);
    EXPECT_EQ(ow.w.StarOwnerAR[1], 1);

    const ResultRow& onward = result(ow.g, 1, 2);
    EXPECT_EQ(onward[kResultCode], 4u) << "Not enough units at source";
    EXPECT_EQ(onward[kResultArrival], 3u);
    EXPECT_TRUE(resultText(ow.g, 1, 2).empty());
    // The 2 ships from row 0 did reach star 3, yet row 2 was still refused and star 4 stays empty.
    // Ships that arrive during a turn cannot be sent on in that same turn.
    EXPECT_EQ(ow.shipsAt(3, kFR1), 2);
    EXPECT_EQ(ow.shipsAt(4, kFR1), 0);
    EXPECT_EQ(ow.w.StarUnitOwnerAR[2], 1);
    // Refused orders keep their result row as well: three orders give a count of three.
    EXPECT_EQ(ow.g.ServerController.ResultCountAR[0], 3);
    EXPECT_EQ(ow.g.ServerController.ResultTurnAR[0], 1);
}

// Rows that skip acceptance (NPC plans, restored checkpoints) may carry any node count: a
// count above 16 is refused as having no planned route, for ordinary and combat moves alike.
TEST(PlayerResolution, RouteNodeCountsAbove16AreRefused) {
    for (bool combat : {false, true}) {
        OrdersWorld ow(4, 2);
        ow.chain({1, 2, 3, 4});
        ow.own(1, 1), ow.ships(1, 1, kFR1, 5);
        ow.own(2, 1);
        // The route itself is valid, one step to an owned star. Overwriting the count afterwards
        // makes it the sole reason for the refusal.
        OrderRow row = moveRow({1, 2}, 5, kFR1, combat);
        row[kOrderRouteCount] = 17;
        storeOrders(ow.g, 1, {row});
        ASSERT_TRUE(resolvePlayer(ow.g, 1));
        // A combat order reports the same reason as an ordinary one, moved up by
        // kCodeCombatOffset, so the two kinds can be told apart by the code alone.
        EXPECT_EQ(result(ow.g, 1, 0)[kResultCode], combat ? kCodeCombatOffset + 6u : 6u) << combat;
        EXPECT_EQ(ow.shipsAt(1, kFR1), 5) << "nothing moved";
    }
}

TEST(PlayerResolution, PurchaseCodesAndFields) {
    struct Case {
        const char* name;
        OrderRow order;
        uint32_t code;
        uint32_t bought;
    };
    // The cases rely on the world built in the loop: star 1 is the buyer's and has a Shipyard,
    // star 2 belongs to player 2, and star 3 is the buyer's without a Shipyard. Source 0 is used
    // for the era, which is not bought at a star.
    const std::vector<Case> cases = {
        {"ships bought", purchaseRow(1, kSC1, 2), 18, 2},
        {"a structure", purchaseRow(1, 2002, 1), 18, 1},
        {"the next era", purchaseRow(0, 1002, 1), 18, 1},
        {"not the buyer's star", purchaseRow(2, kSC1, 1), 19, 0},
        {"no Shipyard", purchaseRow(3, kSC1, 1), 23, 0},
        {"scrap the buyer lacks", purchaseRow(1, kSC1, 1, 1), 22, 0},
        {"a ship of another era", purchaseRow(1, kSC2, 1), 20, 0},
    };
    for (const Case& c : cases) {
        // A fresh world for each case keeps one purchase from affecting the credits, era or
        // structures that the next one sees.
        OrdersWorld ow(3, 2);
        ow.own(1, 1), ow.structure(1, 0), ow.ships(1, 1, kFR1, 1);
        ow.own(2, 2), ow.own(3, 1);
        ow.w.PlayerCreditsAR[0] = 100;
        storeOrders(ow.g, 1, {c.order});
        ASSERT_TRUE(resolvePlayer(ow.g, 1)) << c.name;
        const ResultRow& r = result(ow.g, 1, 0);
        // Measured from the credits themselves, so the price field is checked against what was
        // really taken, without prices written into the test. If a refused purchase took credits
        // without recording them, the comparison below would fail.
        const int spent = 100 - ow.w.PlayerCreditsAR[0];
        EXPECT_EQ(r[kResultCode], c.code) << c.name;
        EXPECT_EQ(r[kResultQuantity], c.bought) << c.name;
        EXPECT_EQ(r[kResultSource], c.order[kOrderSource]) << c.name;
        EXPECT_EQ(r[kResultDestination], c.order[kOrderSource]) << c.name;
        // Purchases reuse fields that moves fill differently. The arrival and ship type both hold
        // the purchase code, and the source star is repeated as the destination.
        EXPECT_EQ(r[kResultArrival], c.order[kOrderPurchaseCode]) << c.name;
        EXPECT_EQ(r[kResultShipType], c.order[kOrderPurchaseCode]) << c.name;
        // For a purchase this field holds the quantity ordered and kResultQuantity the quantity
        // obtained, so a refused order for 1 shows 1 here and 0 there. In a move's result the
        // moved count is what actually travelled.
        EXPECT_EQ(r[kResultMoved], c.order[kOrderQuantity]) << c.name;
        EXPECT_EQ(r[kResultGroup], c.order[kOrderGroup]) << c.name;
        EXPECT_EQ(r[kResultGroupLeader], 1u) << c.name;
        EXPECT_EQ(r[kResultAttackerType], uint32_t(spent)) << c.name << ": the price paid";
        const std::string& text = resultText(ow.g, 1, 0);
        EXPECT_EQ(text.empty(), c.code != 18) << c.name;
        if (c.code == 18) {
            const std::string head =
                "~GV1;T|1;P|" + std::to_string(c.order[kOrderPurchaseCode]) + "|";
            // rfind with position 0 can match only at the start of the text, so this is a prefix
            // test. The rest of the section differs from case to case and is not compared here.
            EXPECT_EQ(text.rfind(head, 0), 0u) << c.name;
        }
    }
}

// An era bought this turn counts only after the player's last purchase, and the purchase
// section records the era the buyer had before it.
TEST(PlayerResolution, AnEraBoughtThisTurnDoesNotBuyItsShipsYet) {
    OrdersWorld ow(1, 2);
    ow.own(1, 1), ow.structure(1, 0);
    ow.w.PlayerCreditsAR[0] = 100;
    // The era comes first in the list on purpose: if it took effect at once, the era 2 ship in the
    // next row would be accepted.
    storeOrders(ow.g, 1, {purchaseRow(0, 1002, 1), purchaseRow(1, kSC2, 1)});
    ASSERT_TRUE(resolvePlayer(ow.g, 1));
    EXPECT_EQ(result(ow.g, 1, 0)[kResultCode], 18u);
    EXPECT_EQ(resultText(ow.g, 1, 0), "~GV1;T|1;P|1002|1|1|0|0|0|0|0|0;Z;");
    EXPECT_EQ(result(ow.g, 1, 1)[kResultCode], 20u);
    EXPECT_EQ(ow.w.PlayerEraAR[0], 2);
    // The era cost 50 of the 100 credits, and the refused ship cost nothing.
    EXPECT_EQ(ow.w.PlayerCreditsAR[0], 50);
}

// The design is stored first, so a custom ship of it can be bought in the same turn.
TEST(PlayerResolution, ADesignCountsForThisTurnsPurchases) {
    OrdersWorld ow(1, 2);
    ow.own(1, 1), ow.structure(1, 0);
    ow.w.PlayerCreditsAR[0] = 100;
    ow.w.HumanCustomEnabled = true;
    // The purchase stands before the design it depends on, so it can succeed only if designs are
    // handled ahead of purchases and not in list order.
    storeOrders(ow.g, 1, {purchaseRow(1, kCS1, 1), purchaseRow(0, 3001, 1, 0, {2, 2, 1, 1, 1})});
    ASSERT_TRUE(resolvePlayer(ow.g, 1));
    const int slot = humanCustomDesignSlot(1, 1);
    EXPECT_TRUE(ow.w.HumanCustomDefinedAR[size_t(slot)]);
    EXPECT_TRUE(ow.w.HumanCustomLockedAR[size_t(slot)]);
    EXPECT_EQ(ow.w.HumanCustomSubmittedTurnAR[size_t(slot)], 1);
    EXPECT_EQ(ow.w.HumanCustomStatAR(slot, 0), 2);
    EXPECT_EQ(result(ow.g, 1, 0)[kResultCode], 18u);
    // Comparing the whole row, built from zeros with three fields set, also proves that a design
    // result leaves the other fields at zero.
    ResultRow design{};
    design[kResultQuantity] = 1;
    design[kResultArrival] = 3001;
    design[kResultCode] = 25;
    EXPECT_EQ(result(ow.g, 1, 1), design);
    EXPECT_TRUE(resultText(ow.g, 1, 1).empty());
}

// Player 1 takes player 2's only star before player 2 resolves. Player 2 still has credits and
// ships in space, so the refusals come from owning no star and not from a lack of means.
TEST(PlayerResolution, APlayerEliminatedEarlierInTheRound) {
    OrdersWorld ow(3, 2);
    ow.chain({1, 2, 3});
    ow.own(1, 1), ow.ships(1, 1, kFR1, 9);
    ow.own(2, 2), ow.structure(2, 0);  // player 2's last star: undefended
    ow.ships(3, 2, kFR1, 4);           // ships on a star it does not own
    ow.w.PlayerCreditsAR[1] = 100;
    storeOrders(ow.g, 1, {moveRow({1, 2}, 9, kFR1, true)});
    storeOrders(
        ow.g, 2,
        {moveRow({3, 2}, 4, kFR1, true), moveRow({3, 2}, 4, kFR1, false), purchaseRow(2, kSC1, 1),
         purchaseRow(0, 1002, 1), purchaseRow(0, 3001, 1, 0, {2, 2, 1, 1, 1})});
    ASSERT_TRUE(resolvePlayer(ow.g, 1));
    ASSERT_EQ(ow.w.StarOwnerAR[1], 1);
    ASSERT_TRUE(resolvePlayer(ow.g, 2));
    // The combat move gets 53, which is 32 more than the 21 given to the ordinary move and both
    // purchases. The design row still gets 25, the same code as in the test where a design is
    // stored.
    const std::vector<uint32_t> codes = {53, 21, 21, 21, 25};
    for (size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(result(ow.g, 2, int(i))[kResultCode], codes[i]) << i;
    EXPECT_EQ(ow.w.PlayerCreditsAR[1], 100);
    // The report of the landing that took its star waits among its defence rows.
    EXPECT_EQ(ow.g.ServerController.DefenseResultCountAR[1], 1);
    // Index kMaxOrderRows is the first defence row of player 2. Defence rows lie in blocks laid
    // out like the order rows.
    EXPECT_EQ(ow.g.ServerController.NetworkDefenseResultAR[size_t(kMaxOrderRows)][kResultCode],
              54u);
    // Player 2 had not been resolved when the landing happened, and the report records this as 0.
    EXPECT_EQ(ow.g.ServerController
                  .NetworkDefenseResultAR[size_t(kMaxOrderRows)][kResultDefenderResolved],
              0u);
}

TEST(PlayerResolution, The257thDefenceReportIsDropped) {
    // Two attacks on two undefended stars of player 2 would make two reports; 256 is the most.
    OrdersWorld big(3, 2);
    big.chain({1, 2});
    big.chain({1, 3});
    big.own(1, 1), big.ships(1, 1, kFR1, 10);
    big.own(2, 2), big.own(3, 2);
    // Pretends 255 reports are already stored, which leaves room for exactly one more. The marker
    // text in the row before it shows whether the new report overwrites an earlier one.
    big.g.ServerController.DefenseResultCountAR[1] = 255;
    big.g.ServerController.NetworkDefenseReplayTextAR[size_t(kMaxOrderRows) + 254] = "kept";
    storeOrders(big.g, 1, {moveRow({1, 2}, 1, kFR1, true), moveRow({1, 3}, 1, kFR1, true)});
    ASSERT_TRUE(resolvePlayer(big.g, 1));
    // The batch still counts both defences; the limit applies when reports are stored in the
    // defender's rows. The count must stop at 256, because a further row would fall outside this
    // player's block.
    EXPECT_EQ(big.g.SimulationController.BatchDefenseCount, 2);
    EXPECT_EQ(big.g.ServerController.DefenseResultCountAR[1], 256);
    const ResultRow& last =
        big.g.ServerController.NetworkDefenseResultAR[size_t(kMaxOrderRows) + 255];
    EXPECT_EQ(last[kResultSource], 2u) << "the first of the two reports took the last row";
    EXPECT_EQ(big.g.ServerController.NetworkDefenseReplayTextAR[size_t(kMaxOrderRows) + 254],
              "kept");
    // Player 2 has not resolved its own turn here, yet its results carry turn 1, because player
    // 1's attack wrote into its rows.
    EXPECT_EQ(big.g.ServerController.ResultTurnAR[1], 1);
}

TEST(PlayerResolution, AnNPCSeatRisesAnEraItsPlanCouldPayFor) {
    struct Case {
        const char* name;
        int planTurn, planEra, planCredits;
        int eraAfter;
    };
    // The first two cases pin the exact price of leaving era 2: 90 planned credits are enough and
    // 89 are not. The third has plenty of credits, but its plan is for turn 0 while the world is
    // at turn 1.
    const std::vector<Case> cases = {
        {"90 credits in era 2", 1, 2, 90, 3},
        {"too few credits", 1, 2, 89, 2},
        {"a plan of another round", 0, 2, 500, 2},
        {"no era above 5", 1, 5, 500, 5},
    };
    for (const Case& c : cases) {
        OrdersWorld ow(1, 2);
        ow.own(1, 1);
        ow.w.PlayerEraAR[0] = c.planEra;
        // The 7 credits actually held could not pay for an era. The rise in the first case
        // therefore rests on the plan's credits, and the seat's own credits must remain 7 in all
        // cases.
        ow.w.PlayerCreditsAR[0] = 7;
        obj_ServerController& sc = ow.g.ServerController;
        // Kind 0 marks the seat as an NPC. Without it the plan fields are ignored, as the human
        // seat below shows.
        sc.PlayerIdentityKindAR[0] = 0;
        sc.NPCPlanTurnAR[0] = c.planTurn;
        sc.NPCPlanEraAR[0] = c.planEra;
        sc.NPCPlanCreditsAR[0] = c.planCredits;
        ASSERT_TRUE(resolvePlayer(ow.g, 1)) << c.name;
        EXPECT_EQ(ow.w.PlayerEraAR[0], c.eraAfter) << c.name;
        EXPECT_EQ(ow.w.PlayerCreditsAR[0], 7) << c.name;
    }
    // A human seat never takes the step.
    OrdersWorld human(1, 2);
    human.own(1, 1);
    human.g.ServerController.NPCPlanTurnAR[0] = 1;
    human.g.ServerController.NPCPlanCreditsAR[0] = 500;
    human.g.ServerController.NPCPlanEraAR[0] = 1;
    ASSERT_TRUE(resolvePlayer(human.g, 1));
    EXPECT_EQ(human.w.PlayerEraAR[0], 1);
}

// ---- A scripted round of two players on a hand-built line of eight stars. ----

// 1-2-3-4-5-6-7-8. Player 1: star 1 (Shipyard, 10 FR1, 4 SC1), stars 2 and 7 empty.
// Player 2, an NPC of race 19: star 3 (Shipyard only), star 5 (Shipyard, Listening Post,
// 6 DR1, 3 SC1), stars 6 and 8 empty. Star 4 belongs to nobody.
void buildRound(OrdersWorld& ow) {
    // A straight line means moves cross neighbouring stars one by one, so the two-step routes
    // below need a type such as SC1, with MOV 2.
    ow.chain({1, 2, 3, 4, 5, 6, 7, 8});
    ow.own(1, 1), ow.structure(1, 0), ow.ships(1, 1, kFR1, 10), ow.ships(1, 1, kSC1, 4);
    ow.own(2, 1), ow.own(7, 1);
    ow.own(3, 2), ow.structure(3, 0);
    ow.own(5, 2), ow.structure(5, 0), ow.structure(5, 4), ow.ships(5, 2, kDR1, 6),
        ow.ships(5, 2, kSC1, 3);
    ow.own(6, 2), ow.own(8, 2);
    ow.w.PlayerCreditsAR[0] = 100;
    ow.w.PlayerCreditsAR[1] = 60;
    ow.w.PlayerRaceIDAR[1] = 19;
    ow.w.PlayerPaletteAR[0] = 3, ow.w.PlayerTrimAR[0] = 1, ow.w.PlayerHighlightAR[0] = 2;
    ow.w.PlayerPaletteAR[1] = 8, ow.w.PlayerTrimAR[1] = 4, ow.w.PlayerHighlightAR[1] = 5;
    obj_ServerController& sc = ow.g.ServerController;
    sc.PlayerIdentityKindAR[1] = 0;
    sc.TurnPlayerAR[1] = false;
    sc.NPCPlanTurnAR[1] = 1, sc.NPCPlanEraAR[1] = 1, sc.NPCPlanCreditsAR[1] = 60;

    // Player 1's list mixes accepted and refused orders so that one round covers many result
    // kinds. The return move from star 2 is refused because its 5 ships arrive there during this
    // same turn.
    storeOrders(ow.g, 1,
                {
                    moveRow({1, 2, 3}, 4, kSC1, true),  // lands on player 2's undefended star
                    moveRow({1, 2}, 5, kFR1, false),    // reinforces
                    moveRow({2, 1}, 5, kFR1, false),    // the ships reach star 2 only later
                    purchaseRow(1, kSC1, 2),            // ships
                    purchaseRow(0, 1002, 1),            // the next era
                    purchaseRow(1, kSC2, 1),            // not yet of its era
                    purchaseRow(2, 2002, 1),            // a weapons platform
                    purchaseRow(0, 3001, 1, 0, {2, 2, 1, 1, 1}),  // designs are off
                });
    // These orders depend on player 1 having resolved first: star 3 has already been lost when the
    // purchase there is tried. At star 5 the combat move takes 2 of the 6 DR1, which leaves 4 for
    // the ordinary move that asks for 6.
    storeOrders(ow.g, 2,
                {
                    moveRow({5, 6, 7}, 3, kSC1, true),  // lands on player 1's empty star
                    moveRow({5, 4}, 2, kDR1, true),     // claims the unowned star
                    moveRow({5, 6}, 6, kDR1, false),    // trimmed to the 4 left
                    purchaseRow(3, kDR1, 1),            // star 3 was taken this round
                    purchaseRow(8, 2003, 1, 1),         // paid in scrap it lacks
                    purchaseRow(8, kDR1, 1),            // no Shipyard
                });
}

// Lists the non-zero ship types of one grid row as type=count, so 4 of type 1 and 10 of type 3
// give " 1=4 3=10". The leading space is part of the result, and an empty fleet gives " -", so
// callers add no separator.
std::string fleetText(const Grid<int>& grid, int row) {
    std::string s;
    for (int t = 0; t < grid.cols(); ++t)
        if (grid(row, t) != 0) s += " " + std::to_string(t) + "=" + std::to_string(grid(row, t));
    return s.empty() ? " -" : s;
}

std::string rowText(const ResultRow& r) {
    std::string s;
    for (uint32_t v : r) s += (s.empty() ? "" : " ") + std::to_string(v);
    return s;
}

// Every stored row of both players, then the world it left.
std::string roundDump(Game& g) {
    obj_ServerController& sc = g.ServerController;
    obj_WorldState& w = g.WorldState;
    std::ostringstream out;
    for (int p = 0; p < 2; ++p) {
        out << "player " << p + 1 << " turn " << sc.ResultTurnAR[size_t(p)] << "\n";
        // Used for a player's own results and for the defence reports, whose arrays have the same
        // layout. Rows at or beyond the count are left out, so leftovers from earlier turns cannot
        // affect the dump.
        auto dump = [&](const char* kind, int count, const std::vector<ResultRow>& rows,
                        const Grid<int>& as, const Grid<int>& al, const Grid<int>& ds,
                        const Grid<int>& dl, const std::vector<std::string>& texts) {
            for (int i = 0; i < count; ++i) {
                const int slot = p * kMaxOrderRows + i;
                out << kind << " " << i << ": " << rowText(rows[size_t(slot)]) << "\n";
                out << "  fleets AS" << fleetText(as, slot) << " AL" << fleetText(al, slot) << " DS"
                    << fleetText(ds, slot) << " DL" << fleetText(dl, slot) << "\n";
                const std::string& text = texts[size_t(slot)];
                out << "  text" << (text.empty() ? "" : " " + text) << "\n";
            }
        };
        dump("result", sc.ResultCountAR[size_t(p)], sc.NetworkResultAR,
             sc.NetworkResultAttackerStartAR, sc.NetworkResultAttackerLeftAR,
             sc.NetworkResultDefenderStartAR, sc.NetworkResultDefenderLeftAR,
             sc.NetworkCombatReplayTextAR);
        dump("defence", sc.DefenseResultCountAR[size_t(p)], sc.NetworkDefenseResultAR,
             sc.NetworkDefenseAttackerStartAR, sc.NetworkDefenseAttackerLeftAR,
             sc.NetworkDefenseDefenderStartAR, sc.NetworkDefenseDefenderLeftAR,
             sc.NetworkDefenseReplayTextAR);
        out << "credits " << w.PlayerCreditsAR[size_t(p)] << " scrap " << w.PlayerScrapAR[size_t(p)]
            << " era " << w.PlayerEraAR[size_t(p)] << "\n";
    }
    for (int s = 0; s < w.StarCount; ++s) {
        out << "star " << s + 1 << ": owner " << w.StarOwnerAR[size_t(s)] << " units "
            << w.StarUnitsAR[size_t(s)] << " unit owner " << w.StarUnitOwnerAR[size_t(s)]
            << " type " << w.StarShipTypeIDAR[size_t(s)] << " ships"
            << fleetText(w.StarShipCountAR, s) << " structures";
        // Structures are printed by their code, not by their position in the type list.
        for (int t = 0; t < w.StructureTypeCount; ++t)
            if (w.StarStructureAR(s, t)) out << " " << w.StructureCodeAR[size_t(t)];
        out << "\n";
    }
    return out.str();
}

TEST(PlayerResolution, AScriptedTwoPlayerRoundGivesTheGoldenRows) {
    OrdersWorld ow(8, 2);
    buildRound(ow);
    // The order matters: player 1's landing on star 3 must come before player 2 tries to buy
    // there.
    ASSERT_TRUE(resolvePlayer(ow.g, 1));
    ASSERT_TRUE(resolvePlayer(ow.g, 2));
    const std::string got = roundDump(ow.g);
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/orders_round_results.txt");
    // Reads the fixture character by character with nothing skipped, so spaces and line ends count
    // in the comparison. If the file cannot be opened, the text is empty and the test fails, since
    // the dump is not empty.
    const std::string golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(got, golden);
}

// The same turn inside the server-work job, paused between many slices, ends the same way.
TEST(PlayerResolution, TheResumableFormMatchesThePlainForm) {
    OrdersWorld plain(8, 2);
    buildRound(plain);
    ASSERT_TRUE(resolvePlayer(plain.g, 1));

    OrdersWorld sliced(8, 2);
    buildRound(sliced);
    scr_ServerWorkRegisterAll(sliced.g);
    // A large timer step makes the job use up its time slice quickly, so that it pauses many times
    // even in this small round.
    sliced.tg->platform.clock_.setTimerStepUs(3000);
    sliced.g.ServerController.CurrentResolvingPlayerID = 1;
    // The arguments are the 0-based player index and the turn number, the same values
    // resolvePlayer passes. The job is started by name, so registration has to come first.
    ASSERT_TRUE(scr_ServerWorkBegin(sliced.g, "scr_NetworkResolvePlayer", {0.0, 1.0}));
    int slices = 0;
    // The limit turns a job that never finishes into a failed check instead of a hanging test.
    while (sliced.g.global.ServerWorkJob.active && slices < 10000) {
        scr_ServerWorkStep(sliced.g);
        ++slices;
    }
    // Guards the purpose of the test: a job that finished in a slice or two would match the plain
    // form without having exercised the pauses.
    EXPECT_GT(slices, 5);
    EXPECT_EQ(sliced.g.global.ServerWorkJob.result, WorkValue(true));
    // Repeats by hand what resolvePlayer does after its run, so both worlds are left in the same
    // state before they are compared.
    sliced.g.ServerController.PlayerTurnResolvedAR[0] = true;
    sliced.g.ServerController.CurrentResolvingPlayerID = 0;
    EXPECT_EQ(roundDump(sliced.g), roundDump(plain.g));
}

}  // namespace
