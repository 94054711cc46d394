// The deadline table: pass times, upserts and removals, the rebuild from stored checkpoints
// and the choice of the due campaign.
#include "directory/deadline_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "directory_fixture.h"
#include "host/server_work.h"
#include "platform/clock.h"
#include "storage/data_root.h"
#include "storage/save_codec.h"

namespace {

double at(int y, int mo, int d, int h, int mi, int sec) {
    return dateTimeFromCivil(CivilDateTime{y, mo, d, h, mi, sec});
}

struct DeadlineTable : ::testing::Test {
    DirectoryGame d;
    obj_ServerController& s = d.s;
    // The campaign ids (high, low) of each started job, in start order; tests compare this list to
    // see which row was chosen.
    std::vector<std::pair<double, double>> started;

    void SetUp() override {
        scr_ServerWorkRegister(d.g, "scr_ProcessOneInboxCampaign",
                               serverWorkStarter([this](Game&, const WorkArgs& a) {
                                   // A missing argument is recorded as -1, which matches no
                                   // expected campaign.
                                   started.emplace_back(scr_ServerWorkArgNumber(a, 0, -1),
                                                        scr_ServerWorkArgNumber(a, 1, -1));
                                   // The coroutine lambda captures nothing on purpose: the lambda
                                   // object is gone once the starter returns, so a captured value
                                   // would dangle when the job is stepped.
                                   return []() -> Resumable<bool> { co_return true; }();
                               }));
    }
    // Index of the campaign's row, or -1. Look it up again after a removal, since rows move.
    int row(double high, double low) { return directoryDeadlineFind(d.g, high, low); }
    // Runs the job the last run-due started to its end.
    void finishJob() {
        // The bound of ten steps keeps a job that never ends from hanging the test.
        for (int i = 0; i < 10 && scr_ServerWorkActive(d.g); ++i) scr_ServerWorkStep(d.g);
    }

    // A beginning checkpoint of round `round`; `player` is the PLAYER line's tail after the
    // player id and name (race, credits, flags, opaque pair, identity kind, ...).
    struct Checkpoint {
        // The defaults describe a campaign the rebuild accepts, so a test changes just the field
        // it is about.
        uint32_t high = 1, low = 1;
        // The round names the turn folder and goes into STATE, while deadlineRound goes into
        // TURNTIMER, so the two can be made to disagree.
        int round = 1, deadlineRound = 1, players = 2;
        double deadline = 20000.5;
        std::string host = "HOST|0|0|0|0", postHuman = "POSTHUMAN|0|0|0|0|0|0";
        // One PLAYER line is written per entry. The number is independent of `players`, which lets
        // a checkpoint claim three players and list two.
        std::vector<int> kinds = {3, 3};
    };
    // An explicit folder name lets the folder disagree with the ids in the CAMPAIGN record; empty
    // derives the name from those ids.
    void writeCheckpoint(const Checkpoint& c, const std::string& folder = {}) {
        std::string text = "HALVEX_MASTER|6|BeginningState\nCAMPAIGN|" + std::to_string(c.high) +
                           "|" + std::to_string(c.low) + "\nSTATE|" + std::to_string(c.round) +
                           "|7|3|" + std::to_string(c.players) + "|40|0\nTURNTIMER|1|" +
                           std::to_string(c.deadlineRound) + "|" + saveNumberText(c.deadline) +
                           "\n" + c.host + "\n" + c.postHuman + "\n";
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            // With i = 0 and kind 3 this gives PLAYER|1|Seat|1|0|0|1|0|5|6|3|0|40|1|0|0.
            text += "PLAYER|" + std::to_string(i + 1) + "|Seat|1|0|0|1|0|5|6|" +
                    std::to_string(c.kinds[i]) + "|0|" + std::to_string(i + 40) + "|1|0|0\n";
        }
        text += "END\n";
        const std::string name = folder.empty() ? saveCampaignFolderName(c.high, c.low) : folder;
        const std::string dir = pathJoin(s.SaveRoot, name + "/Host/Turn" + std::to_string(c.round));
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(d.g.platform.files().makeDirs(dir));
        ASSERT_TRUE(d.g.platform.files().writeAll(dir + "/Master_BeginningState.hxl", text));
    }
};

// A deadline exactly on the hour still gets the following one: 14:00:00 passes at 15:00, just as
// 14:37:12 does. The last two cases carry the hour into the next day and the next year.
TEST(DeadlinePassTime, IsTheStartOfTheNextWholeHour) {
    const struct {
        double deadline, pass;
    } cases[] = {
        {at(2031, 3, 4, 14, 37, 12), at(2031, 3, 4, 15, 0, 0)},
        {at(2031, 3, 4, 14, 0, 0), at(2031, 3, 4, 15, 0, 0)},
        {at(2031, 3, 4, 23, 30, 0), at(2031, 3, 5, 0, 0, 0)},
        {at(2031, 12, 31, 23, 59, 59), at(2032, 1, 1, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        // A new game per case, so the row under test is always index 0 and nothing carries over.
        DirectoryGame d;
        ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 5, 6, 2, c.deadline));
        EXPECT_NEAR(d.s.DirectoryDeadlinePassAR[0], c.pass, 1e-9) << c.deadline;
    }
}

TEST_F(DeadlineTable, UpsertKeepsRetryOnlyWhileTurnAndDeadlineStay) {
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 5, 6, 2, 100.25));
    // Set by hand so that the following upserts show whether they keep it or clear it to 0.
    s.DirectoryDeadlineRetryMSAR[0] = 7000;
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 5, 6, 2, 100.25));
    EXPECT_EQ(s.DirectoryDeadlineRetryMSAR[0], 7000);
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 5, 6, 2, 101.25));
    EXPECT_EQ(s.DirectoryDeadlineRetryMSAR[0], 0);
    s.DirectoryDeadlineRetryMSAR[0] = 7000;
    // Here the deadline stays at 101.25 and only the turn moves, which alone must clear the wait.
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 5, 6, 3, 101.25));
    EXPECT_EQ(s.DirectoryDeadlineRetryMSAR[0], 0);
    EXPECT_EQ(s.DirectoryDeadlineCount, 1);
}

TEST_F(DeadlineTable, RefusedValuesChangeNothing) {
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 5, 6, 2, 100.25));
    const struct {
        // In order: a fractional turn for a stored and for a new campaign, a zero high id, a
        // negative low id, a fractional high id, and 2^32, one more than a 32-bit id can hold.
        double high, low, turn;
    } refused[] = {{5, 6, 2.5}, {7, 6, 2.5}, {0, 6, 2},
                   {5, -1, 2},  {1.5, 6, 2}, {4294967296.0, 1, 2}};
    for (const auto& r : refused) {
        // The deadline 200.5 differs from the stored 100.25, so a refusal that had already written
        // part of the row would show below.
        EXPECT_FALSE(scr_ServerDeadlineUpsert(d.g, r.high, r.low, r.turn, 200.5));
    }
    EXPECT_EQ(s.DirectoryDeadlineCount, 1);
    EXPECT_EQ(s.DirectoryDeadlineTurnAR[0], 2);
    EXPECT_EQ(s.DirectoryDeadlineAtAR[0], 100.25);
    // Overflow means a lack of room; invalid input must not raise it.
    EXPECT_FALSE(s.DirectoryDeadlineOverflow);
}

TEST_F(DeadlineTable, RemovalMovesTheLastRowIntoThePlace) {
    EXPECT_TRUE(scr_ServerDeadlineUpsert(d.g, 9, 9, 0, 0));  // nothing to remove
    // Rows 0, 1 and 2 hold low ids 1, 2 and 3, each with its turn equal to the low id and a
    // deadline of 50 plus it.
    for (double low : {1, 2, 3}) ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 4, low, low, 50 + low));
    s.DirectoryDeadlineRetryMSAR[2] = 1234;
    EXPECT_TRUE(scr_ServerDeadlineUpsert(d.g, 4, 2, 0, 0));
    ASSERT_EQ(s.DirectoryDeadlineCount, 2);
    // Row 2 now sits at index 1. Every column has to move together, the retry time included, or
    // the campaign would take over the removed row's values.
    EXPECT_EQ(s.DirectoryDeadlineLowAR[1], 3u);
    EXPECT_EQ(s.DirectoryDeadlineTurnAR[1], 3);
    EXPECT_EQ(s.DirectoryDeadlineAtAR[1], 53);
    EXPECT_EQ(s.DirectoryDeadlineRetryMSAR[1], 1234);
    EXPECT_EQ(row(4, 2), -1);
    // A removal by a past deadline works the same as by turn 0.
    EXPECT_TRUE(scr_ServerDeadlineUpsert(d.g, 4, 1, 5, -1));
    EXPECT_EQ(s.DirectoryDeadlineCount, 1);
}

TEST_F(DeadlineTable, AFullTableRefusesNewRowsAndSetsOverflow) {
    // 4096 rows fill the table exactly, which is not yet an overflow.
    for (int i = 1; i <= 4096; ++i) ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 1, i, 1, 10));
    EXPECT_FALSE(s.DirectoryDeadlineOverflow);
    EXPECT_TRUE(scr_ServerDeadlineUpsert(d.g, 1, 17, 2, 11));  // existing rows still change
    EXPECT_FALSE(scr_ServerDeadlineUpsert(d.g, 2, 1, 1, 10));
    EXPECT_TRUE(s.DirectoryDeadlineOverflow);
    EXPECT_EQ(s.DirectoryDeadlineCount, 4096);
}

TEST_F(DeadlineTable, RebuildKeepsOnlyCampaignsADirectoryMayRun) {
    Checkpoint good;
    good.high = 10, good.low = 1;
    writeCheckpoint(good);

    // The newest turn folder without a checkpoint gives way to the one before it.
    Checkpoint older = good;
    older.low = 2, older.round = older.deadlineRound = 3, older.deadline = 20001.25;
    writeCheckpoint(older);
    ASSERT_TRUE(d.g.platform.files().makeDirs(pathJoin(s.SaveRoot, "Campaign_10-2/Host/Turn4")));

    // The edits capture nothing, so they convert to plain function pointers.
    struct Bad {
        const char* why;
        void (*edit)(Checkpoint&);
    };
    // Each entry spoils one condition of an otherwise acceptable checkpoint, so a row that appears
    // points to the condition that was not checked.
    const Bad bad[] = {
        {"turn 0 only", [](Checkpoint& c) { c.round = c.deadlineRound = 0; }},
        {"guest seat",
         [](Checkpoint& c) {
             c.kinds = {3, 1};
         }},
        {"device seat",
         [](Checkpoint& c) {
             c.kinds = {2, 3};
         }},
        {"no service seat",
         [](Checkpoint& c) {
             c.kinds = {0, 0};
         }},
        {"host seated", [](Checkpoint& c) { c.host = "HOST|1|3|4|5"; }},
        {"no host record", [](Checkpoint& c) { c.host = "GMINTEL|1"; }},
        {"terminal", [](Checkpoint& c) { c.postHuman = "POSTHUMAN|0|0|0|1|2|1"; }},
        {"post-human", [](Checkpoint& c) { c.postHuman = "POSTHUMAN|1|4|0|0|0|0"; }},
        {"short of players", [](Checkpoint& c) { c.players = 3; }},
        {"deadline of another turn", [](Checkpoint& c) { c.deadlineRound = 2; }},
        {"no deadline", [](Checkpoint& c) { c.deadline = 0; }},
        {"another campaign's ids", [](Checkpoint& c) { c.high = 99; }},
    };
    for (size_t i = 0; i < std::size(bad); ++i) {
        Checkpoint c;
        c.high = 20, c.low = uint32_t(i + 1);
        bad[i].edit(c);
        // The folder is named from the index, not from the edited ids; the last case thus writes
        // high id 99 into a folder named for 20.
        writeCheckpoint(c, saveCampaignFolderName(20, uint32_t(i + 1)));
    }
    // Names that are not campaign folders of the written form.
    for (const char* name : {"Campaign_0-5", "Campaign_07-5", "Campaign_x", "Campaign_8-"}) {
        Checkpoint c;
        c.high = 8, c.low = 5;
        writeCheckpoint(c, name);
    }

    // Starting from no rows, whatever is found afterwards came from the stored checkpoints.
    s.DirectoryDeadlineCount = 0;
    ASSERT_TRUE(scr_ServerDeadlineRebuild(d.g));
    EXPECT_EQ(s.DirectoryDeadlineCount, 2);
    ASSERT_GE(row(10, 1), 0);
    ASSERT_GE(row(10, 2), 0);
    EXPECT_EQ(s.DirectoryDeadlineTurnAR[size_t(row(10, 2))], 3);
    EXPECT_EQ(s.DirectoryDeadlineAtAR[size_t(row(10, 2))], 20001.25);
    for (size_t i = 0; i < std::size(bad); ++i) EXPECT_EQ(row(20, double(i + 1)), -1) << bad[i].why;
}

// The limit counts campaign folders, not usable campaigns: 4096 folders with a single checkpoint
// rebuild to one row.
TEST_F(DeadlineTable, RebuildHoldsAtMost4096CampaignFolders) {
    FileSystem& fs = d.g.platform.files();
    Checkpoint c;
    c.high = 1, c.low = 1;
    writeCheckpoint(c);
    for (int i = 2; i <= 4096; ++i)
        ASSERT_TRUE(fs.makeDirs(pathJoin(s.SaveRoot, saveCampaignFolderName(1, uint32_t(i)))));
    ASSERT_TRUE(scr_ServerDeadlineRebuild(d.g));
    EXPECT_EQ(s.DirectoryDeadlineCount, 1);
    EXPECT_FALSE(s.DirectoryDeadlineOverflow);

    ASSERT_TRUE(fs.makeDirs(pathJoin(s.SaveRoot, "Campaign_2-1")));
    // The 4097th folder fails the whole rebuild and leaves the table empty, dropping even the
    // valid campaign instead of keeping a partial list.
    EXPECT_FALSE(scr_ServerDeadlineRebuild(d.g));
    EXPECT_EQ(s.DirectoryDeadlineCount, 0);
    EXPECT_TRUE(s.DirectoryDeadlineOverflow);
}

TEST_F(DeadlineTable, RunsTheEarliestDueRowThenSpacesAndRetries) {
    const double now = at(2031, 3, 4, 12, 0, 0);
    d.platform.clock_.setDateTime(now);
    d.platform.clock_.setRunMs(10000);
    // Rows 0 to 3 follow the order of these upserts. Row 0 lies ahead of the clock, row 1 passes
    // at 10:00, and rows 2 and 3 both pass at 09:00.
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 1, 1, 1, now + 1));  // not yet due
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 1, 2, 1, at(2031, 3, 4, 9, 5, 0)));
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 1, 3, 1, at(2031, 3, 4, 8, 10, 0)));
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 1, 4, 1, at(2031, 3, 4, 8, 50, 0)));  // same hour

    // Rows 2 and 3 tie for the earliest pass time and the lower index wins. Its retry is set to
    // 10000 + 5000 = 15000 ms.
    ASSERT_TRUE(scr_ServerDeadlineRunDue(d.g));
    finishJob();
    EXPECT_EQ(s.DirectoryDeadlineLastRunMS, 10000);
    EXPECT_EQ(s.DirectoryDeadlineRetryMSAR[2], 15000);
    // Two starts must be at least 250 ms apart: 249 is refused, one more is enough.
    d.platform.clock_.advanceMs(249);
    EXPECT_FALSE(scr_ServerDeadlineRunDue(d.g));
    d.platform.clock_.advanceMs(1);
    ASSERT_TRUE(scr_ServerDeadlineRunDue(d.g));  // the same pass time at the higher index
    finishJob();
    d.platform.clock_.advanceMs(250);
    ASSERT_TRUE(scr_ServerDeadlineRunDue(d.g));
    finishJob();
    d.platform.clock_.advanceMs(250);
    EXPECT_FALSE(scr_ServerDeadlineRunDue(d.g));  // every due row waits for its retry
    // The three retries fall at 15000, 15250 and 15500 ms, so only row 2 is free again, exactly at
    // its own time.
    d.platform.clock_.setRunMs(15000);
    ASSERT_TRUE(scr_ServerDeadlineRunDue(d.g));
    finishJob();
    const std::vector<std::pair<double, double>> expected = {{1, 3}, {1, 4}, {1, 2}, {1, 3}};
    EXPECT_EQ(started, expected);

    s.DirectoryHostActive = false;
    // By 60000 ms every retry has expired, so the inactive host is what stops the run.
    d.platform.clock_.setRunMs(60000);
    EXPECT_FALSE(scr_ServerDeadlineRunDue(d.g));
}

// Deadlines are kept in local wall time: on the night the clocks skip 02:00 to 03:00 a pass
// time of 02:00 is reached by 03:00 and runs once; on the night 02:00 falls back to 01:00 a
// pass time of 02:00 waits for the wall clock to reach it.
TEST_F(DeadlineTable, DaylightSavingNightsNeitherSkipNorRepeatAPass) {
    d.platform.clock_.setRunMs(10000);
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 1, 1, 1, at(2031, 3, 30, 1, 30, 0)));
    d.platform.clock_.setDateTime(at(2031, 3, 30, 1, 59, 59));
    EXPECT_FALSE(scr_ServerDeadlineRunDue(d.g));
    d.platform.clock_.setDateTime(at(2031, 3, 30, 3, 0, 0));
    EXPECT_TRUE(scr_ServerDeadlineRunDue(d.g));
    finishJob();
    // One second is past the 250 ms spacing but within the 5000 ms retry, so the row is still held
    // back.
    d.platform.clock_.advanceMs(1000);
    EXPECT_FALSE(scr_ServerDeadlineRunDue(d.g));

    // The new turn also clears the retry left by the March run, which would otherwise hold this
    // row back.
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 1, 1, 2, at(2031, 10, 26, 1, 40, 0)));
    d.platform.clock_.setDateTime(at(2031, 10, 26, 1, 59, 0));
    EXPECT_FALSE(scr_ServerDeadlineRunDue(d.g));
    d.platform.clock_.setDateTime(at(2031, 10, 26, 1, 10, 0));  // the repeated hour
    EXPECT_FALSE(scr_ServerDeadlineRunDue(d.g));
    d.platform.clock_.setDateTime(at(2031, 10, 26, 2, 0, 0));
    EXPECT_TRUE(scr_ServerDeadlineRunDue(d.g));
    // The second job is counted without being finished, because the starter records the ids before
    // the job takes a step.
    EXPECT_EQ(started.size(), 2u);
}

}  // namespace
