/*
 * Turns a command name into a handler call. scr_NetworkCommand walks the static kCommands table,
 * finds the row by its exact name, asks that row's gate whether the current session state permits
 * the command, and runs the handler. The gates read obj_ServerController, the globals and the
 * environment, while the handlers make the changes. NetworkMode is the state they lean on, and
 * rows from kFirstNoSessionRow on need it to be 0 besides passing their own gate. Separately, the
 * listening port can be taken from an environment variable.
 */
#include "host/session_commands.h"

#include "game.h"
#include "host/port_mapper.h"
#include "host/session_command_kit.h"
#include "net/host_address.h"

namespace {

// False while this host runs a directory, which closes Start, RetryHostPort and the lobby settings
// to it.
bool plainHost(Game& g) {
    return !sv(g).DirectoryHostActive;
}
// Lobby settings may change only for a new campaign still in its lobby: a loaded one refuses them,
// and so does any session whose SessionPhase has left 0.
bool lobbyEditable(Game& g) {
    return plainHost(g) && !sv(g).LoadedCampaign && sv(g).SessionPhase == 0;
}
bool modeIs(Game& g, int m) {
    return sv(g).NetworkMode == m;
}
bool testTools(Game& g) {
    return g.global.TestToolsAvailable && modeIs(g, 0);
}

// ---- the table ----

struct CommandRow {
    // Compared whole and with case, and also passed to run, so one handler can serve several
    // names: cmdStartDirectory tells its two rows apart by it.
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
// Excludes 0, the value cmdHostConnectionCancel leaves; 1 is a host with a seat, 2 a server
// without one.
bool hostOrServer(Game& g) {
    return sv(g).HostModeChoice == 1 || sv(g).HostModeChoice == 2;
}
// For rows with no condition of their own; they all lie past kFirstNoSessionRow, so NetworkMode 0
// is still required.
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
         // Either way in needs mode 0: from the setup menu with the server choice made, or through
         // the environment variable set to exactly 1.
         return modeIs(g, 0) && ((sv(g).HostModeChoice == 2 && setupOpen(g)) ||
                                 g.platform.env().get("QUORVANE_PRIVATE_DIRECTORY_HOST") == "1");
     },
     cmdStartDirectory},
    {"Start", [](Game& g) { return modeIs(g, 1) && sv(g).SessionPhase == 0 && plainHost(g); },
     cmdStart},
    {"RetryHostPort",
     [](Game& g) { return modeIs(g, 1) && plainHost(g) && sv(g).HostListenRefused; },
     cmdRetryHostPort},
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
    {"OpenAccountLoginPreview", testTools, cmdOpenAccountLoginPreview},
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
// Index into kCommands, counted from 0 by hand, so adding or removing rows above it moves the
// boundary. Row 26 is SelectRecentHost2; it and SelectRecentHost3 already ask for mode 0 in their
// gates, so the extra check first matters at OpenDirectoryCreate, row 28.
constexpr size_t kFirstNoSessionRow = 26;

}  // namespace

void scr_NetworkCommand(Game& g, const std::string& command) {
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        const CommandRow& row = kCommands[i];
        if (command != row.name) continue;
        // A refusal here or by the gate is silent, and the search ends either way, since no later
        // row carries the same name.
        if (i >= kFirstNoSessionRow && !modeIs(g, 0)) return;
        if (row.gate(g)) row.run(g, command);
        return;
    }
}

// Overrides GameListenPort only with a plain decimal from 1 to 65535; anything else, a sign or a
// space included, leaves the port as it was.
void sessionListenPortFromEnvironment(Game& g) {
    const std::string text = g.platform.env().get("QUORVANE_LISTEN_PORT");
    // Five digits at most keep the sum at or below 99999, so port cannot overflow an int before
    // the range test.
    if (text.empty() || text.size() > 5) return;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return;
        port = port * 10 + (c - '0');
    }
    if (port >= 1 && port <= 65535) g.ServerController.GameListenPort = port;
}
