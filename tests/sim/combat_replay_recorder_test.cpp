#include "sim/combat_replay_recorder.h"

#include <gtest/gtest.h>

#include <string>

#include "host/server_work.h"
#include "replay/combat_replay_format.h"
#include "sim/battle_world.h"

namespace {

struct RecorderFixture : ::testing::Test {
    BattleWorld bw;
    obj_SimulationController& sc = bw.sc;

    void shooter(int side, int kind, int type) {
        sc.CombatReplayShooterSide = side;
        sc.CombatReplayShooterKind = kind;
        sc.CombatReplayShooterType = type;
    }
    // The detail text written since the capture began, without "HX2;".
    std::string written() const { return sc.CombatReplayDetailText.substr(4); }
};

TEST_F(RecorderFixture, NothingIsRecordedWhileCaptureIsOff) {
    EXPECT_EQ(scr_CombatReplayRecordShot(bw.g, 3, 0, true), -1);
    EXPECT_EQ(scr_CombatReplayRecordDamage(bw.g, 1, 0, 2, 0, true), -1);
    EXPECT_EQ(sc.CombatReplayShotCount, 0);
    EXPECT_EQ(sc.CombatReplayDamageCountAR[1], 0);
    EXPECT_TRUE(sc.CombatReplayShotSideAR.empty());
}

TEST_F(RecorderFixture, FlushSharesEachSidesPointsAmongTheShotsAimedAtIt) {
    combatReplayBegin(sc);
    shooter(0, 0, 5);
    EXPECT_EQ(scr_CombatReplayRecordShot(bw.g, 2, 0, true), 0);
    EXPECT_EQ(scr_CombatReplayRecordShot(bw.g, 0, 1), 1);
    shooter(1, 0, 1);
    EXPECT_EQ(scr_CombatReplayRecordShot(bw.g, 1, 0), 2);
    shooter(0, 0, 5);
    EXPECT_EQ(scr_CombatReplayRecordShot(bw.g, 3, -4), 3);  // ordinal raised to 0
    sc.CombatReplayShotCripplingAR[0] = true;
    // Points on the defender, then on the attacker; the attacker's second is left over.
    EXPECT_EQ(scr_CombatReplayRecordDamage(bw.g, 1, 0, 1, 0, false, true), 0);
    EXPECT_EQ(scr_CombatReplayRecordDamage(bw.g, 1, 0, 1, 0, true), 1);
    EXPECT_EQ(scr_CombatReplayRecordDamage(bw.g, 1, 1, 2, 0, false), 2);
    EXPECT_EQ(scr_CombatReplayRecordDamage(bw.g, 0, 0, 0, 3, true), 0);
    EXPECT_EQ(scr_CombatReplayRecordDamage(bw.g, 0, 0, 0, 2, false), 1);
    EXPECT_TRUE(scr_CombatReplayFlushRound(bw.g, 2, 0).run());
    EXPECT_EQ(written(),
              "R|2|0;"
              "S|0|0|5|0|2|1|1;H|1|0|1|0|0;N|1|0|1|0;H|1|0|1|0|1;"
              "S|0|0|5|1|0|0|0;"  // no hits, no H
              "S|1|0|1|0|1|0|0;H|0|0|0|3|1;"
              "S|0|0|5|0|3|0|0;H|1|1|2|0|0;"  // the defender's points ran out
              "E|2|0;");
}

TEST_F(RecorderFixture, MetadataRecordOfBothSides) {
    const int a = bw.addPlayer(1, 3);
    const int d = bw.addPlayer(1, 4);
    bw.w.PlayerPaletteAR[0] = 4, bw.w.PlayerTrimAR[0] = 2, bw.w.PlayerHighlightAR[0] = 7;
    bw.w.PlayerPaletteAR[1] = 12, bw.w.PlayerTrimAR[1] = 5, bw.w.PlayerHighlightAR[1] = 1;
    bw.g.ServerController.PlayerTurnOrderAR[0] = 2;
    combatReplayBegin(sc);
    // An unowned star: era 1, palette 1, accents 0 for the defender.
    EXPECT_TRUE(scr_CombatReplayMetadata(bw.g, a, 0));
    // An attacker outside the turn order has position 0.
    EXPECT_TRUE(scr_CombatReplayMetadata(bw.g, d, a));
    EXPECT_TRUE(scr_CombatReplayMetadata(bw.g, 0, 300));
    EXPECT_EQ(written(), "M|2|3|1|4|2|7|1|0|0;M|0|4|3|12|5|1|4|2|7;M|0|1|1|1|0|0|1|0|0;");
}

TEST_F(RecorderFixture, ASectionAtTheEventLimitIsKept) {
    // One unit, R, E and Z around 29,997 shots: exactly 30,000 events.
    combatReplayBegin(sc);
    combatReplayAppendUnitRecord(sc, "A|0|1|0;", 1);
    shooter(0, 0, 0);
    for (int i = 0; i < 29997; ++i) ASSERT_EQ(scr_CombatReplayRecordShot(bw.g, 0, 0), i);
    scr_CombatReplayFlushRound(bw.g, 1, 0).run();
    combatReplayFinish(sc);
    EXPECT_FALSE(sc.CombatReplayCapture);
    EXPECT_TRUE(combatReplayValidate(sc.CombatReplayText, 22, 9));
}

TEST_F(RecorderFixture, RecordingStopsOnceTheSectionWouldExceedTheEventLimit) {
    combatReplayBegin(sc);
    sc.CombatReplayText = "1|0|0|0|0|0|0|0;";  // the volley summary so far
    combatReplayAppendUnitRecord(sc, "A|0|1|0;D|0|1|0;", 2);
    shooter(0, 0, 0);
    for (int i = 0; i < 29996; ++i) scr_CombatReplayRecordShot(bw.g, 1, 0);
    EXPECT_EQ(scr_CombatReplayRecordDamage(bw.g, 1, 0, 0, 0, false, false), 0);
    // 30,000 events so far with R, E and Z; the next point would be one more.
    EXPECT_EQ(scr_CombatReplayRecordDamage(bw.g, 1, 0, 0, 0, false, true), -1);
    EXPECT_TRUE(sc.CombatReplayOverflow);
    EXPECT_EQ(sc.CombatReplayShotCount, 0);
    EXPECT_TRUE(sc.CombatReplayShotSideAR.empty());  // the buffers are released
    EXPECT_EQ(scr_CombatReplayRecordShot(bw.g, 1, 0), -1);
    EXPECT_TRUE(scr_CombatReplayFlushRound(bw.g, 1, 0).run());
    combatReplayFinish(sc);
    // The summary stays; the row carries no combat replay section.
    EXPECT_EQ(sc.CombatReplayText, "1|0|0|0|0|0|0|0;");
    EXPECT_FALSE(sc.CombatReplayCapture);
    // The next battle captures again.
    combatReplayBegin(sc);
    EXPECT_EQ(scr_CombatReplayRecordShot(bw.g, 1, 0), 0);
}

TEST_F(RecorderFixture, TooManyUnitsLeaveNoSection) {
    combatReplayBegin(sc);
    combatReplayAppendUnitRecord(sc, "A|0|10000|0;", 10000);
    combatReplayAppendUnitRecord(sc, "D|0|10000|0;", 10000);
    EXPECT_FALSE(sc.CombatReplayOverflow);
    combatReplayAppendUnitRecord(sc, "B|2|1;", 1);
    EXPECT_TRUE(sc.CombatReplayOverflow);
    EXPECT_EQ(scr_CombatReplayRecordShot(bw.g, 1, 0), -1);
    combatReplayFinish(sc);
    EXPECT_EQ(sc.CombatReplayText, "");
}

// One round may hold nearly the whole event limit, milliseconds of text: inside a job its flush
// stops at the budget like any long loop, and once resumed writes what the plain flush writes.
TEST_F(RecorderFixture, FlushOfALargeRoundPausesAtTheBudgetAndResumes) {
    auto bufferRound = [&] {
        combatReplayBegin(sc);
        for (int i = 0; i < 4000; ++i) {
            shooter(i % 2, 0, 2);
            scr_CombatReplayRecordShot(bw.g, 1, i / 2);
            scr_CombatReplayRecordDamage(bw.g, 1 - i % 2, 0, 2, i / 2, true);
        }
    };
    bufferRound();
    ASSERT_TRUE(scr_CombatReplayFlushRound(bw.g, 1, 0).run());
    const std::string plain = sc.CombatReplayDetailText;

    // The flush runs as the root of a job, in the slot of a kind this test has no other use for.
    bufferRound();
    ASSERT_TRUE(scr_ServerWorkRegister(bw.g, "scr_CombatVolley",
                                       serverWorkStarter([](Game& g, const WorkArgs&) {
                                           return scr_CombatReplayFlushRound(g, 1, 0);
                                       })));
    bw.platform.clock_.setTimerStepUs(1000);  // the 8000 us budget is spent after 8 reads
    ASSERT_TRUE(scr_ServerWorkBegin(bw.g, "scr_CombatVolley"));
    scr_ServerWorkStep(bw.g);
    ASSERT_TRUE(scr_ServerWorkActive(bw.g));
    EXPECT_LT(sc.CombatReplayDetailText.size(), plain.size() / 4);
    int slices = 1;
    for (; scr_ServerWorkActive(bw.g) && slices < 1000; ++slices) scr_ServerWorkStep(bw.g);
    EXPECT_GE(slices, 5) << slices;
    EXPECT_EQ(sc.CombatReplayDetailText, plain);
}

}  // namespace
