/*
 * Fills the purchase page and its era button from the client's state. Content is chosen by guards:
 * a bad seat or star, or a star owned by another, yields one notice; otherwise the category picks
 * ship or structure rows. Visible rows are numbered without gaps, while the value sent with a
 * command is the type's table row plus one, so the two often differ. Prices follow the payment
 * mode, which purchaseDrawerLayout must have reset first for a race that cannot pay with scrap.
 */
#include "screens/ingame/purchase_drawer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "client/purchase_draft.h"
#include "game.h"
#include "screens/reader/reader_content.h"
#include "screens/rules/rule_texts.h"
#include "sim/purchases.h"
#include "sim/ship_stats.h"
#include "text/text.h"

namespace {

// Only this race may pay with scrap.
constexpr int kScrapPayingRace = 2;
constexpr int kMaxEra = 5;

// Turns the 1-based player id into a 0-based seat, so id 3 gives 2; an id outside the players or
// the human seats gives -1, which callers must test before indexing.
int localSeat(const obj_ClientController& c) {
    const int p = c.LocalPlayerID;
    return p >= 1 && p <= c.PlayerCount && p <= kMaxHumanPlayers ? p - 1 : -1;
}

bool scrapMode(const obj_ClientController& c) {
    return c.PurchasePaymentMode == kPayScrap;
}

// A price as the drawer shows it: scrap costs four times the credits.
int shownPrice(const obj_ClientController& c, int credits) {
    // Only a positive price is converted: 3 credits show as 12 scrap, while zero or less passes
    // through so that shipRowText can still tell that the cost is unknown.
    return scrapMode(c) && credits > 0 ? scr_ScrapPurchaseCost(credits) : credits;
}

std::string numbered(int n, const std::string& text) {
    return "[" + std::to_string(n) + "] " + text;
}

// Ships already queued at the star: earlier purchase orders of the type, whatever their
// payment; drafts are not orders and do not count.
int queuedHere(const obj_ClientController& c, int starId, int shipTypeId) {
    int sum = 0;
    // Bounded by the array's row limit as well as the count, so a larger PendingCount cannot read
    // past the orders.
    for (int r = 0; r < c.PendingCount && r < kMaxOrderRows; ++r) {
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        // A ship purchase has the star as its source, no destination, and the 1-based ship type as
        // its code, which is why callers pass row + 1.
        if (o[kOrderSource] == uint32_t(starId) && o[kOrderDestination] == 0 &&
            o[kOrderPurchaseCode] == uint32_t(shipTypeId))
            sum += int(o[kOrderQuantity]);
    }
    return sum;
}

std::string shipRowText(Game& g, int row) {
    const obj_ClientController& c = g.ClientController;
    const int local = c.LocalPlayerID;
    const int cost = shownPrice(c, scr_ClientCustomPublishedCost(g, row));
    const std::string costText =
        cost > 0 ? scr_TextFormat(g, "Cost {0}", cost) : std::string(scr_Text(g, "Cost unknown"));
    std::string text =
        c.ShipNameAR[size_t(row)] + " (" + c.ShipCodeAR[size_t(row)] + ")" + " | " + costText;

    // The draft list may be shorter than the ship table; a row beyond its end counts as no draft.
    const int draft =
        size_t(row) < c.PurchaseQuantityDraftAR.size() ? c.PurchaseQuantityDraftAR[size_t(row)] : 0;
    auto stat = [&](int s) { return scr_ClientShipStat(g, local, row, s); };
    text += "#" + scr_TextFormat(g, "Draft {0} | Here {1}", draft,
                                 queuedHere(c, c.SelectedStarID, row + 1));
    text += " | " + scr_TextFormat(g, "M{0} H{1} A{2} D{3} C{4}", stat(ShipStatID::MOV),
                                   stat(ShipStatID::HP), stat(ShipStatID::ATK),
                                   stat(ShipStatID::DEF), stat(ShipStatID::CARD));

    // Relies on scr_PurchaseDrawerContent having rejected an id below 1 or above the player count.
    const int race = c.PlayerRaceIDAR[size_t(local - 1)];
    // A missing custom design takes the place of the scouting note, so a row shows at most one of
    // them.
    if (c.HumanCustomEnabled && c.ShipModelAR[size_t(row)] == "CS" &&
        !scr_ClientCustomDesignAvailable(g, c.ShipEraAR[size_t(row)])) {
        text += "#" + std::string(scr_Text(g, "Design required"));
    } else if (scr_ShipHasScouting(c, race, row)) {
        text += "#" +
                scr_TextFormat(g, "Scouting (Intel {0})", scr_RaceScoutingRange(c, race, 1, true));
    }
    return text;
}

void shipRows(Game& g, int era) {
    const obj_ClientController& c = g.ClientController;
    obj_UIController& ui = g.UIController;
    if (!c.StarStructureAR.get(c.SelectedStarID - 1, kStructureShipyard, false)) {
        const std::string_view notice = scr_Text(
            g, "A Shipyard must be built at this star before ships can be purchased here.");
        scr_ReaderAdd(g, std::string(notice));
        return;
    }
    // The shortest of the parallel arrays sets the limit, so a partly filled table cannot be
    // indexed past its end.
    const int rows =
        std::min({c.ShipTypeCount, int(c.ShipNameAR.size()), int(c.ShipCodeAR.size()),
                  int(c.ShipEraAR.size()), int(c.ShipCostAR.size()), int(c.ShipModelAR.size())});
    int n = 0;
    for (int row = 0; row < rows; ++row) {
        // Only ships of exactly the seat's Era are listed, not earlier ones. If rows 3 and 5
        // qualify, they are labelled [1] and [2] but send 4 and 6.
        if (c.ShipEraAR[size_t(row)] != era || c.ShipCostAR[size_t(row)] <= 0) continue;
        scr_ReaderAdd(g, numbered(++n, shipRowText(g, row)), "ChoosePurchaseShip", row + 1);
        // Marks the row just added, so it must directly follow scr_ReaderAdd.
        ui.ReaderPurchaseShipAR.back() = row;
    }
}

void structureRows(Game& g) {
    const obj_ClientController& c = g.ClientController;
    const int local = c.LocalPlayerID;
    const int rows = std::min({c.StructureTypeCount, int(c.StructureNameAR.size()),
                               int(c.StructureCodeAR.size()), int(c.StructureCostAR.size())});
    int n = 0;
    for (int row = 0; row < rows; ++row) {
        if (!scr_ClientCanPurchaseStructure(g, c.SelectedStarID - 1, row)) continue;
        const std::string text =
            c.StructureNameAR[size_t(row)] + " (" + c.StructureCodeAR[size_t(row)] + ") - " +
            scr_TextFormat(g, "Cost {0}", shownPrice(c, c.StructureCostAR[size_t(row)])) + "#" +
            scr_StructureStatText(g, row, local);
        scr_ReaderAdd(g, numbered(++n, text), "ChoosePurchaseStructure", row + 1);
    }
    if (n == 0)
        scr_ReaderAdd(
            g, std::string(scr_Text(g, "No additional structures are available at this star.")));
}

}  // namespace

void purchaseDrawerLayout(Game& g) {
    obj_ClientController& c = g.ClientController;
    const int seat = c.LocalPlayerID - 1;
    // The id is tested before the size, since an id of 0 would make the seat negative. On any
    // failed test the payment mode stays as it was.
    if (c.LocalPlayerID < 1 || c.LocalPlayerID > c.PlayerCount ||
        static_cast<size_t>(seat) >= c.PlayerRaceIDAR.size())
        return;
    if (c.PlayerRaceIDAR[static_cast<size_t>(seat)] != kScrapPayingRace) c.PurchasePaymentMode = 0;
}

void scr_PurchaseDrawerContent(Game& g) {
    const obj_ClientController& c = g.ClientController;
    g.UIController.ReaderTitle = std::string(scr_Text(g, "PURCHASE"));
    const int seat = localSeat(c);
    // These range checks must come before the owner lookup below, which indexes by the star id
    // less one.
    if (c.SelectedStarID < 1 || c.SelectedStarID > c.StarCount ||
        size_t(c.SelectedStarID) > c.StarOwnerAR.size() || seat < 0) {
        scr_ReaderAdd(g, std::string(scr_Text(g, "Select one of your stars before purchasing")));
        return;
    }
    if (c.StarOwnerAR[size_t(c.SelectedStarID - 1)] != c.LocalPlayerID) {
        scr_ReaderAdd(g, std::string(scr_Text(g, "Purchases require a star you own")));
        return;
    }
    if (c.PurchaseCategory == 0)
        shipRows(g, c.PlayerEraAR[size_t(seat)]);
    else
        structureRows(g);
}

void scr_PurchaseDrawerEraButton(Game& g) {
    const obj_ClientController& c = g.ClientController;
    obj_UIController& ui = g.UIController;
    // The maximum Era and a disabled command are the starting values; the later steps replace them
    // only when their conditions hold.
    ui.ReaderEraLabel = std::string(scr_Text(g, "Era 5 is the maximum Era"));
    ui.ReaderEraCommand = "Disabled";
    const int seat = localSeat(c);
    // Without a valid seat the Era counts as the maximum, so the button stays disabled.
    const int era = seat >= 0 ? c.PlayerEraAR[size_t(seat)] : kMaxEra;
    bool eraQueued = false;
    for (int r = 0; r < c.PendingCount && r < kMaxOrderRows && !eraQueued; ++r) {
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        // An Era order names no star: source and destination are both 0, and only the code's range
        // identifies it.
        eraQueued = o[kOrderSource] == 0 && o[kOrderDestination] == 0 &&
                    o[kOrderPurchaseCode] >= uint32_t(PurchaseCode::EraFirst) &&
                    o[kOrderPurchaseCode] <= uint32_t(PurchaseCode::EraLast);
    }
    if (era < kMaxEra) {
        const int next = era + 1;
        ui.ReaderEraLabel = scr_TextFormat(g, "Era {0} ${1} [E]", next, eraPurchasePrice(next));
        // The next Era and its price stay visible after submission, but the command then remains
        // "Disabled".
        if (!c.SubmittedTurn && !c.SubmissionPending) ui.ReaderEraCommand = "PurchaseEra";
    }
    // Comes last so that it overrides the offer above; otherwise a second increase could be
    // requested in the same turn.
    if (eraQueued) {
        ui.ReaderEraLabel = std::string(scr_Text(g, "An Era increase is already queued this turn"));
        ui.ReaderEraCommand = "Disabled";
    }
}
