/*
 * Turns a point on the map into a star, and the star into whatever the drafting flags on the
 * client controller make a click mean. scr_SelectStar hit-tests the known stars and branches on
 * those flags; in target choice a second click on the inspected star checks the drafted fleet and
 * queues one order row per ship type. A manual route is begun during target choice, extended star
 * by star and then committed, and the commit replays a click on the last stop so that it ends in
 * the same confirmation. Star ids count from 1 with 0 for none, while the star arrays are indexed
 * from 0.
 */
#include "client/star_selection.h"

#include <algorithm>
#include <cmath>

#include "client/combat_groups.h"
#include "client/order_queue.h"
#include "client/route_planning.h"
#include "client/star_visual_size.h"
#include "game.h"
#include "sim/world_state.h"
#include "text/text.h"

namespace {

constexpr double kZoomStep = 1.25;

// An id out of range reads as owner 0, the same as an unowned star, so callers may pass ids they
// have not checked.
int ownerOf(const obj_ClientController& c, int starId) {
    return starId >= 1 && starId <= c.StarCount ? c.StarOwnerAR[size_t(starId - 1)] : 0;
}

int localRace(const obj_ClientController& c) {
    const int p = c.LocalPlayerID;
    return p >= 1 && p <= kMaxHumanPlayers ? c.PlayerRaceIDAR[size_t(p - 1)] : 0;
}

// The second click of target choice: checks the fleet and its route, then queues its rows.
bool confirmDestination(Game& g, int target) {
    // Refusals come in two sorts: a bad destination, a full queue or a missing route leaves target
    // choice open for another try, while a fleet that is gone or too small ends it.
    obj_ClientController& c = g.ClientController;
    const bool combat = c.MoveKindDraft;
    if (!combat && ownerOf(c, target) != c.LocalPlayerID) {
        c.OrderStatus =
            scr_Text(g, "Move orders must end at a star you own. Use Combat to claim territory.");
        return false;
    }
    const int rows =
        std::min({c.ShipTypeCount, int(c.ShipCodeAR.size()), int(c.MoveQuantityDraftAR.size())});
    int types = 0;
    int units = 0;
    for (int t = 0; t < rows; ++t)
        if (c.MoveQuantityDraftAR[size_t(t)] > 0) {
            ++types;
            units += c.MoveQuantityDraftAR[size_t(t)];
        }
    const int source = c.MoveSourceID;
    // The source is judged by who owns the units there, not by who owns the star, so a fleet may
    // also leave a star the player does not hold.
    const bool own = source >= 1 && source <= c.StarCount && c.LocalPlayerID >= 1 &&
                     c.StarUnitOwnerAR[size_t(source - 1)] == c.LocalPlayerID;
    if (!own || types == 0) {
        clientEndTargetChoice(c);
        c.OrderStatus = scr_Text(g, "The selected fleet is no longer available at that source");
        return false;
    }
    for (int t = 0; t < rows; ++t)
        if (c.MoveQuantityDraftAR[size_t(t)] > clientShipsAt(c, source, t)) {
            clientEndTargetChoice(c);
            c.OrderStatus =
                scr_TextFormat(g, "That source no longer has enough {0}", c.ShipCodeAR[size_t(t)]);
            return false;
        }
    // Each ship type takes a row of its own, so the room is checked for all of them first: three
    // types with two rows left are refused whole, never queued in part.
    if (c.PendingCount + types > kMaxOrderRows) {
        c.OrderStatus = scr_Text(g, "Queue safety limit reached");
        return false;
    }
    // One row is planned for the total of units and then copied for each type, which keeps all
    // types of the fleet on the same route.
    OrderRow plan{};
    plan[kOrderSource] = uint32_t(source);
    plan[kOrderDestination] = uint32_t(target);
    plan[kOrderQuantity] = uint32_t(units);
    if (c.RouteEditActive) {
        plan[kOrderRouteCount] = uint32_t(std::max(0, c.RouteEditCount));
        // RouteEditAR counts its stops from 1 and the order row from 0, so stop 1, the source,
        // lands in kOrderRouteFirst. Nodes are copied only for a count within the row's room, and
        // a negative id becomes 0 instead of wrapping to a huge unsigned value.
        if (c.RouteEditCount >= 2 && c.RouteEditCount <= kMaxRouteNodes)
            for (int k = 0; k < c.RouteEditCount; ++k)
                plan[size_t(kOrderRouteFirst + k)] =
                    uint32_t(std::max(0, c.RouteEditAR[size_t(k) + 1]));
    } else {
        scr_PlanMoveBatch(g, &plan, 1, combat ? RouteMode::Combat : RouteMode::Own);
    }
    if (!scr_PlannedMoveRouteComplete(&plan, 0)) {
        c.OrderStatus =
            scr_Text(g, "No valid route. Choose another destination or edit the route.");
        return false;
    }
    // The first row of an empty queue stamps the queue with the current turn; later rows keep that
    // stamp.
    if (c.PendingCount == 0) c.PendingTurn = c.TurnNumber;
    // Only a combat fleet of several types needs a group to tie its rows together; a single row or
    // a plain move carries 0.
    const uint32_t group = combat && types > 1 ? clientNextCombatGroup(g) : 0;
    for (int t = 0; t < rows; ++t) {
        if (c.MoveQuantityDraftAR[size_t(t)] <= 0) continue;
        OrderRow o = plan;
        o[kOrderQuantity] = uint32_t(c.MoveQuantityDraftAR[size_t(t)]);
        o[kOrderCombat] = combat ? 1 : 0;
        o[kOrderShipType] = uint32_t(t + 1);
        o[kOrderGroup] = group;
        clientQueueAppend(c, o);
    }
    c.ReviewIndex = c.PendingCount - 1;
    clientEndTargetChoice(c);
    // With the inspected star cleared, clientDisplayedStar falls back to the selected star.
    c.PlanningInspectStarID = 0;
    c.OrderStatus =
        combat ? scr_TextFormat(g, "Combat fleet queued: {0} units across {1} types", units, types)
               : scr_TextFormat(g, "Move fleet queued: {0} units across {1} types", units, types);
    return true;
}

}  // namespace

void clientStarGuiPosition(Game& g, int i, double& x, double& y) {
    const obj_ClientController& c = g.ClientController;
    const obj_CameraController& cam = g.CameraController;
    // The scale is world units per GUI unit: with the camera at 1000 and a scale of 4, a star at
    // 1400 lies at x = 100. A scale not yet set counts as 1, which avoids a division by zero.
    const double scale = cam.WorldScale > 0 ? cam.WorldScale : 1;
    x = (c.StarXAR[size_t(i)] - cam.CameraX) / scale;
    y = (c.StarYAR[size_t(i)] - cam.CameraY) / scale + cam.MapTop;
}

int clientStarAtPoint(Game& g, double px, double py) {
    const obj_ClientController& c = g.ClientController;
    const obj_CameraController& cam = g.CameraController;
    const double scale = cam.WorldScale > 0 ? cam.WorldScale : 1;
    // The scale that fits the whole world both ways is the larger ratio: a 4000 by 2000 world on a
    // 1000 by 1000 map gives 4, and far out then starts at 4 / 1.25 = 3.2. The small tolerance
    // absorbs rounding.
    const double fit = std::max(cam.MapWidth > 0 ? cam.WorldWidth / cam.MapWidth : 0,
                                cam.MapHeight > 0 ? cam.WorldHeight / cam.MapHeight : 0);
    const bool farOut = scale >= fit / kZoomStep - 0.000001;
    int best = 0;
    double bestDistance = 0;
    const int count = std::min(
        {c.StarCount, int(c.StarKnownAR.size()), int(c.StarXAR.size()), int(c.StarYAR.size())});
    for (int i = 0; i < count; ++i) {
        if (!c.StarKnownAR[size_t(i)]) continue;
        double x = 0, y = 0;
        clientStarGuiPosition(g, i, x, y);
        // The hit area follows the star's drawn size.
        double drawn = starVisualRadiusOf(g, i);
        if (farOut) drawn = std::max(23.0, 6 * scale);
        // The drawn radius is in world units and is divided by the scale to compare with GUI
        // distances. At scale 1 a body of 64 gives 76, while one of 8 gives 20 and is raised to
        // the floor of 32.
        const double radius = std::max(32.0, drawn / scale + 12);
        const double d = std::hypot(px - x, py - y);
        if (d <= radius && (best == 0 || d < bestDistance)) {
            best = i + 1;
            bestDistance = d;
        }
    }
    return best;
}

int clientDisplayedStar(const obj_ClientController& c) {
    const bool planningFrom = c.MoveShipMenuOpen || c.ChoosingTarget || c.RouteEditSelecting;
    if (c.PlanningInspectStarID > 0 && (planningFrom || c.SelectedStarID <= 0))
        return c.PlanningInspectStarID;
    return c.SelectedStarID;
}

bool scr_SelectStar(Game& g, double x, double y) {
    obj_ClientController& c = g.ClientController;
    const int hit = clientStarAtPoint(g, x, y);
    // When several flags are set, route-edit selection wins over the move menu, and the menu over
    // target choice. A miss in any of them changes nothing.
    if (c.MoveShipMenuOpen || c.ChoosingTarget || c.RouteEditSelecting) {
        if (hit == 0) return false;
        if (c.RouteEditSelecting) {
            c.PlanningInspectStarID = hit;
            return true;
        }
        if (c.MoveShipMenuOpen) {
            c.PlanningInspectStarID = hit;
            // The fleet's source follows the clicks only until a ship type is chosen; after that a
            // click here merely inspects.
            if (c.MoveShipTypeIDDraft == 0) c.MoveSourceID = hit;
            c.OrderStatus =
                scr_TextFormat(g, "Inspecting Star {0}. Select a ship here to lock the origin.",
                               scr_FormatStarLocation(hit));
            return true;
        }
        if (hit != c.PlanningInspectStarID) {
            c.PlanningInspectStarID = hit;
            const std::string verb(c.MoveKindDraft ? scr_Text(g, "attack") : scr_Text(g, "move"));
            c.OrderStatus = scr_TextFormat(g, "Inspecting Star {0}. Click it again to {1} here.",
                                           scr_FormatStarLocation(hit), verb);
            return true;
        }
        return confirmDestination(g, hit);
    }
    if (c.PurchaseMenuOpen) {
        // The test of LocalPlayerID matters because an unowned star has owner 0 and would
        // otherwise match a player id of 0.
        if (hit == 0 || ownerOf(c, hit) != c.LocalPlayerID || c.LocalPlayerID < 1) return false;
        // Quantities drafted for one star are dropped on moving to another; clicking the same star
        // again keeps them.
        if (hit != c.SelectedStarID) {
            std::fill(c.PurchaseQuantityDraftAR.begin(), c.PurchaseQuantityDraftAR.end(), 0);
            c.PurchaseShipTypeIDDraft = 0;
            c.OrderStatus = scr_TextFormat(g, "Purchase at Star {0}", scr_FormatStarLocation(hit));
            g.UIController.ReaderScroll = 0;
        }
    }
    c.SelectedStarID = hit;
    return hit != 0;
}

bool scr_BeginManualRoute(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (!c.ChoosingTarget) return false;
    c.RouteEditActive = true;
    c.RouteEditCount = 1;
    std::fill(c.RouteEditAR.begin(), c.RouteEditAR.end(), 0);
    // Slot 0 stays unused and slot 1 holds the source, so RouteEditCount includes the source and a
    // fresh route has a count of 1.
    c.RouteEditAR[1] = c.MoveSourceID;
    c.OrderStatus = scr_Text(g, "Manual route: click connected stars in order; Enter finishes.");
    return true;
}

bool scr_ManualRouteStar(Game& g, int starId) {
    obj_ClientController& c = g.ClientController;
    if (!c.RouteEditActive || !c.ChoosingTarget) return false;
    const int n = std::clamp(c.RouteEditCount, 1, kMaxRouteNodes);
    const int last = c.RouteEditAR[size_t(n)];
    if (starId < 1 || starId > c.StarCount || starId == last) return false;
    if (!scr_StarsConnected(last - 1, starId - 1, c.ConnectionCountAR, c.ConnectionAR)) {
        c.OrderStatus =
            scr_Text(g, "Manual route: that star is not connected to the previous star.");
        return false;
    }
    for (int k = 1; k <= n; ++k)
        if (c.RouteEditAR[size_t(k)] == starId) {
            c.OrderStatus = scr_Text(g, "Manual route cannot repeat a star.");
            return false;
        }
    if (!c.MoveKindDraft && ownerOf(c, starId) != c.LocalPlayerID) {
        c.OrderStatus = scr_Text(g, "Movement routes must remain in stars you own.");
        return false;
    }
    // The owner tested is that of the star being left, so a combat route may end at an enemy star
    // but not pass through it, except for the interdimensional race.
    const int lastOwner = ownerOf(c, last);
    if (c.MoveKindDraft && lastOwner != 0 && lastOwner != c.LocalPlayerID &&
        localRace(c) != kInterdimensionalRaceID) {
        c.OrderStatus =
            scr_Text(g, "Combat routes cannot continue beyond an enemy-controlled star.");
        return false;
    }
    if (c.RouteEditCount >= kMaxRouteNodes) {
        c.OrderStatus = scr_Text(g, "Manual route limit reached.");
        return false;
    }
    c.RouteEditCount = n + 1;
    c.RouteEditAR[size_t(n) + 1] = starId;
    c.PlanningInspectStarID = starId;
    // The old count n equals the stops after the source: the first star added to a route of one
    // node reports 1.
    c.OrderStatus = scr_TextFormat(g, "Manual route: {0} stops. Enter finishes.", n);
    return true;
}

void clientCommitManualRoute(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (!c.RouteEditActive || c.RouteEditCount < 2) {
        c.OrderStatus = scr_Text(g, "Manual route needs at least one destination star.");
        return;
    }
    const int last = c.RouteEditAR[size_t(std::min(c.RouteEditCount, kMaxRouteNodes))];
    if (last < 1 || last > c.StarCount) return;
    double x = 0, y = 0;
    clientStarGuiPosition(g, last - 1, x, y);
    // The last stop was made the inspected star when it was added, so in target choice this click
    // at its centre counts as the second one and goes on to confirmDestination.
    scr_SelectStar(g, x, y);
}
