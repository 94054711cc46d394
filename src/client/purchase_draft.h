// Purchase drafting in the drawer (ships, structures, the next era, the era's custom design)
// and the ship statistics and prices the client shows, custom designs included.
#pragma once

struct Game;

void clientPurchaseUnit(Game& g);
void clientCyclePurchaseCategory(Game& g);
void clientTogglePurchasePayment(Game& g);
// "ChoosePurchaseShip" is a step of +1; "AdjustPurchaseShip" carries its own step.
void clientAdjustPurchaseShip(Game& g, double shipTypeId, double step);
void clientCommitPurchaseShip(Game& g, double shipTypeId);
void clientChoosePurchaseStructure(Game& g, double structureRowPlusOne);
void clientPurchaseEra(Game& g);
void clientSubmitShipDesign(Game& g);

// Whether the structure row may be queued at the star index.
bool scr_ClientCanPurchaseStructure(Game& g, int starIndex, int structureRow);
// The n-th ship or structure as the drawer lists it; true when one was chosen.
bool scr_PurchaseShipShortcut(Game& g, int choice);
bool scr_PurchaseStructureShortcut(Game& g, int choice);

// The number shown for a player's ships of a ship row (stat 0 movement ... 4 cards).
int scr_ClientShipStat(const Game& g, int playerId, int shipRow, int stat);
// Whether the local player may buy the custom ship of the era.
bool scr_ClientCustomDesignAvailable(Game& g, int era);
// The price to show for a ship row; 0 for unknown.
int scr_ClientCustomPublishedCost(const Game& g, int shipRow);
