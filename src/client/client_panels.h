// The client's panel flags (turn log, combat detail, fleet and purchase menus, colour menu,
// test scenarios, final report, galaxy help): each opens and closes only through these, so one
// file writes them.
#pragma once

struct obj_ClientController;
struct GalaxyHelpPanel;

enum class ClientPanel {
    TurnLog,
    LogDetail,
    MoveShipMenu,
    PurchaseMenu,
    ColorSelect,
    TestScenarioMenu,
    VictoryReport,
};

void clientPanelSet(obj_ClientController& c, ClientPanel which, bool open);
inline void clientPanelOpen(obj_ClientController& c, ClientPanel which) {
    clientPanelSet(c, which, true);
}
inline void clientPanelClose(obj_ClientController& c, ClientPanel which) {
    clientPanelSet(c, which, false);
}
void galaxyHelpSet(GalaxyHelpPanel& h, bool open);
