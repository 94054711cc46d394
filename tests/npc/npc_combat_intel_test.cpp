/*
 * Follows a combat report of an NPC seat through its stages: a battle is recorded, the records are
 * written as checkpoint lines, a section reader checks those lines for a restore, and the apply
 * step merges a report into the seat's view. The tests share the fixture's game, its world `w` and
 * the view `c`, and `stored` fetches the expected text of a record. The reader keeps a strict
 * order: tables read, record lines, one end line, then finish. ApplyFixture builds the view by
 * hand, so the merge is tested apart from perception.
 */
#include "npc/npc_combat_intel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game.h"
#include "platform/files.h"
#include "sim/npc_intel_world.h"
#include "test_support.h"

namespace {

using namespace intel_world;
using F = NPCCombatIntelField;

TEST_F(IntelRecordFixture, SectionRoundTripsThroughTheCheckpointLines) {
    sample();                                                                         // round 4
    // One battle leaves a record for each side, so this call accounts for both the npcA and the
    // npcB line of star 2.
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 2, npcB, npcA, 3, 7, battle(FR1, 1)));  // round 3
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 3, npcA, npcB, 2, 1, battle(FR1, 1)));  // too old
    std::vector<std::string> lines;
    // The save is for round 4, so records of rounds 4 and 3 are kept and the round-2 pair at star
    // 3 is dropped.
    ASSERT_TRUE(npcCombatIntelSectionLines(g, 4, &lines).run());
    // Players in index order, stars in index order; the round-2 record is not saved.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], stored(npcA, 0));
    EXPECT_EQ(lines[1], stored(npcA, 2));
    EXPECT_EQ(lines[2], stored(npcB, 0));
    EXPECT_EQ(lines[3], stored(npcB, 2));
    // The last number is the count of record lines before it: two battles, two observers each,
    // give 4.
    EXPECT_EQ(lines[4], "NPCINTELEND|1|4");

    TestGame other;
    Game& h = other.game;
    worldStateCreate(h);
    worldSetStarCount(h.WorldState, 4);
    h.WorldState.PlayerCount = 3;
    // The list gives the identity kind of each seat, at player id minus one. Seats A and B are 0,
    // so both may be observers; the 1 marks a human.
    NPCCombatIntelSectionReader reader(h.WorldState, 3, 4, 4, {0, 0, 1});
    // Has to come before the first record or end line, since the reader refuses both until the
    // tables are read.
    reader.tablesRead();
    // The bound leaves out the last line, which goes to endLine instead. Writing it as i + 1 keeps
    // an empty list from wrapping the unsigned size.
    for (size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_TRUE(reader.recordLine(lines[i])) << i;
    ASSERT_TRUE(reader.endLine(lines.back()));
    ASSERT_TRUE(reader.finish());
    ASSERT_TRUE(npcCombatIntelRestore(h, reader.records()));
    EXPECT_EQ(h.WorldState.NPCCombatIntelVersion, 1);
    for (int p = 0; p < 2; ++p)
        for (int s : {0, 2}) {
            EXPECT_EQ(h.WorldState.NPCCombatIntelTextAR(p, s), w.NPCCombatIntelTextAR(p, s));
            EXPECT_EQ(h.WorldState.NPCCombatIntelRoundAR(p, s), w.NPCCombatIntelRoundAR(p, s));
            EXPECT_EQ(h.WorldState.NPCCombatIntelSequenceAR(p, s),
                      w.NPCCombatIntelSequenceAR(p, s));
        }
    // Star 3 had only the round-2 battle, which was not saved, so its slot stays empty after the
    // restore.
    EXPECT_EQ(h.WorldState.NPCCombatIntelTextAR(0, 3), "");
}

TEST_F(IntelRecordFixture, SavingSkipsStaleRecordsAndFailsOnlyForAnUnknownStore) {
    std::vector<std::string> lines;
    ASSERT_TRUE(npcCombatIntelSectionLines(g, 4, &lines).run());
    // An empty store still gets its end line, with a count of 0.
    EXPECT_EQ(lines, std::vector<std::string>{"NPCINTELEND|1|0"});

    sample();
    ASSERT_TRUE(npcCombatIntelRecordBattle(g, 1, npcB, npcA, 4, 2, battle(FR1, 1)));
    g.ServerController.PlayerIdentityKindAR[npcA - 1] = 1;  // seat A has passed to a human
    lines.clear();
    // Both records seat A holds are skipped because of its new identity, and the save still
    // succeeds. The end line counts the 2 lines written, not the 4 records held.
    ASSERT_TRUE(npcCombatIntelSectionLines(g, 4, &lines).run());
    EXPECT_EQ(lines,
              (std::vector<std::string>{stored(npcB, 0), stored(npcB, 1), "NPCINTELEND|1|2"}));
    EXPECT_TRUE(platform.log_.contains("NPCINTEL skipped player=1 star=1"));

    w.NPCCombatIntelVersion = 0;  // feature off: nothing at all
    lines.clear();
    ASSERT_TRUE(npcCombatIntelSectionLines(g, 4, &lines).run());
    EXPECT_TRUE(lines.empty());
    w.NPCCombatIntelVersion = 2;
    EXPECT_FALSE(npcCombatIntelSectionLines(g, 4, &lines).run());
    EXPECT_EQ(g.ServerController.SaveLastError, "Invalid combat intelligence section.");
}

TEST_F(IntelRecordFixture, SaveWritesIntoTheOpenCheckpoint) {
    sample();
    const std::string path = pathJoin(platform.dataRoot(), "section.txt");
    g.ServerController.SaveFile = platform.files().textOpenWrite(path);
    ASSERT_GE(g.ServerController.SaveFile, 0);
    // The save writes through the handle in SaveFile and leaves closing it to the caller, as the
    // next line does.
    ASSERT_TRUE(scr_NPCCombatIntelSave(g).run());
    platform.files().textClose(g.ServerController.SaveFile);
    EXPECT_EQ(platform.files().readAll(path).value_or(""),
              stored(npcA, 0) + "\n" + stored(npcB, 0) + "\nNPCINTELEND|1|2\n");
}

// Each case feeds a new reader up to the call that must be refused. The && chains return false
// whichever call fails, so the error text is what tells a wrong early refusal from the expected
// one.
TEST_F(IntelRecordFixture, SectionReaderRefusals) {
    const std::string a = sample();
    const std::string b = stored(npcB, 0);
    struct Case {
        const char* name;
        std::function<bool(NPCCombatIntelSectionReader&)> feed;
        const char* error;
    };
    const Case cases[] = {
        {"record before the tables", [&](auto& r) { return r.recordLine(a); },
         "Invalid combat intelligence section."},
        {"record after the end",
         [&](auto& r) {
             r.tablesRead();
             return r.endLine("NPCINTELEND|1|0") && r.recordLine(a);
         },
         "Invalid combat intelligence section."},
        {"invalid record",
         [&](auto& r) {
             r.tablesRead();
             // One extra separator is enough to make a valid record invalid.
             return r.recordLine(a + "|");
         },
         "Invalid combat intelligence record."},
        {"duplicate",
         [&](auto& r) {
             r.tablesRead();
             return r.recordLine(a) && r.recordLine(a);
         },
         "Duplicate combat intelligence record."},
        {"human observer",
         [&](auto& r) {
             r.tablesRead();
             // `b` comes from the same battle as `a`, which other cases accept; only its observer,
             // seat B, makes it fail.
             return r.recordLine(b);
         },
         "Combat intelligence observer is not an NPC."},
        {"end before the tables", [&](auto& r) { return r.endLine("NPCINTELEND|1|0"); },
         "Incomplete combat intelligence section."},
        {"second end",
         [&](auto& r) {
             r.tablesRead();
             return r.endLine("NPCINTELEND|1|0") && r.endLine("NPCINTELEND|1|0");
         },
         "Incomplete combat intelligence section."},
        {"wrong count",
         [&](auto& r) {
             r.tablesRead();
             // One record was accepted but the end line declares two.
             return r.recordLine(a) && r.endLine("NPCINTELEND|1|2");
         },
         "Incomplete combat intelligence section."},
        {"end text",
         [&](auto& r) {
             r.tablesRead();
             // The trailing space alone causes the refusal: the end line has to match exactly.
             return r.endLine("NPCINTELEND|1|0 ");
         },
         "Incomplete combat intelligence section."},
        {"no end",
         [&](auto& r) {
             r.tablesRead();
             return r.recordLine(a) && r.finish();
         },
         "Missing combat intelligence section end."},
    };
    for (const Case& k : cases) {
        // Seat B is a human in this checkpoint.
        NPCCombatIntelSectionReader reader(w, 3, 4, 4, {0, 1, 1});
        EXPECT_FALSE(k.feed(reader)) << k.name;
        EXPECT_EQ(reader.error(), k.error) << k.name;
        EXPECT_FALSE(reader.finish()) << k.name;  // a failure stays
    }
    NPCCombatIntelSectionReader empty(w, 3, 4, 4, {0, 0, 1});
    EXPECT_TRUE(empty.finish());  // no section at all: nothing to restore
}

// The view of seat A in round 5, with the report of its round-4 battle at star id 1.
struct ApplyFixture : IntelRecordFixture {
    static constexpr int S = 0;

    void SetUp() override {
        IntelRecordFixture::SetUp();
        const std::string report = sample();
        const int n = w.StarCount;
        c.NPCPlayerID = npcA;
        c.NPCSnapshotTurn = 5;
        c.NPCKnownAR.assign(n, false);
        c.NPCIntelAR.assign(n, false);
        c.NPCFreshIntelAR.assign(n, false);
        c.NPCObservedRaceAR.assign(n, 0);
        c.NPCCombatTargetKnownAR.assign(n, false);
        c.NPCReportTextAR.assign(n, "");
        c.NPCReportStatusAR.assign(n, "NONE");
        c.NPCReportRoundAR.assign(n, 0);
        c.NPCReportSequenceAR.assign(n, 0);
        // An owner of -1 means unknown, while 0 means seen to be unowned; the cases below depend
        // on the difference.
        c.NPCOwnerAR.assign(n, -1);
        c.NPCUnitOwnerAR.assign(n, -1);
        c.NPCStructureDefenseAR.assign(n, 0);
        c.NPCCombatEntitiesAR.assign(n, 0);
        for (Grid<int>* grid : {&c.NPCShipCountAR, &c.NPCMovementAR, &c.NPCAttackStatAR,
                                &c.NPCDefenseStatAR, &c.NPCCARDStatAR})
            grid->resize(n, kShipTypeCount, 0);
        c.NPCCustomEstimatedAR.resize(n, kShipTypeCount, false);
        c.NPCFreshShipKnownAR.resize(n, kShipTypeCount, false);
        c.NPCStructureAR.resize(n, kStructureTypeCount, false);
        c.NPCFreshStructureKnownAR.resize(n, kStructureTypeCount, false);
        c.NPCStructurePowerAR.resize(n, kStructureTypeCount, 0);
        c.NPCReportTextAR[S] = report;
    }
    // Star S seen this round with this owner and race.
    void sight(int owner, int race) {
        // Marks the star as seen but leaves the per-type ship and structure flags unset. A test
        // that wants sight to overrule a count has to set those itself.
        c.NPCFreshIntelAR[S] = c.NPCIntelAR[S] = c.NPCKnownAR[S] = true;
        c.NPCOwnerAR[S] = owner;
        c.NPCObservedRaceAR[S] = race;
    }
};

TEST_F(ApplyFixture, AReportFillsAnUnseenStar) {
    ASSERT_TRUE(scr_NPCCombatIntelApply(g).run());
    EXPECT_EQ(c.NPCReportStatusAR[S], "APPLIED");
    EXPECT_EQ(c.NPCReportRoundAR[S], 4);
    EXPECT_EQ(c.NPCReportSequenceAR[S], 1);
    EXPECT_TRUE(c.NPCIntelAR[S] && c.NPCKnownAR[S] && c.NPCCombatTargetKnownAR[S]);
    EXPECT_EQ(c.NPCOwnerAR[S], npcB);
    EXPECT_EQ(c.NPCObservedRaceAR[S], 7);
    EXPECT_EQ(c.NPCShipCountAR(S, DR1), 2);
    // Base attack 1 plus the +2 of race 7.
    EXPECT_EQ(c.NPCAttackStatAR(S, DR1), 3);
    EXPECT_EQ(c.NPCUnitOwnerAR[S], npcB);
    EXPECT_TRUE(c.NPCStructureAR(S, BS));
    EXPECT_EQ(c.NPCStructureDefenseAR[S], 8);
    EXPECT_EQ(c.NPCCombatEntitiesAR[S], 3);         // two ships and the Base Station
    EXPECT_EQ(c.NPCReportStatusAR[S + 1], "NONE");  // no report there
}

TEST_F(ApplyFixture, SightWinsWhereItKnows) {
    sight(npcB, 7);
    c.NPCFreshShipKnownAR(S, DR1) = true;  // sight counted the defenders: none
    c.NPCFreshShipKnownAR(S, FR1) = true;
    c.NPCShipCountAR(S, FR1) = 1;
    c.NPCFreshStructureKnownAR(S, WP) = true;
    c.NPCStructureAR(S, WP) = true;
    c.NPCStructurePowerAR(S, WP) = 16;
    ASSERT_TRUE(scr_NPCCombatIntelApply(g).run());
    EXPECT_EQ(c.NPCReportStatusAR[S], "APPLIED");
    EXPECT_EQ(c.NPCShipCountAR(S, DR1), 0);
    // 16 comes from the sighted WP and 8 from the reported Base Station, whose type sight did not
    // mark as known, so the report still fills it in.
    EXPECT_EQ(c.NPCStructureDefenseAR[S], 16 + 8);
    EXPECT_EQ(c.NPCCombatEntitiesAR[S], 1 + 2);  // one fighter, two structures
    EXPECT_EQ(c.NPCUnitOwnerAR[S], npcB);
}

TEST_F(ApplyFixture, ContradictedOrIneligibleReportsAreIgnored) {
    struct Case {
        const char* name;
        std::function<void(ApplyFixture&)> setup;
        const char* status;
    };
    const Case cases[] = {
        {"seen with another race", [](ApplyFixture& f) { f.sight(f.npcB, 4); },
         "VISIBLE_OWNER_CHANGED"},
        {"now the seat's own", [](ApplyFixture& f) { f.sight(f.npcA, 7); },
         "VISIBLE_OWNER_CHANGED"},
        {"seen unowned", [](ApplyFixture& f) { f.sight(0, 7); }, "VISIBLE_OWNER_CHANGED"},
        {"a round too late", [](ApplyFixture& f) { f.c.NPCSnapshotTurn = 6; }, "INELIGIBLE"},
        {"another seat's view", [](ApplyFixture& f) { f.c.NPCPlayerID = f.npcB; }, "INELIGIBLE"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Run again for each case, because the setups change the view and the apply step writes a
        // status into it.
        SetUp();
        k.setup(*this);
        // Read after the setup, since `sight` may have changed it; an ignored report must leave
        // exactly this value, -1 in the cases without sight.
        const int owner = c.NPCOwnerAR[S];
        ASSERT_TRUE(scr_NPCCombatIntelApply(g).run());
        EXPECT_EQ(c.NPCReportStatusAR[S], k.status);
        EXPECT_EQ(c.NPCOwnerAR[S], owner);
        EXPECT_EQ(c.NPCShipCountAR(S, DR1), 0);
        EXPECT_EQ(c.NPCCombatEntitiesAR[S], 0);
    }
}

}  // namespace
