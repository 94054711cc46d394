#include "devtools/scale_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "host/plain_host_game.h"
#include "platform/files.h"
#include "storage/data_root.h"

namespace {

// A development host's solo game of 5 x 5 sectors in campaign 20000-77.
struct ScaleHost : PlainHostGame {
    ScaleHost() {
        s.DevelopmentMode = true;
        s.HostPlayerSlot = 0;
        s.NPCsEnabled = true;
        s.GameSectorWidth = s.GameSectorHeight = 5;
        s.GameSectorCount = 25;
        s.NetworkSeatCapacity = 13;
        c.LocalPlayerID = 1;
        c.SessionPhase = 1;
    }
    std::string oldMaster() const {
        return pathJoin(pathJoin(s.SaveRoot, saveCampaignFolderName(20000, 77)),
                        "Host/Turn1/Master_BeginningState.hxl");
    }
};

TEST(ScaleCheck, RunsOnAFreshGalaxyInANewCampaign) {
    ScaleHost h;
    FileSystem& fs = h.g.platform.files();
    ASSERT_FALSE(fs.exists(h.oldMaster()));
    EXPECT_TRUE(scr_ScalabilityTests(h.g));
    EXPECT_EQ(h.c.OrderStatus, "Future-scale tests: 7/7 passed");
    // The old campaign is kept on disk under its own id; the new galaxy has another.
    EXPECT_TRUE(fs.exists(h.oldMaster()));
    EXPECT_FALSE(h.s.CampaignIDHigh == 20000 && h.s.CampaignIDLow == 77);
    EXPECT_NE(h.s.CampaignIDHigh, 0u);
    EXPECT_EQ(h.s.SessionPhase, 1);
    EXPECT_EQ(h.s.DefenseResultCountAR[0], 0);
}

TEST(ScaleCheck, ACampaignThatCannotBeKeptIsNotReplaced) {
    ScaleHost h;
    FileSystem& fs = h.g.platform.files();
    // A plain file where the checkpoint's round folder must go.
    const std::string turn =
        pathJoin(pathJoin(h.s.SaveRoot, saveCampaignFolderName(20000, 77)), "Host/Turn1");
    (void)fs.removeTree(turn);
    ASSERT_TRUE(fs.writeAll(turn, "x"));
    const int stars = h.w.StarCount;
    EXPECT_FALSE(scr_ScalabilityTests(h.g));
    EXPECT_EQ(h.c.OrderStatus, "Scale check not run: could not keep the current campaign.");
    EXPECT_EQ(h.w.StarCount, stars);
    EXPECT_EQ(h.s.CampaignIDHigh, 20000u);
    EXPECT_EQ(h.s.CampaignIDLow, 77u);
}

}  // namespace
