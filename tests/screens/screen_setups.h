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
#include "client/order_queue.h"
#include "client/snapshot_apply.h"
#include "client/star_selection.h"
#include "host/galaxy_startup.h"
#include "host/network_lifecycle.h"
#include "host/server_work.h"
#include "host/session_commands.h"
#include "host/snapshot_writer.h"
#include "net/host_address.h"
#include "screens/reader/galaxy_welcome.h"
#include "screens/reader/reader_geometry.h"
#include "screens_fixture.h"
#include "ui/input_step.h"
#include "ui/layout_pass.h"

struct ScreenSetUp {
    std::string name;
    // The screen the table must pick.
    std::string screen;
    std::function<void(ScreensGame&)> setUp;
    // An overlay's input layer that takes the frame before the screen's own ("" for none).
    std::string overlay = {};
};

// ---- In play on a galaxy the host generated ----
// The host's own seat, named and ready in its lobby, starts a galaxy of NPCs and runs its
// frames until the round it waits for has been published to that seat.
inline void hostFramesUntil(ScreensGame& t, const std::function<bool()>& done) {
    for (int frame = 0;
         frame < 20000 && (!done() || scr_GalaxyStartupActive(t.g) || scr_ServerWorkActive(t.g));
         ++frame) {
        t.t->platform.clock_.advanceUs(20000);
        scr_ApplicationStep(t.g);
    }
}

// The local seat's first star, -1 when it owns none.
inline int ownStar(ScreensGame& t) {
    for (int s = 0; s < t.c().StarCount; ++s)
        if (t.c().StarOwnerAR[size_t(s)] == t.c().LocalPlayerID) return s;
    return -1;
}

// A known star that nobody holds, reached by a route from `from`; -1 when none.
inline int unownedNeighbour(ScreensGame& t, int from) {
    for (int s : t.c().ConnectionAR[size_t(from)])
        if (t.c().StarKnownAR[size_t(s)] && t.c().StarOwnerAR[size_t(s)] != t.c().LocalPlayerID)
            return s;
    return -1;
}

// A tap on a star where the map shows it.
inline void tapStar(ScreensGame& t, int star) {
    scr_UpdateLayout(t.g);
    double x = 0, y = 0;
    clientStarGuiPosition(t.g, star, x, y);
    scr_ClientCommand(t.g, "SelectStar", x, y);
}

// A host's own galaxy, named and started through its lobby, run until the seat has the
// opening round.
inline void hostStartedGalaxy(ScreensGame& t, const std::string& player, const std::string& galaxy,
                              bool npcs = true) {
    t.g.platform.random.fixEntropy(5150);
    t.c().LocalPlayerName = player;
    t.s().GalaxyName = galaxy;
    scr_NetworkCommand(t.g, "CompleteHost");
    if (!npcs) scr_NetworkCommand(t.g, "ToggleNPCs");
    scr_ClientCommand(t.g, "ToggleLobbyReady");
    scr_NetworkCommand(t.g, "Start");
    hostFramesUntil(t, [&] { return t.c().SessionPhase == 1; });
}

// What such a host sends seat 1: its opening round, and the next one after the seat has
// submitted no orders and the NPCs have played theirs. Made once for the whole run.
struct GeneratedGalaxyViews {
    std::vector<uint8_t> opening, second;
};
inline const GeneratedGalaxyViews& generatedGalaxyViews() {
    static const GeneratedGalaxyViews views = [] {
        GeneratedGalaxyViews v;
        ScreensGame host;
        hostStartedGalaxy(host, "Annika Vaskovar", "Rim of the Long Night");
        v.opening = scr_NetworkSnapshot(host.g, 1).run().bytes();
        // A defender bought at the home star joins its scouts next round: a fleet of two
        // speeds.
        tapStar(host, ownStar(host));
        scr_ClientCommand(host.g, "PurchaseUnit");
        scr_ClientCommand(host.g, "ChoosePurchaseShip", 2);
        scr_ClientCommand(host.g, "CommitPurchaseShip");
        scr_ClientCommand(host.g, "CancelDraft");
        const int round = host.c().TurnNumber;
        scr_ClientCommand(host.g, "SubmitTurn");
        hostFramesUntil(host, [&] { return host.c().TurnNumber != round; });
        v.second = scr_NetworkSnapshot(host.g, 1).run().bytes();
        return v;
    }();
    return views;
}

// A guest on seat 1 of that galaxy, as the host's snapshot leaves it, past the welcome page.
inline void playGeneratedGalaxy(ScreensGame& t, bool secondRound = false) {
    const GeneratedGalaxyViews& views = generatedGalaxyViews();
    const std::vector<uint8_t>& view = secondRound ? views.second : views.opening;
    t.s().NetworkMode = 2;
    t.s().HostAddress = "192.168.1.20";
    if (scr_NetworkApplySnapshot(t.g, view.data(), view.size()))
        t.s().ClientRegistrationConfirmed = true;
    // The frame's check opens the welcome page; the player's Continue closes it.
    scr_GalaxyWelcomeCheck(t.g);
    scr_ClientCommand(t.g, "AcknowledgeGalaxyWelcome");
    // A frame with the pointer up lets go of the tap that closed it.
    scr_UpdateLayout(t.g);
    scr_InputControllerStep(t.g);
}

// Every ship the seat's first star holds, row by row, drafted into a fleet of that kind.
inline void draftWholeFleet(ScreensGame& t, bool combat) {
    tapStar(t, ownStar(t));
    scr_ClientCommand(t.g, combat ? "BeginCombat" : "BeginMove");
    for (int row = 0; row < t.c().ShipTypeCount; ++row) {
        if (clientShipsAt(t.c(), t.c().MoveSourceID, row) <= 0) continue;
        scr_ClientCommand(t.g, "ChooseMoveShip", row + 1);
        scr_ClientCommand(t.g, "SetMoveQuantityAll");
    }
    scr_ClientCommand(t.g, "ConfirmMoveFleet");
}

// A move confirmed at a star the seat does not own: refused, target choice still open.
inline void refusedMove(ScreensGame& t) {
    playGeneratedGalaxy(t);
    draftWholeFleet(t, false);
    const int target = unownedNeighbour(t, ownStar(t));
    tapStar(t, target);
    tapStar(t, target);
}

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

// A host that started a galaxy, went back to the main menu and opened the campaign again from
// the title's saved campaigns: the restored lobby, waiting for its players.
inline void resumedLobby(ScreensGame& t) {
    // The name typed at the host's prompt is the one remembered for the seat it claims back.
    textEntryOpen(t.g, "HostName", "", "Ann");
    scr_TextEntryCommand(t.g, "Confirm", 0);
    scr_TextEntryCommand(t.g, "Cancel", 0);
    hostStartedGalaxy(t, "Ann", "Vega");
    scr_ClientCommand(t.g, "RestartGame");
    hostFramesUntil(t, [&] { return !t.g.restartRequested; });
    t.ui().TutorialsEnabled = false;
    titleOpen(t, "TitlePlay");
    scr_ClientCommand(t.g, "TitleResumeLocal");
    scr_ClientCommand(t.g, "CampaignLoad");
    EXPECT_TRUE(t.s().LoadedCampaign) << t.c().OrderStatus;
    EXPECT_EQ(t.s().PlayerNameAR[0], "Ann");
    EXPECT_EQ(t.s().HostPlayerSlot, 0);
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
             newGalaxyHost(t);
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
        // ---- In play on a generated galaxy, through the lobby's and the map's commands ----
        {"generated galaxy", "PlanYourTurn", [](ScreensGame& t) { playGeneratedGalaxy(t); }},
        {"own star selected", "PlanYourTurn",
         [](ScreensGame& t) {
             playGeneratedGalaxy(t);
             tapStar(t, ownStar(t));
         }},
        {"move refused at an unowned star", "ChooseDestination",
         [](ScreensGame& t) { refusedMove(t); }},
        {"combat fleet of mixed speeds", "ChooseDestination",
         [](ScreensGame& t) {
             playGeneratedGalaxy(t, true);
             draftWholeFleet(t, true);
         }},
        {"in-game menu over a refused move", "ChooseDestination",
         [](ScreensGame& t) {
             refusedMove(t);
             readerOpen(t.ui(), kReaderInGameMenu);
         },
         "reader panel"},
        {"withdraw dialog over a refused move", "ChooseDestination",
         [](ScreensGame& t) {
             refusedMove(t);
             scr_ClientCommand(t.g, "WithdrawControl");
         },
         "reader panel"},
        {"orders report over a refused move", "PlanYourTurn",
         [](ScreensGame& t) {
             refusedMove(t);
             scr_ClientCommand(t.g, "OpenOrdersReport");
         },
         "reader panel"},
        {"purchase drawer at the own star", "PurchaseDrawer",
         [](ScreensGame& t) {
             playGeneratedGalaxy(t);
             tapStar(t, ownStar(t));
             scr_ClientCommand(t.g, "PurchaseUnit");
         }},
        {"turn log after the first round", "TurnLog",
         [](ScreensGame& t) {
             // A round with results to show opens the log by itself.
             playGeneratedGalaxy(t, true);
             if (!t.c().TurnLogOpen) scr_ClientCommand(t.g, "ToggleTurnLog");
         }},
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
        {"resumed lobby", "Lobby", [](ScreensGame& t) { resumedLobby(t); }},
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
