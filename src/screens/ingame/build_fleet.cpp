/*
 * Turns the draft fleet at the source star into buttons and a text panel. The layout offers a
 * numbered button for each ship type held there, followed by fixed buttons for quantity, confirm
 * and cancel. The draw pass adds up the same draft quantities for its summary. Both only read the
 * draft; a button carries just a command and an argument.
 */
#include "screens/ingame/build_fleet.h"

#include <algorithm>

#include "client/order_queue.h"
#include "game.h"
#include "screens/gui_frame.h"
#include "screens/ingame/panel_lines.h"
#include "text/text.h"
#include "ui/ui_controller.h"

namespace {

// The shortcut digits 1 to 9 are the only keys for ship choices.
constexpr int kMostShipButtons = 9;

// Star and player ids start at 1 while the owner table starts at 0. Without the test on
// LocalPlayerID, an id of 0 would match an owner entry of 0.
bool sourceUnitsAreOwn(const obj_ClientController& c) {
    const int s = c.MoveSourceID - 1;
    return c.MoveSourceID >= 1 && c.MoveSourceID <= c.StarCount &&
           static_cast<size_t>(s) < c.StarUnitOwnerAR.size() && c.LocalPlayerID >= 1 &&
           c.StarUnitOwnerAR[static_cast<size_t>(s)] == c.LocalPlayerID;
}

}  // namespace

int fleetShipRows(const obj_ClientController& c) {
    // The shortest table sets the limit, since callers index them without further checks: a
    // ShipTypeCount of 12 with 10 draft entries gives 10 rows.
    const size_t rows =
        std::min({c.ShipCodeAR.size(), c.ShipTypeIDAR.size(), c.MoveQuantityDraftAR.size()});
    return std::clamp(c.ShipTypeCount, 0, static_cast<int>(rows));
}

void buildFleetLayout(Game& g) {
    obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    if (sourceUnitsAreOwn(c)) {
        int shown = 0;
        for (int row = 0; row < fleetShipRows(c) && shown < kMostShipButtons; ++row) {
            const int held = clientShipsAt(c, c.MoveSourceID, row);
            // Skipping before the number is taken keeps the digits free of gaps: rows holding 3, 0
            // and 5 ships get [1], none and [2].
            if (held < 1) continue;
            const size_t r = static_cast<size_t>(row);
            ++shown;
            uiButtonAdd(ui, "ChooseMoveShip",
                        c.ShipCodeAR[r] + " " + std::to_string(c.MoveQuantityDraftAR[r]) + "/" +
                            std::to_string(held) + " [" + std::to_string(shown) + "]",
                        c.ShipTypeIDAR[r], 0, 0, 0);
        }
    }
    // Both quantity buttons send the same command, and the argument, -1 or 1, tells them apart.
    uiButtonAdd(ui, "AdjustMoveQuantity", std::string(scr_Text(g, "Less  [")), -1, 0, 0, 0);
    uiButtonAdd(ui, "AdjustMoveQuantity", std::string(scr_Text(g, "More  ] / click ship")), 1, 0, 0,
                0);
    uiButtonAdd(ui, "SetMoveQuantityAll", std::string(scr_Text(g, "All [A]")), 0, 0, 0, 0);
    uiButtonAdd(ui, "ConfirmMoveFleet", std::string(scr_Text(g, "Choose target [Enter]")), 0, 0, 0,
                0);
    uiButtonAdd(ui, "CancelDraft", std::string(scr_Text(g, "Cancel [Esc]")), 0, 0, 0, 0);
}

void buildFleetDraw(const GuiFrame& f) {
    const obj_ClientController& c = f.g.ClientController;
    int types = 0, total = 0;
    for (int row = 0; row < fleetShipRows(c); ++row) {
        const int q = c.MoveQuantityDraftAR[static_cast<size_t>(row)];
        // Draft entries of 2, 0 and 3 give two types and a total of 5.
        if (q <= 0) continue;
        ++types;
        total += q;
    }
    PanelLines lines(f);
    lines.heading(scr_Text(f.g, "BUILD FLEET"));
    lines.line(scr_TextFormat(f.g, "From Star {0}", scr_FormatStarLocation(c.MoveSourceID)));
    lines.line(total == 0 ? std::string(scr_Text(f.g, "Select a type, then adjust its quantity."))
                          : scr_TextFormat(f.g, "Selected: {0} ship types", types));
    // The draft stores the edited type's id, so its row is looked up and checked at both ends
    // before it indexes the table. The total beside it covers the whole fleet, not just this type.
    const int editing = shipIndexFromLibrary(c, c.MoveShipTypeIDDraft);
    if (editing >= 0 && editing < fleetShipRows(c))
        lines.line(scr_TextFormat(f.g, "Editing {0} / {1} total units",
                                  c.ShipCodeAR[static_cast<size_t>(editing)], total));
    else
        lines.line(scr_Text(f.g, "You may combine multiple ship types."));
}
