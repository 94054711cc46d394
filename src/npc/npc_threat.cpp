// NPC threat evaluation: power per star and the reach of seen enemy fleets.
#include "npc/npc_threat.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

using ReachMemo = obj_SimulationController::NPCReachMemo;

// Marks stale every cached source whose searches tested a star that changed sides since the
// last crawl (or that is such a star itself); the first crawl of a plan marks all stale.
void refreshMemo(obj_SimulationController& c, ReachMemo& m) {
    const size_t stars = static_cast<size_t>(c.NPCStarCount);
    if (!m.primed || m.treated.size() != stars) {
        m.words = static_cast<int>((stars + 63) / 64);
        m.treated.assign(stars, 0);
        m.valid.assign(stars, 0);
        m.eligible.assign(stars, 0);
        m.checked.assign(stars * size_t(m.words), 0);
        m.seenStar.resize(stars);
        m.seenAttack.resize(stars);
        m.anyStar.resize(stars);
        m.anyAttack.resize(stars);
        for (size_t s = 0; s < stars; ++s) m.treated[s] = treatedAsOwn(c, int(s));
        m.primed = true;
        return;
    }
    m.changed.clear();
    for (size_t s = 0; s < stars; ++s) {
        const char now = treatedAsOwn(c, int(s));
        if (now == m.treated[s]) continue;
        m.treated[s] = now;
        m.changed.push_back(int(s));
    }
    if (m.changed.empty()) return;
    for (size_t source = 0; source < stars; ++source) {
        if (!m.valid[source]) continue;
        const uint64_t* bits = &m.checked[source * size_t(m.words)];
        for (int s : m.changed)
            if (size_t(s) == source || (bits[s >> 6] >> (s & 63)) & 1) {
                m.valid[source] = 0;
                break;
            }
    }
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
    const obj_WorldState& w = g.WorldState;
    const int P = c.NPCPlayerID;
    const int stars = c.NPCStarCount;
    const int types = c.NPCShipTypeCount;
    sizeEvaluation(c);
    clearReach(c);
    std::fill(c.NPCDistanceAR.begin(), c.NPCDistanceAR.end(), -1);

    ReachMemo& m = c.NPCReachMemoState;
    const bool memo = m.active;
    if (memo) refreshMemo(c, m);

    // attackWithin[d]: the source's attack power of the ship types that move d hops or more.
    std::array<double, kNPCMaxThreatReach + 1> attackWithin{};
    for (int source = 0; source < stars; ++source) {
        const size_t at = static_cast<size_t>(source);
        // Most stars hold no enemy fleet to follow: nothing to do, not even a budget test.
        if (memo && m.valid[at] && !m.eligible[at]) continue;
        co_await scr_ServerWorkBudget(g);
        if (memo && m.valid[at]) {
            // Summed in the order a fresh search would add them, so the totals match exactly.
            for (size_t i = 0; i < m.seenStar[at].size(); ++i)
                c.NPCIncomingAttackAR[size_t(m.seenStar[at][i])] += m.seenAttack[at][i];
            for (size_t i = 0; i < m.anyStar[at].size(); ++i)
                c.NPCPossibleIncomingAttackAR[size_t(m.anyStar[at][i])] += m.anyAttack[at][i];
            continue;
        }
        const int unitOwner = c.NPCUnitOwnerAR[source];
        const bool eligible =
            c.NPCIntelAR[source] && !treatedAsOwn(c, source) && unitOwner > 0 && unitOwner != P;
        uint64_t* checked = nullptr;
        if (memo) {
            m.valid[at] = 1;
            m.eligible[at] = eligible;
            m.seenStar[at].clear();
            m.seenAttack[at].clear();
            m.anyStar[at].clear();
            m.anyAttack[at].clear();
            checked = &m.checked[at * size_t(m.words)];
            std::fill(checked, checked + m.words, uint64_t(0));
        }
        if (!eligible) continue;
        attackWithin.fill(0.0);
        int reach = 0;
        for (int t = 0; t < types; ++t) {
            const double count = c.NPCShipCountAR(source, t);
            if (count <= 0) continue;
            const int movement = c.NPCMovementAR(source, t);
            reach = std::max(reach, std::min(kNPCMaxThreatReach, movement));
            const double attack = count * c.NPCCARDStatAR(source, t) * c.NPCAttackStatAR(source, t);
            for (int d = 0; d <= std::min(kNPCMaxThreatReach, movement); ++d)
                attackWithin[d] += attack;
        }
        for (const bool seenOnly : {true, false}) {
            const int reached = reachSearch(c, source, reach, seenOnly, checked);
            std::vector<double>& into =
                seenOnly ? c.NPCIncomingAttackAR : c.NPCPossibleIncomingAttackAR;
            std::vector<int>* keptStar = memo ? &(seenOnly ? m.seenStar : m.anyStar)[at] : nullptr;
            std::vector<double>* keptAttack =
                memo ? &(seenOnly ? m.seenAttack : m.anyAttack)[at] : nullptr;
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

    const int race = c.NPCRaceIndex;
    for (int s = 0; s < stars; ++s) {
        co_await scr_ServerWorkBudget(g);
        if (c.NPCOwnerAR[s] != P) continue;
        double multiplier = 1;
        if (race >= 0)
            multiplier = s == c.NPCHomeStar ? w.RaceNPCHomeDefenseMultiplierAR[race]
                                            : w.RaceNPCOtherDefenseMultiplierAR[race];
        c.NPCRequiredDefenseAR[s] = 1.5 * multiplier * c.NPCPossibleIncomingAttackAR[s];
        c.NPCDefenseGapAR[s] = npcDefenseGap(c.NPCRequiredDefenseAR[s], c.NPCFriendlyDefenseAR[s]);
    }
    co_return true;
}
