// NPC purchase rules: affordability and payment at what resolution charges, structure planning
// and its defence gain, and the order rows kept free for purchases.
#pragma once
#include "core/resumable.h"

struct Game;

// What one unit costs the seat as the round's resolution charges it: credits per unit (a
// purchase of n units pays priceCeil(n x credits) once, so the value may be fractional) and
// scrap per unit (4 x the published cost).
struct NPCPurchasePrice {
    double credits = 0;
    int scrap = 0;
};

// A ship of row `shipRow` for the view's seat: its true cost (the cloaking surcharge included)
// in credits, four times its published cost in scrap; 0 and 0 when the type has no published
// cost for the seat.
NPCPurchasePrice npcShipPurchasePrice(const Game& g, int shipRow);
// A structure row: its cost in credits, four times that in scrap; 0 and 0 outside the table.
NPCPurchasePrice npcStructurePurchasePrice(const Game& g, int structureRow);

// True when the price is above 0 and the credits pay one unit, or NPCPlannedScrap does.
bool scr_NPCCanAfford(const Game& g, const NPCPurchasePrice& price, int credits);

// Pays for up to `units` (rounded down, held in 0 to 10000): wholly in scrap when
// NPCPlannedScrap covers one unit, else in credits, buying exactly what resolution would.
// Returns the credits left; sets NPCPurchaseQuantity and NPCPurchasePaymentMode (0 credits,
// 1 scrap) and lowers NPCPlannedScrap by the scrap spent.
int scr_NPCPayPurchase(Game& g, const NPCPurchasePrice& price, double units, int credits);

// True when the seat may plan structure row `structureRow` at star index `star` now with the
// credits given: own star, affordable, not standing or planned, one combat structure per star
// and round away from home, upgrade chains, station neighbours and Science Station coverage.
bool scr_NPCCanPlanStructure(Game& g, int star, int structureRow, int credits);

// Records the structure as planned at the star (its prerequisite no longer counts as planned)
// and adds its defence gain to the star's friendly defence, recomputing the gap. False, with
// nothing changed, for a star or row outside the view.
bool scr_NPCProjectStructure(Game& g, int star, int structureRow);

// CARD x defence of the structure, less that of its prerequisite for an upgrade; 0 outside
// the table.
int scr_NPCStructureDefenseGain(const Game& g, int structureRow);

// The order rows to keep for purchases with the credits given and NPCPlannedScrap, 0 to 256.
Resumable<int> scr_NPCPurchaseReserveRows(Game& g, int credits);

// The plan's structure state at the start of a plan: every structure standing or under
// construction at the seat's stars, and the stars with a combat structure under construction.
void npcPlanStructuresBegin(Game& g);
