/*
 * Works out what the local player would have left after the pending purchases and draws it at the
 * top left of the map. The balance is recomputed from the client's order list at each call, so
 * nothing is cached between frames. Credits and scrap are summed apart, and each has its own flag
 * for a price that could not be found.
 */
#include "screens/ingame/hud.h"

#include <algorithm>
#include <string>

#include "client/purchase_draft.h"
#include "game.h"
#include "screens/gui_frame.h"
#include "sim/order_row.h"
#include "sim/ship_stats.h"
#include "sim/world_state.h"
#include "text/text.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kNormal{0xD7, 0xE2, 0xED};
constexpr Rgb kOverspent{0xFF, 0x8C, 0x64};
// The race that earns and spends scrap.
constexpr int kScrapRace = 2;

// Era increases are always paid in credits, at these prices for eras 2 to 5.
constexpr int kEraCost[] = {50, 90, 120, 150};

// The id starts at 1, so comparing it with each size proves that id less 1 is a valid index. The
// draw step relies on this for its race lookup.
bool seatInRange(const obj_ClientController& c) {
    return c.LocalPlayerID >= 1 && c.LocalPlayerID <= c.PlayerCount &&
           size_t(c.LocalPlayerID) <= c.PlayerCreditsAR.size() &&
           size_t(c.LocalPlayerID) <= c.PlayerScrapAR.size() &&
           size_t(c.LocalPlayerID) <= c.PlayerRaceIDAR.size();
}

void drawLine(const GuiFrame& f, double y, std::string_view key, long long value, bool known,
              double width) {
    // An unknown balance prints as a question mark in the normal colour, even if the partial sum
    // is negative.
    f.d.setColour(known && value < 0 ? kOverspent : kNormal);
    const std::string shown = known ? std::to_string(value) : std::string("?");
    scr_DrawTextFitLine(f.d, 16, y, scr_TextFormat(f.g, key, shown), width);
}

}  // namespace

HudBalance hudBalanceOf(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    HudBalance b;
    long long creditsSpent = 0, scrapSpent = 0;
    const int pending = std::clamp(c.PendingCount, 0, int(c.PendingOrderAR.size()));
    for (int r = 0; r < pending; ++r) {
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        // Only rows with a destination of 0 are counted as purchases.
        if (o[kOrderDestination] != 0) continue;
        const uint32_t item = o[kOrderPurchaseCode];
        // These codes cost nothing here and must be skipped before the ship lookup.
        if (item >= 3001 && item <= 3005) continue;
        long long unitCost = 0, quantity = 1;
        int pay = int(o[kOrderGroup]);
        if (item >= 1002 && item <= 1005) {
            // Code 1003 reads entry 1, a price of 90. Payment is forced to credits whatever the
            // row's group says.
            unitCost = kEraCost[item - 1002];
            pay = 0;
        } else if (item >= 2001 && item <= uint32_t(2000 + std::max(0, c.StructureTypeCount))) {
            const size_t row = item - 2001;
            // A structure with no cost entry gets 0, which marks the balance as unknown below.
            unitCost = row < c.StructureCostAR.size() ? c.StructureCostAR[row] : 0;
        } else {
            const int ship = shipIndexFromLibrary(c, int(std::min(item, kOrderFieldMax)));
            // A code that matches no ship is passed over without making the balance unknown.
            if (ship < 0) continue;
            unitCost = scr_ClientCustomPublishedCost(g, ship);
            quantity = o[kOrderQuantity];
        }
        // One missing price spoils only the currency it would be paid in.
        if (unitCost <= 0) {
            (pay == 1 ? b.scrapKnown : b.creditsKnown) = false;
            continue;
        }
        // The scrap price is converted per unit and then multiplied by the quantity.
        if (pay == 1)
            scrapSpent += scr_ScrapPurchaseCost(double(unitCost)) * quantity;
        else
            creditsSpent += unitCost * quantity;
    }
    if (seatInRange(c)) {
        const size_t seat = size_t(c.LocalPlayerID - 1);
        // With 200 credits, an era order at 90 and three ships at 20 leave 50. The result may go
        // below zero, which the draw step shows in another colour.
        b.credits = c.PlayerCreditsAR[seat] - creditsSpent;
        b.scrap = c.PlayerScrapAR[seat] - scrapSpent;
    }
    return b;
}

bool hudBalanceDraw(const GuiFrame& f) {
    const obj_ClientController& c = f.g.ClientController;
    if (c.SessionPhase != 1 || !seatInRange(c) || c.CheatMenuOpen ||
        (f.v.ReaderKind != 0 && f.v.ReaderKind != 5))
        return false;
    const HudBalance b = hudBalanceOf(f.g);
    const double width = std::max(100.0, f.v.MapWidth - 32);
    const double y = f.v.MapTop + 8;
    scr_UIFont(f.g, f.d, 0);
    f.d.setAlign(HAlign::Left, VAlign::Top);
    // Only this race gets a second line, 20 pixels lower; for others the scrap result is not
    // shown.
    if (c.PlayerRaceIDAR[size_t(c.LocalPlayerID - 1)] == kScrapRace) {
        drawLine(f, y, "Credits Remaining: {0}", b.credits, b.creditsKnown, width);
        drawLine(f, y + 20, "Scrap Remaining: {0}", b.scrap, b.scrapKnown, width);
    } else {
        drawLine(f, y, "Balance Remaining: {0}", b.credits, b.creditsKnown, width);
    }
    f.d.setColour(Rgb{255, 255, 255});
    return true;
}
