// NPC combat intel test world: two NPC seats and a human on four stars with the records set
// up, the battle outcomes to record, and helpers to take a record apart and put it back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game.h"
#include "npc/npc_combat_intel.h"
#include "sim/npc_combat_intel_record.h"
#include "test_support.h"

namespace intel_world {

constexpr int DR1 = 1, FR1 = 2, CS1 = 3;  // ship rows
constexpr int WP = 1, BS = 6;             // structure rows
constexpr int kStructureFirst =
    NPCCombatIntelField::FirstShip + NPCCombatIntelField::PerShip * kShipTypeCount;

inline int shipField(int row, int k) {
    return NPCCombatIntelField::FirstShip + NPCCombatIntelField::PerShip * row + k;
}
inline int structureField(int row, int k) {
    return kStructureFirst + NPCCombatIntelField::PerStructure * row + k;
}

inline std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t bar = text.find('|', at);
        out.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) return out;
        at = bar + 1;
    }
}

inline std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "|" : "") + parts[i];
    return out;
}

struct IntelRecordFixture : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& c = g.SimulationController;
    // Seats: 1 and 2 NPCs (races 1 and 7), 3 a human (race 4).
    const int npcA = 1, npcB = 2, human = 3;

    void SetUp() override {
        worldStateCreate(g);
        worldSetStarCount(w, 4);
        w.TurnNumber = 4;
        w.HumanCustomEnabled = true;
        const int races[] = {1, 7, 4};
        const int kinds[] = {0, 0, 1};
        for (int p = 0; p < 3; ++p) {
            w.PlayerRaceIDAR[p] = races[p];
            g.ServerController.PlayerIdentityKindAR[p] = kinds[p];
        }
        w.PlayerCount = 3;
        scr_NPCCombatIntelInit(g).run();
    }
    NPCCombatIntelBattle battle(int attackerLeftRow = -1, int attackerLeft = 0,
                                int defenderLeftRow = -1, int defenderLeft = 0) {
        NPCCombatIntelBattle b;
        b.attackerShipsLeft.assign(kShipTypeCount, 0);
        b.defenderShipsLeft.assign(kShipTypeCount, 0);
        b.structureLeft.assign(kStructureTypeCount, false);
        b.structureHP.assign(kStructureTypeCount, 0);
        if (attackerLeftRow >= 0) b.attackerShipsLeft[attackerLeftRow] = attackerLeft;
        if (defenderLeftRow >= 0) b.defenderShipsLeft[defenderLeftRow] = defenderLeft;
        b.attackerSurvivors = attackerLeft;
        return b;
    }
    const std::string& stored(int player, int star) {
        return w.NPCCombatIntelTextAR(player - 1, star);
    }
    // The decoded numbers of a stored record, checked against round 4.
    std::vector<int64_t> decoded(int player, int star) {
        EXPECT_TRUE(scr_NPCCombatIntelValidate(g, stored(player, star), 3, 4, 4));
        return c.NPCCombatIntelDecodedAR;
    }
    // A valid record to mutate: NPC A attacked NPC B at star id 1 and lost.
    std::string sample() {
        NPCCombatIntelBattle b = battle(-1, 0, DR1, 2);
        b.structureLeft[BS] = true;
        b.structureHP[BS] = 3;
        EXPECT_TRUE(npcCombatIntelRecordBattle(g, 0, npcA, npcB, 4, 1, b));
        return stored(npcA, 0);
    }
};

}  // namespace intel_world
