/*
 * Routes a command verb to the drafting function that carries it out. The name is matched down an
 * if-chain, and a match returns true even when the called function refuses the request, so true
 * means the verb was known, not that anything changed. A verb unmatched here goes on to the orders
 * report, whose answer becomes the result.
 */
#include "client/draft_verbs.h"

#include "client/order_queue.h"
#include "client/orders_report.h"
#include "client/purchase_draft.h"
#include "client/star_selection.h"
#include "game.h"

bool clientDraftVerb(Game& g, std::string_view verb, double x, double y) {
    if (verb == "BeginMove" || verb == "BeginCombat") {
        clientBeginMove(g, verb == "BeginCombat");
    } else if (verb == "ChooseMoveShip") {
        clientChooseMoveShip(g, x);
    } else if (verb == "AdjustMoveQuantity") {
        clientAdjustMoveQuantity(g, x);
    } else if (verb == "SetMoveQuantityAll") {
        clientSetMoveQuantityAll(g);
    } else if (verb == "ConfirmMoveFleet") {
        clientConfirmMoveFleet(g);
    } else if (verb == "CancelDraft") {
        clientCancelDraft(g);
    } else if (verb == "PurchaseUnit") {
        clientPurchaseUnit(g);
    } else if (verb == "CyclePurchaseCategory") {
        clientCyclePurchaseCategory(g);
    } else if (verb == "TogglePurchasePayment") {
        clientTogglePurchasePayment(g);
    } else if (verb == "ChoosePurchaseShip") {
        // Picking a ship shares the adjust path with a fixed step of 1, so y is ignored here.
        clientAdjustPurchaseShip(g, x, 1);
    } else if (verb == "AdjustPurchaseShip") {
        clientAdjustPurchaseShip(g, x, y);
    } else if (verb == "CommitPurchaseShip") {
        clientCommitPurchaseShip(g, x);
    } else if (verb == "ChoosePurchaseStructure") {
        clientChoosePurchaseStructure(g, x);
    } else if (verb == "PurchaseEra") {
        clientPurchaseEra(g);
    } else if (verb == "SubmitShipDesign") {
        clientSubmitShipDesign(g);
    } else if (verb == "SelectStar") {
        scr_SelectStar(g, x, y);
    } else if (verb == "BeginManualRoute") {
        scr_BeginManualRoute(g);
    } else if (verb == "CommitManualRoute") {
        clientCommitManualRoute(g);
    } else {
        // Passes on x but not y; false means the orders report does not know the verb either.
        return clientOrdersReportVerb(g, verb, x);
    }
    return true;
}
