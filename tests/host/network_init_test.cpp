// The network start-up's start values, switches, marker file and network ini, and the
// connection trace's lines and event budget.
#include "host/network_init.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "game.h"
#include "platform/sockets.h"
#include "test_support.h"

namespace {

// Fixture for the start-up tests. Each test sets up the fake platform (clock, environment, files),
// calls scr_NetworkInit and reads the results through s. The platform keeps its state between
// calls, so a second scr_NetworkInit in one test still sees earlier files and variables. The
// members must stay in this order, since g is bound through t and s through g.
struct NetworkInit : ::testing::Test {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& s = g.ServerController;

    // A failed ASSERT here only returns from this helper; the test is marked failed but its
    // remaining lines still run.
    void writeIni(const std::string& text, const std::string& name = "QuorvaneNetwork.ini") {
        ASSERT_TRUE(t->platform.files_.writeAll(g.platform.settingsPath(name), text));
    }
    // The marker goes in the program's own directory, while the ini files go through settingsPath.
    void internalChannel() {
        ASSERT_TRUE(t->platform.files_.writeAll(
            pathJoin(t->platform.env_.programDir(), "InternalChannel.txt"), "1"));
    }
};

TEST_F(NetworkInit, StartValuesOfTheSessionRosterAndSlots) {
    // The clock, next ID and slot 4 get non-default values first, so the checks below show that
    // the start-up overwrites them.
    t->platform.clock_.setRunMs(4321);
    s.NextPlayerID = 9;
    s.PeerSocketAR[4] = 12;
    s.PlayerNameAR[4] = "Old";
    scr_NetworkInit(g);
    EXPECT_EQ(s.BuildID, 2000004u);
    EXPECT_EQ(s.ReleaseBuildID, 30u);
    EXPECT_EQ(s.NetworkMode, 0);
    EXPECT_EQ(s.HostAddress, kDefaultServerAddress);
    EXPECT_EQ(s.HostPort, 6510);
    EXPECT_EQ(s.GameListenPort, 6510);
    EXPECT_EQ(s.KeswynHostAddress, kDefaultServerAddress);
    EXPECT_EQ(s.PendingJoinAddress, s.HostAddress);
    // Player IDs run one ahead of slots: the host sits in slot 0 as player 1, so the next ID is 2.
    EXPECT_EQ(s.NextPlayerID, 2);
    EXPECT_TRUE(s.HostParticipates);
    EXPECT_EQ(s.NetworkSeatCapacity, 13);
    EXPECT_EQ(s.LastBroadcast, 4321);
    EXPECT_EQ(s.PeerSocketAR[4], -1);
    EXPECT_TRUE(s.PlayerNameAR[4].empty());
    EXPECT_EQ(s.LastPeerSeenAR[224], 4321);
    EXPECT_EQ(s.PeerAuthRequestIDAR[0], -1);
    // Each palette number is its slot plus one, so slot 224, the last one, gets 225.
    for (int slot : {0, 1, 224}) EXPECT_EQ(s.PlayerPaletteAR[size_t(slot)], slot + 1);
    EXPECT_EQ(s.NPCPlanEraAR[7], 1);
    EXPECT_EQ(s.NPCOriginalHomeStarAR[7], -1);
    EXPECT_TRUE(s.DirectoryClientFeatureEnabled);
    EXPECT_TRUE(s.DirectoryClientNPCs);
    EXPECT_EQ(s.DirectoryResumeCapacity, 4096);
    EXPECT_FALSE(s.DedicatedStartupPending);
    EXPECT_TRUE(s.SaveReady);
    EXPECT_EQ(s.NetworkSettingsPath, "QuorvaneNetwork.ini");
}

TEST_F(NetworkInit, TheInternalChannelMovesTheDefaultPortButNotAConfiguredOne) {
    internalChannel();
    scr_NetworkInit(g);
    EXPECT_EQ(s.HostPort, 6514);
    EXPECT_EQ(s.GameListenPort, 6510);
    EXPECT_EQ(s.NetworkSettingsPath, "QuorvaneInternalNetwork.ini");

    // The marker file is still present here. A host named without a port gets 6510, not the
    // internal channel's 6514.
    t->platform.env_.set("QUORVANE_GAME_HOST", "games.example.org");
    scr_NetworkInit(g);
    EXPECT_EQ(s.HostAddress, "games.example.org");
    EXPECT_EQ(s.HostPort, 6510);
}

TEST_F(NetworkInit, TheConfiguredServerIsKeptWhileTheIniNamesTheLastHost) {
    t->platform.env_.set("QUORVANE_GAME_HOST", "keswyn.example.org:6514");
    // The ini has LastHost but no LastPort, so it replaces only the address; port 6514 still comes
    // from the environment's host.
    writeIni("[Network]\nLastHost=192.168.1.20\n");
    scr_NetworkInit(g);
    EXPECT_EQ(s.KeswynHostAddress, "keswyn.example.org");
    EXPECT_EQ(s.KeswynHostPort, 6514);
    EXPECT_EQ(s.HostAddress, "192.168.1.20");
    EXPECT_EQ(s.HostPort, 6514);
    EXPECT_EQ(s.LastJoinAddress, "192.168.1.20");
}

TEST_F(NetworkInit, AnEnvironmentsHostThatIsNoAddressIsNotUsed) {
    t->platform.env_.set("QUORVANE_GAME_HOST", "not an address!");
    scr_NetworkInit(g);
    EXPECT_EQ(s.HostAddress, kDefaultServerAddress);
    EXPECT_EQ(s.HostPort, 6510);
}

TEST_F(NetworkInit, IniPortsAreRoundedDownAndOutOfRangeOnesFallBack) {
    struct Case {
        const char* ini;
        int hostPort, port2, recent;
    };
    // The keys count from 1 and the arrays from 0, so Port2 lands in index 1 and Address3 in index
    // 2. A port alone does not count as a recent host: the third row sets Port2 and still expects
    // a count of 0.
    const Case cases[] = {
        {"[Network]\nLastPort=0\n", 6510, 6510, 0},
        {"[Network]\nLastPort=65536\n", 6510, 6510, 0},
        {"[Network]\nLastPort=7000.9\n[RecentHosts]\nPort2=12.7\n", 7000, 12, 0},
        {"[RecentHosts]\nAddress3=10.0.0.3\nPort3=abc\n", 6510, 6510, 1},
    };
    // Each pass starts from the state the last one left. Port2 is 12 after the third row and must
    // be back at 6510 after the fourth.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(c.ini);
        scr_NetworkInit(g);
        EXPECT_EQ(s.HostPort, c.hostPort);
        EXPECT_EQ(s.RecentHostPortAR[1], c.port2);
        EXPECT_EQ(s.RecentHostCount, c.recent);
        EXPECT_EQ(s.RecentHostIntentAR[0], 1);
    }
    // This reads what the last row left behind, so the row with Address3 has to stay last.
    EXPECT_EQ(s.RecentHostAddressAR[2], "10.0.0.3");
}

TEST_F(NetworkInit, EitherHostSwitchMakesTheUnattendedStartPendingOnlyWhenExactlyOne) {
    for (const char* name : {"QUORVANE_DEDICATED_HOST", "QUORVANE_PRIVATE_DIRECTORY_HOST"}) {
        t->platform.env_.set(name, "true");
        scr_NetworkInit(g);
        EXPECT_FALSE(s.DedicatedStartupPending) << name;
        t->platform.env_.set(name, "1");
        scr_NetworkInit(g);
        EXPECT_TRUE(s.DedicatedStartupPending) << name;
        // Without this, the first switch would still be 1 while the second is tried with "true",
        // and that check would fail.
        t->platform.env_.unset(name);
    }
}

// Adds the trace helpers. The tests compare whole line counts, so they also rely on
// scr_NetworkInit logging nothing itself.
struct ConnectionTrace : NetworkInit {
    const std::vector<std::string>& lines() { return t->platform.log_.lines; }
    void event(SocketEventKind kind, std::vector<uint8_t> bytes = {}) {
        SocketEvent e;
        e.kind = kind;
        e.bytes = std::move(bytes);
        // The trace event holds only a pointer to the local e, which is valid just for this call.
        scr_AndroidConnectionTrace(g, 1, ConnectionTraceEvent{&e});
    }
};

TEST_F(ConnectionTrace, StateLinesOnlyOnChange) {
    scr_NetworkInit(g);
    scr_AndroidConnectionTrace(g, 0);
    scr_AndroidConnectionTrace(g, 0);
    s.NetworkMode = 2;
    s.ClientConnectionReady = true;
    scr_AndroidConnectionTrace(g, 0);
    // Three calls give two lines, because the second call found the same values as the first. The
    // first is logged even though every value is 0.
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0], "QVNet state=0,0,0,0 build=2000004");
    EXPECT_EQ(lines()[1], "QVNet state=2,1,0,0 build=2000004");
}

TEST_F(ConnectionTrace, EventsWithTheirHeaderOrWhyNot) {
    scr_NetworkInit(g);
    std::vector<uint8_t> good;
    packetHeaderWrite(good, 2000004, 5);
    event(SocketEventKind::Connect);
    event(SocketEventKind::Data, good);
    // Three bytes are too few for the 12-byte header, so only the size is logged, with no header
    // verdict.
    event(SocketEventKind::Data, {1, 2, 3});
    // Parentheses matter here: they make twelve zero bytes, where braces would make the two
    // elements 12 and 0. Twelve is long enough to be parsed, so the result is invalid_header.
    std::vector<uint8_t> bad(12, 0);
    event(SocketEventKind::Data, bad);
    scr_AndroidConnectionTrace(g, 2, ConnectionTraceEvent{nullptr, 1, 404});
    const std::vector<std::string> want = {
        "QVNet event=1",        "QVNet event=3",   "QVNet bytes=12", "QVNet header=2000004,5",
        "QVNet event=3",        "QVNet bytes=3",   "QVNet event=3",  "QVNet bytes=12",
        "QVNet invalid_header", "QVNet http=1,404"};
    EXPECT_EQ(lines(), want);
}

TEST_F(ConnectionTrace, EightyEventsUntilAClientsStateLineResetsTheCount) {
    scr_NetworkInit(g);
    // A Connect event writes exactly one line, so the line count equals the events logged; the
    // 81st is dropped.
    for (int i = 0; i < 81; ++i) event(SocketEventKind::Connect);
    EXPECT_EQ(lines().size(), 80u);
    // A state change while hosting does not reset the count; one while a client does.
    s.NetworkMode = 1;
    scr_AndroidConnectionTrace(g, 0);
    event(SocketEventKind::Connect);
    // 80 events plus the host's state line make 81. State lines are written even when the event
    // budget is spent, and the Connect after it is still dropped.
    EXPECT_EQ(lines().size(), 81u);
    s.NetworkMode = 2;
    scr_AndroidConnectionTrace(g, 0);
    for (int i = 0; i < 81; ++i) event(SocketEventKind::Connect);
    // The 82 lines are the first 80 events and two state lines; the client's state line then
    // allows 80 more events.
    EXPECT_EQ(lines().size(), 82u + 80u);
}

}  // namespace

// The host operator's cheat setting: only the value 1 turns it on.
TEST_F(NetworkInit, TheCheatSettingIsReadFromTheSettingsFile) {
    scr_NetworkInit(g);
    EXPECT_FALSE(s.PlayerCheatsAllowed);  // no settings file
    // Section and key names match in any letter case, but the key counts only under Settings. The
    // rows expecting false come after those expecting true, so they also show the flag being
    // cleared on a repeated start-up.
    const std::pair<const char*, bool> cases[] = {
        {"[Settings]\nPlayerCheatsAllowed=1\n", true},
        {"[settings]\nplayercheatsallowed=1\n", true},
        {"[Settings]\nPlayerCheatsAllowed=0\n", false},
        {"[Settings]\nPlayerCheatsAllowed=2\n", false},
        {"[Settings]\nPlayerCheatsAllowed=yes\n", false},
        {"[Interface]\nPlayerCheatsAllowed=1\n", false},
    };
    for (const auto& [text, allowed] : cases) {
        SCOPED_TRACE(text);
        // This setting lives in a different file from the network ini that writeIni writes by
        // default.
        writeIni(text, "HalvexSettings.ini");
        scr_NetworkInit(g);
        EXPECT_EQ(s.PlayerCheatsAllowed, allowed);
    }
}
