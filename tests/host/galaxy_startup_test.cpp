// The galaxy start-up: refusals, the waiting frames, sliced generation within its budget and
// equal to an unbroken run, failed attempts, the commit, NPC and save phases, and progress.
#include "host/galaxy_startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "game.h"
#include "host/galaxy_generate.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "sim/rule_tables.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/master_checkpoint_writer.h"
#include "test_support.h"
#include "text/text.h"

namespace {

// Walls on all four sides of the middle sector of a 3 x 3 galaxy: every attempt fails.
const std::vector<GalaxyWallPair> kEnclosed{{2, 5}, {4, 5}, {5, 6}, {5, 8}};

// A player's host in its lobby: seat 1 is the host's own, hosting, storage ready.
struct Lobby {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& sc = g.ServerController;
    GalaxyStartupState& st = g.global.GalaxyStartup;
    ManualClock& clock = t->platform.clock_;

    explicit Lobby(int n = 5) {
        scr_LanguageInit(g);
        worldStateCreate(g);
        scr_InitShipLibrary(g, g.ClientController);
        scr_InitStructureLibrary(g, g.ClientController);
        scr_ServerWorkRegisterAll(g);
        scr_SaveInit(g);
        sc.SaveRoot = t->platform.root() + "/saves";
        sc.GameSectorWidth = sc.GameSectorHeight = n;
        sc.GameSectorCount = n * n;
        sc.NetworkSeatCapacity = (n * n + 1) / 2;
        sc.NetworkMode = 1;
        sc.HostPlayerSlot = 0;
        sc.ConnectedAR[0] = true;
        sc.PlayerIdentityKindAR[0] = 1;
        sc.PlayerNameAR[0] = "Host";
        sc.RosterPlayerCount = 1;
    }
    // One frame of the host: the start-up's step, then the job's slice.
    void frame() {
        scr_GalaxyStartupStep(g);
        scr_ServerWorkStep(g);
    }
    // Frames until the start-up ends or `until` holds; false when it never did.
    bool runUntil(const std::function<bool()>& until, int limit = 100000) {
        for (int i = 0; i < limit; ++i) {
            if (!st.active || until()) return true;
            frame();
        }
        return false;
    }
    bool beginningSaved() {
        return t->platform.files().exists(
            saveMasterPath(sc.CampaignRoot, 1, kMasterBeginningState));
    }
};

// Every file below `root`, by its path relative to it.
std::map<std::string, std::string> filesBelow(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[std::filesystem::relative(e.path(), root).string()] = bytes.str();
    }
    return out;
}

}  // namespace

TEST(GalaxyStartup, BeginRefusals) {
    struct Case {
        const char* name;
        int width, height;
        std::string command;
        std::function<void(obj_ServerController&)> setup;
        bool sizeText;
    };
    const Case cases[] = {
        {"size 11", 11, 11, "Start", {}, true},
        {"size 2", 2, 2, "Start", {}, true},
        {"width and height differ", 5, 6, "Start", {}, true},
        {"dedicated host", 5, 5, "Start",
         [](obj_ServerController& s) { s.DedicatedRenderDisabled = true; }, false},
        {"directory command on a player's host", 5, 5, "Directory", {}, false},
        {"unknown command", 5, 5, "Go", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lobby l;
        l.sc.GameSectorWidth = c.width;
        l.sc.GameSectorHeight = c.height;
        if (c.setup) c.setup(l.sc);
        EXPECT_FALSE(scr_GalaxyStartupBegin(l.g, c.command));
        EXPECT_FALSE(scr_GalaxyStartupActive(l.g));
        EXPECT_FALSE(scr_ServerWorldBusy(l.g));
        EXPECT_EQ(l.g.ClientController.OrderStatus,
                  c.sizeText ? "Galaxy size must be between 3x3 and 10x10." : "");
    }
}

TEST(GalaxyStartup, BeginWhileRunningChangesNothing) {
    Lobby l;
    ASSERT_TRUE(scr_GalaxyStartupBegin(l.g, "Start"));
    EXPECT_TRUE(scr_ServerWorldBusy(l.g));
    const int64_t seed = l.st.seed;
    const auto candidate = l.st.candidate;
    l.sc.GameSectorWidth = 11;  // would be refused by a fresh begin
    EXPECT_TRUE(scr_GalaxyStartupBegin(l.g, "Start"));
    EXPECT_EQ(l.st.seed, seed);
    EXPECT_EQ(l.st.candidate, candidate);
    EXPECT_EQ(l.st.phase, "generation");
    EXPECT_EQ(l.st.waitFrames, 2);
}

// Sliced over frames by the timer, the start-up makes the galaxy an unbroken run makes; no
// frame runs more than the budget's worth of steps or more than one stage.
TEST(GalaxyStartup, SlicedGenerationMatchesUnbrokenRunWithinBudget) {
    Lobby l(5);
    constexpr int64_t kStepUs = 700;  // every timer read costs this much
    l.clock.setTimerStepUs(kStepUs);
    ASSERT_TRUE(scr_GalaxyStartupBegin(l.g, "Start"));

    // The first two frames generate nothing.
    for (int i = 0; i < 2; ++i) {
        l.frame();
        EXPECT_EQ(l.st.candidate->cursor, 0);
        EXPECT_EQ(l.st.candidate->stage, GalaxyStage::Placement);
    }

    std::vector<int> placementDone;
    int frames = 0;
    while (l.st.phase == "generation") {
        ASSERT_TRUE(l.st.candidate);
        const GalaxyAttempt before = *l.st.candidate;
        const GalaxyStartupProgress p = galaxyStartupProgress(l.g);
        if (before.stage == GalaxyStage::Placement) {
            EXPECT_EQ(p.label, "Placing Stars");
            EXPECT_EQ(p.total, 200);
            placementDone.push_back(p.done);
        }
        l.frame();
        ++frames;
        ASSERT_LT(frames, 100000);
        if (l.st.phase != "generation" || l.st.candidate.get() == nullptr) break;
        const GalaxyAttempt& after = *l.st.candidate;
        if (after.stage == before.stage) {
            EXPECT_LE(after.cursor - before.cursor, 8000 / kStepUs + 1);
        } else {
            EXPECT_EQ(int(after.stage), int(before.stage) + 1) << "one stage per frame";
        }
    }
    ASSERT_EQ(l.st.phase, "commit");
    ASSERT_TRUE(l.st.topology);
    for (size_t i = 0; i < placementDone.size(); ++i) EXPECT_EQ(placementDone[i] % 8, 0);
    EXPECT_EQ(placementDone.front(), 0);
    EXPECT_GT(placementDone.size(), 2u);

    Lobby other(5);
    const std::optional<GalaxyAttempt> whole = scr_GalaxyGenerate(other.g, 5, l.st.seed);
    ASSERT_TRUE(whole);
    EXPECT_EQ(l.st.topology->post, whole->post);
    EXPECT_EQ(l.st.topology->edges, whole->edges);
    EXPECT_EQ(l.st.topology->metadata, whole->metadata);
    EXPECT_TRUE(l.st.topology->lookup.empty());
}

TEST(GalaxyStartup, EveryAttemptFailingWritesThreeDumpsAndEnds) {
    Lobby l(3);
    ASSERT_TRUE(scr_GalaxyStartupBegin(l.g, "Start"));
    l.st.pairs = kEnclosed;
    l.st.candidate =
        std::make_shared<GalaxyAttempt>(scr_GalaxyAttemptBegin(3, l.st.seed, kEnclosed));
    std::vector<int64_t> seeds{l.st.attemptSeed};
    ASSERT_TRUE(l.runUntil([&] {
        if (l.st.attemptSeed != seeds.back()) seeds.push_back(l.st.attemptSeed);
        return false;
    }));
    EXPECT_FALSE(scr_GalaxyStartupActive(l.g));
    EXPECT_EQ(seeds.size(), 3u);
    const std::string folder = l.sc.SaveRoot + "/GenerationFailures";
    int dumps = 0;
    for (int a = 1; a <= 3; ++a)
        dumps += l.t->platform.files().exists(folder + "/Galaxy_" + std::to_string(l.st.seed) +
                                              "_" + std::to_string(a) + ".json");
    EXPECT_EQ(dumps, 3);
    const std::string& error = l.sc.GalaxyGenerationError;
    EXPECT_EQ(error.rfind(folder + "/Galaxy_" + std::to_string(l.st.seed) + "_3.json (", 0), 0u)
        << error;
    EXPECT_EQ(l.g.ClientController.OrderStatus,
              "Galaxy generation failed. See host diagnostics: " + error);
    EXPECT_EQ(l.sc.SessionPhase, 0);
}

TEST(GalaxyStartup, UnwritableDumpEndsAtOnce) {
    Lobby l(3);
    ASSERT_TRUE(scr_GalaxyStartupBegin(l.g, "Start"));
    l.st.candidate =
        std::make_shared<GalaxyAttempt>(scr_GalaxyAttemptBegin(3, l.st.seed, kEnclosed));
    l.t->platform.files_.failReplaceStepAlways(FileStep::WriteTemp);
    ASSERT_TRUE(l.runUntil([] { return false; }));
    EXPECT_EQ(l.st.attempt, 1);
    EXPECT_EQ(l.sc.GalaxyGenerationError, l.sc.SaveRoot + "/GenerationFailures (write failed)");
}

// The whole road: commit, NPC planning as a job (or none), the checkpoint, the status line.
TEST(GalaxyStartup, CommitPlansAndSaves) {
    struct Case {
        const char* name;
        bool npcs;
        bool planningFails;  // the round stores hold only the host's seat: every plan is refused
        bool failSave;
        const char* status;
    };
    const std::string storage = "Game started, but save storage is unavailable: ";
    const Case cases[] = {
        {"every NPC planned", true, false, false, ""},
        {"planning fails", true, true, false,
         "NPC planning did not finish. See the host audit files."},
        {"no NPC seats", false, false, false, ""},
        {"checkpoint cannot be written", true, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lobby l(4);
        l.sc.NPCsEnabled = c.npcs;
        ASSERT_TRUE(scr_GalaxyStartupBegin(l.g, "Start"));
        ASSERT_TRUE(l.runUntil([&] { return l.st.phase == "npc"; }));
        ASSERT_EQ(l.st.phase, "npc");
        EXPECT_EQ(l.sc.SessionPhase, 1);
        EXPECT_EQ(l.g.WorldState.TurnNumber, 1);
        EXPECT_EQ(l.g.WorldState.ScenarioSeed, l.st.seed);
        EXPECT_EQ(l.st.npcTotal, c.npcs ? l.g.WorldState.PlayerCount - 1 : 0);
        // Publication during the commit planned nothing, but the round its guests were sent
        // is stored: a host stopped from here on has its campaign to reopen.
        EXPECT_EQ(scr_NPCPlansReady(l.g), !c.npcs);
        EXPECT_TRUE(l.beginningSaved());
        EXPECT_EQ(galaxyStartupProgress(l.g).label, "Planning NPC turns");
        // A start-up that goes well keeps what the first round's publication said.
        const std::string published = l.g.ClientController.OrderStatus;
        if (c.planningFails) {
            ASSERT_TRUE(l.runUntil([&] { return !l.st.committing; }));
            roundStoresSize(l.sc, 1);
        }

        ASSERT_TRUE(l.runUntil([&] { return l.st.phase == "save"; }));
        if (c.failSave) l.t->platform.files_.failReplaceStepAlways(FileStep::WriteTemp);
        ASSERT_TRUE(l.runUntil([] { return false; }));
        EXPECT_FALSE(scr_ServerWorldBusy(l.g));
        EXPECT_EQ(l.sc.SessionPhase, 1);
        if (c.failSave) {
            EXPECT_EQ(l.g.ClientController.OrderStatus, storage + l.sc.SaveLastError);
            EXPECT_FALSE(l.sc.SaveLastError.empty());
        } else {
            EXPECT_TRUE(l.beginningSaved());
            EXPECT_EQ(l.g.ClientController.OrderStatus, *c.status ? c.status : published);
        }
        EXPECT_EQ(scr_NPCPlansReady(l.g), !c.planningFails);
        if (c.npcs) {
            EXPECT_EQ(l.st.npcDone, c.planningFails ? 0 : l.st.npcTotal);
            // Every attempt, refused or not, leaves its audit file.
            EXPECT_TRUE(l.t->platform.files().exists(l.sc.CampaignRoot +
                                                     "/Host/NPCAudits/Turn1/NPC_2_Plan1.txt"));
        }
        if (c.failSave) {
            // The commit's store stands and reopens the first round, its NPCs to plan again.
            l.t->platform.files_.clearFailures();
            const int players = l.g.WorldState.PlayerCount;
            ASSERT_TRUE(
                scr_SaveLoadMaster(l.g, saveMasterPath(l.sc.CampaignRoot, 1, kMasterBeginningState))
                    .run())
                << l.sc.SaveLastError;
            EXPECT_EQ(l.g.WorldState.TurnNumber, 1);
            EXPECT_EQ(l.g.WorldState.PlayerCount, players);
            EXPECT_FALSE(scr_NPCPlansReady(l.g));
        }
    }
}

TEST(GalaxyStartup, ProgressHiddenOnDirectoryAndWhenIdle) {
    Lobby l;
    EXPECT_FALSE(galaxyStartupProgress(l.g).visible);
    ASSERT_TRUE(scr_GalaxyStartupBegin(l.g, "Start"));
    EXPECT_TRUE(galaxyStartupProgress(l.g).visible);
    l.sc.DirectoryHostActive = true;
    EXPECT_FALSE(galaxyStartupProgress(l.g).visible);
}

TEST(GalaxyStartup, ProgressByPhaseAndStage) {
    Lobby l(5);
    l.clock.setTimerUs(1000);
    ASSERT_TRUE(scr_GalaxyStartupBegin(l.g, "Start"));
    GalaxyAttempt& a = *l.st.candidate;
    a.edges.resize(40);
    a.master.assign(150, 0);
    a.cursor = 30;
    struct Case {
        GalaxyStage stage;
        const char* label;
        int done, total;
    };
    const Case cases[] = {
        {GalaxyStage::Placement, "Placing Stars", 200, 200},  // 30 sectors x 8, clamped
        {GalaxyStage::Adjacency, "Connecting adjacent Stars", 30, 200},
        {GalaxyStage::Spacing, "Checking sector spacing", 30, 40},
        {GalaxyStage::Pass2, "Adding Star connections", 30, 200},
        {GalaxyStage::Pass3, "Connecting outer sector Stars", 30, 200},
        {GalaxyStage::Pass4, "Connecting inner sector Stars", 30, 200},
        {GalaxyStage::Repair, "Checking galaxy connectivity", 150, 200},
        {GalaxyStage::Complete, "Preparing galaxy", 30, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        a.stage = c.stage;
        const GalaxyStartupProgress p = galaxyStartupProgress(l.g);
        EXPECT_EQ(p.label, c.label);
        EXPECT_EQ(p.done, c.done);
        EXPECT_EQ(p.total, c.total);
        EXPECT_DOUBLE_EQ(p.fraction, double(c.done) / c.total);
    }

    l.st.phase = "npc";
    l.st.npcDone = 5;
    l.st.npcTotal = 4;
    GalaxyStartupProgress p = galaxyStartupProgress(l.g);
    EXPECT_EQ(p.label, "Planning NPC turns");
    EXPECT_EQ(p.done, 4);
    EXPECT_DOUBLE_EQ(p.fraction, 1.0);
    for (const char* phase : {"commit", "save"}) {
        l.st.phase = phase;
        p = galaxyStartupProgress(l.g);
        EXPECT_EQ(p.label, std::string(phase) == "save" ? "Saving galaxy" : "Preparing galaxy");
        EXPECT_EQ(p.total, 0);
        EXPECT_EQ(p.fraction, 0.0);
    }
    l.clock.setTimerUs(1000 + 2999999);
    EXPECT_EQ(galaxyStartupProgress(l.g).elapsedSeconds, 2);
}

// A commit that stops before publication ends the start-up; a running job holds every step.
TEST(GalaxyStartup, CommitWithoutPublicationEnds) {
    Lobby l(4);
    l.sc.NetworkMode = 0;  // not hosting: publication publishes nothing
    ASSERT_TRUE(scr_GalaxyStartupBegin(l.g, "Start"));
    ASSERT_TRUE(l.runUntil([&] { return l.st.phase == "commit"; }));
    ASSERT_TRUE(scr_ServerWorkBegin(l.g, "scr_SaveMaster", {std::string("BeginningState")}));
    scr_GalaxyStartupStep(l.g);
    EXPECT_EQ(l.st.phase, "commit");
    EXPECT_FALSE(l.st.committing);
    while (scr_ServerWorkActive(l.g)) scr_ServerWorkStep(l.g);
    scr_GalaxyStartupStep(l.g);
    while (scr_ServerWorkActive(l.g)) scr_ServerWorkStep(l.g);  // the commit is a job
    EXPECT_FALSE(scr_GalaxyStartupActive(l.g));
    EXPECT_FALSE(l.st.committing);
    EXPECT_FALSE(l.st.topology);
}

// The "Start" commit is a job: with a timer that runs out its slices it spreads over many
// frames, and the start-up ends exactly as when the whole commit runs in one slice (a clock
// standing still never spends the budget): same world, files, progress and status texts.
TEST(GalaxyStartup, CommitOverManySlicesEndsAsInOne) {
    struct Outcome {
        int commitFrames = 0;
        std::vector<std::string> labels;  // each frame's progress, from the commit on
        std::string status;
        int npcTotal = 0, npcDone = 0;
        std::map<std::string, std::string> files;
    };
    std::shared_ptr<GalaxyAttempt> topology;
    int64_t seed = 0, randomState = 0;
    auto startUp = [&](int64_t timerStepUs) {
        Lobby l(5);
        for (int seat = 1; seat < 4; ++seat) {  // four humans, the other seats NPCs
            l.sc.ConnectedAR[size_t(seat)] = true;
            l.sc.PlayerIdentityKindAR[size_t(seat)] = 1;
            l.sc.PlayerNameAR[size_t(seat)] = "Seat " + std::to_string(seat + 1);
        }
        l.sc.RosterPlayerCount = 4;
        l.sc.NPCsEnabled = true;
        EXPECT_TRUE(scr_GalaxyStartupBegin(l.g, "Start"));
        EXPECT_TRUE(l.runUntil([&] { return l.st.phase == "commit"; }));
        // Both start-ups commit the first one's galaxy from the same generator state.
        if (!topology) {
            topology = l.st.topology;
            seed = l.st.seed;
            randomState = l.g.platform.random.seed();
        }
        l.st.topology = std::make_shared<GalaxyAttempt>(*topology);
        l.st.seed = seed;
        l.g.platform.random.setSeed(randomState);

        Outcome o;
        l.clock.setTimerStepUs(timerStepUs);
        EXPECT_TRUE(l.runUntil([&] {
            const GalaxyStartupProgress p = galaxyStartupProgress(l.g);
            o.labels.push_back(p.label + " " + std::to_string(p.done) + "/" +
                               std::to_string(p.total));
            // The commit enters the NPC phase at its publication and may end a slice later.
            if (l.st.phase == "commit" || l.st.committing)
                ++o.commitFrames;
            else
                l.clock.setTimerStepUs(0);  // only the commit is sliced
            return false;
        }));
        EXPECT_FALSE(scr_ServerWorldBusy(l.g));
        EXPECT_TRUE(l.beginningSaved());
        o.status = l.g.ClientController.OrderStatus;
        o.npcTotal = l.st.npcTotal;
        o.npcDone = l.st.npcDone;
        o.files = filesBelow(l.sc.SaveRoot);
        return o;
    };
    const Outcome whole = startUp(0);
    const Outcome sliced = startUp(300);  // about 26 budget tests a slice
    EXPECT_EQ(whole.commitFrames, 1);
    EXPECT_GT(sliced.commitFrames, 10);
    // Every frame of the commit shows the same progress; the later phases' frames match.
    ASSERT_FALSE(whole.labels.empty());
    for (int i = 0; i < sliced.commitFrames; ++i)
        EXPECT_EQ(sliced.labels[size_t(i)], whole.labels.front());
    EXPECT_EQ(
        std::vector<std::string>(sliced.labels.begin() + sliced.commitFrames, sliced.labels.end()),
        std::vector<std::string>(whole.labels.begin() + 1, whole.labels.end()));
    EXPECT_EQ(sliced.status, whole.status);
    EXPECT_GT(whole.npcTotal, 0);
    EXPECT_EQ(sliced.npcTotal, whole.npcTotal);
    EXPECT_EQ(sliced.npcDone, whole.npcDone);
    EXPECT_FALSE(whole.files.empty());
    EXPECT_EQ(sliced.files, whole.files);
}
