// Purchases of ships, structures and eras.
#include "sim/purchases.h"

#include <algorithm>
#include <cmath>

#include "game.h"
#include "sim/price.h"
#include "sim/ship_stats.h"
#include "sim/star_claims.h"

namespace {

constexpr int kMaxPurchaseQuantity = 10000;

bool isNumber(double x) {
    return std::isfinite(x);
}
bool isWhole(double x) {
    return std::isfinite(x) && x == std::trunc(x);
}
bool wholeIn(double x, double lo, double hi) {
    return isWhole(x) && x >= lo && x <= hi;
}

void resetOutputs(obj_SimulationController& c) {
    c.ResolvedPurchaseQuantity = 0;
    c.ResolvedPurchaseCost = 0;
}

bool stands(const obj_WorldState& w, int star, int row) {
    return w.StarStructureAR.get(star, row, false);
}

// The shared structure rule; scrap selects the price and the resource.
std::string structurePurchase(Game& g, double buyer, double star, double structureIndex,
                              double orderTurn, bool scrap) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    resetOutputs(c);
    if (!wholeIn(buyer, 1, std::min(w.PlayerCount, kMaxHumanPlayers)) ||
        !wholeIn(star, 1, w.StarCount) ||
        !wholeIn(structureIndex, 0, std::min(w.StructureTypeCount, w.StarStructureAR.cols()) - 1))
        return "Invalid structure purchase";
    const int p = static_cast<int>(buyer);
    const int s = static_cast<int>(star) - 1;
    const int k = static_cast<int>(structureIndex);
    if (!playerOwnsAnyStar(g, p)) return "Player is eliminated";
    if (orderTurn != w.TurnNumber) return "Purchase is from another turn";
    if (w.StarOwnerAR[s] != p) return "Purchase star is not yours";
    if (stands(w, s, k)) return "Structure already exists";

    if (!w.StructurePurchaseLedgerReady) {
        w.StarStructurePurchaseTurnAR.fill(0);
        w.StarStructurePurchaseOwnerAR.fill(0);
        w.StructurePurchaseLedgerReady = true;
    }
    // An NPC adds at most one combat structure per star and round, except at its first home.
    if (k != kStructureShipyard && !playerIsHuman(g, p) &&
        s != g.ServerController.NPCOriginalHomeStarAR[p - 1]) {
        const int kinds = std::min(w.StructureTypeCount, w.StarStructurePurchaseTurnAR.cols());
        for (int other = 1; other < kinds; ++other)
            if (w.StarStructurePurchaseTurnAR(s, other) == w.TurnNumber &&
                w.StarStructurePurchaseOwnerAR(s, other) == p)
                return "NPC combat structure limit reached";
    }
    if (k == kStructureListeningPost && stands(w, s, kStructureScienceStation))
        return "Listening Post already upgraded";
    const int replaces = w.StructureUpgradeFromAR[k] - 1;  // row, -1 for none
    if (replaces >= 0 && !stands(w, s, replaces)) return "Required structure is missing";
    if (k == kStructureBaseStation &&
        (stands(w, s, kStructureBattleStation) || stands(w, s, kStructureStarBase)))
        return "Station already upgraded";

    const int cost = scrap ? scr_ScrapPurchaseCost(w.StructureCostAR[k]) : w.StructureCostAR[k];
    int& purse = scrap ? w.PlayerScrapAR[p - 1] : w.PlayerCreditsAR[p - 1];
    if (purse < cost) return "Not enough resources";
    purse -= cost;
    if (replaces >= 0) w.StarStructureAR(s, replaces) = false;
    w.StarStructureAR(s, k) = true;
    w.StarStructurePurchaseTurnAR(s, k) = w.TurnNumber;
    w.StarStructurePurchaseOwnerAR(s, k) = p;
    c.ResolvedPurchaseQuantity = 1;
    c.ResolvedPurchaseCost = cost;
    return "";
}

}  // namespace

int eraPurchasePrice(int era) {
    switch (era) {
        case 2:
            return 50;
        case 3:
            return 90;
        case 4:
            return 120;
        case 5:
            return 150;
        default:
            return 0;
    }
}

Resumable<std::string> scr_ResolvePurchase(Game& g, double buyer, double star, double quantity,
                                           double orderTurn, double shipTypeId,
                                           double paymentMode) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    resetOutputs(c);
    if (!isNumber(buyer) || !isNumber(star) || !isNumber(quantity) || !isNumber(orderTurn))
        co_return "Invalid purchase values";
    if (!wholeIn(buyer, 1, std::min(w.PlayerCount, kMaxHumanPlayers)))
        co_return "Invalid purchase player";
    const int p = static_cast<int>(buyer);
    if (!playerOwnsAnyStar(g, p)) co_return "Player is eliminated";
    if (!wholeIn(star, 1, w.StarCount)) co_return "Unknown purchase star";
    if (!wholeIn(quantity, 1, kMaxPurchaseQuantity)) co_return "Invalid purchase quantity";
    if (orderTurn != w.TurnNumber) co_return "Purchase is from another turn";
    const int s = static_cast<int>(star) - 1;
    if (w.StarOwnerAR[s] != p) co_return "Purchase star is not yours";
    if (!stands(w, s, kStructureShipyard)) co_return "Shipyard is required";
    const int row =
        wholeIn(shipTypeId, 1, 1e9) ? scr_ShipIndexFromID(g, static_cast<int>(shipTypeId)) : -1;
    if (row < 0 || w.ShipEraAR[row] != w.PlayerEraAR[p - 1] || scr_WorldShipCost(g, p, row) <= 0)
        co_return "Ship is not available for purchase";
    const bool human = playerIsHuman(g, p);
    const bool custom = w.HumanCustomEnabled && w.ShipModelAR[row] == "CS" && human;
    const int slot = humanCustomDesignSlot(p, w.ShipEraAR[row]);
    if (custom && (slot < 0 || !w.HumanCustomDefinedAR[slot]))
        co_return "Custom design must be submitted first";
    if (paymentMode != kPayCredits && paymentMode != kPayScrap)
        co_return "Invalid payment resource";

    const bool scrap = paymentMode == kPayScrap;
    const double price = scrap ? scr_ScrapPurchaseCost(scr_WorldShipCost(g, p, row))
                               : scr_WorldShipTrueCost(g, p, row);
    int& purse = scrap ? w.PlayerScrapAR[p - 1] : w.PlayerCreditsAR[p - 1];
    const double budget = purse;
    int bought = 0;
    if (price > 0 && budget > 0) {
        bought = static_cast<int>(std::min(quantity, std::max(0.0, priceFloor(budget / price))));
        while (bought > 0 && priceCeil(price * bought) > budget) --bought;
    }
    if (bought < 1) co_return "Not enough resources";
    const int paid = priceCeilInt(price * bought);
    purse -= paid;

    w.StarUnitsAR[s] += bought;
    w.StarShipCountAR(s, row) += bought;
    w.StarUnitOwnerAR[s] = p;
    w.StarShipTypeIDAR[s] = w.ShipTypeIDAR[row];
    if (custom) w.HumanCustomLockedAR[slot] = true;
    c.ResolvedPurchaseQuantity = bought;
    c.ResolvedPurchaseCost = paid;
    co_return "";
}

std::string scr_ResolveStructurePurchase(Game& g, double buyer, double star, double structureIndex,
                                         double orderTurn) {
    return structurePurchase(g, buyer, star, structureIndex, orderTurn, false);
}

std::string scr_ResolveStructurePurchaseScrap(Game& g, double buyer, double star,
                                              double structureIndex, double orderTurn) {
    return structurePurchase(g, buyer, star, structureIndex, orderTurn, true);
}

std::string scr_ResolveEraPurchase(Game& g, double buyer, double era, double orderTurn,
                                   bool apply) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    resetOutputs(c);
    if (!isNumber(buyer) || !isNumber(era) || !isNumber(orderTurn))
        return "Invalid Era purchase values";
    if (!wholeIn(buyer, 1, std::min(w.PlayerCount, kMaxHumanPlayers)))
        return "Invalid Era purchase player";
    const int p = static_cast<int>(buyer);
    if (!playerOwnsAnyStar(g, p)) return "Player is eliminated";
    if (orderTurn != w.TurnNumber) return "Purchase is from another turn";
    if (!wholeIn(era, 2, kEraCount)) return "Invalid target Era";
    const int target = static_cast<int>(era);
    if (target != w.PlayerEraAR[p - 1] + 1) return "Era upgrade is no longer available";
    const int price = eraPurchasePrice(target);
    if (w.PlayerCreditsAR[p - 1] < price) return "Not enough resources";
    w.PlayerCreditsAR[p - 1] -= price;
    if (apply) w.PlayerEraAR[p - 1] = target;
    c.ResolvedPurchaseQuantity = 1;
    c.ResolvedPurchaseCost = price;
    return "";
}
