/*
 * Lays out and draws two panels for hosting a game: the connection setup, and the choice between a
 * new and a loaded one. Each has a function that adds its buttons, one that moves the button grid
 * below its paragraph, and one that paints its text. The last two share the paragraph's text and
 * offset, so the space kept fits what is drawn. State is read from the server controller, and only
 * the button list and the grid's base are written.
 */
#include "screens/session/host_setup.h"

#include <algorithm>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/panel_text.h"
#include "text/text.h"
#include "ui/ui_controller.h"

namespace {

// Measured from the panel's top. The setup paragraph sits under the five status lines of
// hostSetupDraw, so adding a line there means checking this value.
constexpr double kSetupParagraphY = 144;
constexpr double kActionParagraphY = 56;

const char* const kSetupParagraph =
    "UPnP requests TCP 6510 after hosting starts. Use only with trusted players; outside "
    "reachability is unverified. Off keeps LAN and manual forwarding.";

bool serverOnly(const Game& g) {
    return g.ServerController.HostModeChoice == 2;
}

bool hostAndPlay(const Game& g) {
    return g.ServerController.HostModeChoice == 1;
}

void add(Game& g, const char* command, std::string_view key) {
    uiButtonAdd(g.UIController, command, std::string(scr_Text(g, key)), 0, 0, 0, 0);
}

// Used for both measuring and drawing, so a long host address that wraps moves the buttons down
// with it.
std::string actionParagraph(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    return scr_TextFormat(g, "Choose New or Load. Host endpoint: {0}:{1}.", s.HostAddress,
                          s.HostPort);
}

std::string publicAddressLine(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    // States 2 and 6 are the ones that show an address; hostSetupGatewayLine words the same
    // states.
    if (s.PortMapperDiscoveryState == 2)
        return scr_TextFormat(g, "Public address: {0} (port not opened)",
                              s.PortMapperPublicAddress);
    if (s.PortMapperDiscoveryState == 6)
        return scr_TextFormat(g, "Gateway address: {0} (not internet-routable)",
                              s.PortMapperPublicAddress);
    return std::string(scr_Text(g, "Public address: Not available"));
}

// `role` picks the labelled form for the setup panel. Any mode but 2 reads as Host and Play.
std::string_view modeLine(const Game& g, bool role) {
    if (role) return scr_Text(g, serverOnly(g) ? "Role: Server Only" : "Role: Host and Play");
    return scr_Text(g, serverOnly(g) ? "Server Only" : "Host and Play");
}

}  // namespace

// The order of the tests matters: the setting first, then the helper, then the discovery state.
// With UPnP off and a state of 2 left from earlier, the line still says Off.
std::string hostSetupGatewayLine(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (!s.HostUPnPEnabled)
        return std::string(scr_Text(g, "UPnP gateway: Off; use LAN or manual forwarding"));
    if (!s.PortMapperAvailable)
        return std::string(scr_Text(g, "UPnP gateway: Native helper unavailable")) + " (" +
               s.PortMapperNativeStatus + ")";
    switch (s.PortMapperDiscoveryState) {
        case 0:
            return std::string(scr_Text(g, "UPnP gateway: Not checked"));
        case 1:
            return std::string(scr_Text(g, "UPnP gateway: Discovering..."));
        case 2:
            return std::string(scr_Text(g, "UPnP gateway: Available"));
        case 3:
            return std::string(scr_Text(g, "UPnP gateway: No devices answered"));
        case 4:
            return std::string(scr_Text(g, "UPnP gateway: No compatible gateway found"));
        case 5:
            return std::string(scr_Text(g, "UPnP gateway: Internet connection is down"));
        case 6:
            return std::string(scr_Text(g, "UPnP gateway: Found, but public address is private"));
        default:
            return std::string(scr_Text(g, "UPnP gateway: Discovery failed"));
    }
}

void hostSetupLayout(Game& g) {
    const obj_ServerController& s = g.ServerController;
    // The UPnP buttons belong to mode 1 alone.
    if (hostAndPlay(g)) {
        add(g, "ToggleHostUPnP",
            s.HostUPnPEnabled ? "Automatic router setup (UPnP): ON [U]"
                              : "Automatic router setup (UPnP): OFF [U]");
        // The button is added even when discovery cannot run; only its label changes.
        add(g, "DiscoverHostUPnP",
            s.HostUPnPEnabled && s.PortMapperAvailable ? "Retry UPnP discovery"
                                                       : "UPnP discovery unavailable");
    }
    add(g, "PrepareHostNetwork", "Refresh LAN address");
    if (serverOnly(g)) add(g, "StartPrivateDirectory", "Host private Galaxy directory");
    add(g, "HostConnectionContinue", "Continue [Enter]");
    add(g, "HostConnectionCancel", "Back [Esc]");
}

void hostActionLayout(Game& g) {
    add(g, "HostNew", "New");
    add(g, "HostLoad", "Load");
    add(g, "HostActionCancel", "Back [Esc]");
}

namespace {

void gridBelowParagraph(Game& g, double y, std::string_view text) {
    obj_UIController& ui = g.UIController;
    // The grid starts at least 112 below the panel's top, and 12 below the paragraph if that is
    // lower. A paragraph at 144 that is 60 high gives 216; one at 56 that is 30 high gives 98, so
    // 112 holds. This has to run before the grid is laid out.
    ui.GridBaseY = std::max(ui.PanelY + 112, ui.PanelY + y + panelParagraphHeight(g, text) + 12);
}

}  // namespace

void hostSetupBodyText(Game& g) {
    gridBelowParagraph(g, kSetupParagraphY, scr_Text(g, kSetupParagraph));
}

void hostActionBodyText(Game& g) {
    gridBelowParagraph(g, kActionParagraphY, actionParagraph(g));
}

void hostSetupDraw(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_ServerController& s = g.ServerController;
    const PanelText t{f};
    t.heading(scr_Text(g, "HOST CONNECTION SETUP"));
    // Built anew on each draw, so a change in the discovery state shows the next time the panel is
    // drawn.
    const std::string lines[] = {
        std::string(modeLine(g, true)),
        scr_TextFormat(g, "LAN endpoint: {0}:{1} / TCP", s.HostAddress, s.GameListenPort),
        hostSetupGatewayLine(g),
        publicAddressLine(g),
        std::string(scr_Text(g, "Internet reachability: Not tested")),
    };
    double y = kPanelFirstLineY;
    for (const std::string& l : lines) {
        t.line(y, l, 0);
        y += kPanelLineStep;
    }
    t.paragraph(kSetupParagraphY, scr_Text(g, kSetupParagraph));
}

void hostActionDraw(const GuiFrame& f) {
    const PanelText t{f};
    t.heading(scr_Text(f.g, "HOST A GALAXY"));
    t.line(34, modeLine(f.g, false), 0);
    t.paragraph(kActionParagraphY, actionParagraph(f.g));
}
