#include "sim/concealment.h"

#include <gtest/gtest.h>

#include "battle_world.h"

namespace {

using namespace rows;

TEST(ConcealmentMask, ByRaceEraAndStructure) {
    struct Case {
        int race, era, kind, row, mask;
    };
    const Case cases[] = {
        // Races 10 and 12 cloak ship types of era 3 and up; race 16 of era 2 and up.
        {10, 1, kEntityShipType, DR2, 0},
        {10, 1, kEntityShipType, DR3, 7},
        {12, 1, kEntityShipType, DR2, 0},
        {12, 5, kEntityShipType, DR3, 7},
        {16, 1, kEntityShipType, SC1, 0},
        {16, 1, kEntityShipType, SC2, 7},
        // Low profile: races 17 and 21 hide every ship type from the map only.
        {17, 1, kEntityShipType, SC1, 1},
        {17, 5, kEntityShipType, BAT, 1},
        {21, 3, kEntityShipType, DR3, 1},
        {1, 5, kEntityShipType, BAT, 0},
        // Structures follow the owner's era.
        {17, 3, kEntityStructure, DP, 0},
        {17, 4, kEntityStructure, DP, 1},
        {16, 3, kEntityStructure, DP, 0},
        {16, 4, kEntityStructure, SB, 7},
        {21, 5, kEntityStructure, DP, 0},
        {1, 1, kEntityStructure, AB, 7},
    };
    for (const Case& c : cases) {
        BattleWorld one;
        const int p = one.addPlayer(c.race, c.era);
        EXPECT_EQ(scr_EntityConcealmentMask(one.g, c.kind, c.row, p, 0), c.mask)
            << "race " << c.race << " era " << c.era << " kind " << c.kind << " row " << c.row;
        // The caller's purpose never changes the answer.
        EXPECT_EQ(scr_EntityConcealmentMask(one.g, c.kind, c.row, p, 2), c.mask);
    }
}

TEST(ConcealmentMask, OwnerRulesNeedAPlayerOwner) {
    BattleWorld bw;
    bw.addPlayer(10, 5);
    // No owner, or an id beyond the player count: only the table's own flags count.
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityShipType, DR3, 0, 0), 0);
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityShipType, DR3, 2, 0), 0);
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityStructure, AB, 0, 0), 7);
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityShipType, -1, 1, 0), 0);
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityShipType, 22, 1, 0), 0);
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityStructure, 9, 1, 0), 0);
}

TEST(ConcealmentMask, InterdimensionalAttackConcealsTheAttackerOnlyDuringTheBattle) {
    BattleWorld bw;
    const int veil = bw.addPlayer(13);
    const int other = bw.addPlayer(1);
    const int shy = bw.addPlayer(10);
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityShipType, FR1, veil, 2), 0);

    bw.sc.CombatInterdimensionalAttack = true;
    bw.sc.CombatInterdimensionalOwner = veil;
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityShipType, FR1, veil, 2), 6);
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityShipType, FR1, other, 2), 0);
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityStructure, DP, veil, 2), 0);
    // The largest applicable value wins.
    bw.sc.CombatInterdimensionalOwner = shy;
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityShipType, DR3, shy, 2), 7);
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityShipType, DR2, shy, 2), 6);

    // The owner field alone is no context: an ordinary attacker's ships stay as they are.
    bw.sc.CombatInterdimensionalAttack = false;
    bw.sc.CombatInterdimensionalOwner = veil;
    EXPECT_EQ(scr_EntityConcealmentMask(bw.g, kEntityShipType, FR1, veil, 2), 0);
}

TEST(Detection, ByEraRaceScoutingAndMask) {
    struct Case {
        int observerEra, observerRace;
        bool scouts;
        int targetEra, mask, channel;
        bool bypass, detected;
    };
    const Case cases[] = {
        {3, 5, true, 3, 7, kConcealCombat, false, true},   // race 5 needs only the target era
        {3, 1, true, 3, 7, kConcealCombat, false, false},  // others need one era more
        {4, 1, true, 3, 7, kConcealCombat, false, true},
        {2, 5, true, 3, 7, kConcealCombat, false, false},
        {5, 1, false, 3, 7, kConcealCombat, false, false},  // non-scouts never see through
        {1, 1, false, 5, 1, kConcealCombat, false, true},   // low profile is not combat cover
        {1, 1, false, 5, 0, kConcealMap, false, true},
        {1, 1, false, 5, 0, kConcealCombat, false, true},
        {1, 1, false, 5, 6, kConcealMap, false, true},  // combat-only cover hides nothing on maps
        {1, 1, false, 1, 1, kConcealMap, false, false},
        {5, 5, true, 1, 7, kConcealCombat, true, false},  // bypass: concealed stays hidden
        {1, 1, false, 1, 1, kConcealCombat, true, true},  // bypass needs cover on the channel
    };
    for (const Case& c : cases)
        EXPECT_EQ(scr_EntityIsDetected(c.observerEra, c.observerRace, c.scouts, c.targetEra, c.mask,
                                       c.channel, c.bypass),
                  c.detected)
            << "observer era " << c.observerEra << " race " << c.observerRace << " mask " << c.mask
            << " channel " << c.channel;
}

}  // namespace
