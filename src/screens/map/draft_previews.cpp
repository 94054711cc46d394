/*
 * Draws two overlays on the star map: the route of a move being planned or reviewed, and pulsing
 * rings around the stars of the order or turn result under review. Both entry points read the
 * client's copy of the galaxy and set the colour back to white and alpha to 1 after drawing. Stars
 * are named by ids that start at 1, and an id is checked with inGalaxy before its position or
 * owner is read. Each overlay walks a move's route by its own rules, so a change to one walk does
 * not reach the other.
 */
#include "screens/map/draft_previews.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "client/combat_groups.h"
#include "client/order_queue.h"
#include "client/purchase_draft.h"
#include "game.h"
#include "platform/drawing.h"
#include "sim/move_orders.h"
#include "sim/world_state.h"
#include "text/text.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kCyan{0x00, 0xFF, 0xFF};
constexpr Rgb kRed{0xFF, 0x00, 0x00};
constexpr Rgb kReportBlue{0x50, 0xAA, 0xFF};
constexpr Rgb kReportRed{0xFF, 0x4B, 0x4B};

// The mirror's star count as far as the arrays read here reach.
int galaxyStars(const obj_ClientController& c) {
    const size_t n = std::min({c.StarXAR.size(), c.StarYAR.size(), c.StarOwnerAR.size()});
    return std::clamp(c.StarCount, 0, static_cast<int>(n));
}

// With 40 stars, ids 1 to 40 pass and 0 does not, which lets 0 stand for no star. The wide type
// holds a large unsigned row field without turning it negative.
bool inGalaxy(const obj_ClientController& c, long long id) {
    return id >= 1 && id <= galaxyStars(c);
}

// This and the two lookups below do no checking of their own; the id must have passed inGalaxy.
double starX(const obj_ClientController& c, long long id) {
    return c.StarXAR[size_t(id - 1)];
}
double starY(const obj_ClientController& c, long long id) {
    return c.StarYAR[size_t(id - 1)];
}
int ownerOf(const obj_ClientController& c, long long id) {
    return c.StarOwnerAR[size_t(id - 1)];
}

// The ship row a move row moves: its field 21, or ship type 1 when that names none.
int moveShipRow(const obj_ClientController& c, const OrderRow& row) {
    const int r = shipIndexFromLibrary(c, static_cast<int>(row[kOrderShipType]));
    return r >= 0 ? r : shipIndexFromLibrary(c, 1);
}

int moveRange(const Game& g, const OrderRow& row) {
    return scr_ClientShipStat(g, g.ClientController.LocalPlayerID,
                              moveShipRow(g.ClientController, row), 0);
}

// The orders report shows the reviewed row, and that row is queued.
bool reviewShown(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    const obj_UIController& ui = g.UIController;
    return ui.ReaderKind == 7 && ui.ReaderOrderSelection == c.ReviewIndex &&
           clientRowQueued(c, c.ReviewIndex);
}

// A queued row's route nodes are read at most kMaxRouteNodes deep, whatever its count says.
int routeNodes(const OrderRow& row) {
    return static_cast<int>(std::min<uint32_t>(row[kOrderRouteCount], kMaxRouteNodes));
}

void drawManualRoute(const obj_ClientController& c, Drawing& d) {
    d.setColour(kCyan);
    // Entry 0 is not used as a star. The limit keeps the read at i + 1 inside the array: with 10
    // entries n is at most 9, so the last leg joins entries 8 and 9. A count of 3 draws the legs 1
    // to 2 and 2 to 3.
    const int n = std::min(c.RouteEditCount, int(c.RouteEditAR.size()) - 1);
    for (int i = 1; i < n; ++i) {
        const int a = c.RouteEditAR[size_t(i)], b = c.RouteEditAR[size_t(i + 1)];
        if (!inGalaxy(c, a) || !inGalaxy(c, b)) continue;
        d.line(starX(c, a), starY(c, a), starX(c, b), starY(c, b), 4);
    }
}

void drawReviewedRoute(const Game& g, Drawing& d) {
    const obj_ClientController& c = g.ClientController;
    if (!clientRowQueued(c, c.ReviewIndex)) return;
    const OrderRow& row = c.PendingOrderAR[size_t(c.ReviewIndex)];
    const long long source = row[kOrderSource];
    const long long count = row[kOrderRouteCount];
    // The raw count is tested before routeNodes caps it, so a damaged count larger than the galaxy
    // is refused instead of being drawn as a shortened route.
    if (!orderIsMove(row) || !inGalaxy(c, source) || count < 2 || count > galaxyStars(c)) return;
    const int n = routeNodes(row);
    const int range = moveRange(g, row);
    const int shipRow = moveShipRow(c, row);
    const int local = c.LocalPlayerID;
    const int race = local >= 1 && local <= int(c.PlayerRaceIDAR.size())
                         ? c.PlayerRaceIDAR[size_t(local - 1)]
                         : 0;
    // Two separate flags, because a combat field other than 0 or 1 gets neither the ownership test
    // nor the battle stop.
    const bool combat = row[kOrderCombat] == 1;
    const bool plain = row[kOrderCombat] == 0;
    int steps = 0;
    long long stop = source;
    bool blocked = false;
    for (int i = 1; i < n; ++i) {
        const long long a = row[size_t(kOrderRouteFirst + i - 1)];
        const long long b = row[size_t(kOrderRouteFirst + i)];
        if (!inGalaxy(c, a) || !inGalaxy(c, b)) return;
        // A leg is blocked when the range is used up, the stars are not linked, or a plain move
        // would enter a star the player does not own. Nothing clears the flag, so all later legs
        // are red too. With range 2 and the route A, B, C, D, the leg to D is red, the ring is at
        // C and the label ends in (2/2).
        if (steps >= range ||
            !scr_StarsConnected(int(a - 1), int(b - 1), c.ConnectionCountAR, c.ConnectionAR) ||
            (plain && ownerOf(c, b) != local))
            blocked = true;
        d.setColour(blocked ? kRed : kCyan);
        d.line(starX(c, a), starY(c, a), starX(c, b), starY(c, b), 4);
        if (blocked) continue;
        stop = b;
        ++steps;
        const int owner = ownerOf(c, b);
        // Tested after the stop has moved to b, so a fleet can enter a contested star but not
        // leave it: this leg stays cyan and the next turns red. Combat entities there block the
        // way even when the star has no owner.
        if (combat && owner != local &&
            ((owner != 0 && race != 13 && !scr_CombatCanTransit(shipRow)) ||
             scr_ClientStarCombatEntityCount(g, int(b - 1)) > 0))
            blocked = true;
    }
    d.setColour(kCyan);
    d.circleOutline(starX(c, stop), starY(c, stop), 36);
    const std::string label = scr_TextFormat(g, "Plan #{0}: stop {1} ({2}/{3})", c.ReviewIndex + 1,
                                             scr_FormatStarLocation(double(stop)), steps, range);
    d.setAlign(HAlign::Left, VAlign::Top);
    d.drawText(starX(c, source) + 32, starY(c, source) - 32, uiDisplayText(label));
}

// Star ids left at 0 mean that ring is not drawn.
struct Highlight {
    Rgb colour;
    long long source = 0, destination = 0, arrival = 0;
};

bool negativeReason(std::string reason) {
    // The conversion to unsigned char is needed because tolower is undefined for negative char
    // values, which bytes outside ASCII can be.
    for (char& ch : reason) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* word : {"failed", "lost", "mutual destruction", "partial"})
        if (reason.find(word) != std::string::npos) return true;
    return false;
}

// The reviewed order's arrival by the highlights' own walk, ringing the stars between.
long long walkReviewedRoute(const Game& g, Drawing& d, const OrderRow& row, double pulse) {
    const obj_ClientController& c = g.ClientController;
    // At least two nodes are walked even if the count says less. With a count of 4 the loop visits
    // nodes 2, 3 and 4 but rings only 2 and 3, leaving the last to drawHighlightRings.
    const int n = std::max(2, routeNodes(row));
    const int range = moveRange(g, row);
    const bool combat = row[kOrderCombat] == 1;
    const int local = c.LocalPlayerID;
    long long arrival = row[kOrderSource];
    int steps = 0;
    bool stopped = false;
    for (int pos = 2; pos <= n; ++pos) {
        const long long b = row[size_t(kOrderRouteFirst + pos - 1)];
        // A damaged row ends the walk instead of reading outside the galaxy.
        if (!inGalaxy(c, b)) break;
        const int owner = ownerOf(c, b);
        const bool enemy = owner != 0 && owner != local;
        if (!stopped) {
            // Unlike drawReviewedRoute, this walk does not test links between stars, and a star
            // without an owner ends it only when the range is used up.
            if (steps >= range || (enemy && !combat)) {
                stopped = true;
            } else {
                arrival = b;
                ++steps;
                // The arrival is already set to this star, so a defended enemy star is reached and
                // ends the walk there.
                if (enemy && combat && scr_ClientStarCombatEntityCount(g, int(b - 1)) > 0)
                    stopped = true;
            }
        }
        if (pos < n) {
            // The star where the walk stopped stays cyan; those beyond it are red.
            d.setColour(stopped && b != arrival ? kRed : kCyan);
            d.setAlpha(0.45 + 0.35 * pulse);
            d.circleOutline(starX(c, b), starY(c, b), 28 + 3 * pulse);
        }
    }
    d.setAlpha(1);
    return arrival;
}

void mark(const Game& g, Drawing& d, long long id, double dy, std::string_view text) {
    const obj_ClientController& c = g.ClientController;
    // Resets alpha so the letter is solid over a faded ring, which is why each ring sets its own
    // alpha before drawing.
    d.setAlpha(1);
    d.drawText(starX(c, id) - 4, starY(c, id) + dy, text);
}

void drawHighlightRings(const Game& g, Drawing& d, const Highlight& h, double p) {
    const obj_ClientController& c = g.ClientController;
    d.setColour(h.colour);
    d.setAlign(HAlign::Left, VAlign::Top);
    if (inGalaxy(c, h.source)) {
        const double r = 35 + 5 * p;
        d.setAlpha(0.55 + 0.4 * p);
        d.circleOutline(starX(c, h.source), starY(c, h.source), r);
        d.circleOutline(starX(c, h.source), starY(c, h.source), r + 4);
        mark(g, d, h.source, -48, scr_Text(g, "S"));
    }
    // A destination equal to the source gets no second ring, and the arrival is ringed only when
    // it differs from both. A move that reaches its target therefore shows S and E without the
    // exclamation mark.
    if (h.destination != h.source && inGalaxy(c, h.destination)) {
        d.setAlpha(0.55 + 0.4 * p);
        d.circleOutline(starX(c, h.destination), starY(c, h.destination), 38 + 6 * p);
        mark(g, d, h.destination, 36, scr_Text(g, "E"));
    }
    if (h.arrival != h.source && h.arrival != h.destination && inGalaxy(c, h.arrival)) {
        const double r = 43 + 7 * p;
        d.setAlpha(0.65 + 0.35 * p);
        d.circleOutline(starX(c, h.arrival), starY(c, h.arrival), r);
        d.circleOutline(starX(c, h.arrival), starY(c, h.arrival), r - 5);
        mark(g, d, h.arrival, -52, "!");
    }
}

}  // namespace

void scr_DrawMovePreview(const Game& g, Drawing& d) {
    const obj_ClientController& c = g.ClientController;
    if (!c.ChoosingTarget && !reviewShown(g)) return;
    scr_UIFont(g, d, 0);
    d.setAlpha(1);
    // A manual route is drawn only while a target is being chosen. Choosing a target without one
    // falls back to the reviewed row, which draws nothing unless that row is a queued move.
    if (c.ChoosingTarget && c.RouteEditActive && c.RouteEditCount >= 1)
        drawManualRoute(c, d);
    else
        drawReviewedRoute(g, d);
    d.setColour(kWhite);
    d.setAlpha(1);
}

void scr_DrawOrderHighlights(const Game& g, Drawing& d) {
    const obj_ClientController& c = g.ClientController;
    // Maps the sine from the range -1 to 1 onto 0 to 1, the pulse shared by all rings. One full
    // cycle takes about 524 on the clock's count.
    const double p = (std::sin(static_cast<double>(g.platform.clock().runMs()) * 0.012) + 1) / 2;
    Highlight h;
    scr_UIFont(g, d, 0);
    if (reviewShown(g)) {
        const OrderRow& row = c.PendingOrderAR[size_t(c.ReviewIndex)];
        h.colour = kCyan;
        h.source = row[kOrderSource];
        h.destination = row[kOrderDestination];
        // A purchase has no journey, so its destination is folded into the source and only the S
        // ring appears.
        if (orderIsPurchase(row))
            h.destination = h.source;
        else
            h.arrival = walkReviewedRoute(g, d, row, p);
    } else if (c.TurnLogOpen && c.ReviewIndex >= 0 &&
               c.ReviewIndex < std::min(c.ResultCount, kClientResultRows)) {
        const size_t i = size_t(c.ReviewIndex);
        h.source = c.ResultSourceAR[i];
        h.destination = c.ResultTargetAR[i];
        h.arrival = c.ResultArrivalAR[i];
        if (c.ResultKindAR[i] == 1) {
            h.destination = h.source;
            h.arrival = 0;
        }
        // Besides the wording, an arrival that differs from the target counts as negative: target
        // 7 with arrival 5 is red. An id of 0 on either side is not taken as a mismatch.
        const bool negative = negativeReason(c.ResultReasonAR[i]) ||
                              (h.destination != 0 && h.arrival != 0 && h.destination != h.arrival);
        h.colour = negative ? kReportRed : kReportBlue;
        // Must follow the colour test. With source 3, target 0 and arrival 5 the result can stay
        // blue; filling in the source earlier would compare 3 with 5 and turn it red.
        if (h.destination == 0) h.destination = h.source;
    } else {
        return;
    }
    drawHighlightRings(g, d, h, p);
    d.setColour(kWhite);
    d.setAlpha(1);
}
