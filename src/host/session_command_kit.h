// Holds the helpers the session command files share.
#pragma once
#include <string>
#include <string_view>

#include "accounts/text_entry_dialog.h"
#include "game.h"
#include "net/host_address.h"
#include "text/text.h"

using Cmd = const std::string&;

inline obj_ServerController& sv(Game& g) {
    return g.ServerController;
}
inline void status(Game& g, std::string_view text) {
    g.ClientController.OrderStatus = std::string(scr_Text(g, text));
}
template <class... A>
void statusF(Game& g, std::string_view text, const A&... a) {
    g.ClientController.OrderStatus = scr_TextFormat(g, text, a...);
}
inline const SessionSeams& seams(Game& g) {
    return g.ServerController.SessionSeamsSet;
}

inline void titleReturn(Game& g, int row, bool play, bool newGame) {
    if (!g.global.StartupTitleHierarchyActive) return;
    seamRun(seams(g).scr_TitleHierarchyReturn, g, row, play, newGame);
}

// The text prompt dialog of the accounts layer.
inline void openPrompt(Game& g, const char* purpose, std::string_view prompt,
                       const std::string& text) {
    textEntryOpen(g, purpose, prompt, text);
}

// Detects the LAN address into DetectedHostAddress; HostAddress becomes the address this
// computer hosts on (loopback when none was found).
inline bool detectHostAddress(Game& g) {
    obj_ServerController& s = sv(g);
    s.HostAddress = networkHostingAddress(g);
    s.HostPort = s.GameListenPort;
    return !s.DetectedHostAddress.empty();
}

// The address prompt of a galaxy played before, offering the last endpoint (session_joining).
void openJoinPreviousPrompt(Game& g);

// The commands of the table in session_commands.cpp, by the file that defines them.

// Hosting: session_hosting.cpp.
void cmdHost(Game& g, Cmd);
void cmdPrepareHostNetwork(Game& g, Cmd);
void cmdToggleHostUPnP(Game& g, Cmd);
void cmdDiscoverHostUPnP(Game& g, Cmd);
void cmdHostConnectionContinue(Game& g, Cmd);
void cmdHostConnectionCancel(Game& g, Cmd);
void cmdHostNew(Game& g, Cmd);
void cmdHostLoad(Game& g, Cmd);
void cmdCompleteHostLoadName(Game& g, Cmd);
void cmdHostActionCancel(Game& g, Cmd);
void cmdCompleteHost(Game& g, Cmd);
void cmdCompleteGalaxyName(Game& g, Cmd);
void cmdToggleNPCs(Game& g, Cmd);
void cmdCycleTurnTimeLimit(Game& g, Cmd);
void cmdCycleOpponentVisibility(Game& g, Cmd);
void cmdCycleGalaxySize(Game& g, Cmd);
void cmdStart(Game& g, Cmd);
void cmdRetryHostPort(Game& g, Cmd);
void cmdLoadLatest(Game& g, Cmd);
void cmdChooseCampaign(Game& g, Cmd);
void cmdStartDirectory(Game& g, Cmd command);

// Test tools and diagnostics: session_test_tools.cpp.
void cmdOpenTestTools(Game& g, Cmd);
void cmdTestToolsCancel(Game& g, Cmd);
void cmdTestOffline(Game& g, Cmd);
void cmdTestHostLAN(Game& g, Cmd);
void cmdTestHostInternet(Game& g, Cmd);
void cmdTestJoinLocal(Game& g, Cmd);
void cmdTestJoinLAN(Game& g, Cmd);
void cmdOpenNetworkDiagnostics(Game& g, Cmd);
void cmdRefreshNetworkDiagnostics(Game& g, Cmd);
void cmdCheckHostPort(Game& g, Cmd);
void cmdOpenAccountLoginPreview(Game& g, Cmd);
void cmdNetworkDiagnosticsBack(Game& g, Cmd);

// Joining, reconnecting, the directory destination and recent hosts: session_joining.cpp.
void cmdCompleteJoin(Game& g, Cmd);
void cmdCompleteDirectoryConnect(Game& g, Cmd);
void cmdCompleteJoinName(Game& g, Cmd);
void cmdDirectoryBack(Game& g, Cmd);
void cmdReconnectSubmit(Game& g, Cmd);
void cmdJoin(Game& g, Cmd);
void cmdJoinKeswyn(Game& g, Cmd);
void cmdJoinNew(Game& g, Cmd);
void cmdJoinPrevious(Game& g, Cmd);
void cmdJoinLoad(Game& g, Cmd);
void cmdJoinModeCancel(Game& g, Cmd);
void cmdRetryJoin(Game& g, Cmd);
void cmdSelectRecentHost(Game& g, Cmd command);
void openDirectory(Game& g, int purpose);
void cmdDirectoryDestinationCancel(Game& g, Cmd);
void cmdDirectoryThisPC(Game& g, Cmd);
void cmdDirectoryKeswyn(Game& g, Cmd);
void cmdDirectoryManual(Game& g, Cmd);
