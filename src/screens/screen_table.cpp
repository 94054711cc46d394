#include "screens/screen_table.h"

#include <array>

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
#include "screens/ingame/purchase_drawer.h"
#include "screens/ingame/turn_log.h"
#include "screens/lobby/colour_menu.h"
#include "screens/lobby/lobby_layout.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/reader/reader_input.h"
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

// The development tools show only while their switch is on, whatever flag is left set.
bool testToolsShow(const Game& g, bool open) {
    return g.global.TestToolsAvailable && open;
}

bool noSeat(const Game& g) {
    return client(g).LocalPlayerID <= 0;
}

// With large menus both entry dialogs draw the one large entry panel.
void signInPanel(const GuiFrame& f) {
    if (f.v.MenuSize == 2)
        scr_DrawLargeEntryPanel(f);
    else
        signInDraw(f);
}
void textEntryPanel(const GuiFrame& f) {
    if (f.v.MenuSize == 2)
        scr_DrawLargeEntryPanel(f);
    else
        textEntryDraw(f);
}
void cheatMenuPanel(const GuiFrame& f) {
    if (f.g.ClientController.TestScenarioMenuOpen)
        testScenarioDraw(f);
    else
        cheatMenuDraw(f);
}
// A directory lobby whose snapshot arrived is drawn as the full-window lobby.
void directoryClientPanel(const GuiFrame& f) {
    if (f.v.LobbyLayoutActive)
        lobbyDraw(f);
    else
        directoryClientDraw(f);
}

// Reader kinds: 1 star inventory, 2 help, 3, 4 and 10 its tabs, 5 purchase drawer, 6 combat
// detail, 7 current orders report, 8 quick menu, 9 turn log, 11 shipyard, 12 withdraw control.
constexpr int kDrawerKinds[] = {5, 11};
constexpr int kTurnLogKinds[] = {9, 6};
constexpr int kMapKinds[] = {1, 3, 4, 7, 8, 10, 12};

// What each screen asks, by row.
bool signInShows(const Game& g) {
    return client(g).AccountLoginOpen;
}
bool cheatMenuShows(const Game& g) {
    return client(g).CheatMenuOpen;
}
bool diagnosticsShows(const Game& g) {
    return testToolsShow(g, server(g).NetworkDiagnosticsOpen);
}
bool testToolsShows(const Game& g) {
    return testToolsShow(g, server(g).TestToolsOpen);
}
bool destinationShows(const Game& g) {
    return server(g).DirectoryDestinationOpen;
}
bool directoryClientShows(const Game& g) {
    return server(g).DirectoryClientActive;
}
bool joinModeShows(const Game& g) {
    return server(g).JoinModeSelectOpen;
}
bool hostSetupShows(const Game& g) {
    return server(g).HostConnectionSetupOpen;
}
bool hostActionShows(const Game& g) {
    return server(g).HostActionSelectOpen;
}
bool campaignChooserShows(const Game& g) {
    return server(g).CampaignSelectOpen;
}
bool directoryHostShows(const Game& g) {
    return server(g).DirectoryHostActive;
}
bool connectingShows(const Game& g) {
    return g.global.StartupTitleHierarchyActive && server(g).NetworkMode == 2 && noSeat(g);
}
bool mainMenuShows(const Game& g) {
    return server(g).NetworkMode == 0 && client(g).SessionPhase == 0 && noSeat(g);
}
bool lobbyShows(const Game& g) {
    return client(g).SessionPhase == 0;
}
bool buildFleetShows(const Game& g) {
    return client(g).MoveShipMenuOpen;
}
bool chooseDestinationShows(const Game& g) {
    return client(g).ChoosingTarget;
}
// Shown while it slides as well as while open.
bool purchaseDrawerShows(const Game& g) {
    return client(g).PurchaseMenuOpen || g.UIController.PurchaseDrawerProgress > 0;
}
bool turnLogShows(const Game& g) {
    return client(g).TurnLogOpen;
}
bool seatlessHostShows(const Game& g) {
    return server(g).NetworkMode == 1 && server(g).HostPlayerSlot < 0;
}
bool always(const Game&) {
    return true;
}

// The frame's main-panel order; the layout pass picks from the same rows, so the screen laid
// out is always the screen drawn. Where the layout's and the frame's own orders differed:
// - the cheat menu comes before the development and pre-game screens, since its layer takes
//   every frame while it is open;
// - a directory host is one whatever its network mode, as its header says, so it comes before
//   the main menu;
// - a host without a seat comes after the turn log, which it opens with L like any player.
// Connecting and the main menu have no buttons: the title menus stand in for them. The purchase
// drawer and the turn log are the reader panel's, which draws them and takes their input. The
// input chain takes each row's layers at their own places in its order, not in the rows'.
const std::array<ScreenRow, 21> kScreens{{
    {.name = "SignInDialog",
     .shows = signInShows,
     .layout = signInLayout,
     .place = signInPlacement,
     .placeOverLobby = true,
     .draw = signInPanel,
     .input = &signInInput},
    {.name = "TextEntry",
     .shows = textPromptShows,
     .layout = textEntryLayout,
     .place = textEntryPlacement,
     .placeOverLobby = true,
     .draw = textEntryPanel,
     .input = &textEntryInput},
    {.name = "CheatMenu",
     .shows = cheatMenuShows,
     .layout = cheatMenuLayout,
     .bodyText = cheatMenuBodyText,
     .place = cheatMenuPlacement,
     .draw = cheatMenuPanel,
     .input = &cheatMenuInput},
    {.name = "ConnectionDiagnostics",
     .shows = diagnosticsShows,
     .layout = diagnosticsLayout,
     .bodyText = diagnosticsBodyText,
     .draw = diagnosticsDraw},
    {.name = "TestTools",
     .shows = testToolsShows,
     .layout = testToolsLayout,
     .bodyText = testToolsBodyText,
     .place = testToolsPlacement,
     .draw = testToolsDraw},
    {.name = "DirectoryDestination",
     .shows = destinationShows,
     .layout = directoryDestinationLayout,
     .place = directoryDestinationPlacement,
     .draw = directoryDestinationDraw},
    {.name = "DirectoryClient",
     .shows = directoryClientShows,
     .layout = directoryClientLayout,
     .place = directoryClientPlacement,
     .draw = directoryClientPanel},
    {.name = "JoinMode",
     .shows = joinModeShows,
     .layout = joinModeLayout,
     .place = joinModePlacement,
     .draw = joinModeDraw},
    {.name = "HostConnectionSetup",
     .shows = hostSetupShows,
     .layout = hostSetupLayout,
     .bodyText = hostSetupBodyText,
     .draw = hostSetupDraw},
    {.name = "HostAction",
     .shows = hostActionShows,
     .layout = hostActionLayout,
     .bodyText = hostActionBodyText,
     .draw = hostActionDraw},
    {.name = "CampaignChooser",
     .shows = campaignChooserShows,
     .layout = campaignChooserLayout,
     .place = campaignChooserPlacement,
     .draw = campaignChooserDraw},
    {.name = "DirectoryHost",
     .shows = directoryHostShows,
     .layout = directoryHostLayout,
     .draw = directoryHostViewDraw},
    {.name = "Connecting", .shows = connectingShows, .layout = nullptr, .draw = connectingDraw},
    {.name = "MainMenu", .shows = mainMenuShows, .layout = nullptr, .draw = mainMenuDraw},
    {.name = "Lobby",
     .shows = lobbyShows,
     .layout = lobbyLayout,
     .draw = lobbyDraw,
     .panelInput = &colourMenuInput},
    {.name = "BuildFleet",
     .shows = buildFleetShows,
     .layout = buildFleetLayout,
     .draw = buildFleetDraw},
    {.name = "ChooseDestination",
     .shows = chooseDestinationShows,
     .layout = chooseDestinationLayout,
     .bodyText = chooseDestinationBodyText,
     .draw = chooseDestinationDraw},
    {.name = "PurchaseDrawer",
     .shows = purchaseDrawerShows,
     .layout = purchaseDrawerLayout,
     .input = &readerPanelInput,
     .readerKinds = kDrawerKinds},
    {.name = "TurnLog",
     .shows = turnLogShows,
     .layout = turnLogLayout,
     .place = turnLogBlockPlacement,
     .placeOverLobby = true,
     .input = &readerPanelInput,
     .readerKinds = kTurnLogKinds},
    {.name = "DedicatedHostView",
     .shows = seatlessHostShows,
     .layout = seatlessHostLayout,
     .draw = dedicatedHostViewDraw},
    {.name = "PlanYourTurn",
     .shows = always,
     .layout = mainMapActionsLayout,
     .place = mainMapActionColumn,
     .draw = planYourTurnDraw,
     .readerKinds = kMapKinds},
}};

}  // namespace

bool textPromptShows(const Game& g) {
    return client(g).TextEntryOpen;
}

std::span<const ScreenRow> screenTable() {
    return kScreens;
}

const ScreenRow& screenPick(const Game& g) {
    for (const ScreenRow& r : kScreens)
        if (r.shows(g)) return r;
    return kScreens.back();
}

std::string_view screenDraw(const GuiFrame& f) {
    const ScreenRow& r = screenPick(f.g);
    if (r.draw != nullptr) r.draw(f);
    return r.name;
}
