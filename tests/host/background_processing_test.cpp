// Background processing of stored campaigns: what a directory scan takes and leaves, its
// cursor, the round work on a taken campaign, failures, and the plain host's turn.
#include "host/background_processing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "directory/deadline_table.h"
#include "directory/directory_fixture.h"
#include "directory/lobby_commands.h"
#include "host/server_work.h"
#include "storage/campaign_probe.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/seat_files.h"
#include "support/stored_campaigns.h"

namespace {

struct Background : ::testing::Test {
    DirectoryGame d;
    Game& g = d.g;
    obj_ServerController& s = d.s;
    FileSystem& fs = d.platform.files_;

    struct Stored {
        uint32_t high = 0, low = 0;
        std::vector<uint32_t> opaqueHigh, opaqueLow;
        std::string folder;
    };

    // A running campaign of seats of the given identity kinds in a generated 3 x 3 galaxy, its
    // round 1 published (deliveries, ready marker, checkpoint) and unloaded.
    Stored storeCampaign(uint32_t high, uint32_t low, std::vector<int> kinds = {3, 3}) {
        DirectoryCampaignSetup setup;
        setup.sectors = 3;
        setup.high = high;
        setup.low = low;
        setup.seed = int(high * 31 + low);
        setup.kinds = std::move(kinds);
        setup.capacity = 5;
        setup.identityBase = 5000;
        Stored out{high, low, {}, {}, pathJoin(s.SaveRoot, saveCampaignFolderName(high, low))};
        EXPECT_EQ(storeDirectoryCampaign(g, setup, out.opaqueHigh, out.opaqueLow), "");
        scr_ServerDirectoryUnload(g);
        return out;
    }
    std::string inboxPath(const Stored& c, int seat, int round = 1) const {
        return c.folder + "/Host/Inbox/Turn" + std::to_string(round) + "/" +
               seatFileStem(c.opaqueHigh[size_t(seat)], c.opaqueLow[size_t(seat)]) + ".hxo";
    }
    // The seat's empty orders for the round, as its client would have them stored.
    void submit(const Stored& c, int seat, int round = 1, uint32_t filedRound = 0) {
        const std::string path = inboxPath(c, seat, round);
        ASSERT_TRUE(fs.makeDirs(path.substr(0, path.rfind('/'))));
        const std::vector<uint8_t> m =
            message(2, {c.high, c.low, filedRound ? filedRound : uint32_t(round), 0});
        ASSERT_TRUE(fs.writeAll(path, std::string(m.begin(), m.end())));
    }
    // Cuts the newest checkpoint short before its stars, so it can no longer load; its head
    // (the records the scan reads) stays, with `postHuman` in place of its POSTHUMAN record.
    void cutCheckpoint(const Stored& c, const char* postHuman = nullptr) {
        std::string path;
        ASSERT_EQ(saveNewestCheckpoint(fs, c.folder + "/Host", path), 1);
        const std::string text = *fs.readAll(path);
        std::string cut;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = text.substr(at, end - at);
            if (line.rfind("STAR|", 0) == 0) break;
            if (postHuman && line.rfind("POSTHUMAN|", 0) == 0) line = postHuman;
            cut += line + "\n";
        }
        ASSERT_TRUE(fs.writeAll(path, cut));
    }
    int64_t newestRound(const Stored& c) {
        std::string path;
        return saveNewestCheckpoint(fs, c.folder + "/Host", path);
    }
    // Runs one background job to its end as the directory's frames would.
    bool runJob(double high = 0, double low = 0) {
        if (!scr_ServerWorkBegin(g, "scr_ProcessOneInboxCampaign", {high, low},
                                 ServerWorkPurpose::Background))
            return false;
        for (int i = 0; i < 100000 && scr_ServerWorkActive(g); ++i) scr_ServerWorkStep(g);
        return !scr_ServerWorkActive(g);
    }
    // A verified peer on `socket` bound to seat `seat` of the campaign.
    int bindPeer(const Stored& c, int seat, int socket) {
        const int p = d.connect(socket, 5000 + seat);
        const size_t i = size_t(p);
        s.PeerAuthAccountIDAR[i] = s.PeerCampaignAccountAR[i] = 5000 + seat;
        s.PeerCampaignHighAR[i] = c.high;
        s.PeerCampaignLowAR[i] = c.low;
        s.PeerCampaignPlayerAR[i] = seat + 1;
        s.PeerCampaignTurnAR[i] = 1;
        s.PeerOpaqueHighAR[i] = c.opaqueHigh[size_t(seat)];
        s.PeerOpaqueLowAR[i] = c.opaqueLow[size_t(seat)];
        return p;
    }
    bool logged(const std::string& part) const {
        for (const std::string& l : d.platform.log_.lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    void expectUnloaded() {
        EXPECT_EQ(s.SessionPhase, 0);
        EXPECT_FALSE(s.LoadedCampaign);
        EXPECT_EQ(s.CampaignIDHigh, 0u);
        EXPECT_TRUE(s.CampaignRoot.empty());
        EXPECT_FALSE(s.NPCBackgroundProcessing);
    }
};

uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

TEST_F(Background, AllSubmittedCampaignIsResolvedPublishedAndPushed) {
    const Stored c = storeCampaign(31, 7);
    submit(c, 0);
    submit(c, 1);
    bindPeer(c, 0, 40);
    ASSERT_TRUE(runJob());
    EXPECT_TRUE(std::get<bool>(g.global.ServerWorkJob.result));
    EXPECT_EQ(newestRound(c), 2);
    EXPECT_TRUE(fs.exists(c.folder + "/Host/Delivery/Turn2.ready"));
    const auto pushed = d.sentTo(40, 1);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(u32At(pushed[0].bytes, 16), 31u);
    EXPECT_EQ(u32At(pushed[0].bytes, 36), 2u);
    const int row = directoryDeadlineFind(g, 31, 7);
    ASSERT_GE(row, 0);
    EXPECT_EQ(s.DirectoryDeadlineTurnAR[size_t(row)], 2);
    expectUnloaded();
}

TEST_F(Background, MissingPlayerWaitsForThePassTimeThenIsPassed) {
    const Stored c = storeCampaign(31, 8);
    submit(c, 0);
    EXPECT_TRUE(runJob());
    EXPECT_FALSE(std::get<bool>(g.global.ServerWorkJob.result)) << "inside the deadline";
    EXPECT_EQ(newestRound(c), 1);

    d.platform.clock_.setDateTime(d.platform.clock_.dateTimeNow() + 2);
    ASSERT_TRUE(runJob(31, 8));
    EXPECT_TRUE(std::get<bool>(g.global.ServerWorkJob.result));
    EXPECT_EQ(newestRound(c), 2);
    EXPECT_TRUE(fs.exists(inboxPath(c, 1))) << "the pass is stored like any submission";
    expectUnloaded();
}

TEST_F(Background, RoundWithoutItsReadyMarkerIsPublishedAgain) {
    const Stored c = storeCampaign(31, 9);
    ASSERT_TRUE(fs.removeFile(c.folder + "/Host/Delivery/Turn1.ready"));
    ASSERT_TRUE(runJob());
    EXPECT_TRUE(std::get<bool>(g.global.ServerWorkJob.result));
    EXPECT_TRUE(fs.exists(c.folder + "/Host/Delivery/Turn1.ready"));
    EXPECT_EQ(newestRound(c), 1);
}

// Campaigns a directory must never load: a load attempt would show on the debug log, since
// each checkpoint below is cut short.
TEST_F(Background, LeavesCampaignsItMayNotOrNeedNotLoad) {
    const struct {
        const char* what;
        std::vector<int> kinds;
        const char* postHuman;  // replaces the POSTHUMAN record when set
        bool loads;
    } cases[] = {
        {"a seat of identity kind 1", {3, 1}, nullptr, false},
        {"terminal with complete deliveries", {3, 3}, "POSTHUMAN|0|0|0|1|2|0", false},
        {"a directory campaign with its work due", {3, 3}, nullptr, true},
    };
    uint32_t low = 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const Stored c = storeCampaign(40, low++, k.kinds);
        submit(c, 0);
        submit(c, 1);
        cutCheckpoint(c, k.postHuman);
        d.platform.log_.lines.clear();
        ASSERT_TRUE(runJob(40, low - 1));
        EXPECT_FALSE(std::get<bool>(g.global.ServerWorkJob.result));
        EXPECT_EQ(logged("could not load " + c.folder), k.loads);
        expectUnloaded();
        ASSERT_TRUE(fs.removeTree(c.folder));
    }
}

// With 300 folders and nothing to take a scan examines 128 from the cursor, wrapping at the
// end; a taken campaign moves the cursor to just past it.
TEST_F(Background, ScanCursorWrapsAndMovesPastATakenCampaign) {
    for (uint32_t i = 1; i <= 300; ++i)
        ASSERT_TRUE(fs.makeDirs(pathJoin(s.SaveRoot, saveCampaignFolderName(i, 1))));
    for (int expected : {0, 128, 256, 84}) {
        EXPECT_EQ(s.DirectoryCampaignScanCursor, expected);
        ASSERT_TRUE(runJob());
    }
    EXPECT_EQ(s.DirectoryCampaignScanCursor, 212);

    std::vector<std::string> listed;
    for (std::string n = fs.findFirst(pathJoin(s.SaveRoot, "Campaign_*"), true); !n.empty();
         n = fs.findNext())
        listed.push_back(n);
    fs.findClose();
    ASSERT_EQ(listed.size(), 300u);
    uint32_t high = 0, low = 0;
    ASSERT_TRUE(saveCampaignIdOfFolder(listed[130], high, low));
    ASSERT_TRUE(fs.removeTree(pathJoin(s.SaveRoot, listed[130])));
    const Stored c = storeCampaign(high, low);
    submit(c, 0);
    submit(c, 1);
    s.DirectoryCampaignScanCursor = 100;
    ASSERT_TRUE(runJob());
    EXPECT_TRUE(std::get<bool>(g.global.ServerWorkJob.result));
    EXPECT_EQ(newestRound(c), 2);
    EXPECT_EQ(s.DirectoryCampaignScanCursor, 131);
}

// A campaign that fails to load or to import is left as it was and reported with its folder,
// and what the directory then sends belongs to the campaign it did load.
TEST_F(Background, FailedCampaignIsDroppedAndTheNextServesOnlyItsOwnState) {
    const Stored broken = storeCampaign(50, 1);
    const Stored refused = storeCampaign(50, 2);
    const Stored good = storeCampaign(50, 3);
    for (const Stored* c : {&broken, &refused, &good}) {
        submit(*c, 0);
        submit(*c, 1, 1, c == &refused ? 9 : 0);  // a stored file of another round
    }
    cutCheckpoint(broken);
    bindPeer(broken, 0, 41);
    bindPeer(refused, 0, 42);
    bindPeer(good, 0, 43);
    d.platform.clock_.setDateTime(d.platform.clock_.dateTimeNow() + 2);  // all past their time

    for (const Stored* c : {&broken, &refused, &good}) {
        ASSERT_TRUE(runJob(c->high, c->low));
        EXPECT_EQ(std::get<bool>(g.global.ServerWorkJob.result), c == &good);
        expectUnloaded();
    }
    EXPECT_TRUE(logged("could not load " + broken.folder));
    EXPECT_TRUE(logged("could not import the stored orders of " + refused.folder));
    EXPECT_EQ(newestRound(broken), 1);
    EXPECT_EQ(newestRound(refused), 1) << "a refused file is not passed over";
    EXPECT_EQ(newestRound(good), 2);
    for (const auto& m : d.platform.net.sent) {
        if (m.type() != 1) continue;
        EXPECT_EQ(m.socket, 43);
        EXPECT_EQ(u32At(m.bytes, 16), 50u);
        EXPECT_EQ(u32At(m.bytes, 20), 3u);
    }
    EXPECT_EQ(d.sentTo(43, 1).size(), 1u);
}

// A plain host works only while nobody is connected, and hands its own campaign back.
TEST_F(Background, PlainHostProcessesOthersOnlyWithoutPeersAndRestoresItsOwn) {
    const Stored other = storeCampaign(60, 1, {1, 1});
    submit(other, 0);
    submit(other, 1);
    const Stored own = storeCampaign(60, 2, {1, 1});
    s.DirectoryHostActive = false;
    std::string ownPath;
    ASSERT_EQ(saveNewestCheckpoint(fs, own.folder + "/Host", ownPath), 1);
    ASSERT_TRUE(scr_SaveLoadMaster(g, ownPath).run()) << s.SaveLastError;
    s.SessionPhase = 1;
    submit(own, 0);  // the host's own seat had submitted before

    s.PeerSocketAR[3] = 77;
    EXPECT_FALSE(scr_ProcessOneInboxCampaign(g, 0, 0).run());
    EXPECT_EQ(newestRound(other), 1);
    s.PeerSocketAR[3] = -1;

    EXPECT_TRUE(scr_ProcessOneInboxCampaign(g, 0, 0).run());
    EXPECT_EQ(newestRound(other), 2);
    EXPECT_EQ(s.CampaignIDLow, 2u);
    EXPECT_TRUE(s.LoadedCampaign);
    EXPECT_EQ(s.SessionPhase, 1);
    EXPECT_TRUE(s.SubmittedAR[0]) << "the host's stored submission counts again";
    EXPECT_FALSE(s.SubmittedAR[1]);
    EXPECT_EQ(newestRound(own), 1);
    EXPECT_EQ(g.ClientController.OrderStatus, "Background campaign processed; host view restored.");
    EXPECT_FALSE(s.NPCBackgroundProcessing);
}

}  // namespace
