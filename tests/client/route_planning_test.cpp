// The route search under its modes, batch planning on the mirror, completeness, alignment of
// combat routes, and how a queued row's route is read.
#include "client/route_planning.h"

#include <gtest/gtest.h>

#include "draft_fixture.h"

namespace {

using Route = std::vector<int>;

// A small galaxy for the search. Callers use star ids from 1, while the vectors are indexed from
// 0, so star 3 has its owner in owners[2]. Every star starts out owned by player 1.
struct Graph {
    int count;
    std::vector<int> counts;
    std::vector<std::vector<int>> links;
    std::vector<int> owners;
    explicit Graph(int n)
        : count(n), counts(size_t(n), 0), links(size_t(n)), owners(size_t(n), 1) {}
    // Links both ways. The call order matters, because it fixes the neighbour order that decides
    // ties between equally long routes.
    Graph& link(int a, int b) {
        links[size_t(a - 1)].push_back(b - 1);
        links[size_t(b - 1)].push_back(a - 1);
        counts[size_t(a - 1)]++;
        counts[size_t(b - 1)]++;
        return *this;
    }
    // The result begins with the number of stops, followed by their star ids; {0} means that no
    // route was found.
    Route find(int from, int to, int mode, int owner = 1) const {
        return scr_FindMoveRoute(owner, from, to, count, counts, links, owners, {}, mode);
    }
};

}  // namespace

TEST(RoutePlanning, ModesDecideWhichStarsARouteMayEnter) {
    // 1-2-3 and a detour 1-4-5-3; star 2 is unowned, 3 is the destination.
    Graph gr(5);
    gr.link(1, 2).link(2, 3).link(1, 4).link(4, 5).link(5, 3);
    // Own has to go round the unowned star 2 and needs four stops, while Combat may cross it and
    // needs three.
    gr.owners = {1, 0, 1, 1, 1};
    EXPECT_EQ(gr.find(1, 3, RouteMode::Own), (Route{4, 1, 4, 5, 3}));
    EXPECT_EQ(gr.find(1, 3, RouteMode::Combat), (Route{3, 1, 2, 3}));
    // A foreign or unowned destination has no own route at all.
    gr.owners[2] = 2;
    EXPECT_EQ(gr.find(1, 3, RouteMode::Own), Route{0});
    EXPECT_EQ(gr.find(1, 2, RouteMode::OwnReversed), Route{0});
    // Combat may end at an enemy star but never pass one.
    gr.owners = {1, 2, 2, 0, 1};
    // Star 2 is now an enemy star in the middle of the short way, so Combat goes through unowned
    // star 4 instead and still ends at enemy star 3.
    EXPECT_EQ(gr.find(1, 3, RouteMode::Combat), (Route{4, 1, 4, 5, 3}));
    // Index 4 is star 5. With it hostile too, both ways to star 3 cross an enemy star, and the
    // modes that ignore owners take the short one.
    gr.owners[4] = 2;
    EXPECT_EQ(gr.find(1, 3, RouteMode::Combat), Route{0});
    EXPECT_EQ(gr.find(1, 3, RouteMode::Any), (Route{3, 1, 2, 3}));
    EXPECT_EQ(gr.find(1, 3, RouteMode::Interdimension), (Route{3, 1, 2, 3}));
    // Ids outside the galaxy, and a search to the source itself.
    EXPECT_EQ(gr.find(0, 3, RouteMode::Any), Route{0});
    EXPECT_EQ(gr.find(1, 6, RouteMode::Any), Route{0});
    EXPECT_EQ(gr.find(1, 1, RouteMode::Own), (Route{1, 1}));
    // Star 2 belongs to player 2 here, so even a search that stays where it is fails the ownership
    // rule.
    EXPECT_EQ(gr.find(2, 2, RouteMode::Own), Route{0});
}

TEST(RoutePlanning, TiesGoToTheEarlierNeighbourAndModeOneToTheLater) {
    Graph gr(4);
    // Both ways from 1 to 4 have three stops. Star 1 lists neighbour 2 before 3, so only the order
    // of these calls separates the two results.
    gr.link(1, 2).link(1, 3).link(2, 4).link(3, 4);
    EXPECT_EQ(gr.find(1, 4, RouteMode::Own), (Route{3, 1, 2, 4}));
    EXPECT_EQ(gr.find(1, 4, RouteMode::OwnReversed), (Route{3, 1, 3, 4}));
}

TEST_F(DraftingTest, BatchPlanningKeepsALongRoutesTrueLengthAndIsIncomplete) {
    mirror(17);
    for (int i = 1; i < 17; ++i) link(i, i + 1);
    own({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    const OrderRow r = clientPlanMove(g, 1, 17, 3, RouteMode::Own);
    // The row has 16 route slots, so the last star does not fit. The count still says 17, which is
    // how the completeness check can tell a cut route from a whole one.
    EXPECT_EQ(r[kOrderRouteCount], 17u);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(r[size_t(kOrderRouteFirst + k)], uint32_t(k + 1));
    EXPECT_EQ(r[kOrderQuantity], 3u);
    EXPECT_FALSE(scr_PlannedMoveRouteComplete(&r, 0));
    const OrderRow ok = clientPlanMove(g, 1, 16, 3, RouteMode::Own);
    EXPECT_EQ(ok[kOrderRouteCount], 16u);
    EXPECT_TRUE(scr_PlannedMoveRouteComplete(&ok, 0));
    // No route: count 0 and every slot cleared.
    OrderRow none = ok;
    // Star 40 lies outside the 17 stars of the mirror.
    none[kOrderDestination] = 40;
    scr_PlanMoveBatch(g, &none, 1, RouteMode::Own);
    EXPECT_EQ(none[kOrderRouteCount], 0u);
    EXPECT_EQ(none[kOrderRouteFirst], 0u);
}

TEST_F(DraftingTest, VeilbornCombatPlansPassAnyStar) {
    mirror(3);
    chain({1, 2, 3});
    own({1});
    own({2, 3}, 2);
    EXPECT_EQ(clientPlanMove(g, 1, 3, 1, RouteMode::Combat)[kOrderRouteCount], 0u);
    // Index 0 is player 1. The same Combat request that enemy star 2 blocked now returns all three
    // stops, so the race widens the mode inside the planning call.
    c.PlayerRaceIDAR[0] = kInterdimensionalRaceID;
    EXPECT_EQ(clientPlanMove(g, 1, 3, 1, RouteMode::Combat)[kOrderRouteCount], 3u);
}

TEST(RoutePlanning, CompletenessNeedsBothEndsAndALengthOfTwoToSixteen) {
    // The count is passed apart from the stops so that a case can make them disagree. The ends are
    // fixed at 1 and 3.
    auto row = [](std::vector<uint32_t> route, uint32_t count) {
        OrderRow r{};
        r[kOrderSource] = 1;
        r[kOrderDestination] = 3;
        r[kOrderRouteCount] = count;
        for (size_t k = 0; k < route.size(); ++k) r[kOrderRouteFirst + k] = route[k];
        return r;
    };
    // The failing rows have, in turn, a wrong first stop, a wrong last stop, a zero in the middle,
    // a single stop, and a count of 17 that exceeds the slots.
    const struct {
        OrderRow r;
        bool complete;
    } cases[] = {
        {row({1, 2, 3}, 3), true},   {row({2, 2, 3}, 3), false}, {row({1, 2, 4}, 3), false},
        {row({1, 0, 3}, 3), false},  {row({3}, 1), false},       {row({1, 3}, 2), true},
        {row({1, 2, 3}, 17), false},
    };
    for (const auto& k : cases) EXPECT_EQ(scr_PlannedMoveRouteComplete(&k.r, 0), k.complete);
}

TEST(RoutePlanning, AlignmentMergesRoutesKeepingExistingColumnsFirst) {
    EXPECT_EQ(scr_AlignCombatRoutes({}, 0), Route{0});
    EXPECT_EQ(scr_AlignCombatRoutes({{3, 1, 2, 3}}, 1), (Route{3, 1, 2, 3}));
    EXPECT_EQ(scr_AlignCombatRoutes({{3, 1, 2, 3}, {3, 1, 2, 3}}, 2), (Route{3, 1, 2, 3}));
    // Star 4 goes in after column 2 and before the shared 3. Star 5 has no shared star after it
    // and goes to the end, which makes five columns.
    EXPECT_EQ(scr_AlignCombatRoutes({{3, 1, 2, 3}, {3, 1, 4, 3}, {3, 1, 2, 5}}, 3),
              (Route{5, 1, 2, 4, 3, 5}));
    // The same two routes in either order: 6 and 8 compete for the place before 7, and the route
    // given first keeps the earlier column.
    EXPECT_EQ(scr_AlignCombatRoutes({{3, 5, 6, 7}, {3, 5, 8, 7}}, 2), (Route{4, 5, 6, 8, 7}));
    EXPECT_EQ(scr_AlignCombatRoutes({{3, 5, 8, 7}, {3, 5, 6, 7}}, 2), (Route{4, 5, 8, 6, 7}));
    // Only the first `count` routes, and a route's count never reads past its array.
    EXPECT_EQ(scr_AlignCombatRoutes({{2, 1, 2}, {2, 3, 4}}, 1), (Route{2, 1, 2}));
    EXPECT_EQ(scr_AlignCombatRoutes({{9, 1, 2}}, 1), (Route{2, 1, 2}));
}

TEST(RoutePlanning, AQueuedRowsRouteIsReadClampedAndStopsAtABadStar) {
    OrderRow r{};
    for (int k = 0; k < 16; ++k) r[size_t(kOrderRouteFirst + k)] = uint32_t(k + 1);
    // Too large for a signed int, so the clamp to 16 has to hold for the full unsigned range.
    r[kOrderRouteCount] = 4000000000u;
    EXPECT_EQ(clientRowRoute(r, 100).front(), 16);
    r[kOrderRouteCount] = 5;
    // The third stop is beyond the 100 stars passed in, so reading ends after two stops although
    // the count says 5.
    r[kOrderRouteFirst + 2] = 101;
    EXPECT_EQ(clientRowRoute(r, 100), (Route{2, 1, 2}));
    r[kOrderRouteCount] = 0;  // held to 2
    EXPECT_EQ(clientRowRoute(r, 100), (Route{2, 1, 2}));
    // With a bad first stop nothing remains, and the result is the empty route.
    r[kOrderRouteFirst] = 0;
    EXPECT_EQ(clientRowRoute(r, 100), Route{0});
}
