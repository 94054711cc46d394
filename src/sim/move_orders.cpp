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

constexpr int kInterdimensionalRace = 13;

bool isNumber(double x) {
    return std::isfinite(x);
}
bool isWhole(double x) {
    return std::isfinite(x) && x == std::trunc(x);
}

// A whole value held inside int (the ids and counts of a row always fit; this keeps a
// corrupt value from being undefined).
int toInt(double x) {
    if (!(x == x)) return 0;
    return static_cast<int>(std::clamp(std::trunc(x), -2147483648.0, 2147483647.0));
}

bool starIdInGalaxy(const Game& g, double id) {
    return isWhole(id) && id >= 1 && id <= g.WorldState.StarCount;
}

int starCountAt(const obj_WorldState& w, int star, int row) {
    return w.StarShipCountAR.get(star, row, 0);
}

void resetOutputs(obj_SimulationController& c, double quantity, double source) {
    c.ResolvedQuantity = toInt(quantity);
    c.ResolvedMoved = false;
    c.ResolvedArrivalID = toInt(source);
    c.ResolvedEarlyCombat = false;
    c.ResolvedTravelAR.assign(1, 0);
}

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

std::string scr_ValidateMove(Game& g, double mover, double source, double destination,
                             double quantity, double orderTurn) {
    const obj_WorldState& w = g.WorldState;
    if (!isWhole(mover) || !playerOwnsAnyStar(g, toInt(mover))) return "Player is eliminated";
    if (!isNumber(source) || !isNumber(destination) || !isNumber(quantity) || !isNumber(orderTurn))
        return "Invalid order values";
    if (!isWhole(source) || !isWhole(destination)) return "Invalid star ID";
    if (!starIdInGalaxy(g, source) || !starIdInGalaxy(g, destination)) return "Unknown star";
    if (!isWhole(quantity) || quantity < 1) return "Invalid unit quantity";
    if (orderTurn != w.TurnNumber) return "Order is from another turn";
    if (source == destination) return "Choose a different star";
    const int from = toInt(source) - 1;
    if (w.StarUnitsAR[from] > 0 && w.StarUnitOwnerAR[from] != toInt(mover))
        return "Source units are not yours";
    if (w.StarUnitsAR[from] < quantity) return "Not enough units at source";
    return "";
}

Resumable<std::string> scr_ResolveMove(Game& g, double mover, double source, double destination,
                                       double quantity, double orderTurn, std::vector<int> route,
                                       bool combat, bool reduce, double shipTypeId) {
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    const int moverId = isWhole(mover) ? toInt(mover) : 0;
    const bool moverValid = moverId >= 1 && moverId <= std::min(w.PlayerCount, kMaxHumanPlayers);
    const bool interdimensional =
        combat && moverValid && w.PlayerRaceIDAR[moverId - 1] == kInterdimensionalRace;

    resetOutputs(c, quantity, source);
    const int row = isWhole(shipTypeId) ? scr_ShipIndexFromID(g, toInt(shipTypeId)) : -1;
    if (row < 0) co_return "Unknown selected ship type";

    // Shortfall: fewer ships of the type than ordered shrink the order rather than fail it.
    if (reduce && starIdInGalaxy(g, source)) {
        const int from = toInt(source) - 1;
        const int have = starCountAt(w, from, row);
        if (w.StarUnitOwnerAR[from] == moverId && have >= 1 && have < quantity) {
            quantity = have;
            c.ResolvedQuantity = have;
        }
    }

    std::string reason = scr_ValidateMove(g, mover, source, destination, quantity, orderTurn);
    if (!reason.empty()) co_return reason;

    const int from = toInt(source) - 1;
    const int qty = toInt(quantity);
    const int range = scr_WorldShipStat(g, moverId, row, ShipStatID::MOV);
    if (starCountAt(w, from, row) < qty) co_return "Not enough units of selected ship type";

    // Route checks; a count above what a row can hold is refused like a count below 2, so
    // that rows that skipped acceptance (NPC plans, restored rows) never read past the route.
    const int count = route.empty() ? 0 : route[0];
    if (count < 2 || count > kMaxRouteNodes || count > w.StarCount ||
        count > static_cast<int>(route.size()) - 1)
        co_return "No planned route";
    const int nodes = count;
    const int* node = route.data() + 1;
    if (node[0] != source || node[nodes - 1] != destination) co_return "Invalid route endpoints";
    for (int i = 0; i < nodes; ++i) {
        if (node[i] < 1 || node[i] > w.StarCount) co_return "Invalid route star";
        for (int j = 0; j < i; ++j)
            if (node[j] == node[i]) co_return "Route repeats a star";
    }

    std::vector<int> travel;
    travel.reserve(kMaxRouteNodes);
    int current = from;
    travel.push_back(current + 1);
    int steps = 0;
    for (int i = 1; i < nodes; ++i) {
        co_await scr_ServerWorkBudget(g);
        const int next = node[i] - 1;
        if (steps >= range) {
            reason = scr_TextFormat(g, "Stopped at {0}: movement range reached",
                                    scr_FormatStarLocation(current + 1));
            break;
        }
        if (!scr_StarsConnected(current, next, w.ConnectionCountAR, w.ConnectionAR)) {
            reason = scr_TextFormat(g, "Stopped at {0}: route unavailable",
                                    scr_FormatStarLocation(current + 1));
            break;
        }
        bool stopHere = false;
        if (w.StarOwnerAR[next] != moverId) {
            if (!combat) {
                reason = scr_TextFormat(g, "Stopped at {0}: enemy at {1}",
                                        scr_FormatStarLocation(current + 1),
                                        scr_FormatStarLocation(next + 1));
                break;
            }
            const bool isDestination = i == nodes - 1;
            const bool blocks =
                !interdimensional && (scr_StarHasCombatDefense(g, next) ||
                                      (w.StarOwnerAR[next] > 0 && !scr_CombatCanTransit(row)));
            if (!isDestination && blocks) {
                stopHere = true;
                reason = scr_TextFormat(
                    g, "Stopped at {0}: Combat must stop at the first non-owned star",
                    scr_FormatStarLocation(next + 1));
            }
        }
        current = next;
        ++steps;
        travel.push_back(current + 1);
        if (!combat) co_await scr_DiscoverStar(g, moverId, current);
        if (stopHere) break;
    }

    c.ResolvedTravelAR.assign(1, steps + 1);
    c.ResolvedTravelAR.insert(c.ResolvedTravelAR.end(), travel.begin(), travel.end());
    c.ResolvedArrivalID = current + 1;
    c.ResolvedEarlyCombat =
        combat && current + 1 != toInt(destination) && w.StarOwnerAR[current] != moverId;
    if (steps == 0) co_return reason;

    w.StarUnitsAR[from] = std::max(0, w.StarUnitsAR[from] - qty);
    w.StarShipCountAR(from, row) = std::max(0, w.StarShipCountAR(from, row) - qty);
    if (w.StarUnitsAR[from] == 0) {
        w.StarUnitOwnerAR[from] = 0;
        w.StarShipTypeIDAR[from] = 0;
    }
    if (combat) {
        c.ResolvedMoved = true;
        co_return reason;
    }

    ensureArrivalBuffers(g);
    c.ArrivalUnitsAR[current] += qty;
    c.ArrivalShipCountAR(current, row) += qty;
    c.ArrivalOwnerAR[current] = moverId;
    c.ArrivalShipTypeIDAR[current] = toInt(shipTypeId);
    c.ResolvedMoved = true;
    co_return reason;
}

int scr_MoveResultCode(std::string_view reason, bool moved) {
    if (reason.empty()) return ResultCode::Complete;
    if (moved) return ResultCode::Partial;
    struct Exact {
        std::string_view text;
        int code;
    };
    static constexpr Exact kExact[] = {
        {"Source units are not yours", ResultCode::SourceNotYours},
        {"Not enough units at source", ResultCode::NotEnoughUnits},
        {"Not enough units of selected ship type", ResultCode::NotEnoughUnits},
        {"Order is from another turn", ResultCode::OtherTurn},
        {"No planned route", ResultCode::NoPlannedRoute},
        {"Invalid route endpoints", ResultCode::InvalidEndpoints},
        {"Choose a different star", ResultCode::SameStar},
        {"Invalid order values", ResultCode::InvalidValues},
        {"Invalid star ID", ResultCode::InvalidStarID},
        {"Unknown star", ResultCode::UnknownStar},
        {"Invalid unit quantity", ResultCode::InvalidQuantity},
        {"Invalid route star", ResultCode::InvalidRouteStar},
        {"Route repeats a star", ResultCode::RouteRepeats},
        {"Player is eliminated", ResultCode::Eliminated},
    };
    for (const Exact& e : kExact)
        if (reason == e.text) return e.code;
    if (reason.find("route unavailable") != std::string_view::npos)
        return ResultCode::RouteUnavailable;
    if (reason.find("enemy at") != std::string_view::npos) return ResultCode::EnemyOnRoute;
    return ResultCode::OtherFailure;
}

bool scr_CombatCanTransit(int) {
    return false;
}

std::vector<int> moveRouteFromText(std::string_view text) {
    std::vector<int> route;
    size_t at = 0;
    // Never more fields than a row holds beyond the count, so a long text cannot grow it.
    while (at <= text.size() && route.size() <= static_cast<size_t>(kMaxRouteNodes)) {
        const size_t bar = std::min(text.find('|', at), text.size());
        const std::string_view part = text.substr(at, bar - at);
        int value = 0;
        const auto r = std::from_chars(part.data(), part.data() + part.size(), value);
        if (r.ec != std::errc() || r.ptr != part.data() + part.size()) value = 0;
        route.push_back(value);
        at = bar + 1;
    }
    return route;
}

std::vector<int> moveOrderRowRoute(const OrderRow& row) {
    const uint32_t count = row[kOrderRouteCount];
    const int n = int(std::min<uint32_t>(count, kMaxRouteNodes));
    std::vector<int> out(size_t(n) + 1);
    out[0] = int(std::min<uint32_t>(count, 1u << 30));
    for (int i = 0; i < n; ++i) out[size_t(i) + 1] = int(row[size_t(kOrderRouteFirst + i)]);
    return out;
}

std::vector<int> moveTravelledRoute(const obj_SimulationController& sim) {
    const auto& t = sim.ResolvedTravelAR;
    if (t.empty() || t[0] <= 0) return {0};
    const size_t n = std::min(size_t(t[0]), t.size() - 1);
    std::vector<int> out(t.begin(), t.begin() + std::ptrdiff_t(n + 1));
    out[0] = int(n);
    return out;
}
