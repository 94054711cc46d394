// One battle at a star fought to its end: set-up, the first-strike round, ordinary rounds of
// simultaneous volleys, the end with structure losses, Shipyard capture and race-2 salvage, and
// the battle's replay text (volley summary and combat replay section).
#pragma once
#include <string>
#include <vector>

#include "core/resumable.h"

struct Game;

inline constexpr int kCombatRoundCap = 1000;
inline constexpr int kSalvageRaceID = 2;

// BattleState: fields of obj_SimulationController, rewritten by every battle. Ship arrays are
// indexed by ship row, structure arrays by structure row; flags are 0 or 1.
struct BattleState {
    std::vector<int> CombatAttackerFleetStartAR, CombatDefenderFleetStartAR;
    std::vector<int> CombatAttackerUnitHPAR, CombatDefenderUnitHPAR;
    std::vector<int> CombatAttackerFleetHPAR, CombatDefenderFleetHPAR;
    std::vector<int> CombatAttackerAttackAR;
    std::vector<int> CombatDefenderDefenseAR;
    std::vector<int> CombatAttackerCARDAR, CombatDefenderCARDAR;
    std::vector<int> CombatAttackerRevealedAR, CombatDefenderRevealedAR;
    std::vector<int> CombatAttackerDisabledAR, CombatDefenderDisabledAR;
    std::vector<int> CombatAttackerSkipVolleyAR, CombatDefenderSkipVolleyAR;
    std::vector<int> CombatAttackerSkipThisRoundAR{0}, CombatDefenderSkipThisRoundAR{0};
    std::vector<int> CombatRoundAttackerStartAR, CombatRoundDefenderStartAR;
    std::vector<int> CombatAttackerFleetLeftAR, CombatDefenderFleetLeftAR;

    std::vector<int> CombatDefenderStructureStartAR;
    std::vector<int> CombatDefenderStructureHPAR;
    std::vector<int> CombatDefenderStructureRevealedAR;
    std::vector<int> CombatDefenderStructureDisabledAR;
    std::vector<int> CombatDefenderStructureSkipVolleyAR;
    std::vector<int> CombatDefenderStructureSkipThisRoundAR{0};
    std::vector<int> CombatDefenderStructureLeftAR;

    int CombatRoundCount = 0;
    int CombatDefenderDamage = 0;  // hits of the current ordinary round against the defender
    int CombatAttackerDamage = 0;  // and against the attacker
    bool CombatFirstStrikeOccurred = false;
    int CombatFirstStrikeDamageToDefender = 0;
    int CombatFirstStrikeDamageToAttacker = 0;
    int CombatAttackerSurvivors = 0;
    int CombatDefenderSurvivors = 0;  // ships plus standing structures with hit points

    // Decided by the battle's set-up for an interdimensional attack; cleared by every battle.
    bool CombatInterdimensionalHasValidTarget = false;
    bool CombatInterdimensionalDefenderFirstStrike = false;
};

// Fights the battle at the star (index) between the attacking player, whose fleet the caller
// put in CombatIncomingAR, and the star's owner. Returns the attacker's survivors; the outcome
// stays in BattleState and the replay text in CombatReplayText. Writes to the world only the
// star's structures with hit points and the scrap owed to a race-2 winner.
Resumable<int> scr_ResolveFleetCombat(Game& g, int star, int attackerId);
