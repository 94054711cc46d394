// The session menus' open and close.
#include "client/session_menus.h"

namespace {
// Returns a reference into the caller's struct, so sessionMenuSet can assign through it.
bool& flag(SessionMenus& m, SessionMenu which) {
    switch (which) {
        case SessionMenu::CampaignChooser:
            return m.CampaignSelectOpen;
        case SessionMenu::HostConnectionSetup:
            return m.HostConnectionSetupOpen;
        case SessionMenu::HostAction:
            return m.HostActionSelectOpen;
        case SessionMenu::JoinMode:
            return m.JoinModeSelectOpen;
        case SessionMenu::DirectoryDestination:
            return m.DirectoryDestinationOpen;
        case SessionMenu::NetworkDiagnostics:
            return m.NetworkDiagnosticsOpen;
        case SessionMenu::TestTools:
            // Leaves the switch for the shared return below, so a value outside the enum also gets
            // a valid reference.
            break;
    }
    return m.TestToolsOpen;
}
}  // namespace

void sessionMenuSet(SessionMenus& m, SessionMenu which, bool open) {
    flag(m, which) = open;
}

// Assigning a fresh struct restores the default of each flag, false.
void sessionMenusReset(SessionMenus& m) {
    m = SessionMenus{};
}
