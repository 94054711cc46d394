/*
 * Tests the replay of a finished round, from result rows to the drawn frame. The fixture adds rows
 * whose text holds movement, purchase and battle records; opening turns them into a list of events
 * with a letter for the kind, and steps then move a clock through that list while commands, keys
 * and clicks steer it. A battle event opens a second viewer beside the first, so a test that plays
 * a battle has to step both. Expectations are read from the shared game state and from the log of
 * draw calls.
 */
#include "screens/replay/turn_replay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/camera_controller.h"
#include "client/client_command.h"
#include "client/result_log_groups.h"
#include "client/result_rows.h"
#include "map_fixture.h"
#include "replay/turn_replay_load.h"
#include "screens/replay/combat_replay.h"
#include "screens/replay/turn_replay_draw.h"
#include "ui/input_step.h"

namespace {

// The example move: 3 ships of row 1 from star 2 over 3 to 5, by turn position 2.
const std::string kMove = "~GV1;T|2;F|1|3|1|4|0|3|3|0;N|2|183|366;N|3|549|183;N|5|914|549;Z;";
// A battle of two attacking ships and nothing shot.
const std::string kBattle = "~HX2;A|0|2|1;R|1|0;E|1|0;Z;";

// A small map and a finished round 7 with the turn log open, the state in which WatchRound accepts
// a start. Tests add rows first and call open() afterwards, because the events are built from the
// rows on opening.
struct TurnReplay : MapGame {
    // Refers to the replay state inside the game, so it stays readable after the viewer has
    // closed; Exists tells whether it is open.
    obj_TurnReplay& r = g.TurnReplay;

    TurnReplay() {
        galaxy(6);
        // The star numbers in the records are one higher than the indexes used here: N|2|183|366
        // is index 1, N|3 is index 2 and N|5 is index 4. Changing a position here means changing
        // the record texts with it.
        at(1, 183, 366);
        at(2, 549, 183);
        at(4, 914, 549);
        link(1, 2);
        link(2, 4);
        c().StarKnownAR[5] = false;
        c().ResultTurn = 7;
        c().TurnLogOpen = true;
    }
    // A result row of this kind with this replay text and caption.
    int row(int kind, const std::string& text, const std::string& caption = "Done",
            bool defence = false) {
        obj_ClientController& m = c();
        // The row goes behind those already there, and its index is returned so that a test can
        // fill further columns before opening.
        const int i = m.ResultCount++;
        m.ResultKindAR[size_t(i)] = kind;
        m.ResultCombatReplayTextAR[size_t(i)] = text;
        m.ResultReasonAR[size_t(i)] = caption;
        m.ResultDefenseReportAR[size_t(i)] = defence;
        return i;
    }
    // The groups are rebuilt from the current rows first. A failed ASSERT leaves only this helper,
    // not the test that called it.
    void open() {
        scr_RebuildResultLogGroups(g);
        ASSERT_TRUE(scr_TurnReplayOpen(g));
    }
    void command(const char* verb) { scr_ClientCommand(g, verb, 0, 0); }
    std::string kinds() const { return std::string(r.TurnKindAR.begin(), r.TurnKindAR.end()); }
    // Frames until the current event is no longer `index`, at most `limit`.
    int framesOf(int index, int limit = 1000) {
        int n = 0;
        // The last event keeps its index when it ends, so TurnFinished has to stop the loop as
        // well. The limit keeps a replay that makes no progress from hanging the test.
        while (n < limit && r.TurnIndex == index && !r.TurnFinished) {
            scr_TurnReplayStep(g);
            ++n;
        }
        return n;
    }
};

// One row's section through loading: the kinds of the events it gives.
std::string kindsOf(const std::string& section, int kind = kResultKindMove) {
    // A fresh game per call, so no row of one case can add events to the next.
    TurnReplay t;
    t.row(kind, section);
    t.open();
    return t.kinds();
}

TEST(TurnReplayLoad, SectionsGiveTheirEventsOrOneStillEvent) {
    // A small valid fleet: ship row 0, one ship, era 1, then palette, one more field and highlight
    // at 0, one node, not hidden. Several cases below alter a single field of it, so that a
    // refusal points to that field.
    const std::string F1 = "F|0|1|1|0|0|0|1|0;N|2|0|0;";
    // A movement section counts as a whole: one bad record drops its good ones too, and the row
    // becomes a single still event "O". For example, F1 followed by Z;T|1 gives "O" although the
    // fleet itself is valid. The battle part is judged on its own, so a broken battle still leaves
    // the "F" of the route behind it.
    struct Case {
        const char* why;
        std::string text;
        const char* kinds;
    } cases[] = {
        {"the example move", kMove, "F"},
        {"no section", "", "O"},
        {"empty section", "~GV1;Z;", "O"},
        {"bare section", "GV1;" + F1 + "Z;", "F"},
        {"three nodes announced, two given", "~GV1;T|1;F|1|3|1|4|0|3|3|0;N|2|1|1;N|3|1|1;Z;", "O"},
        {"no end record", "~GV1;" + F1, "O"},
        {"a record after the end", "~GV1;Z;" + F1 + "Z;", "O"},
        {"a rest without ;", "~GV1;" + F1 + "Z;T|1", "O"},
        {"an unknown letter", "~GV1;Q|1;Z;", "O"},
        {"T with a second field", "~GV1;T|1|2;" + F1 + "Z;", "O"},
        {"T with an empty field after it", "~GV1;T|1|;" + F1 + "Z;", "F"},
        {"nine digits", "~GV1;T|000000001;" + F1 + "Z;", "O"},
        {"a sign", "~GV1;T|-1;" + F1 + "Z;", "O"},
        {"hidden flag 1", "~GV1;F|0|1|1|0|0|0|1|1;N|2|0|0;Z;", "F"},
        {"hidden flag 2", "~GV1;F|0|1|1|0|0|0|1|2;N|2|0|0;Z;", "O"},
        {"no hidden flag", "~GV1;F|0|1|1|0|0|0|1;N|2|0|0;Z;", "F"},
        {"17 nodes", "~GV1;F|0|1|1|0|0|0|17|0;Z;", "O"},
        {"ship row past the table", "~GV1;F|22|1|1|0|0|0|1|0;N|2|0|0;Z;", "O"},
        {"count 20,000", "~GV1;F|0|20000|1|0|0|0|1|0;N|2|0|0;Z;", "F"},
        {"count 20,001", "~GV1;F|0|20001|1|0|0|0|1|0;N|2|0|0;Z;", "O"},
        {"era 6", "~GV1;F|0|1|6|0|0|0|1|0;N|2|0|0;Z;", "O"},
        {"palette 226", "~GV1;F|0|1|1|226|0|0|1|0;N|2|0|0;Z;", "O"},
        {"highlight 9", "~GV1;F|0|1|1|0|0|9|1|0;N|2|0|0;Z;", "O"},
        {"a node with no fleet", "~GV1;N|2|0|0;Z;", "O"},
        {"a purchase before the fleet's last node",
         "~GV1;F|0|1|1|0|0|0|2|0;N|2|0|0;P|1003|1|1|0|0|0|0|0|0;N|3|0|0;Z;", "O"},
        {"an Era", "~GV1;T|1;P|1003|1|1|0|0|0|0|0|0;Z;", "P"},
        {"Era 6 is no item", "~GV1;P|1006|1|1|0|0|0|0|0|0;Z;", "O"},
        {"a built structure", "~GV1;P|2003|1|2|0|0|0|2|549|183|1;Z;", "P"},
        {"a built flag on an Era", "~GV1;P|1003|1|1|0|0|0|0|0|0|1;Z;", "O"},
        {"a built flag of 2", "~GV1;P|2003|1|2|0|0|0|2|549|183|2;Z;", "O"},
        {"two fleets", "~GV1;T|1;" + F1 + "T|2;" + F1 + "Z;", "FF"},
        {"a battle after the route", kBattle + kMove, "FB"},
        {"a battle that fails validation", "~HX2;Z;" + kMove, "F"},
        {"a battle alone", kBattle, "OB"},
    };
    for (const Case& c : cases) EXPECT_EQ(kindsOf(c.text), c.kinds) << c.why;

    // A ship purchase names a ship type id of the table.
    TurnReplay t;
    // The id is taken from the table instead of being written out, so the case holds when the ship
    // types change.
    const int id = t.c().ShipTypeIDAR[0];
    EXPECT_EQ(kindsOf("~GV1;P|" + std::to_string(id) + "|4|1|0|0|0|2|549|183;Z;"), "P");
    // The same purchase with a built flag behind it is refused: as with an Era, the flag is
    // accepted only where the item can carry it, such as the structure 2003 above.
    EXPECT_EQ(kindsOf("~GV1;P|" + std::to_string(id) + "|4|1|0|0|0|2|549|183|1;Z;"), "O");
    // Too long a section: only its row shows, as one still event.
    std::string huge = "~GV1;";
    while (huge.size() <= kTurnReplayMaxSectionChars) huge += "T|1;";
    EXPECT_EQ(kindsOf(huge + "Z;"), "O");
}

TEST(TurnReplayLoad, TheExampleMoveKeepsEveryNumberAndNode) {
    TurnReplay t;
    t.row(kResultKindMove, kMove, "Moved 3");
    t.open();
    ASSERT_EQ(t.r.TurnEventCount, 1);
    EXPECT_EQ(t.r.TurnPositionAR[0], 2);
    EXPECT_EQ(t.r.TurnPhaseAR[0], 2);
    EXPECT_EQ(t.r.TurnLabelAR[0], "Moved 3");
    EXPECT_EQ(t.r.TurnRound, 7);
    // The eight fields of the F record in their order, filled up with zeros to the ten numbers an
    // event holds.
    const std::array<int64_t, 10> data{1, 3, 1, 4, 0, 3, 3, 0, 0, 0};
    EXPECT_EQ(t.r.TurnDataAR[0], data);
    // Nodes lie flat, three numbers each: star, x, y. The second node therefore starts at index 3
    // and the third at index 6.
    EXPECT_EQ(t.r.TurnNodeAR[0], (std::vector<int64_t>{2, 183, 366, 3, 549, 183, 5, 914, 549}));
    EXPECT_FALSE(t.r.TurnFinished);
}

TEST(TurnReplayLoad, RowsInDisplayOrderWithTheirPhases) {
    TurnReplay t;
    // A purchase, a movement stack of two rows, an own attack group of two (the second hidden)
    // and a defence report after the own turn.
    t.row(1, "~GV1;T|1;P|1003|1|1|0|0|0|0|0|0;Z;", "Era");
    const int m1 = t.row(kResultKindMove, kMove, "Move a");
    const int m2 = t.row(kResultKindMove, kMove, "Move b");
    const int a1 = t.row(kResultKindCombat, kBattle + kMove, "Attack");
    const int a2 = t.row(kResultKindCombat, kMove, "Attack 2");
    const int d1 = t.row(kResultKindCombat, kBattle + kMove, "Defence", true);
    for (int r : {m1, m2}) t.c().ResultSourceAR[size_t(r)] = 2;
    for (int r : {a1, a2}) t.c().ResultMetaAR(r, 10) = 5;  // one group
    // The defence row carrying this mark is the one expected in phase 4, behind the purchase.
    t.c().ResultMetaAR(d1, 28) = 1;
    scr_RebuildResultLogGroups(t.g);
    // Whatever the grouping hides, a movement row stays and a combat row goes.
    t.c().ResultLogHiddenAR[size_t(m2)] = true;
    t.c().ResultLogHiddenAR[size_t(a2)] = true;
    // Opened directly, since the fixture's open() would rebuild the groups after the hidden flags
    // were set by hand.
    ASSERT_TRUE(scr_TurnReplayOpen(t.g));
    // The order of adding does not count. The attack comes first as "FB" with its hidden second
    // row left out, then both moves as "FF", the purchase "P" although it was added first, and the
    // defence as "FB".
    EXPECT_EQ(t.kinds(), "FBFFPFB");
    EXPECT_EQ(t.r.TurnPhaseAR, (std::vector<int>{1, 1, 2, 2, 3, 4, 4}));
    EXPECT_EQ(t.r.TurnLabelAR[6], "Defence");
    // The battle keeps its bare section.
    EXPECT_EQ(t.r.TurnCombatAR[1], kBattle.substr(1));
}

TEST(TurnReplayLoad, TheTableStopsAtItsLimitAndSaysSo) {
    TurnReplay t;
    std::string many = "~GV1;";
    for (int k = 0; k < 3000; ++k) many += "P|1003|1|1|0|0|0|0|0|0;";
    many += "Z;";
    t.row(1, many);
    t.row(1, many);  // refused whole: the row is cut off, its still event refused too
    t.open();
    EXPECT_EQ(t.r.TurnEventCount, 3000 + 1);
    EXPECT_TRUE(t.r.TurnTruncated);
    obj_TurnReplay direct;
    // Filling the table to its last place is not yet truncation. A successful call returns the
    // index of the new event; the first one too many returns -1, and only that sets the flag.
    for (int k = 0; k < kTurnReplayMaxEvents; ++k)
        ASSERT_EQ(scr_TurnReplayAddEvent(direct, 'O', 0, 0, ""), k);
    EXPECT_FALSE(direct.TurnTruncated);
    EXPECT_EQ(scr_TurnReplayAddEvent(direct, 'O', 0, 0, ""), -1);
    EXPECT_TRUE(direct.TurnTruncated);
}

// Lengths are in ticks, and a frame moves the clock on by the speed. A purchase lasts 120 ticks,
// which makes 120 / 8 = 15 frames at speed 8 and 120 / 0.5 = 240 at speed 0.5. A route takes 60
// ticks a leg plus 30 at its end, so three nodes give 2 * 60 + 30 = 150.
TEST(TurnReplayPlayback, EventLengthsAndSpeeds) {
    struct Case {
        const char* why;
        std::string text;
        int speedSteps;  // + faster, - slower
        int frames;
    } cases[] = {
        {"one node stands 60 ticks", "~GV1;F|0|1|1|0|0|0|1|0;N|2|183|366;Z;", 0, 60},
        {"three nodes last 150", kMove, 0, 150},
        {"a purchase at speed 8", "~GV1;P|1003|1|1|0|0|0|0|0|0;Z;", 3, 15},
        {"a purchase at speed 0.5", "~GV1;P|1003|1|1|0|0|0|0|0|0;Z;", -1, 240},
        {"a still row", "", 0, 120},
    };
    for (const Case& c : cases) {
        TurnReplay t;
        t.row(kResultKindMove, c.text);
        t.open();
        // Three presses double the speed from 1 to 8. For a negative count this loop does not run
        // and the next one does.
        for (int k = 0; k < c.speedSteps; ++k) t.command("TurnReplayFaster");
        for (int k = 0; k < -c.speedSteps; ++k) t.command("TurnReplaySlower");
        EXPECT_EQ(t.framesOf(0), c.frames) << c.why;
        EXPECT_TRUE(t.r.TurnFinished) << c.why;
        EXPECT_EQ(t.r.TurnIndex, 0) << c.why;
    }
}

TEST(TurnReplayPlayback, AFleetReachesEachNodeEverySixtyTicks) {
    TurnReplay t;
    t.row(kResultKindMove, kMove);
    // The second move keeps the replay going when the first ends, so framesOf(0) below stops at
    // the change of index and the scene left by the first fleet can be checked.
    t.row(kResultKindMove, kMove);
    t.open();
    // The log is emptied before drawing, so a position found in it comes from this frame and not
    // from an earlier one.
    auto fleetAt = [&] {
        t.d.log.clear();
        scr_TurnReplayMap(t.g, t.d);
        return t.d.log;
    };
    for (int f = 0; f < 60; ++f) scr_TurnReplayStep(t.g);
    EXPECT_EQ(t.r.TurnClock, 60);
    // Three ships spiral out from the second node; the first unit sits on it.
    bool onSecond = false;
    // The blanks around the pair keep it from matching inside longer numbers.
    for (const std::string& l : fleetAt()) onSecond |= l.find(" 549,183 ") != std::string::npos;
    EXPECT_TRUE(onSecond);
    for (int f = 0; f < 60; ++f) scr_TurnReplayStep(t.g);
    bool onThird = false;
    for (const std::string& l : fleetAt()) onThird |= l.find(" 914,549 ") != std::string::npos;
    EXPECT_TRUE(onThird);
    EXPECT_FALSE(t.r.TurnSceneKnown);
    // 120 of the 150 ticks are gone, so 30 remain. The scene is set when the event ends, not when
    // the fleet arrives at its last node.
    EXPECT_EQ(t.framesOf(0), 30);
    EXPECT_TRUE(t.r.TurnSceneKnown);
    EXPECT_EQ(t.r.TurnSceneX, 914);
    EXPECT_EQ(t.r.TurnSceneY, 549);
}

TEST(TurnReplayVerbs, SpeedPauseNextRestartAndClose) {
    TurnReplay t;
    t.row(kResultKindMove, kMove);
    t.row(kResultKindMove, "~GV1;T|1;P|2003|1|2|0|0|0|3|549|183|1;Z;");
    t.open();
    // More presses than there are steps: 1, 2, 4, 8 and then it stays at 8. The six slower ones
    // pass 4, 2 and 1 to 0.5 and stay there.
    for (int k = 0; k < 5; ++k) t.command("TurnReplayFaster");
    EXPECT_EQ(t.r.TurnSpeed, 8);
    for (int k = 0; k < 6; ++k) t.command("TurnReplaySlower");
    EXPECT_EQ(t.r.TurnSpeed, 0.5);
    t.command("TurnReplayPause");
    scr_TurnReplayStep(t.g);
    EXPECT_EQ(t.r.TurnClock, 0);  // paused
    // Next lifts the pause but does not change the event itself: it puts the clock beyond the end,
    // and the following step completes the event as if it had been played. That is why the scene
    // still gets the fleet's last node.
    t.command("TurnReplayNext");
    EXPECT_FALSE(t.r.TurnPaused);
    scr_TurnReplayStep(t.g);  // the fleet completes on the next frame
    EXPECT_EQ(t.r.TurnIndex, 1);
    EXPECT_EQ(t.r.TurnSceneX, 914);
    t.command("TurnReplayNext");
    scr_TurnReplayStep(t.g);
    EXPECT_TRUE(t.r.TurnFinished);
    EXPECT_EQ(t.r.TurnIndex, 1);  // the last event stays current
    EXPECT_EQ(t.r.TurnScaffoldCount, 1);
    // The last number of the purchase is its built flag, here 1. The battle test below sees it
    // become 2 when the structure is lost.
    EXPECT_EQ(t.r.TurnScaffoldAR[0][9], 1);
    // Restart must also undo what the events have left on the map, or structures and scene from
    // the first run would be there before their events are played again. The speed returns to 1
    // too.
    t.command("TurnReplayRestart");
    EXPECT_FALSE(t.r.TurnFinished);
    EXPECT_EQ(t.r.TurnIndex, 0);
    EXPECT_EQ(t.r.TurnSpeed, 1);
    EXPECT_EQ(t.r.TurnScaffoldCount, 0);
    EXPECT_FALSE(t.r.TurnSceneKnown);
    EXPECT_EQ(t.r.TurnCameraEvent, -1);

    // Cleared first, so that the true expected below can only come from closing.
    t.ui().ReaderBlockRelease = false;
    t.command("TurnReplayClose");
    EXPECT_FALSE(t.r.Exists);
    EXPECT_TRUE(t.ui().ReaderBlockRelease);
    // Without a viewer the steering verbs do nothing.
    t.command("TurnReplayFaster");
    EXPECT_FALSE(t.r.Exists);
}

// Three attempts on the same rows, with only the two flags changed: an open detail refuses, a
// closed log refuses, and the log open without a detail starts the replay. The groups are rebuilt
// by hand because open() is not used.
TEST(TurnReplayVerbs, WatchRoundOnlyFromTheLogWithoutADetail) {
    TurnReplay t;
    t.row(kResultKindMove, kMove);
    scr_RebuildResultLogGroups(t.g);
    t.c().LogDetailOpen = true;
    t.command("WatchRound");
    EXPECT_FALSE(t.r.Exists);
    t.c().LogDetailOpen = false;
    t.c().TurnLogOpen = false;
    t.command("WatchRound");
    EXPECT_FALSE(t.r.Exists);
    t.c().TurnLogOpen = true;
    t.command("WatchRound");
    ASSERT_TRUE(t.r.Exists);
    EXPECT_EQ(t.r.TurnEventCount, 1);
    // Over the victory screen's final report the viewer keeps its controls.
    t.c().VictoryOpen = t.c().VictoryReportOpen = true;
    t.command("TurnReplayFaster");
    EXPECT_EQ(t.r.TurnSpeed, 2);
    t.command("TurnReplayClose");
    EXPECT_FALSE(t.r.Exists);
}

TEST(TurnReplayCamera, FramesTheEventAndGivesTheCameraBack) {
    TurnReplay t;
    // A world this large keeps the fleet's box, around 5300,5150, far from its edges.
    t.g.CameraController.WorldWidth = 12800;
    t.g.CameraController.WorldHeight = 12800;
    // A view unlike the one the replay chooses, so that giving it back on closing can be told
    // apart from leaving the camera alone.
    t.camera(100, 200, 2);
    t.row(kResultKindMove, "~GV1;F|0|1|1|0|0|0|2|0;N|2|5000|5000;N|3|5600|5300;Z;");
    t.row(kResultKindMove, "");
    t.open();
    const obj_CameraController& cam = t.g.CameraController;
    // The box is 600 by 300: the height decides, (300 + 240) / (720 - 230).
    EXPECT_DOUBLE_EQ(cam.WorldScale, 540.0 / 490);
    EXPECT_EQ(cam.MapTop, 70);
    EXPECT_EQ(cam.MapWidth, 1280);
    EXPECT_EQ(cam.MapHeight, 720 - 160);
    // The box's centre in the middle of the map area.
    EXPECT_NEAR(cam.CameraX + cam.MapWidth * cam.WorldScale / 2, 5300, 1e-9);
    // WorldScale is world units per screen pixel. Half the map height is 280 pixels, or 280 * 540
    // / 490, about 309 units, which puts CameraY near 4841 for a centre at 5150.
    EXPECT_NEAR(cam.CameraY + cam.MapHeight * cam.WorldScale / 2, 5150, 1e-9);
    // A still event leaves the camera where it is.
    const double x = cam.CameraX;
    t.command("TurnReplayNext");
    // The first step ends the fleet and makes the still event current; the second plays a frame of
    // it, in which the camera could have moved.
    scr_TurnReplayStep(t.g);
    scr_TurnReplayStep(t.g);
    EXPECT_EQ(t.r.TurnIndex, 1);
    EXPECT_EQ(cam.CameraX, x);
    t.command("TurnReplayClose");
    EXPECT_EQ(cam.CameraX, 100);
    EXPECT_EQ(cam.CameraY, 200);
    EXPECT_EQ(cam.WorldScale, 2);
    EXPECT_EQ(cam.MapTop, t.ui().MapTop);
    EXPECT_EQ(cam.MapWidth, t.ui().MapWidth);
}

// Steps until the combat replay the turn replay opened has finished and been read.
void playBattle(TurnReplay& t) {
    // The combat replay steps first, so the turn replay sees its newest state in the same round of
    // the loop. The limit of 5000 ends the loop even if the battle is never resolved.
    for (int f = 0; f < 5000 && !t.r.TurnBattleResolved; ++f) {
        scr_CombatReplayStep(t.g);
        scr_TurnReplayStep(t.g);
    }
}

TEST(TurnReplayBattles, TheCombatViewerPlaysInPlaceAndLeavesItsSurvivors) {
    TurnReplay t;
    // The structure stands at 914,549, the last node of kMove and so the place of the battle.
    // Moving one without the other would leave it untouched by the attack.
    t.row(kResultKindMove, "~GV1;T|1;P|2003|1|2|0|0|0|5|914|549|1;Z;", "Bought");
    const int d1 = t.row(kResultKindCombat, kBattle + kMove, "Defence", true);
    t.c().ResultMetaAR(d1, 28) = 1;
    t.open();
    ASSERT_EQ(t.kinds(), "PFB");
    // The speed is raised before the battle opens, to show that the combat viewer starts with the
    // speed of the round.
    t.command("TurnReplayFaster");
    t.command("TurnReplayNext");
    scr_TurnReplayStep(t.g);
    t.command("TurnReplayNext");
    scr_TurnReplayStep(t.g);
    EXPECT_EQ(t.r.TurnIndex, 2);
    // Reaching the battle event and opening its viewer take separate steps: the one before only
    // moved the index to 2.
    scr_TurnReplayStep(t.g);
    ASSERT_TRUE(t.g.CombatReplay.Exists);
    EXPECT_TRUE(t.r.TurnWaitingBattle);
    EXPECT_EQ(t.g.CombatReplay.ReplaySpeed, 2);
    // While the battle plays the viewer's bars give way to it.
    t.d.log.clear();
    scr_TurnReplayDraw(t.g, t.d);
    EXPECT_TRUE(t.d.log.empty());
    playBattle(t);
    EXPECT_FALSE(t.g.CombatReplay.Exists);
    EXPECT_TRUE(t.r.TurnSurvivorsKnown);
    // The battle text has two attacking ships and no shots, so both are left.
    EXPECT_EQ(t.r.TurnSurvivorCount, 2);
    // The structure bought at the attacked star is gone from the map.
    ASSERT_EQ(t.r.TurnScaffoldCount, 1);
    // The entry stays in the table and only its last number changes from 1 to 2, so the count
    // above is still 1.
    EXPECT_EQ(t.r.TurnScaffoldAR[0][9], 2);
    // A resolved battle does not end its event at once, even though it is the last one.
    EXPECT_FALSE(t.r.TurnFinished);
    t.d.log.clear();
    scr_TurnReplayDraw(t.g, t.d);
    EXPECT_FALSE(t.d.log.empty());
}

TEST(TurnReplayBattles, ClosingEitherViewer) {
    TurnReplay t;
    t.row(kResultKindCombat, kBattle + kMove, "Attack");
    t.open();
    t.command("TurnReplayNext");
    scr_TurnReplayStep(t.g);
    scr_TurnReplayStep(t.g);
    ASSERT_TRUE(t.g.CombatReplay.Exists);
    // The player closes the battle: the round goes on with the battle skipped.
    t.command("ReplayClose");
    // The turn replay notices the closed viewer on its own next step. The battle then counts as
    // resolved, but without known survivors, since it was not played to its end.
    scr_TurnReplayStep(t.g);
    EXPECT_TRUE(t.r.TurnBattleResolved);
    EXPECT_FALSE(t.r.TurnSurvivorsKnown);
    t.frame();
    EXPECT_TRUE(t.drew("Combat animation skipped"));
    // Restarted and back at the battle, closing the turn replay closes both.
    t.command("TurnReplayRestart");
    t.command("TurnReplayNext");
    scr_TurnReplayStep(t.g);
    scr_TurnReplayStep(t.g);
    ASSERT_TRUE(t.g.CombatReplay.Exists);
    t.command("TurnReplayClose");
    EXPECT_FALSE(t.g.CombatReplay.Exists);
    EXPECT_FALSE(t.r.Exists);
}

TEST(TurnReplayDraw, HeaderAndNoteTexts) {
    struct Case {
        const char* why;
        std::string text;
        std::vector<const char*> verbs;
        std::vector<std::string> shown;
    } cases[] = {
        {"no rows", "", {}, {"No visual events in this report"}},
        {"a move",
         kMove,
         {},
         {"Round 7 / Your normal movement", "Event 1 / 1 / Turn 2 / Speed 1x",
          "Recorded units / map reference", "Pause [Space]", "Sound [S]"}},
        {"paused and slow",
         kMove,
         {"TurnReplayPause", "TurnReplaySlower", "ReplaySoundToggle"},
         {"Round 7 / Your normal movement / Paused", "Event 1 / 1 / Turn 2 / Speed 0.50x",
          "Resume [Space]", "Muted [S]"}},
        {"a still row", "~GV1;", {}, {"No recorded route animation for this event."}},
        {"an Era",
         "~GV1;P|1004|1|1|0|0|0|0|0|0;Z;",
         {},
         {"Advanced to Era 4", "Event 1 / 1 / Speed 1x"}},
    };
    for (const Case& c : cases) {
        TurnReplay t;
        // The case is told by its name, because an empty text would still make a row and with it a
        // still event. Without a row the viewer opens all the same and shows its note.
        if (c.why != std::string("no rows")) t.row(kResultKindMove, c.text, "Caption");
        t.open();
        for (const char* v : c.verbs) t.command(v);
        t.frame();
        for (const std::string& s : c.shown) EXPECT_TRUE(t.drew(s)) << c.why << ": " << s;
        EXPECT_TRUE(t.drew("Back [Esc]")) << c.why;
    }
    // A report's outcome of several lines stays one caption line, its lines in turn.
    TurnReplay lines;
    // Both "#" and the line break part the lines, which are joined with " / "; the break at the
    // end adds no empty part.
    lines.row(kResultKindMove, kMove, "Star held.#Your losses: 1.\n");
    lines.open();
    lines.frame();
    EXPECT_TRUE(lines.drew("Star held. / Your losses: 1."));
    TurnReplay done;
    done.row(kResultKindMove, "");
    done.open();
    // Plays the still event to its end, after which the header shows the completed round in place
    // of the phase.
    done.framesOf(0);
    done.frame();
    EXPECT_TRUE(done.drew("Round 7 / Round complete"));
}

TEST(TurnReplayInput, KeysAndTheBottomBar) {
    TurnReplay t;
    t.row(kResultKindMove, kMove);
    t.open();
    ScriptedInput& in = t.t->platform.input_;
    // The layout is given in GUI units while clicks arrive in window pixels, so positions are
    // multiplied by this scale.
    const double scale = t.d.guiScale();
    auto press = [&](double x, double y) {
        in.click(x * scale, y * scale);
        scr_TurnReplayInput(t.g);
        in.nextFrame();
    };
    // The bottom bar has seven equal columns between margins of 8, each 1264 / 7, about 180.6
    // wide. Column 2, Faster, thus begins near x 369, and the press 5 units further lands inside
    // it.
    const double slot = (1280.0 - 16) / 7;
    press(8 + slot * 2 + 5, 720 - 20);
    EXPECT_EQ(t.r.TurnSpeed, 2);
    press(8 + slot * 1 + 5, 720 - 20);
    EXPECT_EQ(t.r.TurnSpeed, 1);
    press(8 + slot * 5 + 5, 720 - 20);  // the empty column
    press(8 + slot * 0 + 5, 720 - 45);  // above the bar
    EXPECT_FALSE(t.r.TurnPaused);
    press(8 + slot * 3 + 5, 720 - 20);
    // The value Next gives the clock, far beyond the 150 ticks of this move; no step has run yet,
    // so it can be read here.
    EXPECT_EQ(t.r.TurnClock, 100000);
    press(8 + slot * 6 + 5, 720 - 7);
    EXPECT_EQ(t.g.global.ReplaySoundEnabled, false);
    // Two keys in the same frame must both take effect: the pause and one step of speed.
    in.press(Key::Space);
    in.press(Key::Right);
    scr_TurnReplayInput(t.g);
    in.nextFrame();
    EXPECT_TRUE(t.r.TurnPaused);
    EXPECT_EQ(t.r.TurnSpeed, 2);
    in.press(Key::R);
    scr_TurnReplayInput(t.g);
    in.nextFrame();
    EXPECT_EQ(t.r.TurnSpeed, 1);
    press(20, 20);
    EXPECT_FALSE(t.r.Exists);
}

// Through the whole input step: the battle's viewer takes the keys first, then the round's.
TEST(TurnReplayInput, TheBattleViewerTakesTheInputWhileItIsOpen) {
    TurnReplay t;
    t.row(kResultKindCombat, kBattle + kMove, "Attack");
    t.open();
    ScriptedInput& in = t.t->platform.input_;
    auto key = [&](Key k) {
        in.press(k);
        scr_InputControllerStep(t.g);
        in.nextFrame();
    };
    t.command("TurnReplayNext");
    scr_TurnReplayStep(t.g);
    scr_TurnReplayStep(t.g);
    ASSERT_TRUE(t.g.CombatReplay.Exists);
    key(Key::Right);
    EXPECT_EQ(t.g.CombatReplay.ReplaySpeed, 2);
    EXPECT_EQ(t.r.TurnSpeed, 1);
    // One Esc closes only the battle. The round's viewer takes the keys from then on, even before
    // its next step has noticed the closed battle.
    key(Key::Esc);
    EXPECT_FALSE(t.g.CombatReplay.Exists);
    EXPECT_TRUE(t.r.Exists);
    key(Key::Right);
    EXPECT_EQ(t.r.TurnSpeed, 2);
    key(Key::Esc);
    EXPECT_FALSE(t.r.Exists);
}

// A scripted click finds what the viewer with the input draws and hit-tests, and nothing of
// the screens beneath: each control pressed at its centre does what its label says.
TEST(TurnReplayInput, ScriptedClicksFindTheControlsOfTheViewerShown) {
    TurnReplay t;
    t.row(kResultKindCombat, kBattle + kMove, "Attack");
    // A button of the log beneath. If it turned up among the controls, the comparison with the
    // full list of labels would fail.
    uiButtonAdd(t.g.UIController, "ToggleTurnLog", "Close log [L]", 0, 100, 100, 200);
    ScriptedInput& in = t.t->platform.input_;
    const double scale = t.d.guiScale();
    auto shown = [&] {
        std::vector<VisibleButton> out;
        EXPECT_TRUE(replayVisibleButtons(t.g, scale, out));
        std::vector<std::string> labels;
        for (const VisibleButton& b : out) labels.push_back(b.label);
        return std::make_pair(out, labels);
    };
    // The controls are fetched anew for each click, as labels change with the state: Pause becomes
    // Resume after it was pressed.
    auto click = [&](const std::string& label) {
        for (const VisibleButton& b : shown().first) {
            if (b.label != label) continue;
            // No multiplication by the scale here, unlike in the test of the bottom bar: the scale
            // was already passed to replayVisibleButtons, so its rectangles fit the click.
            in.click(b.x + b.width / 2, b.y + b.height / 2);
            scr_InputControllerStep(t.g);
            in.nextFrame();
            return;
        }
        ADD_FAILURE() << label << " is not shown";
    };
    std::vector<VisibleButton> none;
    // False means that no viewer is open. An open viewer that has no controls yet returns true
    // with an empty list, as the darkening battle does below.
    EXPECT_FALSE(replayVisibleButtons(t.g, scale, none));
    t.open();
    const std::vector<std::string> round = {"Pause [Space]", "Slower [Left]", "Faster [Right]",
                                            "Next [Enter]",  "Replay [R]",    "Sound [S]",
                                            "Back [Esc]"};
    EXPECT_EQ(shown().second, round);
    click("Pause [Space]");
    EXPECT_TRUE(t.r.TurnPaused);
    click("Resume [Space]");
    EXPECT_FALSE(t.r.TurnPaused);
    click("Next [Enter]");
    scr_TurnReplayStep(t.g);
    scr_TurnReplayStep(t.g);
    ASSERT_TRUE(t.g.CombatReplay.Exists);
    // The battle's screen darkens first: nothing to press until its controls are drawn.
    EXPECT_TRUE(shown().second.empty());
    while (t.g.CombatReplay.ReplayIntro < kReplayDarkenFrames) scr_CombatReplayStep(t.g);
    // The battle has no Next, so its sound button is at index 4, not 5.
    const std::vector<std::string> battle = {"Pause [Space]", "Slower [Left]", "Faster [Right]",
                                             "Replay [R]",    "Sound [S]",     "Back [Esc]"};
    EXPECT_EQ(shown().second, battle);
    click("Faster [Right]");
    EXPECT_EQ(t.g.CombatReplay.ReplaySpeed, 2);
    EXPECT_EQ(t.r.TurnSpeed, 1);
    click("Sound [S]");
    EXPECT_EQ(shown().second[4], "Muted [S]");
    click("Back [Esc]");
    EXPECT_FALSE(t.g.CombatReplay.Exists);
    // This step takes in the closed battle before the round's own seven controls are looked for.
    scr_TurnReplayStep(t.g);
    EXPECT_EQ(shown().second.size(), round.size());
    click("Back [Esc]");
    EXPECT_FALSE(t.r.Exists);
    EXPECT_FALSE(replayVisibleButtons(t.g, scale, none));
}

// One whole frame at 1280x720, the map and the screens, byte for byte.
TEST(TurnReplayDraw, GoldenFrameOfAMove) {
    TurnReplay t;
    t.g.CameraController.WorldWidth = 2560;
    t.g.CameraController.WorldHeight = 2560;
    t.row(kResultKindMove, kMove, "Moved 3 ships to Star 5");
    t.open();
    // At tick 90 the fleet is 30 ticks into its second leg, so the frame shows it between two
    // nodes.
    for (int f = 0; f < 90; ++f) scr_TurnReplayStep(t.g);
    t.d.log.clear();
    // The map is drawn before the screens above it. The order of the calls is part of the
    // comparison, so swapping these two lines breaks the test.
    scr_MapDraw(t.g, t.d, mapDrawCaches(t.g));
    scr_UIGuiDraw(t.g, t.d, t.g.UIController);
    std::string joined;
    // A line break follows the last call as well, so the fixture has to end with one.
    for (const std::string& l : t.d.log) joined += l + "\n";
    const std::string path = std::string(QV_FIXTURES_DIR) + "/turn_replay_move_frame.txt";
    std::ifstream in(path);
    ASSERT_TRUE(in) << "fixture missing";
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(joined, golden.str());
}

}  // namespace

namespace {

// The ship sprites one whole frame draws for a fleet of `count` standing at star 2.
int fleetSprites(int count, double scale, double cameraX) {
    TurnReplay t;
    t.g.CameraController.WorldWidth = 2560;
    t.g.CameraController.WorldHeight = 2560;
    t.row(kResultKindMove, "~GV1;T|2;F|1|" + std::to_string(count) + "|1|4|0|3|1|0;N|2|549|183;Z;");
    t.open();
    scr_TurnReplayStep(t.g);
    // Set only after opening and stepping, because the replay frames its event by itself and would
    // otherwise replace this view.
    t.g.CameraController.WorldScale = scale;
    t.g.CameraController.CameraX = cameraX;
    scr_CameraCommand(t.g, "Layout");
    t.d.log.clear();
    scr_MapDraw(t.g, t.d, mapDrawCaches(t.g));
    int n = 0;
    // rfind with position 0 tests for a prefix, and the comparison adds 1 for a match.
    for (const std::string& l : t.d.log) n += l.rfind("sprite spr_Paint_Ship", 0) == 0;
    return n;
}

}  // namespace

// A fleet's units in its spiral: all of them where each has a pixel of its own, one per pixel
// where thousands crowd a few, none when the fleet stands off the window.
TEST(TurnReplayDraw, LargeFleetsDrawWhatCanBeSeen) {
    // Three frames (main, trim, highlight) a unit.
    EXPECT_EQ(fleetSprites(3, 0.75, 0), 9);
    EXPECT_EQ(fleetSprites(256, 0.75, 0), 3 * 256);
    // At 100 world units a pixel the spiral shrinks to a few pixels. Drawing the whole fleet would
    // take 60000 sprites; fewer than 15000 are allowed, but not none.
    const int crowd = fleetSprites(20000, 100, 0);
    EXPECT_GT(crowd, 0);
    EXPECT_LT(crowd, 3 * 20000 / 4);
    // The view begins at x 2000 while the fleet stands at 549, so it lies off the left edge.
    EXPECT_EQ(fleetSprites(20000, 0.75, 2000), 0);
}
