#include "client/client_controller.h"

#include "client/campaign_cache.h"
#include "game.h"
#include "sim/rule_tables.h"
#include "text/text.h"

void scr_ClientControllerCreate(Game& g) {
    // The seams and the screen revision survive: the wiring sets the seams once, and the
    // revision only ever moves forward.
    (void)clientStoreHeldCache(g);
    ClientSeams seams = std::move(g.ClientController.Seams);
    const StateVersion revision = g.ClientController.ScreenRevision;
    g.ClientController = obj_ClientController{};
    g.ClientController.Seams = std::move(seams);
    g.ClientController.ScreenRevision = revision;
    g.ClientController.ScreenRevision.bump();
    scr_InitShipLibrary(g, g.ClientController);
    scr_InitStructureLibrary(g, g.ClientController);
    g.ClientController.OrderStatus = scr_Text(g, "Choose Host, Join, or Test.");
}
