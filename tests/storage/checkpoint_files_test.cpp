// The checkpoint writer and loader on a damaged data root: linked folders, a full disk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "checkpoint_world.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/master_checkpoint_writer.h"

namespace {

// The path lies under the test platform's root but beside the data root, so a link to it from
// inside leads out of the data root.
std::string outsideOf(Host& h, const std::string& name) {
    return pathJoin(h.t->platform.root(), name);
}

}  // namespace

TEST(CheckpointFiles, ALinkedTurnFolderTakesNoCheckpointOutOfTheRoot) {
    Host h;
    const std::string outside = outsideOf(h, "outside");
    ASSERT_TRUE(h.fs.makeDirs(outside));
    ASSERT_TRUE(h.fs.makeDirs(h.s.CampaignRoot + "/Host"));
    // The link takes the name of the round's folder itself. Host's world is in round 3, so the
    // save has to pass through Turn3 to reach its file.
    ASSERT_EQ(::symlink(outside.c_str(), (h.s.CampaignRoot + "/Host/Turn3").c_str()), 0);

    EXPECT_FALSE(scr_SaveMaster(h.g, "BeginningState").run());
    EXPECT_EQ(h.s.SaveLastError, "Could not open " + h.finalPath() + ".tmp");
    // An empty result means no entry matched: neither the checkpoint nor its temporary file was
    // written through the link.
    EXPECT_EQ(h.fs.findFirst(pathJoin(outside, "*")), "");
    h.fs.findClose();
}

TEST(CheckpointFiles, ACheckpointReachedThroughALinkIsNotLoaded) {
    Host source;
    ASSERT_TRUE(scr_SaveMaster(source.g, "BeginningState").run());
    Host target;
    const std::string outside = outsideOf(target, "outside");
    ASSERT_TRUE(target.fs.makeDirs(outside));
    // The bytes are a valid checkpoint from another host, so a refusal below comes from the path
    // and not from the content.
    ASSERT_TRUE(target.fs.writeAll(pathJoin(outside, "Master_BeginningState.hxl"), source.file()));
    const std::string root = target.t->platform.dataRoot();
    ASSERT_EQ(::symlink(outside.c_str(), pathJoin(root, "linked").c_str()), 0);
    ASSERT_EQ(::symlink(pathJoin(outside, "Master_BeginningState.hxl").c_str(),
                        pathJoin(root, "linked.hxl").c_str()),
              0);
    // A marker the source checkpoint does not hold. It would be replaced by "Alpha" if either load
    // went through.
    target.w.StarNameAR[0] = "Elsewhere";

    // The first path has a linked folder in the middle, the second ends in a linked file; both
    // must be refused.
    for (const char* rel : {"linked/Master_BeginningState.hxl", "linked.hxl"}) {
        EXPECT_FALSE(scr_SaveLoadMaster(target.g, pathJoin(root, rel)).run()) << rel;
        EXPECT_EQ(target.w.StarNameAR[0], "Elsewhere") << rel;
    }
    // The same bytes inside the root load.
    ASSERT_TRUE(target.fs.writeAll(pathJoin(root, "copy.hxl"), source.file()));
    EXPECT_TRUE(scr_SaveLoadMaster(target.g, pathJoin(root, "copy.hxl")).run())
        << target.s.SaveLastError;
}

TEST(CheckpointFiles, AFullDiskNamesTheWriteNotTheRename) {
    for (FileStep step : {FileStep::WriteTemp, FileStep::FlushTemp, FileStep::CloseTemp}) {
        Host h;
        ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run());
        // The first save leaves a good file, which a later failed save must not change.
        const std::string before = h.file();
        h.w.PlayerCreditsAR[0] = 41;
        // Fails the first use of this step with ENOSPC. The rename comes after all three steps, so
        // the old checkpoint is still in place when the save gives up.
        h.t->platform.files_.failReplaceStep(step, 1, ENOSPC);
        EXPECT_FALSE(scr_SaveMaster(h.g, "BeginningState").run());
        EXPECT_EQ(h.s.SaveLastError, "Could not write " + h.finalPath() + ".tmp")
            << fileStepName(step);
        EXPECT_TRUE(h.t->platform.log_.contains(std::string(fileStepName(step)) +
                                                ": No space left on device"));
        EXPECT_EQ(h.file(), before);
    }
}

TEST(CheckpointFiles, AWriteThatTheSystemCutsShortIsReportedAsTheWrite) {
    // A real short write on the real file system: a file size limit makes write() fail
    // part-way, as a full disk would (no small file system needs mounting for it).
    Host h;
    ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run());
    const std::string before = h.file();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, which lets the process raise the soft
    // one again afterwards.
    small.rlim_cur = 512;
    // Going over the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, write() returns an error that the writer can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    h.w.PlayerCreditsAR[0] = 41;
    // The result is kept and checked after the limit and the signal handler are restored, so the
    // checks themselves run under normal conditions.
    const bool written = scr_SaveMaster(h.g, "BeginningState").run();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(h.s.SaveLastError, "Could not write " + h.finalPath() + ".tmp");
    EXPECT_EQ(h.file(), before);
    // The half-written temporary file must be removed as well, not left beside the good
    // checkpoint.
    EXPECT_FALSE(h.fs.entryExists(h.finalPath() + ".tmp"));
}
