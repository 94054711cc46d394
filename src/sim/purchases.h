// Purchases and eras: PurchaseCode, ships bought with credits or scrap, structures with their
// upgrade chains and the structure purchase ledger, and the next era.
#pragma once
#include <cstdint>
#include <string>

#include "core/resumable.h"

struct Game;

// PurchaseCode: field 3 of an order row whose destination is 0.
struct PurchaseCode {
    static constexpr int ShipFirst = 1;  // ship type id
    static constexpr int ShipLast = 22;
    static constexpr int EraFirst = 1002;  // era = code - 1000
    static constexpr int EraLast = 1005;
    static constexpr int StructureFirst = 2001;  // structure index = code - 2001
    static constexpr int StructureLast = 2009;
    static constexpr int DesignFirst = 3001;  // custom design for era code - 3000
    static constexpr int DesignLast = 3005;
};

// Payment mode, order field 22.
inline constexpr int kPayCredits = 0;
inline constexpr int kPayScrap = 1;

// Structure rows the purchase rules name.
inline constexpr int kStructureShipyard = 0;
inline constexpr int kStructureListeningPost = 4;
inline constexpr int kStructureScienceStation = 5;
inline constexpr int kStructureBaseStation = 6;
inline constexpr int kStructureBattleStation = 7;
inline constexpr int kStructureStarBase = 8;

// Credits an era costs (50, 90, 120, 150 for eras 2 to 5); 0 for any other era.
int eraPurchasePrice(int era);

// Why a purchase was refused: the one source of both its text and its result code.
enum class PurchaseReason {
    None,  // bought
    InvalidValues,
    InvalidPlayer,
    PlayerEliminated,
    UnknownStar,
    InvalidQuantity,
    OtherTurn,
    StarNotYours,
    ShipyardRequired,
    ShipUnavailable,
    DesignFirst,
    InvalidPayment,
    NotEnoughResources,
    InvalidStructure,
    StructureExists,
    NPCStructureLimit,
    ListeningPostUpgraded,
    RequiredStructureMissing,
    StationUpgraded,
    InvalidEraValues,
    InvalidEraPlayer,
    InvalidTargetEra,
    EraUnavailable,
};

// What one purchase rule did; the same figures land in ResolvedPurchaseQuantity and
// ResolvedPurchaseCost.
struct PurchaseResolution {
    PurchaseReason why = PurchaseReason::None;
    std::string reason;  // the text of `why`, empty on success
    int quantity = 0;    // items bought
    int cost = 0;        // paid, in the resource used

    // A job whose root is the purchase reports the reason text.
    WorkValue workValue() const { return reason; }
};

// The result code of a purchase row (18 when bought).
uint32_t purchaseResultCode(PurchaseReason why);

// Ships of one type at a star with a Shipyard; buys as many of the ordered quantity as the
// budget pays for.
Resumable<PurchaseResolution> scr_ResolvePurchase(Game& g, double buyer, double star,
                                                  double quantity, double orderTurn,
                                                  double shipTypeId,
                                                  double paymentMode = kPayCredits);

// A structure at an owned star, paid in credits or (the scrap form) four times its cost in scrap.
PurchaseResolution scr_ResolveStructurePurchase(Game& g, double buyer, double star,
                                                double structureIndex, double orderTurn);
PurchaseResolution scr_ResolveStructurePurchaseScrap(Game& g, double buyer, double star,
                                                     double structureIndex, double orderTurn);

// The next era; with apply false the credits are taken and the era is left to the caller.
PurchaseResolution scr_ResolveEraPurchase(Game& g, double buyer, double era, double orderTurn,
                                          bool apply = true);
