// NPC purchase rules, counted exactly as the round's resolution charges.
#include "npc/npc_purchase_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game.h"
#include "npc/npc_routes.h"
#include "npc/npc_threat.h"
#include "sim/price.h"
#include "sim/purchases.h"
#include "sim/ship_stats.h"

namespace {

// One purchase order carries at most this many units: rowsFor splits larger counts by it, and
// scr_NPCPayPurchase holds a single purchase to it.
constexpr int kMaxUnitsPerPurchase = 10000;
constexpr int kMaxPurchaseRows = 256;

// Units a budget pays for at a unit price, counted as the resolution counts them: the whole
// purchase is rounded up once, so n units cost priceCeil(n x price).
int64_t unitsPaid(double price, double budget, int64_t wanted) {
    // The negated comparisons also turn away NaN, which a plain `price <= 0` would let through.
    if (!(price > 0) || !(budget > 0) || wanted <= 0) return 0;
    const double most = priceFloor(budget / price);
    // The quotient is compared as a double before the cast, so a huge budget over a tiny price is
    // held to `wanted` and never overflows the integer. The loop below then lowers n while the
    // rounded total exceeds the budget.
    int64_t n = most < static_cast<double>(wanted) ? static_cast<int64_t>(most) : wanted;
    while (n > 0 && priceCeil(price * static_cast<double>(n)) > budget) --n;
    return n;
}

// Division rounded up: 0 units need 0 rows, 10000 need 1 and 10001 need 2.
int64_t rowsFor(int64_t units) {
    return (units + kMaxUnitsPerPurchase - 1) / kMaxUnitsPerPurchase;
}

// Checks that the star and structure tables span the current counts before anything indexes them.
bool planShaped(const obj_SimulationController& c, int structures) {
    // A negative star count becomes a huge size here, so the size tests below fail for it.
    const size_t n = static_cast<size_t>(c.NPCStarCount);
    return c.NPCOwnerAR.size() >= n && c.NPCLinksAR.size() >= n &&
           c.NPCConnectionsKnownAR.size() >= n && c.NPCPlanCombatStructureAR.size() >= n &&
           c.NPCPlanStructureAR.rows() >= c.NPCStarCount &&
           c.NPCPlanStructureAR.cols() >= structures && c.NPCStructureAR.rows() >= c.NPCStarCount &&
           c.NPCStructureAR.cols() >= structures;
}

// The shared guard of scr_NPCCanPlanStructure and scr_NPCProjectStructure; past it, both index the
// plan tables by star and k without further checks.
bool validStructure(const Game& g, int star, int k) {
    const obj_SimulationController& c = g.SimulationController;
    const int structures = g.WorldState.StructureTypeCount;
    return star >= 0 && star < c.NPCStarCount && k >= 0 && k < structures &&
           planShaped(c, structures);
}

// Every star within the Listening Post's coverage is the seat's, and every star short of its
// edge has its routes known.
bool coverageOwned(Game& g, int star) {
    obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    const int race = c.NPCRaceIndex;
    // The race bonus is added only for a valid race index; otherwise the structure's own range
    // stands alone.
    const int range = w.StructureIntelRangeAR[kStructureListeningPost] +
                      (race >= 0 ? w.RaceScoutingRangeBonusAR[race] : 0);
    if (range <= 0) return false;
    npcRouteScratchReady(c);
    std::vector<int>& dist = c.NPCRouteDistanceAR;
    std::vector<int>& queue = c.NPCRouteQueueAR;
    int head = 0, tail = 0;
    // A distance of -1 means not yet visited, so the search relies on finding the scratch array
    // filled with -1 and puts it back that way at the end.
    dist[star] = 0;
    queue[tail++] = star;
    bool owned = true;
    while (head < tail && owned) {
        const int at = queue[head++];
        // Ownership is tested before the range, so stars exactly at the edge must be owned too.
        // With range 2, stars 0 or 1 hops away need owner and known links, while stars 2 hops away
        // need only the owner.
        if (c.NPCOwnerAR[at] != c.NPCPlayerID) owned = false;
        if (!owned || dist[at] >= range) continue;
        if (!c.NPCConnectionsKnownAR[at]) owned = false;
        for (int o : c.NPCLinksAR[at]) {
            if (!owned || o < 0 || o >= c.NPCStarCount || dist[o] >= 0) continue;
            // Setting the distance before queueing lets a star enter the queue just once, which
            // bounds tail by the star count.
            dist[o] = dist[at] + 1;
            queue[tail++] = o;
        }
    }
    // Resets just the stars that were reached, after a failed search as well, because tail counts
    // everything queued. A leftover distance would make the next search skip that star.
    for (int i = 0; i < tail; ++i) dist[queue[i]] = -1;
    return owned;
}

// Every neighbour is the seat's with a station of at least `lowest` standing at the start of
// the round (a Star Base counts above a Battle Station, a Battle Station above a Base Station).
bool neighboursHoldStations(const obj_SimulationController& c, int star, int lowest) {
    for (int o : c.NPCLinksAR[star]) {
        // A link outside the star range fails the test here, whereas coverageOwned passes over it.
        if (o < 0 || o >= c.NPCStarCount || c.NPCOwnerAR[o] != c.NPCPlayerID) return false;
        bool held = false;
        // Relies on the station constants rising by tier without gaps from `lowest` to the Star
        // Base.
        for (int k = lowest; k <= kStructureStarBase; ++k) held = held || c.NPCStructureAR(o, k);
        if (!held) return false;
    }
    return true;
}

}  // namespace

NPCPurchasePrice npcShipPurchasePrice(const Game& g, int shipRow) {
    const int p = g.SimulationController.NPCPlayerID;
    // A ship without a published cost gets the zero price, which scr_NPCCanAfford and
    // scr_NPCPayPurchase both refuse.
    const int published = scr_WorldShipCost(g, p, shipRow);
    if (published <= 0) return {};
    return {scr_WorldShipTrueCost(g, p, shipRow), scr_ScrapPurchaseCost(published)};
}

NPCPurchasePrice npcStructurePurchasePrice(const Game& g, int structureRow) {
    const obj_WorldState& w = g.WorldState;
    if (structureRow < 0 || structureRow >= w.StructureTypeCount) return {};
    const int cost = w.StructureCostAR[structureRow];
    return {static_cast<double>(cost), scr_ScrapPurchaseCost(cost)};
}

bool scr_NPCCanAfford(const Game& g, const NPCPurchasePrice& price, int credits) {
    if (!(price.credits > 0)) return false;
    // Asking for one unit compares the rounded-up price: at 10.2 credits a unit, 10 credits fail
    // and 11 pass.
    if (unitsPaid(price.credits, credits, 1) == 1) return true;
    // Scrap has to cover the whole unit by itself; credits and scrap are not combined.
    return price.scrap > 0 && g.SimulationController.NPCPlannedScrap >= price.scrap;
}

int scr_NPCPayPurchase(Game& g, const NPCPurchasePrice& price, double units, int credits) {
    obj_SimulationController& c = g.SimulationController;
    // The results are reset before any early return, so a refused purchase reads as quantity 0 and
    // not as the previous purchase's amount.
    c.NPCPurchaseQuantity = 0;
    c.NPCPurchasePaymentMode = kPayCredits;
    // Clamping happens before the cast, and NaN or infinity counts as 0 units.
    const int64_t wanted =
        std::isfinite(units)
            ? static_cast<int64_t>(std::clamp(std::floor(units), 0.0, double(kMaxUnitsPerPurchase)))
            : 0;
    if (!(price.credits > 0) || wanted == 0) return credits;
    // Once scrap covers one unit, scrap alone pays, and units it can't reach are not bought with
    // credits. With 100 scrap, a scrap price of 40 and 5 wanted, n is 2, 20 scrap remain and the
    // credits are untouched.
    if (price.scrap > 0 && c.NPCPlannedScrap >= price.scrap) {
        const int64_t n = unitsPaid(price.scrap, c.NPCPlannedScrap, wanted);
        c.NPCPlannedScrap -= priceCeilInt(static_cast<double>(price.scrap) * n);
        c.NPCPurchaseQuantity = static_cast<int>(n);
        c.NPCPurchasePaymentMode = kPayScrap;
        return credits;
    }
    // With 8 credits at 2.5 each, n is 3 and the total of 7.5 is rounded up once to 8, leaving 0.
    // Negative credits buy nothing and come back unchanged.
    const int64_t n = unitsPaid(price.credits, std::max(0, credits), wanted);
    c.NPCPurchaseQuantity = static_cast<int>(n);
    return credits - priceCeilInt(price.credits * static_cast<double>(n));
}

bool scr_NPCCanPlanStructure(Game& g, int star, int k, int credits) {
    if (!validStructure(g, star, k)) return false;
    const obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    if (c.NPCOwnerAR[star] != c.NPCPlayerID) return false;
    if (!scr_NPCCanAfford(g, npcStructurePurchasePrice(g, k), credits)) return false;
    // The plan table also holds standing structures, entered by npcPlanStructuresBegin, so this
    // one test refuses both cases.
    if (c.NPCPlanStructureAR(star, k)) return false;
    // One combat structure per star and round, as resolution allows an NPC, except at home.
    if (k != kStructureShipyard && star != c.NPCHomeStar && c.NPCPlanCombatStructureAR[star])
        return false;
    // Projecting an upgrade clears the plan flag of its prerequisite, so the flag test above can't
    // be relied on to stop a lower tier once the higher one is planned. The Base Station test
    // below serves the same end.
    if (k == kStructureListeningPost && c.NPCPlanStructureAR(star, kStructureScienceStation))
        return false;
    if (k == kStructureBaseStation && (c.NPCPlanStructureAR(star, kStructureBattleStation) ||
                                       c.NPCPlanStructureAR(star, kStructureStarBase)))
        return false;
    // The upgrade table counts rows from 1, with 0 for no prerequisite, so the result is a row
    // index or -1.
    const int prerequisite = w.StructureUpgradeFromAR[k] - 1;
    // This reads the standing table, so a prerequisite merely planned or under construction does
    // not count.
    if (prerequisite >= 0 && !c.NPCStructureAR(star, prerequisite)) return false;
    if (k == kStructureBattleStation || k == kStructureStarBase) {
        // With unknown connections the neighbour list can't be taken as complete, so the station
        // test would prove nothing.
        if (!c.NPCConnectionsKnownAR[star]) return false;
        const int lowest =
            k == kStructureBattleStation ? kStructureBaseStation : kStructureBattleStation;
        if (!neighboursHoldStations(c, star, lowest)) return false;
    }
    if (k == kStructureScienceStation && !coverageOwned(g, star)) return false;
    return true;
}

bool scr_NPCProjectStructure(Game& g, int star, int k) {
    if (!validStructure(g, star, k)) return false;
    obj_SimulationController& c = g.SimulationController;
    c.NPCPlanStructureAR(star, k) = true;
    if (k != kStructureShipyard) c.NPCPlanCombatStructureAR[star] = true;
    const int prerequisite = g.WorldState.StructureUpgradeFromAR[k] - 1;
    // The upgrade takes the place of its prerequisite in the plan; the standing table is left as
    // it is.
    if (prerequisite >= 0) c.NPCPlanStructureAR(star, prerequisite) = false;
    const size_t s = static_cast<size_t>(star);
    // If the defence arrays are too short for this star, only the plan flags change and the call
    // still succeeds.
    if (s < c.NPCFriendlyDefenseAR.size() && s < c.NPCDefenseGapAR.size() &&
        s < c.NPCRequiredDefenseAR.size()) {
        c.NPCFriendlyDefenseAR[s] += scr_NPCStructureDefenseGain(g, k);
        c.NPCDefenseGapAR[s] = npcDefenseGap(c.NPCRequiredDefenseAR[s], c.NPCFriendlyDefenseAR[s]);
    }
    return true;
}

int scr_NPCStructureDefenseGain(const Game& g, int k) {
    const obj_WorldState& w = g.WorldState;
    if (k < 0 || k >= w.StructureTypeCount) return 0;
    // For example, 2 CARD at defence 10 gives 20; upgrading from 1 CARD at defence 8 leaves a gain
    // of 12.
    int gain = w.StructureCARDAR[k] * w.StructureDefenseAR[k];
    const int prerequisite = w.StructureUpgradeFromAR[k] - 1;
    if (prerequisite >= 0 && prerequisite < w.StructureTypeCount)
        gain -= w.StructureCARDAR[prerequisite] * w.StructureDefenseAR[prerequisite];
    return gain;
}

Resumable<int> scr_NPCPurchaseReserveRows(Game& g, int credits) {
    obj_SimulationController& c = g.SimulationController;
    const obj_WorldState& w = g.WorldState;
    const int structures = w.StructureTypeCount;
    if (!planShaped(c, structures)) co_return 0;
    const int P = c.NPCPlayerID;
    // Infinity stands for nothing affordable found, and the finite test near the end turns it into
    // 0 rows.
    double cheapest = std::numeric_limits<double>::infinity();
    int64_t rows = 0;
    bool yard = false;
    for (int s = 0; s < c.NPCStarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        if (c.NPCOwnerAR[s] != P) continue;
        bool combatStructure = false;
        for (int k = 0; k < structures; ++k) {
            // Each structure is tested against the full credits, so the row count can exceed what
            // the purse pays for together; the `affordable` limit at the end corrects that.
            if (!scr_NPCCanPlanStructure(g, s, k, credits)) continue;
            cheapest = std::min(cheapest, npcStructurePurchasePrice(g, k).credits);
            if (k == kStructureShipyard || s == c.NPCHomeStar)
                ++rows;
            else
                combatStructure = true;
        }
        if (combatStructure) ++rows;  // one per star and round
        if (c.NPCStructureAR(s, kStructureShipyard)) yard = true;
    }
    if (yard) {
        // The ship the credits stretch furthest on, at what resolution charges.
        NPCPurchasePrice ship;
        for (int t = 0; t < w.ShipTypeCount; ++t) {
            if (w.ShipEraAR[t] != c.NPCEra) continue;
            const NPCPurchasePrice price = npcShipPurchasePrice(g, t);
            if (price.credits > 0 && (!(ship.credits > 0) || price.credits < ship.credits))
                ship = price;
        }
        // If no ship of the era was priced, `ship` still holds the zero price and is refused here.
        if (scr_NPCCanAfford(g, ship, credits)) {
            const int64_t all = std::numeric_limits<int32_t>::max();
            // Credits and scrap are counted in separate rows because a purchase has a single
            // payment mode.
            rows += rowsFor(unitsPaid(ship.credits, std::max(0, credits), all));
            rows += rowsFor(unitsPaid(ship.scrap, c.NPCPlannedScrap, all));
            cheapest = std::min(cheapest, ship.credits);
        }
    }
    if (!std::isfinite(cheapest)) co_return 0;
    // Scrap prices are four times the published cost, so scrap enters the purse at a quarter. With
    // 1000 credits, 400 scrap and a cheapest price of 50, at most 1100 / 50 = 22 rows can each
    // hold a unit.
    const double purse = static_cast<double>(std::max(0, credits)) + c.NPCPlannedScrap / 4;
    const double affordable = priceFloor(purse / cheapest);
    co_return static_cast<int>(
        std::min<double>({double(kMaxPurchaseRows), double(rows), affordable}));
}

void npcPlanStructuresBegin(Game& g) {
    obj_SimulationController& c = g.SimulationController;
    const int stars = c.NPCStarCount;
    const int structures = g.WorldState.StructureTypeCount;
    c.NPCPlanStructureAR.resize(stars, structures, false);
    c.NPCPlanCombatStructureAR.assign(static_cast<size_t>(std::max(0, stars)), false);
    // With too small standing or pending tables the copy is skipped, but the plan tables already
    // have their new size.
    if (c.NPCStructureAR.rows() < stars || c.NPCStructureAR.cols() < structures ||
        c.NPCStructurePendingAR.rows() < stars || c.NPCStructurePendingAR.cols() < structures)
        return;
    for (int s = 0; s < stars; ++s)
        for (int k = 0; k < structures; ++k) {
            const bool pending = c.NPCStructurePendingAR(s, k);
            c.NPCPlanStructureAR(s, k) = c.NPCStructureAR(s, k) || pending;
            // Construction under way uses up the star's single combat slot for the round; a
            // finished structure does not.
            if (pending && k != kStructureShipyard) c.NPCPlanCombatStructureAR[s] = true;
        }
}
