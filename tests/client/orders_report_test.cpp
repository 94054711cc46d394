// The orders report and the turn log: list selection per category, removal and re-routing of
// queued rows, and the log's review verbs.
#include "client/orders_report.h"

#include <gtest/gtest.h>

#include "draft_fixture.h"
#include "platform/ini.h"

namespace {

// Rows for different stars differ in their source alone, which lets the removal test see which row
// moved down.
OrderRow purchase(uint32_t star) {
    OrderRow o{};
    o[kOrderSource] = star;
    o[kOrderQuantity] = 1;
    o[kOrderPurchaseCode] = 1;
    return o;
}

// The route must not be empty, since front() and back() are undefined on an empty vector. A route
// of 1, 2, 4 gives source 1, destination 4 and a route count of 3.
OrderRow move(std::vector<uint32_t> route, bool combat = false) {
    OrderRow o{};
    o[kOrderSource] = route.front();
    o[kOrderDestination] = route.back();
    o[kOrderQuantity] = 1;
    o[kOrderRouteCount] = uint32_t(route.size());
    for (size_t k = 0; k < route.size(); ++k) o[kOrderRouteFirst + k] = route[k];
    o[kOrderCombat] = combat ? 1 : 0;
    o[kOrderShipType] = 1;
    return o;
}

struct Report : DraftingTest {
    // Writes the rows past the commands and leaves the category, selections, scroll and
    // ReviewIndex alone, so a test sets those itself. Each queued row starts on route choice 0.
    void queue(std::vector<OrderRow> rows) {
        c.PendingCount = 0;
        for (const OrderRow& r : rows) {
            c.PendingOrderAR[size_t(c.PendingCount)] = r;
            c.PendingModeAR[size_t(c.PendingCount++)] = 0;
        }
    }
};

}  // namespace

TEST_F(Report, SelectionFollowsItsCategoryAndScrollsWithIt) {
    mirror(4);
    // Purchases at rows 0, 2, 4, 5, 6; a movement row 1 and a combat row 3.
    queue({purchase(1), move({1, 2}), purchase(1), move({1, 2}, true), purchase(1), purchase(1),
           purchase(1)});
    c.PendingCategory = 2;
    c.PendingSelectedAR[2] = 6;  // the fifth purchase
    // 99 resolves the selection without moving it, and the result is the number of rows in the
    // shown category. Row 6 stands at position 4 of the list 0, 2, 4, 5, 6, so the scroll goes to
    // 2 to keep it in view, while ReviewIndex holds the queue row and not the position.
    EXPECT_EQ(scr_CategorizedOrderSelection(g, 0, 99), 5);
    EXPECT_EQ(c.PendingScrollAR[2], 2);
    EXPECT_EQ(c.ReviewIndex, 6);
    // A step past the last purchase stays on it instead of wrapping round.
    scr_CategorizedOrderSelection(g, 0, 1);
    EXPECT_EQ(c.ReviewIndex, 6);
    scr_CategorizedOrderSelection(g, 0, 100);  // first visible row: the third purchase
    EXPECT_EQ(c.ReviewIndex, 4);
    // From row 4 two steps reach row 0 by way of row 2; the other two must stop there, and the
    // scroll follows to 0.
    for (int k = 0; k < 4; ++k) scr_CategorizedOrderSelection(g, 0, -1);
    EXPECT_EQ(c.ReviewIndex, 0);
    EXPECT_EQ(c.PendingScrollAR[2], 0);
    // Next category wraps to combat; an empty category selects nothing.
    EXPECT_EQ(scr_CategorizedOrderSelection(g, 0, 0), 1);
    EXPECT_EQ(c.ReviewIndex, 3);
    // The combat category is still shown, and the one queued row is a purchase, so the list counts
    // 0 rows.
    queue({purchase(1)});
    EXPECT_EQ(scr_CategorizedOrderSelection(g, 0, 99), 0);
    EXPECT_EQ(c.ReviewIndex, -1);
    EXPECT_EQ(c.PendingScrollAR[0], 0);
}

TEST_F(Report, RemovingARowReselectsWithinTheCategory) {
    mirror(4);
    queue({move({1, 2}), purchase(1), purchase(2)});
    // Index 7 lies past the three queued rows, so nothing may be removed.
    c.ReviewIndex = 7;
    cmd("RemoveOrder");
    EXPECT_EQ(c.OrderStatus, "No pending order to remove");
    c.PendingCategory = 1;
    // Removing the only move empties the movement list. The selection becomes -1 rather than
    // passing to a purchase, and the two purchases slide down to rows 0 and 1.
    c.ReviewIndex = 0;
    cmd("RemoveOrder");
    EXPECT_EQ(c.OrderStatus, "Order removed; 2 queued");
    EXPECT_EQ(c.ReviewIndex, -1);
    EXPECT_EQ(c.PendingOrderAR[0], purchase(1));
    EXPECT_EQ(c.PendingOrderAR[1], purchase(2));
    // From the report: after a submission nothing goes, yet the selection and marks clear.
    g.UIController.ReaderOrderSelection = 1;
    c.CombatMergeSelectedAR[0] = true;
    c.SubmittedTurn = true;
    cmd("ReportRemoveOrder");
    EXPECT_EQ(c.PendingCount, 2);
    EXPECT_EQ(g.UIController.ReaderOrderSelection, -1);
    EXPECT_FALSE(c.CombatMergeSelectedAR[0]);
    c.SubmittedTurn = false;
    // With the turn open again the same command goes through, on the row picked in the report.
    cmd("SelectDraftOrder", 1);
    cmd("ReportRemoveOrder");
    EXPECT_EQ(c.PendingCount, 1);
}

TEST_F(Report, CycleRouteAlternatesRouteChoices) {
    // Two own routes 1-2-4 and 1-3-4, and a shorter 1-5-4 through a foreign star.
    mirror(5);
    link(1, 2);
    link(1, 3);
    link(2, 4);
    link(3, 4);
    link(1, 5);
    link(5, 4);
    own({1, 2, 3, 4});
    own({5}, 2);
    queue({move({1, 2, 4}), move({1, 2, 4}, true), purchase(1)});
    // CycleRoute works on the row at ReviewIndex. Here 2 is the purchase and 1 the combat move,
    // and neither has a route choice to change.
    c.ReviewIndex = 2;
    cmd("CycleRoute");
    EXPECT_EQ(c.OrderStatus, "Purchase orders have no route");
    c.ReviewIndex = 1;
    cmd("CycleRoute");
    EXPECT_EQ(c.OrderStatus, "Combat occupation uses its committed enemy-inclusive route");
    c.ReviewIndex = 0;
    std::vector<int> modes;
    // The choice starts at 0, so three presses give 1, 0, 1. The last leaves the route 1-3-4,
    // hence the 3 in the second route slot.
    for (int k = 0; k < 3; ++k) {
        cmd("CycleRoute");
        modes.push_back(c.PendingModeAR[0]);
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(c.PendingOrderAR[0][kOrderRouteFirst + 1], 3u);
    EXPECT_EQ(c.OrderStatus, "Route choice 2 selected (some routes have no alternative)");
    // Development mode adds choice 2 to the cycle: from 1 it runs 2, 0, 1, and the next press
    // lands on 2 again.
    g.ServerController.DevelopmentMode = true;
    modes.clear();
    for (int k = 0; k < 3; ++k) {
        cmd("CycleRoute");
        modes.push_back(c.PendingModeAR[0]);
    }
    EXPECT_EQ(modes, (std::vector<int>{2, 0, 1}));
    cmd("CycleRoute");
    EXPECT_EQ(c.OrderStatus,
              "Test route: enemies included in planning; movement still stops before them");
    EXPECT_EQ(c.PendingOrderAR[0], move({1, 2, 4}));
    // Without an alternative the row stays.
    c.StarOwnerAR[3] = 2;
    cmd("CycleRoute");
    EXPECT_EQ(c.OrderStatus, "No alternative route; existing route kept.");
    // The choice stays as well, where a successful press would have gone on from 2 to 0.
    EXPECT_EQ(c.PendingModeAR[0], 2);
}

TEST_F(Report, ReportAndLogOpenCloseEachOther) {
    mirror(3);
    queue({purchase(1)});
    c.MoveShipMenuOpen = true;
    cmd("ToggleOrders");
    EXPECT_EQ(g.UIController.ReaderKind, 7);
    EXPECT_FALSE(c.MoveShipMenuOpen);
    // Row 4 is not in a queue of one, so the selection stays at none, which is -1.
    cmd("SelectDraftOrder", 4);
    EXPECT_EQ(g.UIController.ReaderOrderSelection, -1);
    cmd("SelectDraftOrder", 0);
    EXPECT_EQ(g.UIController.ReaderOrderSelection, 0);
    cmd("ToggleOrders");
    EXPECT_EQ(g.UIController.ReaderKind, 0);

    // Without results the log opens all the same, under a different status text: the second toggle
    // closes it.
    c.ResultCount = 0;
    cmd("ToggleTurnLog");
    EXPECT_EQ(c.OrderStatus, "No completed orders in the turn log");
    cmd("ToggleTurnLog");
    EXPECT_EQ(c.OrderStatus, "Turn log closed");
    // Log rows: 0 move, 1 combat (folded), 2 combat, 3 design, 4 combat.
    c.ResultCount = 5;
    c.ResultKindAR[0] = 0;
    c.ResultKindAR[1] = c.ResultKindAR[2] = c.ResultKindAR[4] = 2;
    c.ResultKindAR[3] = 3;
    c.ResultLogHiddenAR.assign(5, false);
    c.ResultLogHiddenAR[1] = true;
    cmd("ToggleTurnLog");
    EXPECT_EQ(c.OrderStatus, "Complete round log open");
    // The log opens on combat, and the folded row 1 is passed over, so the list holds rows 2 and
    // 4.
    EXPECT_EQ(c.ReviewIndex, 2);
    // The argument is a position in the shown list, so 1 means result row 4. The first pick
    // selects it and a second pick of the same row opens its detail.
    cmd("SelectListRow", 1);
    EXPECT_EQ(c.ReviewIndex, 4);
    EXPECT_FALSE(c.LogDetailOpen);
    cmd("SelectListRow", 1);
    EXPECT_TRUE(c.LogDetailOpen);
    // Moving to another row closes the detail, so it cannot stay open for a row that is no longer
    // selected.
    cmd("MoveListSelection", -1);
    EXPECT_FALSE(c.LogDetailOpen);
    EXPECT_EQ(c.ReviewIndex, 2);
    cmd("OpenCombatLog", 0);
    EXPECT_FALSE(c.LogDetailOpen);  // a movement row
    // Two steps lead from combat past the moves to the purchases.
    cmd("ReviewOrder");
    cmd("ReviewOrder");
    EXPECT_EQ(c.ReviewIndex, 3);  // designs stand with purchases
    cmd("OpenLogDetail");
    EXPECT_FALSE(c.LogDetailOpen);
    cmd("NextTurnLog");
    EXPECT_EQ(c.OrderStatus, "No newer saved turn report.");
    cmd("BeginMove");
    EXPECT_FALSE(c.TurnLogOpen);
}

TEST_F(Report, TheGalaxyWelcomeIsAcknowledgedOnlyWhileShown) {
    obj_UIController& ui = g.UIController;
    ui.GalaxyWelcomeKey = "20000-7-1";
    // The key is set but the welcome panel is not the one on show, so the command must change
    // nothing.
    cmd("AcknowledgeGalaxyWelcome");
    EXPECT_FALSE(ui.ReaderBlockRelease);
    ui.ReaderKind = 13;
    cmd("AcknowledgeGalaxyWelcome");
    EXPECT_EQ(ui.ReaderKind, 0);
    EXPECT_TRUE(ui.ReaderBlockRelease);
    // Read through a fresh IniFile, so the 1 has to come from the settings file. A missing entry
    // would give the default 0.
    IniFile ini;
    ini.open(fs(), platform.settingsPath("HalvexSettings.ini"));
    EXPECT_EQ(ini.readReal("GalaxyWelcome", "20000-7-1", 0), 1);
}
