/*
 * Edits the group value of the client's queued order rows and replaces the queue with the host's
 * echo of a submission. Selecting a row sets merge marks; a merge then gives the marked rows one
 * group value and clears the marks. Marks and orders are parallel arrays under the same row index.
 * An echo passes a connection check, then size and scope checks, before it overwrites anything.
 */
#include "client/combat_groups.h"

#include <algorithm>

#include "client/order_draft.h"
#include "game.h"
#include "net/orders_message.h"
#include "text/text.h"

namespace {

bool rowQueued(const obj_ClientController& c, int row) {
    return row >= 0 && row < std::min(c.PendingCount, kMaxOrderRows);
}

}  // namespace

void clientSelectCombatGroup(Game& g, int row) {
    obj_ClientController& c = g.ClientController;
    if (!rowQueued(c, row)) return;
    g.UIController.ReaderOrderSelection = row;
    c.ReviewIndex = row;
    // The clicked row decides the new state for its whole group: with one row marked and one not,
    // a click on the unmarked row leaves both marked.
    const bool mark = !c.CombatMergeSelectedAR[size_t(row)];
    c.CombatMergeSelectedAR[size_t(row)] = mark;
    const uint32_t group = c.PendingOrderAR[size_t(row)][kOrderGroup];
    // Group 0 means ungrouped; going on would mark or unmark all ungrouped combat rows together.
    if (group == 0) return;
    for (int r = 0; r < c.PendingCount; ++r) {
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        // The same column holds a payment value in other rows, so an equal number alone does not
        // prove membership.
        if (orderIsCombatMove(o) && o[kOrderGroup] == group)
            c.CombatMergeSelectedAR[size_t(r)] = mark;
    }
}

uint32_t clientNextCombatGroup(Game& g) {
    const obj_ClientController& c = g.ClientController;
    uint32_t top = 0;
    for (int r = 0; r < std::min(c.PendingCount, kMaxOrderRows); ++r)
        top = std::max(top, c.PendingOrderAR[size_t(r)][kOrderGroup]);
    // Values 0, 3 and 7 give 8, and an empty queue gives 1, which keeps 0 free for ungrouped rows.
    return top + 1;
}

bool scr_MergeCombatOrders(Game& g, bool ungroup) {
    obj_ClientController& c = g.ClientController;
    if (c.SessionPhase != 1 || c.SubmittedTurn || c.SubmissionPending || c.UndoSubmissionPending)
        return false;
    const int count = std::min(c.PendingCount, kMaxOrderRows);
    int marked = 0;
    uint32_t destination = 0;
    // This pass only checks and the writes come after it, so a refused merge leaves the orders and
    // marks as they were.
    for (int r = 0; r < count; ++r) {
        if (!c.CombatMergeSelectedAR[size_t(r)]) continue;
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        if (!orderIsCombatMove(o)) return false;
        // Comparing with the previous marked row is enough, since a mismatch ends the loop at
        // once. Ungrouping accepts mixed destinations.
        if (!ungroup && marked > 0 && o[kOrderDestination] != destination) {
            c.OrderStatus = scr_Text(g, "Select combat groups with the same planned destination.");
            return false;
        }
        destination = o[kOrderDestination];
        ++marked;
    }
    if (marked == 0) {
        c.OrderStatus = scr_Text(g, "Select combat groups in the report first.");
        return false;
    }
    const uint32_t group = ungroup ? 0 : clientNextCombatGroup(g);
    for (int r = 0; r < count; ++r)
        if (c.CombatMergeSelectedAR[size_t(r)]) c.PendingOrderAR[size_t(r)][kOrderGroup] = group;
    std::fill(c.CombatMergeSelectedAR.begin(), c.CombatMergeSelectedAR.end(), false);
    c.OrderStatus =
        scr_Text(g, "Combat grouping updated. Submission order and routes are unchanged.");
    scr_ClientSaveDraft(g);
    return true;
}

int scr_ClientStarCombatEntityCount(const Game& g, int starIndex) {
    const obj_ClientController& c = g.ClientController;
    if (starIndex < 0 || starIndex >= c.StarCount || size_t(starIndex) >= c.StarUnitsAR.size())
        return 0;
    const int owner = c.StarOwnerAR[size_t(starIndex)];
    // Owners count from 1 and the era array from 0; a star without a valid owner is rated as era
    // 1.
    const int era = owner >= 1 && owner <= c.PlayerCount ? c.PlayerEraAR[size_t(owner - 1)] : 1;
    int count = c.StarUnitsAR[size_t(starIndex)];
    const int types = std::min(c.StructureTypeCount, c.StarStructureAR.cols());
    // Base 0 with 5 per era gives 10 hit points in era 2 and counts; a structure whose sum is 0
    // does not.
    for (int t = 0; t < types; ++t)
        if (c.StarStructureAR(starIndex, t) &&
            c.StructureHPBaseAR[size_t(t)] + c.StructureHPEraAR[size_t(t)] * era > 0)
            ++count;
    return count;
}

bool scr_ClientApplySubmittedOrders(Game& g, const uint8_t* data, size_t size) {
    obj_ClientController& c = g.ClientController;
    if (data == nullptr || size < kOrdersMessageFixedSize ||
        size > ordersMessageSize(kMaxOrderRows) || c.LocalPlayerID < 1 ||
        c.LocalPlayerID > kMaxHumanPlayers || c.SessionPhase != 1)
        return false;
    OrdersMessageChecks checks;
    checks.type = kMessageSubmittedOrdersReview;
    checks.scope = OrdersMessageScope{c.CampaignIDHigh, c.CampaignIDLow, c.TurnNumber};
    OrdersMessage m;
    if (!ordersMessageRead(data, size, m, checks)) return false;

    c.PendingTurn = int(m.round);
    c.PendingCount = int(m.rows.size());
    // Rows past the new PendingCount keep their old contents and carry no meaning.
    std::copy(m.rows.begin(), m.rows.end(), c.PendingOrderAR.begin());
    c.SubmittedTurn = true;
    c.SubmittedAR[size_t(c.LocalPlayerID - 1)] = true;
    c.SubmissionPending = false;
    c.OrderStatus = scr_Text(g, "Submitted. Waiting for the other players.");
    return true;
}

void clientOnSubmittedOrdersReview(Game& g, int socket, const uint8_t* data, size_t size) {
    const obj_ServerController& s = g.ServerController;
    if (s.NetworkMode != 2 || socket < 0 || socket != s.ClientSocket) return;
    scr_ClientApplySubmittedOrders(g, data, size);
}
