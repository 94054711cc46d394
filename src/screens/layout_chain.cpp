/*
 * Settles which one screen builds its buttons in a layout pass. An ordered table pairs each
 * screen's condition on the game state with its layout function; the pick walks it from the top
 * and returns the index of the first row whose condition holds, and the span lets a caller read
 * that row. Several conditions can hold at once, so the order of the rows decides which screen
 * wins.
 */
#include "screens/layout_chain.h"

#include <array>

#include "game.h"
#include "screens/dialogs/cheat_menu.h"
#include "screens/dialogs/sign_in_dialog.h"
#include "screens/dialogs/text_entry.h"
#include "screens/directory/destination.h"
#include "screens/directory/directory_client.h"
#include "screens/ingame/build_fleet.h"
#include "screens/ingame/choose_destination.h"
#include "screens/ingame/dedicated_host_view.h"
#include "screens/ingame/plan_your_turn.h"
#include "screens/ingame/purchase_drawer.h"
#include "screens/ingame/turn_log.h"
#include "screens/lobby/lobby_layout.h"
#include "screens/session/campaign_chooser.h"
#include "screens/session/host_setup.h"
#include "screens/session/join_mode.h"
#include "screens/session/main_menu.h"
#include "screens/session/test_tools.h"

namespace {

const obj_ServerController& server(const Game& g) {
    return g.ServerController;
}
const obj_ClientController& client(const Game& g) {
    return g.ClientController;
}

bool textEntryShows(const Game& g) {
    return client(g).TextEntryOpen;
}

// The development tools show only while their switch is on, whatever flag is left set.
bool testToolsShow(const Game& g, bool open) {
    return g.global.TestToolsAvailable && open;
}

// A row hides those below it: with AccountLoginOpen and CheatMenuOpen both set, row 0 wins and the
// cheat menu gets no buttons. The lobby row takes SessionPhase 0, so the rows after it are asked
// just in other phases. The size must match the rows: with fewer than 19, the rest would have a
// null condition that the pick calls.
const std::array<LayoutChainRow, 19> kChain{{
    {"SignInDialog", [](const Game& g) { return client(g).AccountLoginOpen; }, signInLayout},
    {"TextEntry", textEntryShows, textEntryLayout},
    {"CheatMenu", [](const Game& g) { return client(g).CheatMenuOpen; }, cheatMenuLayout},
    {"ConnectionDiagnostics",
     [](const Game& g) { return testToolsShow(g, server(g).NetworkDiagnosticsOpen); },
     diagnosticsLayout},
    {"TestTools", [](const Game& g) { return testToolsShow(g, server(g).TestToolsOpen); },
     testToolsLayout},
    {"DirectoryDestination", [](const Game& g) { return server(g).DirectoryDestinationOpen; },
     directoryDestinationLayout},
    {"DirectoryClient", [](const Game& g) { return server(g).DirectoryClientActive; },
     directoryClientLayout},
    {"JoinMode", [](const Game& g) { return server(g).JoinModeSelectOpen; }, joinModeLayout},
    {"HostConnectionSetup", [](const Game& g) { return server(g).HostConnectionSetupOpen; },
     hostSetupLayout},
    {"HostAction", [](const Game& g) { return server(g).HostActionSelectOpen; }, hostActionLayout},
    {"CampaignChooser", [](const Game& g) { return server(g).CampaignSelectOpen; },
     campaignChooserLayout},
    {"DirectoryHost", [](const Game& g) { return server(g).DirectoryHostActive; },
     directoryHostLayout},
    {"Lobby", [](const Game& g) { return client(g).SessionPhase == 0; }, lobbyLayout},
    {"SeatlessHost",
     [](const Game& g) { return server(g).NetworkMode == 1 && server(g).HostPlayerSlot < 0; },
     seatlessHostLayout},
    {"MoveShipMenu", [](const Game& g) { return client(g).MoveShipMenuOpen; }, buildFleetLayout},
    {"ChoosingTarget", [](const Game& g) { return client(g).ChoosingTarget; },
     chooseDestinationLayout},
    {"PurchaseDrawer", [](const Game& g) { return g.UIController.DrawerVisible; },
     purchaseDrawerLayout},
    {"TurnLog", [](const Game& g) { return client(g).TurnLogOpen; }, turnLogLayout},
    {"MainMapActions", [](const Game&) { return true; }, mainMapActionsLayout},
}};

}  // namespace

// The table is static, so the span stays valid for the whole run, and an index from
// layoutChainPick fits it directly.
std::span<const LayoutChainRow> layoutChain() {
    return kChain;
}

int layoutChainPick(const Game& g) {
    for (size_t i = 0; i < kChain.size(); ++i)
        if (kChain[i].shows(g)) return static_cast<int>(i);
    // The constant true of the last row ends the loop before this. The value is that row's own
    // index, 18, so the result can index the chain without a check.
    return static_cast<int>(kChain.size()) - 1;
}
