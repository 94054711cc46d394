// The screens' state set-ups, one or more for every row of the screen table and one for each
// state where two screens' conditions hold at once; the chain test and the agreement test run
// over all of them.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "accounts/text_entry_dialog.h"
#include "client/client_command.h"
#include "client/control_release.h"
#include "host/network_lifecycle.h"
#include "host/session_commands.h"
#include "net/host_address.h"
#include "screens_fixture.h"
#include "ui/layout_pass.h"

struct ScreenSetUp {
    std::string name;
    // The screen the table must pick.
    std::string screen;
    std::function<void(ScreensGame&)> setUp;
    // An overlay's input layer that takes the frame before the screen's own ("" for none).
    std::string overlay = {};
};

// The title's menus as a player opens them: the prompt dismissed, then `verb` ("" for none).
inline void titleOpen(ScreensGame& t, const std::string& verb) {
    t.g.global.StartupPresentationPhase = 1;
    scr_ClientCommand(t.g, "DismissTitle");
    if (!verb.empty()) scr_ClientCommand(t.g, verb);
}

// The host on seat 1 of a new galaxy, named and connected, with the lobby's tips seen.
inline void newGalaxyHost(ScreensGame& t) {
    t.ui().TutorialsEnabled = false;
    t.s().NetworkMode = 1;
    t.s().HostModeChoice = 1;
    t.s().HostPlayerSlot = 0;
    t.s().ConnectedAR[0] = true;
    t.s().PlayerNameAR[0] = "Ann";
    t.s().RosterPlayerCount = 1;
    t.c().LocalPlayerID = 1;
    t.seat(0, "Ann");
}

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
        // The pre-game screens in the states a player meets them in: recent hosts to pick
        // from, the title menus under every text size, the lobby of a resumed campaign with
        // its roster, the galaxy-options help, the new galaxy's race text beside its start
        // controls and the directory's list with its action row.
        {"join mode with recent hosts", "JoinMode",
         [](ScreensGame& t) {
             scr_NetworkRememberHost(t.g, "10.0.0.7", 6510, "", 1);
             scr_NetworkRememberHost(t.g, "play.example.org", 7000, "Andromeda Reach", 1);
             scr_NetworkRememberHost(t.g, "192.168.1.9", 6510, "Cygnus", 1);
             scr_NetworkCommand(t.g, "Join");
         }},
        {"join mode from the title", "JoinMode",
         [](ScreensGame& t) {
             scr_NetworkRememberHost(t.g, "play.example.org", 7000, "Andromeda Reach", 1);
             t.g.global.StartupTitleHierarchyActive = true;
             scr_NetworkCommand(t.g, "Join");
         }},
        {"resumed lobby", "Lobby",
         [](ScreensGame& t) {
             t.ui().TutorialsEnabled = false;
             t.s().NetworkMode = 1;
             ASSERT_TRUE(networkHostListen(t.g, 4));
             t.s().HostModeChoice = 1;
             t.s().HostPlayerSlot = 0;
             t.s().LoadedCampaign = true;
             t.s().CampaignIDHigh = t.c().CampaignIDHigh = 9;
             t.s().CampaignIDLow = t.c().CampaignIDLow = 4;
             t.s().ConnectedAR[0] = t.s().ConnectedAR[1] = true;
             t.s().PlayerNameAR[0] = "Ann";
             t.s().PlayerNameAR[1] = "Bo";
             t.s().RosterPlayerCount = 2;
             t.c().LocalPlayerID = 1;
             t.seat(0, "Ann");
             t.seat(1, "Bo");
             t.c().SubmittedAR[1] = true;
         }},
        {"galaxy options help", "Lobby",
         [](ScreensGame& t) {
             newGalaxyHost(t);
             // The "?" is offered by a frame's layout before it can be pressed.
             scr_UpdateLayout(t.g);
             scr_ClientCommand(t.g, "GalaxyOptionsHelp");
         },
         "galaxy options help"},
        {"new galaxy's host", "Lobby", [](ScreensGame& t) { newGalaxyHost(t); }},
        {"directory's open galaxies", "DirectoryClient",
         [](ScreensGame& t) {
             t.g.global.StartupTitleHierarchyActive = true;
             t.s().DirectoryClientActive = true;
             t.s().DirectoryClientPurpose = 2;
             t.s().DirectoryClientListReady = true;
         }},
    };
    return cases;
}

// The title's menus, drawn before any screen of the table (the title takes the frame and its
// input): the layout check runs them as it runs the screens.
inline const std::vector<ScreenSetUp>& titleSetUps() {
    static const std::vector<ScreenSetUp> cases = {
        {"title menu", "", [](ScreensGame& t) { titleOpen(t, ""); }},
        {"title play menu", "", [](ScreensGame& t) { titleOpen(t, "TitlePlay"); }},
        {"title options", "", [](ScreensGame& t) { titleOpen(t, "TitleOptions"); }},
    };
    return cases;
}
