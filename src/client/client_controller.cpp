#include "client/client_controller.h"

#include "game.h"
#include "sim/rule_tables.h"
#include "text/text.h"

void scr_ClientControllerCreate(Game& g) {
    // The seams survive: the layers above register them once, not per creation.
    ClientSeams seams = std::move(g.ClientController.Seams);
    g.ClientController = obj_ClientController{};
    g.ClientController.Seams = std::move(seams);
    scr_InitShipLibrary(g, g.ClientController);
    scr_InitStructureLibrary(g, g.ClientController);
    g.ClientController.OrderStatus = scr_Text(g, "Choose Host, Join, or Test.");
}
