/*
 * Keeps the order queue and builds the fleet of a move before it has a destination. A queued row
 * and its route choice sit at the same index of two arrays, with PendingCount as their shared
 * length, so append, replace and remove change both together. A fleet draft starts at the selected
 * star, collects counts per ship row up to what the star holds, and on confirmation hands over to
 * target choice; confirming queues nothing.
 */
#include "client/order_queue.h"

#include <algorithm>
#include <cmath>

#include "client/client_panels.h"
#include "game.h"
#include "text/text.h"

namespace {

// The ship row of a ship type id on the client's tables, or -1.
int shipRowOf(const obj_ClientController& c, double shipTypeId) {
    // Ids count from 1 and rows from 0: id 3 gives row 2 if the tables reach that far, while 0,
    // 2.5 and NaN give -1.
    if (!std::isfinite(shipTypeId) || std::floor(shipTypeId) != shipTypeId) return -1;
    const int row = int(shipTypeId) - 1;
    const int rows = std::min({c.ShipTypeCount, int(c.ShipCodeAR.size()), 32});
    return row >= 0 && row < rows ? row : -1;
}

// The range tests come before the owner lookup, and requiring a player id of at least 1 keeps an
// id of 0 from matching an owner entry of 0.
bool sourceIsOwn(const obj_ClientController& c) {
    const int s = c.MoveSourceID - 1;
    return c.MoveSourceID >= 1 && c.MoveSourceID <= c.StarCount &&
           size_t(s) < c.StarUnitOwnerAR.size() && c.LocalPlayerID >= 1 &&
           c.StarUnitOwnerAR[size_t(s)] == c.LocalPlayerID;
}

}  // namespace

bool clientRowQueued(const obj_ClientController& c, int index) {
    return index >= 0 && index < std::min(c.PendingCount, kMaxOrderRows);
}

// Destination 0 is tested first, so such a row is a purchase whatever its combat field holds.
int clientOrderCategory(const OrderRow& row) {
    if (row[kOrderDestination] == 0) return 2;
    return row[kOrderCombat] == 1 ? 0 : 1;
}

bool clientQueueAppend(obj_ClientController& c, const OrderRow& row) {
    if (c.PendingCount < 0 || c.PendingCount >= kMaxOrderRows) return false;
    c.PendingOrderAR[size_t(c.PendingCount)] = row;
    // The slot may still hold the choice of a row removed earlier, as removal only shifts rows
    // down and lowers the count.
    c.PendingModeAR[size_t(c.PendingCount)] = 0;
    ++c.PendingCount;
    return true;
}

void clientQueueReplace(obj_ClientController& c, int index, const OrderRow& row) {
    if (!clientRowQueued(c, index)) return;
    c.PendingOrderAR[size_t(index)] = row;
    c.PendingModeAR[size_t(index)] = 0;
}

void clientQueueRemove(obj_ClientController& c, int index) {
    if (!clientRowQueued(c, index)) return;
    // With 4 rows and index 1, row 2 moves to 1 and row 3 to 2, and the count drops to 3.
    for (int r = index; r + 1 < c.PendingCount; ++r) {
        c.PendingOrderAR[size_t(r)] = c.PendingOrderAR[size_t(r) + 1];
        c.PendingModeAR[size_t(r)] = c.PendingModeAR[size_t(r) + 1];
    }
    --c.PendingCount;
}

void clientEndTargetChoice(obj_ClientController& c) {
    c.ChoosingTarget = false;
    c.RouteEditActive = false;
    c.RouteEditSelecting = false;
    c.RouteEditCount = 0;
}

int clientShipsAt(const obj_ClientController& c, int starId, int shipRow) {
    if (starId < 1 || starId > c.StarCount) return 0;
    // Not negative, which the clamp in clientAdjustMoveQuantity relies on: its upper bound must
    // not lie below 0.
    return std::max(0, c.StarShipCountAR.get(starId - 1, shipRow, 0));
}

void clientBeginMove(Game& g, bool combat) {
    obj_ClientController& c = g.ClientController;
    if (c.ChoosingTarget) {
        // Back to the fleet with its kind, source, counts and manual route kept.
        c.ChoosingTarget = false;
        clientPanelOpen(c, ClientPanel::MoveShipMenu);
        c.PlanningInspectStarID = c.MoveSourceID;
        c.OrderStatus = scr_Text(g, "Fleet editing reopened; selections kept");
        return;
    }
    c.MoveKindDraft = combat;
    if (c.PendingCount >= kMaxOrderRows) {
        c.OrderStatus = scr_Text(g, "Queue safety limit reached");
        return;
    }
    // Ownership is not tested here but when a ship is chosen. The counts are zeroed because they
    // belong to the former source.
    c.MoveSourceID = c.SelectedStarID;
    c.PlanningInspectStarID = c.SelectedStarID;
    std::fill(c.MoveQuantityDraftAR.begin(), c.MoveQuantityDraftAR.end(), 0);
    c.MoveShipTypeIDDraft = 0;
    c.MoveQuantityDraft = 0;
    clientPanelOpen(c, ClientPanel::MoveShipMenu);
    clientEndTargetChoice(c);
    clientPanelClose(c, ClientPanel::PurchaseMenu);
    clientPanelClose(c, ClientPanel::TurnLog);
    c.OrderStatus = scr_Text(g, "Browse stars, then select a ship to lock the fleet origin.");
}

void clientChooseMoveShip(Game& g, double shipTypeId) {
    obj_ClientController& c = g.ClientController;
    const int row = shipRowOf(c, shipTypeId);
    if (!c.MoveShipMenuOpen || c.MoveSourceID < 1 || row < 0 || !sourceIsOwn(c)) return;
    const int held = clientShipsAt(c, c.MoveSourceID, row);
    if (held < 1) return;
    c.MoveShipTypeIDDraft = row + 1;
    // Each call adds one ship up to the number held: with 2 held, repeated clicks give 1, 2, 2.
    int& count = c.MoveQuantityDraftAR[size_t(row)];
    count = std::min(count + 1, held);
    c.MoveQuantityDraft = count;
    c.OrderStatus = scr_TextFormat(g, "{0} selected: {1}. Click again to add; [ removes one.",
                                   c.ShipCodeAR[size_t(row)], count);
}

void clientAdjustMoveQuantity(Game& g, double step) {
    obj_ClientController& c = g.ClientController;
    // Id 0, set by clientBeginMove, gives row -1, so nothing is adjusted until a ship is chosen.
    const int row = shipRowOf(c, c.MoveShipTypeIDDraft);
    if (!c.MoveShipMenuOpen || row < 0 || !std::isfinite(step)) return;
    const int held = clientShipsAt(c, c.MoveSourceID, row);
    int& count = c.MoveQuantityDraftAR[size_t(row)];
    // Added and clamped as doubles before the cast, so a huge step cannot overflow the int: with 5
    // held, 4 plus 3 gives 5 and 4 minus 9 gives 0.
    count = int(std::clamp(double(count) + step, 0.0, double(held)));
    c.MoveQuantityDraft = count;
    c.OrderStatus = scr_TextFormat(g, "{0} selected: {1}. Choose another type or continue.",
                                   c.ShipCodeAR[size_t(row)], count);
}

void clientSetMoveQuantityAll(Game& g) {
    obj_ClientController& c = g.ClientController;
    const int row = shipRowOf(c, c.MoveShipTypeIDDraft);
    if (!c.MoveShipMenuOpen || row < 0) return;
    c.MoveQuantityDraftAR[size_t(row)] = clientShipsAt(c, c.MoveSourceID, row);
    c.MoveQuantityDraft = c.MoveQuantityDraftAR[size_t(row)];
    c.OrderStatus = scr_TextFormat(g, "All {0} selected. Choose another type or continue.",
                                   c.ShipCodeAR[size_t(row)]);
}

void clientConfirmMoveFleet(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (!c.MoveShipMenuOpen) return;
    int units = 0;
    int types = 0;
    for (int q : c.MoveQuantityDraftAR)
        if (q > 0) {
            units += q;
            ++types;
        }
    if (units == 0) {
        c.OrderStatus = scr_Text(g, "Select at least one unit before continuing");
        return;
    }
    // Room is checked for one row per chosen ship type, so three types need three free rows
    // whatever their counts.
    if (c.PendingCount + types > kMaxOrderRows) {
        c.OrderStatus = scr_Text(g, "Queue safety limit reached");
        return;
    }
    clientPanelClose(c, ClientPanel::MoveShipMenu);
    c.ChoosingTarget = true;
    c.PlanningInspectStarID = 0;
    c.OrderStatus = scr_TextFormat(
        g, "{0} units selected. Click a destination to inspect it, then click it again to confirm.",
        units);
}

void clientCancelDraft(Game& g) {
    obj_ClientController& c = g.ClientController;
    // Read before the panels close, since the flag also picks the message at the end.
    const bool drawer = c.PurchaseMenuOpen;
    if (drawer) {
        std::fill(c.PurchaseQuantityDraftAR.begin(), c.PurchaseQuantityDraftAR.end(), 0);
        c.PurchaseShipTypeIDDraft = 0;
    }
    // The fleet counts stay as they are; with target choice ended, the next clientBeginMove that
    // finds room in the queue starts afresh and zeroes them.
    clientEndTargetChoice(c);
    c.PlanningInspectStarID = 0;
    clientPanelClose(c, ClientPanel::PurchaseMenu);
    clientPanelClose(c, ClientPanel::MoveShipMenu);
    c.OrderStatus =
        drawer ? scr_Text(g, "Purchase closed; unadded quantities discarded. Queued orders kept.")
               : scr_Text(g, "Selection cancelled; queued orders kept");
}

bool scr_MoveShipShortcut(Game& g, int choice) {
    obj_ClientController& c = g.ClientController;
    if (!c.MoveShipMenuOpen || c.MoveSourceID < 1 || !sourceIsOwn(c)) return false;
    const int rows = std::min({c.ShipTypeCount, int(c.ShipCodeAR.size()), 32});
    int seen = 0;
    for (int row = 0; row < rows; ++row) {
        // Only types with ships are counted: if rows 0, 3 and 4 hold some, choice 2 takes row 3,
        // which is id 4. Choosing it also adds one ship.
        if (clientShipsAt(c, c.MoveSourceID, row) < 1) continue;
        if (++seen == choice) {
            clientChooseMoveShip(g, row + 1);
            return true;
        }
    }
    return false;
}
