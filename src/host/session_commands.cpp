#include "host/session_commands.h"

#include <algorithm>
#include <cctype>

#include "accounts/text_entry_dialog.h"
#include "client/resume_polling.h"
#include "directory/lobby_table.h"
#include "game.h"
#include "host/client_requests.h"
#include "host/galaxy_startup.h"
#include "host/network_lifecycle.h"
#include "host/new_campaign.h"
#include "host/port_mapper.h"
#include "host/round_publication.h"
#include "net/host_address.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "net/seat_ids.h"
#include "sim/ship_stats.h"
#include "storage/campaign_chooser.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/seat_files.h"
#include "text/text.h"

namespace {

using Cmd = const std::string&;

obj_ServerController& sv(Game& g) {
    return g.ServerController;
}
void status(Game& g, std::string_view text) {
    g.ClientController.OrderStatus = std::string(scr_Text(g, text));
}
template <class... A>
void statusF(Game& g, std::string_view text, const A&... a) {
    g.ClientController.OrderStatus = scr_TextFormat(g, text, a...);
}
int64_t nowMs(Game& g) {
    return g.platform.clock().runMs();
}
const SessionSeams& seams(Game& g) {
    return g.ServerController.SessionSeamsSet;
}

void titleReturn(Game& g, int row, bool play, bool newGame) {
    if (!sv(g).StartupTitleHierarchyActive) return;
    seamRun(seams(g).scr_TitleHierarchyReturn, g, row, play, newGame);
}

// The text prompt dialog of the accounts layer.
void openPrompt(Game& g, const char* purpose, std::string_view prompt, const std::string& text) {
    textEntryOpen(g, purpose, prompt, text);
}

// Detects the LAN address into DetectedHostAddress; HostAddress takes it when found.
bool detectHostAddress(Game& g) {
    obj_ServerController& s = sv(g);
    s.DetectedHostAddress = scr_DetectLocalIPv4(g);
    if (!s.DetectedHostAddress.empty()) s.HostAddress = s.DetectedHostAddress;
    s.HostPort = s.GameListenPort;
    return !s.DetectedHostAddress.empty();
}

std::string endpointText(Game& g) {
    return sv(g).HostAddress + ":" + std::to_string(sv(g).HostPort);
}

bool plainHost(Game& g) {
    return !sv(g).DirectoryHostActive;
}
bool lobbyEditable(Game& g) {
    return plainHost(g) && !sv(g).LoadedCampaign && sv(g).SessionPhase == 0;
}
bool modeIs(Game& g, int m) {
    return sv(g).NetworkMode == m;
}
bool testTools(Game& g) {
    return g.global.TestToolsAvailable && modeIs(g, 0);
}

// ---- hosting ----

void cmdHost(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostUPnPDevelopmentGate = false;
    s.HostConnectionSetupOpen = true;
    s.HostActionSelectOpen = false;
    s.JoinModeSelectOpen = false;
    s.HostModeChoice = s.StartupHostModeEnabled ? 2 : 1;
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

void cmdHostNew(Game& g, Cmd);

void cmdHostConnectionContinue(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostConnectionSetupOpen = false;
    if (s.HostModeChoice == 2) {
        openPrompt(g, "GalaxyName", "Enter a galaxy name (1-24 characters):", "");
        return;
    }
    s.HostActionSelectOpen = true;
    if (s.StartupDirectCreate) {
        cmdHostNew(g, "HostNew");
    } else {
        status(g, "Host and Play selected. Choose New or Load.");
    }
}

void cmdHostConnectionCancel(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostConnectionSetupOpen = false;
    s.HostModeChoice = 0;
    s.StartupDirectCreate = false;
    status(g, "Hosting cancelled.");
    titleReturn(g, s.StartupHostModeEnabled ? 2 : 1, true, false);
}

void cmdHostNew(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostActionSelectOpen = false;
    if (s.HostModeChoice == 2) {
        s.HostConnectionSetupOpen = true;
        cmdHostConnectionContinue(g, "HostConnectionContinue");
        return;
    }
    openPrompt(g, "HostName",
               "Enter your player name (3-24 characters):", g.ServerController.SavedPlayerName);
}

void cmdHostLoad(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    if (s.HostModeChoice == 1) {
        openPrompt(g, "HostLoadName", "Enter the saved player name to take over (1-24 characters):",
                   g.ServerController.SavedPlayerName);
        return;
    }
    s.HostActionSelectOpen = false;
    if (scr_SaveListCampaigns(g) == 0) s.HostActionSelectOpen = true;
}

void cmdCompleteHostLoadName(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostActionSelectOpen = false;
    if (scr_SaveListCampaigns(g) == 0) s.HostActionSelectOpen = true;
}

void cmdHostActionCancel(Game& g, Cmd) {
    sv(g).HostActionSelectOpen = false;
    sv(g).HostConnectionSetupOpen = true;
    status(g, "Review the host connection settings.");
}

void emptySeat(obj_ServerController& s, size_t i) {
    s.ConnectedAR[i] = false;
    s.PlayerNameAR[i].clear();
    s.PlayerIdentityKindAR[i] = 0;
    s.PlayerIdentityHighAR[i] = 0;
    s.PlayerIdentityLowAR[i] = 0;
}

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
    const bool listening = networkHostListen(g, s.NetworkSeatCapacity - 1);
    s.NetworkMode = 1;
    s.HostParticipates = true;
    s.HostPlayerSlot = 0;
    s.LocalPlayerID = 1;
    s.StartupDirectCreate = false;
    s.StartupTitleHierarchyActive = false;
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
    if (!networkHostListen(g, s.NetworkSeatCapacity)) {
        if (s.StartupDirectCreate) {
            s.HostConnectionSetupOpen = true;
        } else {
            s.HostActionSelectOpen = true;
        }
        statusF(g,
                "Could not open TCP port {0} on this PC. Close other Quorvane copies, then retry.",
                s.HostPort);
        return;
    }
    s.NetworkMode = 1;
    s.HostParticipates = false;
    s.HostPlayerSlot = -1;
    s.LocalPlayerID = 0;
    s.NextPlayerID = 1;
    s.StartupDirectCreate = false;
    s.StartupTitleHierarchyActive = false;
    emptySeat(s, 0);
    (void)scr_PortMapperRequestMapping(g);
    scr_NetworkBroadcast(g).run();
    status(g, "Dedicated lobby open; waiting for Player 1.");
}

void broadcastWhenHosting(Game& g) {
    if (sv(g).NetworkMode == 1) scr_NetworkBroadcast(g).run();
}

void cmdToggleNPCs(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.NPCsEnabled = !s.NPCsEnabled;
    status(g, s.NPCsEnabled ? "NPC opponents enabled for new games."
                            : "NPC opponents disabled for new games.");
    broadcastWhenHosting(g);
}

void cmdCycleTurnTimeLimit(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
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

void cmdCycleGalaxySize(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    const int taken = s.NextPlayerID - 1;
    int n = s.GameSectorWidth;
    // The first candidate and at most 8 further sizes: every size once, the current last.
    for (int tries = 0; tries < 9; ++tries) {
        n = n >= 10 || n < 3 ? 3 : n + 1;
        const int capacity = std::min(225, (n * n + 1) / 2);
        if (capacity < taken) continue;
        s.GameSectorWidth = s.GameSectorHeight = n;
        s.GameSectorCount = n * n;
        s.NetworkSeatCapacity = capacity;
        broadcastWhenHosting(g);
        return;
    }
    status(g, "Galaxy size cannot fit the current players.");
}

// The new galaxy's checks; RosterPlayerCount is set first whatever they find.
bool startChecks(Game& g) {
    obj_ServerController& s = sv(g);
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
    g.ServerController.SessionPhase = 1;
    const bool stored = co_await scr_SaveBeginCampaign(g, 0, 0);
    if (stored) {
        (void)co_await scr_SavePlayerLogs(g);
    } else {
        statusF(g, "Game started, but save storage is unavailable: {0}",
                g.ServerController.SaveLastError);
    }
    const bool published = co_await scr_NetworkPublishRound(g, true);
    co_return published;
}

void cmdStart(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    if (s.LoadedCampaign) {
        int absent = 0;
        bool unready = false;
        for (int i = 0; i < s.RosterPlayerCount && i < kMaxHumanPlayers; ++i) {
            const size_t p = size_t(i);
            if (s.PlayerIdentityKindAR[p] <= 0 || !s.TurnPlayerAR[p]) continue;
            if (!s.ConnectedAR[p]) absent = i + 1;
            if (!s.LobbyReadyAR[p]) unready = true;
        }
        if (absent > 0) {
            statusF(g, "Waiting for saved player {0} to reconnect.", absent);
        } else if (unready) {
            status(g, "Every connected player must select Ready before the host can resume.");
        } else {
            s.SessionPhase = 1;
            (void)scr_NetworkPublishRound(g, true).run();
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

void cmdLoadLatest(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    const std::string path = scr_SaveFindLatest(g);
    if (path.empty()) {
        status(g, "No completed campaign checkpoint was found.");
        return;
    }
    scr_NetworkClose(g, true);
    (void)detectHostAddress(g);
    s.NetworkMode = 1;
    const bool loaded = scr_SaveLoadMaster(g, path).run();
    if (!loaded) {
        s.ServerSocket = -1;
        s.NetworkMode = 0;
        statusF(g, "Load failed: {0}", s.SaveLastError);
        return;
    }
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
    const SessionSeams& ss = seams(g);
    // The deadline table and the lobby restore belong to the directory; without them no
    // directory can start, and it says so with the restore's failure text.
    if (!ss.scr_ServerDeadlineRebuild || !ss.scr_ServerLobbyRestore) {
        scr_NetworkClose(g, false);
        status(g, "Saved lobby state could not be restored; directory host did not start.");
        return;
    }
    if (!ss.scr_ServerDeadlineRebuild(g)) {
        scr_NetworkClose(g, false);
        status(g, "Too many saved campaigns for the deadline list; directory host did not start.");
        return;
    }
    s.HostModeChoice = 2;
    s.HostParticipates = false;
    s.HostPlayerSlot = -1;
    s.LocalPlayerID = 0;
    s.HostUPnPEnabled = false;
    if (!networkHostListen(g, s.MaxHumanPlayers)) {
        scr_NetworkClose(g, false);
        statusF(g,
                "Could not open TCP port {0} on this PC. Close other Quorvane copies, then retry.",
                s.GameListenPort);
        return;
    }
    s.NetworkMode = 1;
    s.DirectoryHostActive = true;
    s.SessionPhase = 0;
    if (!ss.scr_ServerLobbyRestore(g)) {
        scr_NetworkClose(g, false);
        s.NetworkMode = 0;
        s.DirectoryHostActive = false;
        status(g, "Saved lobby state could not be restored; directory host did not start.");
        return;
    }
    if (privateDirectory) {
        // A campaign whose bindings cannot be moved keeps them pending; the others still move.
        for (int i = 0; i < s.DirectoryDeadlineCount; ++i) {
            (void)seamAsk(ss.scr_PrivateDirectoryArchiveWithCampaign, false, g,
                          double(s.DirectoryDeadlineHighAR[size_t(i)]),
                          double(s.DirectoryDeadlineLowAR[size_t(i)]));
        }
        s.HostConnectionSetupOpen = false;
        s.StartupDirectCreate = false;
        s.HostPort = s.GameListenPort;
        s.StartupPresentationPhase = 2;
        s.StartupTitleHierarchyActive = false;
    }
    status(g, privateDirectory ? "Private Galaxy directory open; waiting for players."
                               : "Server directory open; waiting for Galaxy creators.");
}

// ---- test tools and diagnostics ----

void cmdOpenTestTools(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostUPnPDevelopmentGate = false;
    s.TestToolsOpen = true;
    s.NetworkDiagnosticsOpen = s.HostConnectionSetupOpen = s.HostActionSelectOpen = false;
    s.JoinModeSelectOpen = false;
    status(g, "Choose a testing tool.");
}
void cmdTestToolsCancel(Game& g, Cmd) {
    sv(g).TestToolsOpen = sv(g).NetworkDiagnosticsOpen = false;
    status(g, "Choose Host, Join, or Test.");
    titleReturn(g, 2, false, false);
}
void cmdTestOffline(Game& g, Cmd) {
    sv(g).TestToolsOpen = false;
    seamRun(seams(g).scr_ServerCommand, g, std::string("StartTestGalaxy"));
}
void cmdTestHostLAN(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostUPnPDevelopmentGate = false;
    s.TestToolsOpen = false;
    s.HostModeChoice = 1;
    const std::string saved = g.ServerController.SavedPlayerName;
    g.ClientController.LocalPlayerName = scr_PlayerNameValid(saved, true) ? saved : "Host Tester";
    s.GalaxyName = "LAN Test";
    cmdCompleteHost(g, "CompleteHost");
}
void cmdTestHostInternet(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.TestToolsOpen = false;
    s.HostUPnPDevelopmentGate = true;
    s.HostConnectionSetupOpen = true;
    s.HostActionSelectOpen = s.JoinModeSelectOpen = false;
    s.HostModeChoice = 1;
    s.HostUPnPEnabled = true;
    (void)detectHostAddress(g);
    status(g,
           "UNSAFE TEST: continuing may open TCP 6510 on this router after the host listener "
           "starts.");
}
void cmdCompleteJoin(Game& g, Cmd);
void cmdJoinNew(Game& g, Cmd);
void cmdTestJoinLocal(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.TestToolsOpen = false;
    s.JoinIntent = 1;
    s.PendingJoinAddress = "127.0.0.1";
    s.PendingJoinPort = s.GameListenPort;
    const std::string saved = g.ServerController.SavedPlayerName;
    g.ClientController.LocalPlayerName =
        scr_PlayerNameValid(saved, true) ? saved.substr(0, 22) + " 2" : "Local Tester";
    cmdCompleteJoin(g, "CompleteJoin");
}
void cmdTestJoinLAN(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.TestToolsOpen = false;
    s.HostAddress = s.LastJoinAddress;
    s.HostPort = s.LastJoinPort;
    cmdJoinNew(g, "JoinNew");
}
void cmdOpenNetworkDiagnostics(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.TestToolsOpen = false;
    s.NetworkDiagnosticsOpen = true;
    s.NetworkPortCheckState = 0;
    s.DetectedHostAddress = scr_DetectLocalIPv4(g);
    status(g, "LAN diagnostics open.");
}
void cmdRefreshNetworkDiagnostics(Game& g, Cmd) {
    sv(g).DetectedHostAddress = scr_DetectLocalIPv4(g);
    sv(g).NetworkPortCheckState = 0;
    status(g, "LAN address refreshed; port check reset.");
}
void cmdCheckHostPort(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    const int id = g.platform.sockets().listen(s.GameListenPort, 1, kHostIncomingMessageCap);
    if (id >= 0) {
        g.platform.sockets().close(id);
        s.NetworkPortCheckState = 1;
        statusF(g, "TCP port {0} is available for hosting.", s.GameListenPort);
    } else {
        s.NetworkPortCheckState = 2;
        statusF(g, "TCP port {0} is unavailable or blocked for this process.", s.GameListenPort);
    }
}
void cmdNetworkDiagnosticsBack(Game& g, Cmd) {
    sv(g).NetworkDiagnosticsOpen = false;
    sv(g).TestToolsOpen = true;
    status(g, "Choose a local or LAN testing tool.");
}

// ---- joining ----

void forgetPrivateClient(Game& g) {
    obj_ServerController& s = sv(g);
    s.PrivateDirectoryClient = false;
    s.PrivateDirectoryClientKey.clear();
    s.PrivateSeatApprovalUntil = 0;
    s.PrivateSeatClientCode.clear();
    s.PrivatePairNonce.clear();
    s.PrivatePairPublic.clear();
}

bool keswynEndpoint(Game& g, const std::string& host, int port) {
    const obj_ServerController& s = sv(g);
    if (seams(g).scr_KeswynGameEndpoint) return seams(g).scr_KeswynGameEndpoint(g, host, port);
    // The maker's endpoint is a setting: compared without regard to letter case.
    auto lower = [](std::string t) {
        for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    return lower(host) == lower(s.KeswynHostAddress) && port == s.KeswynHostPort;
}

void resetAttempt(Game& g) {
    obj_ServerController& s = sv(g);
    s.ConnectionAttemptStarted = s.ConnectionProgressSeen = nowMs(g);
    s.ConnectionHostRemembered = s.ProfileSent = false;
    s.ClientConnectionReady = s.ClientRegistrationConfirmed = false;
    s.ClientAuthState = 0;
    s.ClientAuthRequestID = -1;
    s.ClientAuthChallengeID.clear();
}

// Starts the client connect; false when the socket could not even be made (or the connect
// was refused at once by a blocking socket layer).
int startConnect(Game& g) {
    obj_ServerController& s = sv(g);
    const int id = g.platform.sockets().connect(s.HostAddress, s.HostPort, kJoinConnectTimeoutMS,
                                                networkClientSocketLimits());
    if (id >= 0) scr_NetworkTransportClear(g, id);
    return id;
}

// The unanswered connect's socket and transport record are let go.
void dropPendingSocket(Game& g) {
    obj_ServerController& s = sv(g);
    if (s.ClientSocket >= 0) {
        scr_NetworkTransportClear(g, s.ClientSocket);
        g.platform.sockets().close(s.ClientSocket);
    }
    s.PendingConnectKind = SessionConnectKind::None;
}

void joinFailed(Game& g) {
    obj_ServerController& s = sv(g);
    const bool pairing = s.PendingConnectPairing;
    dropPendingSocket(g);
    seamRun(seams(g).scr_PrivatePairClearClient, g);
    forgetPrivateClient(g);
    s.ClientSocket = -1;
    s.NetworkMode = 0;
    s.ConnectionRetryAvailable = true;
    if (s.DirectoryClientActive || pairing) {
        s.DirectoryDestinationOpen = true;
    } else {
        s.JoinModeSelectOpen = true;
    }
    s.DirectoryClientActive = false;
    statusF(g,
            "Could not reach {0}:{1}. The server may be busy or unavailable. Check your "
            "connection and the server address, then retry.",
            s.HostAddress, s.HostPort);
}

void reconnectFailed(Game& g) {
    obj_ServerController& s = sv(g);
    dropPendingSocket(g);
    s.ClientSocket = -1;
    s.UploadAfterReconnect = false;
    s.NetworkMode = 4;
    status(g, "Could not reach the host; draft retained.");
}

void connectFailed(Game& g) {
    if (sv(g).PendingConnectKind == SessionConnectKind::Reconnect) {
        reconnectFailed(g);
    } else {
        joinFailed(g);
    }
}

void cmdCompleteJoin(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    obj_ClientController& c = g.ClientController;
    forgetPrivateClient(g);
    const std::string host = scr_NetworkNormalizeHostAddress(
        g, s.PendingJoinAddress + ":" + std::to_string(s.PendingJoinPort));
    if (host.empty()) {
        status(g, "Invalid host address. Enter an IPv4 address or hostname with an optional port.");
        return;
    }
    const int port = s.ParsedHostPort;
    s.ClientKeswynAuthentication = s.DirectoryConnectPending || keswynEndpoint(g, host, port);
    if (s.ClientKeswynAuthentication) {
        s.PrivatePairCode.clear();
        s.KeswynJoinAsDirectory = s.DirectoryConnectPending || s.DirectoryClientFeatureEnabled;
        if (!seams(g).scr_SharedAuthRequireLogin) {
            // No sign-in in this build: it ends as a cancelled sign-in does.
            if (s.KeswynJoinAsDirectory) {
                s.DirectoryDestinationOpen = true;
            } else {
                s.JoinModeSelectOpen = true;
            }
            status(g, "Account sign-in is unavailable in this build.");
            return;
        }
        if (seams(g).scr_SharedAuthRequireLogin(g, "CompleteKeswynJoin")) return;
    }
    s.DirectoryClientActive = s.ClientKeswynAuthentication &&
                              (s.DirectoryConnectPending || s.DirectoryClientFeatureEnabled);
    if (s.DirectoryClientActive && s.DirectoryClientPurpose == 0) s.DirectoryClientPurpose = 2;
    s.DirectoryClientListRequested = s.DirectoryClientListReady = false;
    s.DirectoryResumeReady = s.DirectoryResumePending = false;
    s.DirectoryClientInLobby = s.DirectoryClientSnapshotReady = false;
    s.DirectoryClientListCount = s.DirectoryResumeCount = 0;
    scr_ClientResumeReset(g);
    if (s.JoinIntent == 1 && !scr_PlayerNameValid(c.LocalPlayerName, true)) {
        status(g,
               "Player name needs 3 letters or digits, cannot be NPC, and cannot start or end "
               "with a space.");
        return;
    }
    s.HostAddress = s.LastJoinAddress = host;
    s.HostPort = s.LastJoinPort = port;
    networkWriteLastHost(g);
    s.ConnectionRetryIntent = s.JoinIntent;
    s.ConnectionRetryName = c.LocalPlayerName;
    s.ConnectionRetryAvailable = false;
    resetAttempt(g);
    s.PendingConnectKind = SessionConnectKind::Join;
    s.PendingConnectPairing = !s.PrivatePairCode.empty();
    s.NetworkMode = 2;
    s.ClientSocket = startConnect(g);
    if (s.ClientSocket < 0) connectFailed(g);
}

void cmdCompleteDirectoryConnect(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.DirectoryConnectPending = true;
    cmdCompleteJoin(g, "CompleteJoin");
    s.DirectoryConnectPending = false;
    if (s.NetworkMode != 2 && !g.ClientController.AccountLoginOpen) {
        s.DirectoryClientActive = false;
        s.JoinModeSelectOpen = false;
        s.DirectoryDestinationOpen = true;
    }
}

void cmdCompleteJoinName(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    const std::string& name = g.ClientController.LocalPlayerName;
    if (s.ClientSocket < 0 || !scr_PlayerNameValid(name, true)) return;
    if (scr_NetworkSubmitProfile(g, name)) s.ProfileSent = true;
    status(g, "Registering player name...");
}

void cmdDirectoryBack(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    scr_NetworkClose(g, true);
    s.NetworkMode = 0;
    s.DirectoryDestinationOpen = false;
    s.DirectoryClientPurpose = 0;
    status(g, "Directory connection closed.");
    titleReturn(g, 0, true, false);
}

void cmdReconnectSubmit(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    const obj_ClientController& c = g.ClientController;
    forgetPrivateClient(g);
    s.PrivatePairCode.clear();
    s.ClientKeswynAuthentication =
        s.ClientKeswynAuthentication || keswynEndpoint(g, s.HostAddress, s.HostPort);
    if (c.CampaignIDHigh == 0 || c.LocalPlayerID < 1) {
        status(g, "This draft is not attached to a campaign.");
        return;
    }
    if (s.HostAddress.empty()) {
        status(g, "No previous host address is available.");
        return;
    }
    s.ReconnectCampaignHigh = c.CampaignIDHigh;
    s.ReconnectCampaignLow = c.CampaignIDLow;
    s.ReconnectTurn = c.PendingTurn;
    s.JoinIntent = 2;
    s.UploadAfterReconnect = true;
    s.ReconnectMissedTurn = 0;
    s.ReconnectDispositionKnown = s.ReconnectPriorAccepted = false;
    resetAttempt(g);
    s.PendingConnectKind = SessionConnectKind::Reconnect;
    s.PendingConnectPairing = false;
    s.NetworkMode = 2;
    s.ClientSocket = startConnect(g);
    if (s.ClientSocket < 0) connectFailed(g);
}

void cmdJoin(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostUPnPDevelopmentGate = false;
    s.JoinModeSelectOpen = true;
    s.HostConnectionSetupOpen = s.HostActionSelectOpen = false;
    s.HostAddress = s.LastJoinAddress;
    s.HostPort = s.LastJoinPort;
    status(g, "Choose how to join a galaxy.");
}
void cmdJoinKeswyn(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.JoinModeSelectOpen = false;
    s.JoinIntent = 1;
    s.PendingJoinAddress = s.KeswynHostAddress;
    s.PendingJoinPort = s.KeswynHostPort;
    openPrompt(g, "JoinName", "New galaxy: enter your player name (3-24 characters):",
               g.ServerController.SavedPlayerName);
}
void cmdJoinNew(Game& g, Cmd) {
    sv(g).JoinModeSelectOpen = false;
    sv(g).JoinIntent = 1;
    openPrompt(g, "JoinNewAddress", "New galaxy host address (optional :port):", endpointText(g));
}
void cmdJoinPrevious(Game& g, Cmd) {
    sv(g).JoinModeSelectOpen = false;
    sv(g).JoinIntent = 2;
    openPrompt(g, "JoinPreviousAddress",
               "Previous galaxy host address (optional :port):", endpointText(g));
}
void cmdJoinLoad(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.JoinModeSelectOpen = false;
    const int rows = seamAsk(seams(g).scr_ClientListCampaignCaches, 0, g);
    if (rows > 0) {
        s.CampaignSelectOpen = true;
        s.CampaignSelectPurpose = 2;
    } else {
        s.JoinModeSelectOpen = true;
    }
}
void cmdJoinModeCancel(Game& g, Cmd) {
    sv(g).JoinModeSelectOpen = false;
    sv(g).JoinIntent = 0;
    status(g, "Joining cancelled.");
    titleReturn(g, 0, true, false);
}
void cmdRetryJoin(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.JoinModeSelectOpen = false;
    s.JoinIntent = s.ConnectionRetryIntent;
    s.PendingJoinAddress = s.HostAddress;
    s.PendingJoinPort = s.HostPort;
    g.ClientController.LocalPlayerName = s.ConnectionRetryName;
    cmdCompleteJoin(g, "CompleteJoin");
}
void cmdSelectRecentHost(Game& g, Cmd command) {
    obj_ServerController& s = sv(g);
    const int entry = command.back() - '1';
    if (entry >= s.RecentHostCount) return;
    s.HostAddress = s.LastJoinAddress = s.RecentHostAddressAR[size_t(entry)];
    s.HostPort = s.LastJoinPort = s.RecentHostPortAR[size_t(entry)];
    networkWriteLastHost(g);
    statusF(g, "Selected recent host {0}:{1}. Choose New.", s.HostAddress, s.HostPort);
}
void openDirectory(Game& g, int purpose) {
    obj_ServerController& s = sv(g);
    s.DirectoryClientPurpose = purpose;
    s.DirectoryDestinationOpen = true;
    s.JoinModeSelectOpen = s.HostConnectionSetupOpen = s.HostActionSelectOpen = false;
    s.DirectoryClientPage = 0;
}
void cmdDirectoryDestinationCancel(Game& g, Cmd) {
    sv(g).DirectoryDestinationOpen = false;
    sv(g).DirectoryClientPurpose = 0;
    titleReturn(g, 0, true, false);
}
void cmdDirectoryThisPC(Game& g, Cmd) {
    sv(g).DirectoryDestinationOpen = false;
    sv(g).DirectoryClientPurpose = 0;
    sv(g).StartupDirectCreate = true;
    cmdHost(g, "Host");
}
void cmdDirectoryKeswyn(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.DirectoryDestinationOpen = false;
    s.JoinIntent = 1;
    s.PendingJoinAddress = s.KeswynHostAddress;
    s.PendingJoinPort = s.KeswynHostPort;
    openPrompt(g, "DirectoryPlayerName",
               "Enter your player name (3-24 characters):", g.ServerController.SavedPlayerName);
}
void cmdDirectoryManual(Game& g, Cmd) {
    sv(g).DirectoryDestinationOpen = false;
    sv(g).JoinIntent = 1;
    openPrompt(g, "DirectoryAddress", "Server address (optional :port):", endpointText(g));
}

// ---- the table ----

struct CommandRow {
    const char* name;
    bool (*gate)(Game&);
    void (*run)(Game&, Cmd);
};

bool setupOpen(Game& g) {
    return sv(g).HostConnectionSetupOpen;
}
bool actionOpen(Game& g) {
    return sv(g).HostActionSelectOpen;
}
bool hostOrServer(Game& g) {
    return sv(g).HostModeChoice == 1 || sv(g).HostModeChoice == 2;
}
bool always(Game&) {
    return true;
}

const CommandRow kCommands[] = {
    {"DirectoryBack", [](Game& g) { return sv(g).DirectoryClientActive; }, cmdDirectoryBack},
    {"StartDirectoryHost",
     [](Game& g) { return modeIs(g, 0) && g.platform.env().get("QUORVANE_DIRECTORY_HOST") == "1"; },
     cmdStartDirectory},
    {"StartPrivateDirectory",
     [](Game& g) {
         return modeIs(g, 0) && ((sv(g).HostModeChoice == 2 && setupOpen(g)) ||
                                 g.platform.env().get("QUORVANE_PRIVATE_DIRECTORY_HOST") == "1");
     },
     cmdStartDirectory},
    {"Start", [](Game& g) { return modeIs(g, 1) && sv(g).SessionPhase == 0 && plainHost(g); },
     cmdStart},
    {"LoadLatest", [](Game& g) { return modeIs(g, 0); }, cmdLoadLatest},
    {"ChooseCampaign", [](Game& g) { return modeIs(g, 0); }, cmdChooseCampaign},
    {"ReconnectSubmit", [](Game& g) { return modeIs(g, 4); }, cmdReconnectSubmit},
    {"CompleteJoinName", [](Game& g) { return modeIs(g, 2); }, cmdCompleteJoinName},
    {"ToggleNPCs", [](Game& g) { return lobbyEditable(g) && (modeIs(g, 0) || modeIs(g, 1)); },
     cmdToggleNPCs},
    {"CycleTurnTimeLimit", [](Game& g) { return lobbyEditable(g) && modeIs(g, 1); },
     cmdCycleTurnTimeLimit},
    {"CycleOpponentVisibility", [](Game& g) { return lobbyEditable(g) && modeIs(g, 1); },
     cmdCycleOpponentVisibility},
    {"CycleGalaxySize", [](Game& g) { return lobbyEditable(g) && modeIs(g, 1); },
     cmdCycleGalaxySize},
    // Every test-tool row is behind the development switch.
    {"OpenTestTools", testTools, cmdOpenTestTools},
    {"TestToolsCancel", testTools, cmdTestToolsCancel},
    {"TestOffline", testTools, cmdTestOffline},
    {"TestHostLAN", testTools, cmdTestHostLAN},
    {"TestHostInternet", testTools, cmdTestHostInternet},
    {"TestJoinLocal", testTools, cmdTestJoinLocal},
    {"TestJoinLAN", testTools, cmdTestJoinLAN},
    {"OpenNetworkDiagnostics", testTools, cmdOpenNetworkDiagnostics},
    {"RefreshNetworkDiagnostics", testTools, cmdRefreshNetworkDiagnostics},
    {"CheckHostPort", testTools, cmdCheckHostPort},
    {"NetworkDiagnosticsBack", testTools, cmdNetworkDiagnosticsBack},
    {"SelectRecentHost1", [](Game& g) { return modeIs(g, 0); }, cmdSelectRecentHost},
    {"SelectRecentHost2", [](Game& g) { return modeIs(g, 0); }, cmdSelectRecentHost},
    {"SelectRecentHost3", [](Game& g) { return modeIs(g, 0); }, cmdSelectRecentHost},
    // From here on every row also needs NetworkMode 0.
    {"OpenDirectoryCreate", [](Game& g) { return sv(g).DirectoryClientFeatureEnabled; },
     [](Game& g, Cmd) { openDirectory(g, 1); }},
    {"OpenDirectoryJoin", [](Game& g) { return sv(g).DirectoryClientFeatureEnabled; },
     [](Game& g, Cmd) { openDirectory(g, 2); }},
    {"DirectoryDestinationCancel", always, cmdDirectoryDestinationCancel},
    {"DirectoryThisPC",
     [](Game& g) { return sv(g).DirectoryDestinationOpen && sv(g).DirectoryClientPurpose == 1; },
     cmdDirectoryThisPC},
    {"DirectoryKeswyn", [](Game& g) { return sv(g).DirectoryDestinationOpen; }, cmdDirectoryKeswyn},
    {"DirectoryManual", [](Game& g) { return sv(g).DirectoryDestinationOpen; }, cmdDirectoryManual},
    {"Host", always, cmdHost},
    {"PrepareHostNetwork", [](Game& g) { return setupOpen(g) || actionOpen(g); },
     cmdPrepareHostNetwork},
    {"ToggleHostUPnP", [](Game& g) { return setupOpen(g) && sv(g).HostModeChoice == 1; },
     cmdToggleHostUPnP},
    {"DiscoverHostUPnP",
     [](Game& g) { return setupOpen(g) && sv(g).HostModeChoice == 1 && sv(g).HostUPnPEnabled; },
     cmdDiscoverHostUPnP},
    {"HostConnectionContinue", [](Game& g) { return setupOpen(g) && hostOrServer(g); },
     cmdHostConnectionContinue},
    {"HostConnectionCancel", setupOpen, cmdHostConnectionCancel},
    {"HostNew", [](Game& g) { return actionOpen(g) && hostOrServer(g); }, cmdHostNew},
    {"CompleteGalaxyName", always, cmdCompleteGalaxyName},
    {"HostLoad", [](Game& g) { return actionOpen(g) && hostOrServer(g); }, cmdHostLoad},
    {"CompleteHostLoadName", [](Game& g) { return actionOpen(g) && sv(g).HostModeChoice == 1; },
     cmdCompleteHostLoadName},
    {"HostActionCancel", always, cmdHostActionCancel},
    {"Join", always, cmdJoin},
    {"RetryJoin",
     [](Game& g) {
         return sv(g).ConnectionRetryAvailable && sv(g).ConnectionRetryIntent >= 1 &&
                !sv(g).HostAddress.empty();
     },
     cmdRetryJoin},
    {"JoinKeswyn", [](Game& g) { return sv(g).JoinModeSelectOpen; }, cmdJoinKeswyn},
    {"JoinNew", always, cmdJoinNew},
    {"JoinPrevious", always, cmdJoinPrevious},
    {"JoinLoad", always, cmdJoinLoad},
    {"JoinModeCancel", always, cmdJoinModeCancel},
    {"CompleteHost", always, cmdCompleteHost},
    {"CompleteJoin", always, cmdCompleteJoin},
    {"CompleteDirectoryConnect", always, cmdCompleteDirectoryConnect},
};
constexpr size_t kFirstNoSessionRow = 26;

}  // namespace

void scr_NetworkCommand(Game& g, const std::string& command) {
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        const CommandRow& row = kCommands[i];
        if (command != row.name) continue;
        if (i >= kFirstNoSessionRow && !modeIs(g, 0)) return;
        if (row.gate(g)) row.run(g, command);
        return;
    }
}

bool scr_SaveCampaignSelection(Game& g, const std::string& action, int row) {
    obj_ServerController& s = sv(g);
    if (!s.CampaignSelectOpen) return false;
    if (action == "Cancel") {
        s.CampaignSelectOpen = false;
        campaignPreviewClear(g);
        if (s.CampaignSelectPurpose == 0) s.HostActionSelectOpen = true;
        if (s.CampaignSelectPurpose == 2) s.JoinModeSelectOpen = true;
        if (s.CampaignSelectPurpose == 3) titleReturn(g, 3, true, false);
        return true;
    }
    if (action == "Load") {
        const std::string path = s.CampaignChoicePathAR[size_t(s.CampaignChoiceIndex)];
        s.CampaignSelectOpen = false;
        campaignPreviewClear(g);
        if (s.CampaignSelectPurpose != 0 && s.CampaignSelectPurpose != 3) {
            // Opening a client cache belongs to the client; not in this build.
            if (s.CampaignSelectPurpose == 2) s.JoinModeSelectOpen = true;
            return false;
        }
        const int purpose = s.CampaignSelectPurpose;
        scr_NetworkClose(g, false);
        (void)detectHostAddress(g);
        s.NetworkMode = 1;
        obj_ClientController& c = g.ClientController;
        if (s.HostModeChoice == 1 && !scr_PlayerNameValid(c.LocalPlayerName)) {
            c.LocalPlayerName = g.ServerController.SavedPlayerName;
        }
        const bool loaded = scr_SaveLoadMaster(g, path).run();
        if (!loaded) {
            s.NetworkMode = 0;
            statusF(g, "Load failed: {0}", s.SaveLastError);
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
        if (!seat && !listening) {
            s.LoadedCampaign = false;
            s.NetworkMode = 0;
            s.HostActionSelectOpen = true;
            statusF(g,
                    "Could not open TCP port {0} on this PC. Close other Quorvane copies, "
                    "then retry.",
                    s.GameListenPort);
            return false;
        }
        if (!seat) {
            if (s.HostPlayerSlot >= 0) s.ConnectedAR[size_t(s.HostPlayerSlot)] = false;
            s.HostParticipates = false;
            s.HostPlayerSlot = -1;
            s.LocalPlayerID = 0;
        }
        s.StartupTitleHierarchyActive = false;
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
        s.CampaignChoiceIndex = std::min(s.CampaignChoiceCount - 1, s.CampaignChoiceIndex + 1);
    } else if (action == "Select") {
        if (row >= 0 && row < s.CampaignChoiceCount) s.CampaignChoiceIndex = row;
    } else {
        return false;
    }
    if (s.CampaignChoiceIndex < s.CampaignChoiceScroll)
        s.CampaignChoiceScroll = s.CampaignChoiceIndex;
    if (s.CampaignChoiceIndex >= s.CampaignChoiceScroll + s.CampaignRowsPerPage) {
        s.CampaignChoiceScroll = s.CampaignChoiceIndex - s.CampaignRowsPerPage + 1;
    }
    (void)scr_LoadCampaignPreview(g, s.CampaignChoicePathAR[size_t(s.CampaignChoiceIndex)]);
    return true;
}

bool sessionConnectEvent(Game& g, const SocketEvent& e) {
    obj_ServerController& s = sv(g);
    if (s.PendingConnectKind == SessionConnectKind::None || s.NetworkMode != 2 ||
        e.socket != s.ClientSocket) {
        return false;
    }
    if (e.kind == SocketEventKind::Disconnect) {
        connectFailed(g);
        return true;
    }
    if (e.kind != SocketEventKind::Connect) return false;
    const SessionConnectKind kind = s.PendingConnectKind;
    s.PendingConnectKind = SessionConnectKind::None;
    s.LastServerSeen = nowMs(g);
    // The networking event marks the connection ready and sends a plain host the profile.
    scr_NetworkEvent(g, e);
    if (kind == SessionConnectKind::Reconnect) {
        g.ClientController.SubmissionPending = true;
        status(g, "Connecting to verify and upload orders...");
    } else {
        status(g, "Connected to host; verifying player...");
    }
    return true;
}

void sessionConnectWatch(Game& g) {
    obj_ServerController& s = sv(g);
    if (s.PendingConnectKind == SessionConnectKind::None || s.NetworkMode != 2) return;
    if (nowMs(g) - s.ConnectionAttemptStarted >= kJoinConnectTimeoutMS) {
        connectFailed(g);
        return;
    }
    // The host's handshake time-out counts from the connection, not from the attempt.
    s.ConnectionProgressSeen = nowMs(g);
}

void sessionListenPortFromEnvironment(Game& g) {
    const std::string text = g.platform.env().get("QUORVANE_LISTEN_PORT");
    if (text.empty() || text.size() > 5) return;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return;
        port = port * 10 + (c - '0');
    }
    if (port >= 1 && port <= 65535) g.ServerController.GameListenPort = port;
}
