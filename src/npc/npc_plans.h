// NPCPlans: each NPC seat's plan and evaluation, and the audit files written about them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/grid.h"
#include "sim/world_state.h"

// Per seat, slot = player id - 1.
struct NPCPlans {
    // The round of its last NPC evaluation, its plan's audit file name and the audit text
    // still to be written.
    std::vector<int> NPCEvaluationTurnAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<std::string> NPCPlanAuditNameAR = std::vector<std::string>(kMaxHumanPlayers);
    std::vector<std::string> NPCAuditPendingTextAR = std::vector<std::string>(kMaxHumanPlayers);
    // The round the plan was made for, and the credits and era it saw then.
    std::vector<int> NPCPlanTurnAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> NPCPlanCreditsAR = std::vector<int>(kMaxHumanPlayers, 0);
    std::vector<int> NPCPlanEraAR = std::vector<int>(kMaxHumanPlayers, 0);
    // The last NPC audit write's failure.
    std::string NPCAuditLastError;
    // CPU microseconds the NPC planning of the last published round took on the host's
    // thread (from its start to its end, so a sliced run counts the frames in between too).
    int64_t NPCRoundPlanningCpuUs = 0;
    // Seat x star index: the owner and powers of each seat's latest evaluation, for the
    // development map overlay. Sized by the round driver for the campaign's seats and stars.
    Grid<int> NPCEvaluationOwnerAR;
    Grid<double> NPCEvaluationAttackAR;
    Grid<double> NPCEvaluationDefenseAR;
    Grid<double> NPCEvaluationRequiredDefenseAR;
};
