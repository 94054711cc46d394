// The directory client's memory of servers and galaxies, its resume poll and its fallback to
// a cached turn offline, driven through the real start-up with raw answer bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/application.h"
#include "client/client_command.h"
#include "client/client_files.h"
#include "client/directory_memberships.h"
#include "client/resume_polling.h"
#include "client/snapshot_apply.h"
#include "game.h"
#include "net/fake_sockets.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "net/packet_header.h"
#include "platform/ini.h"

namespace {

// The socket number the fixture treats as its connection to the server; deliver feeds answers in
// on it, and the offline fallback is later checked to have closed it.
constexpr int kHost = 50;
// The membership file's section for the fixture's account: service address, an escaped | and the
// account name in lower case, so "Bob" gives "bob".
const std::string kSection = "https://a.example%7Cbob";

// The golden game snapshot with the viewer's seat given an opaque pair (its record follows
// the four-letter galaxy name; the pair is its 7th and 8th numbers).
std::vector<uint8_t> goldenSnapshot() {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/snapshot_small.bin", std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    // Six 4-byte numbers come before the seventh, hence offset 24 for it and 28 for the eighth.
    // Both writes go to fixed positions, so the fixture file must hold at least 112 bytes.
    writeU32LE(b.data() + 80 + 24, 31);
    writeU32LE(b.data() + 80 + 28, 32);
    return b;
}

// The values a test varies in one saved-galaxy row; resumeList supplies the row's remaining
// numbers itself.
struct ResumeRowBytes {
    uint32_t high, low, turn, submitted;
    std::string name;
};

// Every reference below points into ng, directly or through g. Members are initialised in
// declaration order, so ng has to stay first.
struct DirectoryResume : ::testing::Test {
    NetGame ng;
    Game& g = ng.game;
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    ManualClock& clock = ng.platform.clock_;
    FileSystem& fs = ng.platform.files();

    DirectoryResume() {
        // Start-up runs before the settings, so the values assigned below replace whatever it left
        // in those fields.
        scr_ApplicationCreate(g);
        s.ClientKeswynAuthentication = s.SharedAuthIntegrationEnabled = true;
        s.SharedAuthBaseURL = "https://a.example";
        s.SharedAuthUsername = "Bob";
        c.LocalPlayerName = "Bob";
        connect("dir.example", 6510);
        clock.setRunMs(100000);
    }
    // Puts the client straight into a signed-in directory session by setting its state, with no
    // handshake. Calling it again moves the session to another server but leaves rows, caches and
    // pending flags as they were.
    void connect(const std::string& host, int port) {
        s.NetworkMode = 2;
        s.ClientSocket = kHost;
        s.ClientConnectionReady = true;
        s.ClientAuthState = 3;
        s.DirectoryClientActive = true;
        s.DirectoryClientPurpose = 2;
        s.HostAddress = host;
        s.HostPort = port;
    }
    // Opens the file anew on each call, so a check sees what the client stored and not a copy read
    // earlier.
    IniFile ini(const char* name) {
        IniFile f;
        f.open(fs, pathJoin(clientJoinedGamesRoot(g), name));
        return f;
    }
    // A missing file reads as empty text. Tests compare the whole text before and after a call to
    // show that nothing in it changed.
    std::string fileText(const char* name) {
        return fs.readAll(pathJoin(clientJoinedGamesRoot(g), name)).value_or("");
    }
    // The golden game snapshot taken while connected: its cache is stored and marked as this
    // scope's. Returns the turn it holds.
    int cacheGolden() {
        const std::vector<uint8_t> b = goldenSnapshot();
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a
        // function returning void.
        EXPECT_TRUE(scr_NetworkApplySnapshot(g, b.data(), b.size()));
        return c.TurnNumber;
    }
    void deliver(const std::vector<uint8_t>& bytes) {
        scr_NetworkPacketEvent(g, kHost, bytes.data(), bytes.size());
    }
    // Builds the type 33 answer: header, row count, then for each row eight little-endian numbers
    // and the name without a terminator, its length being the eighth number. {4, 5, 7, 0, "Same"}
    // becomes 4, 5, 7, 2, 1, 1, 0, 4 and four letters, 36 bytes.
    std::vector<uint8_t> resumeList(const std::vector<ResumeRowBytes>& rows) {
        std::vector<uint8_t> m;
        packetHeaderWrite(m, s.BuildID, 33);
        auto u32 = [&](uint32_t v) {
            uint8_t b[4];
            writeU32LE(b, v);
            m.insert(m.end(), b, b + 4);
        };
        u32(uint32_t(rows.size()));
        for (const ResumeRowBytes& r : rows) {
            for (uint32_t v :
                 {r.high, r.low, r.turn, 2u, 1u, 1u, r.submitted, uint32_t(r.name.size())})
                u32(v);
            m.insert(m.end(), r.name.begin(), r.name.end());
        }
        return m;
    }
    // Counts over everything sent since the fixture was built, as nothing here clears the list;
    // expected numbers in a test are therefore running totals.
    size_t sentOfType(uint32_t type) {
        size_t n = 0;
        for (const auto& m : ng.net().sent) n += m.type() == type;
        return n;
    }
};

TEST_F(DirectoryResume, ServersAreRememberedInOrderUpToSixtyFour) {
    EXPECT_EQ(scr_ClientDirectoryLocalSection(g), kSection);
    // The name contains the character that separates the stored fields, so it must come back
    // escaped or the entry would split in the wrong place.
    s.DirectoryPendingRows = {{9, 2, "Nova|One"}};
    scr_ClientDirectoryRememberRows(g, true);
    {
        IniFile f = ini(kDirectoryMembershipsFile);
        EXPECT_EQ(f.readString(kSection, "Servers", ""), "1");
        EXPECT_EQ(f.readString(kSection, "Host0", ""), "dir.example:6510");
        EXPECT_EQ(f.readString(kSection + "_0_Pending", "0", ""), "9|2|Nova%7COne");
    }
    // A new host takes the next free index and is stored in lower case.
    s.HostAddress = "Other.Example";
    scr_ClientDirectoryRememberRows(g, true);
    {
        IniFile f = ini(kDirectoryMembershipsFile);
        EXPECT_EQ(f.readString(kSection, "Servers", ""), "2");
        EXPECT_EQ(f.readString(kSection, "Host1", ""), "other.example:6510");
    }
    // Two servers are already stored, so 62 more bring the list to exactly 64.
    for (int i = 2; i < 64; ++i) {
        s.HostAddress = "h" + std::to_string(i) + ".example";
        scr_ClientDirectoryRememberRows(g, true);
    }
    const std::string full = fileText(kDirectoryMembershipsFile);
    EXPECT_EQ(ini(kDirectoryMembershipsFile).readString(kSection, "Servers", ""), "64");
    s.HostAddress = "sixty-fifth.example";
    scr_ClientDirectoryRememberRows(g, true);
    // Rows and a single lobby are remembered through different calls, so both are tried against
    // the full list.
    scr_ClientDirectoryRememberLobby(g);
    EXPECT_EQ(fileText(kDirectoryMembershipsFile), full) << "a 65th server writes nothing";

    // Without a scope nothing is read or written.
    s.ClientAuthState = 2;
    EXPECT_EQ(scr_ClientDirectoryLocalSection(g), "");
    // This server is already in the list, so the limit of 64 can't be what stops the write; with
    // the changed row, only the lost scope explains an unchanged file.
    s.HostAddress = "dir.example";
    s.DirectoryPendingRows = {{9, 3, "Changed"}};
    scr_ClientDirectoryRememberRows(g, true);
    EXPECT_EQ(fileText(kDirectoryMembershipsFile), full);
}

// Square brackets delimit section names in an INI file, so an IPv6 service address has to be
// escaped before it can serve as one. Writing and then reading back shows both sides use the same
// escaped form.
TEST_F(DirectoryResume, BracketsInTheServiceAddressKeepTheSectionReadable) {
    s.SharedAuthBaseURL = "http://[::1]:8080";
    EXPECT_EQ(scr_ClientDirectoryLocalSection(g), "http://%5B::1%5D:8080%7Cbob");
    s.DirectoryPendingRows = {{9, 2, "Nova"}};
    scr_ClientDirectoryRememberRows(g, true);
    // The reader leaves out the server now connected to, so the client has to move elsewhere
    // before the remembered row shows up.
    s.HostAddress = "other.example";
    scr_ClientDirectoryReadOtherRows(g);
    ASSERT_EQ(s.DirectoryOtherRows.size(), 1u);
    EXPECT_EQ(s.DirectoryOtherRows[0].endpoint, "dir.example:6510");
    EXPECT_EQ(s.DirectoryOtherRows[0].label, "Nova");
}

TEST_F(DirectoryResume, ALobbyKeepsItsSlotAndForgettingBlanksIt) {
    s.DirectoryClientLobbyHigh = 9;
    s.DirectoryClientLobbyLow = 2;
    s.DirectoryClientLobbyName = "Nova";
    scr_ClientDirectoryRememberLobby(g);
    s.DirectoryClientLobbyLow = 3;
    scr_ClientDirectoryRememberLobby(g);
    // The same pair as the first lobby under a new name: slot 0 is rewritten and no third entry is
    // added.
    s.DirectoryClientLobbyLow = 2;
    s.DirectoryClientLobbyName = "Nova Prime";
    scr_ClientDirectoryRememberLobby(g);
    const std::string group = kSection + "_0_Pending";
    {
        IniFile f = ini(kDirectoryMembershipsFile);
        EXPECT_EQ(f.readString(group, "Count", ""), "2");
        EXPECT_EQ(f.readString(group, "0", ""), "9|2|Nova Prime");
        EXPECT_EQ(f.readString(group, "1", ""), "9|3|Nova");
    }
    s.DirectoryPendingRows = {{9, 2, "Nova Prime"}, {9, 3, "Nova"}};
    // Any non-zero time would do; it makes the reset to 0 visible.
    s.DirectoryResumeNextPollMS = 5000;
    scr_ClientDirectoryForgetLobby(g, 9, 2);
    EXPECT_EQ(s.DirectoryPendingRows.size(), 1u);
    EXPECT_EQ(s.DirectoryResumeNextPollMS, 0) << "the next poll goes out at once";
    IniFile f = ini(kDirectoryMembershipsFile);
    // The count stays at 2 and slot 0 is only emptied, so the lobby in slot 1 keeps its number.
    EXPECT_EQ(f.readString(group, "Count", ""), "2");
    // The default "x" tells an entry stored as empty from a key that is absent, which would return
    // "x".
    EXPECT_EQ(f.readString(group, "0", "x"), "");
}

// Each stored entry breaks one rule or is a valid neighbour, and only three rows may survive.
// Surviving rows keep the order of the servers, with a server's started galaxies ahead of its
// pending lobbies.
TEST_F(DirectoryResume, OtherServersRowsSkipWhatIsNotCanonicalOrValid) {
    IniFile f = ini(kDirectoryMembershipsFile);
    const auto put = [&](const std::string& sec, const std::string& key, const std::string& v) {
        ASSERT_TRUE(f.writeString(sec, key, v));
    };
    // A fractional count doesn't void the list: Host4, the fifth server, still yields its row.
    put(kSection, "Servers", "5.7");
    put(kSection, "Host0", "dir.example:6510");  // the current server
    put(kSection, "Host1", "b.example:7000");
    put(kSection, "Host2", "B.example:7000");
    put(kSection, "Host3", "c.example");
    put(kSection, "Host4", "d.example:6510");
    const auto group = [&](int server, const char* kind, std::vector<std::string> entries) {
        const std::string sec = kSection + "_" + std::to_string(server) + kind;
        put(sec, "Count", std::to_string(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) put(sec, std::to_string(i), entries[i]);
    };
    group(0, "_Started", {"1|1|Mine"});
    // The pair appears twice, and the first label wins.
    group(1, "_Started", {"5|6|Alpha", "5|6|Alpha again"});
    // Only Beta passes. 5|6 is already listed as started, which outranks pending; the others have
    // a zero low half, a letter in the number or an empty name.
    group(1, "_Pending", {"5|6|Alpha", "7|0|Low zero", "x7|8|Letter", "7|8|", "7|9|Beta"});
    group(2, "_Started", {"1|2|Upper case host"});
    group(3, "_Started", {"1|3|No port"});
    // The same pair as Alpha on a different server is a row of its own, since duplicates are
    // judged per server.
    group(4, "_Pending", {"5|6|Gamma"});
    ASSERT_TRUE(f.close(fs));

    scr_ClientDirectoryReadOtherRows(g);
    EXPECT_EQ(s.DirectoryOtherRowsScope, kSection);
    struct Want {
        const char* endpoint;
        uint32_t low;
        const char* label;
        bool started;
    };
    const Want want[] = {{"b.example:7000", 6, "Alpha", true},
                         {"b.example:7000", 9, "Beta", false},
                         {"d.example:6510", 6, "Gamma", false}};
    // Fatal on a mismatch, because the loop below indexes both lists.
    ASSERT_EQ(s.DirectoryOtherRows.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const DirectoryOtherRow& r = s.DirectoryOtherRows[i];
        EXPECT_EQ(r.endpoint, want[i].endpoint);
        EXPECT_EQ(r.low, want[i].low);
        EXPECT_EQ(r.label, want[i].label);
        EXPECT_EQ(r.started, want[i].started);
    }
    EXPECT_EQ(s.DirectoryOtherRows[0].address, "b.example");
    EXPECT_EQ(s.DirectoryOtherRows[0].port, 7000);

    // Three lobbies listed, one of them pending; two saved galaxies here; three other rows.
    s.DirectoryClientListCount = 3;
    // The lobbies are 9|1, 9|2 and 9|3. With 9|2 pending, indices 0 and 2 remain as open rows.
    for (uint32_t i = 0; i < 3; ++i) {
        s.DirectoryClientHighAR[i] = 9;
        s.DirectoryClientLowAR[i] = i + 1;
    }
    s.DirectoryPendingRows = {{9, 2, "Mine"}};
    s.DirectoryResumeReady = true;
    s.DirectoryResumeCount = 2;
    EXPECT_EQ(scr_ClientDirectoryOpenRows(g), (std::vector<int>{0, 2}));
    // Two open lobbies, one pending, two saved galaxies and three rows of other servers make 8;
    // the pending lobby counts once although it is also listed.
    EXPECT_EQ(scr_ClientDirectoryCombinedCount(g), 2 + 1 + 2 + 3);
}

TEST_F(DirectoryResume, MarkingKeepsTheHighestTurnAndRowsShowWhatIsNew) {
    ASSERT_TRUE(scr_ClientResumeMarkOpened(g, 4, 5, 7));
    // Marking an older turn still succeeds, but the stored 7 stays.
    ASSERT_TRUE(scr_ClientResumeMarkOpened(g, 4, 5, 5));
    // Unlike the membership section, this scope also names the server, so the turn marks of two
    // servers stay apart.
    const std::string scope = "https://a.example%7Cdir.example:6510%7Cbob";
    EXPECT_EQ(scr_ClientResumeScope(g), scope);
    EXPECT_EQ(ini(kResumeTurnsFile).readString(scope, "Campaign_4-5", ""), "7");

    // Against the stored turn 7, a row at turn 7 is not new and one at 8 is. Pair 4, 6 has no mark
    // at all, so even its turn 1 is new.
    deliver(resumeList({{4, 5, 7, 0, "Same"}, {4, 5, 8, 0, "Higher"}, {4, 6, 1, 1, "Fresh"}}));
    ASSERT_EQ(s.DirectoryResumeCount, 3);
    EXPECT_EQ(s.DirectoryResumeNewAR, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(scr_ClientResumeRowStatus(g, 0), " / Turn ready");
    EXPECT_EQ(scr_ClientResumeRowStatus(g, 2), " / New / Orders submitted");
    // Index 3 is one past the last row and gives an empty text.
    EXPECT_EQ(scr_ClientResumeRowStatus(g, 3), "");
    // The saved galaxies are remembered as this server's started group.
    EXPECT_EQ(ini(kDirectoryMembershipsFile).readString(kSection + "_0_Started", "1", ""),
              "4|5|Higher");

    // Leaving the signed-in state removes the scope. The three rows stay, but none is flagged as
    // new, and marking is refused without touching the file.
    s.ClientAuthState = 2;
    scr_ClientResumeRefreshStatus(g);
    EXPECT_EQ(s.DirectoryResumeNewAR, (std::vector<bool>{false, false, false}));
    const std::string before = fileText(kResumeTurnsFile);
    EXPECT_FALSE(scr_ClientResumeMarkOpened(g, 4, 5, 9));
    EXPECT_EQ(fileText(kResumeTurnsFile), before);
}

TEST_F(DirectoryResume, ACacheSavedLastByAnotherAccountIsNotOffered) {
    cacheGolden();
    const uint32_t high = c.CampaignIDHigh, low = c.CampaignIDLow;
    const auto mine = scr_ClientResumeOfflineTarget(g, "dir.example", 6510, high, low);
    ASSERT_TRUE(mine.has_value());
    EXPECT_TRUE(fs.exists(mine->path));
    // The port is part of the match: the same host and campaign on 6511 finds nothing.
    EXPECT_FALSE(scr_ClientResumeOfflineTarget(g, "dir.example", 6511, high, low));

    // Another account on this device caches the same campaign and seat.
    s.SharedAuthUsername = "Alice";
    // The same snapshot gives the same campaign and seat, so the mark now names Alice's scope and
    // Bob's request is turned down.
    cacheGolden();
    s.SharedAuthUsername = "Bob";
    EXPECT_FALSE(scr_ClientResumeOfflineTarget(g, "dir.example", 6510, high, low));
}

// An unanswered poll is given up at 12 s, and the next one goes out 15 s after an answer.
TEST_F(DirectoryResume, PollAnswersCountUntilTwelveSecondsAndLateOnesAreStillTaken) {
    s.DirectoryClientListReady = true;
    scr_ClientResumePollStep(g);
    ASSERT_EQ(sentOfType(32), 1u);
    EXPECT_EQ(sentOfType(42), 1u) << "the membership list is asked for with it";
    clock.advanceMs(11900);
    scr_ClientResumePollStep(g);
    deliver(resumeList({{4, 5, 1, 0, "One"}}));
    EXPECT_FALSE(s.DirectoryResumePollInFlight);
    EXPECT_EQ(s.DirectoryResumeCount, 1);
    c.OrderStatus.clear();
    // The wait runs from the answer, not the request: sent at 100000, answered at 111900, next due
    // at 126900. One millisecond earlier nothing goes out.
    clock.advanceMs(14999);
    scr_ClientResumePollStep(g);
    EXPECT_EQ(sentOfType(32), 1u);
    clock.advanceMs(1);
    scr_ClientResumePollStep(g);
    ASSERT_EQ(sentOfType(32), 2u);

    clock.advanceMs(11999);
    scr_ClientResumePollStep(g);
    EXPECT_TRUE(s.DirectoryResumePollInFlight);
    clock.advanceMs(1);
    scr_ClientResumePollStep(g);
    EXPECT_FALSE(s.DirectoryResumePollInFlight);
    EXPECT_EQ(c.OrderStatus, "Could not refresh turn status. Showing the last received list.");
    // The poll was already given up, yet its answer still replaces the list, which grows from one
    // row to two.
    deliver(resumeList({{4, 5, 2, 0, "One"}, {4, 6, 1, 0, "Two"}}));
    EXPECT_EQ(s.DirectoryResumeCount, 2);
}

TEST_F(DirectoryResume, NoPollWhileSigningInInALobbyOrOpening) {
    s.DirectoryClientListReady = true;
    const std::function<void()> cases[] = {
        [&] { c.AccountLoginOpen = true; },
        [&] { s.DirectoryClientInLobby = true; },
        [&] { s.DirectoryResumePending = true; },
    };
    for (const auto& set : cases) {
        // Clears all three flags first, so each case blocks the poll by its own flag alone.
        c.AccountLoginOpen = s.DirectoryClientInLobby = s.DirectoryResumePending = false;
        set();
        scr_ClientResumePollStep(g);
    }
    EXPECT_EQ(sentOfType(32), 0u);
}

TEST_F(DirectoryResume, AnOpenRequestLastsWhileChunksArriveThenFallsBackOffline) {
    const int turn = cacheGolden();
    s.DirectoryResumeReady = false;
    deliver(resumeList({{c.CampaignIDHigh, c.CampaignIDLow, uint32_t(turn), 0, "Nova"}}));
    // Opening the row sends the type 34 request and picks the offline target at once, before it is
    // known whether the server will answer.
    scr_ClientCommand(g, "DirectoryResumeRow", 0);
    ASSERT_TRUE(s.DirectoryResumePending);
    ASSERT_TRUE(s.DirectoryOfflineTarget.has_value());
    EXPECT_EQ(sentOfType(34), 1u);

    // The galaxy arrives in chunks over 30 s, each within 12 s of the one before.
    NetworkTransportRecord& rx = scr_NetworkTransportPeer(g, kHost);
    rx.rxSize = 20000;
    // Three steps of 11000 ms make 33000, far beyond 12 s after the request, yet no gap reaches
    // 12000. The limit therefore has to be measured from rxSeen while a message is partly
    // received.
    for (int step = 0; step < 3; ++step) {
        clock.advanceMs(11000);
        rx.rxSeen = clock.runMs();
        EXPECT_FALSE(scr_ClientResumeOfflineStep(g));
    }
    EXPECT_TRUE(s.DirectoryResumePending);

    // Then nothing for 12 s.
    clock.advanceMs(12000);
    EXPECT_TRUE(scr_ClientResumeOfflineStep(g));
    EXPECT_EQ(s.NetworkMode, 4);
    EXPECT_EQ(s.ClientSocket, -1);
    // The socket itself must be closed as well as forgotten, or the abandoned connection would
    // stay open behind the offline game.
    EXPECT_TRUE(ng.net().closed.count(kHost));
    EXPECT_FALSE(s.DirectoryResumePending);
    EXPECT_EQ(c.OrderStatus,
              "Server unavailable. Opened cached Turn " + std::to_string(turn) + " offline.");
}

TEST_F(DirectoryResume, WithoutAUsableCacheTheFailureReturnsToTheDestinations) {
    // No snapshot was applied for this pair, so the request goes out without an offline target.
    deliver(resumeList({{4, 5, 3, 0, "Nova"}}));
    scr_ClientCommand(g, "DirectoryResumeRow", 0);
    ASSERT_TRUE(s.DirectoryResumePending);
    EXPECT_FALSE(s.DirectoryOfflineTarget.has_value());
    // No chunk has arrived, so here the 12 s run from the request itself.
    clock.advanceMs(12000);
    EXPECT_TRUE(scr_ClientResumeOfflineStep(g));
    EXPECT_EQ(s.NetworkMode, 0);
    EXPECT_TRUE(s.DirectoryDestinationOpen);
    EXPECT_EQ(c.OrderStatus, "Could not open Galaxy. No usable offline turn is available.");
    EXPECT_FALSE(scr_ClientResumeConnectionFailed(g)) << "nothing pending any more";
}

TEST_F(DirectoryResume, SwitchingServers) {
    // A saved galaxy cached on b.example, and a lobby there, remembered while connected to it.
    connect("b.example", 7000);
    // The cache is filed under the server connected at that moment, so it must be made before the
    // client moves back to dir.example.
    const int turn = cacheGolden();
    const uint32_t high = c.CampaignIDHigh, low = c.CampaignIDLow;
    deliver(resumeList({{high, low, uint32_t(turn), 0, "Nova"}}));
    s.DirectoryPendingRows = {{9, 2, "Lobby"}};
    scr_ClientDirectoryRememberRows(g, true);
    connect("dir.example", 6510);

    std::vector<std::string> commands;
    bool connects = true;
    // Stands in for the network: it records each command and, while connects is true, pretends
    // that the connection has started. It holds references to locals of this test, so it must not
    // be called once the body has ended.
    c.Seams.NetworkCommand = [&](Game&, const std::string& command) {
        commands.push_back(command);
        if (connects) s.NetworkMode = 2;
    };
    // A switch is refused while in a lobby or while a galaxy is being opened; no command is issued
    // and the current socket is kept.
    s.DirectoryClientInLobby = true;
    EXPECT_FALSE(scr_ClientDirectorySwitchServer(g, "b.example:7000"));
    s.DirectoryClientInLobby = false;
    s.DirectoryResumePending = true;
    EXPECT_FALSE(scr_ClientDirectorySwitchServer(g, "b.example:7000"));
    s.DirectoryResumePending = false;
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(s.ClientSocket, kHost);

    // The verb on the lobby's row, with a valid sign-in held.
    c.Seams.SharedAuthRequireLogin = [](Game&, const std::string&) { return false; };
    scr_ClientDirectoryReadOtherRows(g);
    ASSERT_EQ(s.DirectoryOtherRows.size(), 2u);
    // Started galaxies come first, so row 0 is Nova and row 1 the lobby.
    scr_ClientCommand(g, "DirectoryOtherRow", 1);
    EXPECT_EQ(s.DirectorySwitchEndpoint, "b.example:7000");
    EXPECT_EQ(s.DirectorySwitchScope, kSection);
    EXPECT_EQ(s.DirectorySwitchLow, 2u);
    EXPECT_EQ(commands, (std::vector<std::string>{"CompleteDirectoryConnect"}));
    EXPECT_EQ(s.PendingJoinAddress, "b.example");
    EXPECT_EQ(s.PendingJoinPort, 7000);
    EXPECT_FALSE(s.DirectoryOfflineTarget.has_value()) << "a lobby has no offline turn";

    // The started galaxy, with the server out of reach: its cache opens at once.
    connect("dir.example", 6510);
    // The command now leaves the client unconnected, which the switch takes as a failure. The
    // clock isn't advanced, so the cached turn opens without the 12 s wait.
    connects = false;
    ASSERT_TRUE(scr_ClientDirectorySwitchServer(g, "b.example:7000", high, low));
    EXPECT_EQ(s.NetworkMode, 4);
    EXPECT_EQ(s.HostAddress, "b.example");
    EXPECT_EQ(s.HostPort, 7000);
    EXPECT_EQ(c.OrderStatus,
              "Server unavailable. Opened cached Turn " + std::to_string(turn) + " offline.");
}

}  // namespace
