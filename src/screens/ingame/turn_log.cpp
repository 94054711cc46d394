/*
 * Registers the turn log's buttons and then packs them into a two-column block of fixed height;
 * placement works from the registered list, so it must run after the layout.
 */
#include "screens/ingame/turn_log.h"

#include <algorithm>
#include <cmath>

#include "game.h"
#include "text/text.h"
#include "ui/ui_controller.h"

namespace {

// The block stands between the log's heading and its first row at panel y + 190.
constexpr double kBlockTop = 82;
constexpr double kBlockHeight = 96;

void add(Game& g, const char* command, const char* label, double value = 0) {
    uiButtonAdd(g.UIController, command, std::string(scr_Text(g, label)), value, 0, 0, 0);
}

}  // namespace

void turnLogLayout(Game& g) {
    const obj_ClientController& c = g.ClientController;
    // An open detail replaces the whole list of actions with the way back.
    if (c.LogDetailOpen) {
        add(g, "CloseLogDetail", "Back to log [Esc]");
        return;
    }
    add(g, "ToggleTurnLog", "Close log [L]");
    add(g, "ReviewOrder", "Next log [Tab]");
    // One command serves both directions, with the value giving the step.
    add(g, "MoveListSelection", "Previous [Up]", -1);
    add(g, "MoveListSelection", "Next [Down]", 1);
    add(g, "PreviousTurnLog", "Older [Left]");
    add(g, "NextTurnLog", "Newer [Right]");
    if (c.ReviewIndex >= 0) add(g, "OpenLogDetail", "Details [Enter]");
}

void turnLogBlockPlacement(Game& g) {
    obj_UIController& ui = g.UIController;
    // Rounds an odd count up: seven buttons make 4 rows with a step of 24 and a height of 20,
    // while one button gets the full step of 32.
    const int rows = std::max(1, (ui.ButtonCount + 1) / 2);
    ui.ButtonStep = std::min(32.0, std::floor(kBlockHeight / rows));
    ui.ButtonHeight = ui.ButtonStep - 4;
    // The 48 covers the left margin, the gap between columns and the right margin, 16 each.
    ui.ButtonWidth = (ui.PanelWidth - 48) / 2;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        ui.ButtonXAR[i] = ui.PanelX + 16 + static_cast<double>(i % 2) * (ui.ButtonWidth + 16);
        ui.ButtonYAR[i] = ui.PanelY + kBlockTop + static_cast<double>(i / 2) * ui.ButtonStep;
        ui.ButtonWidthAR[i] = ui.ButtonWidth;
    }
}
