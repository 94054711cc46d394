/*
 * Registers the main map's actions, stacks them at the window's right edge on a plate and writes
 * the planning heading. The steps depend on each other: mainMapActionsLayout adds the buttons and
 * raises MainMapActions, actionPlateStep then fixes the plate's top, and mainMapActionColumn gives
 * the buttons their places and stretches the plate down to hold them. The column also reads
 * GridBaseY, which must be set before it runs.
 */
#include "screens/ingame/plan_your_turn.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "client/control_release.h"
#include "client/orders_report.h"
#include "game.h"
#include "screens/gui_frame.h"
#include "screens/ingame/panel_lines.h"
#include "screens/reader/reader_geometry.h"
#include "text/text.h"
#include "ui/layout_grid.h"
#include "ui/ui_controller.h"
#include "ui/ui_fonts.h"

namespace {

// The reader panel's quick Menu and Inventory buttons stand at the top right; the plate
// starts 8 below the lower one, as the reader places them.
struct QuickButtonsSlot {
    std::string_view name;
    double (*inventoryBottom)(const Game& g);
};
constexpr QuickButtonsSlot kReaderQuickButtons{"ReaderQuickGeometry", readerQuickBottom};

constexpr double kEdge = 16;
// The least a plate line may be shrunk to fit.
constexpr double kMinLineScale = 0.75;

// Both commands share the corner button's place, so the column leaves them out of its count and
// its stacking.
bool isSubmit(std::string_view command) {
    return command == "SubmitTurn" || command == "UndoSubmission";
}

// Adds exactly one button. Offline it is SubmitTurn whether or not the turn was submitted, with
// only the label differing; undoing is offered only for a submitted turn while not offline.
void submitButton(Game& g) {
    obj_UIController& ui = g.UIController;
    const bool submitted = g.ClientController.SubmittedTurn;
    const bool offline = g.ServerController.NetworkMode == 4;
    if (submitted && !offline)
        uiButtonAdd(ui, "UndoSubmission", std::string(scr_Text(g, "Undo Submission")), 0, 0, 0, 0);
    else if (offline)
        uiButtonAdd(ui, "SubmitTurn",
                    std::string(scr_Text(g, submitted ? "Reconnect & Sync" : "Reconnect & Submit")),
                    0, 0, 0, 0);
    else
        uiButtonAdd(ui, "SubmitTurn", std::string(scr_Text(g, "Submit Orders [Enter]")), 0, 0, 0,
                    0);
}

}  // namespace

void mainMapActionsLayout(Game& g) {
    obj_UIController& ui = g.UIController;
    const int pending = g.ClientController.PendingCount;
    // The zero positions and widths are placeholders that mainMapActionColumn fills in.
    uiButtonAdd(ui, "BeginMove", std::string(scr_Text(g, "Move [M]")), 0, 0, 0, 0);
    uiButtonAdd(ui, "BeginCombat", std::string(scr_Text(g, "Combat [C]")), 0, 0, 0, 0);
    uiButtonAdd(ui, "PurchaseUnit", std::string(scr_Text(g, "Purchase [P]")), 0, 0, 0, 0);
    uiButtonAdd(ui, "ToggleOrders",
                pending > 0 ? scr_TextFormat(g, "Orders {0} [O]", pending)
                            : std::string(scr_Text(g, "Orders [O]")),
                0, 0, 0, 0);
    uiButtonAdd(ui, "ToggleTurnLog", std::string(scr_Text(g, "Log [L]")), 0, 0, 0, 0);
    submitButton(g);
    ui.MainMapActions = true;
}

// Starts each pass with an empty plate, its bottom equal to its top, so a size from an earlier
// pass cannot linger when the column step returns early.
void actionPlateStep(Game& g) {
    obj_UIController& ui = g.UIController;
    ui.ActionPlateTop = ui.PanelY;
    if (ui.MainMapActions && ui.PlayingMapLayout)
        ui.ActionPlateTop = std::max(ui.PanelY, kReaderQuickButtons.inventoryBottom(g) + 8);
    ui.ActionPlateBottom = ui.ActionPlateTop;
    ui.ActionPlateLeft = ui.PanelX;
}

void mainMapActionColumn(Game& g) {
    obj_UIController& ui = g.UIController;
    if (!ui.MainMapActions || !ui.PlayingMapLayout) return;
    int n = 0;
    for (const std::string& command : ui.ButtonCommandAR)
        if (!isSubmit(command)) ++n;
    // The rows close up when the window is low. Five actions from y 120 in a height of 720 get the
    // full step of 33 and buttons 30 high; in a height of 360 the step is 114 / 5 = 22.8 and the
    // buttons 19.8.
    ui.ButtonStep = std::min(33.0, (ui.GUIHeight - ui.GridBaseY - 126) / std::max(1, n));
    ui.ButtonHeight = std::min(30.0, ui.ButtonStep - 3);

    uiLayoutFont(g, 2);
    double leftmost = ui.GUIWidth;
    int k = 0;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        if (isSubmit(ui.ButtonCommandAR[i])) {
            // Skips the row counter, so the submit button leaves no gap in the column.
            ui.ButtonYAR[i] = ui.GUIHeight - 12 - ui.ButtonHeight;
            continue;
        }
        // With buttons 30 high the width is at least 135, and a label 140 wide gives 176. The
        // purchase button is then capped at 165, and every column button at the panel width less
        // 32.
        double w =
            std::max(ui.ButtonHeight * 4.5, std::ceil(uiLabelWidth(g, ui.ButtonLabelAR[i]) + 36));
        if (ui.ButtonCommandAR[i] == "PurchaseUnit") w = std::min(w, ui.ButtonHeight * 5.5);
        w = std::min(w, ui.PanelWidth - 32);
        ui.ButtonWidthAR[i] = w;
        ui.ButtonXAR[i] = ui.GUIWidth - kEdge - w;
        ui.ButtonYAR[i] = ui.GridBaseY + k * ui.ButtonStep;
        leftmost = std::min(leftmost, ui.ButtonXAR[i]);
        ++k;
    }
    // The plate is at least as wide as its line needs to stay readable: shrunk to its width
    // on a plate as narrow as the buttons, it would be too small to read.
    uiLayoutFont(g, 1);
    const double line = uiLabelWidth(g, scr_Text(g, "Select one of your stars to begin"));
    leftmost = std::min(leftmost, ui.GUIWidth - 16 - kMinLineScale * line);

    ui.ActionPlateLeft = std::max(ui.PanelX, leftmost - kEdge);
    // The floor keeps the plate at least 1 high. Five rows from y 120 with step 33 and height 30
    // end at 282, so the bottom is 290 and the footer starts at 306.
    ui.ActionPlateBottom = std::max(ui.ActionPlateTop + 1,
                                    ui.GridBaseY + (n - 1) * ui.ButtonStep + ui.ButtonHeight + 8);
    ui.FooterY = ui.ActionPlateBottom + 16;
}

bool planPanelUnderSidePage(const Game& g) {
    const int kind = g.UIController.ReaderKind;
    return (kind == kReaderOrdersReport || kind == kReaderInGameMenu ||
            kind == kReaderReleaseConfirm) &&
           g.UIController.MainMapActions;
}

// Must name each command mainMapActionsLayout can register, so a new action has to be added in
// both places.
bool mainMapActionCommand(std::string_view command) {
    return command == "BeginMove" || command == "BeginCombat" || command == "PurchaseUnit" ||
           command == "ToggleOrders" || command == "ToggleTurnLog" || isSubmit(command);
}

// PanelLines insets the text by 16, so a width of the plate less 32 ends it 16 before the window's
// right edge, the margin the buttons keep.
void planYourTurnDraw(const GuiFrame& f) {
    const GuiFrameValues& v = f.v;
    if (planPanelUnderSidePage(f.g)) return;
    // On the action plate the heading stands in the plate's top band, clear of the column.
    PanelLines lines = v.ActionPlateShown ? PanelLines(f, v.ActionPlateLeft, v.ActionPlateTop,
                                                       v.GUIWidth - v.ActionPlateLeft - 32)
                                          : PanelLines(f);
    lines.heading(scr_Text(f.g, "PLAN YOUR TURN"));
    lines.line(scr_Text(f.g, "Select one of your stars to begin"));
}
