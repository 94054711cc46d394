// The session menus' open flags (campaign chooser, host set-up, host action, join mode,
// directory destination, diagnostics, test tools): low enough that the host's session
// commands, the client's verbs, the dialogs and the screens all reach one copy.
#pragma once

struct SessionMenus {
    bool CampaignSelectOpen = false;
    bool HostConnectionSetupOpen = false;
    bool HostActionSelectOpen = false;
    bool JoinModeSelectOpen = false;
    bool DirectoryDestinationOpen = false;
    bool NetworkDiagnosticsOpen = false;
    bool TestToolsOpen = false;
};

enum class SessionMenu {
    CampaignChooser,
    HostConnectionSetup,
    HostAction,
    JoinMode,
    DirectoryDestination,
    NetworkDiagnostics,
    TestTools,
};

// Every opening and closing of a session menu goes through these (one file writes the flags).
void sessionMenuSet(SessionMenus& m, SessionMenu which, bool open);
inline void sessionMenuOpen(SessionMenus& m, SessionMenu which) {
    sessionMenuSet(m, which, true);
}
inline void sessionMenuClose(SessionMenus& m, SessionMenu which) {
    sessionMenuSet(m, which, false);
}
// All closed: a new network session's start.
void sessionMenusReset(SessionMenus& m);
