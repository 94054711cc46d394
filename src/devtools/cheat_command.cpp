/*
 * Carries out the cheat menu's actions on the client's state, and routes the two that grant
 * something either to the host as a network message or, on the host's own machine, straight to
 * scr_ApplyPlayerCheat. devtoolsVerbCommand turns a dispatcher verb into an action name and hands
 * it to scr_CheatCommand or to the scenario submenu. Inside scr_CheatCommand the checks run in a
 * fixed order: session phase and local player, open menu, then network mode.
 */
#include "devtools/cheat_command.h"

#include "client/client_panels.h"
#include "client/connection_crossings.h"
#include "devtools/test_scenarios.h"
#include "game.h"
#include "host/host_messages.h"
#include "host/server_work.h"
#include "net/network_transport.h"
#include "text/text.h"

namespace {

void status(Game& g, std::string_view key) {
    g.ClientController.OrderStatus = scr_Text(g, key);
}

void closeSubmenu(obj_ClientController& c) {
    clientPanelClose(c, ClientPanel::TestScenarioMenu);
    c.TestScenarioChoice = -1;
}

// True means the request was handed to the network, not that the host granted it. The campaign id
// travels as two 32-bit halves ahead of the code, so the receiver has to read them in this order.
bool sendRequest(Game& g, unsigned code) {
    const obj_ClientController& c = g.ClientController;
    ByteBuffer m = scr_NetworkPacket(g, kMessageCheatRequest);
    m.writeU32(c.CampaignIDHigh);
    m.writeU32(c.CampaignIDLow);
    m.writeU32(code);
    (void)scr_NetworkSend(g, g.ServerController.ClientSocket, m);
    return true;
}

}  // namespace

bool scr_CheatCommand(Game& g, std::string_view action) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    // Close stands ahead of the checks, so the menu can still be shut once the session phase or
    // the local player no longer passes them.
    if (action == "Close") {
        c.CheatMenuOpen = false;
        closeSubmenu(c);
        return true;
    }
    if (c.SessionPhase != 1 || c.LocalPlayerID <= 0) return false;
    if (action == "Toggle") {
        c.CheatMenuOpen = !c.CheatMenuOpen;
        closeSubmenu(c);
        return true;
    }
    if (!c.CheatMenuOpen) return false;
    if (action == "Paths") {
        c.CheatPathsVisible = !c.CheatPathsVisible;
        if (c.CheatPathsVisible) (void)scr_RebuildConnectionCrossings(g);
        return true;
    }
    const unsigned code = action == "Resources"   ? kCheatResources
                          : action == "MapReveal" ? kCheatMapReveal
                                                  : 0;
    if (code == 0) return false;
    if (s.NetworkMode == 2 && s.ClientSocket >= 0) return sendRequest(g, code);
    // A mode 2 client whose socket is negative falls through to here as well.
    if (s.NetworkMode != 1) {
        status(g, "Connect to the host to use cheats.");
        return false;
    }
    // Player ids count from 1 and slots from 0, so player 1 matches slot 0.
    if (c.LocalPlayerID - 1 != s.HostPlayerSlot) return false;
    // The world belongs to the job running on it until the job ends.
    if (scr_ServerWorldBusy(g)) {
        status(g, "The host is busy. Try again in a moment.");
        return false;
    }
    if (!scr_ApplyPlayerCheat(g, c.LocalPlayerID, code)) return false;
    status(g, code == kCheatResources ? "Added 5000 resources."
                                      : "Complete galaxy knowledge and GM intel enabled.");
    return true;
}

// True means the verb was recognised, even when the action behind it was refused.
bool devtoolsVerbCommand(Game& g, const std::string& verb, double value) {
    struct Row {
        std::string_view verb, action;
    };
    static constexpr Row kCheatVerbs[] = {{"ToggleCheats", "Toggle"},
                                          {"CloseCheats", "Close"},
                                          {"CheatResources", "Resources"},
                                          {"CheatMapReveal", "MapReveal"},
                                          {"CheatPaths", "Paths"}};
    for (const Row& r : kCheatVerbs) {
        if (verb != r.verb) continue;
        (void)scr_CheatCommand(g, r.action);
        return true;
    }
    static constexpr Row kScenarioVerbs[] = {{"CheatScenarios", "Open"},
                                             {"ChooseTestScenario", "Choose"},
                                             {"LoadTestScenario", "Load"},
                                             {"TestScenarioBack", "Back"}};
    for (const Row& r : kScenarioVerbs) {
        // A value of 1.0 gives choice 1, while 1.5, 3 or a negative gives -1.
        if (verb != r.verb) continue;
        // Only a whole scenario number is a choice.
        const int choice = value >= 0 && value <= 2 && value == int(value) ? int(value) : -1;
        (void)scr_TestScenarioCommand(g, r.action, choice);
        return true;
    }
    return false;
}
