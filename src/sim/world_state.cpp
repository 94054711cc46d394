// The world container: creation values, star array sizing and the shared graph operations.
#include "sim/world_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game.h"

namespace {

// Overwrites every star row, so calling this on a populated world loses its stars and routes even
// when the count stays the same. Ids are dealt out as index + 1: with a count of 3 the ids are 1,
// 2 and 3. The NPC combat-intel grids also have a star axis but are not resized here.
void resetStarRows(obj_WorldState& w, int count) {
    w.StarIDAR.assign(count, 0);
    for (int i = 0; i < count; ++i) w.StarIDAR[i] = i + 1;
    w.StarNameAR.assign(count, std::string());
    w.StarXAR.assign(count, 0.0);
    w.StarYAR.assign(count, 0.0);
    w.StarOwnerAR.assign(count, 0);
    w.StarIncomeAR.assign(count, 0);
    w.StarUnitsAR.assign(count, 0);
    w.StarUnitOwnerAR.assign(count, 0);
    w.StarShipTypeIDAR.assign(count, 0);
    w.StarShipCountAR.resize(count, kShipTypeCount, 0);
    w.StarStructureAR.resize(count, kStructureTypeCount, false);
    w.StarStructurePendingAR.resize(count, kStructureTypeCount, false);
    w.StarStructurePendingOwnerAR.resize(count, kStructureTypeCount, 0);
    w.StarStructurePurchaseTurnAR.resize(count, kStructureTypeCount, 0);
    w.StarStructurePurchaseOwnerAR.resize(count, kStructureTypeCount, 0);
    w.ConnectionCountAR.assign(count, 0);
    w.ConnectionAR.assign(count, std::vector<int>());
}

// One is taken off before dividing and added back after, so the last star of a sector stays in it:
// id 8 gives 7 / 8 + 1 = 1 and 7 % 8 + 1 = 8, "1/8", while id 9 gives "2/1".
std::string formatLocation(int64_t id) {
    if (id < 1) return "-";
    const int64_t sector = (id - 1) / kStarsPerSector + 1;
    const int64_t number = (id - 1) % kStarsPerSector + 1;
    return std::to_string(sector) + "/" + std::to_string(number);
}

}  // namespace

void worldStateCreate(Game& g) {
    // Every field back to its creation value, then the rule tables.
    g.WorldState = obj_WorldState();
    // The rule tables are the base part of obj_WorldState, so the assignment above reset them as
    // well; both library calls have to come after it.
    scr_InitShipLibrary(g, g.WorldState);
    scr_InitStructureLibrary(g, g.WorldState);
}

bool worldSetStarCount(obj_WorldState& w, int count) {
    if (count < 0 || count > kMaxWorldStars) return false;
    w.StarCount = count;
    resetStarRows(w, count);
    return true;
}

// Sizes the lists from StarCount, so the star count has to be set before this runs.
void worldClearConnections(obj_WorldState& w) {
    w.ConnectionCountAR.assign(w.StarCount, 0);
    w.ConnectionAR.assign(w.StarCount, std::vector<int>());
}

void worldClearHumanCustomDesigns(obj_WorldState& w) {
    const int n = kHumanCustomDesignSlots;
    w.HumanCustomDefinedAR.assign(n, false);
    w.HumanCustomLockedAR.assign(n, false);
    w.HumanCustomLegacyAR.assign(n, false);
    w.HumanCustomSubmittedTurnAR.assign(n, 0);
    w.HumanCustomStatAR.resize(n, 5, 0);
}

int humanCustomDesignSlot(int playerId, int era) {
    if (playerId < 1 || playerId > kMaxHumanPlayers || era < 1 || era > kEraCount) return -1;
    // Player 2 in era 3 gets 1 * 5 + 2 = 7; player 225 in era 5 gets 1124, the last slot.
    return (playerId - 1) * kEraCount + era - 1;
}

namespace {

// The count governs the list: a caller that resets a star's count to 0 before adding the
// routes anew (the galaxy setup does) gets a fresh list, and a count past the list is cut back.
void syncRouteList(obj_WorldState& w, int star) {
    std::vector<int>& list = w.ConnectionAR[star];
    int& count = w.ConnectionCountAR[star];
    if (count < 0) count = 0;
    if (count > static_cast<int>(list.size())) count = static_cast<int>(list.size());
    // After the two clamps the count is at most the list size, so this can only shorten the list
    // and never pads it with zeros, which would read as routes to star 0.
    list.resize(count);
}

}  // namespace

bool addStarConnection(obj_WorldState& w, int a, int b) {
    if (a < 0 || b < 0 || a >= w.StarCount || b >= w.StarCount || a == b) return false;
    // Both arrays are indexed by star below, so the shorter of them bounds the access even if
    // StarCount is larger.
    const int rows = std::min<int>(w.ConnectionAR.size(), w.ConnectionCountAR.size());
    if (a >= rows || b >= rows) return false;
    // Both ends are brought in line before the search and the limit check, so stale entries past
    // the count can neither pass for an existing route nor be counted as one.
    syncRouteList(w, a);
    syncRouteList(w, b);
    // Searching one end is enough because a route is stored at both. An existing route reports
    // true even when a list is full, since this comes before the limit check.
    for (int neighbour : w.ConnectionAR[a])
        if (neighbour == b) return true;
    // A full list would break the loader's limit and every reader's bound.
    if (w.ConnectionCountAR[a] >= kMaxRoutesPerStar || w.ConnectionCountAR[b] >= kMaxRoutesPerStar)
        return false;
    // All refusals lie above, so the two lists and their counts change together and a route is
    // never left one-sided.
    w.ConnectionAR[a].push_back(b);
    w.ConnectionAR[b].push_back(a);
    ++w.ConnectionCountAR[a];
    ++w.ConnectionCountAR[b];
    return true;
}

bool scr_AddStarConnection(Game& g, int a, int b) {
    return addStarConnection(g.WorldState, a, b);
}

bool scr_StarsConnected(int source, int target, const std::vector<int>& counts,
                        const std::vector<std::vector<int>>& lists) {
    if (source < 0 || target < 0) return false;
    if (source >= static_cast<int>(counts.size()) || source >= static_cast<int>(lists.size()))
        return false;
    const std::vector<int>& list = lists[source];
    // The smaller of count and list size bounds the scan, so a count larger than the list cannot
    // read past its end, and a negative count simply finds nothing.
    const int n = std::min<int>(counts[source], static_cast<int>(list.size()));
    for (int j = 0; j < n; ++j)
        if (list[j] == target) return true;
    return false;
}

std::string scr_FormatStarLocation(double starId) {
    // NaN and the infinities have to be turned away before the cast to an integer. A fraction is
    // cut off by that cast: 9.7 is shown as star 9, "2/1".
    if (!std::isfinite(starId) || starId < 1) return "-";
    if (starId > 9.0e15) return "-";  // no star has such an id; keeps the cast defined
    return formatLocation(static_cast<int64_t>(starId));
}

std::string scr_FormatStarLocation(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand;
    // only one plus is taken, and "++5" ends as "-".
    if (b < e && text[b] == '+') ++b;
    double value = 0;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The whole trimmed text must be the number: " 12 " gives "2/4", but "12a" stops before the
    // end and gives "-". Texts such as "inf" do parse and are refused by the numeric overload.
    if (ec != std::errc() || ptr != last || first == last) return "-";
    return scr_FormatStarLocation(value);
}

// The scan stops at the smaller of RaceCount and the id array's size, and the first row wins if an
// id occurs twice.
int scr_RaceIndexFromLibrary(const RuleTables& holder, int raceId) {
    const int n = std::min<int>(holder.RaceCount, static_cast<int>(holder.RaceIDAR.size()));
    for (int r = 0; r < n; ++r)
        if (holder.RaceIDAR[r] == raceId) return r;
    return -1;
}

int scr_RaceIndexFromID(const Game& g, int raceId) {
    return scr_RaceIndexFromLibrary(g.WorldState, raceId);
}

int shipIndexFromLibrary(const RuleTables& holder, int shipTypeId) {
    const int n = std::min<int>(holder.ShipTypeCount, static_cast<int>(holder.ShipTypeIDAR.size()));
    for (int r = 0; r < n; ++r)
        if (holder.ShipTypeIDAR[r] == shipTypeId) return r;
    return -1;
}

int scr_ShipIndexFromID(const Game& g, int shipTypeId) {
    return shipIndexFromLibrary(g.WorldState, shipTypeId);
}

// Solves A + ua * (B - A) = C + ub * (D - C) by cross products. For A (0,0), B (4,0), C (1,-1), D
// (1,1): d = 8, ua = 2 / 8 = 0.25 and ub = 4 / 8 = 0.5, so the result is 0.25.
double scr_LinesIntersect(double ax, double ay, double bx, double by, double cx, double cy,
                          double dx, double dy) {
    const double ux = bx - ax, uy = by - ay;
    const double vx = dx - cx, vy = dy - cy;
    const double wx = ax - cx, wy = ay - cy;
    const double d = vy * ux - vx * uy;
    // d is 0 for parallel segments and for one of zero length; overlapping segments on the same
    // line therefore count as not crossing.
    if (d == 0) return 0;
    const double ua = (vx * wy - vy * wx) / d;
    const double ub = (ux * wy - uy * wx) / d;
    // The strict bounds leave out segments that merely touch at an end, and they keep a real
    // crossing above 0, so 0 can stand for none.
    if (!(ua > 0 && ua < 1 && ub > 0 && ub < 1)) return 0;  // also refuses NaN
    return ua;
}

int starCombatEntityCount(const obj_WorldState& w, int star) {
    if (star < 0 || star >= w.StarCount || star >= static_cast<int>(w.StarUnitsAR.size())) return 0;
    int count = w.StarUnitsAR[star];
    int era = 1;
    const int owner = w.StarOwnerAR[star];
    // Era 1 stays in force for an unowned star and for an owner id outside the human range.
    if (owner >= 1 && owner <= kMaxHumanPlayers && owner <= static_cast<int>(w.PlayerEraAR.size()))
        era = w.PlayerEraAR[owner - 1];
    for (int row = 0; row < w.StarStructureAR.cols(); ++row)
        if (w.StarStructureAR(star, row) && structureHPOf(w, row, era) > 0) ++count;
    return count;
}

int scr_StarCombatEntityCount(const Game& g, int star) {
    return starCombatEntityCount(g.WorldState, star);
}

bool scr_StarHasCombatDefense(const Game& g, int star) {
    return scr_StarCombatEntityCount(g, star) > 0;
}
