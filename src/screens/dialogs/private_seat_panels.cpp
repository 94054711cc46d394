#include "screens/dialogs/private_seat_panels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game.h"
#include "screens/gui_frame.h"
#include "text/text.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr double kVeilAlpha = 0.82;
constexpr double kLineStep = 28;

struct Column {
    double left = 0, width = 0;
};

// The panels' text column: at most 540 wide, centred on the window.
Column column(const GuiFrame& f) {
    const double w = std::max(1.0, std::min(540.0, f.v.GUIWidth - 32));
    return {(f.v.GUIWidth - w) / 2, w};
}

void veil(const GuiFrame& f) {
    f.d.setColour(kBlack);
    f.d.setAlpha(kVeilAlpha);
    f.d.fillRect(0, 0, f.v.GUIWidth, f.v.GUIHeight);
    f.d.setAlpha(1);
    f.d.setColour(kWhite);
    f.d.setAlign(HAlign::Left, VAlign::Top);
    scr_UIFont(f.g, f.d, 1);
}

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

    const int64_t t = f.g.platform.clock().runMs();
    if (!s.PrivatePairDisplay.empty() && t < s.PrivatePairDisplayUntil) {
        const bool recovery = s.PrivatePairDisplayRecovery;
        scr_DrawTextFitLine(
            f.d, c.left, top + kLineStep,
            scr_TextFormat(f.g, recovery ? "Recovery code: {0}" : "Device code: {0}",
                           s.PrivatePairDisplay),
            c.width);
        std::string_view hint = "Share privately. The first device must disconnect.";
        if (recovery)
            hint = "Share privately. Recovery revokes all earlier devices.";
        else if (s.PrivateDirectoryCodeSeat && s.PrivateDirectoryCodeSeat->SeatLow == 0)
            hint = "Share privately. The new device can rejoin this lobby seat.";
        scr_DrawTextFitLine(f.d, c.left, top + 2 * kLineStep, scr_Text(f.g, hint), c.width);
    }
    guiFrameDrawButtons(f, anyButton);
}
