// Files replaced in pieces inside a job: the batch's renames, in order and all or nothing.
#include "storage/replace_in_pieces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "support/test_support.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

Resumable<bool> replaceAll(Game& g, Files files, std::string& error) {
    ReplaceBatch batch;
    for (const auto& [path, data] : files) {
        // The batch alone keeps the bytes once the call returns.
        auto kept = std::make_shared<const std::string>(data);
        const bool begun = co_await batchReplace(g, batch, path, *kept, kept, true, error);
        if (!begun) co_return false;
    }
    co_return co_await batchFinish(g, batch, error);
}

Resumable<void> into(Resumable<bool> op, bool& out) {
    out = co_await std::move(op);
}

// Runs `op` as a job's slices do, on the platform's clock.
bool inSlices(Game& g, Resumable<bool> op) {
    bool out = false;
    SliceRunner runner;
    runner.start(into(std::move(op), out).erase());
    for (int i = 0; i < 10000 && !runner.step(g.platform.clock(), 8000); ++i) {
    }
    return !runner.running() && out;
}

struct BatchTest : ::testing::Test {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    FileSystem& fs = t->platform.files();
    std::string at(const std::string& name) { return pathJoin(t->platform.root(), name); }
    std::string contents(const std::string& path) { return fs.readAll(path).value_or("-"); }
};

TEST_F(BatchTest, AJobRenamesEveryFileInOrder) {
    Files files;
    for (int k = 0; k < int(ReplaceBatch::kInFlight) + 4; ++k)
        files.push_back({at("seat" + std::to_string(k) + ".txt"), "new " + std::to_string(k)});
    // Named twice: the later bytes stand.
    files.push_back({files[1].first, "newer 1"});
    ASSERT_TRUE(fs.writeAll(files[0].first, "old 0"));
    std::string error;
    ASSERT_TRUE(inSlices(g, replaceAll(g, files, error))) << error;
    for (size_t k = 0; k + 1 < files.size(); ++k) {
        EXPECT_EQ(contents(files[k].first), k == 1 ? "newer 1" : files[k].second) << k;
        EXPECT_FALSE(fs.exists(files[k].first + ".tmp")) << k;
    }
}

// A step that fails stops the batch at its file, whether on the frame or a worker: the files
// before it are replaced, it and every one after it keep what they held, and no temporary is
// left.
TEST_F(BatchTest, AFailedStepInAJobLeavesThatFileAndTheLaterOnesAsTheyWere) {
    struct Case {
        const char* folder;  // a folder with something in it, in the way of the step
        const char* step;
    } cases[] = {{"b", "(RenameTemp"}, {"b.tmp", "(OpenTemp"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(fs.removeTree(at("t")));
        const Files files = {
            {at("t/a.txt"), "new a"}, {at("t/b"), "new b"}, {at("t/c.txt"), "new c"}};
        ASSERT_TRUE(fs.makeDirs(at(std::string("t/") + c.folder)));
        ASSERT_TRUE(fs.writeAll(at(std::string("t/") + c.folder + "/inside"), "x"));
        ASSERT_TRUE(fs.writeAll(files[0].first, "old a"));
        ASSERT_TRUE(fs.writeAll(files[2].first, "old c"));
        std::string error;
        EXPECT_FALSE(inSlices(g, replaceAll(g, files, error))) << c.step;
        EXPECT_NE(error.find(c.step), std::string::npos) << error;
        EXPECT_EQ(contents(files[0].first), "new a") << c.step;
        EXPECT_EQ(contents(files[2].first), "old c") << c.step;
        EXPECT_FALSE(fs.exists(files[0].first + ".tmp")) << c.step;
        EXPECT_FALSE(fs.exists(files[2].first + ".tmp")) << c.step;
    }
}

}  // namespace

TEST_F(BatchTest, FoldersAreMadeOffTheFrameAndACancelledWaitStillEnds) {
    const std::string nested = at("a/b/c");
    ASSERT_TRUE(inSlices(g, makeDirsInPieces(g, nested)));
    EXPECT_TRUE(fs.dirExists(nested));
    // Plainly, and for a folder already there.
    EXPECT_TRUE(makeDirsInPieces(g, at("plain/d")).run());
    EXPECT_TRUE(inSlices(g, makeDirsInPieces(g, nested)));
    // A job dropped while the worker makes the folder waits for it before its frame goes.
    {
        bool out = false;
        SliceRunner runner;
        runner.start(into(makeDirsInPieces(g, at("dropped/e/f")), out).erase());
        (void)runner.step(g.platform.clock(), 8000);
        runner.reset();
    }
    EXPECT_TRUE(fs.dirExists(at("dropped/e/f")));
    // A folder that cannot be made, under a file.
    ASSERT_TRUE(fs.writeAll(at("file"), "x"));
    EXPECT_FALSE(inSlices(g, makeDirsInPieces(g, at("file/g"))));
}
