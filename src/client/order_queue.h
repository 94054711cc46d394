// The order queue of the seat's round (append, replace, remove, its limit) and the build-fleet
// half of move drafting: the fleet's source, ship types and counts, and its confirmation.
#pragma once
#include <string_view>

#include "sim/order_row.h"

struct Game;
struct obj_ClientController;

// Appends a row with route choice 0; false, nothing changed, when the queue is full.
bool clientQueueAppend(obj_ClientController& c, const OrderRow& row);
// Rewrites a queued row in place with route choice 0.
void clientQueueReplace(obj_ClientController& c, int index, const OrderRow& row);
// Removes a queued row; later rows and their route choices move down one place.
void clientQueueRemove(obj_ClientController& c, int index);
// True for a row index below PendingCount.
bool clientRowQueued(const obj_ClientController& c, int index);
// The queue category of a row: 0 combat, 1 movement, 2 purchase.
int clientOrderCategory(const OrderRow& row);

// Ends target choice and the manual route with it.
void clientEndTargetChoice(obj_ClientController& c);
// Ships of a ship row at a star id as the mirror shows them (0 out of range).
int clientShipsAt(const obj_ClientController& c, int starId, int shipRow);

// "BeginMove" (combat false) and "BeginCombat" (combat true).
void clientBeginMove(Game& g, bool combat);
void clientChooseMoveShip(Game& g, double shipTypeId);
void clientAdjustMoveQuantity(Game& g, double step);
void clientSetMoveQuantityAll(Game& g);
void clientConfirmMoveFleet(Game& g);
void clientCancelDraft(Game& g);
// The n-th ship type held at the fleet's source (1 to 9); true when one was chosen.
bool scr_MoveShipShortcut(Game& g, int choice);
