/*
 * Plans the open NPC seats one at a time from a shared round intel capture and stamps each success
 * with the turn number. For each such seat it builds that seat's view in the shared
 * SimulationController, runs the power and reach crawls, copies their results out, plans, and then
 * writes the audit. A later call skips seats already stamped for the turn, so a round can be
 * planned over several calls.
 */
#include "npc/npc_round_driver.h"

#include <algorithm>
#include <string>

#include "game.h"
#include "npc/npc_audit.h"
#include "npc/npc_perception.h"
#include "npc/npc_planner.h"
#include "npc/npc_threat.h"
#include "sim/intel.h"

namespace {

// Takes a seat index from 0, while the perception and planner calls take p + 1.
bool npcSeat(const obj_ServerController& sc, int p) {
    return sc.PlayerIdentityKindAR[size_t(p)] <= 0;
}

int seatCount(const Game& g) {
    return std::clamp(g.WorldState.PlayerCount, 0, kMaxHumanPlayers);
}

// The evaluation copies hold the campaign's seats and stars; a new shape starts them empty.
void sizeEvaluations(Game& g) {
    NPCPlans& n = g.ServerController;
    const int seats = seatCount(g);
    const int stars = std::max(0, g.WorldState.StarCount);
    // With an unchanged shape the old values stay, and a seat's row is only replaced when
    // copyEvaluation runs for it.
    if (n.NPCEvaluationOwnerAR.rows() == seats && n.NPCEvaluationOwnerAR.cols() == stars) return;
    n.NPCEvaluationOwnerAR.resize(seats, stars, -1);
    n.NPCEvaluationAttackAR.resize(seats, stars, 0);
    n.NPCEvaluationDefenseAR.resize(seats, stars, 0);
    n.NPCEvaluationRequiredDefenseAR.resize(seats, stars, 0);
}

void copyEvaluation(Game& g, int p) {
    const obj_SimulationController& c = g.SimulationController;
    NPCPlans& n = g.ServerController;
    n.NPCEvaluationTurnAR[size_t(p)] = c.NPCSnapshotTurn;
    // The view and the copies are sized from different star counts, so the smaller one bounds the
    // loop.
    const int stars = std::min(c.NPCStarCount, n.NPCEvaluationOwnerAR.cols());
    for (int s = 0; s < stars; ++s) {
        n.NPCEvaluationOwnerAR(p, s) = c.NPCOwnerAR[size_t(s)];
        n.NPCEvaluationAttackAR(p, s) = c.NPCAttackPowerAR[size_t(s)];
        n.NPCEvaluationDefenseAR(p, s) = c.NPCDefensePowerAR[size_t(s)];
        n.NPCEvaluationRequiredDefenseAR(p, s) = c.NPCRequiredDefenseAR[size_t(s)];
    }
}

}  // namespace

// Readiness is a comparison with the current turn, so advancing the turn makes every plan stale
// without a reset: a seat stamped 4 is open again in turn 5.
bool scr_NPCPlansReady(const Game& g) {
    const obj_ServerController& sc = g.ServerController;
    const int count = seatCount(g);
    for (int p = 0; p < count; ++p)
        if (npcSeat(sc, p) && sc.NPCPlanTurnAR[size_t(p)] != g.WorldState.TurnNumber) return false;
    return true;
}

Resumable<bool> scr_NPCPrepareRound(Game& g, int maxPlans, bool reuseCapture) {
    obj_ServerController& sc = g.ServerController;
    const obj_WorldState& w = g.WorldState;
    if (sc.NetworkMode != 1 || sc.SessionPhase != 1 || w.TurnNumber < 1) co_return false;
    sc.NPCAuditLastError.clear();
    // One capture per call, and none when nothing is left to plan: every plan of the call
    // reads it, never the live world.
    if (!scr_NPCPlansReady(g) && !reuseCapture) (void)co_await scr_CaptureRoundIntel(g);
    sizeEvaluations(g);

    const obj_SimulationController& c = g.SimulationController;
    const int count = seatCount(g);
    int processed = 0;
    for (int p = 0; p < count; ++p) {
        co_await scr_ServerWorkBudget(g);
        if (!npcSeat(sc, p)) continue;
        if (sc.NPCPlanTurnAR[size_t(p)] == w.TurnNumber) {
            // A name restored from a checkpoint is only kept when it is one this driver writes.
            std::string& name = sc.NPCPlanAuditNameAR[size_t(p)];
            if (!name.empty() && !npcAuditNameValid(name, p + 1)) name.clear();
            // Audit text left over from an earlier attempt is tried again here, without counting
            // towards maxPlans.
            if (!sc.NPCAuditPendingTextAR[size_t(p)].empty())
                (void)co_await scr_NPCWriteAudit(g, p);
            continue;
        }

        bool planned = false;
        std::string text;
        const bool perceived = co_await scr_NPCCapturePerception(g, p + 1);
        if (perceived) {
            // The plan's crawls go on from this first one.
            const NPCReachMemoScope reachMemo{g};
            (void)co_await scr_NPCCrawlPower(g);
            (void)co_await scr_NPCCrawlReachability(g);
            // Needs both crawls done: the first fills attack and defence power and zeroes the
            // required defence, which the second then works out.
            copyEvaluation(g, p);
            // Taken before planning, so that it shows the view as perceived.
            text = co_await scr_NPCSnapshotAudit(g);
            planned = co_await scr_NPCPhase2Plan(g, p + 1, c.NPCSnapshotTurn);
            const std::string orders = co_await scr_NPCOrdersAudit(g, planned);
            text += orders;
        }
        // A failed attempt leaves the stamp alone, so the next call tries the seat again; its
        // audit text is still stored below.
        if (planned) {
            sc.NPCPlanTurnAR[size_t(p)] = w.TurnNumber;
            sc.NPCPlanCreditsAR[size_t(p)] = c.RoundIntelCreditsAR[size_t(p)];
            sc.NPCPlanEraAR[size_t(p)] = c.RoundIntelEraAR[size_t(p)];
        }
        sc.NPCPlanAuditNameAR[size_t(p)].clear();
        sc.NPCAuditPendingTextAR[size_t(p)] = std::move(text);
        if (!sc.NPCAuditPendingTextAR[size_t(p)].empty()) (void)co_await scr_NPCWriteAudit(g, p);
        // Counts attempts, failed ones included.
        if (++processed >= maxPlans) break;
    }
    co_return scr_NPCPlansReady(g);
}
