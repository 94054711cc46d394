// The largest campaign the benchmarks measure: a generated 10 x 10 galaxy (800 stars) set up
// by the new campaign setup from a lobby of `humans` connected seats, grown territories, order
// rows, and a clock that measures the stretches between budget tests.
#pragma once
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_gap_clock.h"
#include "game.h"
#include "host/galaxy_generate.h"
#include "host/new_campaign.h"
#include "host/server_work.h"
#include "platform/test_platform.h"
#include "sim/rule_tables.h"
#include "sim/world_state.h"
#include "text/text.h"

// Start-up as the program does it, then a 10 x 10 lobby of `humans` connected seats.
inline void benchLobby10x10(Game& g, const std::string& saveRoot, int humans) {
    scr_LanguageInit(g);
    worldStateCreate(g);
    scr_InitShipLibrary(g, g.ClientController);
    scr_InitStructureLibrary(g, g.ClientController);
    scr_ServerWorkRegisterAll(g);
    obj_ServerController& s = g.ServerController;
    s.SaveRoot = saveRoot;
    s.GameSectorWidth = s.GameSectorHeight = 10;
    s.GameSectorCount = 100;
    s.NetworkSeatCapacity = 50;
    for (int seat = 0; seat < humans; ++seat) {
        s.ConnectedAR[size_t(seat)] = true;
        s.PlayerIdentityKindAR[size_t(seat)] = 1;
        s.PlayerNameAR[size_t(seat)] = seat == 0 ? "Host" : "Seat " + std::to_string(seat + 1);
    }
    s.RosterPlayerCount = humans;
}

// The lobby and a committed galaxy; false if either generation or the setup fails.
inline bool benchCampaign10x10(Game& g, const std::string& saveRoot, int humans, int seed) {
    benchLobby10x10(g, saveRoot, humans);
    std::optional<GalaxyAttempt> made = scr_GalaxyGenerate(g, 10, seed);
    if (!made) return false;
    GalaxyStartupState& startup = g.global.GalaxyStartup;
    startup.active = true;
    startup.committing = true;
    startup.seed = seed;
    startup.topology = std::make_shared<GalaxyAttempt>(std::move(*made));
    const bool ok = scr_NetworkGenerate(g).run();
    startup = GalaxyStartupState{};
    return ok;
}

// Era-1 ship type ids (MOV 2, 1, 1) and the structure rows the benchmarks build.
inline constexpr int kBenchSC1 = 1, kBenchDR1 = 2, kBenchFR1 = 3;
inline constexpr int kBenchShipyard = 0, kBenchWeaponsPlatform = 1, kBenchDefensePlatform = 2,
                     kBenchListeningPost = 4;

// The stars a star's routes lead to.
inline std::vector<int> benchNeighbours(const obj_WorldState& w, int star) {
    const int n =
        std::min<int>(w.ConnectionCountAR[size_t(star)], int(w.ConnectionAR[size_t(star)].size()));
    return {w.ConnectionAR[size_t(star)].begin(), w.ConnectionAR[size_t(star)].begin() + n};
}

// A seat's stars and the routes its orders can take: attacks into a neighbour it does not
// own, and one- and two-hop moves between its own stars (star ids, not indices).
struct BenchRoutes {
    std::vector<int> own;  // star indices
    std::vector<std::vector<int>> attacks, hops, longHops;
};
inline BenchRoutes benchRoutes(const obj_WorldState& w, int playerId) {
    BenchRoutes r;
    for (int star = 0; star < w.StarCount; ++star)
        if (w.StarOwnerAR[size_t(star)] == playerId) r.own.push_back(star);
    auto owned = [&](int star) { return w.StarOwnerAR[size_t(star)] == playerId; };
    for (const int s : r.own) {
        for (const int t : benchNeighbours(w, s)) {
            if (!owned(t)) {
                r.attacks.push_back({s + 1, t + 1});
                continue;
            }
            r.hops.push_back({s + 1, t + 1});
            for (const int u : benchNeighbours(w, t))
                if (u != s && owned(u)) r.longHops.push_back({s + 1, t + 1, u + 1});
        }
    }
    return r;
}

// Each home claims the stars within three routes of it, nearest home first; the rest stay
// neutral. Every claimed star holds a garrison (90 ships times `scale`), every fourth star a
// Shipyard and every seventh a Defense Platform; every seat gets 3000 credits and 200 scrap.
// Returns the number of stars owned.
inline int benchGrowTerritories(Game& g, int seats, int scale) {
    obj_WorldState& w = g.WorldState;
    std::vector<int> depth(size_t(w.StarCount), -1);
    std::deque<int> queue;
    for (int p = 0; p < seats; ++p) {
        const int home = g.ServerController.NPCOriginalHomeStarAR[size_t(p)];
        if (home < 0) continue;
        depth[size_t(home)] = 0;
        queue.push_back(home);
    }
    while (!queue.empty()) {
        const int at = queue.front();
        queue.pop_front();
        if (depth[size_t(at)] >= 3) continue;
        for (const int o : benchNeighbours(w, at)) {
            if (depth[size_t(o)] >= 0) continue;
            depth[size_t(o)] = depth[size_t(at)] + 1;
            w.StarOwnerAR[size_t(o)] = w.StarOwnerAR[size_t(at)];
            queue.push_back(o);
        }
    }
    int owned = 0;
    for (int star = 0; star < w.StarCount; ++star) {
        const int owner = w.StarOwnerAR[size_t(star)];
        if (owner <= 0) continue;
        ++owned;
        w.StarShipCountAR.fillRow(star, 0);
        w.StarShipCountAR(star, kBenchSC1 - 1) = 20 * scale;
        w.StarShipCountAR(star, kBenchDR1 - 1) = 10 * scale;
        w.StarShipCountAR(star, kBenchFR1 - 1) = 60 * scale;
        w.StarUnitsAR[size_t(star)] = 90 * scale;
        w.StarUnitOwnerAR[size_t(star)] = owner;
        w.StarShipTypeIDAR[size_t(star)] = kBenchFR1;
        if (star % 4 == 0) w.StarStructureAR(star, kBenchShipyard) = true;
        if (star % 7 == 0) w.StarStructureAR(star, kBenchDefensePlatform) = true;
    }
    for (int p = 0; p < seats; ++p) {
        w.PlayerCreditsAR[size_t(p)] = 3000;
        w.PlayerScrapAR[size_t(p)] = 200;
    }
    return owned;
}

inline OrderRow benchMoveRow(const std::vector<int>& route, int quantity, int shipTypeId,
                             bool combat, int group) {
    OrderRow r{};
    r[kOrderSource] = uint32_t(route.front());
    r[kOrderDestination] = uint32_t(route.back());
    r[kOrderQuantity] = uint32_t(quantity);
    r[kOrderRouteCount] = uint32_t(route.size());
    for (size_t i = 0; i < route.size(); ++i) r[size_t(kOrderRouteFirst) + i] = uint32_t(route[i]);
    r[kOrderCombat] = combat ? 1 : 0;
    r[kOrderShipType] = uint32_t(shipTypeId);
    r[kOrderGroup] = uint32_t(group);
    return r;
}

inline OrderRow benchPurchaseRow(int starId, int code, int quantity, int payment = 0) {
    OrderRow r{};
    r[kOrderSource] = uint32_t(starId);
    r[kOrderQuantity] = uint32_t(quantity);
    r[kOrderPurchaseCode] = uint32_t(code);
    r[kOrderGroup] = uint32_t(payment);
    return r;
}

// 256 rows a client could have drafted that acceptance takes whole: 64 attacks (half of them
// grouped by target), 160 ordinary moves, an era order, a design (human seats), and purchases
// of ships at the seat's yards and of structures not yet standing.
inline std::vector<OrderRow> benchAcceptableOrders(const Game& g, int p) {
    const obj_WorldState& w = g.WorldState;
    const int id = p + 1;
    const BenchRoutes routes = benchRoutes(w, id);
    const std::vector<int>& own = routes.own;
    const auto& attacks = routes.attacks;
    const auto& hops = routes.hops;
    const auto& longHops = routes.longHops;
    std::vector<OrderRow> rows;
    std::map<int, int> groupOf;
    for (size_t i = 0; rows.size() < 64 && !attacks.empty(); ++i) {
        const std::vector<int>& a = attacks[i % attacks.size()];
        // Group 1 is left out: it would read as the scrap payment of a purchase row.
        int group = 0;
        if (i % 2) group = groupOf.emplace(a.back(), int(groupOf.size()) + 2).first->second;
        rows.push_back(benchMoveRow(a, 3, kBenchFR1, true, group));
    }
    for (size_t i = 0; rows.size() < 224 && !hops.empty(); ++i) {
        if (i % 3 == 2 && !longHops.empty())
            rows.push_back(benchMoveRow(longHops[i % longHops.size()], 1, kBenchSC1, false, 0));
        else
            rows.push_back(benchMoveRow(hops[i % hops.size()], 1 + int(i % 2),
                                        i % 4 ? kBenchFR1 : kBenchDR1, false, 0));
    }
    rows.push_back(benchPurchaseRow(0, 1002, 1));
    if (g.ServerController.PlayerIdentityKindAR[size_t(p)] > 0 && w.HumanCustomEnabled) {
        OrderRow design = benchPurchaseRow(0, 3001, 1);
        for (int f = 0; f < 5; ++f) design[size_t(kOrderRouteFirst + f)] = uint32_t(1 + f % 2);
        rows.push_back(design);
    }
    std::vector<int> yards;
    std::vector<std::pair<int, int>> structures;
    for (const int s : own) {
        if (w.StarStructureAR(s, kBenchShipyard)) yards.push_back(s);
        for (const int k : {kBenchListeningPost, kBenchWeaponsPlatform})
            if (!w.StarStructureAR(s, k)) structures.emplace_back(s, k);
    }
    size_t nextStructure = 0;
    for (size_t i = 0; rows.size() < size_t(kMaxOrderRows); ++i) {
        if ((i % 2 == 0 || nextStructure == structures.size()) && !yards.empty()) {
            rows.push_back(benchPurchaseRow(yards[i % yards.size()] + 1,
                                            i % 4 ? kBenchFR1 : kBenchDR1, 3, i % 8 == 6 ? 1 : 0));
        } else if (nextStructure < structures.size()) {
            const auto [star, row] = structures[nextStructure++];
            rows.push_back(benchPurchaseRow(star + 1, 2001 + row, 1));
        } else {
            break;
        }
    }
    std::mt19937 shuffle(uint32_t(1000 + p));
    std::shuffle(rows.begin(), rows.end(), shuffle);
    return rows;
}

// The state a measured round starts from, taken once and put back before every run: the
// world, the intel tables, the turn order and turn players, the seats' submissions and rows,
// and nothing resolved, reported or decided yet.
struct BenchRoundStart {
    obj_WorldState world;
    obj_SimulationController sim;
    Grid<bool> known, connections, current;
    std::vector<int> order, positions, orderCounts;
    int orderCount = 0;
    std::vector<bool> turnPlayers, submitted;
    std::vector<OrderRow> orders;

    void take(const Game& g) {
        const obj_ServerController& s = g.ServerController;
        world = g.WorldState;
        sim = g.SimulationController;
        known = s.PlayerKnownStarAR;
        connections = s.PlayerKnownConnectionsAR;
        current = s.PlayerCurrentIntelAR;
        order = s.TurnOrderPlayerAR;
        positions = s.PlayerTurnOrderAR;
        orderCount = s.TurnOrderCount;
        turnPlayers = s.TurnPlayerAR;
        submitted = s.SubmittedAR;
        orders = s.NetworkOrderAR;
        orderCounts = s.OrderCountAR;
    }
    void restore(Game& g) const {
        obj_ServerController& s = g.ServerController;
        g.WorldState = world;
        g.SimulationController = sim;
        s.PlayerKnownStarAR = known;
        s.PlayerKnownConnectionsAR = connections;
        s.PlayerCurrentIntelAR = current;
        std::fill(s.DefenseResultCountAR.begin(), s.DefenseResultCountAR.end(), 0);
        std::fill(s.PlayerTurnResolvedAR.begin(), s.PlayerTurnResolvedAR.end(), false);
        s.CombatEventSequence = 0;
        s.CurrentResolvingPlayerID = 0;
        s.TurnOrderPlayerAR = order;
        s.PlayerTurnOrderAR = positions;
        s.TurnOrderCount = orderCount;
        s.TurnPlayerAR = turnPlayers;
        s.SubmittedAR = submitted;
        s.NetworkOrderAR = orders;
        s.OrderCountAR = orderCounts;
        s.CampaignTerminal = false;
        s.CampaignTerminalReason = 0;
        s.CampaignWinnerPlayerID = 0;
        s.PostHumanContinuationActive = false;
        s.TurnDeadlineTurn = 0;
    }
};

// Steps the active server-work job slice by slice until it ends: the number of slices and the
// longest on the wall clock and on this thread's CPU clock (on a busy machine the wall clock
// also counts the time the thread waited for a core).
struct BenchSlices {
    int64_t count = 0;
    int64_t longestNs = 0;
    int64_t longestCpuNs = 0;
    void add(const BenchSlices& o) {
        count += o.count;
        longestNs = std::max(longestNs, o.longestNs);
        longestCpuNs = std::max(longestCpuNs, o.longestCpuNs);
    }
};
inline BenchSlices benchRunJob(Game& g, GapClock& clock) {
    BenchSlices out;
    while (scr_ServerWorkActive(g)) {
        clock.sliceBoundary();
        const int64_t start = GapClock::wallNs(), startCpu = GapClock::cpuNs();
        scr_ServerWorkStep(g);
        out.longestNs = std::max(out.longestNs, GapClock::wallNs() - start);
        out.longestCpuNs = std::max(out.longestCpuNs, GapClock::cpuNs() - startCpu);
        ++out.count;
    }
    return out;
}
