/*
 * Decides which one main panel a frame shows and calls its draw function. The choice is made
 * afresh on each call from the flags in the frame's client, server and view state, so nothing here
 * remembers the previous panel. The table holds condition and draw function side by side; choosing
 * walks it from the top, and drawing goes through the same choice, so the returned name matches
 * what was picked even if nothing was drawn.
 */
#include "screens/panel_chain.h"

#include "game.h"
#include "screens/dialogs/cheat_menu.h"
#include "screens/dialogs/sign_in_dialog.h"
#include "screens/dialogs/text_entry.h"
#include "screens/directory/destination.h"
#include "screens/directory/directory_client.h"
#include "screens/gui_frame.h"
#include "screens/ingame/build_fleet.h"
#include "screens/ingame/choose_destination.h"
#include "screens/ingame/dedicated_host_view.h"
#include "screens/ingame/plan_your_turn.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/session/campaign_chooser.h"
#include "screens/session/host_setup.h"
#include "screens/session/join_mode.h"
#include "screens/session/main_menu.h"
#include "screens/session/test_tools.h"

namespace {

const obj_ClientController& client(const GuiFrame& f) {
    return f.g.ClientController;
}

const obj_ServerController& server(const GuiFrame& f) {
    return f.g.ServerController;
}

bool textEntryShows(const GuiFrame& f) {
    return client(f).TextEntryOpen;
}

// Zero and negative ids both count as having no seat; player ids start at 1.
bool noSeat(const GuiFrame& f) {
    return client(f).LocalPlayerID <= 0;
}

}  // namespace

// Every panel here is drawn by its own screen; until that screen exists its row keeps its
// place and its condition with no draw function, so the chain already picks the right panel.
const std::array<PanelChainRow, kPanelChainRows>& panelChain() {
    // Order is part of the rules: several conditions overlap, and a narrow one must stand above
    // the broader one it overlaps. The lambdas capture nothing, which lets them convert to plain
    // function pointers. Keep kPanelChainRows equal to the number of rows: too many do not
    // compile, while too few leave trailing rows with a null `when` that the walk would call.
    static const std::array<PanelChainRow, kPanelChainRows> rows{{
        {"LargeEntryPanel",
         [](const GuiFrame& f) {
             // Must precede the sign-in and text entry rows, since their conditions also hold
             // whenever this one does. At any MenuSize other than 2 the same flags fall through to
             // those rows.
             return f.v.MenuSize == 2 && (client(f).AccountLoginOpen || textEntryShows(f));
         },
         scr_DrawLargeEntryPanel},
        {"AccountSignIn", [](const GuiFrame& f) { return client(f).AccountLoginOpen; }, signInDraw},
        {"TextEntry", textEntryShows, textEntryDraw},
        {"ConnectionDiagnostics",
         [](const GuiFrame& f) {
             return f.g.global.TestToolsAvailable && server(f).NetworkDiagnosticsOpen;
         },
         diagnosticsDraw},
        {"TestTools",
         [](const GuiFrame& f) { return f.g.global.TestToolsAvailable && server(f).TestToolsOpen; },
         testToolsDraw},
        {"ChooseServer", [](const GuiFrame& f) { return server(f).DirectoryDestinationOpen; },
         directoryDestinationDraw},
        {"DirectoryClient",
         [](const GuiFrame& f) {
             // While the lobby layout is active an active directory client does not claim the
             // panel, and the walk goes on to the rows below.
             return server(f).DirectoryClientActive && !f.v.LobbyLayoutActive;
         },
         directoryClientDraw},
        {"JoinMode", [](const GuiFrame& f) { return server(f).JoinModeSelectOpen; }, joinModeDraw},
        {"HostConnectionSetup", [](const GuiFrame& f) { return server(f).HostConnectionSetupOpen; },
         hostSetupDraw},
        {"HostAction", [](const GuiFrame& f) { return server(f).HostActionSelectOpen; },
         hostActionDraw},
        {"TestScenarios",
         [](const GuiFrame& f) {
             // Needs both flags, so it stands above the cheats row, which tests CheatMenuOpen
             // alone and would otherwise hide it.
             return client(f).CheatMenuOpen && client(f).TestScenarioMenuOpen;
         },
         testScenarioDraw},
        {"Cheats", [](const GuiFrame& f) { return client(f).CheatMenuOpen; }, cheatMenuDraw},
        {"CampaignChooser", [](const GuiFrame& f) { return server(f).CampaignSelectOpen; },
         campaignChooserDraw},
        {"Connecting",
         [](const GuiFrame& f) {
             // Stands above the lobby row, which would also match a client in phase 0 that is
             // still waiting for its seat.
             return f.v.TitleHierarchySurface && server(f).NetworkMode == 2 && noSeat(f);
         },
         connectingDraw},
        {"MainMenu",
         [](const GuiFrame& f) {
             // A narrower case of the lobby row below: phase 0 with network mode 0 and no seat.
             // With a seat, say LocalPlayerID 1, the same phase reaches the lobby instead.
             return server(f).NetworkMode == 0 && client(f).SessionPhase == 0 && noSeat(f);
         },
         mainMenuDraw},
        {"DirectoryHostView", [](const GuiFrame& f) { return server(f).DirectoryHostActive; },
         directoryHostViewDraw},
        {"Lobby", [](const GuiFrame& f) { return client(f).SessionPhase == 0; }, lobbyDraw},
        {"BuildFleet", [](const GuiFrame& f) { return client(f).MoveShipMenuOpen; },
         buildFleetDraw},
        {"ChooseDestination", [](const GuiFrame& f) { return client(f).ChoosingTarget; },
         chooseDestinationDraw},
        // Nothing by design: the purchase drawer is the reader panel, drawn later.
        {"PurchaseDrawer", [](const GuiFrame& f) { return client(f).PurchaseMenuOpen; }, nullptr},
        {"TurnLog",
         [](const GuiFrame& f) { return client(f).TurnLogOpen && client(f).ResultCount > 0; },
         nullptr},
        {"TurnLogWithoutResults", [](const GuiFrame& f) { return client(f).TurnLogOpen; }, nullptr},
        {"DedicatedHostView",
         [](const GuiFrame& f) {
             // Slot 0 is a real slot, so only a negative one selects this view. The lobby row has
             // already taken phase 0 by this point.
             return server(f).NetworkMode == 1 && server(f).HostPlayerSlot < 0;
         },
         dedicatedHostViewDraw},
        {"PlanYourTurn", [](const GuiFrame&) { return true; }, planYourTurnDraw},
    }};
    return rows;
}

const PanelChainRow& panelChainChoose(const GuiFrame& f) {
    const auto& rows = panelChain();
    for (const PanelChainRow& r : rows)
        if (r.when(f)) return r;
    // Reached only if no condition held; the last row's condition is constantly true, so this
    // mainly gives the function a return on every path.
    return rows.back();
}

std::string_view panelChainDraw(const GuiFrame& f) {
    const PanelChainRow& r = panelChainChoose(f);
    // A row without a draw function still wins the chain: no lower panel is drawn in its place,
    // and its name is returned.
    if (r.draw != nullptr) r.draw(f);
    return r.name;
}
