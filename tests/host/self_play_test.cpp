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

// The round taken in as a server-work job, spread over many slices, ends exactly where the
// same round resolved within one call does: checkpoints, plans and audits alike.
TEST(SelfPlay, ARoundResolvedOverManySlicesMatchesOneResolvedAtOnce) {
    constexpr int kSlicedRounds = 6;
    Host whole, sliced;
    ASSERT_TRUE(whole.startNewGalaxy());
    ASSERT_TRUE(sliced.startNewGalaxy());
    // Every reading of the timer moves it on, so each slice stops after a few hundred tests.
    sliced.t->platform.clock_.setTimerStepUs(30);
    NPCActivity a;
    for (int r = 1; r <= kSlicedRounds; ++r) {
        SCOPED_TRACE("round " + std::to_string(r));
        whole.playRound(a);
        if (HasFatalFailure()) return;
        OrdersMessage pass;
        pass.header.buildId = sliced.sc.BuildID;
        pass.campaignHigh = sliced.sc.CampaignIDHigh;
        pass.campaignLow = sliced.sc.CampaignIDLow;
        pass.round = uint32_t(sliced.w.TurnNumber);
        const std::vector<uint8_t> bytes = ordersMessageBytes(pass);
        ASSERT_TRUE(scr_ServerWorkBegin(
            sliced.g, "scr_NetworkAcceptTurn",
            {1.0, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())}));
        int slices = 0;
        while (scr_ServerWorkActive(sliced.g) && slices < 1000000) {
            scr_ServerWorkStep(sliced.g);
            ++slices;
        }
        ASSERT_FALSE(scr_ServerWorkActive(sliced.g));
        EXPECT_GT(slices, 10);
        const WorkValue& result = sliced.g.global.ServerWorkJob.result;
        ASSERT_TRUE(std::holds_alternative<bool>(result) && std::get<bool>(result));
        const int round = whole.w.TurnNumber;
        ASSERT_EQ(round, sliced.w.TurnNumber);
        ASSERT_EQ(worldLines(readFile(whole.checkpoint(round))),
                  worldLines(readFile(sliced.checkpoint(round))));
        ASSERT_EQ(whole.sc.OrderCountAR, sliced.sc.OrderCountAR);
        for (int p = 0; p < whole.w.PlayerCount; ++p)
            for (int row = 0; row < whole.sc.OrderCountAR[size_t(p)]; ++row) {
                const size_t slot = size_t(p * kMaxOrderRows + row);
                ASSERT_EQ(whole.sc.NetworkOrderAR[slot], sliced.sc.NetworkOrderAR[slot])
                    << p << "/" << row;
            }
        EXPECT_EQ(whole.w.StarOwnerAR, sliced.w.StarOwnerAR);
    }
}

}  // namespace
