/*
 * Turns the drawer's actions into rows of the pending order queue and works out the ship figures
 * and prices to show. Ships take two steps, a drafted quantity and then a commit; structures, eras
 * and designs are queued at once. The purchase code tells the kinds apart: a ship's row plus one,
 * StructureFirst plus the row, 1000 plus the era, or 3000 plus the era for a design. Queued rows
 * are read back to refuse duplicates and to preview a design before the host has priced it.
 */
#include "client/purchase_draft.h"

#include <algorithm>
#include <cmath>

#include "client/client_panels.h"
#include "client/order_queue.h"
#include "client/orders_report.h"
#include "game.h"
#include "sim/purchases.h"
#include "sim/ship_stats.h"
#include "text/text.h"

namespace {

constexpr int kUnityRaceID = 2;
constexpr int kMaxPurchaseQuantity = 10000;

// Command values arrive as doubles. NaN and infinity fail here, so they do not reach a conversion
// to int, which would be undefined for them.
bool whole(double v) {
    return std::isfinite(v) && std::floor(v) == v;
}

// Race 0 stands for a client without a valid player number; localEra falls back to era 1 in the
// same case.
int localRace(const obj_ClientController& c) {
    const int p = c.LocalPlayerID;
    return p >= 1 && p <= kMaxHumanPlayers ? c.PlayerRaceIDAR[size_t(p - 1)] : 0;
}

int localEra(const obj_ClientController& c) {
    const int p = c.LocalPlayerID;
    return p >= 1 && p <= kMaxHumanPlayers ? c.PlayerEraAR[size_t(p - 1)] : 1;
}

// The row must lie below the announced count, the length of the code array and 32, whichever is
// smallest.
bool shipRowIn(const obj_ClientController& c, int row) {
    return row >= 0 && row < std::min({c.ShipTypeCount, int(c.ShipCodeAR.size()), 32});
}

bool isCustomShip(const obj_ClientController& c, int row) {
    return shipRowIn(c, row) && c.ShipModelAR[size_t(row)] == "CS";
}

// Star ids count from 1 and the owner array from 0. The player test keeps a client without a
// player number from matching a star whose owner entry holds that same number.
bool starOwned(const obj_ClientController& c, int starId) {
    return starId >= 1 && starId <= c.StarCount && c.LocalPlayerID >= 1 &&
           c.StarOwnerAR[size_t(starId - 1)] == c.LocalPlayerID;
}

bool structureStands(const obj_ClientController& c, int starIndex, int row) {
    return c.StarStructureAR.get(starIndex, row, false);
}

// The last queued design row of an era, or -1.
int queuedDesignRow(const obj_ClientController& c, int era) {
    int found = -1;
    for (int r = 0; r < std::min(c.PendingCount, kMaxOrderRows); ++r) {
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        // A design belongs to no star, so both ends are 0, and the code names its era: era 2 looks
        // for 3002.
        if (o[kOrderSource] == 0 && o[kOrderDestination] == 0 &&
            o[kOrderPurchaseCode] == uint32_t(3000 + era))
            found = r;
    }
    return found;
}

// Also proves that SelectedStarID is on the map, so the ship commands return early when no star is
// selected.
bool drawerOnShips(const obj_ClientController& c) {
    return c.PurchaseMenuOpen && c.PurchaseCategory == 0 && c.LocalPlayerID >= 1 &&
           c.SelectedStarID >= 1 && c.SelectedStarID <= c.StarCount;
}

// The refusals a ship shares between drafting and adding; nullptr when it may be bought.
const char* shipRefusal(Game& g, int row) {
    const obj_ClientController& c = g.ClientController;
    // The order matters: starOwned checks the star's range before its structures are read, and
    // shipRowIn checks the row before the ship arrays are indexed. A row of -1, made from an
    // unusable id, is refused here before a caller can index with it.
    if (!starOwned(c, c.SelectedStarID)) return "Purchases require a star you own";
    if (!structureStands(c, c.SelectedStarID - 1, kStructureShipyard))
        return "Build a Shipyard at this star before purchasing ships";
    if (!shipRowIn(c, row) || c.ShipEraAR[size_t(row)] != localEra(c) ||
        c.ShipCostAR[size_t(row)] <= 0)
        return "That ship is not available in your current Era";
    if (isCustomShip(c, row) && !scr_ClientCustomDesignAvailable(g, c.ShipEraAR[size_t(row)]))
        return "Submit a Custom design before buying this ship.";
    return nullptr;
}

}  // namespace

// Opens the drawer afresh on the selected star. A refusal writes the status line and leaves the
// drawer and its drafts as they were.
void clientPurchaseUnit(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (c.PendingCount >= kMaxOrderRows) {
        c.OrderStatus = scr_Text(g, "Queue safety limit reached");
        return;
    }
    if (c.SelectedStarID < 1 || c.SelectedStarID > c.StarCount) {
        c.OrderStatus = scr_Text(g, "Select one of your stars before purchasing");
        return;
    }
    if (!starOwned(c, c.SelectedStarID)) {
        c.OrderStatus = scr_Text(g, "Purchases require a star you own");
        return;
    }
    // Quantities drafted on an earlier visit, perhaps for another star, must not be committed
    // here, so drafts, remembered ship, payment and category start over.
    std::fill(c.PurchaseQuantityDraftAR.begin(), c.PurchaseQuantityDraftAR.end(), 0);
    c.PurchaseShipTypeIDDraft = 0;
    c.PurchasePaymentMode = kPayCredits;
    c.PurchaseCategory = 0;
    clientPanelOpen(c, ClientPanel::PurchaseMenu);
    clientPanelClose(c, ClientPanel::MoveShipMenu);
    clientEndTargetChoice(c);
    c.PlanningInspectStarID = 0;
    // The report would hold the reader, so the drawer could not show until it closed.
    if (g.UIController.ReaderKind == kReaderOrdersReport) readerClose(g.UIController);
    c.OrderStatus.clear();
}

// Category 0 is ships and 1 is structures. Drafted quantities survive the switch.
void clientCyclePurchaseCategory(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (!c.PurchaseMenuOpen) return;
    c.PurchaseCategory = c.PurchaseCategory == 0 ? 1 : 0;
    c.OrderStatus = c.PurchaseCategory == 0
                        ? scr_Text(g, "Ship purchases; Left/Right switches category")
                        : scr_Text(g, "Structure purchases; Left/Right switches category");
}

// The choice between credits and scrap exists for one race; for others the call does nothing.
void clientTogglePurchasePayment(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (!c.PurchaseMenuOpen || c.LocalPlayerID < 1 || localRace(c) != kUnityRaceID) return;
    c.PurchasePaymentMode = c.PurchasePaymentMode == kPayCredits ? kPayScrap : kPayCredits;
}

void clientAdjustPurchaseShip(Game& g, double shipTypeId, double step) {
    obj_ClientController& c = g.ClientController;
    if (!drawerOnShips(c)) return;
    // The size test comes before the cast, as a double beyond the range of int cannot be
    // converted. Type id 3 becomes row 2; a fraction or an id of a million or more becomes -1.
    const int row = whole(shipTypeId) && std::fabs(shipTypeId) < 1e6 ? int(shipTypeId) - 1 : -1;
    if (const char* why = shipRefusal(g, row)) {
        c.OrderStatus = scr_Text(g, why);
        return;
    }
    if (!whole(step)) return;
    c.PurchaseShipTypeIDDraft = row + 1;
    int& q = c.PurchaseQuantityDraftAR[size_t(row)];
    // The sum is clamped as a double, so a huge step cannot overflow the int. A draft of 9998 with
    // a step of 5 stops at 10000, and a draft of 2 with a step of -5 stops at 0.
    q = int(std::clamp(double(q) + step, 0.0, double(kMaxPurchaseQuantity)));
    c.OrderStatus =
        scr_TextFormat(g, "{0} draft x{1}. Use Add order or Enter to queue this purchase.",
                       c.ShipCodeAR[size_t(row)], q);
}

void clientCommitPurchaseShip(Game& g, double shipTypeId) {
    obj_ClientController& c = g.ClientController;
    if (!drawerOnShips(c)) return;
    // Id 0 means the ship drafted last. If none was drafted the id stays 0, the row becomes -1 and
    // shipRefusal turns it down.
    const double id = shipTypeId == 0 ? c.PurchaseShipTypeIDDraft : shipTypeId;
    const int row = whole(id) && std::fabs(id) < 1e6 ? int(id) - 1 : -1;
    if (c.PendingCount >= kMaxOrderRows) {
        c.OrderStatus = scr_Text(g, "Queue safety limit reached");
        return;
    }
    // The refusals are tested again at commit, because the selected star or the queued design may
    // have changed since the draft.
    if (const char* why = shipRefusal(g, row)) {
        c.OrderStatus = scr_Text(g, why);
        return;
    }
    const int pay = c.PurchasePaymentMode;
    if ((pay != kPayCredits && pay != kPayScrap) ||
        (pay == kPayScrap && localRace(c) != kUnityRaceID)) {
        c.OrderStatus = scr_Text(g, "That payment method is not available.");
        return;
    }
    const int quantity = c.PurchaseQuantityDraftAR[size_t(row)];
    if (quantity < 1 || quantity > kMaxPurchaseQuantity) {
        c.OrderStatus = scr_Text(g, "Choose a ship quantity before adding its purchase order.");
        return;
    }
    // Fields not set below stay 0. A destination of 0 is what the queue scans in this code use to
    // tell a purchase from a move.
    OrderRow o{};
    o[kOrderSource] = uint32_t(c.SelectedStarID);
    o[kOrderQuantity] = uint32_t(quantity);
    o[kOrderPurchaseCode] = uint32_t(row + 1);
    o[kOrderGroup] = uint32_t(pay);
    if (c.PendingCount == 0) c.PendingTurn = c.TurnNumber;
    clientQueueAppend(c, o);
    // The review cursor follows the new row, so the next queue verb acts on what was just added.
    c.ReviewIndex = c.PendingCount - 1;
    // With the draft back at 0, a second commit is refused instead of queuing the same ships
    // twice. The ship stays remembered for the next draft.
    c.PurchaseQuantityDraftAR[size_t(row)] = 0;
    c.PurchaseShipTypeIDDraft = row + 1;
    c.OrderStatus =
        scr_TextFormat(g, "Purchase order added: {0} x{1}. Orders keep the sequence you add them.",
                       c.ShipCodeAR[size_t(row)], quantity);
}

// Decides both what the structure shortcut counts and what clientChoosePurchaseStructure accepts,
// so the two agree on the available rows.
bool scr_ClientCanPurchaseStructure(Game& g, int starIndex, int row) {
    const obj_ClientController& c = g.ClientController;
    // The row later indexes several tables, so it is held to the shortest of these sizes.
    const int rows = std::min(
        {c.StructureTypeCount, int(c.StructureUpgradeFromAR.size()), c.StarStructureAR.cols()});
    if (starIndex < 0 || starIndex >= c.StarCount || row < 0 || row >= rows) return false;
    if (structureStands(c, starIndex, row)) return false;
    for (int r = 0; r < std::min(c.PendingCount, kMaxOrderRows); ++r) {
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        // A structure already queued for this star counts as taken. Star index 6 is stored as
        // source 7, because orders hold star ids.
        if (o[kOrderDestination] == 0 && o[kOrderSource] == uint32_t(starIndex + 1) &&
            o[kOrderPurchaseCode] == uint32_t(PurchaseCode::StructureFirst + row))
            return false;
    }
    // The table holds the required structure's row plus one, with 0 for none: a value of 4 needs
    // row 3 standing at this star. A queued predecessor does not count.
    const int from = c.StructureUpgradeFromAR[size_t(row)];
    if (from > 0 && !structureStands(c, starIndex, from - 1)) return false;
    // The next two tests refuse a structure where a particular other one stands, which the upgrade
    // table alone would not catch.
    if (row == kStructureListeningPost && structureStands(c, starIndex, kStructureScienceStation))
        return false;
    if (row == kStructureBaseStation && (structureStands(c, starIndex, kStructureBattleStation) ||
                                         structureStands(c, starIndex, kStructureStarBase)))
        return false;
    return true;
}

void clientChoosePurchaseStructure(Game& g, double value) {
    obj_ClientController& c = g.ClientController;
    // As for ships, an unusable value becomes -1, which the availability check refuses. An
    // accepted choice is queued at once with quantity 1.
    const int row = whole(value) && std::fabs(value) < 1e6 ? int(value) - 1 : -1;
    if (!c.PurchaseMenuOpen || c.PurchaseCategory != 1 ||
        !scr_ClientCanPurchaseStructure(g, c.SelectedStarID - 1, row)) {
        c.OrderStatus = scr_Text(g, "That structure is not available here");
        return;
    }
    if (c.PendingCount >= kMaxOrderRows) {
        c.OrderStatus = scr_Text(g, "Queue safety limit reached");
        return;
    }
    OrderRow o{};
    o[kOrderSource] = uint32_t(c.SelectedStarID);
    o[kOrderQuantity] = 1;
    o[kOrderPurchaseCode] = uint32_t(PurchaseCode::StructureFirst + row);
    o[kOrderGroup] = uint32_t(std::clamp(c.PurchasePaymentMode, 0, 1));
    c.PendingTurn = c.TurnNumber;
    clientQueueAppend(c, o);
    c.ReviewIndex = c.PendingCount - 1;
    c.OrderStatus = scr_TextFormat(g, "{0} queued for ${1}", c.StructureCodeAR[size_t(row)],
                                   c.StructureCostAR[size_t(row)]);
}

void clientPurchaseEra(Game& g) {
    obj_ClientController& c = g.ClientController;
    const int target = localEra(c) + 1;
    if (target > 5) {
        c.OrderStatus = scr_Text(g, "Era 5 is the maximum Era");
        return;
    }
    // The scan matches the whole range of era codes, not just the target's, so one queued increase
    // blocks another until it is removed.
    for (int r = 0; r < std::min(c.PendingCount, kMaxOrderRows); ++r) {
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        if (o[kOrderSource] == 0 && o[kOrderDestination] == 0 &&
            o[kOrderPurchaseCode] >= uint32_t(PurchaseCode::EraFirst) &&
            o[kOrderPurchaseCode] <= uint32_t(PurchaseCode::EraLast)) {
            c.OrderStatus = scr_Text(g, "An Era increase is already queued this turn");
            return;
        }
    }
    if (c.PendingCount >= kMaxOrderRows) {
        c.OrderStatus = scr_Text(g, "Queue safety limit reached");
        return;
    }
    // The source stays 0 because an era belongs to the player and not to a star. From era 2 the
    // target is 3 and the code 1003.
    OrderRow o{};
    o[kOrderQuantity] = 1;
    o[kOrderPurchaseCode] = uint32_t(1000 + target);
    c.PendingTurn = c.TurnNumber;
    clientQueueAppend(c, o);
    c.ReviewIndex = c.PendingCount - 1;
    c.OrderStatus =
        scr_TextFormat(g, "Era {0} increase queued for ${1}", target, eraPurchasePrice(target));
}

// Queues the shipyard's current build as the local era's design. The server-set switch, the era's
// lock and the build rules are checked before the queue is touched.
void clientSubmitShipDesign(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (c.LocalPlayerID < 1) return;
    const int era = localEra(c);
    if (!c.HumanCustomEnabled) {
        c.OrderStatus = scr_Text(g, "This Galaxy keeps its original Custom ship rules.");
        return;
    }
    if (era >= 1 && era <= kEraCount && c.HumanCustomLockedAR[size_t(era - 1)]) {
        c.OrderStatus = scr_Text(g, "This Era's Custom design is locked.");
        return;
    }
    const ShipDesign design = g.UIController.ShipyardAssignedAR;
    if (!scr_HumanCustomDesignLegal(era, design)) {
        c.OrderStatus = scr_Text(g, "The Custom design does not meet this Era's build rules.");
        return;
    }
    OrderRow o{};
    o[kOrderQuantity] = 1;
    o[kOrderPurchaseCode] = uint32_t(3000 + era);
    // The five figures travel in the route fields, which a purchase does not need for a path.
    // scr_ClientShipStat reads them back from the same places.
    for (int k = 0; k < 5; ++k) o[size_t(kOrderRouteFirst + k)] = uint32_t(design[size_t(k)]);
    // A second submission for the same era overwrites the first in place. Looking for it before
    // testing the limit lets a design be revised even when the queue is full.
    const int existing = queuedDesignRow(c, era);
    if (existing >= 0) {
        clientQueueReplace(c, existing, o);
        c.ReviewIndex = existing;
    } else if (c.PendingCount >= kMaxOrderRows) {
        c.OrderStatus = scr_Text(g, "Queue safety limit reached");
        return;
    } else {
        clientQueueAppend(c, o);
        c.ReviewIndex = c.PendingCount - 1;
    }
    c.PendingTurn = c.TurnNumber;
    c.OrderStatus = scr_Text(g, "Custom design queued. Its price will be revealed next turn.");
}

// Counts the rows of the local era that have a price, starting at 1. If rows 0, 3 and 5 qualify,
// choice 2 drafts row 3, passed on as type id 4. True means a row was found; the draft itself may
// still be refused.
bool scr_PurchaseShipShortcut(Game& g, int choice) {
    const obj_ClientController& c = g.ClientController;
    if (!c.PurchaseMenuOpen || c.PurchaseCategory != 0 || c.LocalPlayerID < 1) return false;
    int seen = 0;
    for (int row = 0; shipRowIn(c, row); ++row) {
        if (c.ShipEraAR[size_t(row)] != localEra(c) || c.ShipCostAR[size_t(row)] <= 0) continue;
        if (++seen == choice) {
            clientAdjustPurchaseShip(g, row + 1, 1);
            return true;
        }
    }
    return false;
}

// Counts just the rows that can be queued now, so the numbers shift: once choice 1 is queued its
// row drops out, and the same key then means another structure.
bool scr_PurchaseStructureShortcut(Game& g, int choice) {
    const obj_ClientController& c = g.ClientController;
    if (!c.PurchaseMenuOpen || c.PurchaseCategory != 1) return false;
    int seen = 0;
    for (int row = 0; row < c.StructureTypeCount; ++row) {
        if (!scr_ClientCanPurchaseStructure(g, c.SelectedStarID - 1, row)) continue;
        if (++seen == choice) {
            clientChoosePurchaseStructure(g, row + 1);
            return true;
        }
    }
    return false;
}

int scr_ClientShipStat(const Game& g, int playerId, int shipRow, int stat) {
    const obj_ClientController& c = g.ClientController;
    const int race = playerId >= 1 && playerId <= c.PlayerCount && playerId <= kMaxHumanPlayers
                         ? c.PlayerRaceIDAR[size_t(playerId - 1)]
                         : 0;
    const int table = scr_RaceShipStat(c, race, shipRow, stat);
    // The race table answers for other players and for ordinary ships. A custom design is applied
    // to the local player's own custom ship alone.
    if (!c.HumanCustomEnabled || playerId < 1 || playerId != c.LocalPlayerID ||
        !isCustomShip(c, shipRow) || stat < 0 || stat >= ShipStatID::Count)
        return table;
    const int era = c.ShipEraAR[size_t(shipRow)];
    if (era < 1 || era > kEraCount) return table;
    int value = 0;
    // A queued design comes before the one already defined, so the figures change as soon as it is
    // submitted. A legacy design without a queued successor keeps the table's figures.
    if (const int queued = queuedDesignRow(c, era); queued >= 0) {
        value = int(c.PendingOrderAR[size_t(queued)][size_t(kOrderRouteFirst + stat)]);
    } else if (c.HumanCustomDefinedAR[size_t(era - 1)] && !c.HumanCustomLegacyAR[size_t(era - 1)]) {
        value = c.HumanCustomStatAR(era - 1, stat);
    } else {
        return table;
    }
    // The stored hit points leave out the era's share: era 3 adds 2.
    if (stat == ShipStatID::HP) value += era - 1;
    // The race's difference from race 0 is carried over to the design. With a design value of 4, a
    // race figure of 6 and a race 0 figure of 5, the result is 5.
    return value + table - scr_RaceShipStat(c, 0, shipRow, stat);
}

// A design still waiting in the queue counts too, so shipRefusal lets the ship be ordered in the
// turn its design is submitted. With custom designs switched off there is nothing to submit and
// the answer is true.
bool scr_ClientCustomDesignAvailable(Game& g, int era) {
    const obj_ClientController& c = g.ClientController;
    if (!c.HumanCustomEnabled) return true;
    if (era < 1 || era > kEraCount || c.LocalPlayerID < 1) return false;
    return c.HumanCustomDefinedAR[size_t(era - 1)] || queuedDesignRow(c, era) >= 0;
}

int scr_ClientCustomPublishedCost(const Game& g, int shipRow) {
    const obj_ClientController& c = g.ClientController;
    if (!shipRowIn(c, shipRow)) return 0;
    if (!c.HumanCustomEnabled || !isCustomShip(c, shipRow)) return c.ShipCostAR[size_t(shipRow)];
    const int era = c.ShipEraAR[size_t(shipRow)];
    // While a new design is queued the known price belongs to the earlier one, so 0 is returned
    // instead.
    if (era < 1 || era > kEraCount || queuedDesignRow(c, era) >= 0) return 0;
    return c.HumanCustomCostAR[size_t(era - 1)];
}
