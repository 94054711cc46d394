/*
 * Checks how an order to move ships is validated, walked along its route and booked. The fixture
 * gives one player all stars on a line of eighteen, and a case then changes single stars or
 * fleets. move() resolves one order and keeps the whole result, which tests compare with the
 * Resolved fields, the source star and the arrival buffers. Star ids in orders, routes and reasons
 * start at 1 but array indexes at 0, so star id 3 is index 2. Ordinary movers leave the source and
 * wait in the arrival buffers; combat movers leave it too, but enter no buffer.
 */
#include "sim/move_orders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game.h"
#include "host/server_work.h"
#include "sim/intel.h"
#include "test_support.h"

namespace {

constexpr int SC1 = 0, DR1 = 1, FR1 = 2;  // ship rows; ids are row + 1 (MOV 2, 1, 1)
constexpr int DP = 2;                     // Defense Platform row
constexpr int kStars = 18;                // a line 0-1-...-17, ids 1 to 18

// Star ids as a route: the count, then the ids.
std::vector<int> route(std::vector<int> ids) {
    // route({1, 2, 3}) gives {3, 1, 2, 3}; the size is read before the insert makes the list
    // longer.
    ids.insert(ids.begin(), static_cast<int>(ids.size()));
    return ids;
}

struct MoveFixture : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    int me = 0, rival = 0;

    void SetUp() override {
        worldStateCreate(g);
        worldSetStarCount(w, kStars);
        for (int i = 0; i + 1 < kStars; ++i) ASSERT_TRUE(scr_AddStarConnection(g, i, i + 1));
        w.TurnNumber = 3;
        me = addPlayer(1);
        rival = addPlayer(1);
        // One player owns the whole line, so a case makes an obstacle by taking a star away.
        for (int s = 0; s < kStars; ++s) w.StarOwnerAR[s] = me;
        playerIntelClear(g);
        arrivalBuffersClear(g);
    }
    int addPlayer(int race) {
        const int p = ++w.PlayerCount;
        w.PlayerRaceIDAR[p - 1] = race;
        g.ServerController.PlayerIdentityKindAR[p - 1] = 1;
        return p;
    }
    void ships(int star, int p, int row, int n) {
        w.StarShipCountAR(star, row) += n;
        w.StarUnitsAR[star] += n;
        w.StarUnitOwnerAR[star] = p;
        w.StarShipTypeIDAR[star] = row + 1;
    }
    // from and to are star ids, while ships() takes an index: ships put on star 0 move with from =
    // 1. The default turn equals the TurnNumber of SetUp, as an order for another turn is refused.
    std::string move(int from, int to, int qty, std::vector<int> r, int row, bool combat = false,
                     int turn = 3) {
        last =
            scr_ResolveMove(g, me, from, to, qty, turn, std::move(r), combat, true, row + 1).run();
        return last.reason;
    }
    MoveResolution last;
};

TEST(MoveResultCode, EveryReasonHasItsCode) {
    struct Case {
        const char* reason;
        bool moved;
        int code;
    };
    // The code hangs on both values: a stop at the range limit is 1 when ships moved and 16 when
    // they did not, and an enemy ahead is 1 or 17. Different reasons can share a code, as both
    // shortages do with 4.
    const Case cases[] = {
        {"", false, 0},
        {"", true, 0},
        {"Stopped at 1/2: movement range reached", true, 1},
        {"Stopped at 1/2: enemy at 1/3", true, 1},
        {"Source units are not yours", false, 3},
        {"Not enough units at source", false, 4},
        {"Not enough units of selected ship type", false, 4},
        {"Order is from another turn", false, 5},
        {"No planned route", false, 6},
        {"Invalid route endpoints", false, 7},
        {"Choose a different star", false, 8},
        {"Invalid order values", false, 9},
        {"Invalid star ID", false, 10},
        {"Unknown star", false, 11},
        {"Invalid unit quantity", false, 12},
        {"Invalid route star", false, 13},
        {"Route repeats a star", false, 14},
        {"Stopped at 1/1: route unavailable", false, 15},
        {"Unknown selected ship type", false, 16},
        {"Stopped at 1/1: movement range reached", false, 16},
        {"Stopped at 1/1: enemy at 1/2", false, 17},
        {"Player is eliminated", false, 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scr_MoveResultCode(c.reason, c.moved), c.code) << c.reason;
}

TEST_F(MoveFixture, ValidationInOrder) {
    ships(0, me, DR1, 5);
    // Star index 4 belongs to me but its fleet to the rival, so an order from id 5 fails on the
    // fleet's owner.
    ships(4, rival, DR1, 1);
    // Orders carry doubles, so a value can be no number, infinite or a fraction; the checks must
    // refuse these before they serve as an index or a count.
    const double nan = std::nan("");
    const double m = me;
    struct Case {
        double mover, source, destination, quantity, turn;
        const char* reason;
    };
    // The rows follow the order of the checks. The last two mark the limit: of 5 ships, an order
    // for 6 is refused and one for 5 passes.
    const Case cases[] = {
        {3, nan, 2, 1, 3, "Player is eliminated"},  // owns no star: checked before anything
        {m, nan, 2, 1, 3, "Invalid order values"},
        {m, 1, 2, 1, INFINITY, "Invalid order values"},
        {m, 1.5, 2, 1, 3, "Invalid star ID"},
        {m, 0, 2, 1, 3, "Unknown star"},
        {m, 1, kStars + 1, 1, 3, "Unknown star"},
        {m, 1, 2, 0, 3, "Invalid unit quantity"},
        {m, 1, 2, 2.5, 3, "Invalid unit quantity"},
        {m, 1, 2, 1, 2, "Order is from another turn"},
        {m, 1, 1, 1, 3, "Choose a different star"},
        {m, 5, 6, 1, 3, "Source units are not yours"},
        {m, 1, 2, 6, 3, "Not enough units at source"},
        {m, 1, 2, 5, 3, ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(scr_ValidateMove(g, k.mover, k.source, k.destination, k.quantity, k.turn),
                  k.reason)
            << k.reason;
}

// Ordinary moves of Scout 1 ships (MOV 2) from star id 1 unless a case says otherwise.
TEST_F(MoveFixture, OrdinaryMoveOutcomes) {
    struct Case {
        const char* name;
        std::function<void(MoveFixture&)> setup;
        int from, to, qty;
        std::vector<int> route;
        int row;
        std::string reason;
        int code;
        int arrival;  // star id
        int leftAtSource;
    };
    auto lose = [](int star) {
        return [star](MoveFixture& f) { f.w.StarOwnerAR[star] = f.rival; };
    };
    auto none = [](MoveFixture&) {};
    std::vector<int> sixteen, seventeen;
    for (int i = 1; i <= 16; ++i) sixteen.push_back(i);
    seventeen = sixteen;
    seventeen.push_back(17);
    // The number after the slash is a star id. With MOV 2 on route 1-2-3-4 the ships take two
    // steps and stop at 3, code 1. An ordinary move halts before a star its player does not own:
    // with id 3 lost it ends at 2; with id 2 lost it never starts, so the arrival is the source
    // and the code 17. Faults in the route's form, such as a repeated star, are found before the
    // first step, so nothing moves even where some steps were possible.
    const Case cases[] = {
        {"full move", none, 1, 3, 4, route({1, 2, 3}), SC1, "", 0, 3, 0},
        {"movement range reached", none, 1, 4, 4, route({1, 2, 3, 4}), SC1,
         "Stopped at 1/3: movement range reached", 1, 3, 0},
        {"second node lost: nothing moves", lose(1), 1, 3, 4, route({1, 2, 3}), SC1,
         "Stopped at 1/1: enemy at 1/2", 17, 1, 4},
        {"third node lost: one step", lose(2), 1, 3, 4, route({1, 2, 3}), SC1,
         "Stopped at 1/2: enemy at 1/3", 1, 2, 0},
        {"unowned star stops an ordinary move", [](MoveFixture& f) { f.w.StarOwnerAR[1] = 0; }, 1,
         3, 4, route({1, 2, 3}), SC1, "Stopped at 1/1: enemy at 1/2", 17, 1, 4},
        {"first link missing", none, 1, 3, 4, route({1, 3}), SC1,
         "Stopped at 1/1: route unavailable", 15, 1, 4},
        {"link missing after one step", none, 1, 4, 4, route({1, 2, 4}), SC1,
         "Stopped at 1/2: route unavailable", 1, 2, 0},
        {"repeated star, even if reachable", none, 1, 3, 4, route({1, 2, 1, 2, 3}), SC1,
         "Route repeats a star", 14, 1, 4},
        {"one node", none, 1, 2, 4, route({1}), SC1, "No planned route", 6, 1, 4},
        {"seventeen nodes", none, 1, 17, 4, route(seventeen), SC1, "No planned route", 6, 1, 4},
        {"count beyond the nodes given",
         none,
         1,
         3,
         4,
         {5, 1, 2, 3},
         SC1,
         "No planned route",
         6,
         1,
         4},
        {"sixteen nodes are a route", none, 1, 16, 4, route(sixteen), SC1,
         "Stopped at 1/3: movement range reached", 1, 3, 0},
        {"wrong endpoint", none, 1, 3, 4, route({1, 2, 4}), SC1, "Invalid route endpoints", 7, 1,
         4},
        {"star outside the map", none, 1, 3, 4, route({1, 0, 3}), SC1, "Invalid route star", 13, 1,
         4},
        {"unknown ship type", none, 1, 3, 4, route({1, 2, 3}), 30, "Unknown selected ship type", 16,
         1, 4},
        {"none of the type", none, 1, 3, 1, route({1, 2, 3}), DR1,
         "Not enough units of selected ship type", 4, 1, 4},
        {"more ordered than the star holds", none, 1, 3, 9, route({1, 2, 3}), DR1,
         "Not enough units at source", 4, 1, 4},
        {"source held by another", [](MoveFixture& f) { f.w.StarUnitOwnerAR[0] = f.rival; }, 1, 3,
         4, route({1, 2, 3}), SC1, "Source units are not yours", 3, 1, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        // The star's total is checked before the type: 9 of row DR1 fail against the 4 ships held,
        // while 1 passes that check and fails because none are of the type.
        ships(0, me, SC1, 4);
        // Runs after ships(), which would overwrite a fleet owner set by the case.
        k.setup(*this);
        const int before = w.StarShipCountAR(0, SC1);
        const std::string reason = move(k.from, k.to, k.qty, k.route, k.row);
        EXPECT_EQ(reason, k.reason);
        EXPECT_EQ(scr_MoveResultCode(reason, c.ResolvedMoved), k.code);
        EXPECT_EQ(moveResultCode(last.why, last.moved), k.code);
        EXPECT_EQ(c.ResolvedArrivalID, k.arrival);
        EXPECT_EQ(last.arrivalID, k.arrival);
        EXPECT_EQ(last.travel, c.ResolvedTravelAR);
        // In refused rows the expected count is the one before the order; leftAtSource is used
        // only for codes 0 and 1.
        EXPECT_EQ(w.StarShipCountAR(0, SC1), k.code == 0 || k.code == 1 ? k.leftAtSource : before);
        const int moved = c.ResolvedMoved ? c.ResolvedQuantity : 0;
        EXPECT_EQ(c.ArrivalUnitsAR[k.arrival - 1], moved);
        if (c.ResolvedMoved) {
            EXPECT_EQ(c.ResolvedTravelAR.back(), k.arrival);
        }
    }
}

TEST_F(MoveFixture, ShortfallMovesWhatIsLeftOfTheType) {
    ships(0, me, DR1, 6);
    ships(0, me, FR1, 10);
    // 10 ordered against 16 ships passes the check of the star's total; only 6 are of the type, so
    // 6 go. With none of the type the order would be refused instead.
    EXPECT_EQ(move(1, 2, 10, route({1, 2}), DR1), "");
    EXPECT_EQ(c.ResolvedQuantity, 6);
    EXPECT_EQ(c.ArrivalShipCountAR(1, DR1), 6);
    EXPECT_EQ(w.StarShipCountAR(0, DR1), 0);
    EXPECT_EQ(w.StarUnitsAR[0], 10);
    EXPECT_EQ(w.StarUnitOwnerAR[0], me);
}

TEST_F(MoveFixture, LastShipsLeaveTheirStarEmpty) {
    ships(0, me, SC1, 2);
    EXPECT_EQ(move(1, 2, 2, route({1, 2}), SC1), "");
    // The last ship out clears the fleet's owner and type, but the star itself stays with its
    // player.
    EXPECT_EQ(w.StarUnitsAR[0], 0);
    EXPECT_EQ(w.StarUnitOwnerAR[0], 0);
    EXPECT_EQ(w.StarShipTypeIDAR[0], 0);
    EXPECT_EQ(w.StarOwnerAR[0], me);
    // Ships in the buffers stand on no star until the arrivals are applied.
    EXPECT_EQ(w.StarUnitsAR[1], 0);
    EXPECT_EQ(c.ResolvedTravelAR, (std::vector<int>{2, 1, 2}));
}

TEST_F(MoveFixture, ArrivalsAddUpAndTheLastNamesTheFleet) {
    ships(0, me, DR1, 3);
    ships(2, me, FR1, 4);
    EXPECT_EQ(move(1, 2, 3, route({1, 2}), DR1), "");
    // The second fleet reaches the same star: the counts add up to 3 + 4 = 7, and the type id
    // becomes that of FR1, which is 3.
    EXPECT_EQ(move(3, 2, 4, route({3, 2}), FR1), "");
    EXPECT_EQ(c.ArrivalUnitsAR[1], 7);
    EXPECT_EQ(c.ArrivalShipCountAR(1, DR1), 3);
    EXPECT_EQ(c.ArrivalShipCountAR(1, FR1), 4);
    EXPECT_EQ(c.ArrivalOwnerAR[1], me);
    EXPECT_EQ(c.ArrivalShipTypeIDAR[1], FR1 + 1);
}

TEST_F(MoveFixture, OrdinaryMovesDiscoverTheStarsEntered) {
    ships(0, me, SC1, 1);
    move(1, 3, 1, route({1, 2, 3}), SC1);
    // No intel update runs here, so the move itself did this. Star id 3 (index 2) was entered,
    // which shows its routes and with them id 4 (index 3).
    EXPECT_TRUE(g.ServerController.PlayerKnownConnectionsAR(me - 1, 2));
    EXPECT_TRUE(g.ServerController.PlayerKnownStarAR(me - 1, 3));
    EXPECT_FALSE(g.ServerController.PlayerKnownConnectionsAR(me - 1, 0));  // not entered
}

// A combat move enters the star that stops it, where an ordinary one halts before it. An unowned
// star without defences is crossed; another player's star, or an unowned one with a Defense
// Platform, ends the move there, and the early flag is set because the destination lies further
// on. Race 13 crosses the rival's star as well. Running out of range on an own star is a plain
// stop and not early.
TEST_F(MoveFixture, CombatMoves) {
    struct Case {
        const char* name;
        int race;
        std::function<void(MoveFixture&)> setup;
        std::vector<int> route;
        std::string reason;
        int arrival;
        bool early;
    };
    // Own star 1, then star 2, then the rival's destination star 3.
    auto target = [](MoveFixture& f) { f.w.StarOwnerAR[2] = f.rival; };
    const Case cases[] = {
        {"crosses an empty unowned star", 1,
         [&](MoveFixture& f) {
             target(f);
             f.w.StarOwnerAR[1] = 0;
         },
         route({1, 2, 3}), "", 3, false},
        {"stops at another player's star", 1,
         [&](MoveFixture& f) {
             target(f);
             f.w.StarOwnerAR[1] = f.rival;
         },
         route({1, 2, 3}), "Stopped at 1/2: Combat must stop at the first non-owned star", 2, true},
        {"stops at a defended unowned star", 1,
         [&](MoveFixture& f) {
             target(f);
             f.w.StarOwnerAR[1] = 0;
             f.w.StarStructureAR(1, DP) = true;
         },
         route({1, 2, 3}), "Stopped at 1/2: Combat must stop at the first non-owned star", 2, true},
        {"interdimensional movers cross", 13,
         [&](MoveFixture& f) {
             target(f);
             f.w.StarOwnerAR[1] = f.rival;
         },
         route({1, 2, 3}), "", 3, false},
        {"range reached on an own star", 1, [](MoveFixture& f) { f.w.StarOwnerAR[3] = f.rival; },
         route({1, 2, 3, 4}), "Stopped at 1/3: movement range reached", 3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        // Set after SetUp, which would put race 1 back.
        w.PlayerRaceIDAR[me - 1] = k.race;
        ships(0, me, SC1, 2);
        k.setup(*this);
        // Hides the fixture's member of the same name: here it is the destination id, while move()
        // still fills the member.
        const int last = k.route.back();
        const std::string reason = move(1, last, 2, k.route, SC1, true);
        EXPECT_EQ(reason, k.reason);
        EXPECT_TRUE(c.ResolvedMoved);
        EXPECT_EQ(c.ResolvedArrivalID, k.arrival);
        EXPECT_EQ(c.ResolvedEarlyCombat, k.early);
        EXPECT_EQ(w.StarUnitsAR[0], 0);  // taken off the source for the combat batch
        // Combat movers are not booked as arrivals, and the star they reach is not discovered
        // either.
        for (int s = 0; s < kStars; ++s) EXPECT_EQ(c.ArrivalUnitsAR[s], 0);
        EXPECT_FALSE(g.ServerController.PlayerKnownStarAR(me - 1, k.arrival - 1));
    }
    EXPECT_FALSE(scr_CombatCanTransit(SC1));
}

TEST_F(MoveFixture, JobStarterTakesTheRouteAsText) {
    scr_ServerWorkRegisterAll(g);
    ships(0, me, SC1, 2);
    // The values stand in the same order as in the direct call in move(), with the route as count
    // and ids joined by bars; the closing 1.0 is the type id of SC1.
    const WorkArgs args = {double(me), 1.0,  3.0, 2.0, 3.0, std::string("3|1|2|3"),
                           false,      true, 1.0};
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_ResolveMove", args));
    while (scr_ServerWorkActive(g)) scr_ServerWorkStep(g);
    EXPECT_EQ(std::get<std::string>(g.global.ServerWorkJob.result), "");
    EXPECT_EQ(c.ArrivalUnitsAR[2], 2);
}

TEST(MoveRouteText, ReadsCountAndNodesOnly) {
    EXPECT_EQ(moveRouteFromText("3|1|2|3"), (std::vector<int>{3, 1, 2, 3}));
    // A node that is missing or no number reads as 0. That is no star id, so a route with it is
    // refused when the order is resolved.
    EXPECT_EQ(moveRouteFromText("2|x|"), (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(moveRouteFromText(""), (std::vector<int>{0}));
    std::string longText = "40";
    for (int i = 0; i < 40; ++i) longText += "|1";
    // The text announces 40 nodes and has them, but reading ends after sixteen: 1 + 16 = 17
    // entries.
    EXPECT_EQ(moveRouteFromText(longText).size(), 17u);
}

}  // namespace
