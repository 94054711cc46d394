/*
 * Runs the verbs of the orders report, the turn log and the galaxy welcome. Queued orders and
 * finished results are each filtered into three categories, and scr_CategorizedOrderSelection
 * keeps a selected row and a scroll for each, then publishes the selection in ReviewIndex.
 * Removing, rerouting and opening a log detail act on that index, so it must be set before they
 * run. The report keeps its own selection in ReaderOrderSelection and copies it over first.
 */
#include "client/orders_report.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/client_command.h"
#include "client/client_panels.h"
#include "client/order_queue.h"
#include "client/route_planning.h"
#include "client/turn_report.h"
#include "game.h"
#include "platform/ini.h"
#include "text/text.h"

namespace {

constexpr int kReaderGalaxyWelcome = 13;

// Puts result kinds on the queue's category numbers: 2 becomes 0 (combat), 1 and 3 become 2, and
// other values 1.
int logCategory(int kind) {
    if (kind == 2) return 0;
    return kind == 1 || kind == 3 ? 2 : 1;
}

// The rows of one category in list order.
std::vector<int> categoryList(const obj_ClientController& c, int mode, int category) {
    std::vector<int> list;
    if (mode == 0) {
        for (int r = 0; r < std::min(c.PendingCount, kMaxOrderRows); ++r)
            if (clientOrderCategory(c.PendingOrderAR[size_t(r)]) == category) list.push_back(r);
        return list;
    }
    const int count = std::clamp(c.ResultCount, 0, kClientResultRows);
    for (int pos = 0; pos < count; ++pos) {
        // The order table gives the display order; a position past its end stands for itself.
        // Entries outside the result count are dropped because the row indexes ResultKindAR.
        const int row =
            size_t(pos) < c.ResultLogOrderAR.size() ? c.ResultLogOrderAR[size_t(pos)] : pos;
        if (row < 0 || row >= count) continue;
        if (size_t(row) < c.ResultLogHiddenAR.size() && c.ResultLogHiddenAR[size_t(row)]) continue;
        if (logCategory(c.ResultKindAR[size_t(row)]) == category) list.push_back(row);
    }
    return list;
}

// Unlike clientCancelDraft, this neither zeroes the purchase quantities nor writes a status.
void closeDrafting(obj_ClientController& c) {
    clientPanelClose(c, ClientPanel::PurchaseMenu);
    clientPanelClose(c, ClientPanel::MoveShipMenu);
    clientEndTargetChoice(c);
    c.PlanningInspectStarID = 0;
}

void clearMergeMarks(obj_ClientController& c) {
    std::fill(c.CombatMergeSelectedAR.begin(), c.CombatMergeSelectedAR.end(), false);
}

void openOrdersReport(Game& g) {
    obj_ClientController& c = g.ClientController;
    clearMergeMarks(c);
    readerOpen(g.UIController, kReaderOrdersReport);
    g.UIController.ReaderScroll = 0;
    // No row is selected yet, so the report's remove and route verbs do nothing until
    // SelectDraftOrder picks one.
    g.UIController.ReaderOrderSelection = -1;
    clientPanelClose(c, ClientPanel::TurnLog);
    clientPanelClose(c, ClientPanel::LogDetail);
    closeDrafting(c);
}

void toggleTurnLog(Game& g) {
    obj_ClientController& c = g.ClientController;
    clientPanelClose(c, ClientPanel::LogDetail);
    clientPanelSet(c, ClientPanel::TurnLog, !c.TurnLogOpen);
    c.ViewingHistoricalLog = false;
    closeDrafting(c);
    // 99 is none of the special actions, so this only refreshes the selection; it runs after the
    // toggle, and only when the log has opened.
    if (c.TurnLogOpen) scr_CategorizedOrderSelection(g, 1, 99);
    if (!c.TurnLogOpen)
        c.OrderStatus = scr_Text(g, "Turn log closed");
    else if (c.ResultCount > 0)
        c.OrderStatus = scr_Text(g, "Complete round log open");
    else
        c.OrderStatus = scr_Text(g, "No completed orders in the turn log");
}

bool resultIsCombat(const obj_ClientController& c, int row) {
    return row >= 0 && row < std::min(c.ResultCount, kClientResultRows) &&
           c.ResultKindAR[size_t(row)] == 2;
}

void acknowledgeWelcome(Game& g) {
    obj_UIController& ui = g.UIController;
    if (ui.ReaderKind != kReaderGalaxyWelcome) return;
    IniFile ini;
    FileSystem& fs = g.platform.files();
    // A settings file that is there but cannot be read is left as it is: saving the empty
    // document over it would lose every other setting. The welcome then shows again next run.
    if (ini.open(fs, g.platform.settingsPath("HalvexSettings.ini"))) {
        ini.writeReal("GalaxyWelcome", ui.GalaxyWelcomeKey, 1);
        (void)ini.close(fs);
    }
    readerClose(ui);
    ui.ReaderBlockRelease = true;
}

}  // namespace

// Mode 0 works on the queue, other modes on the results. Action 0 goes to the next category, -1
// and 1 step through the list, 100 + n picks row n on show (from 0), and other values such as 99
// only bring selection and scroll back in range. Returns the category's row count.
int scr_CategorizedOrderSelection(Game& g, int mode, int action) {
    obj_ClientController& c = g.ClientController;
    int& category = mode == 0 ? c.PendingCategory : c.TurnLogCategory;
    category = std::clamp(category, 0, 2);
    if (action == 0) category = (category + 1) % 3;
    const std::vector<int> list = categoryList(c, mode, category);
    int& selected = (mode == 0 ? c.PendingSelectedAR : c.TurnLogSelectedAR)[size_t(category)];
    int& scroll = (mode == 0 ? c.PendingScrollAR : c.TurnLogScrollAR)[size_t(category)];
    const int visible = mode == 0 ? 3 : 2;
    const int length = int(list.size());
    // A selected row that has left the list falls back to the first entry.
    int position = 0;
    if (const auto it = std::find(list.begin(), list.end(), selected); it != list.end())
        position = int(it - list.begin());
    if (action == -1 || action == 1) position += action;
    // With scroll 4, action 101 gives position 5.
    if (action >= 100) position = scroll + (action - 100);
    position = std::clamp(position, 0, std::max(0, length - 1));
    selected = length > 0 ? list[size_t(position)] : -1;
    if (position < scroll) scroll = position;
    // Scrolls just far enough: with 3 rows visible, position 4 gives scroll 2, showing positions 2
    // to 4.
    if (position >= scroll + visible) scroll = position - visible + 1;
    // After the list has shrunk, this pulls the scroll back so that the last rows fill the view.
    scroll = std::clamp(scroll, 0, std::max(0, length - visible));
    // Shared by both modes: a queue row after mode 0, a result row after mode 1, -1 for an empty
    // list.
    c.ReviewIndex = selected;
    return length;
}

void clientRemoveOrder(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (c.PendingCount == 0 || !clientRowQueued(c, c.ReviewIndex)) {
        c.OrderStatus = scr_Text(g, "No pending order to remove");
        return;
    }
    clientQueueRemove(c, c.ReviewIndex);
    // Removal shifts later rows down, so row numbers remembered for the categories could now point
    // at other orders; -1 makes the call below fall back to the first row.
    c.PendingSelectedAR = {-1, -1, -1};
    scr_CategorizedOrderSelection(g, 0, 99);
    c.OrderStatus = scr_TextFormat(g, "Order removed; {0} queued", c.PendingCount);
}

void clientCycleRoute(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (c.PendingCount == 0 || !clientRowQueued(c, c.ReviewIndex)) return;
    OrderRow& row = c.PendingOrderAR[size_t(c.ReviewIndex)];
    const int category = clientOrderCategory(row);
    if (category == 2) {
        c.OrderStatus = scr_Text(g, "Purchase orders have no route");
        return;
    }
    if (category == 0) {
        c.OrderStatus = scr_Text(g, "Combat occupation uses its committed enemy-inclusive route");
        return;
    }
    const int choices = g.ServerController.DevelopmentMode ? 3 : 2;
    int& mode = c.PendingModeAR[size_t(c.ReviewIndex)];
    // With two choices the mode alternates 0, 1, 0; development mode adds 2. A stored 2 with two
    // choices gives 3 % 2 = 1.
    const int candidate = (std::clamp(mode, 0, 2) + 1) % choices;
    const OrderRow plan = clientPlanMove(g, int(row[kOrderSource]), int(row[kOrderDestination]),
                                         int(row[kOrderQuantity]), candidate);
    // The plan is checked before anything is written, so a failed one leaves both the choice and
    // the route.
    if (!scr_PlannedMoveRouteComplete(&plan, 0)) {
        c.OrderStatus = scr_Text(g, "No alternative route; existing route kept.");
        return;
    }
    mode = candidate;
    // Only the route fields are copied; the row's fields outside this range stay as queued.
    for (int k = kOrderRouteCount; k <= kOrderRouteLast; ++k) row[size_t(k)] = plan[size_t(k)];
    c.OrderStatus =
        candidate == 2
            ? scr_Text(g,
                       "Test route: enemies included in planning; movement still stops before them")
            : scr_TextFormat(g, "Route choice {0} selected (some routes have no alternative)",
                             candidate + 1);
}

bool clientOrdersReportVerb(Game& g, std::string_view verb, double value) {
    obj_ClientController& c = g.ClientController;
    obj_UIController& ui = g.UIController;
    const bool wholeValue = std::isfinite(value) && std::fabs(value) < 1e6;
    // -1 marks a value that is no usable row: 3.5, NaN and 2000000 all give it. The size limit
    // keeps the int cast in range.
    const int index = wholeValue && std::floor(value) == value ? int(value) : -1;
    if (verb == "ToggleOrders") {
        if (ui.ReaderKind == kReaderOrdersReport)
            readerClose(ui);
        else
            scr_ClientCommand(g, "OpenOrdersReport");
    } else if (verb == "OpenOrdersReport") {
        openOrdersReport(g);
    } else if (verb == "SelectDraftOrder") {
        if (clientRowQueued(c, index)) ui.ReaderOrderSelection = c.ReviewIndex = index;
    } else if (verb == "ReportRemoveOrder" || verb == "ReportCycleRoute") {
        if (!clientRowQueued(c, ui.ReaderOrderSelection)) return true;
        c.ReviewIndex = ui.ReaderOrderSelection;
        const bool remove = verb == "ReportRemoveOrder";
        scr_ClientCommand(g, remove ? "RemoveOrder" : "CycleRoute");
        if (remove) {
            // The selected row is gone; after a route change it is still there and stays selected.
            ui.ReaderOrderSelection = -1;
            clearMergeMarks(c);
        }
    } else if (verb == "RemoveOrder") {
        clientRemoveOrder(g);
    } else if (verb == "CycleRoute") {
        clientCycleRoute(g);
    } else if (verb == "ToggleTurnLog") {
        toggleTurnLog(g);
    } else if (verb == "PreviousTurnLog" || verb == "NextTurnLog") {
        const bool older = verb == "PreviousTurnLog";
        if (scr_ClientLoadTurnLog(g, older ? -1 : 1))
            c.ViewingHistoricalLog = true;
        else
            c.OrderStatus = older ? scr_Text(g, "No older saved turn report.")
                                  : scr_Text(g, "No newer saved turn report.");
    } else if (verb == "ReviewOrder") {
        if (c.TurnLogOpen) scr_CategorizedOrderSelection(g, 1, 0);
    } else if (verb == "MoveListSelection") {
        clientPanelClose(c, ClientPanel::LogDetail);
        // Tests the raw value, because index is also -1 for rejected input such as 0.5.
        if (c.TurnLogOpen && (value == -1 || value == 1))
            scr_CategorizedOrderSelection(g, 1, int(value));
    } else if (verb == "SelectListRow") {
        if (!c.TurnLogOpen || index < 0) return true;
        // Kept because the selection call overwrites ReviewIndex. Clicking the row already
        // selected opens its detail, another row closes it, and the -1 test keeps an empty list
        // from opening one.
        const int before = c.ReviewIndex;
        scr_CategorizedOrderSelection(g, 1, 100 + index);
        clientPanelSet(c, ClientPanel::LogDetail, c.ReviewIndex == before && before != -1);
    } else if (verb == "OpenLogDetail") {
        if (c.TurnLogOpen && resultIsCombat(c, c.ReviewIndex))
            clientPanelOpen(c, ClientPanel::LogDetail);
    } else if (verb == "OpenCombatLog") {
        if (c.TurnLogOpen && resultIsCombat(c, index)) {
            c.ReviewIndex = index;
            // Here index is a result row, not a list position. Combat is category 0, so storing
            // the row there keeps the list's own selection on the same result.
            c.TurnLogSelectedAR[0] = index;
            clientPanelOpen(c, ClientPanel::LogDetail);
        }
    } else if (verb == "CloseLogDetail") {
        clientPanelClose(c, ClientPanel::LogDetail);
    } else if (verb == "AcknowledgeGalaxyWelcome") {
        acknowledgeWelcome(g);
    } else {
        return false;
    }
    return true;
}
