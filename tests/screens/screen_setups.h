// The screens' state set-ups, one or more for every row of the screen table and one for each
// state where two screens' conditions hold at once; the chain test and the agreement test run
// over all of them.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "accounts/text_entry_dialog.h"
#include "client/client_command.h"
#include "client/control_release.h"
#include "screens_fixture.h"

struct ScreenSetUp {
    std::string name;
    // The screen the table must pick.
    std::string screen;
    std::function<void(ScreensGame&)> setUp;
    // An overlay's input layer that takes the frame before the screen's own ("" for none).
    std::string overlay = {};
};

// In the table's order: a set-up of a later row leaves every earlier row's condition false,
// except where the set-up says it tests two rows at once.
inline const std::vector<ScreenSetUp>& screenSetUps() {
    static const std::vector<ScreenSetUp> cases = {
        {"large sign-in", "SignInDialog",
         [](ScreensGame& t) {
             t.ui().MenuSize = 2;
             t.c().AccountLoginOpen = true;
         }},
        {"sign-in over the prompt", "SignInDialog",
         [](ScreensGame& t) {
             t.c().AccountLoginOpen = true;
             textEntryOpen(t.g, "HostName", "Name", "Ann");
         }},
        {"prompt", "TextEntry", [](ScreensGame& t) { textEntryOpen(t.g, "HostName", "Name", ""); }},
        {"large prompt", "TextEntry",
         [](ScreensGame& t) {
             t.ui().MenuSize = 2;
             textEntryOpen(t.g, "HostName", "Name", "");
         }},
        {"cheats", "CheatMenu",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().CheatMenuOpen = true;
         }},
        {"test scenarios", "CheatMenu",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().CheatMenuOpen = true;
             t.c().TestScenarioMenuOpen = true;
         }},
        // Its layer takes every frame, so the cheat menu is what shows over the test tools.
        {"cheats over the test tools", "CheatMenu",
         [](ScreensGame& t) {
             t.inPlay();
             t.g.global.TestToolsAvailable = true;
             t.s().TestToolsOpen = true;
             t.c().CheatMenuOpen = true;
         }},
        // The development screens need their switch as well as their flag.
        {"diagnostics", "ConnectionDiagnostics",
         [](ScreensGame& t) {
             t.g.global.TestToolsAvailable = true;
             t.s().NetworkDiagnosticsOpen = true;
         }},
        {"test tools", "TestTools",
         [](ScreensGame& t) {
             t.g.global.TestToolsAvailable = true;
             t.s().TestToolsOpen = true;
         }},
        {"test tools switched off", "MainMenu", [](ScreensGame& t) { t.s().TestToolsOpen = true; }},
        {"choose a server", "DirectoryDestination",
         [](ScreensGame& t) { t.s().DirectoryDestinationOpen = true; }},
        {"directory list", "DirectoryClient",
         [](ScreensGame& t) { t.s().DirectoryClientActive = true; }},
        {"directory lobby synchronizing", "DirectoryClient",
         [](ScreensGame& t) {
             t.s().NetworkMode = 2;
             t.s().DirectoryClientActive = true;
             t.s().DirectoryClientInLobby = true;
         }},
        // A directory lobby whose snapshot arrived is drawn as the full-window lobby.
        {"directory lobby", "DirectoryClient",
         [](ScreensGame& t) {
             t.s().NetworkMode = 2;
             t.s().DirectoryClientActive = true;
             t.s().DirectoryClientInLobby = true;
             t.s().DirectoryClientSnapshotReady = true;
         },
         "tutorial pop-up"},
        {"join mode", "JoinMode", [](ScreensGame& t) { t.s().JoinModeSelectOpen = true; }},
        {"host setup", "HostConnectionSetup",
         [](ScreensGame& t) { t.s().HostConnectionSetupOpen = true; }},
        {"host action", "HostAction", [](ScreensGame& t) { t.s().HostActionSelectOpen = true; }},
        {"campaign chooser", "CampaignChooser",
         [](ScreensGame& t) { t.s().CampaignSelectOpen = true; }},
        {"connecting", "Connecting",
         [](ScreensGame& t) {
             t.g.global.StartupTitleHierarchyActive = true;
             t.s().NetworkMode = 2;
         }},
        {"main menu", "MainMenu", [](ScreensGame&) {}},
        {"directory host", "DirectoryHost",
         [](ScreensGame& t) {
             t.s().NetworkMode = 1;
             t.s().DirectoryHostActive = true;
         }},
        {"hosting a lobby", "Lobby", [](ScreensGame& t) { t.s().NetworkMode = 1; }},
        {"joined a lobby", "Lobby", [](ScreensGame& t) { t.s().NetworkMode = 2; }},
        // The host on seat 1 of a new galaxy, choosing its colours.
        {"colour menu", "Lobby",
         [](ScreensGame& t) {
             t.ui().TutorialsEnabled = false;
             t.s().NetworkMode = 1;
             t.s().HostModeChoice = 1;
             t.s().HostPlayerSlot = 0;
             t.s().ConnectedAR[0] = true;
             t.s().PlayerNameAR[0] = "Ann";
             t.s().RosterPlayerCount = 1;
             t.c().LocalPlayerID = 1;
             t.seat(0, "Ann");
             scr_ClientCommand(t.g, "OpenColorSelect", 0);
         },
         "colour menu"},
        {"build fleet", "BuildFleet",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().MoveShipMenuOpen = true;
             t.c().ChoosingTarget = true;
         }},
        {"choose destination", "ChooseDestination",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().ChoosingTarget = true;
         }},
        {"purchase drawer", "PurchaseDrawer",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().PurchaseMenuOpen = true;
             t.c().TurnLogOpen = true;
         }},
        {"turn log", "TurnLog",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().TurnLogOpen = true;
             t.c().ResultCount = 2;
         }},
        {"turn log without results", "TurnLog",
         [](ScreensGame& t) {
             t.inPlay();
             t.c().TurnLogOpen = true;
         }},
        // A host without a seat opens the round's log with L like any player.
        {"seatless host's turn log", "TurnLog",
         [](ScreensGame& t) {
             t.s().NetworkMode = 1;
             t.s().HostPlayerSlot = -1;
             t.c().SessionPhase = 1;
             t.c().TurnLogOpen = true;
         }},
        {"seatless host", "DedicatedHostView",
         [](ScreensGame& t) {
             t.s().NetworkMode = 1;
             t.s().HostPlayerSlot = -1;
             t.c().SessionPhase = 1;
         }},
        {"plan your turn", "PlanYourTurn", [](ScreensGame& t) { t.inPlay(); }},
        // The reader's pages over the plan: the in-game menu, the withdrawal it offers and the
        // orders report.
        {"in-game menu", "PlanYourTurn",
         [](ScreensGame& t) {
             t.inPlay();
             readerOpen(t.ui(), kReaderInGameMenu);
         },
         "reader panel"},
        {"withdraw control", "PlanYourTurn",
         [](ScreensGame& t) {
             t.inPlay();
             scr_ClientCommand(t.g, "WithdrawControl");
         },
         "reader panel"},
        {"orders report", "PlanYourTurn",
         [](ScreensGame& t) {
             t.inPlay();
             scr_ClientCommand(t.g, "OpenOrdersReport");
         },
         "reader panel"},
        // The victory panel: its set-up and the chain test's case.
        {"victory", "PlanYourTurn",
         [](ScreensGame& t) {
             t.inPlay();
             t.s().GalaxyName = "Orion";
             t.c().VictoryOpen = true;
             t.c().VictoryRound = 23;
         },
         "victory"},
        // The end of the victory panel's set-ups.
    };
    return cases;
}
