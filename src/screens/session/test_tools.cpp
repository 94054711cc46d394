/*
 * Adds the buttons and draws the panels of the test tools and the connection diagnostics. Each
 * screen's body-text step measures the same paragraph that its draw function writes and moves the
 * button grid below it. Paragraph wording and line count are therefore shared constants, and a
 * change to them moves both the text and the grid.
 */
#include "screens/session/test_tools.h"

#include <algorithm>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/panel_text.h"
#include "text/text.h"
#include "ui/layout_grid.h"
#include "ui/ui_controller.h"

namespace {

constexpr const char* kToolsParagraph =
    "Development tools for trying this build on one computer or a local network. They skip "
    "the normal checks, so use them only with people you trust.";
constexpr const char* kDiagnosticsParagraph =
    "Local checks only: these lines show what this computer can see and say nothing about "
    "whether players outside your network can reach it.";
// The lines below the diagnostics paragraph.
constexpr int kDiagnosticsLines = 5;

// The four zeros leave the button without a place of its own; the grid positions it later.
void add(Game& g, const char* command, std::string_view label) {
    uiButtonAdd(g.UIController, command, std::string(label), 0, 0, 0, 0);
}

}  // namespace

std::string_view diagnosticsPortLine(const Game& g) {
    switch (g.ServerController.NetworkPortCheckState) {
        case 0:
            return scr_Text(g, "Hosting port: not checked");
        case 1:
            return scr_Text(g, "Hosting port: available");
        // Any state other than 0 and 1 reads as blocked, so an unexpected value does not pass for
        // an available port.
        default:
            return scr_Text(g, "Hosting port: unavailable or blocked");
    }
}

void testToolsLayout(Game& g) {
    add(g, "OpenAccountLoginPreview", scr_Text(g, "Account Login Preview"));
    add(g, "TestOffline", scr_Text(g, "Offline Sandbox"));
    add(g, "TestHostLAN", scr_Text(g, "Host LAN Test"));
    add(g, "TestHostInternet", scr_Text(g, "UNSAFE UPnP Internet Host Test"));
    add(g, "TestJoinLocal", scr_Text(g, "Join This PC"));
    add(g, "TestJoinLAN", scr_Text(g, "Join LAN Host"));
    add(g, "OpenNetworkDiagnostics", scr_Text(g, "Connection Diagnostics"));
    add(g, "TestToolsCancel", scr_Text(g, "Back [Esc]"));
}

void testToolsPlacement(Game& g) {
    uiGridOneColumnWhereLabelsShrink(g);
}

void diagnosticsLayout(Game& g) {
    add(g, "CheckHostPort", scr_Text(g, "Check hosting port"));
    add(g, "RefreshNetworkDiagnostics", scr_Text(g, "Refresh LAN address"));
    add(g, "NetworkDiagnosticsBack", scr_Text(g, "Back [Esc]"));
}

namespace {

void gridBelow(Game& g, double below) {
    obj_UIController& ui = g.UIController;
    // The grid starts at least 112 below the panel's top. Once the first line's offset and the
    // text height together pass 100, the text decides instead, with 12 units left free under it.
    ui.GridBaseY = std::max(ui.PanelY + 112, ui.PanelY + kPanelFirstLineY + below + 12);
}

}  // namespace

void testToolsBodyText(Game& g) {
    gridBelow(g, panelParagraphHeight(g, scr_Text(g, kToolsParagraph)));
}

void diagnosticsBodyText(Game& g) {
    // The lines under the paragraph are added to its height, or the first buttons would cover
    // them.
    gridBelow(g, panelParagraphHeight(g, scr_Text(g, kDiagnosticsParagraph)) +
                     kDiagnosticsLines * kPanelLineStep);
}

void testToolsDraw(const GuiFrame& f) {
    const PanelText t{f};
    t.heading(scr_Text(f.g, "TEST TOOLS"));
    t.paragraph(kPanelFirstLineY, scr_Text(f.g, kToolsParagraph));
}

void diagnosticsDraw(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_ServerController& s = g.ServerController;
    const PanelText t{f};
    t.heading(scr_Text(g, "CONNECTION DIAGNOSTICS"));
    // The paragraph call returns the place where the following lines start, so they move down when
    // the text wraps onto more lines.
    double y = t.paragraph(kPanelFirstLineY, scr_Text(g, kDiagnosticsParagraph));
    // The array's size is the constant the layout reserves room with. A further line needs a
    // larger constant, and a smaller list would leave empty lines at the end.
    const std::string lines[kDiagnosticsLines] = {
        scr_TextFormat(g, "Detected LAN address: {0}", s.DetectedHostAddress),
        scr_TextFormat(g, "Game port: TCP {0}", s.GameListenPort),
        std::string(diagnosticsPortLine(g)),
        scr_TextFormat(g, "Build: {0}", s.ReleaseBuildID),
        scr_TextFormat(g, "Last host: {0}:{1}", s.LastJoinAddress, s.LastJoinPort),
    };
    for (const std::string& l : lines) {
        t.line(y, l, 0);
        y += kPanelLineStep;
    }
}
