/*
 * Carries hosting from the title to a running game. The setup commands move between menus and
 * prompts, the completing ones open a listener and a lobby, cmdStart begins or resumes play, and
 * the chooser restores saved campaigns. HostModeChoice separates the two kinds of host: 1 plays in
 * a seat, 2 is a server without one. Commands that open a lobby call scr_NetworkClose before they
 * listen. A taken port still leaves a playing host with a local game, but ends the attempt for a
 * server, which nobody could reach.
 */
#include <algorithm>

#include "client/campaign_cache.h"
#include "directory/deadline_table.h"
#include "directory/lobby_store.h"
#include "directory/lobby_table.h"
#include "directory/private_directory_admission.h"
#include "game.h"
#include "host/galaxy_startup.h"
#include "host/network_lifecycle.h"
#include "host/new_campaign.h"
#include "host/port_mapper.h"
#include "host/round_driver.h"
#include "host/round_publication.h"
#include "host/session_command_kit.h"
#include "host/session_commands.h"
#include "net/seat_ids.h"
#include "sim/ship_stats.h"
#include "storage/campaign_chooser.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/seat_files.h"

// Starts the setup over: the other hosting and joining menus are shut, UPnP is off until asked for
// again, and HostModeChoice is derived afresh from StartupHostModeEnabled (on gives 2, off gives
// 1).
void cmdHost(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostUPnPDevelopmentGate = false;
    sessionMenuOpen(s, SessionMenu::HostConnectionSetup);
    sessionMenuClose(s, SessionMenu::HostAction);
    sessionMenuClose(s, SessionMenu::JoinMode);
    s.HostModeChoice = g.global.StartupHostModeEnabled ? 2 : 1;
    s.HostUPnPEnabled = false;
    (void)detectHostAddress(g);
    status(g, s.HostModeChoice == 1
                  ? "Host Mode is Off. This computer will host and take a player seat."
                  : "Host Mode is On. This computer will run the server without taking a player "
                    "seat.");
}

void cmdPrepareHostNetwork(Game& g, Cmd) {
    scr_NetworkClose(g, true);
    if (detectHostAddress(g)) {
        statusF(g, "LAN address refreshed. This PC will host on {0}:{1}.", sv(g).HostAddress,
                sv(g).HostPort);
    } else {
        statusF(g, "LAN address detection failed. Hosting will use {0}:{1}.", sv(g).HostAddress,
                sv(g).HostPort);
    }
}

void cmdToggleHostUPnP(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostUPnPEnabled = !s.HostUPnPEnabled;
    status(g, s.HostUPnPEnabled
                  ? "UPnP is On. TCP 6510 mapping will be requested after this PC opens the host "
                    "listener."
                  : "UPnP discovery is Off. LAN and manual forwarding remain available.");
}

void cmdDiscoverHostUPnP(Game& g, Cmd) {
    if (!sv(g).PortMapperAvailable || !scr_PortMapperDiscover(g)) {
        status(g, "The UPnP helper is unavailable in this build.");
        return;
    }
    status(g, "Searching for a compatible UPnP router. No port is being opened.");
}

// A server needs only a galaxy name and goes straight to that prompt; a playing host gets the New
// or Load menu. With StartupDirectCreate the menu is opened and cmdHostNew closes it at once, as
// if New had been chosen.
void cmdHostConnectionContinue(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::HostConnectionSetup);
    if (s.HostModeChoice == 2) {
        openPrompt(g, "GalaxyName", "Enter a galaxy name (1-24 characters):", "");
        return;
    }
    sessionMenuOpen(s, SessionMenu::HostAction);
    if (g.global.StartupDirectCreate) {
        cmdHostNew(g, "HostNew");
    } else {
        status(g, "Host and Play selected. Choose New or Load.");
    }
}

void cmdHostConnectionCancel(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::HostConnectionSetup);
    s.HostModeChoice = 0;
    g.global.StartupDirectCreate = false;
    status(g, "Hosting cancelled.");
    titleReturn(g, g.global.StartupHostModeEnabled ? 2 : 1, true, false);
}

void cmdHostNew(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::HostAction);
    if (s.HostModeChoice == 2) {
        // cmdHostConnectionContinue closes the setup menu again. For choice 2 it returns at the
        // galaxy name prompt, before its own call to cmdHostNew, so the two functions cannot call
        // each other without end.
        sessionMenuOpen(s, SessionMenu::HostConnectionSetup);
        cmdHostConnectionContinue(g, "HostConnectionContinue");
        return;
    }
    openPrompt(g, "HostName",
               "Enter your player name (3-24 characters):", g.ServerController.SavedPlayerName);
}

void cmdHostLoad(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    // A playing host first names the saved player to take over. HostAction is left open meanwhile,
    // because the gate of CompleteHostLoadName requires that menu.
    if (s.HostModeChoice == 1) {
        openPrompt(g, "HostLoadName", "Enter the saved player name to take over (1-24 characters):",
                   g.ServerController.SavedPlayerName);
        return;
    }
    sessionMenuClose(s, SessionMenu::HostAction);
    if (scr_SaveListCampaigns(g) == 0) sessionMenuOpen(s, SessionMenu::HostAction);
}

// Second half of HostLoad for a playing host. The name is not checked here; the Load action of
// scr_SaveCampaignSelection replaces an invalid one with SavedPlayerName.
void cmdCompleteHostLoadName(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::HostAction);
    if (scr_SaveListCampaigns(g) == 0) sessionMenuOpen(s, SessionMenu::HostAction);
}

void cmdHostActionCancel(Game& g, Cmd) {
    sessionMenuClose(sv(g), SessionMenu::HostAction);
    sessionMenuOpen(sv(g), SessionMenu::HostConnectionSetup);
    status(g, "Review the host connection settings.");
}

namespace {

// Clears the connection, name and identity of one seat. Identity kind 0 matters beyond the name:
// the resume check in cmdStart passes over seats whose kind is not positive.
void emptySeat(obj_ServerController& s, size_t i) {
    s.ConnectedAR[i] = false;
    s.PlayerNameAR[i].clear();
    s.PlayerIdentityKindAR[i] = 0;
    s.PlayerIdentityHighAR[i] = 0;
    s.PlayerIdentityLowAR[i] = 0;
}

}  // namespace

// Opens the lobby of a host who plays. Both names are checked before scr_NetworkClose, so a
// refused name leaves the present connection and lobby settings untouched.
void cmdCompleteHost(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    const std::string name = g.ClientController.LocalPlayerName;
    if (!scr_PlayerNameValid(name, true)) {
        status(g,
               "Player name needs 3 letters or digits, cannot be NPC, and cannot start or end "
               "with a space.");
        return;
    }
    if (!scr_PlayerNameValid(s.GalaxyName)) {
        status(g, "Galaxy name must be 1-24 printable characters.");
        return;
    }
    scr_NetworkClose(g, true);
    s.TurnTimeLimitDays = 1;
    s.TurnDeadlineTurn = 0;
    s.TurnDeadlineDateTime = 0;
    s.OpponentVisibilityMode = 0;
    (void)detectHostAddress(g);
    // One seat is the host's own, so a capacity of 13 admits 12 remote clients. The result is only
    // remembered: the lobby opens even on a taken port, and cmdRetryHostPort can try the listener
    // again later.
    const bool listening = networkHostListen(g, s.NetworkSeatCapacity - 1);
    s.NetworkMode = 1;
    s.HostParticipates = true;
    // Slots count from 0 and player IDs from 1, so the host in slot 0 is player 1.
    s.HostPlayerSlot = 0;
    s.LocalPlayerID = 1;
    g.global.StartupDirectCreate = false;
    g.global.StartupTitleHierarchyActive = false;
    s.ConnectedAR[0] = true;
    s.PlayerNameAR[0] = name;
    s.LobbyRaceIDAR[0] = scr_RandomSelectableRaceID(g);
    s.LobbyReadyAR[0] = false;
    scr_AssignOpaquePlayerID(g, 0);
    s.PlayerIdentityKindAR[0] = s.LocalIdentityKind;
    s.PlayerIdentityHighAR[0] = s.LocalIdentityHigh;
    s.PlayerIdentityLowAR[0] = s.LocalIdentityLow;
    scr_NetworkBroadcast(g).run();
    if (listening) {
        (void)scr_PortMapperRequestMapping(g);
    } else {
        statusF(g,
                "TCP port {0} is unavailable. Local-only lobby opened; other computers cannot "
                "join, but you can Ready and start with NPCs.",
                s.HostPort);
    }
}

void cmdCompleteGalaxyName(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    if (!scr_PlayerNameValid(s.GalaxyName)) {
        status(g, "Galaxy name must be 1-24 printable characters.");
        return;
    }
    if (s.HostModeChoice == 1) {
        cmdCompleteHost(g, "CompleteHost");
        return;
    }
    if (s.HostModeChoice != 2) return;
    scr_NetworkClose(g, true);
    (void)detectHostAddress(g);
    // The full capacity is offered, as the server takes no seat. Failure ends the attempt, since
    // without a listener no player could reach a server that has none of its own.
    if (!networkHostListen(g, s.NetworkSeatCapacity)) {
        // StartupDirectCreate skipped the New or Load menu on the way in, so the way back skips it
        // too.
        if (g.global.StartupDirectCreate) {
            sessionMenuOpen(s, SessionMenu::HostConnectionSetup);
        } else {
            sessionMenuOpen(s, SessionMenu::HostAction);
        }
        statusF(g,
                "Could not open TCP port {0} on this PC. Close other Quorvane copies, then retry.",
                s.HostPort);
        return;
    }
    s.NetworkMode = 1;
    s.HostParticipates = false;
    // Slot -1 and player ID 0 together stand for no local seat; NextPlayerID 1 leaves the first ID
    // to the first player who joins.
    s.HostPlayerSlot = -1;
    s.LocalPlayerID = 0;
    s.NextPlayerID = 1;
    g.global.StartupDirectCreate = false;
    g.global.StartupTitleHierarchyActive = false;
    // Clears whatever seat 0 holds before the broadcast: cmdCompleteHost puts the host there, but
    // here it must be free for a client.
    emptySeat(s, 0);
    (void)scr_PortMapperRequestMapping(g);
    scr_NetworkBroadcast(g).run();
    status(g, "Dedicated lobby open; waiting for Player 1.");
}

namespace {

void broadcastWhenHosting(Game& g) {
    if (sv(g).NetworkMode == 1) scr_NetworkBroadcast(g).run();
}

}  // namespace

void cmdToggleNPCs(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.NPCsEnabled = !s.NPCsEnabled;
    status(g, s.NPCsEnabled ? "NPC opponents enabled for new games."
                            : "NPC opponents disabled for new games.");
    broadcastWhenHosting(g);
}

void cmdCycleTurnTimeLimit(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    // Steps through 1 to 7 days: 6 becomes 7, then 7 or anything above goes back to 1.
    s.TurnTimeLimitDays = s.TurnTimeLimitDays >= 7 ? 1 : s.TurnTimeLimitDays + 1;
    if (s.TurnTimeLimitDays == 1) {
        status(g, "Time limit set to 24 hours.");
    } else {
        statusF(g, "Time limit set to {0} days.", s.TurnTimeLimitDays);
    }
    broadcastWhenHosting(g);
}

void cmdCycleOpponentVisibility(Game& g, Cmd) {
    sv(g).OpponentVisibilityMode = (sv(g).OpponentVisibilityMode + 1) % 3;
    broadcastWhenHosting(g);
}

// Moves to the next square size, from 3x3 up to 10x10 and round again, that still has a seat for
// each player ID handed out. Width, height, sector count and seat capacity change together,
// because startChecks and later listeners go by the capacity.
void cmdCycleGalaxySize(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    const int taken = s.NextPlayerID - 1;
    int n = s.GameSectorWidth;
    // The first candidate and at most 8 further sizes: every size once, the current last.
    for (int tries = 0; tries < 9; ++tries) {
        n = n >= 10 || n < 3 ? 3 : n + 1;
        // Half the sectors, rounded up, can hold players: 3x3 gives 5, 4x4 gives 8, 5x5 gives 13,
        // 10x10 gives 50. The 225 ceiling is not reached at these sizes.
        const int capacity = std::min(225, (n * n + 1) / 2);
        // With 9 taken at 10x10 the loop wraps to 3x3 (5) and 4x4 (8), passes over both and
        // settles on 5x5 (13).
        if (capacity < taken) continue;
        s.GameSectorWidth = s.GameSectorHeight = n;
        s.GameSectorCount = n * n;
        s.NetworkSeatCapacity = capacity;
        broadcastWhenHosting(g);
        return;
    }
    status(g, "Galaxy size cannot fit the current players.");
}

namespace {

// The new galaxy's checks; RosterPlayerCount is set first whatever they find.
bool startChecks(Game& g) {
    obj_ServerController& s = sv(g);
    // highest is the last connected slot plus one, not a head count: with slots 0 and 2 connected,
    // connected is 2 and highest is 3.
    int connected = 0, highest = 0;
    bool unnamed = false, unready = false;
    for (int i = 0; i < kMaxHumanPlayers; ++i) {
        if (!s.ConnectedAR[size_t(i)]) continue;
        ++connected;
        highest = i + 1;
        unnamed = unnamed || s.PlayerNameAR[size_t(i)].empty();
        unready = unready || !s.LobbyReadyAR[size_t(i)];
    }
    s.RosterPlayerCount = highest;
    if (connected == 0) {
        status(g, "At least one participating player must be connected.");
    } else if (unnamed) {
        status(g, "Every player must enter a name before the game starts.");
    } else if (unready) {
        status(g, "Every connected player must select Ready before the host can start.");
    } else if (s.RosterPlayerCount > s.NetworkSeatCapacity) {
        // The roster, not the number connected, is measured against the seats, so a single player
        // in slot 5 fails a capacity of 5.
        statusF(g, "This galaxy has only {0} player sectors.", s.NetworkSeatCapacity);
    } else if (!s.NPCsEnabled && connected < 2) {
        status(g, "At least two humans are needed when NPCs are off.");
    } else {
        s.HumanPlayerCount = connected;
        s.SoloNPCMode = connected == 1;
        s.DevelopmentMode = s.SoloNPCMode;
        return true;
    }
    return false;
}

// The galaxy built within the command: a dedicated host draws no start-up screen.
Resumable<bool> startNow(Game& g) {
    const bool generated = co_await scr_NetworkGenerate(g);
    if (!generated) co_return false;
    // The phase moves to 1 only after generation succeeds; a failed build therefore leaves the
    // lobby editable and Start still open, as both require phase 0.
    g.ServerController.SessionPhase = 1;
    const bool stored = co_await scr_SaveBeginCampaign(g, 0, 0);
    // Missing storage does not stop the game: the status line reports it, the player logs are
    // skipped, and the round is still published.
    if (stored) {
        (void)co_await scr_SavePlayerLogs(g);
    } else {
        statusF(g, "Game started, but save storage is unavailable: {0}",
                g.ServerController.SaveLastError);
    }
    const bool published = co_await scr_NetworkPublishRound(g, true);
    co_return published;
}

}  // namespace

// Resumes a loaded campaign or starts a new galaxy. A resume waits for the saved players instead
// of running startChecks, and its galaxy is not generated again.
void cmdStart(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    if (s.LoadedCampaign) {
        int absent = 0;
        bool unready = false;
        for (int i = 0; i < s.RosterPlayerCount && i < kMaxHumanPlayers; ++i) {
            const size_t p = size_t(i);
            if (s.PlayerIdentityKindAR[p] <= 0 || !s.TurnPlayerAR[p]) continue;
            // Each absent seat overwrites the one before, so the text names the last: with slots 1
            // and 3 missing it says player 4.
            if (!s.ConnectedAR[p]) absent = i + 1;
            if (!s.LobbyReadyAR[p]) unready = true;
        }
        if (absent > 0) {
            statusF(g, "Waiting for saved player {0} to reconnect.", absent);
        } else if (unready) {
            status(g, "Every connected player must select Ready before the host can resume.");
        } else {
            s.SessionPhase = 1;
            // A load leaves every human seat unsubmitted: the round's stored submissions count
            // again before anyone is sent the round, so no seat is asked for orders it has
            // given, and a round they complete resolves (and is sent) now.
            (void)scr_NetworkPublishRound(g, false).run();
            // The turn number is remembered so the import can be judged by it. If it has moved,
            // the round was resolved and sent; if not, the broadcast below tells the clients that
            // play has resumed.
            const int round = g.WorldState.TurnNumber;
            (void)scr_ImportCurrentInbox(g, true).run();
            if (g.WorldState.TurnNumber == round) scr_NetworkBroadcast(g).run();
        }
        return;
    }
    if (!startChecks(g)) return;
    if (scr_GalaxyStartupActive(g)) return;
    if (!s.DedicatedRenderDisabled) {
        // It builds over frames and commits the campaign itself; a bad size is refused there.
        (void)scr_GalaxyStartupBegin(g, "Start");
        return;
    }
    if (s.GameSectorWidth < 3 || s.GameSectorWidth > 10 ||
        s.GameSectorHeight != s.GameSectorWidth) {
        status(g, "Galaxy size must be between 3x3 and 10x10.");
        return;
    }
    (void)startNow(g).run();
}

// A host whose port was taken when it opened tries it again: once it is free, other computers
// can join the lobby (or the restored campaign) that has waited meanwhile.
void cmdRetryHostPort(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    // A host who plays takes one seat, as when the lobby first opened. If that leaves none for
    // clients, no listener is tried.
    const int clients = s.HostParticipates ? s.NetworkSeatCapacity - 1 : s.NetworkSeatCapacity;
    if (clients < 1 || !networkHostListen(g, clients)) {
        statusF(g, "TCP port {0} is still in use. Close what uses it, then retry.",
                s.GameListenPort);
        return;
    }
    (void)scr_PortMapperRequestMapping(g);
    statusF(g, "TCP port {0} is open; other computers can join now.", s.GameListenPort);
}

void cmdLoadLatest(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    const std::string path = scr_SaveFindLatest(g);
    if (path.empty()) {
        status(g, "No completed campaign checkpoint was found.");
        return;
    }
    scr_NetworkClose(g, true);
    (void)detectHostAddress(g);
    // Set before the load and taken back by hand if it fails, so the title commands, which need
    // mode 0, work again.
    s.NetworkMode = 1;
    const bool loaded = scr_SaveLoadMaster(g, path).run();
    if (!loaded) {
        s.ServerSocket = -1;
        s.NetworkMode = 0;
        statusF(g, "Load failed: {0}", s.SaveLastError);
        return;
    }
    // The first test keeps networkHostListen from being asked for 0 clients when the host holds
    // the campaign's single seat. A refused listener does not undo the load.
    const bool listening =
        s.NetworkSeatCapacity > 1 && networkHostListen(g, s.NetworkSeatCapacity - 1);
    scr_NetworkBroadcast(g).run();
    if (!listening) {
        statusF(g,
                "TCP port {0} is unavailable. Campaign loaded locally; remote players cannot "
                "reconnect.",
                s.HostPort);
    } else {
        statusF(g, "Campaign restored at Turn {0}; waiting for saved players.",
                g.WorldState.TurnNumber);
    }
}

void cmdChooseCampaign(Game& g, Cmd) {
    (void)scr_SaveListCampaigns(g);
}

// Serves both directory commands, told apart by name. Storage, deadlines, listener and saved
// lobbies are readied in turn, and DirectoryHostActive is set only when the listener is open. From
// the deadline step on, a failure closes the network again and says why.
void cmdStartDirectory(Game& g, Cmd command) {
    obj_ServerController& s = sv(g);
    const bool privateDirectory = command == "StartPrivateDirectory";
    scr_NetworkClose(g, false);
    scr_ServerLobbyInit(g);
    if (!s.SaveReady) {
        status(g, "Server storage is unavailable; directory host did not start.");
        return;
    }
    if (privateDirectory) {
        const std::string root = pathJoin(s.LegacySaveRoot, "Private Directory Games");
        FileSystem& fs = g.platform.files();
        if (!fs.dirExists(root)) (void)fs.makeDirs(root);
        if (!fs.dirExists(root)) {
            status(g, "Server storage is unavailable; directory host did not start.");
            return;
        }
        s.PrivateDirectorySavedRoot = s.SaveRoot;
        s.SaveRoot = root;
        s.PrivateDirectoryHostActive = true;
    }
    if (!scr_ServerDeadlineRebuild(g)) {
        scr_NetworkClose(g, false);
        status(g, "Too many saved campaigns for the deadline list; directory host did not start.");
        return;
    }
    s.HostModeChoice = 2;
    s.HostParticipates = false;
    s.HostPlayerSlot = -1;
    s.LocalPlayerID = 0;
    s.HostUPnPEnabled = false;
    if (!networkHostListen(g, s.MaxHumanPlayers, true)) {
        scr_NetworkClose(g, false);
        statusF(g,
                "Could not open TCP port {0} on this PC. Close other Quorvane copies, then retry.",
                s.GameListenPort);
        return;
    }
    s.NetworkMode = 1;
    s.DirectoryHostActive = true;
    s.SessionPhase = 0;
    if (!scr_ServerLobbyRestore(g)) {
        scr_NetworkClose(g, false);
        s.NetworkMode = 0;
        s.DirectoryHostActive = false;
        status(g, "Saved lobby state could not be restored; directory host did not start.");
        return;
    }
    if (privateDirectory) {
        // A campaign whose bindings cannot be moved keeps them pending; the others still move.
        for (int i = 0; i < s.DirectoryDeadlineCount; ++i) {
            (void)scr_PrivateDirectoryArchiveWithCampaign(g, s.DirectoryDeadlineHighAR[size_t(i)],
                                                          s.DirectoryDeadlineLowAR[size_t(i)]);
        }
        sessionMenuClose(s, SessionMenu::HostConnectionSetup);
        g.global.StartupDirectCreate = false;
        // detectHostAddress, which elsewhere copies the listening port into HostPort, is not
        // called on this path, so the copy is made by hand.
        s.HostPort = s.GameListenPort;
        g.global.StartupPresentationPhase = 2;
        g.global.StartupTitleHierarchyActive = false;
    }
    status(g, privateDirectory ? "Private Galaxy directory open; waiting for players."
                               : "Server directory open; waiting for Galaxy creators.");
}

// Drives the open chooser. CampaignSelectPurpose says where the list came from: 0 the host's New
// or Load menu, 1 saved client caches from the title, 2 the join menu, 3 hosted campaigns from the
// title. Purposes 1 and 2 load a client cache, 0 and 3 a master checkpoint. Cancel works even with
// an empty list.
bool scr_SaveCampaignSelection(Game& g, const std::string& action, int row) {
    obj_ServerController& s = sv(g);
    if (!s.CampaignSelectOpen) return false;
    if (action == "Cancel") {
        sessionMenuClose(s, SessionMenu::CampaignChooser);
        campaignPreviewClear(g);
        if (s.CampaignSelectPurpose == 0) sessionMenuOpen(s, SessionMenu::HostAction);
        if (s.CampaignSelectPurpose == 2) sessionMenuOpen(s, SessionMenu::JoinMode);
        // Caches opened offline come from the title's saved campaigns when from anywhere.
        if (s.CampaignSelectPurpose == 1 || s.CampaignSelectPurpose == 3)
            titleReturn(g, 3, true, false);
        return true;
    }
    // An empty list has nothing to move to or load (and no path to read).
    const int count = std::min(s.CampaignChoiceCount, int(s.CampaignChoicePathAR.size()));
    if (count <= 0) return false;
    if (action == "Load") {
        if (s.CampaignChoiceIndex < 0 || s.CampaignChoiceIndex >= count) return false;
        const std::string path = s.CampaignChoicePathAR[size_t(s.CampaignChoiceIndex)];
        sessionMenuClose(s, SessionMenu::CampaignChooser);
        campaignPreviewClear(g);
        if (s.CampaignSelectPurpose == 1 || s.CampaignSelectPurpose == 2) {
            // A client's cache opens offline; a refusal has said why on the status line.
            const bool opened = scr_ClientLoadLatestCampaignCache(g, path);
            if (opened && s.CampaignSelectPurpose == 2) {
                // Rejoining: the cache names the campaign, the player names its host.
                s.NetworkMode = 0;
                s.JoinIntent = 2;
                openJoinPreviousPrompt(g);
                return true;
            }
            if (opened) return true;
            if (s.CampaignSelectPurpose == 2) {
                sessionMenuOpen(s, SessionMenu::JoinMode);
            } else {
                // The list again, with the refusal on the status line; with none left the
                // player is back where the list was opened.
                const std::string why = g.ClientController.OrderStatus;
                if (scr_ClientListCampaignCaches(g) == 0) titleReturn(g, 3, true, false);
                g.ClientController.OrderStatus = why;
            }
            return false;
        }
        const int purpose = s.CampaignSelectPurpose;
        scr_NetworkClose(g, false);
        (void)detectHostAddress(g);
        s.NetworkMode = 1;
        obj_ClientController& c = g.ClientController;
        // Done before the load, so the host's seat is looked for under a usable name when none
        // valid was entered; HostPlayerSlot tells afterwards whether one was found.
        if (s.HostModeChoice == 1 && !scr_PlayerNameValid(c.LocalPlayerName)) {
            c.LocalPlayerName = g.ServerController.SavedPlayerName;
        }
        const bool loaded = scr_SaveLoadMaster(g, path).run();
        if (!loaded) {
            s.NetworkMode = 0;
            statusF(g, "Load failed: {0}", s.SaveLastError);
            // The purpose is put back to 3 after the relisting, so a later Cancel leads to the
            // title rather than to HostAction.
            if (purpose == 3 && scr_SaveListCampaigns(g) > 0) s.CampaignSelectPurpose = 3;
            return false;
        }
        const bool seat = s.HostModeChoice == 1;
        bool listening = false;
        if (seat && s.NetworkSeatCapacity > 1) {
            listening = networkHostListen(g, s.NetworkSeatCapacity - 1);
        } else if (s.HostModeChoice == 2) {
            listening = networkHostListen(g, s.NetworkSeatCapacity);
        }
        if (listening) (void)scr_PortMapperRequestMapping(g);
        // A playing host can go on alone, but a server without a listener is out of reach, so the
        // campaign is marked as not loaded and the menu returns.
        if (!seat && !listening) {
            s.LoadedCampaign = false;
            s.NetworkMode = 0;
            sessionMenuOpen(s, SessionMenu::HostAction);
            statusF(g,
                    "Could not open TCP port {0} on this PC. Close other Quorvane copies, "
                    "then retry.",
                    s.GameListenPort);
            return false;
        }
        // A server gives up any seat the load gave the host, which frees it for that saved player
        // to reconnect. The slot must be used as an index before it becomes -1.
        if (!seat) {
            if (s.HostPlayerSlot >= 0) s.ConnectedAR[size_t(s.HostPlayerSlot)] = false;
            s.HostParticipates = false;
            s.HostPlayerSlot = -1;
            s.LocalPlayerID = 0;
        }
        g.global.StartupTitleHierarchyActive = false;
        scr_NetworkBroadcast(g).run();
        if (seat && !listening) {
            statusF(g,
                    "TCP port {0} is unavailable. Campaign loaded locally; remote players "
                    "cannot reconnect.",
                    s.GameListenPort);
        } else if (seat && s.HostPlayerSlot < 0) {
            status(g,
                   "No unique saved player matches this host name; campaign is running "
                   "Server Only.");
        } else {
            statusF(g, "Campaign restored at Turn {0}; waiting for saved players.",
                    g.WorldState.TurnNumber);
        }
        return true;
    }
    if (action == "Previous") {
        s.CampaignChoiceIndex = std::max(0, s.CampaignChoiceIndex - 1);
    } else if (action == "Next") {
        s.CampaignChoiceIndex = std::min(count - 1, s.CampaignChoiceIndex + 1);
    } else if (action == "Select") {
        // A row outside the list leaves the selection where it was, yet the preview is loaded
        // again and the result is still true.
        if (row >= 0 && row < count) s.CampaignChoiceIndex = row;
    } else {
        return false;
    }
    // Also brings back an index beyond the list: with 5 entries, Previous from 7 gives 6 and then
    // 4.
    s.CampaignChoiceIndex = std::clamp(s.CampaignChoiceIndex, 0, count - 1);
    if (s.CampaignChoiceIndex < s.CampaignChoiceScroll)
        s.CampaignChoiceScroll = s.CampaignChoiceIndex;
    // The page moves just far enough to show the selection: with 5 rows a page and scroll 0, index
    // 5 gives scroll 1, so rows 1 to 5 are visible.
    if (s.CampaignChoiceIndex >= s.CampaignChoiceScroll + s.CampaignRowsPerPage) {
        s.CampaignChoiceScroll = s.CampaignChoiceIndex - s.CampaignRowsPerPage + 1;
    }
    (void)scr_LoadCampaignPreview(g, s.CampaignChoicePathAR[size_t(s.CampaignChoiceIndex)]);
    return true;
}
