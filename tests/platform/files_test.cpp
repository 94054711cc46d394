/*
 * Exercises the file layer on a real disk: atomic replacement, the refusal of links and FIFOs
 * below the data root, searching, removal, and text handles. Most tests share a fixture whose file
 * system can be told to fail at a chosen step and counts its folder flushes, folder opens and
 * replaces. Link targets and other bait are placed beside the data root, inside the platform's
 * temporary root, so a write that escapes can be seen. An armed replace failure hits the next
 * replace to reach that step, so the order of arming and opening matters.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/test_platform.h"

namespace {

// The members are initialised in the order they are declared: fs refers into platform and dir is
// asked of it, so platform has to stay first.
struct FilesTest : ::testing::Test {
    TestPlatform platform;
    FaultyFileSystem& fs = platform.files_;
    std::string dir = platform.dataRoot();

    std::string at(const std::string& name) { return pathJoin(dir, name); }
    std::string contents(const std::string& path) { return fs.readAll(path).value_or("<none>"); }
    // Runs one whole search and closes it. An empty name ends the loop, and the set makes the
    // result independent of the order in which the disk lists entries. It uses the single search
    // cursor, so it must not be called in the middle of another search.
    std::set<std::string> listAll(const std::string& pattern, bool directories) {
        std::set<std::string> names;
        for (std::string n = fs.findFirst(pattern, directories); !n.empty(); n = fs.findNext())
            names.insert(n);
        fs.findClose();
        return names;
    }
};

// One step at which a replace is made to fail, and whether the previous contents must still be at
// the path afterwards. The old file survives every failure up to and including the rename; after
// the rename the new bytes are already in place.
struct ReplaceCase {
    FileStep failAt;
    bool oldSurvives;
};

class AtomicReplaceFailure : public FilesTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(AtomicReplaceFailure, KeepsOldFileRemovesTempAndNamesStep) {
    const ReplaceCase c = GetParam();
    const std::string path = at("Master_BeginningState.hxl");
    // The old and new contents differ in length as well as in text, so a partly overwritten file
    // would match neither.
    ASSERT_TRUE(fs.writeAll(path, "old contents"));
    fs.failReplaceStep(c.failAt);

    std::string error;
    EXPECT_EQ(replaceFileAtomic(fs, path, "new contents, longer", error), c.failAt);
    EXPECT_NE(error.find(fileStepName(c.failAt)), std::string::npos) << error;
    EXPECT_FALSE(fs.exists(path + ".tmp"));
    // A failed confirmation comes after the rename: it can only be reported.
    EXPECT_EQ(contents(path), c.oldSurvives ? "old contents" : "new contents, longer");

    // The injected failure was a one-off: the next replace goes through.
    error.clear();
    EXPECT_EQ(replaceFileAtomic(fs, path, "third", error), FileStep::None) << error;
    EXPECT_EQ(contents(path), "third");
}

// The same taken in pieces with the steps from the flush on left to a worker thread, while
// another replace is in flight: the failed one leaves its old file and no temporary, and the
// other is not disturbed.
TEST_P(AtomicReplaceFailure, InPiecesOnAWorkerBesideAnother) {
    const ReplaceCase c = GetParam();
    const std::string path = at("Master_BeginningState.hxl"), other = at("Master_Other.hxl");
    ASSERT_TRUE(fs.writeAll(path, "old contents"));
    // The neighbour is opened and written before the failure is armed. Otherwise its own open or
    // write would use up the one-off failure meant for the replace under test.
    AtomicReplace beside(fs, other);
    ASSERT_TRUE(beside.open());
    ASSERT_TRUE(beside.write("beside, "));
    fs.failReplaceStep(c.failAt);

    AtomicReplace r(fs, path);
    bool ok = r.open();
    // After a failed step the && skips the remaining pieces, as a caller would, yet the finishing
    // calls below are still made on the failed replace and must cope with that.
    for (const char* piece : {"new ", "contents, ", "longer"}) ok = ok && r.write(piece);
    r.finishInBackground();
    // finish() stands on the left of && so that it runs even when ok is already false; it collects
    // the worker's result and completes the clean-up checked below.
    ok = r.finish() && ok;
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.failedStep(), c.failAt);
    EXPECT_NE(r.error().find(fileStepName(c.failAt)), std::string::npos) << r.error();
    EXPECT_FALSE(fs.exists(path + ".tmp"));
    EXPECT_EQ(contents(path), c.oldSurvives ? "old contents" : "new contents, longer");

    // The neighbour goes on writing after the other replace has failed, which shows that the two
    // share neither a temporary nor an error state.
    ASSERT_TRUE(beside.write("whole"));
    ASSERT_TRUE(beside.finish()) << beside.error();
    EXPECT_EQ(contents(other), "beside, whole");
    EXPECT_FALSE(fs.exists(other + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(EachStep, AtomicReplaceFailure,
                         ::testing::Values(ReplaceCase{FileStep::OpenTemp, true},
                                           ReplaceCase{FileStep::WriteTemp, true},
                                           ReplaceCase{FileStep::FlushTemp, true},
                                           ReplaceCase{FileStep::CloseTemp, true},
                                           ReplaceCase{FileStep::RenameTemp, true},
                                           ReplaceCase{FileStep::ConfirmFinal, false}),
                         [](const auto& info) { return fileStepName(info.param.failAt); });

// Only a file already holding exactly the bytes is left alone; a prefix, a longer file, a
// same-length change, a missing file or a link in its place are all replaced.
TEST_F(FilesTest, ReplaceUnlessSameSkipsOnlyAFileHoldingTheBytes) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: no file
        bool link;
        const char* data;
        bool replaced;
    };
    const Case cases[] = {
        {"same", "report\n", false, "report\n", false},
        {"empty both", "", false, "", false},
        {"same length", "report\n", false, "rePort\n", true},
        {"longer", "report", false, "report\n", true},
        {"shorter", "report\n\n", false, "report\n", true},
        {"missing", nullptr, false, "report\n", true},
        {"link to the bytes", "report\n", true, "report\n", true},
    };
    for (const Case& k : cases) {
        // Each case gets a file name of its own, so nothing left by one case can satisfy the next.
        const std::string path = at(std::string("Cache_") + (k.link ? "l" : "") + k.name);
        if (k.stored && k.link) {
            // The target lies outside the data root and already holds the wanted bytes. A
            // comparison that followed the link would find them equal and wrongly leave the link
            // in place.
            const std::string target = pathJoin(platform.root(), "target.txt");
            ASSERT_TRUE(fs.writeAll(target, k.stored));
            ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        } else if (k.stored) {
            ASSERT_TRUE(fs.writeAll(path, k.stored));
        }
        // The counter only grows, so the difference is what this one call started: 0 when the file
        // was left alone, 1 when it was replaced.
        const int before = fs.replacesStarted();
        const std::optional<FileStamp> stamp = fs.stamp(path);
        std::string error;
        EXPECT_EQ(replaceFileUnlessSame(fs, path, k.data, error), FileStep::None) << k.name;
        EXPECT_EQ(fs.replacesStarted() - before, k.replaced ? 1 : 0) << k.name;
        // Reading through a link is refused below the data root, so in the link case this also
        // proves that a regular file has taken its place.
        EXPECT_EQ(contents(path), k.data) << k.name;
        if (!k.replaced) {
            // An equal stamp shows that the file was not even rewritten with the same bytes.
            EXPECT_EQ(fs.stamp(path), stamp) << k.name;
        }
    }
}

TEST_F(FilesTest, AtomicReplaceCreatesReplacesAndNeverWritesThroughAStaleLink) {
    const std::string path = at("Settings.ini");
    const std::string outside = pathJoin(platform.root(), "outside.txt");
    ASSERT_TRUE(fs.writeAll(outside, "precious"));
    // A stale temporary that is a link must be replaced, not written through.
    ASSERT_EQ(::symlink(outside.c_str(), (path + ".tmp").c_str()), 0);

    std::string error;
    ASSERT_EQ(replaceFileAtomic(fs, path, "first", error), FileStep::None) << error;
    EXPECT_EQ(contents(path), "first");
    // Empty data is a valid replacement and leaves an empty file, not a missing one.
    ASSERT_EQ(replaceFileAtomic(fs, path, "", error), FileStep::None) << error;
    EXPECT_EQ(contents(path), "");
    EXPECT_EQ(contents(outside), "precious");
    EXPECT_FALSE(fs.exists(path + ".tmp"));
}

TEST_F(FilesTest, AtomicReplaceReportsARealFailure) {
    std::string error;
    // A replace does not create the folders on its path; the caller has to make them first. A real
    // failure adds the system's own reason to the name of the step.
    EXPECT_EQ(replaceFileAtomic(fs, at("missing-folder/x.txt"), "data", error), FileStep::OpenTemp);
    EXPECT_NE(error.find("OpenTemp"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST_F(FilesTest, NothingBelowTheRootFollowsALinkAtAnyComponent) {
    // The folder is a sibling of the data root with real files in it, so each refusal below comes
    // from the link on the way and not from a missing target.
    const std::string outside = pathJoin(platform.root(), "outside");
    ASSERT_TRUE(fs.makeDirs(pathJoin(outside, "sub")));
    ASSERT_TRUE(fs.writeAll(pathJoin(outside, "file.txt"), "HALVEX_SAVE_BASELINE|6|45"));
    ASSERT_TRUE(fs.makeDirs(at("Host")));
    // A linked folder one level down and two levels down, and a linked file.
    ASSERT_EQ(::symlink(outside.c_str(), at("linked").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), at("Host/Turn3").c_str()), 0);
    ASSERT_EQ(::symlink(pathJoin(outside, "file.txt").c_str(), at("filelink").c_str()), 0);

    for (const char* folder : {"linked", "Host/Turn3"}) {
        SCOPED_TRACE(folder);
        const std::string f = at(folder);
        EXPECT_FALSE(fs.exists(f + "/file.txt"));
        EXPECT_FALSE(fs.dirExists(f + "/sub"));
        EXPECT_FALSE(fs.dirExists(f));
        // entryExists says true where exists says false, so the two are not interchangeable: a
        // false from exists does not mean that the name is free.
        EXPECT_TRUE(fs.entryExists(f + "/file.txt"));
        EXPECT_EQ(fs.readAll(f + "/file.txt"), std::nullopt);
        bool tooLarge = false;
        // A refusal is reported as an empty optional, the same as for a missing file; tooLarge is
        // a separate answer.
        EXPECT_EQ(fs.readAllAtMost(f + "/file.txt", 1000, tooLarge), std::nullopt);
        size_t size = 0;
        EXPECT_EQ(fs.pieceOpenRead(f + "/file.txt", 1000, tooLarge, size), -1);
        EXPECT_EQ(fs.textOpenRead(f + "/file.txt"), -1);
        EXPECT_FALSE(fs.copyFile(f + "/file.txt", at("copy.txt")));
        EXPECT_EQ(fs.findFirst(f + "/*", true), "");
        EXPECT_FALSE(fs.writeAll(f + "/new.txt", "x"));
        EXPECT_EQ(fs.textOpenWrite(f + "/new.txt"), -1);
        // Making folders must stop at the link as well; otherwise "made/deeper" would appear
        // inside the outside folder, and the listing further down would show it.
        EXPECT_FALSE(fs.makeDirs(f + "/made/deeper"));
        EXPECT_FALSE(fs.renameFile(f + "/file.txt", at("moved.txt")));
        EXPECT_FALSE(fs.removeFile(f + "/file.txt"));
        EXPECT_FALSE(fs.removeTree(f + "/sub"));
        std::string error;
        // The replace is refused at its first step, before a temporary could be created behind the
        // link.
        EXPECT_EQ(replaceFileAtomic(fs, f + "/Master_BeginningState.hxl", "x", error),
                  FileStep::OpenTemp);
        EXPECT_NE(error.find("link"), std::string::npos) << error;
    }
    EXPECT_FALSE(fs.exists(at("filelink")));
    EXPECT_EQ(fs.readAll(at("filelink")), std::nullopt);
    EXPECT_FALSE(fs.writeAll(at("filelink"), "evil"));
    EXPECT_TRUE(fs.entryExists(at("filelink")));
    // ".." never climbs out of the root.
    EXPECT_EQ(fs.readAll(at("Host/../../outside/file.txt")), std::nullopt);

    // Everything outside is as it was.
    EXPECT_EQ(listAll(pathJoin(outside, "*"), true), (std::set<std::string>{"file.txt", "sub"}));
    EXPECT_EQ(contents(pathJoin(outside, "file.txt")), "HALVEX_SAVE_BASELINE|6|45");
    EXPECT_FALSE(fs.exists(at("copy.txt")) || fs.exists(at("moved.txt")));
    // The links themselves can still be deleted.
    EXPECT_TRUE(fs.removeFile(at("filelink")));
    // Host still contains the link Turn3, so this removal meets a link inside the tree and must
    // delete the link without entering it.
    EXPECT_TRUE(fs.removeTree(at("Host")));
    EXPECT_TRUE(fs.dirExists(outside));
}

TEST_F(FilesTest, TheChosenRootMayItselfBeALink) {
    const std::string real = pathJoin(platform.root(), "real-root");
    const std::string link = pathJoin(platform.root(), "root-link");
    ASSERT_TRUE(fs.makeDirs(real));
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    // Confinement moves to the link path, here with a trailing slash that must make no difference.
    // Links are refused below the root only, so the root itself may be reached through one.
    fs.confineTo(link + "/");
    ASSERT_TRUE(fs.makeDirs(pathJoin(link, "Hosted Games/Campaign_1-2/Host")));
    std::string error;
    ASSERT_EQ(replaceFileAtomic(fs, pathJoin(link, "Hosted Games/LatestCampaign.txt"),
                                "Campaign_1-2", error),
              FileStep::None)
        << error;
    // Read by the real path, not the linked one, to show that the file landed in the folder behind
    // the root link.
    EXPECT_EQ(contents(pathJoin(real, "Hosted Games/LatestCampaign.txt")), "Campaign_1-2");
    EXPECT_EQ(listAll(pathJoin(link, "Hosted Games/*"), true),
              (std::set<std::string>{"LatestCampaign.txt", "Campaign_1-2"}));
    EXPECT_TRUE(fs.removeTree(pathJoin(link, "Hosted Games")));
    EXPECT_FALSE(fs.dirExists(pathJoin(real, "Hosted Games")));
}

// Runs `op` on another thread; a FIFO that blocks it is given a writer and a reader after
// the deadline so the test fails instead of hanging.
template <class Op>
bool finishesPromptly(const std::string& fifo, Op op) {
    // std::launch::async forces a real thread. With a deferred launch, wait_for would report
    // "deferred" at once and op would run only inside wait().
    auto done = std::async(std::launch::async, op);
    if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready) return true;
    // Opening with O_RDWR supplies both ends of the FIFO at once, which releases a blocked open on
    // either side, and O_NONBLOCK keeps this open itself from hanging.
    int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    // The operation holds references to the caller's locals, so the thread must have ended before
    // this function returns.
    done.wait();
    return false;
}

TEST_F(FilesTest, AFifoIsRefusedWithoutBlocking) {
    // Inside the confined root and outside it alike.
    for (const std::string& fifo :
         {at("Master_BeginningState.hxl"), pathJoin(platform.root(), "work/Settings.ini")}) {
        SCOPED_TRACE(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        EXPECT_TRUE(finishesPromptly(fifo, [&] { EXPECT_EQ(fs.readAll(fifo), std::nullopt); }));
        EXPECT_TRUE(finishesPromptly(fifo, [&] {
            bool tooLarge = false;
            EXPECT_EQ(fs.readAllAtMost(fifo, 100, tooLarge), std::nullopt);
        }));
        EXPECT_TRUE(finishesPromptly(fifo, [&] { EXPECT_EQ(fs.textOpenRead(fifo), -1); }));
        EXPECT_TRUE(finishesPromptly(fifo, [&] { EXPECT_FALSE(fs.writeAll(fifo, "x")); }));
        EXPECT_TRUE(finishesPromptly(fifo, [&] { EXPECT_EQ(fs.textOpenWrite(fifo), -1); }));
        EXPECT_FALSE(fs.exists(fifo));
        // The FIFO is not a file as far as exists is concerned, but its name is taken, and after
        // the refused writes it must still be there.
        EXPECT_TRUE(fs.entryExists(fifo));
    }
}

TEST_F(FilesTest, FoldersAreFlushedAfterEveryCreationAndRename) {
    int before = fs.folderFlushes();
    ASSERT_TRUE(fs.makeDirs(at("Campaign_1-2/Host/Turn3")));
    // Three folders are new on this path, Campaign_1-2, Host and Turn3, and each has to be flushed
    // or a crash could lose a folder already reported as made. The check is "at least", so extra
    // flushes are allowed.
    EXPECT_GE(fs.folderFlushes() - before, 3);  // one per folder made

    before = fs.folderFlushes();
    std::string error;
    ASSERT_EQ(
        replaceFileAtomic(fs, at("Campaign_1-2/Host/Turn3/Master_BeginningState.hxl"), "x", error),
        FileStep::None);
    EXPECT_GE(fs.folderFlushes() - before, 1);
    ASSERT_TRUE(fs.writeAll(at("a.hxo"), "a"));
    // The count is taken again after the file is written, so flushes made while creating it are
    // not credited to the rename.
    before = fs.folderFlushes();
    ASSERT_TRUE(fs.renameFile(at("a.hxo"), at("Campaign_1-2/b.hxo")));
    // A move between folders changes two of them, the one losing the name and the one gaining it,
    // so both need a flush.
    EXPECT_GE(fs.folderFlushes() - before, 2);

    // A folder that cannot be flushed is not reported as made, nor a replace as done.
    fs.failFolderFlushes(true);
    EXPECT_FALSE(fs.makeDirs(at("Campaign_1-2/Host/Turn4")));
    // The folder flush comes after the rename, so the failure is reported as ConfirmFinal, the
    // step at which the new file may already be in place.
    EXPECT_EQ(replaceFileAtomic(fs, at("Campaign_1-2/LatestCampaign.txt"), "x", error),
              FileStep::ConfirmFinal);
    EXPECT_FALSE(fs.makeDirs(pathJoin(platform.root(), "work/new")));  // outside the root too
}

// A replace taken in pieces, two at once, one finished on a worker thread: each file ends
// whole, and one dropped unfinished leaves its old file and no temporary.
TEST_F(FilesTest, AtomicReplacesInPiecesStayApart) {
    const std::string first = at("first.txt"), second = at("second.txt"), third = at("third.txt");
    ASSERT_TRUE(fs.writeAll(third, "old third"));
    // Both replaces are alive together on one file system, each with its own temporary beside its
    // own target. The pieces are interleaved below to show that neither receives the other's
    // bytes.
    AtomicReplace a(fs, first), b(fs, second);
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    for (const char* piece : {"one ", "two ", "three"}) {
        ASSERT_TRUE(a.write(piece));
        ASSERT_TRUE(b.write(piece));
    }
    b.finishInBackground();
    // Another replace of its own while both are in flight.
    std::string error;
    ASSERT_EQ(replaceFileAtomic(fs, at("other.txt"), "other", error), FileStep::None) << error;
    ASSERT_TRUE(a.finish()) << a.error();
    // waitFor only tells that the worker is done; finish() must still be called to learn whether
    // the replace succeeded.
    EXPECT_TRUE(b.waitFor(5'000'000));
    ASSERT_TRUE(b.finish()) << b.error();
    EXPECT_EQ(contents(first), "one two three");
    EXPECT_EQ(contents(second), "one two three");
    EXPECT_EQ(contents(at("other.txt")), "other");
    {
        AtomicReplace dropped(fs, third);
        ASSERT_TRUE(dropped.open());
        ASSERT_TRUE(dropped.write("half"));
        // The scope ends while the flush may still be running on the worker. The temporary must be
        // gone once the object is destroyed, and the target must keep its old contents because
        // finish() was never called.
        dropped.flushInBackground();
    }
    EXPECT_EQ(contents(third), "old third");
    EXPECT_FALSE(fs.exists(third + ".tmp"));
    EXPECT_FALSE(fs.exists(first + ".tmp"));
}

// A replace written on a worker is renamed on a worker too once asked, without anyone waiting
// for it first: the new file is in place before renameNow is called.
TEST_F(FilesTest, ARenameAskedAfterABackgroundWriteRunsOnTheWorker) {
    const std::string path = at("renamed.txt");
    ASSERT_TRUE(fs.writeAll(path, "old"));
    AtomicReplace r(fs, path);
    // No open() comes before this call: the background write covers opening the temporary as well
    // as writing it.
    r.writeInBackground("new", false);
    ASSERT_TRUE(r.waitFor(5'000'000));
    // The rename is asked for only after the write has been seen to end. The check of the contents
    // below comes before renameNow, so it can only pass if the worker did the rename.
    r.renameInBackground();
    ASSERT_TRUE(r.waitFor(5'000'000));
    EXPECT_EQ(contents(path), "new");
    EXPECT_FALSE(fs.exists(path + ".tmp"));
    // The rename has already happened, so renameNow must report its result and not try again,
    // since the temporary no longer exists.
    ASSERT_TRUE(r.renameNow()) << r.error();
    ASSERT_TRUE(r.finish()) << r.error();
    EXPECT_EQ(contents(path), "new");
}

// A step that fails on the worker thread is reported as replaceFileAtomic reports it, and the
// old file stands.
TEST_F(FilesTest, AFlushFailedOnTheWorkerKeepsTheOldFile) {
    const std::string path = at("kept.txt");
    ASSERT_TRUE(fs.writeAll(path, "old"));
    // Arming happens on this thread before the replace starts; the failure is then met by the
    // worker when it reaches the flush.
    fs.failReplaceStep(FileStep::FlushTemp);
    AtomicReplace r(fs, path);
    ASSERT_TRUE(r.open());
    ASSERT_TRUE(r.write("new"));
    r.finishInBackground();
    EXPECT_FALSE(r.finish());
    EXPECT_TRUE(r.failed());
    // The whole message is compared: the path, then the step in brackets. An injected failure has
    // no system reason to add, unlike a real one such as a missing folder.
    EXPECT_EQ(r.error(), "Could not replace " + path + " (FlushTemp)");
    EXPECT_EQ(contents(path), "old");
    EXPECT_FALSE(fs.exists(path + ".tmp"));
    EXPECT_FALSE(r.write("more")) << "nothing more after a failed step";
}

// Kept folders spare the walk from the root, yet every write still lands at its path: the
// program's own removes and moves, and changes made from outside, are all seen.
TEST_F(FilesTest, KeptFoldersFollowEveryChangeOnTheWay) {
    namespace stdfs = std::filesystem;
    // The folder is four levels below the data root, so the changes below can strike the last
    // folder, one in the middle or the first.
    const std::string turn = at("Campaign_1-2/Host/Inbox/Turn 1");
    const std::string real = turn + "/Player_1-2.hxo";
    auto written = [&](const std::string& bytes) {
        std::string error;
        return replaceFileAtomic(fs, real, bytes, error) == FileStep::None;
    };
    // What is really at the path, read without the file system under test.
    auto onDisk = [&]() -> std::string {
        // Plain standard streams are used because the file system under test could be wrong in the
        // same way for reading and writing.
        std::ifstream in(real, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<none>";
    };
    ASSERT_TRUE(fs.makeDirs(turn));
    ASSERT_TRUE(written("first"));
    // The count is taken after the first replace, which may still have had to open the folders.
    // From here on a replace and a read must open none.
    const uint64_t opened = fs.folderOpens();
    ASSERT_TRUE(written("again"));
    EXPECT_EQ(contents(real), "again");
    EXPECT_EQ(fs.folderOpens(), opened) << "kept folders are not opened again";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::string inbox = at("Campaign_1-2/Host/Inbox");
    // Each change makes the kept folders stale in a different way: removed by the program itself,
    // removed by other means, renamed so that the old folder still exists elsewhere, and replaced
    // close to the root.
    const std::vector<Change> changes = {
        {"removed and made again here", [&] { ASSERT_TRUE(fs.removeTree(inbox)); }},
        {"removed from outside",
         [&] {
             stdfs::remove_all(inbox);
             stdfs::create_directories(turn);
         }},
        {"moved away from outside, a new one in its place",
         [&] {
             stdfs::rename(inbox, at("Campaign_1-2/Host/Inbox.old"));
             stdfs::create_directories(turn);
         }},
        {"the root's child replaced from outside",
         [&] {
             stdfs::remove_all(at("Campaign_1-2"));
             stdfs::create_directories(turn);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        // Needed after the first change, which leaves no folder behind. After the others the
        // folder exists already, and makeDirs must accept that and find the new one.
        ASSERT_TRUE(fs.makeDirs(turn));
        ASSERT_TRUE(written(c.what));
        // The disk is read independently first. With a stale folder kept open, a write could land
        // in Inbox.old and be read back from there, so the check through fs alone would pass while
        // the real path held nothing.
        EXPECT_EQ(onDisk(), c.what);
        EXPECT_EQ(contents(real), c.what);
        // The folder moved aside must go before the next round, so that every change starts from
        // the same layout.
        stdfs::remove_all(at("Campaign_1-2/Host/Inbox.old"));
    }

    // A kept folder replaced by a link (at the last level and above it) is refused as ever,
    // and nothing reaches the link's target.
    const std::string outside = pathJoin(platform.root(), "outside");
    stdfs::create_directories(pathJoin(outside, "Turn 1"));
    for (const std::string& swapped : {turn, inbox}) {
        SCOPED_TRACE(swapped);
        ASSERT_TRUE(fs.makeDirs(turn));
        // This write makes sure that the folders are kept before one is swapped for a link;
        // without it the refusal would only test a fresh walk from the root.
        ASSERT_TRUE(written("before"));
        stdfs::remove_all(swapped);
        // Both links lead to the same place. Swapping the last folder points it at "outside/Turn
        // 1", and swapping Inbox points it at "outside", from where "Turn 1" is found below it. An
        // escaping write would therefore always show up in the one folder listed below.
        stdfs::create_directory_symlink(swapped == turn ? pathJoin(outside, "Turn 1") : outside,
                                        swapped);
        std::string error;
        EXPECT_EQ(replaceFileAtomic(fs, real, "evil", error), FileStep::OpenTemp);
        EXPECT_NE(error.find("link"), std::string::npos) << error;
        EXPECT_FALSE(fs.writeAll(real, "evil"));
        EXPECT_FALSE(fs.makeDirs(turn + "/deeper"));
        EXPECT_EQ(listAll(pathJoin(outside, "Turn 1/*"), true), std::set<std::string>{});
        // Besides checking the removal, this clears the link so that makeDirs can build real
        // folders in the next round.
        EXPECT_TRUE(fs.removeTree(swapped));  // the link goes, its target stays
        EXPECT_TRUE(stdfs::is_directory(pathJoin(outside, "Turn 1")));
    }
}

// A held file tells its version without a walk of its path, and tells when its name no
// longer leads to it.
TEST_F(FilesTest, AHeldFileShowsEveryNewVersionAtItsPath) {
    const std::string path = at("Inbox/Player_1-2.hxo");
    ASSERT_TRUE(fs.makeDirs(at("Inbox")));
    std::string error;
    ASSERT_EQ(replaceFileAtomic(fs, path, "first", error), FileStep::None);
    // Only a regular file can be held: a missing name and a folder both give an object that
    // reports false, with no error to catch.
    EXPECT_FALSE(HeldFile(fs, at("Inbox/none.hxo")).held());
    EXPECT_FALSE(HeldFile(fs, at("Inbox")).held());

    // A way of changing the file, and whether the path still leads to the held file afterwards. A
    // replace renames another file over the name and a removal takes the name away; only writing
    // in place keeps the same file.
    struct Change {
        const char* what;
        std::function<void()> make;
        bool stillNamed;
    };
    const std::vector<Change> changes = {
        {"replaced whole",
         [&] { ASSERT_EQ(replaceFileAtomic(fs, path, "second", error), FileStep::None); }, false},
        {"removed", [&] { ASSERT_TRUE(fs.removeFile(path)); }, false},
        {"written in place", [&] { ASSERT_TRUE(fs.writeAll(path, "longer text")); }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Every round starts with a fresh file, which also brings it back after the round that
        // removed it.
        ASSERT_EQ(replaceFileAtomic(fs, path, "kept", error), FileStep::None);
        HeldFile held(fs, path);
        ASSERT_TRUE(held.held());
        ASSERT_EQ(held.stamp(), fs.stamp(path));
        // The stamp is copied out before the change because held.stamp() looks at the file anew on
        // each call.
        const FileStamp before = *held.stamp();
        c.make();
        // An empty stamp also counts as different here, so a caller comparing stamps notices a
        // replaced or removed file without a separate test; the next check tells the two kinds of
        // change apart.
        EXPECT_NE(held.stamp(), std::optional<FileStamp>(before));
        EXPECT_EQ(held.stamp().has_value(), c.stillNamed);
    }
}

// The pattern must cover the whole name and is case-sensitive: "Turn?" takes exactly one more
// character, so "Turn12" fails, while "*" also matches nothing at all. The row with the long run
// of a's and no b makes a matcher that retries every split between the stars do a great deal of
// work before it can answer false.
TEST(FilePattern, MatchesStarAndQuestionMark) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*", "", true},
        {"*", "anything.txt", true},
        {"Campaign_*", "Campaign_20517-5", true},
        {"Campaign_*", "campaign_1", false},
        {"Campaign_*", "Campaign", false},
        {"*.hxl", "Master_BeginningState.hxl", true},
        {"*.hxl", "Master_BeginningState.hxl.tmp", false},
        {"Turn?", "Turn5", true},
        {"Turn?", "Turn12", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchFilePattern(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
    }
}

TEST_F(FilesTest, SearchListsMatchesFoldersOnRequestAndANewSearchResets) {
    // The name starting with a dot is there because a bare "*" must list it too, unlike in a
    // shell.
    for (const char* n : {"a1.txt", "a2.txt", "b.txt", ".hidden"}) fs.writeAll(at(n), "x");
    ASSERT_TRUE(fs.makeDirs(at("a-folder/inner")));

    EXPECT_EQ(listAll(at("a*"), false), (std::set<std::string>{"a1.txt", "a2.txt"}));
    EXPECT_EQ(listAll(at("a*"), true), (std::set<std::string>{"a1.txt", "a2.txt", "a-folder"}));
    EXPECT_EQ(listAll(at("a?.txt"), false), (std::set<std::string>{"a1.txt", "a2.txt"}));
    EXPECT_EQ(listAll(at("*"), false),
              (std::set<std::string>{"a1.txt", "a2.txt", "b.txt", ".hidden"}));

    // One cursor only: starting a search abandons the one in progress.
    EXPECT_FALSE(fs.findFirst(at("a*")).empty());
    // The search for "a*" still had a name to give. Once this one has started, the next call must
    // report the end of "b*" and not go on with a2.txt.
    EXPECT_EQ(fs.findFirst(at("b*")), "b.txt");
    EXPECT_EQ(fs.findNext(), "");
    fs.findClose();
    // Asking for more after the search was closed is allowed and gives the same empty name as a
    // finished search.
    EXPECT_EQ(fs.findNext(), "");

    EXPECT_EQ(fs.findFirst(at("zzz*")), "");
    EXPECT_EQ(fs.findFirst(at("no-such-folder/*")), "");
}

TEST_F(FilesTest, RemoveFileDeletesTheLinkNotItsTarget) {
    const std::string target = pathJoin(platform.root(), "target.txt");
    const std::string link = at("link.txt");
    ASSERT_TRUE(fs.writeAll(target, "kept"));
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(fs.makeDirs(at("folder")));

    EXPECT_TRUE(fs.removeFile(link));
    // access follows links and the target still exists, so -1 here means that the link's own name
    // is gone.
    EXPECT_EQ(::access(link.c_str(), F_OK), -1);
    EXPECT_EQ(contents(target), "kept");
    // Folders are refused even when empty; removeTree is the call for them.
    EXPECT_FALSE(fs.removeFile(at("folder")));
    EXPECT_TRUE(fs.dirExists(at("folder")));
    EXPECT_FALSE(fs.removeFile(at("never-there")));
}

TEST_F(FilesTest, RemoveTreeNeverFollowsLinks) {
    const std::string outside = pathJoin(platform.root(), "outside");
    ASSERT_TRUE(fs.makeDirs(outside));
    ASSERT_TRUE(fs.writeAll(pathJoin(outside, "keep.txt"), "kept"));
    ASSERT_TRUE(fs.makeDirs(at("tree/a/b")));
    ASSERT_TRUE(fs.writeAll(at("tree/a/b/file.txt"), "x"));
    ASSERT_TRUE(fs.writeAll(at("tree/top.txt"), "x"));
    // One link sits deep inside the tree and the other is itself the path given to removeTree,
    // since a walk could go wrong at either place.
    ASSERT_EQ(::symlink(outside.c_str(), at("tree/a/link-to-outside").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), at("top-link").c_str()), 0);

    EXPECT_TRUE(fs.removeTree(at("tree")));
    EXPECT_FALSE(fs.dirExists(at("tree")));
    EXPECT_TRUE(fs.removeTree(at("top-link")));  // the link goes, its target stays
    EXPECT_EQ(contents(pathJoin(outside, "keep.txt")), "kept");

    // A tree that is not there counts as removed, whereas removeFile reports false for a missing
    // name. A plain file is refused and kept.
    EXPECT_TRUE(fs.removeTree(at("never-there")));
    ASSERT_TRUE(fs.writeAll(at("plain.txt"), "x"));
    EXPECT_FALSE(fs.removeTree(at("plain.txt")));
    EXPECT_TRUE(fs.exists(at("plain.txt")));
}

TEST_F(FilesTest, RenameNeverReplacesAndWritesNeverGoThroughALink) {
    ASSERT_TRUE(fs.writeAll(at("first.hxo"), "first"));
    ASSERT_TRUE(fs.writeAll(at("second.hxo"), "second"));
    // The system's plain rename would silently overwrite the target. This one fails and leaves
    // both files, so a caller that wants to overwrite has to use a copy or an atomic replace.
    EXPECT_FALSE(fs.renameFile(at("second.hxo"), at("first.hxo")));
    EXPECT_EQ(contents(at("first.hxo")), "first");
    EXPECT_TRUE(fs.renameFile(at("second.hxo"), at("moved.hxo")));
    EXPECT_EQ(contents(at("moved.hxo")), "second");
    EXPECT_FALSE(fs.exists(at("second.hxo")));

    EXPECT_TRUE(fs.copyFile(at("moved.hxo"), at("first.hxo")));  // copy overwrites
    EXPECT_EQ(contents(at("first.hxo")), "second");

    const std::string target = pathJoin(platform.root(), "target.txt");
    ASSERT_TRUE(fs.writeAll(target, "kept"));
    ASSERT_EQ(::symlink(target.c_str(), at("link").c_str()), 0);
    EXPECT_FALSE(fs.writeAll(at("link"), "evil"));
    EXPECT_EQ(fs.textOpenWrite(at("link")), -1);
    // A copy overwrites an existing regular file, but a link as its destination is refused like
    // any other write.
    EXPECT_FALSE(fs.copyFile(at("first.hxo"), at("link")));
    EXPECT_EQ(contents(target), "kept");
}

TEST_F(FilesTest, TextHandlesReadLinesWithEitherEnding) {
    // The text mixes CRLF, LF, an empty line and a last line without an ending. The empty line
    // comes back as "", so the end of the file is known from the return value of textReadLine and
    // not from an empty line.
    ASSERT_TRUE(fs.writeAll(at("log.txt"), "HALVEX_PLAYER_LOG|2\r\nsecond\n\nlast without end"));
    int h = fs.textOpenRead(at("log.txt"));
    ASSERT_GE(h, 0);
    std::string line;
    std::vector<std::string> lines;
    while (fs.textReadLine(h, line)) lines.push_back(line);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"HALVEX_PLAYER_LOG|2", "second", "", "last without end"}));
    EXPECT_TRUE(fs.textClose(h));
    // Once closed, the handle is refused by every call, including a second close, which returns
    // false.
    EXPECT_FALSE(fs.textIsOpen(h));
    EXPECT_FALSE(fs.textReadLine(h, line));
    EXPECT_FALSE(fs.textClose(h));

    // A line longer than the read buffer and one holding a NUL byte come back whole.
    const std::string wide(300000, 'x');
    // The length 3 is passed because a string built from the literal alone would stop at the NUL
    // and hold just "a".
    ASSERT_TRUE(fs.writeAll(at("wide.txt"), wide + "\n" + std::string("a\0b", 3) + "\n"));
    h = fs.textOpenRead(at("wide.txt"));
    ASSERT_GE(h, 0);
    ASSERT_TRUE(fs.textReadLine(h, line));
    EXPECT_EQ(line, wide);
    ASSERT_TRUE(fs.textReadLine(h, line));
    EXPECT_EQ(line, std::string("a\0b", 3));
    // The newline at the very end closes the last line and does not begin another empty one.
    EXPECT_FALSE(fs.textReadLine(h, line));
    EXPECT_TRUE(fs.textClose(h));

    int w = fs.textOpenWrite(at("out.txt"));
    ASSERT_GE(w, 0);
    // The handle closed above is not handed out again at once, so a caller still holding the old
    // number does not reach the new file.
    EXPECT_NE(w, h);
    EXPECT_TRUE(fs.textWrite(w, "a|b\n"));
    EXPECT_TRUE(fs.textWrite(w, "END"));
    EXPECT_TRUE(fs.textClose(w));
    // textWrite adds no line ending of its own: "a|b\n" and "END" are stored exactly as given.
    EXPECT_EQ(contents(at("out.txt")), "a|b\nEND");
    EXPECT_EQ(fs.textOpenRead(at("absent.txt")), -1);
}

TEST(TestPlatformRoot, IsFreshPerInstanceAndRemovedAfterwards) {
    std::string root;
    {
        TestPlatform a, b;
        // Copied out, because the platform that owns the path is gone when it is checked after the
        // scope.
        root = a.root();
        EXPECT_NE(a.dataRoot(), b.dataRoot());
        EXPECT_TRUE(a.files().dirExists(a.dataRoot()));
        EXPECT_TRUE(a.files().writeAll(pathJoin(a.dataRoot(), "f.txt"), "x"));
        EXPECT_EQ(a.env().get("HOME"), "");  // the real environment does not leak in
        // The data root is worked out from the environment on each call, so setting the variable
        // later takes effect. The fresh root is still removed at the end although dataRoot() now
        // names another place.
        a.env_.set("QUORVANE_DATA_ROOT", "/elsewhere");
        EXPECT_EQ(a.dataRoot(), "/elsewhere");
    }
    EXPECT_EQ(::access(root.c_str(), F_OK), -1);
}

// A slash is put in only between two non-empty parts, and slashes already present on either side
// are merged into one. With one part empty the other comes back unchanged, so joining to an empty
// folder does not turn a relative name into an absolute path.
TEST(PathJoin, PutsExactlyOneSlash) {
    EXPECT_EQ(pathJoin("a", "b"), "a/b");
    EXPECT_EQ(pathJoin("a/", "b"), "a/b");
    EXPECT_EQ(pathJoin("a/", "/b"), "a/b");
    EXPECT_EQ(pathJoin("", "b"), "b");
    EXPECT_EQ(pathJoin("a", ""), "a");
}

}  // namespace
