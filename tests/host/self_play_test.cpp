// A galaxy that plays itself: a generated 5 x 5 galaxy whose host seat passes every round and
// whose NPC seats plan their own, run round after round in process; and a fresh Game that
// loads a mid-game checkpoint plays on to exactly the world of the unbroken run.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "self_play_host.h"

namespace {

using namespace self_play;

constexpr int kRounds = 30;
constexpr int kReloadRound = 15;  // its checkpoint: the one the round's resolution wrote

// The checkpoint's lines that describe the world and the seats: everything but the lines that
// name where and when it was written.
std::string worldLines(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::string tag = line.substr(0, line.find('|'));
        if (tag == "SAVED" || tag == "PATHS" || tag == "TIMESTAMP" || tag == "SERVER") continue;
        out += line + "\n";
    }
    return out;
}

TEST(SelfPlay, AGalaxyOfNPCsPlaysThirtyRoundsAndAReloadPlaysOnAlike) {
    Host a;
    ASSERT_TRUE(a.startNewGalaxy()) << a.g.ClientController.OrderStatus;
    ASSERT_GT(a.w.PlayerCount, 2);
    NPCActivity activity;
    for (int r = 1; r <= kRounds; ++r) {
        a.playRound(activity);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(activity.purchases, 0);
    EXPECT_GT(activity.moves, 0);
    EXPECT_GT(activity.attacks, 0);
    EXPECT_GT(activity.captures, 0) << "NPCs never took a star";
    RecordProperty("npc_purchases", activity.purchases);
    RecordProperty("npc_moves", activity.moves);
    RecordProperty("npc_attacks", activity.attacks);
    RecordProperty("npc_captures", activity.captures);

    // A fresh Game on a copy of the data root loads the checkpoint round 15 ended with and
    // plays rounds 16 to 30.
    Host b;
    std::filesystem::copy(a.t->platform.root(), b.t->platform.root(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    const std::string relative =
        std::filesystem::relative(a.checkpoint(kReloadRound + 1), a.t->platform.root()).string();
    // The disk as round 15 left it: the later rounds' submissions and audits go.
    const std::string campaign =
        b.t->platform.root() + "/" +
        std::filesystem::relative(a.sc.CampaignRoot, a.t->platform.root()).string();
    for (int r = kReloadRound + 1; r <= kRounds + 1; ++r) {
        std::filesystem::remove_all(campaign + "/Host/Inbox/Turn" + std::to_string(r));
        if (r > kReloadRound + 1)
            std::filesystem::remove_all(campaign + "/Host/NPCAudits/Turn" + std::to_string(r));
    }
    ASSERT_TRUE(b.resume(b.t->platform.root() + "/" + relative)) << b.sc.SaveLastError;
    ASSERT_EQ(b.w.TurnNumber, kReloadRound + 1);
    NPCActivity later;
    for (int r = kReloadRound + 1; r <= kRounds; ++r) {
        b.playRound(later);
        if (HasFatalFailure()) return;
    }
    const std::string unbroken = readFile(a.checkpoint(kRounds + 1));
    const std::string reloaded = readFile(b.checkpoint(kRounds + 1));
    ASSERT_FALSE(unbroken.empty());
    EXPECT_EQ(worldLines(unbroken), worldLines(reloaded));
    EXPECT_EQ(a.w.StarOwnerAR, b.w.StarOwnerAR);
    EXPECT_EQ(a.w.PlayerCreditsAR, b.w.PlayerCreditsAR);
    // The NPC plans of round 31 (rows past a seat's count are left over from older rounds).
    EXPECT_EQ(a.sc.OrderCountAR, b.sc.OrderCountAR);
    for (int p = 0; p < a.w.PlayerCount; ++p)
        for (int r = 0; r < a.sc.OrderCountAR[size_t(p)]; ++r) {
            const size_t slot = size_t(p * kMaxOrderRows + r);
            EXPECT_EQ(a.sc.NetworkOrderAR[slot], b.sc.NetworkOrderAR[slot]) << p << "/" << r;
        }
}

// The crawls a plan reruns reuse the searches a capture cannot have changed; the galaxy must
// play out exactly as when every crawl searches afresh: each round's checkpoint, plans and
// audits alike.
TEST(SelfPlay, ReusedThreatSearchesPlayTheSameGalaxyAsFreshOnes) {
    Host reused, fresh;
    fresh.g.SimulationController.NPCReachMemoState.allowed = false;
    ASSERT_TRUE(reused.startNewGalaxy());
    ASSERT_TRUE(fresh.startNewGalaxy());
    NPCActivity a, b;
    for (int r = 1; r <= kRounds; ++r) {
        SCOPED_TRACE("round " + std::to_string(r));
        reused.playRound(a);
        fresh.playRound(b);
        if (HasFatalFailure()) return;
        const int round = reused.w.TurnNumber;
        ASSERT_EQ(round, fresh.w.TurnNumber);
        ASSERT_EQ(worldLines(readFile(reused.checkpoint(round))),
                  worldLines(readFile(fresh.checkpoint(round))));
        ASSERT_EQ(reused.sc.OrderCountAR, fresh.sc.OrderCountAR);
        for (int p = 0; p < reused.w.PlayerCount; ++p) {
            for (int row = 0; row < reused.sc.OrderCountAR[size_t(p)]; ++row) {
                const size_t slot = size_t(p * kMaxOrderRows + row);
                ASSERT_EQ(reused.sc.NetworkOrderAR[slot], fresh.sc.NetworkOrderAR[slot])
                    << p << "/" << row;
            }
            const std::string audit = "/Host/NPCAudits/Turn" + std::to_string(round) + "/NPC_" +
                                      std::to_string(p + 1) + "_Plan1.txt";
            ASSERT_EQ(readFile(reused.sc.CampaignRoot + audit),
                      readFile(fresh.sc.CampaignRoot + audit))
                << p;
        }
    }
    EXPECT_EQ(a.attacks, b.attacks);
    EXPECT_GT(a.captures, 0);
}

}  // namespace
