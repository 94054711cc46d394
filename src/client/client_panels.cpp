// The client's panel flags' open and close.
#include "client/client_panels.h"

#include "client/client_controller.h"
#include "client/galaxy_help_state.h"

namespace {
// Hands back a reference into the controller, so the assignment in clientPanelSet writes the field
// itself. A panel added to the enum needs its own case here, or its calls would land on
// VictoryReportOpen.
bool& flag(obj_ClientController& c, ClientPanel which) {
    switch (which) {
        case ClientPanel::TurnLog:
            return c.TurnLogOpen;
        case ClientPanel::LogDetail:
            return c.LogDetailOpen;
        case ClientPanel::MoveShipMenu:
            return c.MoveShipMenuOpen;
        case ClientPanel::PurchaseMenu:
            return c.PurchaseMenuOpen;
        case ClientPanel::ColorSelect:
            return c.ColorSelectOpen;
        case ClientPanel::TestScenarioMenu:
            return c.TestScenarioMenuOpen;
        case ClientPanel::VictoryReport:
            break;
    }
    // The VictoryReport case breaks out to this return, which also gives the function a value at
    // its end.
    return c.VictoryReportOpen;
}
}  // namespace

void clientPanelSet(obj_ClientController& c, ClientPanel which, bool open) {
    flag(c, which) = open;
}

void galaxyHelpSet(GalaxyHelpPanel& h, bool open) {
    h.GalaxyOptionsHelpOpen = open;
}
