#include "screens/dialogs/private_seat_panels.h"

#include <algorithm>
#include <cmath>

#include "game.h"
#include "host/seat_proof_gate.h"
#include "text/text.h"

namespace {

// Both panels share one centred strip of two columns, 56 tall.
struct PanelStrip {
    double left, width;
};

PanelStrip panelStrip(obj_UIController& ui) {
    ui.MainMapActions = false;
    ui.ButtonHeight = 56;
    const double w = std::min(540.0, ui.GUIWidth - 32);
    return {(ui.GUIWidth - w) / 2, w};
}

}  // namespace

bool privateSeatApprovalLayout(Game& g) {
    const PrivateSeatRequest* request = scr_PrivateSeatApprovalRequest(g);
    if (request == nullptr) return false;
    obj_UIController& ui = g.UIController;
    const PanelStrip strip = panelStrip(ui);
    const double connection = request->challenge.connection;
    const double y = std::floor(ui.GUIHeight / 2);
    const double width = (strip.width - 8) / 2;
    uiButtonAdd(ui, "ApprovePrivateSeat", std::string(scr_Text(g, "Approve device [A]")),
                connection, strip.left, y, width);
    uiButtonAdd(ui, "DeclinePrivateSeat", std::string(scr_Text(g, "Decline [Esc]")), connection,
                strip.left + (strip.width + 8) / 2, y, width);
    return true;
}

bool privatePairPanelLayout(Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (!s.PrivatePairPanel) return false;
    obj_UIController& ui = g.UIController;
    const PanelStrip strip = panelStrip(ui);
    // The code buttons only work once a seat is chosen.
    const bool seat = s.PrivatePairSeat >= 0;
    struct Row {
        const char* command;
        const char* label;
    };
    const Row rows[4] = {{"PrivatePairNext", "Next seat"},
                         {"PrivatePairIssue", "Generate device code"},
                         {"PrivateRecoveryIssue", "Generate recovery code"},
                         {"PrivatePairClose", "Back [Esc]"}};
    const double width = (strip.width - 8) / 2;
    for (int i = 0; i < 4; ++i) {
        const bool codeButton = i == 1 || i == 2;
        uiButtonAdd(ui, codeButton && !seat ? "Disabled" : rows[i].command,
                    std::string(scr_Text(g, rows[i].label)), 0,
                    strip.left + (i % 2) * (strip.width + 8) / 2,
                    std::floor(ui.GUIHeight / 2) - 32 + (i / 2) * 64, width);
    }
    return true;
}
