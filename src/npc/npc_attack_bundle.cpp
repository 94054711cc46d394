// NPC attack bundle search: depth first, largest useful quantity first, closed by a
// fractional bound on what the remaining candidates could still add.
#include "npc/npc_attack_bundle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game.h"
#include "npc/npc_plan_state.h"
#include "npc/npc_recon.h"
#include "npc/npc_routes.h"

namespace {

// Stands in for a defence stat of zero as the divisor of the ratio, so attack 3 with defence 0
// gives 3000000 and sorts early. It is also the rounding slack of the bound test.
constexpr double kEpsilon = 0.000001;

struct Candidate {
    int source = 0;
    int ship = 0;
    double ratio = 0;
    double attack = 0;
    double defense = 0;
    double cap = 0;
    std::vector<int> route;
};

// Rounds up to whole rows: with rows of 10000, 10001 ships take 2 rows and 0 ships take none.
long long rowsOf(long long quantity) {
    return (quantity + kNPCMaxRowQuantity - 1) / kNPCMaxRowQuantity;
}

}  // namespace

void npcClearBundle(obj_SimulationController& c) {
    c.NPCBundleCount = 0;
    c.NPCBundleSourceAR.clear();
    c.NPCBundleShipAR.clear();
    c.NPCBundleQuantityAR.clear();
    c.NPCBundleRouteAR.clear();
    c.NPCBundleSearchLimited = false;
}

void npcAddBundleRows(obj_SimulationController& c, int source, int shipRow, long long quantity,
                      const std::vector<int>& route) {
    while (quantity > 0) {
        const int q = static_cast<int>(std::min<long long>(quantity, kNPCMaxRowQuantity));
        c.NPCBundleSourceAR.push_back(source);
        c.NPCBundleShipAR.push_back(shipRow);
        c.NPCBundleQuantityAR.push_back(q);
        c.NPCBundleRouteAR.push_back(route);
        ++c.NPCBundleCount;
        quantity -= q;
    }
}

Resumable<bool> scr_NPCSelectAttackBundle(Game& g, int selector, int target, double need,
                                          double allowance, int rowLimit) {
    (void)selector;
    (void)allowance;
    obj_SimulationController& c = g.SimulationController;
    npcClearBundle(c);
    // Written as a negated comparison so that a need that is not a number is turned away along
    // with zero and negative ones.
    if (!npcPlanStateReady(c) || !(need > 0) || rowLimit < 1 || target < 0 ||
        target >= c.NPCStarCount || !c.NPCIntelAR[target] || !c.NPCCombatTargetKnownAR[target])
        co_return false;
    const int P = c.NPCPlayerID;
    const int types = c.NPCShipTypeCount;

    std::vector<Candidate> list;
    std::vector<double> sourceAllowance(static_cast<size_t>(c.NPCStarCount), 0.0);
    for (int s = 0; s < c.NPCStarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        if (c.NPCOwnerAR[s] != P) continue;
        const double allow = npcAllowance(c, s);
        sourceAllowance[s] = allow;
        if (allow < 0) continue;
        // Marks where this star's candidates begin. Only that stretch is sorted below, so the
        // candidates of one source stay side by side, which the search needs to track a single
        // running allowance.
        const size_t first = list.size();
        for (int t = 0; t < types; ++t) {
            // Most types have no free ships at a star: the cheapest test first.
            const int free = c.NPCPlanFreeShipAR(s, t);
            if (free <= 0) continue;
            const double attack = npcAttackPower(c, s, t);
            const double defense = npcDefensePower(c, s, t);
            // A positive attack is needed because the cap below divides by it.
            if (!(attack > 0) || defense < 0) continue;
            if (!scr_NPCFindKnownCombatRoute(g, s, target, t)) continue;
            if (list.size() >= static_cast<size_t>(kNPCBundleSearchLimit)) {
                c.NPCBundleSearchLimited = true;
                co_return false;
            }
            Candidate k;
            k.source = s;
            k.ship = t;
            const int defStat = c.NPCDefenseStatAR(s, t);
            k.ratio = c.NPCAttackStatAR(s, t) / (defStat == 0 ? kEpsilon : double(defStat));
            k.attack = attack;
            k.defense = defense;
            // No more ships than one bundle's rows can carry, than are free, or than would meet
            // the need alone: need 250 at attack 100 gives at most 3.
            k.cap = std::min(
                {double(rowLimit) * kNPCMaxRowQuantity, double(free), std::ceil(need / attack)});
            // The view stays as it is through the search, so the route found now is the one
            // the rows take.
            k.route.assign(c.NPCPlanRouteAR.begin(),
                           c.NPCPlanRouteAR.begin() + 1 + c.NPCPlanRouteAR[0]);
            list.push_back(std::move(k));
        }
        // Stable, so equal ratios keep ship type order and the same view gives the same bundle.
        std::stable_sort(list.begin() + std::ptrdiff_t(first), list.end(),
                         [](const Candidate& a, const Candidate& b) { return a.ratio > b.ratio; });
    }

    const int n = static_cast<int>(list.size());
    // Differs from -1, which is what a level's next quantity becomes once zero ships has been
    // tried.
    constexpr long long kUnopened = -2;
    // Entry i of power, spent and rows holds the totals before candidate i is decided. The extra
    // entry takes the totals after the last candidate.
    std::vector<double> power(size_t(n) + 1, 0.0), spent(size_t(n) + 1, 0.0);
    std::vector<long long> rows(size_t(n) + 1, 0), chosen(size_t(n) + 1, 0),
        next(size_t(n) + 1, kUnopened);
    int level = 0;
    int nodes = 0;
    for (;;) {
        co_await scr_ServerWorkBudget(g);
        // Each pass counts as a node, steps back included. Reaching the limit gives up with the
        // flag set, which sets it apart from a search that ran out of choices.
        if (nodes >= kNPCBundleSearchLimit) {
            c.NPCBundleSearchLimited = true;
            co_return false;
        }
        ++nodes;
        if (power[level] >= need) {
            for (int i = 0; i < level; ++i)
                npcAddBundleRows(c, list[i].source, list[i].ship, chosen[i], list[i].route);
            co_return true;
        }
        bool back = level >= n || rows[level] >= rowLimit;
        if (!back && next[level] == kUnopened) {
            const Candidate& here = list[level];
            // The bound lets ships be split and ignores the row limit. With 50 allowance left and
            // defence 20 it counts 2.5 ships, though the search itself could send only 2.
            double bound = power[level];
            double left = std::max(0.0, sourceAllowance[here.source] - spent[level]);
            for (int i = level; i < n; ++i) {
                const Candidate& k = list[i];
                if (i > level && k.source != list[i - 1].source)
                    left = std::max(0.0, sourceAllowance[k.source]);
                double q = k.cap;
                if (k.defense > 0) q = std::min(q, left / k.defense);
                bound += q * k.attack;
                left = std::max(0.0, left - q * k.defense);
            }
            if (bound + kEpsilon < need) {
                back = true;
            } else {
                // The largest useful quantity: with need 250, power 100 and attack 40, 150 is
                // still wanted, so 4 ships. Room of 50 at defence 20 then cuts that to 2.
                double first =
                    std::min({here.cap, double(rowLimit - rows[level]) * kNPCMaxRowQuantity,
                              std::ceil((need - power[level]) / here.attack)});
                if (here.defense > 0) {
                    const double room = std::max(0.0, sourceAllowance[here.source] - spent[level]);
                    first = std::min(first, std::floor(room / here.defense));
                }
                next[level] = static_cast<long long>(std::max(0.0, first));
            }
        }
        if (!back && next[level] < 0) back = true;
        if (back) {
            if (level == 0) co_return false;
            --level;
            continue;
        }
        // Takes the current quantity and leaves the next smaller one for when the search returns
        // to this level.
        const long long q = next[level]--;
        chosen[level] = q;
        const Candidate& here = list[level];
        power[level + 1] = power[level] + double(q) * here.attack;
        // The spent allowance carries over only while the next candidate is from the same star;
        // another star starts from zero.
        spent[level + 1] = level + 1 < n && list[level + 1].source == here.source
                               ? spent[level] + double(q) * here.defense
                               : 0.0;
        rows[level + 1] = rows[level] + rowsOf(q);
        // The level below must be opened afresh, since its bound and first quantity depend on the
        // totals just written.
        next[level + 1] = kUnopened;
        ++level;
    }
}

Resumable<bool> scr_NPCSelectNormalAttack(Game& g, int target, double need, int rowLimit) {
    obj_SimulationController& c = g.SimulationController;
    const bool inStars = target >= 0 && static_cast<size_t>(target) < c.NPCReconStatusAR.size();
    // Copied before the probe is released, so that the restore gets the status as it stood before.
    // The restore runs whether or not a bundle was found.
    const std::string status = inStars ? c.NPCReconStatusAR[target] : std::string();
    const bool released = inStars && scr_NPCReconReleaseProbe(g, target);
    const bool found =
        co_await scr_NPCSelectAttackBundle(g, -1, target, need, 0, rowLimit + (released ? 1 : 0));
    if (released) npcReconRestoreProbe(g, target, status);
    co_return found;
}
