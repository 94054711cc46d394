/*
 * Shows the drafted fleet while its target is picked, with buttons to edit it, plot a route by
 * hand or cancel. One helper builds both the fleet line and the advice under it. The text pass
 * measures that advice to see whether the button grid must move down, and the draw pass prints it,
 * so both work from the same wording.
 */
#include "screens/ingame/choose_destination.h"

#include <algorithm>
#include <climits>

#include "client/purchase_draft.h"
#include "game.h"
#include "screens/gui_frame.h"
#include "screens/ingame/build_fleet.h"
#include "screens/ingame/panel_lines.h"
#include "text/text.h"
#include "ui/ui_controller.h"

void chooseDestinationLayout(Game& g) {
    obj_UIController& ui = g.UIController;
    uiButtonAdd(ui, "BeginMove", std::string(scr_Text(g, "Edit fleet [M]")), 0, 0, 0, 0);
    uiButtonAdd(ui, "BeginManualRoute", std::string(scr_Text(g, "Route by clicks [G]")), 0, 0, 0,
                0);
    // The finish button exists only while a route is being edited by hand.
    if (g.ClientController.RouteEditActive)
        uiButtonAdd(ui, "CommitManualRoute", std::string(scr_Text(g, "Finish route [Enter]")), 0, 0,
                    0, 0);
    uiButtonAdd(ui, "CancelDraft", std::string(scr_Text(g, "Cancel [Esc]")), 0, 0, 0, 0);
}

namespace {

// The text is a view that owns nothing, so the string behind it must outlive this value.
struct Advice {
    std::string_view text;
    Rgb colour;
};

// The fleet line and the advice under it, by the draft's kind and its speeds.
Advice advice(const Game& g, std::string* fleetLine) {
    const obj_ClientController& c = g.ClientController;
    std::string fleet(scr_Text(g, "Fleet:"));
    // These extremes let the first drafted ship set both speeds. With an empty draft they stay as
    // they are, and the test for more than one type keeps them from counting as a split.
    int types = 0, slowest = INT_MAX, fastest = INT_MIN;
    for (int row = 0; row < fleetShipRows(c); ++row) {
        const int q = c.MoveQuantityDraftAR[static_cast<size_t>(row)];
        if (q <= 0) continue;
        fleet += scr_TextFormat(g, " {0} x{1}", c.ShipCodeAR[static_cast<size_t>(row)], q);
        const int speed = scr_ClientShipStat(g, c.LocalPlayerID, row, 0);
        slowest = std::min(slowest, speed);
        fastest = std::max(fastest, speed);
        ++types;
    }
    // The text pass passes null because it needs only the advice.
    if (fleetLine != nullptr) *fleetLine = fleet;
    // A fleet of mixed speeds may arrive in parts, so the player is warned before choosing.
    const bool split = types > 1 && slowest != fastest;
    // A combat draft gets a warning either way, a plain move only when speeds differ. Two types at
    // speeds 2 and 3 count as split; two types both at 3 do not.
    if (c.MoveKindDraft)
        return {split ? scr_Text(g, "WARNING: speeds may split; enemies intercept en route.")
                      : scr_Text(g, "Enemy-held route stars will intercept this fleet."),
                kPanelWarningColour};
    if (split)
        return {scr_Text(g, "WARNING: mixed speeds; fleet may split en route."),
                kPanelWarningColour};
    return {scr_Text(g, "Click destination / Esc cancel"), kPanelTextColour};
}

}  // namespace

// An advice line broken onto a second row pushes the buttons one row down.
void chooseDestinationBodyText(Game& g) {
    obj_UIController& ui = g.UIController;
    Drawing* d = g.platform.drawing();
    // With nothing to measure text with, the grid keeps its place.
    if (d == nullptr) return;
    // The maximum only ever moves the grid down: with PanelY at 100, a base of 220 becomes 234 and
    // one of 250 stays.
    if (panelLineBreak(g, *d, advice(g, nullptr).text, ui.PanelWidth - 32) != std::string::npos)
        ui.GridBaseY = std::max(ui.GridBaseY, ui.PanelY + 134);
}

void chooseDestinationDraw(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_ClientController& c = g.ClientController;
    std::string fleet;
    // This call also fills the fleet line, so it must come before the lines are drawn.
    const Advice a = advice(g, &fleet);
    const std::string from = scr_FormatStarLocation(c.MoveSourceID);

    PanelLines lines(f);
    lines.heading(scr_Text(g, "CHOOSE DESTINATION"));
    lines.line(c.MoveKindDraft ? scr_TextFormat(g, "Combat from Star {0}", from)
                               : scr_TextFormat(g, "Move from Star {0}", from));
    lines.line(fleet);
    lines.line(a.text, a.colour);
}
