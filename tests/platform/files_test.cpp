#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/test_platform.h"

namespace {

struct FilesTest : ::testing::Test {
    TestPlatform platform;
    FaultyFileSystem& fs = platform.files_;
    std::string dir = platform.dataRoot();

    std::string at(const std::string& name) { return pathJoin(dir, name); }
    std::string contents(const std::string& path) { return fs.readAll(path).value_or("<none>"); }
    std::set<std::string> listAll(const std::string& pattern, bool directories) {
        std::set<std::string> names;
        for (std::string n = fs.findFirst(pattern, directories); !n.empty(); n = fs.findNext())
            names.insert(n);
        fs.findClose();
        return names;
    }
};

struct ReplaceCase {
    FileStep failAt;
    bool oldSurvives;
};

class AtomicReplaceFailure : public FilesTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(AtomicReplaceFailure, KeepsOldFileRemovesTempAndNamesStep) {
    const ReplaceCase c = GetParam();
    const std::string path = at("Master_BeginningState.hxl");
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

INSTANTIATE_TEST_SUITE_P(EachStep, AtomicReplaceFailure,
                         ::testing::Values(ReplaceCase{FileStep::OpenTemp, true},
                                           ReplaceCase{FileStep::WriteTemp, true},
                                           ReplaceCase{FileStep::FlushTemp, true},
                                           ReplaceCase{FileStep::CloseTemp, true},
                                           ReplaceCase{FileStep::RenameTemp, true},
                                           ReplaceCase{FileStep::ConfirmFinal, false}),
                         [](const auto& info) { return fileStepName(info.param.failAt); });

TEST_F(FilesTest, AtomicReplaceCreatesReplacesAndNeverWritesThroughAStaleLink) {
    const std::string path = at("Settings.ini");
    const std::string outside = pathJoin(platform.root(), "outside.txt");
    ASSERT_TRUE(fs.writeAll(outside, "precious"));
    // A stale temporary that is a link must be replaced, not written through.
    ASSERT_EQ(::symlink(outside.c_str(), (path + ".tmp").c_str()), 0);

    std::string error;
    ASSERT_EQ(replaceFileAtomic(fs, path, "first", error), FileStep::None) << error;
    EXPECT_EQ(contents(path), "first");
    ASSERT_EQ(replaceFileAtomic(fs, path, "", error), FileStep::None) << error;
    EXPECT_EQ(contents(path), "");
    EXPECT_EQ(contents(outside), "precious");
    EXPECT_FALSE(fs.exists(path + ".tmp"));
}

TEST_F(FilesTest, AtomicReplaceReportsARealFailure) {
    std::string error;
    EXPECT_EQ(replaceFileAtomic(fs, at("missing-folder/x.txt"), "data", error), FileStep::OpenTemp);
    EXPECT_NE(error.find("OpenTemp"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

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
    for (const char* n : {"a1.txt", "a2.txt", "b.txt", ".hidden"}) fs.writeAll(at(n), "x");
    ASSERT_TRUE(fs.makeDirs(at("a-folder/inner")));

    EXPECT_EQ(listAll(at("a*"), false), (std::set<std::string>{"a1.txt", "a2.txt"}));
    EXPECT_EQ(listAll(at("a*"), true), (std::set<std::string>{"a1.txt", "a2.txt", "a-folder"}));
    EXPECT_EQ(listAll(at("a?.txt"), false), (std::set<std::string>{"a1.txt", "a2.txt"}));
    EXPECT_EQ(listAll(at("*"), false),
              (std::set<std::string>{"a1.txt", "a2.txt", "b.txt", ".hidden"}));

    // One cursor only: starting a search abandons the one in progress.
    EXPECT_FALSE(fs.findFirst(at("a*")).empty());
    EXPECT_EQ(fs.findFirst(at("b*")), "b.txt");
    EXPECT_EQ(fs.findNext(), "");
    fs.findClose();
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
    EXPECT_EQ(::access(link.c_str(), F_OK), -1);
    EXPECT_EQ(contents(target), "kept");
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
    ASSERT_EQ(::symlink(outside.c_str(), at("tree/a/link-to-outside").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), at("top-link").c_str()), 0);

    EXPECT_TRUE(fs.removeTree(at("tree")));
    EXPECT_FALSE(fs.dirExists(at("tree")));
    EXPECT_TRUE(fs.removeTree(at("top-link")));  // the link goes, its target stays
    EXPECT_EQ(contents(pathJoin(outside, "keep.txt")), "kept");

    EXPECT_TRUE(fs.removeTree(at("never-there")));
    ASSERT_TRUE(fs.writeAll(at("plain.txt"), "x"));
    EXPECT_FALSE(fs.removeTree(at("plain.txt")));
    EXPECT_TRUE(fs.exists(at("plain.txt")));
}

TEST_F(FilesTest, RenameNeverReplacesAndWritesNeverGoThroughALink) {
    ASSERT_TRUE(fs.writeAll(at("first.hxo"), "first"));
    ASSERT_TRUE(fs.writeAll(at("second.hxo"), "second"));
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
    EXPECT_FALSE(fs.copyFile(at("first.hxo"), at("link")));
    EXPECT_EQ(contents(target), "kept");
}

TEST_F(FilesTest, TextHandlesReadLinesWithEitherEnding) {
    ASSERT_TRUE(fs.writeAll(at("log.txt"), "HALVEX_PLAYER_LOG|2\r\nsecond\n\nlast without end"));
    int h = fs.textOpenRead(at("log.txt"));
    ASSERT_GE(h, 0);
    std::string line;
    std::vector<std::string> lines;
    while (fs.textReadLine(h, line)) lines.push_back(line);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"HALVEX_PLAYER_LOG|2", "second", "", "last without end"}));
    EXPECT_TRUE(fs.textClose(h));
    EXPECT_FALSE(fs.textIsOpen(h));
    EXPECT_FALSE(fs.textReadLine(h, line));
    EXPECT_FALSE(fs.textClose(h));

    int w = fs.textOpenWrite(at("out.txt"));
    ASSERT_GE(w, 0);
    EXPECT_NE(w, h);
    EXPECT_TRUE(fs.textWrite(w, "a|b\n"));
    EXPECT_TRUE(fs.textWrite(w, "END"));
    EXPECT_TRUE(fs.textClose(w));
    EXPECT_EQ(contents(at("out.txt")), "a|b\nEND");
    EXPECT_EQ(fs.textOpenRead(at("absent.txt")), -1);
}

TEST(TestPlatformRoot, IsFreshPerInstanceAndRemovedAfterwards) {
    std::string root;
    {
        TestPlatform a, b;
        root = a.root();
        EXPECT_NE(a.dataRoot(), b.dataRoot());
        EXPECT_TRUE(a.files().dirExists(a.dataRoot()));
        EXPECT_TRUE(a.files().writeAll(pathJoin(a.dataRoot(), "f.txt"), "x"));
        EXPECT_EQ(a.env().get("HOME"), "");  // the real environment does not leak in
        a.env_.set("QUORVANE_DATA_ROOT", "/elsewhere");
        EXPECT_EQ(a.dataRoot(), "/elsewhere");
    }
    EXPECT_EQ(::access(root.c_str(), F_OK), -1);
}

TEST(PathJoin, PutsExactlyOneSlash) {
    EXPECT_EQ(pathJoin("a", "b"), "a/b");
    EXPECT_EQ(pathJoin("a/", "b"), "a/b");
    EXPECT_EQ(pathJoin("a/", "/b"), "a/b");
    EXPECT_EQ(pathJoin("", "b"), "b");
    EXPECT_EQ(pathJoin("a", ""), "a");
}

}  // namespace
