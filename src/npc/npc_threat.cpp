// NPC threat evaluation: power per star and the reach of seen enemy fleets.
#include "npc/npc_threat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game.h"

namespace {

// The evaluation fields, sized to the view's stars.
void sizeEvaluation(obj_SimulationController& c) {
    const size_t n = static_cast<size_t>(c.NPCStarCount);
    c.NPCAttackPowerAR.resize(n);
    c.NPCDefensePowerAR.resize(n);
    c.NPCFriendlyDefenseAR.resize(n);
    c.NPCFrontierAR.resize(n);
    c.NPCIncomingAttackAR.resize(n);
    c.NPCPossibleIncomingAttackAR.resize(n);
    c.NPCRequiredDefenseAR.resize(n);
    c.NPCDefenseGapAR.resize(n);
}

void clearReach(obj_SimulationController& c) {
    std::fill(c.NPCIncomingAttackAR.begin(), c.NPCIncomingAttackAR.end(), 0.0);
    std::fill(c.NPCPossibleIncomingAttackAR.begin(), c.NPCPossibleIncomingAttackAR.end(), 0.0);
    std::fill(c.NPCRequiredDefenseAR.begin(), c.NPCRequiredDefenseAR.end(), 0.0);
    std::fill(c.NPCDefenseGapAR.begin(), c.NPCDefenseGapAR.end(), 0.0);
}

bool treatedAsOwn(const obj_SimulationController& c, int s) {
    return c.NPCProjectedCapturedAR[s] || s == c.NPCTrialCaptureStar;
}

// A star whose seen enemy fleet a crawl follows, unless the star counts as the seat's.
bool holdsEnemyFleet(const obj_SimulationController& c, int s) {
    const int unitOwner = c.NPCUnitOwnerAR[s];
    return c.NPCIntelAR[s] && unitOwner > 0 && unitOwner != c.NPCPlayerID;
}

// One breadth-first search of an enemy fleet from `source`; mode 0 steps only onto seen
// stars. Leaves the distances in NPCDistanceAR and the stars reached in NPCQueueAR[0, return).
// `checked`, when given, gets a bit for every star whose stop test ran.
int reachSearch(obj_SimulationController& c, int source, int reach, bool seenOnly,
                uint64_t* checked) {
    const int P = c.NPCPlayerID;
    const int sourceRace = c.NPCObservedRaceAR[source];
    int head = 0, tail = 0;
    c.NPCDistanceAR[source] = 0;
    c.NPCQueueAR[tail++] = source;
    while (head < tail) {
        const int at = c.NPCQueueAR[head++];
        const int d = c.NPCDistanceAR[at];
        if (d >= reach) continue;
        if (at != source && c.NPCIntelAR[at]) {
            if (checked) checked[at >> 6] |= uint64_t(1) << (at & 63);
            // A seen owned star stops the fleet when it is (as good as) the seat's, or held
            // by a race other than the source star's owner's.
            const int owner = treatedAsOwn(c, at) ? P : c.NPCOwnerAR[at];
            if (owner > 0 && (owner == P || c.NPCObservedRaceAR[at] != sourceRace)) continue;
        }
        for (int o : c.NPCLinksAR[at]) {
            if (c.NPCDistanceAR[o] >= 0 || !c.NPCKnownAR[o]) continue;
            if (seenOnly && !c.NPCIntelAR[o]) continue;
            c.NPCDistanceAR[o] = d + 1;
            c.NPCQueueAR[tail++] = o;
        }
    }
    return tail;
}

// Where one fleet's searches put their attack: the own stars reached, in search order.
struct FleetReach {
    std::vector<int>* seenStar = nullptr;
    std::vector<double>* seenAttack = nullptr;
    std::vector<int>* anyStar = nullptr;
    std::vector<double>* anyAttack = nullptr;
    uint64_t* checked = nullptr;
};

// Both searches of the fleet at `source`, their attack added to the seat's stars they reach
// and, when `kept` has lists, also recorded there.
void followFleet(obj_SimulationController& c, int source, const FleetReach& kept) {
    const int P = c.NPCPlayerID;
    // attackWithin[d]: the fleet's attack power of the ship types that move d hops or more.
    std::array<double, kNPCMaxThreatReach + 1> attackWithin{};
    int reach = 0;
    for (int t = 0; t < c.NPCShipTypeCount; ++t) {
        const double count = c.NPCShipCountAR(source, t);
        if (count <= 0) continue;
        const int movement = c.NPCMovementAR(source, t);
        reach = std::max(reach, std::min(kNPCMaxThreatReach, movement));
        const double attack = count * c.NPCCARDStatAR(source, t) * c.NPCAttackStatAR(source, t);
        for (int d = 0; d <= std::min(kNPCMaxThreatReach, movement); ++d) attackWithin[d] += attack;
    }
    for (const bool seenOnly : {true, false}) {
        const int reached = reachSearch(c, source, reach, seenOnly, kept.checked);
        std::vector<double>& into =
            seenOnly ? c.NPCIncomingAttackAR : c.NPCPossibleIncomingAttackAR;
        std::vector<int>* keptStar = seenOnly ? kept.seenStar : kept.anyStar;
        std::vector<double>* keptAttack = seenOnly ? kept.seenAttack : kept.anyAttack;
        for (int i = 0; i < reached; ++i) {
            const int s = c.NPCQueueAR[i];
            if (c.NPCOwnerAR[s] == P) {
                const double attack = attackWithin[c.NPCDistanceAR[s]];
                into[s] += attack;
                if (keptStar) {
                    keptStar->push_back(s);
                    keptAttack->push_back(attack);
                }
            }
            c.NPCDistanceAR[s] = -1;  // ready for the next search
        }
    }
}

using ReachMemo = obj_SimulationController::NPCReachMemo;

// The first crawl of a stretch: the fleets to follow and the seat's stars, which stay as they
// are until the stretch ends, and no entry up to date yet.
void primeMemo(obj_SimulationController& c, ReachMemo& m) {
    const int stars = c.NPCStarCount;
    m.words = (stars + 63) / 64;
    m.trial = c.NPCTrialCaptureStar;
    m.projected.assign(c.NPCProjectedCapturedAR.begin(), c.NPCProjectedCapturedAR.begin() + stars);
    m.sources.clear();
    m.ownStars.clear();
    for (int s = 0; s < stars; ++s) {
        if (holdsEnemyFleet(c, s)) m.sources.push_back(s);
        if (c.NPCOwnerAR[s] == c.NPCPlayerID) m.ownStars.push_back(s);
    }
    const size_t n = m.sources.size();
    m.valid.assign(n, 0);
    m.checked.assign(n * size_t(m.words), 0);
    m.seenStar.resize(n);
    m.seenAttack.resize(n);
    m.anyStar.resize(n);
    m.anyAttack.resize(n);
    m.primed = true;
}

// Marks stale every entry whose searches tested a star that changed sides since the last
// crawl, or whose own star did. Only the trial star and projected captures change sides.
void refreshMemo(obj_SimulationController& c, ReachMemo& m) {
    const size_t stars = m.projected.size();
    const char* now = c.NPCProjectedCapturedAR.data();
    const auto treated = [](const char* projected, int trial, int s) {
        return projected[s] != 0 || s == trial;
    };
    m.changed.clear();
    const int trial = c.NPCTrialCaptureStar;
    if (std::memcmp(now, m.projected.data(), stars) != 0) {
        for (size_t s = 0; s < stars; ++s)
            if (treated(now, trial, int(s)) != treated(m.projected.data(), m.trial, int(s)))
                m.changed.push_back(int(s));
        std::memcpy(m.projected.data(), now, stars);
    } else if (trial != m.trial) {
        for (const int s : {m.trial, trial})
            if (s >= 0 && size_t(s) < stars && !now[s]) m.changed.push_back(s);
    }
    m.trial = trial;
    for (size_t i = 0; i < m.sources.size(); ++i) {
        if (!m.valid[i]) continue;
        const uint64_t* bits = &m.checked[i * size_t(m.words)];
        for (int s : m.changed)
            if (s == m.sources[i] || (bits[s >> 6] >> (s & 63)) & 1) {
                m.valid[i] = 0;
                break;
            }
    }
}

// The required defence and the gap of one of the seat's stars, from its possible incoming
// attack.
void settleStar(const Game& g, obj_SimulationController& c, int s) {
    const obj_WorldState& w = g.WorldState;
    const int race = c.NPCRaceIndex;
    double multiplier = 1;
    if (race >= 0)
        multiplier = s == c.NPCHomeStar ? w.RaceNPCHomeDefenseMultiplierAR[race]
                                        : w.RaceNPCOtherDefenseMultiplierAR[race];
    c.NPCRequiredDefenseAR[s] = 1.5 * multiplier * c.NPCPossibleIncomingAttackAR[s];
    c.NPCDefenseGapAR[s] = npcDefenseGap(c.NPCRequiredDefenseAR[s], c.NPCFriendlyDefenseAR[s]);
}

}  // namespace

bool npcReachMemoBegin(Game& g) {
    ReachMemo& m = g.SimulationController.NPCReachMemoState;
    if (m.active) return false;
    m.active = m.allowed;
    m.primed = false;
    return m.active;
}

void npcReachMemoEnd(Game& g) {
    ReachMemo& m = g.SimulationController.NPCReachMemoState;
    m.active = false;
    m.primed = false;
}

double npcDefenseGap(double required, double friendly) {
    return std::max(0.0, required - friendly);
}

Resumable<bool> scr_NPCCrawlPower(Game& g) {
    obj_SimulationController& c = g.SimulationController;
    if (!c.NPCSnapshotReady) co_return false;
    const int P = c.NPCPlayerID;
    const int types = c.NPCShipTypeCount;
    sizeEvaluation(c);
    clearReach(c);
    for (int s = 0; s < c.NPCStarCount; ++s) {
        co_await scr_ServerWorkBudget(g);
        c.NPCAttackPowerAR[s] = -1;
        c.NPCDefensePowerAR[s] = -1;
        c.NPCFriendlyDefenseAR[s] = 0;
        c.NPCFrontierAR[s] = false;
        if (!c.NPCIntelAR[s]) continue;
        double attack = 0, shipDefense = 0;
        for (int t = 0; t < types; ++t) {
            const double count = c.NPCShipCountAR(s, t);
            if (count <= 0) continue;
            attack += count * c.NPCCARDStatAR(s, t) * c.NPCAttackStatAR(s, t);
            shipDefense += count * c.NPCCARDStatAR(s, t) * c.NPCDefenseStatAR(s, t);
        }
        const double structures = c.NPCStructureDefenseAR[s];
        c.NPCAttackPowerAR[s] = attack;
        c.NPCDefensePowerAR[s] = structures + shipDefense;
        const bool own = c.NPCOwnerAR[s] == P;
        c.NPCFriendlyDefenseAR[s] =
            (own ? structures : 0.0) + (c.NPCUnitOwnerAR[s] == P ? shipDefense : 0.0);
        if (own)
            for (int o : c.NPCLinksAR[s])
                if (!c.NPCIntelAR[o]) c.NPCFrontierAR[s] = true;
    }
    co_return true;
}

Resumable<bool> scr_NPCCrawlReachability(Game& g) {
    obj_SimulationController& c = g.SimulationController;
    if (!c.NPCSnapshotReady) co_return false;
    const int P = c.NPCPlayerID;
    const int stars = c.NPCStarCount;
    sizeEvaluation(c);
    clearReach(c);
    std::fill(c.NPCDistanceAR.begin(), c.NPCDistanceAR.end(), -1);

    ReachMemo& m = c.NPCReachMemoState;
    if (!m.active) {
        for (int source = 0; source < stars; ++source) {
            co_await scr_ServerWorkBudget(g);
            if (holdsEnemyFleet(c, source) && !treatedAsOwn(c, source))
                followFleet(c, source, FleetReach{});
        }
        for (int s = 0; s < stars; ++s) {
            co_await scr_ServerWorkBudget(g);
            if (c.NPCOwnerAR[s] == P) settleStar(g, c, s);
        }
        co_return true;
    }

    if (m.primed)
        refreshMemo(c, m);
    else
        primeMemo(c, m);
    // The fleets in star order, as a fresh crawl follows them, so the totals match exactly.
    for (size_t i = 0; i < m.sources.size(); ++i) {
        co_await scr_ServerWorkBudget(g);
        const int source = m.sources[i];
        if (!m.valid[i]) {
            m.valid[i] = 1;
            m.seenStar[i].clear();
            m.seenAttack[i].clear();
            m.anyStar[i].clear();
            m.anyAttack[i].clear();
            uint64_t* checked = &m.checked[i * size_t(m.words)];
            std::fill(checked, checked + m.words, uint64_t(0));
            if (!treatedAsOwn(c, source))
                followFleet(
                    c, source,
                    {&m.seenStar[i], &m.seenAttack[i], &m.anyStar[i], &m.anyAttack[i], checked});
            continue;
        }
        for (size_t k = 0; k < m.seenStar[i].size(); ++k)
            c.NPCIncomingAttackAR[size_t(m.seenStar[i][k])] += m.seenAttack[i][k];
        for (size_t k = 0; k < m.anyStar[i].size(); ++k)
            c.NPCPossibleIncomingAttackAR[size_t(m.anyStar[i][k])] += m.anyAttack[i][k];
    }
    for (const int s : m.ownStars) {
        co_await scr_ServerWorkBudget(g);
        settleStar(g, c, s);
    }
    co_return true;
}
