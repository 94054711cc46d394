/*
 * Runs the testing menu: shortcuts that start an offline, hosted or joined test game with
 * ready-made settings, and a diagnostics page for the LAN address and host port. The shortcuts
 * fill in the same controller fields as the normal screens and then call the normal host and join
 * commands, so a test game takes the same path as a real one. Each command closes the menu it came
 * from before handing over.
 */
#include "accounts/account_login_dialog.h"
#include "game.h"
#include "host/session_command_kit.h"
#include "net/host_address.h"
#include "net/message_catalogue.h"
#include "net/seat_ids.h"

void cmdOpenTestTools(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostUPnPDevelopmentGate = false;
    sessionMenuOpen(s, SessionMenu::TestTools);
    sessionMenuClose(s, SessionMenu::NetworkDiagnostics);
    sessionMenuClose(s, SessionMenu::HostConnectionSetup);
    sessionMenuClose(s, SessionMenu::HostAction);
    sessionMenuClose(s, SessionMenu::JoinMode);
    status(g, "Choose a testing tool.");
}
void cmdTestToolsCancel(Game& g, Cmd) {
    // Both menus are closed, so cancelling works from either of them.
    sessionMenuClose(sv(g), SessionMenu::TestTools);
    sessionMenuClose(sv(g), SessionMenu::NetworkDiagnostics);
    status(g, "Choose Host, Join, or Test.");
    titleReturn(g, 2, false, false);
}
void cmdTestOffline(Game& g, Cmd) {
    sessionMenuClose(sv(g), SessionMenu::TestTools);
    seamRun(seams(g).scr_ServerCommand, g, std::string("StartTestGalaxy"));
}
void cmdTestHostLAN(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostUPnPDevelopmentGate = false;
    sessionMenuClose(s, SessionMenu::TestTools);
    s.HostModeChoice = 1;
    const std::string saved = g.ServerController.SavedPlayerName;
    // An unusable saved name is replaced, so the test can start without a name prompt.
    g.ClientController.LocalPlayerName = scr_PlayerNameValid(saved, true) ? saved : "Host Tester";
    s.GalaxyName = "LAN Test";
    cmdCompleteHost(g, "CompleteHost");
}
void cmdTestHostInternet(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::TestTools);
    // The gate is raised only by this command; opening the test tools or hosting the LAN test
    // lowers it again.
    s.HostUPnPDevelopmentGate = true;
    sessionMenuOpen(s, SessionMenu::HostConnectionSetup);
    sessionMenuClose(s, SessionMenu::HostAction);
    sessionMenuClose(s, SessionMenu::JoinMode);
    s.HostModeChoice = 1;
    s.HostUPnPEnabled = true;
    (void)detectHostAddress(g);
    status(g,
           "UNSAFE TEST: continuing may open TCP 6510 on this router after the host listener "
           "starts.");
}
void cmdTestJoinLocal(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::TestTools);
    s.JoinIntent = 1;
    s.PendingJoinAddress = "127.0.0.1";
    s.PendingJoinPort = s.GameListenPort;
    const std::string saved = g.ServerController.SavedPlayerName;
    // Cutting to 22 characters leaves room for the two-character suffix within the 24 the name
    // prompts allow: a 24-character name becomes 22 + 2 = 24, and a saved "Alice" joins as "Alice
    // 2". The suffix tells the joining player apart from a host using the same saved name.
    g.ClientController.LocalPlayerName =
        scr_PlayerNameValid(saved, true) ? saved.substr(0, 22) + " 2" : "Local Tester";
    cmdCompleteJoin(g, "CompleteJoin");
}
void cmdTestJoinLAN(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::TestTools);
    // Set first because cmdJoinNew builds its prompt text from HostAddress and HostPort.
    s.HostAddress = s.LastJoinAddress;
    s.HostPort = s.LastJoinPort;
    cmdJoinNew(g, "JoinNew");
}
void cmdOpenNetworkDiagnostics(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::TestTools);
    sessionMenuOpen(s, SessionMenu::NetworkDiagnostics);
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
    // Tests the port by really listening on it for a moment. The socket is closed at once, since
    // keeping it would block the port for the host listener. The state becomes 1 for available and
    // 2 for unavailable; 0 means not checked yet.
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
    sessionMenuClose(sv(g), SessionMenu::NetworkDiagnostics);
    sessionMenuOpen(sv(g), SessionMenu::TestTools);
    status(g, "Choose a local or LAN testing tool.");
}
void cmdOpenAccountLoginPreview(Game& g, Cmd) {
    sessionMenuClose(sv(g), SessionMenu::TestTools);
    (void)scr_AccountLoginOpen(g, kAccountLoginPreviewPurpose);
}
