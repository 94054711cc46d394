/*
 * Lowers the hit-point pools of the loaded damage view by one side's hits and passes the lost
 * points to the replay recorder. The volley call walks the round's shots in order, gathers
 * ordinary ones for the cheapest-pool routine and sends each critical shot to the crippling
 * routine. Both routines rank targets by the same cached costs and lower the same pools, so each
 * starts from what the other left. The view and CombatReplayDamageSide must be set beforehand.
 */
#include "sim/fleet_damage.h"

#include <algorithm>

#include "game.h"
#include "sim/combat_replay_recorder.h"
#include "sim/price.h"
#include "sim/ship_stats.h"

namespace {

// Ship keys are the row times 2^32 plus the ordinal, so rows can't overlap. Structures start at
// 2^48, above every ship key as long as ship rows stay below 65536.
constexpr int64_t kShipKeyStride = int64_t(1) << 32;
constexpr int64_t kStructureKeyBase = int64_t(1) << 48;

// True costs carry floating-point noise of a few ulps (a design priced 12 may come out as
// 12.000000000000002), so costs compare through the shared price tolerance: a tie between a
// ship and a structure of the same price stays a tie.
bool cheaper(double a, double b) {
    return a < b - priceTolerance(b);
}

// Rounds up without adding to the pool, so a large pool can't overflow: 7 HP in units of 3 gives 6
// / 3 + 1 = 3 units. An empty or negative pool has none.
int unitsOf(int pool, int unitHP) {
    const int u = unitHP > 0 ? unitHP : 1;
    return pool > 0 ? (pool - 1) / u + 1 : 0;
}

int flagAt(const std::vector<int>& v, size_t i) {
    return i < v.size() ? v[i] : 0;
}

int& slotAt(std::vector<int>& v, size_t i) {
    if (i >= v.size()) v.resize(i + 1, 0);
    return v[i];
}

const std::vector<double>& damageCosts(Game& g) {
    obj_SimulationController& sc = g.SimulationController;
    // A changed owner or number of ship types forces a new lookup. A view reloaded with the same
    // owner and size is noticed only because its loader sets the cached owner to -1.
    if (sc.FleetDamageCostOwner != sc.FleetOwnerID ||
        sc.FleetDamageCostAR.size() != sc.FleetHPAR.size()) {
        sc.FleetDamageCostAR.resize(sc.FleetHPAR.size());
        for (size_t s = 0; s < sc.FleetHPAR.size(); ++s)
            sc.FleetDamageCostAR[s] =
                scr_WorldShipDamageCost(g, sc.FleetOwnerID, static_cast<int>(s));
        sc.FleetDamageCostOwner = sc.FleetOwnerID;
    }
    return sc.FleetDamageCostAR;
}

double structureCost(const Game& g, size_t t) {
    const std::vector<int>& c = g.WorldState.StructureCostAR;
    return t < c.size() ? c[t] : 0;
}

int damageSide(const obj_SimulationController& sc) {
    return sc.CombatReplayDamageSide == 0 ? 0 : 1;
}

// The battle's disabled flags and skip counters of the side a crippling point lands on.
std::vector<int>& shipDisabled(obj_SimulationController& sc, int side) {
    return side == 0 ? sc.CombatAttackerDisabledAR : sc.CombatDefenderDisabledAR;
}
std::vector<int>& shipSkip(obj_SimulationController& sc, int side) {
    return side == 0 ? sc.CombatAttackerSkipVolleyAR : sc.CombatDefenderSkipVolleyAR;
}

// Follows the links to the first live ordinal at or after i, then points the links it passed
// straight at it. With units 0 and 1 of four destroyed, a search from 0 returns 2 and leaves
// next[0] = 2. With no live unit left the result is the unit count, whose entry links to itself.
int findLive(std::vector<int>& next, int i) {
    int root = i;
    while (next[static_cast<size_t>(root)] != root) root = next[static_cast<size_t>(root)];
    while (next[static_cast<size_t>(i)] != root) {
        const int up = next[static_cast<size_t>(i)];
        next[static_cast<size_t>(i)] = root;
        i = up;
    }
    return root;
}

void buildUnitTable(obj_SimulationController& sc, int side) {
    const size_t types = sc.FleetHPAR.size();
    auto& table = sc.CripplingUnitHPAR[static_cast<size_t>(side)];
    table.resize(types);
    sc.CripplingNextLiveAR.resize(types);
    for (size_t s = 0; s < types; ++s) {
        const int u = std::max(1, flagAt(sc.FleetUnitHPAR, s));
        const int pool = sc.FleetHPAR[s];
        const int n = unitsOf(pool, u);
        std::vector<int>& row = table[s];
        row.resize(static_cast<size_t>(n));
        // Full units come first and the remainder goes to the last one: 7 HP in units of 3 becomes
        // 3, 3, 1.
        for (int i = 0; i < n; ++i)
            row[static_cast<size_t>(i)] = std::max(0, std::min(u, pool - i * u));
        std::vector<int>& next = sc.CripplingNextLiveAR[s];
        next.resize(static_cast<size_t>(n) + 1);
        for (int i = 0; i <= n; ++i) next[static_cast<size_t>(i)] = i;
    }
    sc.CripplingStateActive = true;
}

// One run of candidates in pick order: the live units of one ship row, or one structure.
struct Segment {
    double cost;
    int kind;  // 0 ship, 1 structure
    int row;
    int limit;  // ordinals below this were candidates when the list was made
};

int64_t segmentKey(const Segment& seg, int ordinal) {
    return seg.kind == 0 ? cripplingShipKey(seg.row, ordinal) : cripplingStructureKey(seg.row);
}

}  // namespace

int64_t cripplingShipKey(int shipRow, int ordinal) {
    return shipRow * kShipKeyStride + ordinal;
}

int64_t cripplingStructureKey(int structureRow) {
    return kStructureKeyBase + structureRow;
}

Resumable<int> scr_ApplyFleetDamage(Game& g, int damage) {
    obj_SimulationController& sc = g.SimulationController;
    // This reference is held across the budget awaits below, so the view must not be reloaded
    // until the call has finished.
    const std::vector<double>& cost = damageCosts(g);
    const int side = damageSide(sc);
    int d = damage;
    while (d > 0) {
        co_await scr_ServerWorkBudget(g);
        int kind = -1;
        size_t best = 0;
        double bestCost = 0;
        for (size_t s = 0; s < sc.FleetHPAR.size(); ++s) {
            if (sc.FleetHPAR[s] <= 0) continue;
            if (sc.DamageRevealedOnly && !flagAt(sc.FleetRevealedAR, s)) continue;
            // Only a clearly cheaper target replaces the current pick, so on a tie the lower row
            // wins and ships go before structures.
            if (kind < 0 || cheaper(cost[s], bestCost)) {
                kind = 0;
                best = s;
                bestCost = cost[s];
            }
        }
        if (sc.DamageIncludesStructures) {
            for (size_t t = 0; t < sc.FleetStructureHPAR.size(); ++t) {
                if (sc.FleetStructureHPAR[t] <= 0) continue;
                if (sc.DamageRevealedOnly && !flagAt(sc.FleetStructureRevealedAR, t)) continue;
                const double c = structureCost(g, t);
                if (kind < 0 || cheaper(c, bestCost)) {
                    kind = 1;
                    best = t;
                    bestCost = c;
                }
            }
        }
        if (kind < 0) co_return d;

        int& pool = kind == 0 ? sc.FleetHPAR[best] : sc.FleetStructureHPAR[best];
        const int before = pool;
        const int applied = std::min(d, before);
        const int u = std::max(1, flagAt(sc.FleetUnitHPAR, best));
        for (int p = 0; p < applied && combatReplayRecording(sc); ++p) {
            const int left = before - p - 1;
            if (kind == 1) {
                scr_CombatReplayRecordDamage(g, side, 1, static_cast<int>(best), 0, left <= 0);
            } else {
                // Ordinary damage eats units from the highest ordinal down. With 7 HP in units of
                // 3, three points hit ordinal 2, which dies as 6 is left, then ordinal 1 twice,
                // leaving 4.
                const int ordinal = unitsOf(before - p, u) - 1;
                scr_CombatReplayRecordDamage(g, side, 0, static_cast<int>(best), ordinal,
                                             left % u == 0);
            }
        }
        pool -= applied;
        d -= applied;
    }
    co_return 0;
}

int scr_ApplyCripplingDamage(Game& g, int points) {
    obj_SimulationController& sc = g.SimulationController;
    const int side = damageSide(sc);
    if (!sc.CripplingStateActive) buildUnitTable(sc, side);
    const std::vector<double>& cost = damageCosts(g);
    auto& table = sc.CripplingUnitHPAR[static_cast<size_t>(side)];
    std::vector<int>& disabled = shipDisabled(sc, side);
    std::vector<int>& structureDisabled = sc.CombatDefenderStructureDisabledAR;
    const bool structuresDisable = side == 1;
    const size_t types = std::min(sc.FleetHPAR.size(), table.size());

    // Disabled rows are passed over while some undisabled row still has HP; once all live rows are
    // disabled, they become targets again. Structures count here just on the defender's side, the
    // one side where they can be disabled.
    bool active = false;
    for (size_t s = 0; s < types && !active; ++s)
        active = sc.FleetHPAR[s] > 0 && !flagAt(disabled, s);
    if (sc.DamageIncludesStructures && structuresDisable)
        for (size_t t = 0; t < sc.FleetStructureHPAR.size() && !active; ++t)
            active = sc.FleetStructureHPAR[t] > 0 && !flagAt(structureDisabled, t);

    // The list is fixed for the whole shot, so a row this shot disables stays a target until its
    // points are spent.
    std::vector<Segment> list;
    list.reserve(types + sc.FleetStructureHPAR.size());
    for (size_t s = 0; s < types; ++s) {
        if (sc.FleetHPAR[s] <= 0 || (active && flagAt(disabled, s))) continue;
        const int u = std::max(1, flagAt(sc.FleetUnitHPAR, s));
        const int limit = std::min(unitsOf(sc.FleetHPAR[s], u), static_cast<int>(table[s].size()));
        if (limit > 0) list.push_back({cost[s], 0, static_cast<int>(s), limit});
    }
    if (sc.DamageIncludesStructures) {
        for (size_t t = 0; t < sc.FleetStructureHPAR.size(); ++t) {
            if (sc.FleetStructureHPAR[t] <= 0) continue;
            if (active && structuresDisable && flagAt(structureDisabled, t)) continue;
            list.push_back({structureCost(g, t), 1, static_cast<int>(t), 1});
        }
    }
    std::stable_sort(list.begin(), list.end(), [](const Segment& a, const Segment& b) {
        if (cheaper(a.cost, b.cost)) return true;
        if (cheaper(b.cost, a.cost)) return false;
        return segmentKey(a, 0) < segmentKey(b, 0);
    });

    // Where the search resumes: the first candidate that comes after the cursor.
    size_t seg = 0;
    int ordinal = 0;
    // Cheaper runs lie behind the cursor, and a dearer one starts at ordinal 0. At equal cost the
    // key decides: after a hit on row 1, ordinal 1, a run of row 1 with limit 3 resumes at ordinal
    // 2, while with limit 2 it is skipped.
    for (; seg < list.size(); ++seg) {
        const Segment& c = list[seg];
        if (cheaper(c.cost, sc.CripplingCursorCost)) continue;
        if (cheaper(sc.CripplingCursorCost, c.cost)) break;
        if (segmentKey(c, c.limit - 1) <= sc.CripplingCursorKey) continue;
        ordinal = segmentKey(c, 0) > sc.CripplingCursorKey
                      ? 0
                      : static_cast<int>(sc.CripplingCursorKey - segmentKey(c, 0) + 1);
        break;
    }

    int k = points;
    while (k > 0) {
        // Next live candidate from (seg, ordinal); one wrap to the front when the end is hit.
        bool found = false;
        // The second pass covers the whole list from the front, so failing twice proves that no
        // target is left. Three units of 2 HP, alone in the list and given four points, are hit in
        // the order 0, 1, 2, 0, and the fourth point destroys unit 0.
        for (int pass = 0; pass < 2 && !found; ++pass) {
            for (; seg < list.size(); ++seg, ordinal = 0) {
                const Segment& c = list[seg];
                if (c.kind == 0) {
                    std::vector<int>& next = sc.CripplingNextLiveAR[static_cast<size_t>(c.row)];
                    if (ordinal >= c.limit) continue;
                    const int o = findLive(next, ordinal);
                    if (o < c.limit) {
                        ordinal = o;
                        found = true;
                        break;
                    }
                } else if (sc.FleetStructureHPAR[static_cast<size_t>(c.row)] > 0) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                seg = 0;
                ordinal = 0;
            }
        }
        if (!found) return k;

        const Segment& c = list[seg];
        const size_t row = static_cast<size_t>(c.row);
        bool destroyed = false;
        bool disabledNow = false;
        if (c.kind == 1) {
            destroyed = --sc.FleetStructureHPAR[row] <= 0;
            if (sc.CripplingApplying && !destroyed && structuresDisable) {
                slotAt(structureDisabled, row) = 1;
                // Raised to at least two, while a higher count already set is kept: 0 becomes 2
                // and 3 stays 3.
                int& skip = slotAt(sc.CombatDefenderStructureSkipVolleyAR, row);
                skip = std::max(2, skip);
                disabledNow = true;
            }
        } else {
            int& entry = table[row][static_cast<size_t>(ordinal)];
            --entry;
            --sc.FleetHPAR[row];
            destroyed = entry <= 0;
            if (destroyed) {
                sc.CripplingNextLiveAR[row][static_cast<size_t>(ordinal)] = ordinal + 1;
            } else if (sc.CripplingApplying) {
                slotAt(disabled, row) = 1;
                int& skip = slotAt(shipSkip(sc, side), row);
                skip = std::max(2, skip);
                disabledNow = true;
            }
        }
        scr_CombatReplayRecordDamage(g, side, c.kind, c.row, c.kind == 0 ? ordinal : 0, destroyed,
                                     disabledNow);
        // The cursor stays in the shared state, so the next critical shot of the volley goes on
        // after this target.
        sc.CripplingCursorCost = c.cost;
        sc.CripplingCursorKey = segmentKey(c, ordinal);
        --k;
        if (c.kind == 0) {
            ++ordinal;
        } else {
            ++seg;
            ordinal = 0;
        }
    }
    return 0;
}

// The shot lists are picked by firingSide but the target side by CombatReplayDamageSide, so the
// caller has to keep the two consistent. Once shots are listed, their own hits are used and
// totalHits is ignored. Points that find no target are dropped.
Resumable<int> scr_ApplyCombatVolleyDamage(Game& g, int totalHits, int firingSide) {
    obj_SimulationController& sc = g.SimulationController;
    const int f = firingSide == 0 ? 0 : 1;
    const int shots = sc.CombatRoundShotCountAR[static_cast<size_t>(f)];
    if (shots <= 0) {
        co_await scr_ApplyFleetDamage(g, totalHits);
        co_return 0;
    }
    sc.CripplingCursorCost = -1;
    sc.CripplingCursorKey = -1;
    sc.CripplingStateActive = false;
    // Ordinary damage dealt in two parts lands exactly as dealt at once (the cheapest pool is
    // emptied point by point either way), so runs of ordinary shots are dealt together.
    int ordinary = 0;
    for (int i = 0; i < shots; ++i) {
        co_await scr_ServerWorkBudget(g);
        const size_t k = static_cast<size_t>(i);
        const int pts = std::max(0, sc.CombatRoundShotHitsAR[f][k]);
        if (!sc.CombatRoundShotCriticalAR[f][k]) {
            ordinary += pts;
            continue;
        }
        // A critical shot must meet the pools as the earlier shots left them. Shots of 2 and 1
        // ordinary, 3 critical and 1 ordinary deal 3, then 3 crippling, then 1.
        if (ordinary > 0) {
            co_await scr_ApplyFleetDamage(g, ordinary);
            ordinary = 0;
        }
        const int replayIndex = sc.CombatRoundShotReplayIndexAR[f][k];
        if (replayIndex >= 0 && replayIndex < sc.CombatReplayShotCount &&
            static_cast<size_t>(replayIndex) < sc.CombatReplayShotCripplingAR.size())
            sc.CombatReplayShotCripplingAR[static_cast<size_t>(replayIndex)] = true;
        // Survivors are disabled only while this flag is up; without it the same call merely
        // removes HP. The call can't suspend, so the flag is never left raised across a budget
        // await.
        sc.CripplingApplying = true;
        scr_ApplyCripplingDamage(g, pts);
        sc.CripplingApplying = false;
    }
    if (ordinary > 0) co_await scr_ApplyFleetDamage(g, ordinary);
    co_return 0;
}
