#include "client/campaign_cache.h"

#include "client/client_command.h"
#include "client/client_files.h"
#include "client/order_draft.h"
#include "client/turn_report.h"
#include "client_fixture.h"
#include "host/session_commands.h"
#include "net/snapshot_message.h"
#include "storage/save_codec.h"

namespace {

TEST_F(ClientTest, CacheStoredTwiceLeavesOneFileAndAnExactPointer) {
    s.NetworkMode = 2;
    ASSERT_TRUE(apply(golden));
    ASSERT_TRUE(apply(golden));
    const std::string folder = clientCampaignFolder(g);
    const std::string file = "Current_" + clientSeatStem(g) + ".hxp";
    EXPECT_EQ(fs().readAll(pathJoin(folder, file)).value_or("").size(), golden.size());
    EXPECT_FALSE(fs().exists(pathJoin(folder, file + ".tmp")));
    std::vector<std::string> caches;
    for (std::string n = fs().findFirst(pathJoin(folder, "*.hxp*")); !n.empty();
         n = fs().findNext())
        caches.push_back(n);
    fs().findClose();
    EXPECT_EQ(caches, (std::vector<std::string>{file}));
    const std::string pointer =
        fs().readAll(pathJoin(clientJoinedGamesRoot(g), kLatestCachePointer)).value_or("");
    EXPECT_EQ(pointer, folder.substr(folder.rfind('/') + 1) + "/" + file);
    EXPECT_EQ(fs().readAll(pathJoin(folder, "DisplayName.txt")).value_or(""), "Nova");
}

TEST_F(ClientTest, CacheOpeningRefusals) {
    const std::string root = clientJoinedGamesRoot(g);
    ASSERT_TRUE(fs().makeDirs(pathJoin(root, "Campaign_20000-1")));
    const std::string path = pathJoin(root, "Campaign_20000-1/Current_Player_1-1.hxp");
    auto open = [&](const std::vector<uint8_t>& bytes) {
        fs().writeAll(path, std::string(bytes.begin(), bytes.end()));
        c.OrderStatus.clear();
        return scr_ClientLoadLatestCampaignCache(g, path);
    };
    EXPECT_FALSE(open(with(4, 44)));
    EXPECT_EQ(c.OrderStatus, "Local campaign cache has an invalid format.");
    EXPECT_FALSE(open(std::vector<uint8_t>(golden.begin(), golden.begin() + 63)));
    EXPECT_EQ(c.OrderStatus, "Local campaign cache is incomplete.");
    EXPECT_FALSE(open(with(kSnapOffMovementRange, 5)));
    EXPECT_EQ(c.OrderStatus, "Local campaign cache failed validation.");
    fs().writeAll(path, std::string(golden.begin(), golden.end()));
    c.OrderStatus.clear();
    EXPECT_FALSE(scr_ClientLoadLatestCampaignCache(g, path, 20001, 0));
    EXPECT_EQ(c.OrderStatus, "");
    EXPECT_EQ(s.NetworkMode, 0);

    // The pointer names a file only in its one exact form.
    for (const char* line : {"../../etc/passwd", "Campaign_1-2/../x.hxp",
                             "Campaign_1-2/Current_Player_3-4.hxp/", "/abs/Current_Player_1-1.hxp"})
        EXPECT_FALSE(clientCachePointerValid(line)) << line;
    EXPECT_TRUE(clientCachePointerValid("Campaign_20000-1/Current_Player_1-1.hxp"));
    fs().writeAll(pathJoin(root, kLatestCachePointer), "");
    EXPECT_FALSE(scr_ClientLoadLatestCampaignCache(g, ""));
    EXPECT_EQ(c.OrderStatus, "No local campaign state has been received yet.");
    EXPECT_TRUE(open(with(4, 999999999)));  // a newer build passes
}

// The offline path: a stored cache opened by a fresh Game on the same data root shows the
// same world and restores the draft planned there.
TEST(OfflinePlanning, CacheReopenDraftRestart) {
    TestPlatform platform;
    std::vector<uint8_t> golden = loadClientFixture("snapshot_small.bin");
    std::string world;
    {
        Game g{platform};
        scr_ApplicationCreate(g);
        g.ServerController.NetworkMode = 2;
        ASSERT_TRUE(scr_NetworkApplySnapshot(g, golden.data(), golden.size()));
        world = std::to_string(g.ClientController.StarCount) + " " +
                std::to_string(g.ClientController.StarOwnerAR[0]) + " " +
                std::to_string(g.ClientController.ResultCount);
    }
    {
        Game g{platform};
        scr_ApplicationCreate(g);
        ASSERT_TRUE(scr_ClientLoadLatestCampaignCache(g, ""));
        obj_ClientController& c = g.ClientController;
        EXPECT_EQ(g.ServerController.NetworkMode, 4);
        EXPECT_EQ(c.OrderStatus, "Offline planning: loaded cached Turn 3.");
        EXPECT_EQ(std::to_string(c.StarCount) + " " + std::to_string(c.StarOwnerAR[0]) + " " +
                      std::to_string(c.ResultCount),
                  world);
        OrderRow r{};
        r[kOrderSource] = 1;
        r[kOrderDestination] = 2;
        r[kOrderQuantity] = 2;
        c.PendingOrderAR[0] = r;
        c.PendingCount = 1;
        scr_ClientCommand(g, "Pan", 1, 1);  // the dispatcher's tail writes the draft
    }
    Game g{platform};
    scr_ApplicationCreate(g);
    ASSERT_TRUE(scr_ClientLoadLatestCampaignCache(g, ""));
    EXPECT_EQ(g.ClientController.PendingCount, 1);
    EXPECT_EQ(g.ClientController.PendingOrderAR[0][kOrderQuantity], 2u);
}

// A computer that only joined hosts no campaign: the title's saved campaigns list its seats'
// caches instead, which open offline; cancelling or a refused opening comes back to the title.
TEST(OfflinePlanning, TitleSavedCampaignsOfAJoiningComputerAreItsCaches) {
    TestPlatform platform;
    std::vector<uint8_t> golden = loadClientFixture("snapshot_small.bin");
    {
        Game g{platform};
        scr_ApplicationCreate(g);
        g.ServerController.NetworkMode = 2;
        ASSERT_TRUE(scr_NetworkApplySnapshot(g, golden.data(), golden.size()));
    }
    Game g{platform};
    scr_ApplicationCreate(g);
    obj_ServerController& s = g.ServerController;
    StartupPresentationGlobals& gl = g.global;
    auto fromTitle = [&] {
        gl.StartupPresentationPhase = 1;
        gl.StartupTitleMenuOpen = gl.StartupTitlePlayOpen = true;
        scr_ClientCommand(g, "TitleResumeLocal");
    };
    fromTitle();
    ASSERT_TRUE(s.CampaignSelectOpen);
    EXPECT_EQ(s.CampaignSelectPurpose, 1);
    EXPECT_EQ(s.CampaignChoiceNameAR[0], "Nova");
    EXPECT_EQ(gl.StartupPresentationPhase, 2);
    EXPECT_TRUE(gl.StartupTitleHierarchyActive);
    EXPECT_TRUE(gl.StartupTitleResumeStatus.empty());

    scr_ClientCommand(g, "CampaignCancel");
    EXPECT_FALSE(s.CampaignSelectOpen);
    EXPECT_EQ(gl.StartupPresentationPhase, 1);
    EXPECT_TRUE(gl.StartupTitlePlayOpen);
    EXPECT_EQ(gl.StartupTitleSelection, 3);

    // A cache spoilt after the listing is refused with its reason, and listed again.
    const std::string path = s.CampaignChoicePathAR[0];
    std::vector<uint8_t> spoilt = golden;
    spoilt[kSnapOffMovementRange] = 5;
    fromTitle();
    platform.files().writeAll(path, std::string(spoilt.begin(), spoilt.end()));
    scr_ClientCommand(g, "CampaignLoad");
    EXPECT_EQ(g.ClientController.OrderStatus, "Local campaign cache failed validation.");
    EXPECT_TRUE(s.CampaignSelectOpen);
    EXPECT_EQ(s.CampaignSelectPurpose, 1);
    EXPECT_EQ(s.NetworkMode, 0);

    platform.files().writeAll(path, std::string(golden.begin(), golden.end()));
    scr_ClientCommand(g, "CampaignLoad");
    EXPECT_EQ(s.NetworkMode, 4);
    EXPECT_EQ(g.ClientController.OrderStatus, "Offline planning: loaded cached Turn 3.");
    EXPECT_FALSE(gl.StartupTitleHierarchyActive);
}

TEST_F(ClientTest, ListShowsTheCachedCampaign) {
    EXPECT_EQ(scr_ClientListCampaignCaches(g), 0);
    EXPECT_EQ(c.OrderStatus, "No compatible local campaign states were found.");
    s.NetworkMode = 2;
    ASSERT_TRUE(apply(golden));
    ASSERT_EQ(scr_ClientListCampaignCaches(g), 1);
    EXPECT_TRUE(s.CampaignSelectOpen);
    EXPECT_EQ(s.CampaignChoiceNameAR[0], "Nova");
    EXPECT_EQ(s.CampaignChoiceTurnAR[0], 3);
    EXPECT_EQ(s.CampaignChoicePlayerCountAR[0], 2);
    EXPECT_EQ(s.CampaignChoiceHomeAR[0], "1/1");
}

// "JoinLoad" lists the caches into the chooser; its Load opens the chosen one and asks for
// the address of that galaxy's host, to rejoin it.
TEST_F(ClientTest, JoinLoadFindsTheCacheAndAsksForItsHost) {
    s.NetworkMode = 2;
    ASSERT_TRUE(apply(golden));
    Game later{platform};  // the next run of the program, with nothing loaded
    scr_ApplicationCreate(later);
    obj_ServerController& ls = later.ServerController;
    obj_ClientController& lc = later.ClientController;
    ls.LastJoinAddress = "10.0.0.7";
    ls.LastJoinPort = 6600;
    scr_NetworkCommand(later, "Join");
    scr_NetworkCommand(later, "JoinLoad");
    ASSERT_TRUE(ls.CampaignSelectOpen);
    EXPECT_EQ(ls.CampaignSelectPurpose, 2);
    EXPECT_EQ(ls.CampaignChoiceCount, 1);
    EXPECT_TRUE(scr_SaveCampaignSelection(later, "Load", 0));
    EXPECT_FALSE(ls.CampaignSelectOpen);
    EXPECT_EQ(lc.CampaignIDHigh, c.CampaignIDHigh) << "the cache is open";
    EXPECT_EQ(lc.TurnNumber, 3);
    EXPECT_EQ(ls.NetworkMode, 0);
    EXPECT_EQ(ls.JoinIntent, 2);
    EXPECT_TRUE(lc.TextEntryOpen);
    EXPECT_EQ(lc.TextEntryPurpose, "JoinPreviousAddress");
    EXPECT_EQ(lc.TextEntryPrompt, "Previous galaxy host address (optional :port):");
    EXPECT_EQ(lc.TextEntryText, "10.0.0.7:6600");
    EXPECT_EQ(platform.input().typedText(), "10.0.0.7:6600");
}

struct ReportTest : ClientTest {
    ReportTest() {
        EXPECT_TRUE(apply(golden));  // turn 3 with round 2's results
    }
    void saveRound(int round, const std::string& text) {
        c.ResultTurn = round;
        c.TurnNumber = 5;
        c.ResultCount = 1;
        c.ResultKindAR[0] = 0;
        c.ResultReasonAR[0] = text;
        c.ResultCombatReplayTextAR[0] = text;
        ASSERT_TRUE(scr_ClientSaveTurnLog(g));
    }
};

// Inside a job the report goes through the sliced replace: the same file, byte for byte.
TEST_F(ReportTest, AJobWritesTheBytesThePlainSaveWrites) {
    saveRound(1, "a|b%c\rd\ne");
    const std::string path =
        pathJoin(clientCampaignFolder(g), "Turn1/" + clientSeatStem(g) + ".hxl");
    const std::string plain = fs().readAll(path).value_or("");
    ASSERT_FALSE(plain.empty());
    ASSERT_TRUE(fs().removeFile(path));
    SliceRunner runner;
    runner.start(clientSaveTurnLogInPieces(g).erase());
    for (int i = 0; i < 1000 && !runner.step(g.platform.clock(), 8000); ++i) {
    }
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(fs().readAll(path).value_or(""), plain);
    EXPECT_FALSE(fs().exists(path + ".tmp"));
    EXPECT_EQ(s.SaveFile, -1) << "the collection has ended";
}

TEST_F(ReportTest, EscapedTextsRoundTrip) {
    const std::string text = "a|b%c\rd\ne %7C";
    saveRound(1, text);
    c.ResultTurn = 2;
    c.ResultReasonAR[0] = "live";
    ASSERT_TRUE(scr_ClientLoadTurnLog(g, -1));
    EXPECT_EQ(c.ResultTurn, 1);
    EXPECT_EQ(c.ResultReasonAR[0], text);
    EXPECT_EQ(c.ResultCombatReplayTextAR[0], text);
    EXPECT_EQ(c.OrderStatus, "Reviewing saved Turn 1");
}

TEST_F(ReportTest, PagingOverRoundsOneTwoAndFour) {
    for (int r : {1, 2, 4}) saveRound(r, "round " + std::to_string(r));
    fs().makeDirs(pathJoin(clientCampaignFolder(g), "TurnX"));
    c.ResultTurn = 4;
    ASSERT_TRUE(scr_ClientLoadTurnLog(g, -1));
    EXPECT_EQ(c.ResultTurn, 2);
    EXPECT_EQ(c.ResultReasonAR[0], "round 2");
    ASSERT_TRUE(scr_ClientLoadTurnLog(g, +1));
    EXPECT_EQ(c.ResultTurn, 4);
    EXPECT_FALSE(scr_ClientLoadTurnLog(g, +1));
    EXPECT_EQ(c.ResultTurn, 4);
}

TEST_F(ReportTest, HostLogFolderNamesTheFollowingRoundAndGapsAreCleared) {
    s.SaveRoot = pathJoin(platform.dataRoot(), "Hosted");
    const std::string stem = clientSeatStem(g);
    const std::string folder =
        pathJoin(s.SaveRoot, "Campaign_" + std::to_string(c.CampaignIDHigh) + "-" +
                                 std::to_string(c.CampaignIDLow) + "/PlayerLogs/Turn2");
    ASSERT_TRUE(fs().makeDirs(folder));
    // Row 2 only: rows 0 and 1 must come back empty, not with the live round's fields.
    std::string line = "RESULT|2|1|2|3|2|32";
    for (int k = 0; k < 27; ++k) line += "|0";
    fs().writeAll(pathJoin(folder, "Campaign_" + std::to_string(c.CampaignIDHigh) + "-" +
                                       std::to_string(c.CampaignIDLow) + "_" + stem + ".hxl"),
                  "HALVEX_PLAYER_LOG|2\nTURN|2\n" + line + "\nEND\n");
    c.ResultSourceAR[0] = c.ResultSourceAR[1] = 9;
    ASSERT_TRUE(scr_ClientLoadTurnLog(g, -1));  // from round 2 (the client's own) to round 1
    EXPECT_EQ(c.ResultTurn, 1);
    EXPECT_EQ(c.OrderStatus, "Reviewing saved Turn 1");
    EXPECT_EQ(c.ResultCount, 3);
    EXPECT_EQ(c.ResultSourceAR[0], 0);
    EXPECT_EQ(c.ResultSourceAR[1], 0);
    EXPECT_EQ(c.ResultKindAR[2], 2);
    EXPECT_EQ(c.ResultReasonAR[2], "Saved turn report");
}

// A new round opens the log on its combat list, and each round paged to is reviewed through
// the list shown: an empty list reviews no row, never row 0 of another list.
TEST_F(ReportTest, TheLogReviewsOnlyRowsOfTheShownList) {
    // The fixture's snapshot: round 2's one row is a purchase, the combat list is empty.
    EXPECT_TRUE(c.TurnLogOpen);
    EXPECT_EQ(c.TurnLogCategory, 0);
    EXPECT_EQ(c.ReviewIndex, -1);

    // Round 1 saved with a move; the new round 3 comes in again from round 5's planning.
    saveRound(1, "a move");
    ASSERT_TRUE(apply(golden));
    ASSERT_EQ(c.ResultTurn, 2);
    EXPECT_EQ(c.ReviewIndex, -1);
    scr_ClientCommand(g, "ReviewOrder");
    scr_ClientCommand(g, "ReviewOrder");  // the purchase list
    ASSERT_EQ(c.TurnLogCategory, 2);
    ASSERT_EQ(c.ReviewIndex, 0);

    // Older: round 1 opens on its combat list, which is empty; round 2's row 0 is not kept.
    scr_ClientCommand(g, "PreviousTurnLog");
    ASSERT_EQ(c.ResultTurn, 1);
    EXPECT_EQ(c.TurnLogCategory, 0);
    EXPECT_EQ(c.ReviewIndex, -1);
    scr_ClientCommand(g, "ReviewOrder");  // the move list
    EXPECT_EQ(c.ReviewIndex, 0);
    scr_ClientCommand(g, "NextTurnLog");
    ASSERT_EQ(c.ResultTurn, 2);
    EXPECT_EQ(c.ReviewIndex, -1);
}

TEST_F(ReportTest, NewSnapshotWhileViewingAnOldReportIsKept) {
    c.ViewingHistoricalLog = c.TurnLogOpen = true;
    c.ResultReasonAR[0] = "old report";
    ASSERT_TRUE(apply(with(kSnapOffTurn, 4)));
    EXPECT_EQ(c.TurnNumber, 3);
    EXPECT_EQ(c.ResultReasonAR[0], "old report");
    ASSERT_TRUE(clientEndHistoricalView(g));
    EXPECT_EQ(c.TurnNumber, 4);
    EXPECT_FALSE(clientEndHistoricalView(g));
}

}  // namespace

// An empty chooser has no chosen row: stepping and loading leave it open and read no row.
TEST_F(ClientTest, AnEmptyChooserStepsAndLoadsNothing) {
    s.CampaignSelectOpen = true;
    s.CampaignChoiceCount = 0;
    s.CampaignChoiceIndex = 0;
    EXPECT_FALSE(scr_SaveCampaignSelection(g, "Next", -1));
    EXPECT_EQ(s.CampaignChoiceIndex, 0);
    EXPECT_FALSE(scr_SaveCampaignSelection(g, "Load", -1));
    EXPECT_TRUE(s.CampaignSelectOpen);
}
