/*
 * Checks how a host picks the delivery file for a round, replaces a file through a temporary one,
 * and draws lobby numbers and races. Each test builds its own PlainHostGame, so files and random
 * state do not carry over between tests.
 */
#include "host/server_utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/galaxy_random.h"
#include "host/plain_host_game.h"
#include "sim/ship_stats.h"

namespace {

// The round is the last of the seven values, and zeros pad the message to size; a size below the
// message's length would cut it instead.
std::string delivery(uint32_t round, size_t size = 40) {
    std::vector<uint8_t> m = message(1, {0, 0, 0, 0, 0, 0, round});
    m.resize(size, 0);
    return std::string(m.begin(), m.end());
}

}  // namespace

TEST(ServerUtilities, TheSlotCopyIsServedOnlyWhenItHoldsTheRound) {
    PlainHostGame h;
    FileSystem& fs = h.platform.files();
    const std::string folder = h.s.CampaignRoot + "/Host/Delivery";
    fs.makeDirs(folder + "/TurnSlot1");
    const std::string plain = folder + "/Player_1-2.hxp";
    ASSERT_TRUE(fs.writeAll(folder + "/TurnSlot1/Player_1-2.hxp", delivery(7)));
    EXPECT_EQ(scr_ServerDeliveryPath(h.g, plain, 7), folder + "/TurnSlot1/Player_1-2.hxp");
    ASSERT_TRUE(fs.writeAll(folder + "/TurnSlot1/Player_1-2.hxp", delivery(5)));
    // The slot copy now holds round 5, so the plain path comes back, although no file was ever
    // written there.
    EXPECT_EQ(scr_ServerDeliveryPath(h.g, plain, 7), plain);
    // The round is right again, but 39 bytes is one short of a delivery that matches.
    ASSERT_TRUE(fs.writeAll(folder + "/TurnSlot1/Player_1-2.hxp", delivery(7, 39)));
    EXPECT_FALSE(scr_ServerDeliveryMatches(h.g, folder + "/TurnSlot1/Player_1-2.hxp", 7));
}

TEST(ServerUtilities, FinalizeRenamesOverTheOldFile) {
    PlainHostGame h;
    FileSystem& fs = h.platform.files();
    const std::string path = h.s.CampaignRoot + "/pointer.txt";
    ASSERT_TRUE(fs.writeAll(path + ".tmp", "one"));
    EXPECT_TRUE(scr_ServerFinalizeFile(h.g, path + ".tmp", path));
    ASSERT_TRUE(fs.writeAll(path + ".tmp", "two"));
    EXPECT_TRUE(scr_ServerFinalizeFile(h.g, path + ".tmp", path));
    EXPECT_EQ(fs.readAll(path).value_or(""), "two");
    EXPECT_FALSE(fs.exists(path + ".tmp"));
    // A rename that fails leaves the old file whole.
    ASSERT_TRUE(fs.writeAll(path + ".tmp", "three"));
    h.platform.files_.failReplaceStep(FileStep::RenameTemp);
    // The result is still true although path keeps "two", so true alone does not show that the new
    // text arrived.
    EXPECT_TRUE(scr_ServerFinalizeFile(h.g, path + ".tmp", path));
    EXPECT_EQ(fs.readAll(path).value_or(""), "two");
}

TEST(ServerUtilities, LobbyRandomStaysInRange) {
    PlainHostGame h;
    EXPECT_EQ(scr_ServerLobbyRandom(h.g, 0), 0);
    EXPECT_EQ(scr_ServerLobbyRandom(h.g, -5), 0);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(scr_ServerLobbyRandom(h.g, 1), 0);
        // A fractional bound does not let its whole part through: 6.9 yields 0 to 5.
        const int64_t v = scr_ServerLobbyRandom(h.g, 6.9);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 6);
    }
}

TEST(ServerUtilities, ADirectorysRaceDrawComesFromTheLobbyStream) {
    PlainHostGame h;
    int selectable = 0;
    for (int r = 0; r < h.w.RaceCount; ++r) selectable += h.w.RaceSelectableAR[size_t(r)] ? 1 : 0;
    ASSERT_GT(selectable, 1);
    for (int seed = 1; seed < 40; ++seed) {
        h.g.global.ServerLobbyRNG = GalaxyRandomState{seed};
        GalaxyRandomState expected{seed};
        const int64_t choice = scr_GalaxyRandom(expected, selectable);
        // The draw counts selectable rows only: with rows 0, 2 and 3 selectable, a choice of 1
        // lands on row 2.
        int row = -1;
        for (int r = 0, n = 0; r < h.w.RaceCount; ++r) {
            if (!h.w.RaceSelectableAR[size_t(r)]) continue;
            if (n++ == choice) row = r;
        }
        ASSERT_GE(row, 0);
        EXPECT_EQ(scr_RandomSelectableRaceID(h.g, true), h.w.RaceIDAR[size_t(row)]);
        // Equal states show that the lobby stream advanced exactly as one scr_GalaxyRandom call
        // does.
        EXPECT_EQ(h.g.global.ServerLobbyRNG->rng, expected.rng);
    }
}
