#include "host/server_work.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "host/galaxy_startup.h"
#include "test_support.h"

namespace {

// A microsecond timer that the test moves by hand; every read may also advance it, so a
// slice's budget runs out after a known number of budget tests.
class SteppedClock : public Clock {
  public:
    int64_t now = 1'000'000;
    int64_t perRead = 0;
    int64_t runMs() override { return now / 1000; }
    int64_t timerUs() override {
        int64_t t = now;
        now += perRead;
        return t;
    }
    double dateTimeNow() override { return 20000.5; }
};

class ClockedPlatform : public Platform {
  public:
    explicit ClockedPlatform(Platform& base) : base_(base) {}
    Clock& clock() override { return clock_; }
    FileSystem& files() override { return base_.files(); }
    Environment& env() override { return base_.env(); }
    Logger& log() override { return base_.log(); }
    std::string dataRoot() override { return base_.dataRoot(); }
    SteppedClock clock_;

  private:
    Platform& base_;
};

struct Fixture : ::testing::Test {
    TestPlatform base;
    ClockedPlatform platform{base};
    Game g{platform};
    std::vector<int> trace;

    void registerOp(const char* name, ServerWorkStarter fn) {
        ASSERT_TRUE(scr_ServerWorkRegister(g, name, std::move(fn)));
    }
    ServerWorkJob& job() { return g.global.ServerWorkJob; }
};

// A loop over `n` items that tests the budget before each iteration.
Resumable<double> slicedLoop(Game& g, int n, std::vector<int>* trace) {
    double sum = 0;
    for (int i = 1; i <= n; ++i) {
        co_await scr_ServerWorkBudget(g);
        trace->push_back(i);
        sum += i;
    }
    co_return sum;
}

Resumable<bool> callerOf(Game& g, int n, std::vector<int>* trace, double* seen) {
    double got = co_await slicedLoop(g, n, trace);
    *seen = got;
    co_return got > 0;
}

Resumable<bool> returnsAtOnce(Game&, bool value) {
    co_return value;
}

Resumable<WorkValue> returnsValue(Game&, WorkValue value) {
    co_return value;
}

Resumable<bool> holdsFileAndBuffers(Game& g, std::string path, int* file, int* b1, int* b2) {
    *file = scr_ServerWorkFileOpenWrite(g, path);
    *b1 = scr_ServerWorkBufferCreate(g);
    *b2 = scr_ServerWorkBufferCreate(g);
    for (;;) co_await scr_ServerWorkBudget(g);
}

Resumable<bool> searchesFiles(Game& g, int iterations, int* done) {
    (void)scr_ServerWorkFindFirst(g, pathJoin(g.platform.dataRoot(), "*.none"));
    for (int i = 0; i < iterations; ++i) {
        co_await scr_ServerWorkBudget(g);
        ++*done;
    }
    scr_ServerWorkFindClose(g);
    for (;;) co_await scr_ServerWorkBudget(g);
}

Resumable<int> plusOne(int x) {
    co_return x + 1;
}

Resumable<long> manyCalls(int n) {
    long sum = 0;
    for (int i = 0; i < n; ++i) sum += co_await plusOne(i);
    co_return sum;
}

// Long chains of finished calls must not deepen the stack, in a plain run or in one slice:
// a battle awaits its volleys hundreds of thousands of times.
TEST_F(Fixture, ManyAwaitedCallsKeepTheStackFlat) {
    constexpr int n = 300000;
    const long expected = long(n) * (n + 1) / 2;
    EXPECT_EQ(manyCalls(n).run(), expected);
    registerOp("scr_CombatVolley",
               serverWorkStarter([](Game&, const WorkArgs&) { return manyCalls(n); }));
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_CombatVolley"));
    scr_ServerWorkStep(g);  // the clock stands still: all of it runs in this slice
    EXPECT_FALSE(scr_ServerWorkActive(g));
    EXPECT_EQ(std::get<double>(job().result), double(expected));
}

TEST_F(Fixture, KindTableNamesAndGaps) {
    EXPECT_EQ(scr_ServerWorkKind("scr_SaveLoadMaster"), 0);
    EXPECT_EQ(scr_ServerWorkKind("scr_UpdatePlayerIntel"), 30);
    EXPECT_EQ(scr_ServerWorkKind("scr_ProcessOneInboxCampaign"), 32);
    EXPECT_EQ(scr_ServerWorkKind("scr_NPCWriteAudit"), 55);
    EXPECT_EQ(scr_ServerWorkKind("scr_Unknown"), -1);
    EXPECT_EQ(scr_ServerWorkKind(""), -1);
    EXPECT_FALSE(scr_ServerWorkRegister(g, "scr_NotInTable", nullptr));
}

TEST_F(Fixture, BeginRefusesUnknownUnregisteredAndSecondJob) {
    EXPECT_FALSE(scr_ServerWorkBegin(g, "scr_NotInTable"));
    EXPECT_FALSE(scr_ServerWorkBegin(g, "scr_SaveMaster"));  // in the table, nothing registered
    registerOp("scr_SaveMaster", serverWorkStarter([this](Game& gg, const WorkArgs&) {
                   return slicedLoop(gg, 5, &trace);
               }));
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_SaveMaster", {}, ServerWorkPurpose::Background));
    EXPECT_TRUE(scr_ServerWorldBusy(g));
    EXPECT_TRUE(trace.empty());  // nothing runs before the next slice
    EXPECT_FALSE(scr_ServerWorkBegin(g, "scr_SaveMaster", {}, ServerWorkPurpose::Request));
    EXPECT_EQ(job().purpose, ServerWorkPurpose::Background);
    EXPECT_EQ(job().depth, 1);
    scr_ServerWorkStep(g);
    EXPECT_FALSE(scr_ServerWorkActive(g));
    EXPECT_EQ(trace.size(), 5u);
    EXPECT_EQ(std::get<double>(job().result), 15.0);
}

TEST_F(Fixture, SlicedLoopResumesAtTheIterationWhereTimeRanOut) {
    // Each budget test reads the timer once; 8000 us at 80 us a read is spent after 100 reads.
    platform.clock_.perRead = 80;
    registerOp("scr_SaveMaster", serverWorkStarter([this](Game& gg, const WorkArgs&) {
                   return slicedLoop(gg, 200, &trace);
               }));
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_SaveMaster"));
    scr_ServerWorkStep(g);
    ASSERT_TRUE(scr_ServerWorkActive(g));
    ASSERT_FALSE(trace.empty());
    int last = trace.back();
    EXPECT_LT(last, 101);
    scr_ServerWorkStep(g);
    ASSERT_GT(trace.size(), size_t(last));
    EXPECT_EQ(trace[size_t(last)], last + 1);  // continues with the next iteration, none lost
    while (scr_ServerWorkActive(g)) scr_ServerWorkStep(g);
    ASSERT_EQ(trace.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(trace[size_t(i)], i + 1);

    // With time to spare the same loop finishes inside one slice.
    trace.clear();
    platform.clock_.perRead = 0;
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_SaveMaster"));
    scr_ServerWorkStep(g);
    EXPECT_FALSE(scr_ServerWorkActive(g));
    EXPECT_EQ(trace.size(), 200u);
}

// Short stretches between budget tests let the slice read its clock only every few tests,
// and the slice still ends before its budget is spent; a long one brings every test back to
// reading.
TEST_F(Fixture, TheClockIsReadEveryFewTestsWhileStretchesAreShort) {
    auto reads = [&](int64_t usPerRead, int iterations) {
        SteppedClock& c = platform.clock_;
        c.perRead = usPerRead;
        const int64_t start = c.now;
        registerOp("scr_SaveMaster", serverWorkStarter([&, iterations](Game& gg, const WorkArgs&) {
                       return slicedLoop(gg, iterations, &trace);
                   }));
        trace.clear();
        EXPECT_TRUE(scr_ServerWorkBegin(g, "scr_SaveMaster"));
        scr_ServerWorkStep(g);
        const int64_t n = usPerRead ? (c.now - start) / usPerRead : 0;
        EXPECT_LE(c.now - start, ServerWorkBudgetUs + usPerRead);
        while (scr_ServerWorkActive(g)) scr_ServerWorkStep(g);
        EXPECT_EQ(trace.size(), size_t(iterations));
        return n;
    };
    // 1 us a read: the whole loop in one slice with a sixteenth of the reads, or near it.
    EXPECT_LT(reads(1, 4000), 4000 / 8);
    // 500 us a read, over the sixteenth of a tenth of the budget: every test reads.
    EXPECT_GE(reads(500, 40), 14);
}

// A loop whose iterations cost `usAt(i)` microseconds each, as the clock the job reads sees it;
// it records each stretch between two clock reads.
Resumable<bool> costedLoop(Game& g, SteppedClock* clock, int n, int64_t (*usAt)(int)) {
    for (int i = 0; i < n; ++i) {
        co_await scr_ServerWorkBudget(g);
        clock->now += usAt(i);
    }
    co_return true;
}

// A run of cheap iterations lets the slice read its clock rarely; when the loop turns slow
// (each iteration up to a sixteenth of the tenth of the budget) no stretch between two reads
// passes that tenth, and no slice its budget, whether the costs rise at once or in a ramp.
TEST_F(Fixture, AStretchStaysWithinATenthOfTheBudgetWhenTheLoopTurnsSlow) {
    struct Case {
        const char* what;
        int64_t (*usAt)(int);
    };
    const Case cases[] = {
        {"cheap, then slow at once", [](int i) -> int64_t { return i < 3000 ? 0 : 50; }},
        {"slow, cheap, slow again", [](int i) -> int64_t { return (i / 1000) % 2 == 0 ? 50 : 0; }},
        {"a ramp", [](int i) -> int64_t { return std::min<int64_t>(50, i / 40); }},
    };
    // Each read of the clock is where a stretch ends.
    struct GapClock : SteppedClock {
        int64_t last = -1, longest = 0;
        int64_t timerUs() override {
            if (last >= 0) longest = std::max(longest, now - last);
            last = now;
            return SteppedClock::timerUs();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPlatform base2;
        GapClock clock;
        struct P : ClockedPlatform {
            using ClockedPlatform::ClockedPlatform;
            Clock* use = nullptr;
            Clock& clock() override { return *use; }
        } platform2{base2};
        platform2.use = &clock;
        Game g2{platform2};
        int64_t (*usAt)(int) = c.usAt;
        ASSERT_TRUE(scr_ServerWorkRegister(
            g2, "scr_SaveMaster", serverWorkStarter([&clock, usAt](Game& gg, const WorkArgs&) {
                return costedLoop(gg, &clock, 6000, usAt);
            })));
        ASSERT_TRUE(scr_ServerWorkBegin(g2, "scr_SaveMaster"));
        int64_t longestSlice = 0;
        while (scr_ServerWorkActive(g2)) {
            const int64_t start = clock.now;
            clock.last = -1;  // the gap between slices is the frame's, not the job's
            scr_ServerWorkStep(g2);
            longestSlice = std::max(longestSlice, clock.now - start);
        }
        EXPECT_LE(clock.longest, ServerWorkBudgetUs / 10);
        EXPECT_LE(longestSlice, ServerWorkBudgetUs);
    }
}

// Each host's slice budget, and a directory's counted from the start of the host's step: what
// its network step took comes out of the slice, and a slice always moves the job on.
TEST_F(Fixture, ADirectorysSliceEndsItsBudgetAfterTheStepBegan) {
    struct Role {
        bool dedicated, directory;
        int64_t budget;
    };
    for (const Role& r :
         {Role{false, false, ServerWorkBudgetUs}, Role{true, false, ServerWorkDedicatedBudgetUs},
          Role{false, true, ServerWorkDirectoryBudgetUs},
          Role{true, true, ServerWorkDirectoryBudgetUs}}) {
        g.ServerController.DedicatedRenderDisabled = r.dedicated;
        g.ServerController.DirectoryHostActive = r.directory;
        EXPECT_EQ(serverWorkSliceBudgetUs(g), r.budget);
    }
    ASSERT_LT(ServerWorkDirectoryBudgetUs, ServerWorkBudgetUs);

    SteppedClock& clock = platform.clock_;
    clock.perRead = 40;
    registerOp("scr_SaveMaster", serverWorkStarter([&](Game& gg, const WorkArgs&) {
                   return costedLoop(gg, &clock, 1'000'000, [](int) -> int64_t { return 40; });
               }));
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_SaveMaster"));
    const int64_t allowed = ServerWorkDirectoryBudgetUs / 10;  // the longest stretch
    for (const int64_t networkUs : {int64_t(0), int64_t(3000), int64_t(6800), int64_t(20000)}) {
        SCOPED_TRACE(networkUs);
        const int64_t start = clock.now;
        serverWorkFrameBegins(g);
        clock.now += networkUs;
        const int64_t sliceStart = clock.now;
        scr_ServerWorkStep(g);
        ASSERT_TRUE(scr_ServerWorkActive(g));
        EXPECT_GT(clock.now - sliceStart, allowed / 2);
        EXPECT_LE(clock.now - start,
                  std::max(ServerWorkDirectoryBudgetUs, networkUs + 2 * allowed) + allowed);
        if (networkUs < ServerWorkDirectoryBudgetUs / 2) {
            EXPECT_LE(clock.now - start, ServerWorkDirectoryBudgetUs);
        }
    }
    // A slice without a marked step start (as one stepped outside the host's step) has its own
    // whole budget, and a mark serves one slice only.
    for (int k = 0; k < 2; ++k) {
        if (k == 0) serverWorkFrameBegins(g);
        clock.now += 3000;
        const int64_t sliceStart = clock.now;
        scr_ServerWorkStep(g);
        const int64_t took = clock.now - sliceStart;
        if (k == 0) {
            EXPECT_LE(took, ServerWorkDirectoryBudgetUs - 3000);
        } else {
            EXPECT_GT(took, ServerWorkDirectoryBudgetUs - 3000 + allowed);
        }
        EXPECT_LE(took, ServerWorkDirectoryBudgetUs);
    }
    scr_ServerWorkCancel(g);
}

// Six milliseconds of cheap iterations, then a step of `stepUs` in one piece behind a room
// test, `steps` times over: each step comes late in a slice, after stretches too short to warn
// of it.
Resumable<bool> lateLongSteps(Game& g, SteppedClock* clock, StepCost* cost, int64_t stepUs,
                              int steps, int* done) {
    for (int k = 0; k < steps; ++k) {
        for (int i = 0; i < 120; ++i) {
            co_await scr_ServerWorkBudget(g);
            clock->now += 50;
        }
        co_await serverWorkRoomFor(g, *cost);
        clock->now += stepUs;
        ++*done;
    }
    co_await scr_ServerWorkBudget(g);
    co_return true;
}

// Once a step's cost is known, a slice with less left ends before it rather than running past
// its budget; a step dearer than the most a slice keeps back still runs, at a slice's start.
TEST_F(Fixture, ASliceEndsBeforeAKnownLongStepThatWouldNotFit) {
    for (const int64_t stepUs : {int64_t(2500), int64_t(6000)}) {
        SCOPED_TRACE(stepUs);
        SteppedClock& clock = platform.clock_;
        StepCost cost;
        int done = 0;
        registerOp("scr_SaveMaster", serverWorkStarter([&](Game& gg, const WorkArgs&) {
                       return lateLongSteps(gg, &clock, &cost, stepUs, 4, &done);
                   }));
        ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_SaveMaster"));
        int64_t longestLater = 0;
        for (int slices = 0; scr_ServerWorkActive(g); ++slices) {
            ASSERT_LT(slices, 100);
            const bool learnt = cost.us() > 0;
            const int64_t start = clock.now;
            scr_ServerWorkStep(g);
            if (learnt) longestLater = std::max(longestLater, clock.now - start);
        }
        EXPECT_EQ(done, 4);
        EXPECT_GE(cost.us(), stepUs);
        EXPECT_LE(longestLater, ServerWorkBudgetUs + 100);
        // Plainly nothing is learnt and nothing stops.
        StepCost plainCost;
        done = 0;
        EXPECT_TRUE(lateLongSteps(g, &clock, &plainCost, stepUs, 2, &done).run());
        EXPECT_EQ(done, 2);
        EXPECT_EQ(plainCost.us(), 0);
    }
}

TEST_F(Fixture, PausedCalleeLeavesCallerPausedAndHandsBackItsValue) {
    platform.clock_.perRead = 500;  // a slice allows a handful of iterations
    double seen = -1;
    registerOp("scr_NPCPrepareRound", serverWorkStarter([&](Game& gg, const WorkArgs&) {
                   return callerOf(gg, 60, &trace, &seen);
               }));
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_NPCPrepareRound"));
    scr_ServerWorkStep(g);
    ASSERT_TRUE(scr_ServerWorkActive(g));
    EXPECT_EQ(job().depth, 2);  // the callee is on top of its caller
    EXPECT_EQ(seen, -1);
    while (scr_ServerWorkActive(g)) scr_ServerWorkStep(g);
    EXPECT_EQ(seen, 1830.0);
    EXPECT_EQ(trace.size(), 60u);
    EXPECT_TRUE(std::holds_alternative<bool>(job().result) && std::get<bool>(job().result));
}

TEST_F(Fixture, PlainFormRunsTheSameCoroutineToTheEnd) {
    platform.clock_.perRead = 100000;  // a plain run never looks at the budget
    double seen = 0;
    EXPECT_TRUE(callerOf(g, 300, &trace, &seen).run());
    EXPECT_EQ(seen, 45150.0);
    EXPECT_EQ(trace.size(), 300u);
}

TEST_F(Fixture, FinishByPurposeSeesAcceptedOnlyForExactTrue) {
    struct Case {
        WorkValue result;
        bool accepted;
    };
    std::vector<bool> finished;
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::ReleaseLocal,
                                 [&](Game&, ServerWorkJob&, bool ok) { finished.push_back(ok); });
    for (const Case& c : {Case{true, true}, Case{false, false}, Case{1.0, false},
                          Case{std::string("true"), false}, Case{WorkValue(), false}}) {
        registerOp("scr_ServerReleaseControl",
                   serverWorkStarter(
                       [v = c.result](Game& gg, const WorkArgs&) { return returnsValue(gg, v); }));
        ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_ServerReleaseControl", {},
                                        ServerWorkPurpose::ReleaseLocal));
        scr_ServerWorkStep(g);
        EXPECT_EQ(finished.back(), c.accepted);
    }
    EXPECT_EQ(finished, (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(Fixture, StartupPurposesActOnlyWhileTheStartupRuns) {
    registerOp("scr_NPCPrepareRound", serverWorkStarter([](Game& gg, const WorkArgs& a) {
                   return returnsAtOnce(gg, scr_ServerWorkArgBool(a, 1, false));
               }));
    registerGalaxyStartupWork(g);  // the start-up's finishes; the planner above stays
    GalaxyStartupState& st = g.global.GalaxyStartup;
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_NPCPrepareRound", {225.0, false},
                                    ServerWorkPurpose::StartupNpc));
    scr_ServerWorkStep(g);
    EXPECT_FALSE(st.npcCaptured);  // no start-up was running

    st.active = true;
    st.phase = "npc";
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_NPCPrepareRound", {225.0, false},
                                    ServerWorkPurpose::StartupNpc));
    scr_ServerWorkStep(g);
    EXPECT_TRUE(st.npcCaptured);
    EXPECT_TRUE(st.npcFailed);
    EXPECT_EQ(st.phase, "save");
}

TEST_F(Fixture, FinishMayBeginTheNextJob) {
    registerOp("scr_SaveMaster", serverWorkStarter([](Game& gg, const WorkArgs&) {
                   return returnsAtOnce(gg, true);
               }));
    registerOp("scr_ServerLobbyStartFinish", serverWorkStarter([](Game& gg, const WorkArgs&) {
                   return returnsAtOnce(gg, true);
               }));
    int finishes = 0;
    scr_ServerWorkRegisterFinish(
        g, ServerWorkPurpose::Background, [&](Game& gg, ServerWorkJob&, bool) {
            ++finishes;
            EXPECT_TRUE(
                scr_ServerWorkBegin(gg, "scr_ServerLobbyStartFinish", {}, ServerWorkPurpose::None));
        });
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_SaveMaster", {}, ServerWorkPurpose::Background));
    scr_ServerWorkStep(g);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(scr_ServerWorkActive(g));
    scr_ServerWorkStep(g);
    EXPECT_FALSE(scr_ServerWorkActive(g));
}

TEST_F(Fixture, CancelClosesTrackedFileAndDeletesTrackedBuffers) {
    platform.clock_.perRead = 1000;
    int file = -1, b1 = -1, b2 = -1;
    const std::string path = pathJoin(g.platform.dataRoot(), "held.txt");
    registerOp("scr_SaveMaster", serverWorkStarter([&](Game& gg, const WorkArgs&) {
                   return holdsFileAndBuffers(gg, path, &file, &b1, &b2);
               }));
    bool finished = false;
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::Request,
                                 [&](Game&, ServerWorkJob&, bool) { finished = true; });
    ServerWorkDeferredRequest req;
    req.message = std::make_shared<ByteBuffer>();
    std::weak_ptr<ByteBuffer> copy = req.message;
    ASSERT_TRUE(
        scr_ServerWorkBegin(g, "scr_SaveMaster", {}, ServerWorkPurpose::Request, std::move(req)));
    scr_ServerWorkStep(g);  // never ends by itself
    ASSERT_TRUE(scr_ServerWorkActive(g));
    ASSERT_GE(file, 0);
    EXPECT_TRUE(g.platform.files().textIsOpen(file));
    EXPECT_TRUE(g.global.Buffers.exists(b1));
    EXPECT_TRUE(g.global.Buffers.exists(b2));

    scr_ServerWorkCancel(g);
    EXPECT_FALSE(scr_ServerWorkActive(g));
    EXPECT_FALSE(g.platform.files().textIsOpen(file));
    EXPECT_FALSE(g.global.Buffers.exists(b1));
    EXPECT_FALSE(g.global.Buffers.exists(b2));
    EXPECT_TRUE(copy.expired());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(job().request));
    EXPECT_FALSE(finished);  // nothing is answered on cancel
}

TEST_F(Fixture, SliceWithAnOpenFileSearchRunsPastItsBudget) {
    platform.clock_.perRead = 1000;  // eight budget tests would spend a slice
    int done = 0;
    registerOp("scr_ProcessOneInboxCampaign", serverWorkStarter([&](Game& gg, const WorkArgs&) {
                   return searchesFiles(gg, 50, &done);
               }));
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_ProcessOneInboxCampaign", {0.0, 0.0},
                                    ServerWorkPurpose::Background));
    scr_ServerWorkStep(g);
    EXPECT_EQ(done, 50);
    EXPECT_FALSE(job().findOpen);
    scr_ServerWorkCancel(g);
}

TEST_F(Fixture, RoutedVariablesTravelWithTheJob) {
    registerOp("scr_SaveMaster", serverWorkStarter([](Game& gg, const WorkArgs&) {
                   return [](Game& g2) -> Resumable<bool> {
                       g2.ServerController.RoutedTurn += 1;
                       for (;;) co_await scr_ServerWorkBudget(g2);
                   }(gg);
               }));
    platform.clock_.perRead = 3000;
    g.ServerController.RoutedTurn = 7;
    g.ServerController.RoutedCampaignName = "Alpha";
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_SaveMaster"));
    g.ServerController.RoutedTurn = 100;  // other code between slices uses the variables too
    g.ServerController.RoutedCampaignName = "Other";
    scr_ServerWorkStep(g);
    EXPECT_EQ(g.ServerController.RoutedTurn, 8);
    EXPECT_EQ(g.ServerController.RoutedCampaignName, "Alpha");
    scr_ServerWorkCancel(g);
}

// A slice that runs more than 2 ms past its budget says so once on the debug log, naming the
// job's kind; one within that margin says nothing.
TEST_F(Fixture, SliceOverrunWritesOneDebugLine) {
    struct Case {
        int64_t workUs;  // done in one go, without a budget test
        const char* line;
    };
    const Case cases[] = {
        {ServerWorkBudgetUs + ServerWorkOverrunLogUs, nullptr},
        {ServerWorkBudgetUs + ServerWorkOverrunLogUs + 1,
         "ServerWork slice overran its budget by 2001 us in scr_SaveMaster"},
    };
    for (const Case& c : cases) {
        base.log_.lines.clear();
        registerOp("scr_SaveMaster", serverWorkStarter([&, us = c.workUs](Game&, const WorkArgs&) {
                       return [](SteppedClock* clock, int64_t work) -> Resumable<bool> {
                           clock->now += work;
                           co_return true;
                       }(&platform.clock_, us);
                   }));
        ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_SaveMaster"));
        scr_ServerWorkStep(g);
        EXPECT_FALSE(scr_ServerWorkActive(g));
        if (c.line)
            EXPECT_EQ(base.log_.lines, std::vector<std::string>{c.line});
        else
            EXPECT_TRUE(base.log_.lines.empty());
    }
}

// The debug checks (debug and sanitizer builds) catch the misuses that let work escape a job's
// budget or silently not happen.
std::vector<ResumableFault> faults;
void recordFault(ResumableFault f) {
    faults.push_back(f);
}

// A slice that is always spent: a chain that sees it pauses at its first budget test.
struct SpentSlice final : WorkSlice {
    bool sliceSpent() override { return true; }
    void pushFrame(std::coroutine_handle<>) override {}
    void popFrame(WorkValue) override {}
};

Resumable<void> pausesUnderSlice(std::coroutine_handle<resumable_detail::Promise<void>>* self,
                                 WorkSlice* slice) {
    self->promise().ctx.slice = slice;
    co_await scr_ServerWorkBudget(*slice);
}

Resumable<bool> runsPlainly(Game& g, std::vector<int>* trace) {
    const double sum = slicedLoop(g, 3, trace).run();
    co_return sum == 6;
}

TEST_F(Fixture, DebugChecksCatchBudgetEscapes) {
    if (!resumable_detail::kChecks) GTEST_SKIP() << "the checks are compiled out of this build";
    faults.clear();
    const ResumableFaultHandler previous = setResumableFaultHandler(recordFault);

    // Run, awaited or handed to a job: none of that is a fault.
    double seen = 0;
    EXPECT_TRUE(callerOf(g, 3, &trace, &seen).run());
    EXPECT_TRUE(runsPlainly(g, &trace).run());
    registerOp("scr_SaveMaster", serverWorkStarter([this, &seen](Game& gg, const WorkArgs&) {
                   return callerOf(gg, 3, &trace, &seen);
               }));
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_SaveMaster"));
    scr_ServerWorkCancel(g);  // the job drops its root before it ever ran
    EXPECT_EQ(faults, std::vector<ResumableFault>{});

    // The plain form inside a slice, where its loops would ignore the budget.
    registerOp("scr_SaveMaster", serverWorkStarter([this](Game& gg, const WorkArgs&) {
                   return runsPlainly(gg, &trace);
               }));
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_SaveMaster"));
    scr_ServerWorkStep(g);
    EXPECT_EQ(faults, std::vector<ResumableFault>{ResumableFault::RunInsideSlice});

    // An operation called and dropped: it never happens.
    faults.clear();
    { Resumable<double> dropped = slicedLoop(g, 3, &trace); }
    EXPECT_EQ(faults, std::vector<ResumableFault>{ResumableFault::DroppedUnrun});

    // A plain run that comes back paused.
    faults.clear();
    SpentSlice spent;
    std::coroutine_handle<resumable_detail::Promise<void>> self;
    Resumable<void> paused = pausesUnderSlice(&self, &spent);
    self = paused.handle();
    std::move(paused).run();
    EXPECT_EQ(faults, std::vector<ResumableFault>{ResumableFault::RunUnfinished});

    setResumableFaultHandler(previous);
}

TEST(ResumableDeathTest, ADroppedOperationAbortsByDefault) {
    if (!resumable_detail::kChecks) GTEST_SKIP() << "the checks are compiled out of this build";
    EXPECT_DEATH({ Resumable<int> dropped = plusOne(1); },
                 "coroutine destroyed without having run");
}

}  // namespace
