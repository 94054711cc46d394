// What lobbies show and keep: the lobby list, notices and their files, the lobby file's
// round trip and its restore rules, and the auto-start across a restart.
#include <gtest/gtest.h>

#include "directory/lobby_commands.h"
#include "directory/lobby_messages.h"
#include "directory/lobby_store.h"
#include "directory/lobby_table.h"
#include "directory_fixture.h"
#include "host/galaxy_startup.h"
#include "platform/ini.h"

namespace {

// Message type of a lobby notice. The tests read its code as the u32 at byte 12.
constexpr uint32_t kNotice = 30;

// Each test gets its own directory. `s` is a reference into `d`, so `d` has to stay declared
// before it.
struct Store : ::testing::Test {
    DirectoryGame d;
    obj_ServerController& s = d.s;
    FileSystem& fs() { return d.g.platform.files(); }
    std::string lobbyFile() { return pathJoin(s.SaveRoot, "PendingLobbies.ini"); }

    int create(int socket, int64_t account, const std::string& galaxy = "Galaxy",
               const std::string& player = "Creator") {
        // Connecting yields the peer slot that the create call takes; the result is the lobby's
        // slot. The lobby comes out neither ready nor published, so a test that needs either has
        // to set it.
        return scr_ServerLobbyCreate(d.g, d.connect(socket, account), galaxy, player);
    }
    // Empties the table and reads the file back, as a directory start does.
    bool restart() {
        // Connections do not outlive a restart, so each peer slot loses its socket first. After
        // the init, whatever had not been stored in the file is lost, and the result is the
        // restore's own verdict.
        for (int p = 0; p < kPeerSlotCount; ++p) s.PeerSocketAR[size_t(p)] = -1;
        scr_ServerLobbyInit(d.g);
        d.open();
        return scr_ServerLobbyRestore(d.g);
    }
    double noticeCount(int64_t account) {
        IniFile ini;
        ini.open(fs(), lobbyNoticePath(d.g, account));
        // The default of -1 tells a missing file or key from a stored count of 0.
        return ini.readReal("Notice", "Count", -1);
    }
};

TEST_F(Store, EmptyLobbyListIsSixteenBytesAndUnpublishedLobbiesAreNotListed) {
    EXPECT_EQ(scr_ServerLobbyDirectoryPacket(d.g).size(), 16u);
    const int slot = create(10, 1001);
    EXPECT_EQ(scr_ServerLobbyDirectoryPacket(d.g).size(), 16u);
    const ByteBuffer members = scr_ServerLobbyMembershipPacket(d.g, 1001);
    EXPECT_EQ(members.reader().data()[12], 1) << "its creator's memberships hold it";
    s.ServerLobbyPublishedAR[size_t(slot)] = true;
    // One listed lobby adds 28 bytes plus the six letters of its name "Galaxy", so 16 grows to 50.
    EXPECT_EQ(scr_ServerLobbyDirectoryPacket(d.g).size(), 16u + 28 + 6);
}

TEST_F(Store, NoticeFileKeepsTheNewest256AndAFailedFlushKeepsTheRest) {
    // Peer -1 means no connection, so each notice goes to the account's file. The lows run from
    // 100 to 356; the 257th notice pushes out low 100 and row 0 becomes 101.
    for (int i = 0; i < 257; ++i)
        ASSERT_TRUE(scr_ServerLobbyNotice(d.g, 1001, -1, 2, 5, uint32_t(100 + i)));
    EXPECT_EQ(noticeCount(1001), 256);
    IniFile ini;
    ini.open(fs(), lobbyNoticePath(d.g, 1001));
    EXPECT_EQ(ini.readReal("Notice", "Low0", 0), 101) << "the oldest went";

    const int peer = d.connect(10, 1001);
    // The third send fails. The flush still reports success, and just the two notices that went
    // out leave the file: 256 - 2 = 254.
    d.platform.net.sendsLeft = 2;
    EXPECT_TRUE(scr_ServerLobbyNoticeFlush(d.g, peer));
    EXPECT_EQ(d.sentTo(10, kNotice).size(), 2u);
    EXPECT_EQ(noticeCount(1001), 254);
}

TEST_F(Store, NoticeGoesLiveOnlyToTheSameAccountsVerifiedConnection) {
    const int mine = d.connect(10, 1001);
    const int other = d.connect(11, 1002);
    EXPECT_TRUE(scr_ServerLobbyNotice(d.g, 1001, mine, 1, 5, 6));
    EXPECT_EQ(d.sentTo(10, kNotice).size(), 1u);
    EXPECT_EQ(d.sentTo(10, kNotice)[0].bytes.size(), 24u);
    // A notice delivered live is not filed as well; otherwise the next flush would deliver it a
    // second time.
    EXPECT_FALSE(fs().exists(lobbyNoticePath(d.g, 1001)));
    // The peer given here belongs to account 1002, so the notice for 1001 is filed instead of
    // being sent to the wrong player.
    EXPECT_TRUE(scr_ServerLobbyNotice(d.g, 1001, other, 1, 5, 6));
    EXPECT_EQ(noticeCount(1001), 1);
    // Codes 1 to 3 are accepted in these tests; 4 is refused.
    EXPECT_FALSE(scr_ServerLobbyNotice(d.g, 1001, -1, 4, 5, 6));
}

TEST_F(Store, NotificationEventIsWrittenOncePerGalaxyAccountAndCode) {
    s.OfficialNotificationsEnabled = true;
    const std::string folder = pathJoin(s.SaveRoot, "NotificationEvents");
    ASSERT_TRUE(scr_ServerLobbyNotice(d.g, 1001, -1, 2, 5, 6));
    ASSERT_TRUE(scr_ServerLobbyNotice(d.g, 1001, -1, 2, 5, 6));
    ASSERT_TRUE(scr_ServerLobbyNotice(d.g, 1001, -1, 3, 5, 6));
    IniFile ini;
    // The file name joins high 5, low 6, account 1001 and code 2. The repeated notice therefore
    // maps to the same file, while code 3 gets one of its own.
    ini.open(fs(), pathJoin(folder, "Lobby_5_6_1001_2.ini"));
    EXPECT_EQ(ini.readString("Event", "Name", ""), "Galaxy 5-6");
    EXPECT_TRUE(fs().exists(pathJoin(folder, "Lobby_5_6_1001_3.ini")));
    // No temporary file may stay behind beside the finished event.
    EXPECT_FALSE(fs().exists(pathJoin(folder, "Lobby_5_6_1001_2.ini.tmp")));
}

TEST_F(Store, LobbyFileRoundTripsEveryPrintableName) {
    // Outer blanks, quotes, brackets, `=`, `;` and `#` all carry meaning in an INI file. Written
    // without escaping, such names could come back trimmed, cut short or read as another key or
    // section.
    const std::vector<std::pair<std::string, std::string>> names = {
        {" Edge blanks ", "Ann;#= x"}, {"\"quoted\" [x]", "Bob [2] \"q\""}, {"a=b;c#d", "Cy = 3"}};
    for (size_t i = 0; i < names.size(); ++i) {
        const int slot = create(10 + int(i), 1001 + int64_t(i), names[i].first, names[i].second);
        ASSERT_GE(slot, 0) << i;
        // Ready and published are set directly because a restore drops an unpublished lobby in
        // which nobody is ready. Direct writes bypass the commands, hence the explicit store after
        // the loop.
        s.ServerLobbyReadyAR[size_t(slot)][0] = true;
        s.ServerLobbyPublishedAR[size_t(slot)] = true;
    }
    ASSERT_TRUE(scr_ServerLobbyStore(d.g));
    ASSERT_TRUE(restart());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(s.ServerLobbyNameAR[i], names[i].first);
        EXPECT_EQ(s.ServerLobbyNameSeatAR[i][0], names[i].second);
        // Seats come back without a connection, whatever peer held them before.
        EXPECT_EQ(s.ServerLobbyPeerAR[i][0], -1);
    }
}

TEST_F(Store, RestoreRulesForOddSizesDroppedLobbiesAndMissingKeys) {
    IniFile ini;
    ini.writeReal("Registry", "Version", 1);
    // Writes one lobby section by hand, so the cases differ just in size, seat count, publication
    // and seat 0's readiness. The low part, 100 + slot, keeps the ids apart, and seat 0 holds the
    // creator's account 5000.
    const auto lobby = [&](int slot, int size, int count, bool published, bool ready) {
        const std::string sec = "Lobby" + std::to_string(slot);
        ini.writeReal(sec, "Used", 1);
        ini.writeReal(sec, "High", 20000);
        ini.writeReal(sec, "Low", 100 + slot);
        ini.writeString(sec, "Name", "Big");
        ini.writeReal(sec, "Creator", 5000);
        ini.writeReal(sec, "Count", count);
        ini.writeReal(sec, "TimeDays", 1);
        ini.writeReal(sec, "Size", size);
        // The key is left out instead of written as 0, so that the restore has to cope with its
        // absence.
        if (published) ini.writeReal(sec, "Published", 1);
        ini.writeReal(sec, "WaitDays", 1);
        ini.writeReal(sec, "Created", 20000.25);
        ini.writeReal(sec, "Expiry", 20001.25);
        for (int q = 0; q < count; ++q) {
            const std::string n = std::to_string(q);
            ini.writeReal(sec, "Account" + n, 5000 + q);
            ini.writeString(sec, "Player" + n, "Player" + n);
            ini.writeReal(sec, "Race" + n, 1);
            ini.writeReal(sec, "Ready" + n, q == 0 && ready ? 1 : 0);
        }
    };
    lobby(0, 12, 20, true, false);  // restored: a capacity of 72
    lobby(1, 5, 1, false, false);   // unpublished, nobody ready: dropped
    lobby(2, 5, 2, false, true);    // no Published key: follows seat 0's ready
    lobby(3, 3, 6, true, false);    // more seats than a size 3 holds: dropped
    ASSERT_TRUE(fs().writeAll(lobbyFile(), ini.serialize()));
    ASSERT_TRUE(restart());
    EXPECT_TRUE(s.ServerLobbyUsedAR[0]);
    EXPECT_EQ(s.ServerLobbyRosterCountAR[0], 20);
    EXPECT_FALSE(scr_ServerLobbyRequirementsMet(d.g, 0)) << "starts need size 3 to 10";
    EXPECT_FALSE(s.ServerLobbyUsedAR[1]);
    EXPECT_TRUE(s.ServerLobbyUsedAR[2]);
    EXPECT_TRUE(s.ServerLobbyPublishedAR[2]);
    EXPECT_EQ(s.ServerLobbyAutoStartMinHumansAR[2], 2) << "NPCs and solo start are off";
    EXPECT_FALSE(s.ServerLobbyUsedAR[3]);
    IniFile written;
    written.open(fs(), lobbyFile());
    // The restore also writes its decision back: the dropped lobby now reads 0, where a missing
    // key would give -1.
    EXPECT_EQ(written.readReal("Lobby1", "Used", -1), 0);

    // An unknown registry version fails the whole restore, unlike a bad lobby, which is dropped on
    // its own.
    ASSERT_TRUE(fs().writeAll(lobbyFile(), "[Registry]\nVersion=2\n"));
    EXPECT_FALSE(restart());
}

TEST_F(Store, AutoStartFiresTwelveHoursAfterEligibilityAcrossARestart) {
    const int creator = d.connect(10, 1001);
    const int slot = scr_ServerLobbyCreate(d.g, creator, "Auto", "Creator");
    ASSERT_GE(slot, 0);
    const size_t l = size_t(slot);
    // Solo start has to come before action 13, because a minimum of 1 is refused unless NPCs and
    // solo start are on.
    ASSERT_TRUE(scr_ServerLobbyCommand(d.g, creator, s.ServerLobbyIDHighAR[l],
                                       s.ServerLobbyIDLowAR[l], 9, 1));  // solo start
    ASSERT_TRUE(scr_ServerLobbyCommand(d.g, creator, s.ServerLobbyIDHighAR[l],
                                       s.ServerLobbyIDLowAR[l], 13, 1));
    ASSERT_TRUE(scr_ServerLobbyCommand(d.g, creator, s.ServerLobbyIDHighAR[l],
                                       s.ServerLobbyIDLowAR[l], 10, 1));
    // Ready goes last: it publishes the lobby, and a published lobby keeps its settings.
    ASSERT_TRUE(scr_ServerLobbyCommand(d.g, creator, s.ServerLobbyIDHighAR[l],
                                       s.ServerLobbyIDLowAR[l], 4, 1));
    auto tick = [&] {
        d.platform.clock_.advanceMs(1000);
        scr_ServerLobbyTick(d.g);
    };
    const double eligible = d.platform.clock_.dateTimeNow();
    tick();
    // The clock's date counts in days, so 0.5 is twelve hours.
    EXPECT_DOUBLE_EQ(s.ServerLobbyAutoStartAtAR[l], eligible + 0.5);
    ASSERT_TRUE(restart());
    EXPECT_DOUBLE_EQ(s.ServerLobbyAutoStartAtAR[0], eligible + 0.5) << "the pending time is kept";
    // 0.49 days after eligibility is still short of 0.5; the further 0.02 makes 0.51 and the start
    // fires.
    d.platform.clock_.advanceDays(0.49);
    tick();
    EXPECT_FALSE(scr_GalaxyStartupActive(d.g));
    d.platform.clock_.advanceDays(0.02);
    tick();
    EXPECT_TRUE(scr_GalaxyStartupActive(d.g));
    EXPECT_TRUE(scr_DirectoryStartupLobby(d.g, 0));
}

TEST_F(Store, DeadlineGivesTheCreatorAStageOneOnceThenClosesWithNotices) {
    const int creator = d.connect(10, 1001);
    const int slot = scr_ServerLobbyCreate(d.g, creator, "Late", "Creator");
    const size_t l = size_t(slot);
    ASSERT_TRUE(scr_ServerLobbyCommand(d.g, creator, s.ServerLobbyIDHighAR[l],
                                       s.ServerLobbyIDLowAR[l], 4, 1));
    // Passing the first deadline leaves the lobby open at stage 1 and sends notice code 1. When
    // the later tick finds the next deadline passed too, the lobby closes with code 2.
    d.platform.clock_.advanceDays(1.01);
    d.platform.clock_.advanceMs(1000);
    scr_ServerLobbyTick(d.g);
    EXPECT_EQ(s.ServerLobbyExpiryStageAR[l], 1);
    ASSERT_EQ(d.sentTo(10, kNotice).size(), 1u);
    EXPECT_EQ(d.sentTo(10, kNotice)[0].u32(12), 1u);
    d.platform.clock_.advanceDays(2);
    d.platform.clock_.advanceMs(1000);
    scr_ServerLobbyTick(d.g);
    EXPECT_FALSE(s.ServerLobbyUsedAR[l]);
    EXPECT_EQ(d.sentTo(10, kNotice).back().u32(12), 2u);
}

}  // namespace
