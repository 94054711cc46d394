/*
 * Checks how the data root is prepared, how campaigns get their folders, and how the latest
 * checkpoint is found again. scr_SaveInit comes first: it reads the baseline marker and then
 * keeps, purges or refuses what is on disk, and sets SaveReady. scr_SaveBeginCampaign then makes a
 * campaign's folders and writes its display name and the LatestCampaign.txt pointer, which
 * scr_SaveFindLatest follows later. The tests plant real files, links and folders under a test
 * platform and compare what is left on disk with the state in ServerController.
 */
#include "storage/data_root.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "game.h"
#include "test_support.h"

namespace {

// Kept apart from the GoogleTest fixture so that a test can also make one per case inside a loop.
// Each object has its own platform and data root, so one case's files cannot affect the next. t
// comes first because the other members are taken from it.
struct StorageFiles {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = t->platform.files();
    std::string root = t->platform.dataRoot();

    std::string at(const std::string& rel) const { return pathJoin(root, rel); }
    void touch(const std::string& rel, const std::string& text = "x") {
        const std::string path = at(rel);
        // Makes the parent folders first, so a test can name a deep path in one call. For a file
        // directly in the root, the part before the last slash is the root itself.
        fs.makeDirs(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(fs.writeAll(path, text));
    }
    // A host with storage up, ready to begin campaigns.
    void host() {
        // The order is needed: init sets SaveRoot and SaveReady, and the mode lets the host begin
        // campaigns. An init without a marker also purges old campaign folders, so files that must
        // survive are planted after this call.
        scr_SaveInit(g);
        ASSERT_TRUE(s.SaveReady) << s.SaveLastError;
        s.NetworkMode = 1;
    }
};

struct Storage : ::testing::Test, StorageFiles {};

}  // namespace

TEST_F(Storage, InitSetsRootsAndWritesTheBaseline) {
    scr_SaveInit(g);
    EXPECT_TRUE(s.SaveReady);
    EXPECT_EQ(s.SaveLastError, "");
    EXPECT_EQ(s.LegacySaveRoot, root);
    EXPECT_EQ(s.SaveRoot, at("Hosted Games"));
    EXPECT_TRUE(fs.dirExists(at("Hosted Games")));
    EXPECT_TRUE(fs.dirExists(at("Joined Games")));
    // The marker's fields are a tag, the baseline number and the build number.
    EXPECT_EQ(fs.readAll(at("SaveBaseline.txt")).value_or(""), "HALVEX_SAVE_BASELINE|6|45");
    // Init prepares the folders but begins no campaign, so the id is still zero and the campaign
    // root empty.
    EXPECT_EQ(s.CampaignIDHigh, 0u);
    EXPECT_EQ(s.CampaignRoot, "");
}

TEST_F(Storage, BaselineMarkers) {
    struct Case {
        const char* name;
        const char* marker;  // nullptr: no marker file
        bool purged;
        bool ready;
    };
    // The tag and baseline number decide; the build does not, so a marker with build 99 is kept as
    // it is. An older number, a foreign tag, an empty file or no file leads to a purge and a new
    // marker. A higher number refuses, because a newer program may own the data.
    const Case cases[] = {
        {"current, other build", "HALVEX_SAVE_BASELINE|6|99", false, true},
        {"older", "HALVEX_SAVE_BASELINE|5|45", true, true},
        {"other tag", "SOMETHING_ELSE|6|45", true, true},
        {"empty", "", true, true},
        {"missing", nullptr, true, true},
        {"newer", "HALVEX_SAVE_BASELINE|7|45", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh data root for each case; the fixture's own one is not used here.
        StorageFiles f;
        if (c.marker) f.touch("SaveBaseline.txt", c.marker);
        f.touch("Hosted Games/Campaign_1-2/Host/x.hxl");
        f.touch("Campaign_3-4/DisplayName.txt");
        f.touch("PlayerCache/a.bin");
        scr_SaveInit(f.g);
        EXPECT_EQ(f.s.SaveReady, c.ready);
        // One campaign in the old place, one under Hosted Games and a cache folder go or stay
        // together.
        EXPECT_EQ(f.fs.dirExists(f.at("Campaign_3-4")), !c.purged);
        EXPECT_EQ(f.fs.dirExists(f.at("PlayerCache")), !c.purged);
        EXPECT_EQ(f.fs.exists(f.at("Hosted Games/Campaign_1-2/Host/x.hxl")), !c.purged);
        const std::string marker = f.fs.readAll(f.at("SaveBaseline.txt")).value_or("<none>");
        if (c.ready) {
            // c.marker is null in the missing case, but that case is purged, so the null is not
            // compared here.
            EXPECT_EQ(marker, c.purged ? "HALVEX_SAVE_BASELINE|6|45" : c.marker);
        } else {
            EXPECT_EQ(marker, c.marker);
            EXPECT_EQ(f.s.SaveLastError, "Save data belongs to a newer incompatible baseline.");
            // The refusal comes before any folder is made, so a newer program's data is left as it
            // was found.
            EXPECT_FALSE(f.fs.dirExists(f.at("Joined Games")));
        }
    }
}

// A missing marker means a purge, so a marker that is there but cannot be read must not be taken
// for a missing one, or the campaigns would be lost. The same goes for a marker with the right tag
// and a damaged number.
TEST_F(Storage, AMarkerThatCannotBeReadOrParsedRefusesAndDeletesNothing) {
    struct Case {
        const char* name;
        const char* error;
        // A plain function pointer is enough, since the lambdas capture nothing and work on the
        // object they are given.
        void (*plant)(StorageFiles& f);
    };
    // The cases fall in two groups with an error each: an entry that is no readable plain file,
    // and a readable one whose baseline field is not a number. A FIFO is among them because
    // opening one to read normally waits for a writer, which would hang the start.
    static const Case cases[] = {
        {"mode 000", "Could not read save baseline marker.",
         [](StorageFiles& f) {
             f.touch("SaveBaseline.txt", "HALVEX_SAVE_BASELINE|6|45");
             const std::string marker = f.at("SaveBaseline.txt");
             ASSERT_EQ(::chmod(marker.c_str(), 0), 0);
             // Mode 000 does not stop root: then the test file system refuses the read.
             if (f.fs.readAll(marker)) f.t->platform.files_.makeUnreadable(marker);
         }},
        {"a FIFO", "Could not read save baseline marker.",
         [](StorageFiles& f) { ASSERT_EQ(::mkfifo(f.at("SaveBaseline.txt").c_str(), 0644), 0); }},
        {"a link to a current marker", "Could not read save baseline marker.",
         [](StorageFiles& f) {
             // The target holds a valid current marker, so the refusal is due to the link itself.
             const std::string outside = pathJoin(f.t->platform.root(), "marker.txt");
             ASSERT_TRUE(f.fs.writeAll(outside, "HALVEX_SAVE_BASELINE|6|45"));
             ASSERT_EQ(::symlink(outside.c_str(), f.at("SaveBaseline.txt").c_str()), 0);
         }},
        {"a folder", "Could not read save baseline marker.",
         [](StorageFiles& f) { ASSERT_TRUE(f.fs.makeDirs(f.at("SaveBaseline.txt"))); }},
        {"baseline not a number", "Save baseline marker is damaged.",
         [](StorageFiles& f) { f.touch("SaveBaseline.txt", "HALVEX_SAVE_BASELINE|six|45"); }},
        {"baseline missing", "Save baseline marker is damaged.",
         [](StorageFiles& f) { f.touch("SaveBaseline.txt", "HALVEX_SAVE_BASELINE"); }},
        {"baseline empty", "Save baseline marker is damaged.",
         [](StorageFiles& f) { f.touch("SaveBaseline.txt", "HALVEX_SAVE_BASELINE||45"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StorageFiles f;
        // Both a hosted campaign and one in the old place are planted, since a purge would take
        // both.
        f.touch("Hosted Games/Campaign_1-2/Host/Turn1/Master_BeginningState.hxl");
        f.touch("Campaign_3-4/DisplayName.txt");
        c.plant(f);
        scr_SaveInit(f.g);
        EXPECT_FALSE(f.s.SaveReady);
        EXPECT_EQ(f.s.SaveLastError, c.error);
        EXPECT_TRUE(
            f.fs.exists(f.at("Hosted Games/Campaign_1-2/Host/Turn1/Master_BeginningState.hxl")));
        EXPECT_TRUE(f.fs.exists(f.at("Campaign_3-4/DisplayName.txt")));
        EXPECT_FALSE(f.fs.dirExists(f.at("Joined Games")));
    }
}

TEST_F(Storage, MarkerAndPointerFilesGoThroughTheAtomicReplace) {
    FaultyFileSystem& faulty = t->platform.files_;
    // The first write fails on a full disk. Storage must stay off, with no partial marker left
    // that the next start would read as damaged.
    faulty.failReplaceStep(FileStep::WriteTemp, 1, ENOSPC);
    scr_SaveInit(g);
    EXPECT_FALSE(s.SaveReady);
    EXPECT_EQ(s.SaveLastError, "Could not write save baseline marker.");
    EXPECT_TRUE(t->platform.log_.contains("WriteTemp: No space left on device"));
    EXPECT_FALSE(fs.entryExists(at("SaveBaseline.txt")));
    // The earlier failure is used up, so this run gets past the write and stops at the rename,
    // which has its own message.
    faulty.failReplaceStep(FileStep::RenameTemp);
    scr_SaveInit(g);
    EXPECT_EQ(s.SaveLastError, "Could not finalize save baseline marker.");

    // Both planned failures are spent by now, so this init succeeds.
    host();
    // The pointer of the campaign begun before stays whole when the next one cannot be written.
    ASSERT_TRUE(scr_SaveBeginCampaign(g, 5, 6).run());
    const int started = faulty.replacesStarted();
    faulty.failReplaceStepAlways(FileStep::WriteTemp);
    // The campaign still begins when its name and pointer cannot be written: it needs its folders,
    // while these two files only help to show and find it.
    ASSERT_TRUE(scr_SaveBeginCampaign(g, 5, 7).run());
    EXPECT_EQ(faulty.replacesStarted() - started, 2);  // DisplayName.txt and LatestCampaign.txt
    // The old pointer is still whole because the new text goes to a temporary file first and
    // replaces the old one by a rename that is not reached.
    EXPECT_EQ(fs.readAll(at("Hosted Games/LatestCampaign.txt")).value_or(""), "Campaign_5-6");
    EXPECT_FALSE(fs.entryExists(at("Hosted Games/Campaign_5-7/DisplayName.txt")));
    EXPECT_FALSE(fs.entryExists(at("Hosted Games/LatestCampaign.txt.tmp")));
}

TEST_F(Storage, LinkedFoldersAreNeitherFoundNorPurgedThrough) {
    const std::string outside = pathJoin(t->platform.root(), "outside");
    ASSERT_TRUE(fs.makeDirs(pathJoin(outside, "Turn7")));
    // A checkpoint file outside the data root. A purge or search that followed the links below
    // would delete it or return it.
    ASSERT_TRUE(fs.writeAll(pathJoin(outside, "Turn7/Master_BeginningState.hxl"), "x"));
    ASSERT_EQ(::symlink(outside.c_str(), at("Campaign_5-5").c_str()), 0);
    host();                                           // purges: no marker yet
    EXPECT_TRUE(fs.entryExists(at("Campaign_5-5")));  // a link is no campaign folder
    EXPECT_TRUE(fs.exists(pathJoin(outside, "Turn7/Master_BeginningState.hxl")));

    touch("Hosted Games/Campaign_10-20/Host/Turn1/Master_BeginningState.hxl");
    // The linked Turn7 has a higher round than the real Turn1 and holds a checkpoint file, so it
    // would win if links were followed.
    ASSERT_EQ(::symlink(pathJoin(outside, "Turn7").c_str(),
                        at("Hosted Games/Campaign_10-20/Host/Turn7").c_str()),
              0);
    EXPECT_EQ(scr_SaveFindLatest(g),
              at("Hosted Games/Campaign_10-20/Host/Turn1/Master_BeginningState.hxl"));
    // The link has a valid campaign name and leads to a real campaign, so only its being a link
    // rules it out.
    ASSERT_EQ(::symlink(at("Hosted Games/Campaign_10-20").c_str(),
                        at("Hosted Games/Campaign_10-21").c_str()),
              0);
    ASSERT_TRUE(fs.writeAll(at("Hosted Games/LatestCampaign.txt"), "Campaign_10-21"));
    // The pointer names a link: the listed real folder is used instead.
    EXPECT_EQ(scr_SaveFindLatest(g),
              at("Hosted Games/Campaign_10-20/Host/Turn1/Master_BeginningState.hxl"));
}

// No marker exists, so init purges. It takes campaign folders whose names have the exact form,
// both in the root and under Joined Games. A file, a name without two numbers, one with a leading
// zero and folders with other names all stay.
TEST_F(Storage, PurgeRemovesOnlyTheFoldersItMakes) {
    touch("Private Directory Games/Campaign_5-6/DisplayName.txt");
    touch("Campaign_old.txt");
    touch("Campaign_backup/notes.txt");
    touch("Campaign_7-8/Host/Turn1/Master_BeginningState.hxl");
    touch("Campaign_07-8/keep.txt");  // not a name this system writes
    touch("Other/file.txt");
    fs.makeDirs(at("Joined Games/Campaign_9-9"));
    scr_SaveInit(g);
    EXPECT_TRUE(s.SaveReady);
    EXPECT_FALSE(fs.dirExists(at("Campaign_7-8")));
    EXPECT_FALSE(fs.dirExists(at("Joined Games/Campaign_9-9")));
    EXPECT_TRUE(fs.exists(at("Private Directory Games/Campaign_5-6/DisplayName.txt")));
    EXPECT_TRUE(fs.exists(at("Campaign_old.txt")));
    EXPECT_TRUE(fs.exists(at("Campaign_backup/notes.txt")));
    EXPECT_TRUE(fs.exists(at("Campaign_07-8/keep.txt")));
    EXPECT_TRUE(fs.exists(at("Other/file.txt")));
}

TEST_F(Storage, DeleteTreeIgnoresFilesAndMissingPaths) {
    touch("plain.txt");
    // True means that no tree is left to delete, so a plain file or a missing path also counts as
    // success, and the file is not removed.
    EXPECT_TRUE(scr_SaveDeleteTree(g, at("plain.txt")));
    EXPECT_TRUE(fs.exists(at("plain.txt")));
    EXPECT_TRUE(scr_SaveDeleteTree(g, at("nothing here")));
    touch("tree/a/b/c.txt");
    EXPECT_TRUE(scr_SaveDeleteTree(g, at("tree")));
    EXPECT_FALSE(fs.dirExists(at("tree")));
}

TEST_F(Storage, BeginCampaignAllocatesAnIdAndItsFolders) {
    host();
    s.GalaxyName = "Outer Reach";
    // A copy of the generator, so drawing from it foretells the next number without moving the
    // platform's own one on.
    RuntimeRandom probe = t->platform.random;
    const int64_t start = probe.irandomRange(1, 2147483648LL);
    // The draw can reach 2147483648, one more than the largest valid low, and that value becomes
    // 1.
    const uint32_t expected = start > 2147483647 ? 1u : uint32_t(start);
    // The drawn low is taken: the next one is used.
    const uint32_t day = 20517;  // the test clock's day
    fs.makeDirs(pathJoin(s.SaveRoot, saveCampaignFolderName(day, expected)));

    // Two zeros ask for a new id. The high part is the current day and the low part starts from
    // the random draw.
    ASSERT_TRUE(scr_SaveBeginCampaign(g, 0, 0).run());
    EXPECT_EQ(s.CampaignIDHigh, day);
    // A taken id moves on to the next low, and after 2147483647 the count goes back to 1.
    EXPECT_EQ(s.CampaignIDLow, expected == 2147483647u ? 1u : expected + 1);
    EXPECT_EQ(s.CampaignFolderName, saveCampaignFolderName(day, s.CampaignIDLow));
    EXPECT_EQ(s.CampaignRoot, pathJoin(s.SaveRoot, s.CampaignFolderName));
    EXPECT_TRUE(fs.dirExists(s.CampaignRoot + "/Host"));
    EXPECT_TRUE(fs.dirExists(s.CampaignRoot + "/PlayerLogs"));
    EXPECT_EQ(fs.readAll(s.CampaignRoot + "/DisplayName.txt").value_or(""), "Outer Reach");
    EXPECT_EQ(fs.readAll(s.SaveRoot + "/LatestCampaign.txt").value_or(""), s.CampaignFolderName);
}

TEST_F(Storage, BeginCampaignRefusals) {
    host();
    // One part zero and the other not, a negative, a fraction, and a high of 2^31. Both must be
    // zero or both whole numbers in range; such arguments are refused without touching the last
    // error.
    const double cases[][2] = {{5, 0}, {0, 5}, {-1, 3}, {2.5, 3}, {2147483648.0, 1}};
    for (const auto& c : cases) {
        s.SaveLastError = "before";
        EXPECT_FALSE(scr_SaveBeginCampaign(g, c[0], c[1]).run()) << c[0] << "," << c[1];
        EXPECT_EQ(s.SaveLastError, "before");
    }
    s.NetworkMode = 2;
    EXPECT_FALSE(scr_SaveBeginCampaign(g, 0, 0).run());
    s.NetworkMode = 1;

    ASSERT_TRUE(scr_SaveBeginCampaign(g, 17, 23).run());
    EXPECT_EQ(s.CampaignFolderName, "Campaign_17-23");
    // An explicit id is not moved on to the next free one: the second attempt finds the folder
    // taken and fails with a message.
    EXPECT_FALSE(scr_SaveBeginCampaign(g, 17, 23).run());
    EXPECT_EQ(s.SaveLastError, "Could not allocate a unique campaign ID.");
}

TEST_F(Storage, DisplayNameFallsBackToTheTimestamp) {
    host();
    // Sets the clock to 5 March 2026, 07:04, which the fallback shows as
    // month-day-year|hour:minute.
    t->platform.clock_.setDateTime(dateTimeFromCivil({2026, 3, 5, 7, 4, 0}));
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"Twenty-five characters!!!", "03-05-26|07:04"},
        {"   ", "03-05-26|07:04"},
        {"", "03-05-26|07:04"},
        {"Tab\there", "03-05-26|07:04"},
        {"Exactly twenty-four char", "Exactly twenty-four char"},
    };
    uint32_t low = 1;
    for (const auto& c : cases) {
        s.GalaxyName = c.name;
        // Each round takes a new low number, because the same id cannot be begun twice.
        ASSERT_TRUE(scr_SaveBeginCampaign(g, 9, low++).run());
        EXPECT_EQ(fs.readAll(s.CampaignRoot + "/DisplayName.txt").value_or(""), c.shown) << c.name;
    }
}

TEST_F(Storage, CampaignFolderFailureSwitchesStorageOff) {
    host();
    // A plain file where the campaign folder's parent must be.
    ASSERT_TRUE(fs.writeAll(pathJoin(s.SaveRoot, "blocker"), "x"));
    // The root is now a plain file, so no folder can be made below it. CampaignRoot is already set
    // when this fails, which is why the message can name it.
    s.SaveRoot = pathJoin(s.SaveRoot, "blocker");
    EXPECT_FALSE(scr_SaveBeginCampaign(g, 4, 4).run());
    // Later saves would have nowhere to go, so storage as a whole is switched off and not just
    // this campaign.
    EXPECT_FALSE(s.SaveReady);
    EXPECT_EQ(s.SaveLastError, "Could not prepare campaign folders: " + s.CampaignRoot);
}

TEST_F(Storage, FindLatestTakesTheNewestCompleteTurn) {
    host();
    const std::string c = pathJoin(s.SaveRoot, "Campaign_10-20/Host");
    // Turn0, Turn3 and Turn5 are proper round folders. TurnX, Turn03 and Turn9x are not, even
    // though they get checkpoint files below.
    for (const char* turn : {"Turn0", "Turn3", "Turn5", "TurnX", "Turn03", "Turn9x"}) {
        fs.makeDirs(pathJoin(c, turn));
    }
    for (const char* turn : {"Turn0", "Turn3", "TurnX", "Turn03", "Turn9x"}) {
        fs.writeAll(pathJoin(c, std::string(turn) + "/Master_BeginningState.hxl"), "x");
    }
    // Turn5 is the highest round but has no Master_BeginningState.hxl, so it is not complete and
    // Turn3 wins.
    fs.writeAll(pathJoin(c, "Turn5/Master_OrdersAddendum.hxl"), "x");
    fs.writeAll(pathJoin(s.SaveRoot, "LatestCampaign.txt"), "Campaign_10-20");
    EXPECT_EQ(scr_SaveFindLatest(g), c + "/Turn3/Master_BeginningState.hxl");

    // Another campaign named by the pointer but without a complete checkpoint gives nothing.
    fs.makeDirs(pathJoin(s.SaveRoot, "Campaign_11-1/Host/Turn2"));
    // A pointer that names a real campaign folder is final. The search does not go on to
    // Campaign_10-20, which has a checkpoint, but returns an empty path.
    fs.writeAll(pathJoin(s.SaveRoot, "LatestCampaign.txt"), "Campaign_11-1");
    EXPECT_EQ(scr_SaveFindLatest(g), "");
}

TEST_F(Storage, FindLatestFallsBackToAListedCampaign) {
    host();
    const std::string only = pathJoin(s.SaveRoot, "Campaign_10-20/Host/Turn1");
    fs.makeDirs(only);
    fs.writeAll(only + "/Master_BeginningState.hxl", "x");
    // Its number is higher than that of the real campaign, so a search that took files for folders
    // would choose it.
    fs.writeAll(pathJoin(s.SaveRoot, "Campaign_99-1"), "a plain file is no campaign");
    fs.makeDirs(pathJoin(s.SaveRoot, "Campaign_x"));
    const std::string expected = only + "/Master_BeginningState.hxl";
    // Missing, empty, naming a deleted folder, or not a campaign folder name at all.
    EXPECT_EQ(scr_SaveFindLatest(g), expected);
    // The pointers with ".." would reach the real folder as paths, but they are not in the
    // campaign name form. All of these lead to the listed folder in the end.
    for (const char* pointer : {"", "Campaign_44-44", "../Hosted Games/Campaign_10-20",
                                "Campaign_x", "Campaign_10-20/../Campaign_10-20"}) {
        fs.writeAll(pathJoin(s.SaveRoot, "LatestCampaign.txt"), pointer);
        EXPECT_EQ(scr_SaveFindLatest(g), expected) << pointer;
    }
    ASSERT_TRUE(fs.removeTree(pathJoin(s.SaveRoot, "Campaign_10-20")));
    EXPECT_EQ(scr_SaveFindLatest(g), "");
}

TEST(StorageNames, CampaignAndTurnFolderForms) {
    for (const char* ok : {"Campaign_1-1", "Campaign_20517-2147483647"}) {
        EXPECT_TRUE(saveCampaignFolderNameValid(ok)) << ok;
    }
    // Both numbers must lie between 1 and 2147483647, without leading zeros, and nothing may
    // follow them. The case of the letters counts, and so does a trailing blank.
    for (const char* bad : {"Campaign_", "Campaign_1", "Campaign_1-", "Campaign_-1", "Campaign_0-1",
                            "Campaign_01-1", "Campaign_1-2147483648", "Campaign_1-2-3",
                            "Campaign_1-2/..", "campaign_1-2", "Campaign_1-2 "}) {
        EXPECT_FALSE(saveCampaignFolderNameValid(bad)) << bad;
    }
    // Round 0 is a valid folder, so callers must test for -1 and not for zero. "Turn01" is refused
    // because a round has a single spelling, "Turn1".
    EXPECT_EQ(saveTurnFolderRound("Turn0"), 0);
    EXPECT_EQ(saveTurnFolderRound("Turn12"), 12);
    for (const char* bad : {"Turn", "TurnX", "Turn01", "Turn-1", "Turn 1", "turn1"}) {
        EXPECT_EQ(saveTurnFolderRound(bad), -1) << bad;
    }
}
