/*
 * Offers the places where a directory can be found and draws the heading above them.
 * DirectoryClientPurpose decides the choice: 1 creates and adds this computer, 2 joins and adds
 * recent hosts and joining by code. The buttons get no positions here;
 * directoryDestinationPlacement stacks them in the order they were added.
 */
#include "screens/directory/destination.h"

#include <algorithm>
#include <string>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/panel_text.h"
#include "text/text.h"
#include "ui/ui_controller.h"

namespace {

constexpr int kRecentShown = 2;

// Recent hosts that can be listed: the count kept within the rows that exist.
int recentHosts(const obj_ServerController& s) {
    // A row needs both an address and a port, so the shorter array sets the limit. A count of 5
    // with three addresses and one port gives 1, and a negative count gives 0.
    const size_t rows = std::min(s.RecentHostAddressAR.size(), s.RecentHostPortAR.size());
    return std::clamp(s.RecentHostCount, 0, std::min(kRecentShown, static_cast<int>(rows)));
}

void add(Game& g, const char* command, std::string label, double value = 0) {
    uiButtonAdd(g.UIController, command, std::move(label), value, 0, 0, 0);
}

}  // namespace

void directoryDestinationLayout(Game& g) {
    const obj_ServerController& s = g.ServerController;
    add(g, "DirectoryKeswyn", std::string(scr_Text(g, "Keswyn")));
    // The button's value is the row's index, which tells the recent hosts apart because they share
    // one command.
    if (s.DirectoryClientPurpose == 2) {
        // An address is shown as typed, never looked up as a text.
        for (int i = 0; i < recentHosts(s); ++i)
            add(g, "DirectoryRecent",
                s.RecentHostAddressAR[size_t(i)] + ":" +
                    std::to_string(s.RecentHostPortAR[size_t(i)]),
                i);
    }
    if (s.DirectoryClientPurpose == 1)
        add(g, "DirectoryThisPC",
            std::string(scr_Text(g, g.global.StartupHostModeEnabled
                                        ? "This computer (Server Only)"
                                        : "This computer (solo or LAN)")));
    add(g, "DirectoryManual", std::string(scr_Text(g, "Enter host address")));
    if (s.DirectoryClientPurpose == 2)
        add(g, "PrivatePairJoin", std::string(scr_Text(g, "Join with Code")));
    add(g, "DirectoryDestinationCancel", std::string(scr_Text(g, "Back [Esc]")));
}

void directoryDestinationDraw(const GuiFrame& f) {
    // Any purpose other than 1 gets the joining heading.
    const bool creating = f.g.ServerController.DirectoryClientPurpose == 1;
    PanelText{f}.heading(scr_Text(f.g, creating ? "CREATE GALAXY" : "JOIN A GALAXY"));
    PanelText{f}.line(kPanelFirstLineY, scr_Text(f.g, "Choose a server"), 0);
}
