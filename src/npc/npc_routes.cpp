// NPC known routes: the shared breadth-first search and the two finders' rules.
#include "npc/npc_routes.h"

#include <algorithm>
#include <vector>

#include "game.h"

namespace {

// The index tests come first, because the searches index the owner, link and movement tables
// without further checks.
bool inView(const obj_SimulationController& c, int source, int target, int shipRow) {
    return source >= 0 && source < c.NPCStarCount && target >= 0 && target < c.NPCStarCount &&
           shipRow >= 0 && shipRow < c.NPCShipTypeCount &&
           static_cast<int>(c.NPCOwnerAR.size()) >= c.NPCStarCount &&
           static_cast<int>(c.NPCLinksAR.size()) >= c.NPCStarCount &&
           c.NPCMovementAR.inRange(source, shipRow);
}

// One search per rule, so the rule's tests cost nothing in the loop.
template <NPCRouteRule kRule>
bool searchRoute(obj_SimulationController& c, int source, int target, int range) {
    const int P = c.NPCPlayerID;
    const auto own = [&](int s) { return c.NPCOwnerAR[s] == P; };
    // Stars other than the source the route may pass through; a combat may cross a seen star
    // of nobody's only where nothing would fight, since no ship type transits another's star.
    const auto passable = [&](int s) {
        if constexpr (kRule == NPCRouteRule::Move) return own(s);
        return own(s) || (c.NPCOwnerAR[s] == 0 && c.NPCCombatEntitiesAR[s] == 0);
    };
    // Entering is wider than passing: a combat search may enter a seen star of another owner, but
    // passable then keeps it from going on from there.
    const auto enterable = [&](int s) {
        if constexpr (kRule == NPCRouteRule::Move) return own(s);
        return c.NPCKnownAR[s] && (c.NPCIntelAR[s] || own(s) || s == target);
    };
    npcRouteScratchReady(c);
    std::vector<int>& dist = c.NPCRouteDistanceAR;
    std::vector<int>& prev = c.NPCRoutePreviousAR;
    std::vector<int>& queue = c.NPCRouteQueueAR;
    // A star gets its distance when it is queued, so it is queued once at most and the queue never
    // outgrows the star count.
    int head = 0, tail = 0;
    dist[source] = 0;
    prev[source] = -1;
    queue[tail++] = source;
    while (head < tail) {
        const int at = queue[head++];
        // Nothing is expanded from a star at the full range: with range 2, stars two jumps out are
        // reached but their links are not followed.
        if (at == target || dist[at] >= range || (at != source && !passable(at))) continue;
        for (int o : c.NPCLinksAR[at]) {
            if (o < 0 || o >= c.NPCStarCount || dist[o] >= 0 || !enterable(o)) continue;
            dist[o] = dist[at] + 1;
            prev[o] = at;
            queue[tail++] = o;
        }
    }

    // Walk back from the target; at most 16 stars, and at least 2.
    int walk[kNPCMaxRouteStars];
    // A route longer than 16 stars fills the walk before it gets to the source, so the test below
    // rejects it.
    int count = 0;
    if (dist[target] >= 0 && dist[target] <= range) {
        for (int at = target; at >= 0 && count < kNPCMaxRouteStars; at = prev[at]) {
            walk[count++] = at;
            if (at == source) break;
        }
    }
    const bool found = count >= 2 && walk[count - 1] == source;
    // Only the queued stars were given a distance, so resetting those readies the table for the
    // next search. It must come before the failure return.
    for (int i = 0; i < tail; ++i) dist[queue[i]] = -1;
    if (!found) return false;
    // The walk runs backwards and holds indexes, while the route runs forwards and holds ids: a
    // walk of 2, 7, 4 is stored as 3, 5, 8, 3, the first 3 being the count.
    c.NPCPlanRouteAR[0] = count;
    for (int i = 0; i < count; ++i) c.NPCPlanRouteAR[1 + i] = walk[count - 1 - i] + 1;
    return true;
}

bool findRoute(Game& g, NPCRouteRule rule, int source, int target, int shipRow) {
    obj_SimulationController& c = g.SimulationController;
    if (c.NPCPlanRouteAR.size() < kNPCMaxRouteStars + 1)
        c.NPCPlanRouteAR.resize(kNPCMaxRouteStars + 1, 0);
    // Emptied before any check, since npcSearchRoute leaves the route untouched when it fails.
    c.NPCPlanRouteAR[0] = 0;
    if (!inView(c, source, target, shipRow)) return false;
    const int P = c.NPCPlayerID;
    const auto own = [&](int s) { return c.NPCOwnerAR[s] == P; };
    const bool combat = rule == NPCRouteRule::Combat;
    // An attack needs only a target seen now, and the source's owner is not tested; a move needs
    // two different stars of the seat.
    if (combat ? !c.NPCIntelAR[target] : (source == target || !own(source) || !own(target)))
        return false;
    // Movement is read at the source star for the given ship row and stays fixed for the whole
    // route.
    int range = c.NPCMovementAR(source, shipRow);
    if (!combat) range = std::min(range, kNPCMaxRouteStars - 1);
    if (range < 1) return false;
    return npcSearchRoute(c, rule, source, target, range);
}

}  // namespace

bool npcSearchRoute(obj_SimulationController& c, NPCRouteRule rule, int source, int target,
                    int range) {
    // Turns the runtime rule into the matching template instance. The caller must have checked the
    // indexes already.
    switch (rule) {
        case NPCRouteRule::Combat:
            return searchRoute<NPCRouteRule::Combat>(c, source, target, range);
        case NPCRouteRule::Move:
            return searchRoute<NPCRouteRule::Move>(c, source, target, range);
    }
    return false;
}

void npcRouteScratchReady(obj_SimulationController& c) {
    const size_t n = static_cast<size_t>(std::max(0, c.NPCStarCount));
    // Refilled only when the star count changes; otherwise this relies on the last search having
    // set its distances back to -1.
    if (c.NPCRouteDistanceAR.size() != n) c.NPCRouteDistanceAR.assign(n, -1);
    // These two need no clearing, because a search reads only entries it has written itself.
    c.NPCRoutePreviousAR.resize(n, -1);
    c.NPCRouteQueueAR.resize(n, 0);
}

// With source equal to target the walk holds a single star, so the result is false.
bool scr_NPCFindKnownCombatRoute(Game& g, int source, int target, int shipRow) {
    return findRoute(g, NPCRouteRule::Combat, source, target, shipRow);
}

bool scr_NPCFindKnownMoveRoute(Game& g, int source, int target, int shipRow) {
    return findRoute(g, NPCRouteRule::Move, source, target, shipRow);
}
