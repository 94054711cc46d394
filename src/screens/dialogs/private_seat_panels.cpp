/*
 * Lays out and draws the host's two private-seat panels over whatever screen was showing. Each
 * layout function returns false before touching the UI when its panel has nothing to show;
 * otherwise it adds its buttons and returns true. The draw functions then darken the window and
 * write their lines just above those buttons. Layout and drawing share no coordinates: both work
 * from mid-height and a strip at most 540 wide, so a change to an offset on one side needs the
 * same change on the other.
 */
#include "screens/dialogs/private_seat_panels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game.h"
#include "host/seat_proof_gate.h"
#include "screens/gui_frame.h"
#include "text/text.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

// Both panels share one centred strip of two columns, 56 tall.
struct PanelStrip {
    double left, width;
};

// Also prepares the UI for the panel: the main map's actions go off and the buttons become 56
// tall, so it must run before the buttons are added. A window 1280 wide gives a strip of 540
// starting at 370; one 400 wide gives 368 starting at 16.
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
    // Both buttons carry the request's connection as their value, which ties the answer to the
    // device that asked.
    const double connection = request->challenge.connection;
    const double y = std::floor(ui.GUIHeight / 2);
    // Two columns with a gap of 8: a strip of 540 gives buttons 266 wide, the second starting 274
    // after the first.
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
    // Read row by row, two to a row: the first two entries form the upper row. The loop below
    // knows the code buttons by their indexes 1 and 2, so reordering this table means changing
    // that test too.
    const Row rows[4] = {{"PrivatePairNext", "Next seat"},
                         {"PrivatePairIssue", "Generate device code"},
                         {"PrivateRecoveryIssue", "Generate recovery code"},
                         {"PrivatePairClose", "Back [Esc]"}};
    const double width = (strip.width - 8) / 2;
    for (int i = 0; i < 4; ++i) {
        const bool codeButton = i == 1 || i == 2;
        // The column is i % 2 and the row is i / 2 in whole numbers. Rows are 64 apart, 56 of
        // button and 8 of gap, so with mid-height at 360 they start at 328 and 392.
        uiButtonAdd(ui, codeButton && !seat ? "Disabled" : rows[i].command,
                    std::string(scr_Text(g, rows[i].label)), 0,
                    strip.left + (i % 2) * (strip.width + 8) / 2,
                    std::floor(ui.GUIHeight / 2) - 32 + (i / 2) * 64, width);
    }
    return true;
}

namespace {

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr double kVeilAlpha = 0.82;
constexpr double kLineStep = 28;

struct Column {
    double left = 0, width = 0;
};

// The panels' text column: at most 540 wide, centred on the window.
Column column(const GuiFrame& f) {
    // The floor of 1 keeps the fitting width positive in a window of 32 or less.
    const double w = std::max(1.0, std::min(540.0, f.v.GUIWidth - 32));
    return {(f.v.GUIWidth - w) / 2, w};
}

// Leaves the drawing state the text lines rely on: full alpha, white, top-left alignment and font
// 1. It must therefore come before any text of the panel.
void veil(const GuiFrame& f) {
    f.d.setColour(kBlack);
    f.d.setAlpha(kVeilAlpha);
    f.d.fillRect(0, 0, f.v.GUIWidth, f.v.GUIHeight);
    f.d.setAlpha(1);
    f.d.setColour(kWhite);
    f.d.setAlign(HAlign::Left, VAlign::Top);
    scr_UIFont(f.g, f.d, 1);
}

// Button filter for the approval panel: the buttons of the screen underneath may be in the same
// list, and they must not show through the veil.
bool approvalButton(std::string_view command) {
    return command == "ApprovePrivateSeat" || command == "DeclinePrivateSeat";
}

bool anyButton(std::string_view) {
    return true;
}

}  // namespace

void privateSeatApprovalDraw(const GuiFrame& f, const PrivateSeatRequest& claim) {
    veil(f);
    const Column c = column(f);
    // Two lines above the buttons, which the layout places at mid-height.
    const double top = std::floor(f.v.GUIHeight / 2) - 2 * kLineStep - 16;
    scr_DrawTextFitLine(
        f.d, c.left, top,
        scr_TextFormat(f.g, "First device for {0} in {1}", claim.label, claim.galaxy), c.width);
    // Only the first 12 characters of the key are shown, enough to read out and compare; a shorter
    // key is shown whole.
    scr_DrawTextFitLine(
        f.d, c.left, top + kLineStep,
        scr_TextFormat(f.g, "Compare device code {0} with the player.", claim.key.substr(0, 12)),
        c.width);
    guiFrameDrawButtons(f, approvalButton);
}

void privatePairPanelDraw(const GuiFrame& f) {
    const obj_ServerController& s = f.g.ServerController;
    veil(f);
    const Column c = column(f);
    // Three lines above the two rows of buttons, which start 32 above mid-height.
    const double top = std::floor(f.v.GUIHeight / 2) - 32 - 3 * kLineStep - 16;
    std::string seatLine;
    // A directory seat takes precedence over the local seat number. The local number is checked
    // against both ends of the name list before it is used as an index.
    if (s.PrivateDirectoryCodeSeat) {
        seatLine =
            scr_TextFormat(f.g, "Device pairing for {0} in {1}", s.PrivateDirectoryCodeSeat->Player,
                           s.PrivateDirectoryCodeSeat->Galaxy);
    } else if (s.PrivatePairSeat >= 0 && size_t(s.PrivatePairSeat) < s.PlayerNameAR.size()) {
        seatLine = scr_TextFormat(f.g, "Device pairing for {0}",
                                  s.PlayerNameAR[size_t(s.PrivatePairSeat)]);
    } else {
        seatLine = std::string(scr_Text(f.g, "No seats with an approved device."));
    }
    scr_DrawTextFitLine(f.d, c.left, top, seatLine, c.width);

    // The code shows only while the run clock is below its deadline, so it disappears without any
    // further input. The seat line and the buttons keep their places when it does.
    const int64_t t = f.g.platform.clock().runMs();
    if (!s.PrivatePairDisplay.empty() && t < s.PrivatePairDisplayUntil) {
        const bool recovery = s.PrivatePairDisplayRecovery;
        scr_DrawTextFitLine(
            f.d, c.left, top + kLineStep,
            scr_TextFormat(f.g, recovery ? "Recovery code: {0}" : "Device code: {0}",
                           s.PrivatePairDisplay),
            c.width);
        // The recovery hint wins over the lobby hint, and the lobby hint needs a directory seat
        // whose SeatLow is 0. Other device codes keep this default.
        std::string_view hint = "Share privately. The first device must disconnect.";
        if (recovery)
            hint = "Share privately. Recovery revokes all earlier devices.";
        else if (s.PrivateDirectoryCodeSeat && s.PrivateDirectoryCodeSeat->SeatLow == 0)
            hint = "Share privately. The new device can rejoin this lobby seat.";
        scr_DrawTextFitLine(f.d, c.left, top + 2 * kLineStep, scr_Text(f.g, hint), c.width);
    }
    guiFrameDrawButtons(f, anyButton);
}
