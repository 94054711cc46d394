// Move orders: validation, the route walk, arrivals and result codes.
#include "sim/move_orders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "game.h"
#include "sim/intel.h"
#include "sim/ship_stats.h"
#include "sim/star_claims.h"
#include "text/text.h"

namespace {

// Race id compared with the mover's race in scr_ResolveMove; a combat move by this race is not
// halted at stars on the way.
constexpr int kInterdimensionalRace = 13;

bool isNumber(double x) {
    return std::isfinite(x);
}
// NaN and infinities fail, 3.0 passes, 3.5 fails. Ids and quantities are tested here before toInt,
// which would otherwise silently cut a fraction off.
bool isWhole(double x) {
    return std::isfinite(x) && x == std::trunc(x);
}

// A whole value held inside int (the ids and counts of a row always fit; this keeps a
// corrupt value from being undefined).
int toInt(double x) {
    // Only NaN differs from itself. It has to go first because clamping does not remove it and
    // casting it to int is undefined.
    if (!(x == x)) return 0;
    return static_cast<int>(std::clamp(std::trunc(x), -2147483648.0, 2147483647.0));
}

// Star ids run from 1 to StarCount inclusive, while the world arrays are indexed by id - 1. An id
// must pass here before it is turned into an index.
bool starIdInGalaxy(const Game& g, double id) {
    return isWhole(id) && id >= 1 && id <= g.WorldState.StarCount;
}

int starCountAt(const obj_WorldState& w, int star, int row) {
    return w.StarShipCountAR.get(star, row, 0);
}

// The Resolved* fields mirror the record the rule returns.
void publish(obj_SimulationController& c, const MoveResolution& r) {
    c.ResolvedQuantity = r.quantity;
    c.ResolvedMoved = r.moved;
    c.ResolvedArrivalID = r.arrivalID;
    c.ResolvedEarlyCombat = r.earlyCombat;
    c.ResolvedTravelAR = r.travel;
}

// In the text, {0} is the star where the move stopped and {1} the star it could not enter.
struct MoveReasonEntry {
    MoveReason why;
    const char* text;  // a template with star markers for the stops on the way
    int code;          // when nothing moved
};

// Every reason's text and code in one place, so that neither can drift from the other.
constexpr MoveReasonEntry kMoveReasons[] = {
    {MoveReason::None, "", ResultCode::Complete},
    {MoveReason::PlayerEliminated, "Player is eliminated", ResultCode::Eliminated},
    {MoveReason::InvalidValues, "Invalid order values", ResultCode::InvalidValues},
    {MoveReason::InvalidStarID, "Invalid star ID", ResultCode::InvalidStarID},
    {MoveReason::UnknownStar, "Unknown star", ResultCode::UnknownStar},
    {MoveReason::InvalidQuantity, "Invalid unit quantity", ResultCode::InvalidQuantity},
    {MoveReason::OtherTurn, "Order is from another turn", ResultCode::OtherTurn},
    {MoveReason::SameStar, "Choose a different star", ResultCode::SameStar},
    {MoveReason::SourceNotYours, "Source units are not yours", ResultCode::SourceNotYours},
    {MoveReason::NotEnoughUnits, "Not enough units at source", ResultCode::NotEnoughUnits},
    {MoveReason::UnknownShipType, "Unknown selected ship type", ResultCode::OtherFailure},
    {MoveReason::NotEnoughShipType, "Not enough units of selected ship type",
     ResultCode::NotEnoughUnits},
    {MoveReason::NoPlannedRoute, "No planned route", ResultCode::NoPlannedRoute},
    {MoveReason::InvalidEndpoints, "Invalid route endpoints", ResultCode::InvalidEndpoints},
    {MoveReason::InvalidRouteStar, "Invalid route star", ResultCode::InvalidRouteStar},
    {MoveReason::RouteRepeats, "Route repeats a star", ResultCode::RouteRepeats},
    {MoveReason::RangeReached, "Stopped at {0}: movement range reached", ResultCode::OtherFailure},
    {MoveReason::RouteUnavailable, "Stopped at {0}: route unavailable",
     ResultCode::RouteUnavailable},
    {MoveReason::EnemyOnRoute, "Stopped at {0}: enemy at {1}", ResultCode::EnemyOnRoute},
    {MoveReason::CombatStop, "Stopped at {0}: Combat must stop at the first non-owned star",
     ResultCode::OtherFailure},
};

const MoveReasonEntry& moveReasonEntry(MoveReason why) {
    for (const MoveReasonEntry& e : kMoveReasons)
        if (e.why == why) return e;
    // A reason without a row falls back to the None entry, so it would read as Complete with an
    // empty text; every new MoveReason needs its own row.
    return kMoveReasons[0];
}

// Rests on the order of the MoveReason enum: all stops stand from RangeReached on, all refusals
// before it. A refusal added after that point would have its text treated as a star template.
bool namesStars(MoveReason why) {
    return why >= MoveReason::RangeReached;
}

// The shown text: a stop names its stars (by index) through the text table, the refusals are
// returned as written.
std::string moveReasonText(Game& g, MoveReason why, int at = -1, int next = -1) {
    const char* text = moveReasonEntry(why).text;
    if (!namesStars(why)) return text;
    if (why == MoveReason::EnemyOnRoute)
        return scr_TextFormat(g, text, scr_FormatStarLocation(at + 1),
                              scr_FormatStarLocation(next + 1));
    return scr_TextFormat(g, text, scr_FormatStarLocation(at + 1));
}

// Keeps what earlier moves have added as long as every buffer has the current size. One mismatch
// empties them all, so arrivals are never left half resized.
void ensureArrivalBuffers(Game& g) {
    const obj_SimulationController& c = g.SimulationController;
    const size_t stars = static_cast<size_t>(std::max(0, g.WorldState.StarCount));
    if (c.ArrivalUnitsAR.size() != stars || c.ArrivalOwnerAR.size() != stars ||
        c.ArrivalShipTypeIDAR.size() != stars ||
        c.ArrivalShipCountAR.rows() != static_cast<int>(stars) ||
        c.ArrivalShipCountAR.cols() != kShipTypeCount)
        arrivalBuffersClear(g);
}

}  // namespace

void arrivalBuffersClear(Game& g) {
    obj_SimulationController& c = g.SimulationController;
    const int stars = std::max(0, g.WorldState.StarCount);
    c.ArrivalUnitsAR.assign(stars, 0);
    c.ArrivalShipCountAR.resize(stars, kShipTypeCount, 0);
    c.ArrivalOwnerAR.assign(stars, 0);
    c.ArrivalShipTypeIDAR.assign(stars, 0);
}

// The order of the checks matters: the star ids are proven whole and in range before they index
// the world arrays. For a source, NaN gives InvalidValues, 2.5 InvalidStarID and 0 UnknownStar.
// Ship type and route are left to scr_ResolveMove.
MoveReason moveValidate(Game& g, double mover, double source, double destination, double quantity,
                        double orderTurn) {
    const obj_WorldState& w = g.WorldState;
    if (!isWhole(mover) || !playerOwnsAnyStar(g, toInt(mover))) return MoveReason::PlayerEliminated;
    if (!isNumber(source) || !isNumber(destination) || !isNumber(quantity) || !isNumber(orderTurn))
        return MoveReason::InvalidValues;
    if (!isWhole(source) || !isWhole(destination)) return MoveReason::InvalidStarID;
    if (!starIdInGalaxy(g, source) || !starIdInGalaxy(g, destination))
        return MoveReason::UnknownStar;
    if (!isWhole(quantity) || quantity < 1) return MoveReason::InvalidQuantity;
    if (orderTurn != w.TurnNumber) return MoveReason::OtherTurn;
    if (source == destination) return MoveReason::SameStar;
    const int from = toInt(source) - 1;
    // Ownership is compared only where units stand. An empty star falls through to the next check,
    // which refuses it as NotEnoughUnits because the quantity is at least 1.
    if (w.StarUnitsAR[from] > 0 && w.StarUnitOwnerAR[from] != toInt(mover))
        return MoveReason::SourceNotYours;
    // Counts the units of all types together; scr_ResolveMove checks the selected type on its own
    // afterwards.
    if (w.StarUnitsAR[from] < quantity) return MoveReason::NotEnoughUnits;
    return MoveReason::None;
}

std::string scr_ValidateMove(Game& g, double mover, double source, double destination,
                             double quantity, double orderTurn) {
    return moveReasonText(g, moveValidate(g, mover, source, destination, quantity, orderTurn));
}

// Every refusal comes before the first change to the world, so a refused order leaves stars and
// ships as they were. After that the walk only records its steps, apart from discoveries, and the
// ships leave the source once it has ended.
Resumable<MoveResolution> scr_ResolveMove(Game& g, double mover, double source, double destination,
                                          double quantity, double orderTurn, std::vector<int> route,
                                          bool combat, bool reduce, double shipTypeId) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    // An unusable mover becomes 0 here, and moveValidate refuses it further down. The range test
    // that follows guards the read of the race array.
    const int moverId = isWhole(mover) ? toInt(mover) : 0;
    const bool moverValid = moverId >= 1 && moverId <= std::min(w.PlayerCount, kMaxHumanPlayers);
    const bool interdimensional =
        combat && moverValid && w.PlayerRaceIDAR[moverId - 1] == kInterdimensionalRace;

    MoveResolution r;
    r.quantity = toInt(quantity);
    r.arrivalID = toInt(source);
    publish(c, r);
    // Moves the record out, so it must be the last use of r. The quantity set so far and the
    // source as arrival star are kept in the refused result.
    auto refuse = [&](MoveReason why) {
        r.why = why;
        r.reason = moveReasonText(g, why);
        publish(c, r);
        return std::move(r);
    };
    const int row = isWhole(shipTypeId) ? scr_ShipIndexFromID(g, toInt(shipTypeId)) : -1;
    if (row < 0) co_return refuse(MoveReason::UnknownShipType);

    // Shortfall: fewer ships of the type than ordered shrink the order rather than fail it.
    if (reduce && starIdInGalaxy(g, source)) {
        const int from = toInt(source) - 1;
        const int have = starCountAt(w, from, row);
        // With 10 ordered and 4 present the order becomes 4. With none present it stays 10 and is
        // refused later. This must run before moveValidate, which would otherwise refuse the 10
        // when the star holds fewer units in total.
        if (w.StarUnitOwnerAR[from] == moverId && have >= 1 && have < quantity) {
            quantity = have;
            r.quantity = c.ResolvedQuantity = have;
        }
    }

    const MoveReason invalid = moveValidate(g, mover, source, destination, quantity, orderTurn);
    if (invalid != MoveReason::None) co_return refuse(invalid);

    const int from = toInt(source) - 1;
    const int qty = toInt(quantity);
    const int range = scr_WorldShipStat(g, moverId, row, ShipStatID::MOV);
    // A star with 5 ships of this type and 3 of another passes the total check for an order of 6,
    // but is refused here.
    if (starCountAt(w, from, row) < qty) co_return refuse(MoveReason::NotEnoughShipType);

    // Route checks; a count above what a row can hold is refused like a count below 2, so
    // that rows that skipped acceptance (NPC plans, restored rows) never read past the route.
    const int count = route.empty() ? 0 : route[0];
    // The declared count must also be backed by ids: a route of {3, 5, 9} claims three nodes but
    // holds two, so it is refused. A count above StarCount could only be met by repeating a star.
    if (count < 2 || count > kMaxRouteNodes || count > w.StarCount ||
        count > static_cast<int>(route.size()) - 1)
        co_return refuse(MoveReason::NoPlannedRoute);
    const int nodes = count;
    const int* node = route.data() + 1;
    if (node[0] != source || node[nodes - 1] != destination)
        co_return refuse(MoveReason::InvalidEndpoints);
    // The range test covers every node before the walk uses node - 1 as an index.
    for (int i = 0; i < nodes; ++i) {
        if (node[i] < 1 || node[i] > w.StarCount) co_return refuse(MoveReason::InvalidRouteStar);
        for (int j = 0; j < i; ++j)
            if (node[j] == node[i]) co_return refuse(MoveReason::RouteRepeats);
    }

    // The travel count goes in front once the walk is over.
    r.travel.reserve(kMaxRouteNodes + 1);
    int current = from;
    // The record starts with a single 0 in travel, which holds the place of the count, so the
    // source lands at position 1.
    r.travel.push_back(current + 1);
    int steps = 0;
    auto stop = [&](MoveReason why, int at, int next = -1) {
        r.why = why;
        r.reason = moveReasonText(g, why, at, next);
    };
    for (int i = 1; i < nodes; ++i) {
        co_await scr_ServerWorkBudget(g);
        const int next = node[i] - 1;
        // Tested before each step: with range 2 and a route of four nodes, the move ends on the
        // third. With range 0 it never leaves the source and counts as not moved.
        if (steps >= range) {
            stop(MoveReason::RangeReached, current);
            break;
        }
        if (!scr_StarsConnected(current, next, w.ConnectionCountAR, w.ConnectionAR)) {
            stop(MoveReason::RouteUnavailable, current);
            break;
        }
        bool stopHere = false;
        // A star without an owner counts as foreign too. An ordinary move halts in front of it,
        // even when it is the destination.
        if (w.StarOwnerAR[next] != moverId) {
            if (!combat) {
                stop(MoveReason::EnemyOnRoute, current, next);
                break;
            }
            const bool isDestination = i == nodes - 1;
            // A defended star blocks whether or not it has an owner; an undefended one blocks only
            // if another player owns it. An undefended star without an owner is passed through.
            const bool blocks =
                !interdimensional && (scr_StarHasCombatDefense(g, next) ||
                                      (w.StarOwnerAR[next] > 0 && !scr_CombatCanTransit(row)));
            // Unlike the other stops, this one enters the blocking star, so the loop breaks only
            // after the step is recorded. Reaching the destination is no stop and leaves the
            // reason at None.
            if (!isDestination && blocks) {
                stopHere = true;
                stop(MoveReason::CombatStop, next);
            }
        }
        current = next;
        ++steps;
        r.travel.push_back(current + 1);
        if (!combat) co_await scr_DiscoverStar(g, moverId, current);
        if (stopHere) break;
    }

    // The source counts as visited: one step from star 4 to star 7 gives {2, 4, 7}.
    r.travel[0] = steps + 1;
    r.arrivalID = current + 1;
    // Also true when range or a missing link ends a combat move on a foreign star short of its
    // destination, not only after CombatStop.
    r.earlyCombat =
        combat && current + 1 != toInt(destination) && w.StarOwnerAR[current] != moverId;
    if (steps > 0) {
        w.StarUnitsAR[from] = std::max(0, w.StarUnitsAR[from] - qty);
        w.StarShipCountAR(from, row) = std::max(0, w.StarShipCountAR(from, row) - qty);
        // The last ship to leave clears owner and type, so an emptied star does not keep naming
        // the mover.
        if (w.StarUnitsAR[from] == 0) {
            w.StarUnitOwnerAR[from] = 0;
            w.StarShipTypeIDAR[from] = 0;
        }
        if (!combat) {
            // The ships wait in the buffers and not in StarUnitsAR, so another move resolved
            // before they are applied cannot count them at its source. Moves ending at the same
            // star add up, while owner and type are those of the last one.
            ensureArrivalBuffers(g);
            c.ArrivalUnitsAR[current] += qty;
            c.ArrivalShipCountAR(current, row) += qty;
            c.ArrivalOwnerAR[current] = moverId;
            c.ArrivalShipTypeIDAR[current] = toInt(shipTypeId);
        }
        r.moved = true;
    }
    publish(c, r);
    co_return std::move(r);
}

// Having moved outranks the table: an enemy ahead gives EnemyOnRoute when no step was taken, but
// Partial after one or more.
int moveResultCode(MoveReason why, bool moved) {
    if (why == MoveReason::None) return ResultCode::Complete;
    if (moved) return ResultCode::Partial;
    return moveReasonEntry(why).code;
}

int scr_MoveResultCode(std::string_view reason, bool moved) {
    if (reason.empty()) return ResultCode::Complete;
    if (moved) return ResultCode::Partial;
    // Refusals are matched by their exact text. The searches below rely on words from the stop
    // templates in kMoveReasons, so the two must change together. Range and combat stops fall
    // through to OtherFailure, the same code as in the table.
    for (const MoveReasonEntry& e : kMoveReasons)
        if (!namesStars(e.why) && reason == e.text) return e.code;
    // A stop's text carries star labels, so only its fixed part can be recognised.
    if (reason.find("route unavailable") != std::string_view::npos)
        return ResultCode::RouteUnavailable;
    if (reason.find("enemy at") != std::string_view::npos) return ResultCode::EnemyOnRoute;
    return ResultCode::OtherFailure;
}

// While this is false for every type, any star owned by another player halts a combat move on its
// way, unless the mover's race is exempt.
bool scr_CombatCanTransit(int) {
    return false;
}

// "3|5||9" gives {3, 5, 0, 9}, and an empty text gives {0}, which is refused as having no planned
// route.
std::vector<int> moveRouteFromText(std::string_view text) {
    std::vector<int> route;
    size_t at = 0;
    // Never more fields than a row holds beyond the count, so a long text cannot grow it.
    while (at <= text.size() && route.size() <= static_cast<size_t>(kMaxRouteNodes)) {
        const size_t bar = std::min(text.find('|', at), text.size());
        const std::string_view part = text.substr(at, bar - at);
        int value = 0;
        const auto r = std::from_chars(part.data(), part.data() + part.size(), value);
        // Parsing "12x" yields 12 but stops before the x, so the end position is checked as well
        // as the error code.
        if (r.ec != std::errc() || r.ptr != part.data() + part.size()) value = 0;
        route.push_back(value);
        // After the last field this lies past the end of the text and ends the loop. A trailing
        // bar still yields one more empty field, read as 0.
        at = bar + 1;
    }
    return route;
}

std::vector<int> moveOrderRowRoute(const OrderRow& row) {
    const uint32_t count = row[kOrderRouteCount];
    const int n = int(std::min<uint32_t>(count, kMaxRouteNodes));
    std::vector<int> out(size_t(n) + 1);
    // The cap keeps a huge unsigned count from turning negative as an int while leaving it far too
    // large to be accepted. A count of 20 stays 20 in front of 16 ids.
    out[0] = int(std::min<uint32_t>(count, 1u << 30));
    for (int i = 0; i < n; ++i) out[size_t(i) + 1] = int(row[size_t(kOrderRouteFirst + i)]);
    return out;
}

std::vector<int> moveTravelledRoute(const MoveResolution& move) {
    const auto& t = move.travel;
    if (t.empty() || t[0] <= 0) return {0};
    // The count is limited to the ids present, then written back, so the returned count always
    // matches the ids behind it.
    const size_t n = std::min(size_t(t[0]), t.size() - 1);
    std::vector<int> out(t.begin(), t.begin() + std::ptrdiff_t(n + 1));
    out[0] = int(n);
    return out;
}
