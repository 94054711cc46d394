/*
 * Hands out one constant table of the shipyard's and purchase drawer's functions, built on the
 * first call and returned by reference to every caller.
 */
#include "screens/reader/reader_slots.h"

#include "screens/ingame/purchase_drawer.h"
#include "screens/shipyard/shipyard.h"

const ReaderKindSlots& readerKindSlots() {
    static const ReaderKindSlots slots{.shipyardInput = scr_ShipyardInput,
                                       .shipyardDraw = scr_DrawShipyard,
                                       .purchaseEraButton = scr_PurchaseDrawerEraButton,
                                       .shipyardRelease = scr_ShipyardReleaseScene};
    return slots;
}
