// A lobby's galaxy start from the creator's command to every seated member's first snapshot,
// and the restore's reconciliation of a lobby whose campaign already stands.
#include <gtest/gtest.h>

#include "directory/deadline_table.h"
#include "directory/lobby_commands.h"
#include "directory/lobby_messages.h"
#include "directory/lobby_store.h"
#include "directory/lobby_table.h"
#include "directory_fixture.h"
#include "host/galaxy_startup.h"
#include "host/network_lifecycle.h"
#include "host/server_loop.h"
#include "platform/ini.h"

namespace {

struct LobbyStart : ::testing::Test {
    DirectoryGame d;
    obj_ServerController& s = d.s;
    int creator = -1, member = -1, slot = -1;
    uint32_t high = 0, low = 0;
    std::string savedLobbyFile;

    // A size-3 lobby of two ready members without NPCs, started short of capacity.
    void SetUp() override {
        creator = d.connect(10, 1001);
        member = d.connect(11, 1002);
        slot = scr_ServerLobbyCreate(d.g, creator, "Twin", "Creator");
        ASSERT_GE(slot, 0);
        high = s.ServerLobbyIDHighAR[size_t(slot)];
        low = s.ServerLobbyIDLowAR[size_t(slot)];
        for (auto [action, value] : {std::pair{11u, 3u}, {2u, 0u}, {8u, 1u}, {4u, 1u}})
            ASSERT_TRUE(scr_ServerLobbyCommand(d.g, creator, high, low, action, value));
        ASSERT_GE(scr_ServerLobbyJoin(d.g, member, high, low, "Member"), 0);
        ASSERT_TRUE(scr_ServerLobbyCommand(d.g, member, high, low, 4, 1));
        savedLobbyFile = *d.g.platform.files().readAll(pathJoin(s.SaveRoot, "PendingLobbies.ini"));
    }
    // Frames until the start-up is over.
    void runStartup() {
        for (int frame = 0; frame < 5000 && scr_GalaxyStartupActive(d.g); ++frame) {
            d.platform.clock_.advanceMs(5);
            for (int socket : {10, 11}) {
                const int p = socket - 10;
                if (s.PeerSocketAR[size_t(p)] >= 0)
                    s.LastPeerSeenAR[size_t(p)] = d.platform.clock_.runMs();
            }
            serverControllerStep(d.g);
        }
    }
    bool restartWith(const std::string& lobbyFile) {
        for (int p = 0; p < kPeerSlotCount; ++p) s.PeerSocketAR[size_t(p)] = -1;
        EXPECT_TRUE(
            d.g.platform.files().writeAll(pathJoin(s.SaveRoot, "PendingLobbies.ini"), lobbyFile));
        scr_ServerLobbyInit(d.g);
        d.open();
        return scr_ServerLobbyRestore(d.g);
    }
};

TEST_F(LobbyStart, CreatorsStartHandsEverySeatItsFirstSnapshotAndClearsTheLobby) {
    d.deliver(10, lobbyControl(high, low, 6, 0));
    ASSERT_TRUE(scr_GalaxyStartupActive(d.g));
    // The other players keep getting answers while the galaxy is made.
    const int browser = d.connect(12, 1003);
    (void)browser;
    d.deliver(12, message(21));
    EXPECT_EQ(d.sentTo(12, 22).size(), 1u);
    runStartup();
    ASSERT_FALSE(scr_GalaxyStartupActive(d.g));
    EXPECT_EQ(d.sentTo(10, 1).size(), 1u);
    EXPECT_EQ(d.sentTo(11, 1).size(), 1u);
    EXPECT_FALSE(s.ServerLobbyUsedAR[size_t(slot)]);
    EXPECT_EQ(s.PeerCampaignHighAR[size_t(creator)], high);
    EXPECT_EQ(s.PeerCampaignPlayerAR[size_t(member)], 2);
    EXPECT_TRUE(lobbyCampaignFolderExists(d.g, high, low));
    EXPECT_EQ(s.SessionPhase, 0) << "the campaign is unloaded again";

    // A restart that still finds the lobby beside its matching campaign: notice 3 for all.
    ASSERT_TRUE(restartWith(savedLobbyFile));
    EXPECT_FALSE(s.ServerLobbyUsedAR[0]);
    for (int64_t account : {1001, 1002}) {
        IniFile ini;
        ini.open(d.g.platform.files(), lobbyNoticePath(d.g, account));
        EXPECT_EQ(ini.readReal("Notice", "Count", 0), 1) << account;
        EXPECT_EQ(ini.readReal("Notice", "Code0", 0), 3) << account;
    }

    // With a seat that does not match, the directory does not start.
    std::string mismatched = savedLobbyFile;
    const size_t at = mismatched.find("Member");
    ASSERT_NE(at, std::string::npos);
    mismatched.replace(at, 6, "Mender");
    EXPECT_FALSE(restartWith(mismatched));
    EXPECT_EQ(s.SaveLastError,
              "Pending lobby conflicts with incomplete or mismatched campaign data.");
}

TEST_F(LobbyStart, AStartThatFailsPartWayLeavesNoCampaignFolder) {
    // A disk that refuses every replace stops it at its save, after the folder was made.
    d.deliver(10, lobbyControl(high, low, 6, 0));
    ASSERT_TRUE(scr_GalaxyStartupActive(d.g));
    d.platform.files_.failReplaceStepAlways(FileStep::RenameTemp);
    runStartup();
    d.platform.files_.clearFailures();
    ASSERT_FALSE(scr_GalaxyStartupActive(d.g));
    EXPECT_TRUE(s.ServerLobbyUsedAR[size_t(slot)]) << "the lobby stays as it was";
    EXPECT_FALSE(lobbyCampaignFolderExists(d.g, high, low));
    EXPECT_TRUE(d.sentTo(10, 1).empty());
    EXPECT_EQ(s.SessionPhase, 0);
    // It can be started again.
    EXPECT_TRUE(scr_ServerLobbyCanStart(d.g, creator, slot));
}

TEST_F(LobbyStart, AShutdownAfterTheFirstSnapshotsKeepsTheStartedCampaign) {
    d.deliver(10, lobbyControl(high, low, 6, 0));
    for (int frame = 0; frame < 5000 && d.sentTo(11, 1).empty(); ++frame) {
        d.platform.clock_.advanceMs(5);
        for (int p : {0, 1}) s.LastPeerSeenAR[size_t(p)] = d.platform.clock_.runMs();
        serverControllerStep(d.g);
    }
    ASSERT_EQ(d.sentTo(11, 1).size(), 1u);
    ASSERT_TRUE(scr_GalaxyStartupActive(d.g)) << "the lobby is cleared in a later slice";
    // The host closes before the lobby is cleared: the saved campaign stays, and the next
    // start settles the lobby against it.
    scr_NetworkClose(d.g);
    EXPECT_TRUE(lobbyCampaignFolderExists(d.g, high, low));
    ASSERT_TRUE(restartWith(savedLobbyFile));
    EXPECT_FALSE(s.ServerLobbyUsedAR[0]);
}

TEST_F(LobbyStart, AFullDeadlineTableRefusesTheStartUntilARebuild) {
    for (int i = 1; i <= 4096; ++i) ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 7, i, 1, 10));
    EXPECT_FALSE(scr_ServerDeadlineUpsert(d.g, 8, 1, 1, 10));
    d.deliver(10, lobbyControl(high, low, 6, 0));
    EXPECT_FALSE(scr_GalaxyStartupActive(d.g));
    EXPECT_EQ(d.sentTo(10, 29).size(), 1u);
    EXPECT_TRUE(s.ServerLobbyUsedAR[size_t(slot)]);
    // The rows only live in memory: a rebuild over the real folders has room again.
    ASSERT_TRUE(scr_ServerDeadlineRebuild(d.g));
    d.deliver(10, lobbyControl(high, low, 6, 0));
    EXPECT_TRUE(scr_GalaxyStartupActive(d.g));
    runStartup();
}

}  // namespace
