#include <gtest/gtest.h>

#include "client/purchase_draft.h"
#include "map_fixture.h"
#include "screens/map/draft_previews.h"
#include "sim/world_state.h"

namespace {

// A chain of `n` stars 100 apart on a line, all the local seat's, and one queued row under
// review in the orders report.
struct DraftGame : MapGame {
    explicit DraftGame(int n = 6) {
        inPlay();
        galaxy(n);
        for (int i = 0; i < n; ++i) {
            at(i, 100.0 * i, 0);
            c().StarOwnerAR[size_t(i)] = 1;
            if (i > 0) link(i - 1, i);
        }
        c().PlayerRaceIDAR[0] = 1;
        ui().ReaderKind = 7;
        ui().ReaderOrderSelection = 0;
        c().ReviewIndex = 0;
    }
    // A move along the given star ids.
    void move(std::vector<uint32_t> route, bool combat = false) {
        OrderRow r{};
        r[kOrderSource] = route.front();
        r[kOrderDestination] = route.back();
        r[kOrderQuantity] = 1;
        r[kOrderRouteCount] = uint32_t(route.size());
        for (size_t i = 0; i < route.size() && i < 16; ++i) r[kOrderRouteFirst + i] = route[i];
        r[kOrderCombat] = combat ? 1 : 0;
        r[kOrderShipType] = 1;
        c().PendingOrderAR[0] = r;
        c().PendingCount = 1;
    }
    int range() { return scr_ClientShipStat(g, 1, shipIndexFromLibrary(c(), 1), 0); }
    void preview() {
        d.log.clear();
        scr_DrawMovePreview(g, d);
    }
    void highlights() {
        d.log.clear();
        scr_DrawOrderHighlights(g, d);
    }
};

TEST(DraftPreviews, PlainMoveWhoseSecondStarWasLostStopsAtTheSource) {
    DraftGame m;
    m.move({1, 2, 3});
    m.c().StarOwnerAR[1] = 2;
    m.preview();
    EXPECT_EQ(m.lines("line "), (std::vector<std::string>{"line 0,0 100,0 w4 #FF0000 a1",
                                                          "line 100,0 200,0 w4 #FF0000 a1"}));
    EXPECT_EQ(m.lines("circle "), (std::vector<std::string>{"circle 0,0 r36 #00FFFF a1"}));
    // "#" breaks the label after "Plan".
    const std::string label =
        "text \"Plan \\n1: stop 1/1 (0/" + std::to_string(m.range()) + ")\" at 32,-32";
    EXPECT_EQ(m.lines(label).size(), 1u);
    EXPECT_EQ(m.d.colour(), (Rgb{255, 255, 255}));

    // At t 0 the pulse is one half: the route star between is red, no arrival ring.
    m.highlights();
    EXPECT_EQ(m.lines("circle "),
              (std::vector<std::string>{
                  "circle 100,0 r29.5 #FF0000 a0.625", "circle 0,0 r37.5 #00FFFF a0.75",
                  "circle 0,0 r41.5 #00FFFF a0.75", "circle 200,0 r41 #00FFFF a0.75"}));
    EXPECT_EQ(m.lines("text \"S\" at -4,-48").size(), 1u);
    EXPECT_EQ(m.lines("text \"E\" at 196,36").size(), 1u);
    EXPECT_EQ(m.count("text \"!\""), 0);
}

TEST(DraftPreviews, RouteBeyondTheMovementRangeStopsAtTheLastReachableStar) {
    DraftGame m(16);
    const int range = m.range();
    ASSERT_GE(range, 1);
    ASSERT_LE(range, 13);
    std::vector<uint32_t> route;
    for (int id = 1; id <= range + 3; ++id) route.push_back(uint32_t(id));
    m.move(route);
    m.preview();
    const std::vector<std::string> segments = m.lines("line ");
    ASSERT_EQ(segments.size(), size_t(range + 2));
    for (int i = 0; i < range + 2; ++i)
        EXPECT_NE(segments[size_t(i)].find(i < range ? "#00FFFF" : "#FF0000"), std::string::npos)
            << segments[size_t(i)];
    const std::string stop = std::to_string(100 * range);
    EXPECT_EQ(m.lines("circle "),
              (std::vector<std::string>{"circle " + stop + ",0 r36 #00FFFF a1"}));

    m.highlights();
    EXPECT_EQ(m.lines("text \"!\" at " + std::to_string(100 * range - 4) + ",-52").size(), 1u);
    // Route stars past the arrival are red, the arrival itself is not.
    EXPECT_EQ(m.count("circle " + stop + ",0 r29.5 #00FFFF"), 1);
    EXPECT_EQ(m.count("circle " + std::to_string(100 * range + 100) + ",0 r29.5 #FF0000"), 1);
}

TEST(DraftPreviews, CombatMovesStopAtStarsThatFightAndPlainMovesBeforeForeignStars) {
    // A combat move of race 13 into another seat's star with units there: the segment into
    // it is drawn and both stops sit there.
    DraftGame m;
    m.c().PlayerRaceIDAR[0] = 13;
    m.move({1, 2, 3, 4}, true);
    m.c().StarOwnerAR[1] = 2;
    m.c().StarUnitsAR[1] = 5;
    m.preview();
    EXPECT_EQ(m.lines("line "), (std::vector<std::string>{"line 0,0 100,0 w4 #00FFFF a1",
                                                          "line 100,0 200,0 w4 #FF0000 a1",
                                                          "line 200,0 300,0 w4 #FF0000 a1"}));
    EXPECT_EQ(m.count("circle 100,0 r36"), 1);
    m.highlights();
    EXPECT_EQ(m.count("text \"!\" at 96,-52"), 1);

    // A plain move through an unowned star: the preview stops before it, the highlights go on.
    DraftGame p;
    p.move({1, 2, 3});
    p.c().StarOwnerAR[1] = 0;
    p.preview();
    EXPECT_EQ(p.count("line 0,0 100,0 w4 #FF0000"), 1);
    p.highlights();
    EXPECT_EQ(p.count("circle 100,0 r29.5 #00FFFF"), 1);
    EXPECT_EQ(p.count("text \"!\""), 0);
}

TEST(DraftPreviews, ManualRouteAndPurchaseRows) {
    DraftGame m;
    m.c().ChoosingTarget = true;
    m.c().RouteEditActive = true;
    m.c().RouteEditCount = 3;
    m.c().RouteEditAR[1] = 1;
    m.c().RouteEditAR[2] = 2;
    m.c().RouteEditAR[3] = 99;  // outside the galaxy: that pair is skipped
    m.move({1, 2, 3});
    m.preview();
    EXPECT_EQ(m.d.log, (std::vector<std::string>{"line 0,0 100,0 w4 #00FFFF a1"}));

    // Without a manual route, choosing a target still shows the reviewed order.
    m.c().RouteEditActive = false;
    m.ui().ReaderKind = 0;
    m.preview();
    EXPECT_EQ(m.count("line "), 2);

    DraftGame b;
    OrderRow buy{};
    buy[kOrderSource] = 3;
    buy[kOrderPurchaseCode] = 1;
    b.c().PendingOrderAR[0] = buy;
    b.c().PendingCount = 1;
    b.preview();
    EXPECT_EQ(b.count("line "), 0);
    EXPECT_EQ(b.count("circle "), 0);
    b.highlights();
    EXPECT_EQ(b.lines("circle "), (std::vector<std::string>{"circle 200,0 r37.5 #00FFFF a0.75",
                                                            "circle 200,0 r41.5 #00FFFF a0.75"}));
    EXPECT_EQ(b.count("text \"E\""), 0);
}

TEST(DraftPreviews, TurnReportRowsAreRedWhenTheyFellShort) {
    struct Case {
        const char* reason;
        int kind, arrival;
        const char* colour;
        int circles;
    };
    const Case cases[] = {
        {"Moved 4 ships", 0, 3, "#50AAFF", 3},
        {"Stopped on the way", 0, 2, "#FF4B4B", 5},
        {"Attack FAILED", 0, 3, "#FF4B4B", 3},
        {"Bought", 1, 0, "#50AAFF", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reason);
        DraftGame m;
        m.ui().ReaderKind = 0;
        m.c().TurnLogOpen = true;
        m.c().ResultCount = 1;
        m.c().ResultSourceAR[0] = 1;
        m.c().ResultTargetAR[0] = 3;
        m.c().ResultArrivalAR[0] = k.arrival;
        m.c().ResultKindAR[0] = k.kind;
        m.c().ResultReasonAR[0] = k.reason;
        m.highlights();
        const std::vector<std::string> circles = m.lines("circle ");
        EXPECT_EQ(int(circles.size()), k.circles);
        for (const std::string& l : circles) EXPECT_NE(l.find(k.colour), std::string::npos) << l;
    }
}

TEST(DraftPreviews, DamagedQueuedRowsAreReadNoFurtherThanTheirRoute) {
    DraftGame m;
    m.move({1, 2, 3});
    OrderRow& r = m.c().PendingOrderAR[0];
    r[kOrderRouteCount] = 40;  // more nodes than a row holds
    m.preview();
    EXPECT_EQ(m.d.log.size(), 0u);
    m.highlights();
    // The walk stops at the first id outside the galaxy (the row's unused zero fields).
    EXPECT_EQ(m.count("circle 100,0 r29.5"), 1);
    EXPECT_EQ(m.count("circle 200,0 r29.5"), 1);
    EXPECT_EQ(m.count("circle 200,0 r41"), 1);  // E
    r[kOrderRouteFirst + 1] = 999;
    m.highlights();
    EXPECT_EQ(m.count("circle 100,0 r29.5"), 0);
}

}  // namespace
