/*
 * Checks the two known-route searches, combat and move, on small hand-built galaxies. Each test
 * sets stars, links, owners, fleets and intel flags, and only then calls perceive, which builds
 * the view the searches work on. The fixture's helper runs one search and turns the shared plan
 * array into a list, which is compared with the expected ids.
 */
#include "npc/npc_routes.h"

#include <gtest/gtest.h>

#include <vector>

#include "npc_view_world.h"

namespace {

using namespace npc_world;

enum Kind { Combat, Move };

struct RouteFixture : ViewWorld {
    // These ids hold only while each test calls seat for P first and the enemy second, since seat
    // numbers players from 1 in call order.
    static constexpr int P = 1, Enemy = 2;
    // Star ids from source to target; empty when refused.
    std::vector<int> route(Kind kind, int source, int target, int row) {
        const bool found = kind == Combat ? scr_NPCFindKnownCombatRoute(g, source, target, row)
                                          : scr_NPCFindKnownMoveRoute(g, source, target, row);
        // Element 0 holds the number of ids that follow. Ids are star indexes plus one, so 0-1-6
        // reads back as 1, 2, 7.
        const int n = c.NPCPlanRouteAR[0];
        EXPECT_EQ(found, n > 0);
        return std::vector<int>(c.NPCPlanRouteAR.begin() + 1, c.NPCPlanRouteAR.begin() + 1 + n);
    }
};

// Source 0 (the seat's, with 2 Fighter 2 moving 2, a Scout 4 moving 4 and a Defender 1 moving
// 1). Seen: 1 13 (unowned, empty), 2 (the enemy's, empty), 3 (unowned, enemy ships), 6 and 10
// (the enemy's, defended), 7 8 9. Star 5 is known but not seen; 4 11 12 are the seat's.
// Routes: 0-1 0-2 0-3 0-4 0-13 1-6 13-6 2-7 3-8 4-5 5-9 4-10 4-11 1-12.
TEST_F(RouteFixture, KnownRoutesPassOnlyWhereTheViewAllows) {
    build(14);
    seat(1, 0, 1, 0);
    seat(4);
    // Link order matters: 0-1 comes before 0-13, so of the two equally short ways to star 6 the
    // one through star 1 is expected.
    for (auto [a, b] : {std::pair{0, 1},
                        {0, 2},
                        {0, 3},
                        {0, 4},
                        {0, 13},
                        {1, 6},
                        {13, 6},
                        {2, 7},
                        {3, 8},
                        {4, 5},
                        {5, 9},
                        {4, 10},
                        {4, 11},
                        {1, 12}})
        link(a, b);
    for (int s : {0, 4, 11, 12}) own(s, P);
    for (int s : {2, 6, 10}) own(s, Enemy);
    ships(0, P, FR2, 2);
    ships(0, P, SC4, 1);
    ships(0, P, DR1, 1);
    ships(3, Enemy, FR1, 1);
    ships(6, Enemy, DR1, 1);
    ships(10, Enemy, DR1, 1);
    // Knowing the routes of every star leaves sight, ownership, ships and movement as the grounds
    // for refusal. Star 5 is left out of the see call below.
    for (int s = 0; s < 14; ++s) routesKnown(P, {s});
    see(P, {1, 2, 3, 6, 7, 8, 9, 10, 13});
    ASSERT_TRUE(perceive(P));

    struct Case {
        const char* name;
        Kind kind;
        int source, target, row;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"past an empty unowned star to a defended target; earliest link wins",
         Combat,
         0,
         6,
         FR2,
         {1, 2, 7}},
        {"through the seat's own star", Combat, 0, 10, FR2, {1, 5, 11}},
        {"not through another's star, even empty", Combat, 0, 7, FR2, {}},
        {"not through a star with ships", Combat, 0, 8, FR2, {}},
        {"not through a known star that is not seen", Combat, 0, 9, SC4, {}},
        {"not to a target that is not seen", Combat, 0, 5, SC4, {}},
        {"not beyond the movement", Combat, 0, 6, DR1, {}},
        {"no ships of the type at the source", Combat, 0, 6, FR1, {}},
        {"combat source = target", Combat, 0, 0, FR2, {}},
        {"ship row outside the table", Combat, 0, 6, kShipTypeCount, {}},
        {"star outside the view", Combat, 0, 14, FR2, {}},
        {"a move over own stars", Move, 0, 11, FR2, {1, 5, 12}},
        {"a move never leaves own stars", Move, 0, 12, FR2, {}},
        {"a move only to an own star", Move, 0, 6, FR2, {}},
        {"move source = target", Move, 0, 0, FR2, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // This leaves a count of 2 in the plan array, so a refusal that failed to reset it would
        // show up in route as a stale path.
        ASSERT_TRUE(scr_NPCFindKnownMoveRoute(g, 0, 4, FR2));  // a route left by an earlier call
        EXPECT_EQ(route(k.kind, k.source, k.target, k.row), k.ids);
    }
}

// A chain of 18 own stars; the ships at star 0 move 20.
TEST_F(RouteFixture, RoutesNeverExceed15Jumps) {
    build(18);
    seat(1, 0, 1, 0);
    for (int s = 0; s < 18; ++s) {
        if (s > 0) link(s - 1, s);
        own(s, P);
        routesKnown(P, {s});
    }
    ships(0, P, SC1, 1);
    ASSERT_TRUE(perceive(P));
    // Set on the perceived view itself. At 20 the movement covers both 15 and 16 jumps, so only
    // the jump cap can refuse the longer route.
    c.NPCMovementAR(0, SC1) = 20;
    std::vector<int> sixteen;
    for (int id = 1; id <= 16; ++id) sixteen.push_back(id);
    // Star 15 is 15 jumps away, which makes 16 ids with the source included; star 16 is one jump
    // too many for either kind.
    EXPECT_EQ(route(Move, 0, 15, SC1), sixteen);
    EXPECT_EQ(route(Combat, 0, 15, SC1), sixteen);
    EXPECT_EQ(route(Move, 0, 16, SC1), std::vector<int>{});
    EXPECT_EQ(route(Combat, 0, 16, SC1), std::vector<int>{});
}

}  // namespace
