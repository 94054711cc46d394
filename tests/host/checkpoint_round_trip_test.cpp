// A campaign some rounds old (NPC seats, scouting, battles) loaded back from its checkpoint is
// the campaign that was saved, whatever the Game held before; and a round whose checkpoint
// could not be written, once retried, leaves exactly the files of a round that never failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/round_driver.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "host/snapshot_cache.h"
#include "self_play_host.h"
#include "storage/campaign_probe.h"

namespace {

using namespace self_play;

constexpr int kRounds = 8;

// "" when the texts are equal, else the first line that differs in each.
std::string firstLineDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    std::string x, y;
    for (int line = 1;; ++line) {
        const bool hasX = bool(std::getline(a, x)), hasY = bool(std::getline(b, y));
        if (!hasX && !hasY) return "";
        if (!hasX) x = "(end)";
        if (!hasY) y = "(end)";
        if (!hasX || !hasY || x != y)
            return "line " + std::to_string(line) + ": expected '" + x + "', got '" + y + "'";
    }
}

// The text with each NPC plan's audit file name blanked: every planning attempt keeps an audit
// of its own, so a retried round's plans are audited under the next free names.
std::string withoutAuditNames(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("NPCPLAN|")) line.erase(line.rfind('|') + 1);
        out += line + "\n";
    }
    return out;
}

// The snapshot each viewer would be sent now: the host's screen without a seat (0) and
// every seat of the roster.
std::vector<std::string> viewerSnapshots(Host& h) {
    std::vector<std::string> out;
    for (int viewer = 0; viewer <= h.w.PlayerCount; ++viewer) {
        const std::shared_ptr<const ByteBuffer> view = seatSnapshot(h.g, viewer).run();
        out.emplace_back(reinterpret_cast<const char*>(view->bytes().data()), view->size());
    }
    return out;
}

void expectSameSnapshots(const std::vector<std::string>& expected,
                         const std::vector<std::string>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t v = 0; v < expected.size(); ++v) {
        const std::string &x = expected[v], &y = actual[v];
        EXPECT_TRUE(x == y) << "viewer " << v << " differs from byte "
                            << std::mismatch(x.begin(), x.end(), y.begin(), y.end()).first -
                                   x.begin();
    }
}

// A second Game on a copy of `from`'s data root; the path there of `from`'s file `path`.
std::string copyInto(Host& from, Host& to, const std::string& path) {
    std::filesystem::copy(from.t->platform.root(), to.t->platform.root(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    return to.t->platform.root() + "/" +
           std::filesystem::relative(path, from.t->platform.root()).string();
}

TEST(CheckpointRoundTrip, ALoadRebuildsExactlyTheSavedCampaignWhateverWasInMemory) {
    Host a;
    ASSERT_TRUE(a.startNewGalaxy()) << a.g.ClientController.OrderStatus;
    NPCActivity activity;
    for (int r = 1; r <= kRounds; ++r) {
        a.playRound(activity);
        if (HasFatalFailure()) return;
    }
    const int round = a.w.TurnNumber;
    const std::string saved = readFile(a.checkpoint(round));
    // The campaign holds what a load must bring back: seats' sight, battles and NPC plans.
    for (const char* tag : {"\nCURRENTINTEL|", "\nRESULTREPLAY|", "\nNPCPLAN|"})
        EXPECT_NE(saved.find(tag), std::string::npos) << tag;
    const std::vector<std::string> sent = viewerSnapshots(a);

    // Loaded into a Game that never held a campaign, written again, then loaded again into
    // that Game (which now holds it) and written once more.
    Host b;
    const std::string path = copyInto(a, b, a.checkpoint(round));
    ASSERT_TRUE(b.reload(path)) << b.sc.SaveLastError;
    expectSameSnapshots(sent, viewerSnapshots(b));
    ASSERT_TRUE(scr_SaveMaster(b.g, kMasterBeginningState).run()) << b.sc.SaveLastError;
    const std::string second = readFile(path);
    EXPECT_EQ(firstLineDifference(saved, second), "");
    ASSERT_TRUE(b.reload(path)) << b.sc.SaveLastError;
    expectSameSnapshots(sent, viewerSnapshots(b));
    ASSERT_TRUE(scr_SaveMaster(b.g, kMasterBeginningState).run()) << b.sc.SaveLastError;
    EXPECT_EQ(firstLineDifference(second, readFile(path)), "");

    // The Game that played on to this round, loaded from its own checkpoint.
    ASSERT_TRUE(a.reload(a.checkpoint(round))) << a.sc.SaveLastError;
    expectSameSnapshots(sent, viewerSnapshots(a));
}

// The files a round's publication leaves that a retry must reproduce.
struct RoundFiles {
    std::string checkpoint, delivery, slotCopy;
};

RoundFiles roundFiles(Host& h, int round) {
    const std::string delivery = saveDeliveryPath(h.g, 0);
    const std::string name = delivery.substr(delivery.rfind('/') + 1);
    return {readFile(h.checkpoint(round)), readFile(delivery),
            readFile(h.sc.CampaignRoot + "/Host/Delivery/TurnSlot" + std::to_string(round % 2) +
                     "/" + name)};
}

TEST(CheckpointRoundTrip, ARetriedRoundAfterAFailedCheckpointWriteMatchesAnUnfailedOne) {
    constexpr int kFailedRound = 4;  // the round whose publication's checkpoint fails
    Host unfailed;
    ASSERT_TRUE(unfailed.startNewGalaxy());
    NPCActivity activity;
    while (unfailed.w.TurnNumber < kFailedRound) {
        unfailed.playRound(activity);
        if (HasFatalFailure()) return;
    }
    const RoundFiles expected = roundFiles(unfailed, kFailedRound);
    ASSERT_FALSE(expected.checkpoint.empty());
    ASSERT_FALSE(expected.delivery.empty());

    for (const FileStep step :
         {FileStep::OpenTemp, FileStep::WriteTemp, FileStep::FlushTemp, FileStep::CloseTemp,
          FileStep::RenameTemp, FileStep::ConfirmFinal}) {
        SCOPED_TRACE(fileStepName(step));
        Host h;
        ASSERT_TRUE(h.startNewGalaxy());
        while (h.w.TurnNumber < kFailedRound - 1) {
            h.playRound(activity);
            if (HasFatalFailure()) return;
        }
        // A full disk under the checkpoint only: the resolution, deliveries and plans go on,
        // and so does a first retry of the round in the same process.
        h.t->platform.files_.failReplaceStepOf(h.checkpoint(kFailedRound), step, -1, ENOSPC);
        ASSERT_TRUE(h.passRound());
        ASSERT_EQ(h.w.TurnNumber, kFailedRound);
        std::string newest;
        FileSystem& fs = h.g.platform.files();
        if (step != FileStep::ConfirmFinal) {
            ASSERT_EQ(saveNewestCheckpoint(fs, h.sc.CampaignRoot + "/Host", newest),
                      kFailedRound - 1);
            ASSERT_TRUE(h.reload(newest)) << h.sc.SaveLastError;
            ASSERT_TRUE(scr_ImportCurrentInbox(h.g, true).run());
            ASSERT_EQ(h.w.TurnNumber, kFailedRound);
        }
        EXPECT_GT(h.t->platform.files_.failuresInjected(), 0);

        // Space again: the retry takes the newest checkpoint there is, as a directory does.
        h.t->platform.files_.clearFailures();
        const int64_t from = saveNewestCheckpoint(fs, h.sc.CampaignRoot + "/Host", newest);
        ASSERT_TRUE(h.reload(newest)) << h.sc.SaveLastError;
        if (from == kFailedRound - 1) {
            // The host seat's pass is stored: the round is resolved again from it.
            ASSERT_TRUE(scr_ImportCurrentInbox(h.g, true).run());
        } else {
            // The file was renamed into place before its confirmation failed: it is whole.
            ASSERT_EQ(from, kFailedRound);
        }
        ASSERT_EQ(h.w.TurnNumber, kFailedRound);
        const RoundFiles retried = roundFiles(h, kFailedRound);
        EXPECT_EQ(firstLineDifference(withoutAuditNames(expected.checkpoint),
                                      withoutAuditNames(retried.checkpoint)),
                  "");
        EXPECT_TRUE(expected.delivery == retried.delivery);
        EXPECT_TRUE(expected.slotCopy == retried.slotCopy);
    }
}

// The same without a restart: a publication that could not store its checkpoint or its
// delivery (a full disk at any step of either store) has the host store it again until it
// succeeds, and what is then stored is, line by line, what an unfailed round stored.
TEST(CheckpointRoundTrip, AFailedStoreOfAPublicationIsMadeAgainUntilItSucceeds) {
    constexpr int kFailedRound = 3;
    Host unfailed;
    ASSERT_TRUE(unfailed.startNewGalaxy());
    NPCActivity activity;
    while (unfailed.w.TurnNumber < kFailedRound) {
        unfailed.playRound(activity);
        if (HasFatalFailure()) return;
    }
    const RoundFiles expected = roundFiles(unfailed, kFailedRound);
    ASSERT_NE(expected.checkpoint.find("\nNPCPLAN|"), std::string::npos);

    for (const bool checkpoint : {true, false}) {
        for (const FileStep step :
             {FileStep::OpenTemp, FileStep::WriteTemp, FileStep::FlushTemp, FileStep::CloseTemp,
              FileStep::RenameTemp, FileStep::ConfirmFinal}) {
            SCOPED_TRACE(std::string(checkpoint ? "checkpoint " : "delivery ") +
                         fileStepName(step));
            Host h;
            ASSERT_TRUE(h.startNewGalaxy());
            while (h.w.TurnNumber < kFailedRound - 1) {
                h.playRound(activity);
                if (HasFatalFailure()) return;
            }
            FaultyFileSystem& files = h.t->platform.files_;
            files.failReplaceStepOf(
                checkpoint ? h.checkpoint(kFailedRound) : saveDeliveryPath(h.g, 0), step, -1,
                ENOSPC);
            ASSERT_TRUE(h.passRound());
            ASSERT_EQ(h.w.TurnNumber, kFailedRound);
            ASSERT_GT(files.failuresInjected(), 0);
            EXPECT_TRUE(publicationStoreOwed(h.g));
            // While the disk is full the retries fail, and the store stays owed.
            const auto retry = [&] {
                if (!publicationStoreRetryBegin(h.g)) return false;
                while (scr_ServerWorkActive(h.g)) scr_ServerWorkStep(h.g);
                return true;
            };
            ASSERT_TRUE(retry());
            EXPECT_TRUE(publicationStoreOwed(h.g));
            EXPECT_FALSE(retry()) << "a retry waits its interval";
            h.t->platform.clock_.advanceMs(kPublicationRetryMS);

            files.clearFailures();
            ASSERT_TRUE(retry());
            EXPECT_FALSE(publicationStoreOwed(h.g));
            const RoundFiles stored = roundFiles(h, kFailedRound);
            EXPECT_EQ(firstLineDifference(expected.checkpoint, stored.checkpoint), "");
            EXPECT_TRUE(expected.delivery == stored.delivery);
            EXPECT_TRUE(expected.slotCopy == stored.slotCopy);
            EXPECT_TRUE(files.exists(h.sc.CampaignRoot + "/Host/Delivery/Turn" +
                                     std::to_string(kFailedRound) + ".ready"));
        }
    }
}

TEST(CheckpointRoundTrip, StaleDeliveryTemporariesGoWhenTheDeliveriesAreNextWritten) {
    Host h;
    ASSERT_TRUE(h.startNewGalaxy());
    NPCActivity activity;
    h.playRound(activity);
    if (HasFatalFailure()) return;
    // What writes that a kill cut short left: the seat's own file, its copy in the slot the
    // next round does not write, and a file of a seat that gets no more deliveries.
    const std::string folder = h.sc.CampaignRoot + "/Host/Delivery";
    const std::string delivery = saveDeliveryPath(h.g, 0);
    const std::string name = delivery.substr(delivery.rfind('/') + 1);
    const std::vector<std::string> stale = {
        delivery + ".tmp", folder + "/TurnSlot0/" + name + ".tmp",
        folder + "/TurnSlot1/" + name + ".tmp", folder + "/Player_7-7.hxp.tmp"};
    FileSystem& fs = h.g.platform.files();
    for (const std::string& path : stale) ASSERT_TRUE(fs.writeAll(path, "cut short"));
    const std::string other = folder + "/Notes.tmp";
    ASSERT_TRUE(fs.writeAll(other, "not a delivery"));

    h.playRound(activity);
    if (HasFatalFailure()) return;
    for (const std::string& path : stale) EXPECT_FALSE(fs.entryExists(path)) << path;
    EXPECT_TRUE(fs.exists(other));
    EXPECT_TRUE(saveDeliveryMatches(h.g, delivery, h.w.TurnNumber));
}

}  // namespace
