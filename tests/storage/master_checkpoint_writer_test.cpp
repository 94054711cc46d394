/*
 * Saves a small prepared campaign with scr_SaveMaster and compares the file's bytes, the error
 * text and what is left on disk. The straight run() is held to a stored golden file, and its
 * output then serves as the reference for jobs that scr_ServerWorkStep advances slice by slice.
 * The tests of cancels and failures first save a good checkpoint and keep its text, then change
 * the world and expect the old text afterwards. A SaveFile of -1 and a missing .tmp show that no
 * writer and no temporary stay behind.
 */
#include "storage/master_checkpoint_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "checkpoint_world.h"
#include "client/order_draft.h"
#include "game.h"
#include "host/server_work.h"

TEST(MasterCheckpointWriter, SmallWorldMatchesTheGoldenFile) {
    Host h;
    ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run()) << h.s.SaveLastError;
    EXPECT_EQ(h.file(), fixture("checkpoint_small.hxl"));
    EXPECT_EQ(h.s.SaveLastMasterPath, h.finalPath());
    EXPECT_FALSE(h.fs.exists(h.finalPath() + ".tmp"));
    EXPECT_EQ(h.s.SaveFile, -1);
    // The bar in the name stays raw here, where scr_SaveEncode would have written %7C: this side
    // file holds the bare name, not an escaped save line.
    EXPECT_EQ(h.fs.readAll(h.s.CampaignRoot + "/DisplayName.txt").value_or(""), "Rim|Ward");
}

TEST(MasterCheckpointWriter, SlicedJobWritesTheSameFile) {
    Host plain;
    ASSERT_TRUE(scr_SaveMaster(plain.g, "BeginningState").run());
    Host sliced;
    scr_ServerWorkRegisterAll(sliced.g);
    sliced.t->platform.clock_.setTimerStepUs(3000);
    ASSERT_TRUE(scr_ServerWorkBegin(sliced.g, "scr_SaveMaster", {std::string("BeginningState")}));
    int slices = 0;
    // The bound of 10000 turns a job that never ends into a failed result check instead of a hung
    // test.
    while (sliced.g.global.ServerWorkJob.active && slices < 10000) {
        scr_ServerWorkStep(sliced.g);
        ++slices;
    }
    // More than two slices means the job was paused and resumed at least twice. Without this check
    // a job done in one slice would pass and prove nothing about resuming.
    EXPECT_GT(slices, 2);
    EXPECT_EQ(sliced.g.global.ServerWorkJob.result, WorkValue(true));
    EXPECT_EQ(sliced.file(), plain.file());
}

// On a host that plays, its own client writes its draft between the checkpoint job's slices,
// and a second checkpoint may be asked for while one is paused: neither reaches the lines the
// paused writer has gathered (its file once began part-way through its known-star lines).
TEST(MasterCheckpointWriter, WritesBetweenSlicesLeaveThePausedCheckpointWhole) {
    Host plain;
    ASSERT_TRUE(scr_SaveMaster(plain.g, "BeginningState").run());
    Host h;
    scr_ServerWorkRegisterAll(h.g);
    obj_ClientController& c = h.g.ClientController;
    c.CampaignIDHigh = 20000;
    c.CampaignIDLow = 77;
    c.LocalPlayerID = 1;
    c.PlayerOpaqueHighAR[0] = 5;
    c.PlayerOpaqueLowAR[0] = 6;
    c.PendingTurn = 3;
    h.t->platform.clock_.setTimerStepUs(3000);
    ASSERT_TRUE(scr_ServerWorkBegin(h.g, "scr_SaveMaster", {std::string("BeginningState")}));
    int between = 0;
    while (h.g.global.ServerWorkJob.active && between < 10000) {
        scr_ServerWorkStep(h.g);
        // The step just made may have finished the job. A second save would then no longer meet a
        // paused one, and the refusal expected below would not hold.
        if (!h.g.global.ServerWorkJob.active) break;
        ++between;
        // The count runs 1, 2, 0, 1 and so on, so the client state changes between slices while
        // the checkpoint must still equal the undisturbed one.
        c.PendingCount = between % 3;
        ASSERT_TRUE(scr_ClientSaveDraft(h.g));
        EXPECT_FALSE(scr_SaveMaster(h.g, "BeginningState").run());
    }
    EXPECT_GT(between, 1);
    EXPECT_EQ(h.g.global.ServerWorkJob.result, WorkValue(true));
    EXPECT_EQ(h.file(), plain.file());
    EXPECT_EQ(h.s.SaveFile, -1);
    const std::string draft = h.fs.readAll(clientDraftPath(h.g)).value_or("");
    // rfind from position 0 can match only at the very start, so this is a prefix test. With the
    // next check it covers the other direction: no checkpoint lines ended up in the draft.
    EXPECT_EQ(draft.rfind("HALVEX_PLAYER_DRAFT|1\n", 0), 0u) << draft;
    EXPECT_EQ(draft.find("KNOWNSTAR"), std::string::npos) << draft;
}

// A checkpoint job cancelled while its temporary fills, or while a worker finishes it,
// leaves the old checkpoint and no temporary.
TEST(MasterCheckpointWriter, ACancelledJobKeepsTheOldCheckpoint) {
    int cancelled = 0;
    for (int slicesBeforeCancel : {1, 2, 3}) {
        Host h;
        scr_ServerWorkRegisterAll(h.g);
        ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run());
        const std::string before = h.file();
        // A new checkpoint would now differ from the kept text; with unchanged credits the
        // comparison below would pass even if the old file had been replaced.
        h.w.PlayerCreditsAR[0] = 41;
        h.t->platform.clock_.setTimerStepUs(3000);
        ASSERT_TRUE(scr_ServerWorkBegin(h.g, "scr_SaveMaster", {std::string("BeginningState")}));
        for (int k = 0; k < slicesBeforeCancel && h.g.global.ServerWorkJob.active; ++k)
            scr_ServerWorkStep(h.g);
        if (!h.g.global.ServerWorkJob.active) continue;  // finished before the cancel
        ++cancelled;
        // The checks follow with no further step, so the cancel itself has to remove the temporary
        // and release the writer before it returns.
        scr_ServerWorkCancel(h.g);
        EXPECT_EQ(h.file(), before) << slicesBeforeCancel;
        EXPECT_FALSE(h.fs.exists(h.finalPath() + ".tmp")) << slicesBeforeCancel;
        EXPECT_EQ(h.s.SaveFile, -1);
    }
    // Runs that finished early are skipped above, so this makes sure that at least two of the
    // three really were cancelled part-way.
    EXPECT_GE(cancelled, 2);
}

TEST(MasterCheckpointWriter, DeckCardsAndOrdersAddendum) {
    Host h;
    auto& deck = h.g.SimulationController;
    // Card values run from 1 to 13 and repeat: index 0 gives 1, and index 51 gives 51 % 13 + 1 =
    // 13, the two ends looked for in the text below.
    for (int k = 0; k < kCombatDeckSize; ++k) deck.CombatDeckAR[size_t(k)] = k % 13 + 1;
    deck.CombatDeckPosition = 10;
    h.w.GalaxyGenerationInfo.clear();
    ASSERT_TRUE(scr_SaveMaster(h.g, "OrdersAddendum").run());
    const std::string text =
        h.fs.readAll(h.s.CampaignRoot + "/Host/Turn3/Master_OrdersAddendum.hxl").value_or("");
    EXPECT_EQ(text.rfind("HALVEX_MASTER|6|OrdersAddendum\n", 0), 0u);
    EXPECT_NE(text.find("\nCOMBATSTATE|10\nCOMBATCARD|0|1\n"), std::string::npos);
    EXPECT_NE(text.find("\nCOMBATCARD|51|13\nNPCINTELEND|1|0\nEND\n"), std::string::npos);
    EXPECT_EQ(text.find("MAPGEN"), std::string::npos);
    // The kind is part of the file name, so saving an addendum must not create the BeginningState
    // file that finalPath() names.
    EXPECT_FALSE(h.fs.exists(h.finalPath()));
}

TEST(MasterCheckpointWriter, RefusalsLeaveTheErrorAndWriteNothing) {
    struct Case {
        const char* name;
        void (*setup)(Host&);
        std::string kind;
    };
    // Each row spoils one condition of an otherwise usable Host. The last kind carries a path,
    // which matters because the kind goes into the file name.
    const Case cases[] = {
        {"not hosting", [](Host& h) { h.s.NetworkMode = 2; }, "BeginningState"},
        {"storage off", [](Host& h) { h.s.SaveReady = false; }, "BeginningState"},
        {"no campaign", [](Host& h) { h.s.CampaignIDHigh = 0; }, "BeginningState"},
        {"unknown kind", [](Host&) {}, "../BeginningState"},
    };
    for (const Case& c : cases) {
        Host h;
        c.setup(h);
        // A marker text tells an untouched error from a cleared one: these refusals neither set
        // nor empty it.
        h.s.SaveLastError = "before";
        EXPECT_FALSE(scr_SaveMaster(h.g, c.kind).run()) << c.name;
        EXPECT_EQ(h.s.SaveLastError, "before") << c.name;
        EXPECT_FALSE(h.fs.dirExists(h.s.CampaignRoot + "/Host/Turn3")) << c.name;
    }
}

TEST(MasterCheckpointWriter, FailedReplaceKeepsTheOldCheckpoint) {
    for (FileStep step : {FileStep::OpenTemp, FileStep::WriteTemp, FileStep::FlushTemp,
                          FileStep::CloseTemp, FileStep::RenameTemp}) {
        Host h;
        ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run());
        const std::string before = h.file();
        h.w.PlayerCreditsAR[0] = 41;
        h.s.SaveLastMasterPath = "kept";
        // The failure does not outlast the save it hits, as the last save of this round succeeds
        // without switching it off.
        h.t->platform.files_.failReplaceStep(step);
        EXPECT_FALSE(scr_SaveMaster(h.g, "BeginningState").run()) << fileStepName(step);
        EXPECT_EQ(h.file(), before) << fileStepName(step);
        EXPECT_FALSE(h.fs.exists(h.finalPath() + ".tmp"));
        EXPECT_EQ(h.s.SaveLastMasterPath, "kept");
        // The step that failed is named: on a full disk the write, not the rename.
        const std::string expected =
            step == FileStep::OpenTemp     ? "Could not open " + h.finalPath() + ".tmp"
            : step == FileStep::RenameTemp ? "Could not finalize " + h.finalPath()
                                           : "Could not write " + h.finalPath() + ".tmp";
        EXPECT_EQ(h.s.SaveLastError, expected) << fileStepName(step);
        // The next write goes through and replaces the file whole.
        ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run());
        EXPECT_NE(h.file(), before);
        EXPECT_NE(h.file().find("\nPLAYER|1|Ana|1|41|"), std::string::npos);
    }
}

TEST(MasterCheckpointWriter, CombatIntelRefusalKeepsTheOldCheckpoint) {
    Host h;
    ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run());
    const std::string before = h.file();
    h.w.NPCCombatIntelVersion = 2;
    EXPECT_FALSE(scr_SaveMaster(h.g, "BeginningState").run());
    EXPECT_EQ(h.s.SaveLastError, "Invalid combat intelligence section.");
    EXPECT_EQ(h.file(), before);
    EXPECT_EQ(h.s.SaveFile, -1);
    // Without a combat-intel store the section is left out altogether.
    h.w.NPCCombatIntelVersion = 0;
    ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run());
    EXPECT_EQ(h.file().find("NPCINTELEND"), std::string::npos);
    // END directly after COMBATSTATE also shows that this Host's deck writes no card lines, unlike
    // the filled deck of the addendum test.
    EXPECT_NE(h.file().find("\nCOMBATSTATE|52\nEND\n"), std::string::npos);
}
