// The real program as a server directory holding many stored campaigns with work waiting:
// it resolves every one's round in the background, and each result equals the same campaign
// resolved in-process on a plain host from the same checkpoint and orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "accounts/service_process.h"
#include "app/application.h"
#include "game.h"
#include "host/round_driver.h"
#include "platform/headless_platform.h"
#include "platform/test_platform.h"
#include "storage/campaign_probe.h"
#include "storage/master_checkpoint_loader.h"
#include "support/directory_process.h"
#include "support/raw_socket.h"
#include "support/stored_campaigns.h"

namespace {

namespace stdfs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A third of the campaigns wait for the periodic scan (one every 500 ms), the rest are due at
// once by their deadlines; a sanitized program is several times slower at each.
constexpr int kCampaigns = kSanitized ? 60 : 200;
constexpr int kWaitSeconds = kSanitized ? 420 : 240;

// The checkpoint's lines without what differs from one host to another: when it was written,
// when the next deadline falls, and the saving host's own identity.
std::vector<std::string> comparableLines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = text.substr(at, end - at);
        if (line.rfind("SAVEDATETIME|", 0) == 0) continue;
        // The deadline's round and length stay; only its date-time is the host's own.
        if (line.rfind("TURNTIMER|", 0) == 0) line = line.substr(0, line.rfind('|'));
        if (line.rfind("HOST|", 0) == 0) line = line.substr(0, line.find('|', 5));
        out.push_back(line);
    }
    return out;
}

// The first line where two checkpoints differ, or empty when they are equal.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "(end)", y = i < b.size() ? b[i] : "(end)";
        if (x != y) return "line " + std::to_string(i + 1) + ": " + x + " <> " + y;
    }
    return {};
}

int64_t newestRound(FileSystem& fs, const std::string& folder, std::string& path) {
    return saveNewestCheckpoint(fs, folder + "/Host", path);
}

TEST(BackgroundCampaignsE2E, DirectoryResolvesEveryStoredCampaignAsAPlainHostWould) {
    TestPlatform files;
    FileSystem& fs = files.files();
    const std::string served = files.root() + "/directory", reference = files.root() + "/plain";
    ASSERT_TRUE(fs.makeDirs(served + "/home") && fs.makeDirs(reference));
    const double now = SystemClock().dateTimeNow();
    ASSERT_EQ(ServiceProcess::run({QV_STORED_CAMPAIGNS, served + "/data",
                                   std::to_string(kCampaigns), std::to_string(now)},
                                  ""),
              0);
    std::error_code ec;
    stdfs::copy(served + "/data", reference + "/data", stdfs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();

    // The same campaigns resolved by a plain host that has each loaded in turn.
    TestPlatform plain;
    plain.env_.set("QUORVANE_DATA_ROOT", reference + "/data");
    plain.clock_.setDateTime(now);
    Game g{plain};
    scr_ApplicationCreate(g);
    obj_ServerController& s = g.ServerController;
    ASSERT_TRUE(s.SaveReady) << s.SaveLastError;
    s.NetworkMode = 1;
    std::string path;
    std::vector<std::vector<std::string>> expected;
    for (int i = 0; i < kCampaigns; ++i) {
        const StoredCampaignPlan plan = storedCampaignPlan(i);
        SCOPED_TRACE("campaign " + std::to_string(i));
        const std::string folder = storedCampaignFolder(reference + "/data", plan);
        ASSERT_EQ(newestRound(fs, folder, path), 1);
        ASSERT_TRUE(scr_SaveLoadMaster(g, path).run()) << s.SaveLastError;
        s.SessionPhase = 1;
        const bool all = scr_ImportCurrentInbox(g, true).run();
        EXPECT_EQ(all, plan.submitted == plan.humans);
        if (!all) {
            EXPECT_TRUE(scr_NetworkAutoPassExpired(g).run());
        }
        ASSERT_EQ(newestRound(fs, folder, path), 2);
        expected.push_back(comparableLines(*fs.readAll(path)));
    }

    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    DirectoryProcess directory;
    ASSERT_TRUE(directory.start(QV_PROGRAM, served, port, ""));

    // Every campaign's next round stands once its checkpoint equals the plain host's. Its
    // first store comes before its NPC seats plan, so the file alone is not yet the round.
    std::vector<std::string> folders;
    for (int i = 0; i < kCampaigns; ++i)
        folders.push_back(storedCampaignFolder(served + "/data", storedCampaignPlan(i)));
    size_t done = 0;
    std::string difference = "no round-2 checkpoint";
    const auto deadline = SteadyClock::now() + std::chrono::seconds(kWaitSeconds);
    while (done < folders.size() && SteadyClock::now() < deadline) {
        if (newestRound(fs, folders[done], path) == 2) {
            const std::optional<std::string> text = fs.readAll(path);
            difference = text ? firstDifference(comparableLines(*text), expected[done]) : "gone";
        }
        if (difference.empty()) {
            ++done;
            difference = "no round-2 checkpoint";
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_TRUE(directory.stop());
    ASSERT_EQ(done, folders.size())
        << "campaign " << done << " was not resolved as a plain host resolves it (" << difference
        << "): " << folders[std::min(done, folders.size() - 1)];
    for (const std::string& folder : folders) {
        ASSERT_EQ(newestRound(fs, folder, path), 2);
        ASSERT_TRUE(scr_SaveLoadMaster(g, path).run()) << s.SaveLastError;
        EXPECT_EQ(g.WorldState.TurnNumber, 2);
    }
}

}  // namespace
