// Purchases of ships, structures and eras.
#include "sim/purchases.h"

#include <algorithm>
#include <cmath>

#include "game.h"
#include "sim/price.h"
#include "sim/result_row.h"
#include "sim/ship_stats.h"
#include "sim/star_claims.h"

namespace {

// Resolves purchases of ships, structures and eras against the world. Each rule clears the two
// shared result fields, tests the order in a fixed sequence and returns the first refusal; purses,
// stars and eras change only after the last test has passed. The order of tests therefore decides
// which reason a player sees when several apply. Both structure entry points share one rule that
// differs only in price and purse. Order values arrive as doubles and are shown to be whole and in
// range before they are cast to int and used as indices.
constexpr int kMaxPurchaseQuantity = 10000;

// False for infinities as well as for not-a-number.
bool isNumber(double x) {
    return std::isfinite(x);
}
bool isWhole(double x) {
    return std::isfinite(x) && x == std::trunc(x);
}
// Both ends are included. Not-a-number and fractions fail, so 2.5 is outside 1 to 8, and when hi
// is below lo nothing passes, as with a star range of 1 to 0.
bool wholeIn(double x, double lo, double hi) {
    return isWhole(x) && x >= lo && x <= hi;
}

// Runs before the first test in each rule, so a refusal cannot leave the figures of the previous
// purchase behind.
void resetOutputs(obj_SimulationController& c) {
    c.ResolvedPurchaseQuantity = 0;
    c.ResolvedPurchaseCost = 0;
}

struct PurchaseReasonEntry {
    PurchaseReason why;
    const char* text;
    uint32_t code;
};

// Every reason's text and result code in one place, so that neither can drift from the other.
constexpr PurchaseReasonEntry kPurchaseReasons[] = {
    {PurchaseReason::None, "", kCodePurchaseDone},
    {PurchaseReason::InvalidValues, "Invalid purchase values", kCodePurchaseFailed},
    {PurchaseReason::InvalidPlayer, "Invalid purchase player", kCodePurchaseFailed},
    {PurchaseReason::PlayerEliminated, "Player is eliminated", kCodeEliminated},
    {PurchaseReason::UnknownStar, "Unknown purchase star", kCodePurchaseFailed},
    {PurchaseReason::InvalidQuantity, "Invalid purchase quantity", kCodePurchaseFailed},
    {PurchaseReason::OtherTurn, "Purchase is from another turn", kCodePurchaseFailed},
    {PurchaseReason::StarNotYours, "Purchase star is not yours", kCodePurchaseNotYours},
    {PurchaseReason::ShipyardRequired, "Shipyard is required", kCodeNoShipyard},
    {PurchaseReason::ShipUnavailable, "Ship is not available for purchase", kCodePurchaseFailed},
    {PurchaseReason::DesignFirst, "Custom design must be submitted first", kCodePurchaseFailed},
    {PurchaseReason::InvalidPayment, "Invalid payment resource", kCodePurchaseFailed},
    {PurchaseReason::NotEnoughResources, "Not enough resources", kCodeNoResources},
    {PurchaseReason::InvalidStructure, "Invalid structure purchase", kCodePurchaseFailed},
    {PurchaseReason::StructureExists, "Structure already exists", kCodePurchaseFailed},
    {PurchaseReason::NPCStructureLimit, "NPC combat structure limit reached", kCodePurchaseFailed},
    {PurchaseReason::ListeningPostUpgraded, "Listening Post already upgraded", kCodePurchaseFailed},
    {PurchaseReason::RequiredStructureMissing, "Required structure is missing",
     kCodePurchaseFailed},
    {PurchaseReason::StationUpgraded, "Station already upgraded", kCodePurchaseFailed},
    {PurchaseReason::InvalidEraValues, "Invalid Era purchase values", kCodePurchaseFailed},
    {PurchaseReason::InvalidEraPlayer, "Invalid Era purchase player", kCodePurchaseFailed},
    {PurchaseReason::InvalidTargetEra, "Invalid target Era", kCodePurchaseFailed},
    {PurchaseReason::EraUnavailable, "Era upgrade is no longer available", kCodePurchaseFailed},
};

// A reason without a row in the table falls back to the first entry and would be reported as a
// completed purchase with no text. A new PurchaseReason therefore needs its row too.
const PurchaseReasonEntry& purchaseReasonEntry(PurchaseReason why) {
    for (const PurchaseReasonEntry& e : kPurchaseReasons)
        if (e.why == why) return e;
    return kPurchaseReasons[0];
}

// A refusal: nothing bought, nothing paid (the outputs were reset when the rule began).
PurchaseResolution refused(PurchaseReason why) {
    PurchaseResolution r;
    r.why = why;
    r.reason = purchaseReasonEntry(why).text;
    return r;
}

// Writes the same figures to the controller and to the returned value. The reason stays None with
// an empty text, which is how success is recognised.
PurchaseResolution bought(obj_SimulationController& c, int quantity, int cost) {
    c.ResolvedPurchaseQuantity = quantity;
    c.ResolvedPurchaseCost = cost;
    PurchaseResolution r;
    r.quantity = quantity;
    r.cost = cost;
    return r;
}

// Takes the star's index from 0, not its id.
bool stands(const obj_WorldState& w, int star, int row) {
    return w.StarStructureAR.get(star, row, false);
}

// The shared structure rule; scrap selects the price and the resource.
PurchaseResolution structurePurchase(Game& g, double buyer, double star, double structureIndex,
                                     double orderTurn, bool scrap) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    resetOutputs(c);
    // The upper bound for the structure is the smaller of the rule count and the grid's width, so
    // the index fits both. Star is an id from 1, but structureIndex already starts at 0.
    if (!wholeIn(buyer, 1, std::min(w.PlayerCount, kMaxHumanPlayers)) ||
        !wholeIn(star, 1, w.StarCount) ||
        !wholeIn(structureIndex, 0, std::min(w.StructureTypeCount, w.StarStructureAR.cols()) - 1))
        return refused(PurchaseReason::InvalidStructure);
    const int p = static_cast<int>(buyer);
    const int s = static_cast<int>(star) - 1;
    const int k = static_cast<int>(structureIndex);
    if (!playerOwnsAnyStar(g, p)) return refused(PurchaseReason::PlayerEliminated);
    // This also refuses an orderTurn that is not a number, since such a value is unequal to
    // everything.
    if (orderTurn != w.TurnNumber) return refused(PurchaseReason::OtherTurn);
    if (w.StarOwnerAR[s] != p) return refused(PurchaseReason::StarNotYours);
    if (stands(w, s, k)) return refused(PurchaseReason::StructureExists);

    // The ledger is cleared once, by the first structure order to get this far, even if that order
    // is then refused. Zeroed entries block nobody, because the owner is compared with p, which is
    // at least 1.
    if (!w.StructurePurchaseLedgerReady) {
        w.StarStructurePurchaseTurnAR.fill(0);
        w.StarStructurePurchaseOwnerAR.fill(0);
        w.StructurePurchaseLedgerReady = true;
    }
    // An NPC adds at most one combat structure per star and round, except at its first home.
    if (k != kStructureShipyard && !playerIsHuman(g, p) &&
        s != g.ServerController.NPCOriginalHomeStarAR[p - 1]) {
        const int kinds = std::min(w.StructureTypeCount, w.StarStructurePurchaseTurnAR.cols());
        // Starts at 1 because row 0 is the Shipyard, which neither counts towards the limit nor is
        // held back by it. An upgrade does count: an NPC that bought row 6 here this turn is
        // refused row 7 until a later turn.
        for (int other = 1; other < kinds; ++other)
            if (w.StarStructurePurchaseTurnAR(s, other) == w.TurnNumber &&
                w.StarStructurePurchaseOwnerAR(s, other) == p)
                return refused(PurchaseReason::NPCStructureLimit);
    }
    // An upgrade clears the row it replaces, so the StructureExists test above cannot notice a
    // lower stage that has already been built over. This test and the station test below cover
    // those cases.
    if (k == kStructureListeningPost && stands(w, s, kStructureScienceStation))
        return refused(PurchaseReason::ListeningPostUpgraded);
    // The table stores row + 1, with 0 for no predecessor: 7 means that row 6 must stand and will
    // be replaced, and 0 gives -1.
    const int replaces = w.StructureUpgradeFromAR[k] - 1;  // row, -1 for none
    if (replaces >= 0 && !stands(w, s, replaces))
        return refused(PurchaseReason::RequiredStructureMissing);
    if (k == kStructureBaseStation &&
        (stands(w, s, kStructureBattleStation) || stands(w, s, kStructureStarBase)))
        return refused(PurchaseReason::StationUpgraded);

    const int cost = scrap ? scr_ScrapPurchaseCost(w.StructureCostAR[k]) : w.StructureCostAR[k];
    // A reference, so the subtraction below changes the player's stored balance directly.
    int& purse = scrap ? w.PlayerScrapAR[p - 1] : w.PlayerCreditsAR[p - 1];
    // The last test. Everything after it writes, so a new refusal has to go above this point or a
    // refused order would already have been paid for.
    if (purse < cost) return refused(PurchaseReason::NotEnoughResources);
    purse -= cost;
    if (replaces >= 0) w.StarStructureAR(s, replaces) = false;
    w.StarStructureAR(s, k) = true;
    // The ledger entry is what the NPC limit above looks for during the rest of this turn. Human
    // purchases are entered as well, though the limit does not apply to them.
    w.StarStructurePurchaseTurnAR(s, k) = w.TurnNumber;
    w.StarStructurePurchaseOwnerAR(s, k) = p;
    return bought(c, 1, cost);
}

}  // namespace

uint32_t purchaseResultCode(PurchaseReason why) {
    return purchaseReasonEntry(why).code;
}

// The era rule relies on a case existing for each era up to kEraCount; an era without one would be
// priced at 0 and pass the credit test.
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

// A coroutine that keeps g by reference, so the game must outlive it. It may buy fewer ships than
// ordered and still succeed; the result carries the real count.
Resumable<PurchaseResolution> scr_ResolvePurchase(Game& g, double buyer, double star,
                                                  double quantity, double orderTurn,
                                                  double shipTypeId, double paymentMode) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    resetOutputs(c);
    // The ship type and payment mode are left out because their own tests below already refuse
    // values that are not numbers.
    if (!isNumber(buyer) || !isNumber(star) || !isNumber(quantity) || !isNumber(orderTurn))
        co_return refused(PurchaseReason::InvalidValues);
    if (!wholeIn(buyer, 1, std::min(w.PlayerCount, kMaxHumanPlayers)))
        co_return refused(PurchaseReason::InvalidPlayer);
    const int p = static_cast<int>(buyer);
    if (!playerOwnsAnyStar(g, p)) co_return refused(PurchaseReason::PlayerEliminated);
    if (!wholeIn(star, 1, w.StarCount)) co_return refused(PurchaseReason::UnknownStar);
    if (!wholeIn(quantity, 1, kMaxPurchaseQuantity))
        co_return refused(PurchaseReason::InvalidQuantity);
    if (orderTurn != w.TurnNumber) co_return refused(PurchaseReason::OtherTurn);
    const int s = static_cast<int>(star) - 1;
    if (w.StarOwnerAR[s] != p) co_return refused(PurchaseReason::StarNotYours);
    if (!stands(w, s, kStructureShipyard)) co_return refused(PurchaseReason::ShipyardRequired);
    // The upper limit of 1e9 keeps the cast within int. An id that is fractional or out of range
    // becomes -1 and is refused as an unavailable ship.
    const int row =
        wholeIn(shipTypeId, 1, 1e9) ? scr_ShipIndexFromID(g, static_cast<int>(shipTypeId)) : -1;
    // The row test must come first, since the others index with it. The ship's era has to equal
    // the buyer's current era, so designs of earlier eras cannot be bought either.
    if (row < 0 || w.ShipEraAR[row] != w.PlayerEraAR[p - 1] || scr_WorldShipCost(g, p, row) <= 0)
        co_return refused(PurchaseReason::ShipUnavailable);
    const bool human = playerIsHuman(g, p);
    const bool custom = w.HumanCustomEnabled && w.ShipModelAR[row] == "CS" && human;
    const int slot = humanCustomDesignSlot(p, w.ShipEraAR[row]);
    // Slot is looked up for every ship but matters only for a custom one, where a negative slot
    // must be caught before it is used as an index.
    if (custom && (slot < 0 || !w.HumanCustomDefinedAR[slot]))
        co_return refused(PurchaseReason::DesignFirst);
    if (paymentMode != kPayCredits && paymentMode != kPayScrap)
        co_return refused(PurchaseReason::InvalidPayment);

    const bool scrap = paymentMode == kPayScrap;
    // Credits use the unrounded cost so that rounding happens once for the whole order: three
    // ships at 5.6 cost 16.8, charged as 17, where rounding each ship would charge 18.
    const double price = scrap ? scr_ScrapPurchaseCost(scr_WorldShipCost(g, p, row))
                               : scr_WorldShipTrueCost(g, p, row);
    int& purse = scrap ? w.PlayerScrapAR[p - 1] : w.PlayerCreditsAR[p - 1];
    const double budget = purse;
    int count = 0;
    // Guards the division below against a price of 0; count then stays 0 and the order is refused.
    if (price > 0 && budget > 0) {
        // With 20 credits at 5.6 the quotient is about 3.57, so an order for 10 is cut to 3.
        // Taking the minimum with quantity also keeps the cast within int. The loop after it drops
        // ships while the rounded total is still above the budget.
        count = static_cast<int>(std::min(quantity, std::max(0.0, priceFloor(budget / price))));
        while (count > 0 && priceCeil(price * count) > budget) --count;
    }
    if (count < 1) co_return refused(PurchaseReason::NotEnoughResources);
    // Rounds the same product that the loop tested, so the payment cannot exceed the purse.
    const int paid = priceCeilInt(price * count);
    purse -= paid;

    // The star's total and its count per ship type must grow by the same amount to stay in step.
    w.StarUnitsAR[s] += count;
    w.StarShipCountAR(s, row) += count;
    w.StarUnitOwnerAR[s] = p;
    // Holds just one type per star, so the latest purchase overwrites it even when other types are
    // stationed there.
    w.StarShipTypeIDAR[s] = w.ShipTypeIDAR[row];
    // The design is marked as locked once at least one ship of it has been paid for.
    if (custom) w.HumanCustomLockedAR[slot] = true;
    co_return bought(c, count, paid);
}

PurchaseResolution scr_ResolveStructurePurchase(Game& g, double buyer, double star,
                                                double structureIndex, double orderTurn) {
    return structurePurchase(g, buyer, star, structureIndex, orderTurn, false);
}

PurchaseResolution scr_ResolveStructurePurchaseScrap(Game& g, double buyer, double star,
                                                     double structureIndex, double orderTurn) {
    return structurePurchase(g, buyer, star, structureIndex, orderTurn, true);
}

// With apply false the stored era does not move, so a second call for the same era would pass the
// tests and charge again; the caller has to raise the era itself.
PurchaseResolution scr_ResolveEraPurchase(Game& g, double buyer, double era, double orderTurn,
                                          bool apply) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    resetOutputs(c);
    if (!isNumber(buyer) || !isNumber(era) || !isNumber(orderTurn))
        return refused(PurchaseReason::InvalidEraValues);
    if (!wholeIn(buyer, 1, std::min(w.PlayerCount, kMaxHumanPlayers)))
        return refused(PurchaseReason::InvalidEraPlayer);
    const int p = static_cast<int>(buyer);
    if (!playerOwnsAnyStar(g, p)) return refused(PurchaseReason::PlayerEliminated);
    if (orderTurn != w.TurnNumber) return refused(PurchaseReason::OtherTurn);
    if (!wholeIn(era, 2, kEraCount)) return refused(PurchaseReason::InvalidTargetEra);
    const int target = static_cast<int>(era);
    // Eras cannot be skipped or bought twice: a player in era 2 can buy only era 3.
    if (target != w.PlayerEraAR[p - 1] + 1) return refused(PurchaseReason::EraUnavailable);
    const int price = eraPurchasePrice(target);
    if (w.PlayerCreditsAR[p - 1] < price) return refused(PurchaseReason::NotEnoughResources);
    w.PlayerCreditsAR[p - 1] -= price;
    if (apply) w.PlayerEraAR[p - 1] = target;
    return bought(c, 1, price);
}
