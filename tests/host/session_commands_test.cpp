// Session commands: the table's order and gates, the lobby settings, hosting and joining
// outcomes, host addresses and recent hosts, and the chooser and probe over stored folders.
#include "host/session_commands.h"

#include <gtest/gtest.h>
#include <algorithm>

#include "app/application.h"
#include "game.h"
#include "host/server_loop.h"
#include "net/host_address.h"
#include "platform/ini.h"
#include "platform/test_platform.h"
#include "storage/campaign_chooser.h"
#include "storage/campaign_probe.h"
#include "storage/data_root.h"

namespace {

// Connects stay pending (no answer ever comes) and listeners open, unless told otherwise.
class PendingSockets : public Sockets {
  public:
    // Handles come from one counter shared with connect, starting at 10, so a listener and a
    // client socket are not given the same number.
    int listen(int, int, const SocketLimits&) override { return listenOk ? next++ : -1; }
    int connect(const std::string&, int, int, const SocketLimits&) override {
        // Counted before the outcome is chosen, so a failed attempt counts too. A count of 0
        // therefore proves that a command was refused before it dialled.
        ++connects;
        // A negative value is handed back unchanged as the error code; 0 means a new handle whose
        // connect stays pending.
        return connectFailure < 0 ? connectFailure : next++;
    }
    int64_t send(int, const uint8_t*, size_t size) override { return int64_t(size + 12); }
    void close(int s) override { closed.push_back(s); }
    // With no events reported, a pending connect is never seen to open or fail. Only the clock can
    // end it, which the time-out test relies on.
    std::vector<SocketEvent> poll() override { return {}; }
    int next = 10;
    int connects = 0;
    int connectFailure = 0;  // kSocketNotCreated or kConnectRefused makes every connect fail
    bool listenOk = true;
    std::vector<int> closed;
};

// Hands the game the pending sockets in place of the base platform's, and leaves them reachable as
// net so that a test can count connects or make them fail.
struct SessionPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    PendingSockets net;
};

// Member order matters: the game is built on the platform, and the two references point into the
// game, so p must come before g, and g before s and status. GoogleTest makes a new fixture for
// each test, so nothing carries over between tests.
struct Session : ::testing::Test {
    SessionPlatform p;
    Game g{p};
    obj_ServerController& s = g.ServerController;
    std::string& status = g.ClientController.OrderStatus;
    void SetUp() override { scr_ApplicationCreate(g); }
    void run(const std::string& c) { scr_NetworkCommand(g, c); }
    std::string iniText() {
        // A settings file that is missing and one that is empty both read as "", so comparing with
        // "" asserts that nothing was stored, not that the file is absent.
        return p.files().readAll(p.settingsPath(s.NetworkSettingsPath)).value_or("");
    }
};

TEST_F(Session, GatesOfTheTableLeaveEverythingAsItWas) {
    struct Case {
        const char* command;
        int mode;
    };
    // Each is outside its gate in that mode (the test tools are off in this build).
    const Case cases[] = {{"Start", 0},
                          {"CycleTurnTimeLimit", 0},
                          {"ReconnectSubmit", 0},
                          {"CompleteJoinName", 0},
                          {"LoadLatest", 1},
                          {"Host", 1},
                          {"Join", 2},
                          {"OpenTestTools", 0},
                          {"CheckHostPort", 0},
                          {"TestHostLAN", 0},
                          {"TestJoinLocal", 0},
                          {"host", 0},
                          {"DiscoverHostUPnP", 0},
                          {"StartDirectoryHost", 0}};
    for (const Case& c : cases) {
        // The mode is written directly rather than reached by commands, so each row tests the gate
        // alone. The lower-case "host" row shows that command names are matched by case.
        s.NetworkMode = c.mode;
        // Cleared for each row, so a text left by an earlier command cannot be taken for this
        // one's answer.
        status.clear();
        run(c.command);
        EXPECT_EQ(status, "") << c.command;
        EXPECT_EQ(s.NetworkMode, c.mode) << c.command;
        EXPECT_FALSE(s.TestToolsOpen || s.HostConnectionSetupOpen || s.JoinModeSelectOpen)
            << c.command;
    }
    EXPECT_EQ(p.net.connects, 0);
    // The same command that the table saw refused now works with only this flag changed, which
    // shows that the gate held it back and not an unknown name.
    g.global.TestToolsAvailable = true;
    s.NetworkMode = 0;
    run("OpenTestTools");
    EXPECT_TRUE(s.TestToolsOpen);
    EXPECT_EQ(status, "Choose a testing tool.");
}

TEST_F(Session, LobbySettingsAndStartChecks) {
    s.NetworkMode = 1;
    s.GameSectorWidth = s.GameSectorHeight = 10;
    // With NextPlayerID at 21 the size goes from 10 down to 7, which seats 25. With 46, more than
    // those 25 seats, the same command leaves the width at 10.
    s.NextPlayerID = 21;
    run("CycleGalaxySize");
    EXPECT_EQ(s.GameSectorWidth, 7);
    EXPECT_EQ(s.NetworkSeatCapacity, 25);
    s.GameSectorWidth = s.GameSectorHeight = 10;
    s.NextPlayerID = 46;
    run("CycleGalaxySize");
    EXPECT_EQ(s.GameSectorWidth, 10);

    // Seven days is followed by one, so the cycle wraps here, and the status gives the single day
    // as 24 hours.
    s.TurnTimeLimitDays = 7;
    run("CycleTurnTimeLimit");
    EXPECT_EQ(s.TurnTimeLimitDays, 1);
    EXPECT_EQ(status, "Time limit set to 24 hours.");

    // Slot 2 is the third seat, so the roster count is 3 after Start although Start itself is
    // refused. The phase staying 0 shows that the refusal did not begin the game.
    s.ConnectedAR[2] = true;
    s.PlayerNameAR[2] = "Vega";
    s.LobbyReadyAR[2] = false;
    run("Start");
    EXPECT_EQ(status, "Every connected player must select Ready before the host can start.");
    EXPECT_EQ(s.RosterPlayerCount, 3);
    EXPECT_EQ(s.SessionPhase, 0);

    // A loaded campaign keeps its own NPC setting. The value is compared with the one read just
    // before, so the test does not depend on the default.
    s.LoadedCampaign = true;
    const bool npcs = s.NPCsEnabled;
    run("ToggleNPCs");
    EXPECT_EQ(s.NPCsEnabled, npcs);
}

TEST_F(Session, PortMapperIsInertAndSaysSo) {
    // Host comes first because it opens the connection setup; without it DiscoverHostUPnP is
    // refused silently, as the gate table shows.
    run("Host");
    ASSERT_EQ(s.HostModeChoice, 1);
    run("ToggleHostUPnP");
    run("DiscoverHostUPnP");
    EXPECT_EQ(status, "The UPnP helper is unavailable in this build.");
    EXPECT_FALSE(s.PortMapperAvailable);
    EXPECT_EQ(s.PortMapperNativeStatus, "native-helper-missing");
    // Discovery stays in state 0: the command answers at once and leaves no search running that a
    // later frame would have to finish.
    EXPECT_EQ(s.PortMapperDiscoveryState, 0);
}

TEST_F(Session, NormalisingEndpoints) {
    struct Case {
        std::string text, host;
        int port;
    };
    // Blanks and tabs around the text are dropped, a leading zero in the port is accepted (06514
    // gives 6514) and a missing port becomes 6510. Ports run from 1 to 65535, so 0 and 65536 are
    // both refused. A name may have 253 characters but not 254.
    const Case cases[] = {{"  h:06514 ", "h", 6514},
                          {"h", "h", 6510},
                          {"\tgame.example:1\t", "game.example", 1},
                          {":0", "", 0},
                          {"h:0", "", 0},
                          {"h:65536", "", 0},
                          {"h:1a", "", 0},
                          {"h:", "", 0},
                          {"h:123456", "", 0},
                          {"h:1:2", "", 0},
                          {"[::1]", "", 0},
                          {"a/b", "", 0},
                          {std::string(254, 'x'), "", 0},
                          {std::string(253, 'x'), std::string(253, 'x'), 6510}};
    for (const Case& c : cases) {
        EXPECT_EQ(scr_NetworkNormalizeHostAddress(g, c.text), c.host) << c.text;
        // A refused address is known by its empty result alone. The port is not compared for those
        // rows, so their 0 is only a filler and promises nothing about ParsedHostPort.
        if (!c.host.empty()) {
            EXPECT_EQ(s.ParsedHostPort, c.port) << c.text;
        }
    }
}

TEST_F(Session, RecentHostsEvictTheOldestAndMoveARejoinToTheFront) {
    // An empty address or a port of 0 is refused before anything is stored, so the settings text
    // is still empty afterwards.
    EXPECT_FALSE(scr_NetworkRememberHost(g, "", 6510, "G", 1));
    EXPECT_FALSE(scr_NetworkRememberHost(g, "a", 0, "G", 1));
    EXPECT_EQ(iniText(), "");
    for (const char* h : {"a", "b", "c", "d"})
        ASSERT_TRUE(scr_NetworkRememberHost(g, h, 7000, "G", 1));
    // Four hosts were remembered and three are kept, newest first, so "a" has dropped off the end.
    EXPECT_EQ(s.RecentHostCount, 3);
    EXPECT_EQ(s.RecentHostAddressAR, (std::vector<std::string>{"d", "c", "b"}));
    // A host already listed moves to the front and takes the new galaxy name, while the count
    // stays 3 and nothing is evicted.
    ASSERT_TRUE(scr_NetworkRememberHost(g, "b", 7000, "Back", 2));
    EXPECT_EQ(s.RecentHostAddressAR, (std::vector<std::string>{"b", "d", "c"}));
    EXPECT_EQ(s.RecentHostGalaxyAR[0], "Back");
    EXPECT_EQ(s.RecentHostCount, 3);
    // An entry is known by address and port together. b:7001 is therefore new beside b:7000, and
    // the list b, d, c becomes b, b, d with c evicted.
    ASSERT_TRUE(scr_NetworkRememberHost(g, "b", 7001, "Other", 1));
    EXPECT_EQ(s.RecentHostAddressAR, (std::vector<std::string>{"b", "b", "d"}));

    // What was written is what the next start-up reads.
    SessionPlatform& same = p;
    // A second game on the same platform shares its files but none of the first game's memory, so
    // whatever it knows of the hosts must have come from the settings file.
    Game again{same};
    scr_ApplicationCreate(again);
    const obj_ServerController& t = again.ServerController;
    EXPECT_EQ(t.RecentHostCount, 3);
    EXPECT_EQ(t.RecentHostAddressAR, s.RecentHostAddressAR);
    EXPECT_EQ(t.RecentHostPortAR, s.RecentHostPortAR);
    EXPECT_EQ(t.RecentHostGalaxyAR, s.RecentHostGalaxyAR);
    EXPECT_EQ(t.RecentHostIntentAR, s.RecentHostIntentAR);
    EXPECT_EQ(t.LastJoinAddress, "b");
    EXPECT_EQ(t.LastJoinPort, 7001);
}

TEST_F(Session, JoinRefusalsAndChoices) {
    s.PendingJoinAddress = "host";
    // Setting the pending fields directly bypasses the address parser, so CompleteJoin has to
    // check the port range itself. It must do so before it dials or stores the host, hence no
    // connect and no settings text.
    s.PendingJoinPort = 70000;
    run("CompleteJoin");
    EXPECT_EQ(status,
              "Invalid host address. Enter an IPv4 address or hostname with an optional port.");
    EXPECT_EQ(p.net.connects, 0);
    EXPECT_EQ(iniText(), "");

    ASSERT_TRUE(scr_NetworkRememberHost(g, "a", 7000, "G", 1));
    ASSERT_TRUE(scr_NetworkRememberHost(g, "b", 7001, "G", 1));
    status.clear();
    const std::string before = iniText();
    // The number in the command counts from 1, newest first. Two hosts are remembered, so 3 points
    // past the list and changes nothing, while 2 picks "a", the older one.
    run("SelectRecentHost3");
    EXPECT_EQ(status, "");
    EXPECT_EQ(iniText(), before);
    run("SelectRecentHost2");
    EXPECT_EQ(s.HostAddress, "a");
    EXPECT_EQ(status, "Selected recent host a:7000. Choose New.");

    // No campaign ID has been set, so the reconnection is refused without a connect, and the mode
    // stays 4.
    s.NetworkMode = 4;
    run("ReconnectSubmit");
    EXPECT_EQ(status, "This draft is not attached to a campaign.");
    EXPECT_EQ(s.NetworkMode, 4);
    EXPECT_EQ(p.net.connects, 0);
}

TEST_F(Session, AnUnansweredConnectFailsAfterItsTimeOutWhileFramesRun) {
    g.ClientController.LocalPlayerName = "Orion";
    s.JoinIntent = 1;
    s.PendingJoinAddress = "127.0.0.1";
    s.PendingJoinPort = 6599;
    run("CompleteJoin");
    ASSERT_EQ(s.NetworkMode, 2);
    ASSERT_EQ(p.net.connects, 1);
    // The host is stored while the connect is still pending, so an attempt that later times out
    // can still be offered again.
    EXPECT_NE(iniText().find("LastPort=6599"), std::string::npos);
    int frames = 0;
    // The frame limit turns a time-out that never fires into a failed check instead of an endless
    // loop; 1000 frames of 20 ms cover 20 seconds.
    while (s.NetworkMode == 2 && frames < 1000) {
        p.clock_.advanceMs(20);
        serverControllerStep(g);
        ++frames;
    }
    // The clock moves 20 ms before each step, so the time-out shows on the first frame at or past
    // the limit. With a limit of 5000 ms, 250 or 251 frames would pass these two checks.
    EXPECT_GE(frames * 20, kJoinConnectTimeoutMS);
    EXPECT_LE(frames * 20, kJoinConnectTimeoutMS + 20);
    EXPECT_EQ(s.NetworkMode, 0);
    EXPECT_EQ(s.ClientSocket, -1);
    EXPECT_TRUE(s.ConnectionRetryAvailable);
    EXPECT_TRUE(s.JoinModeSelectOpen);
    EXPECT_EQ(status,
              "Could not reach 127.0.0.1:6599. The server may be busy or unavailable. Check your "
              "connection and the server address, then retry.");
}

// A socket that cannot be made is told apart from a host nobody answers on, for a join and
// for the reconnection of an offline draft.
TEST_F(Session, ASocketThatCannotBeMadeIsNotAnUnreachableHost) {
    struct Case {
        int failure;
        const char *join, *reconnect;
        bool retry;
    };
    const Case cases[] = {
        {kSocketNotCreated, "Could not create client socket",
         "Could not create a reconnect socket; draft retained.", false},
        {kConnectRefused,
         "Could not reach 127.0.0.1:6599. The server may be busy or unavailable. Check your "
         "connection and the server address, then retry.",
         "Could not reach the host; draft retained.", true},
    };
    for (const Case& c : cases) {
        // Stays set for both halves of the case, so the join and the reconnection meet the same
        // failure.
        p.net.connectFailure = c.failure;
        g.ClientController.LocalPlayerName = "Orion";
        // The previous case ends in mode 4, and a join has to begin from 0.
        s.NetworkMode = 0;
        s.JoinIntent = 1;
        s.PendingJoinAddress = "127.0.0.1";
        s.PendingJoinPort = 6599;
        run("CompleteJoin");
        EXPECT_EQ(status, c.join);
        EXPECT_EQ(s.NetworkMode, 0);
        EXPECT_EQ(s.ClientSocket, -1);
        // A retry is offered only when the host did not answer, not when the socket could not be
        // made.
        EXPECT_EQ(s.ConnectionRetryAvailable, c.retry);
        EXPECT_TRUE(s.JoinModeSelectOpen) << "the player is back where the join began";

        // These IDs attach the draft to a campaign; without them ReconnectSubmit stops before it
        // tries a socket.
        g.ClientController.CampaignIDHigh = 20000;
        g.ClientController.LocalPlayerID = 1;
        s.NetworkMode = 4;
        run("ReconnectSubmit");
        EXPECT_EQ(status, c.reconnect);
        // A failed reconnection keeps mode 4, with no socket and no upload left waiting.
        EXPECT_EQ(s.NetworkMode, 4);
        EXPECT_EQ(s.ClientSocket, -1);
        EXPECT_FALSE(s.UploadAfterReconnect);
    }
}

// This computer's address: the environment's when it names one, else the first interface
// others can reach; never the default server's name, even when nothing is found.
TEST_F(Session, ThisComputersAddressComesFromItsInterfaces) {
    struct Case {
        const char* named;  // HALVEX_LOCAL_IPV4
        std::vector<std::string> interfaces;
        const char* detected;
    };
    const Case cases[] = {
        {"", {"127.0.0.1", "192.168.1.20", "10.0.0.5"}, "192.168.1.20"},
        {"", {"127.0.1.1", "0.0.0.0", "10.0.0.5"}, "10.0.0.5"},
        {"", {"127.0.0.1"}, ""},
        {"", {}, ""},
        {"10.1.2.3", {"192.168.1.20"}, "10.1.2.3"},
        {"127.0.0.1", {"192.168.1.20"}, ""},  // a refused named address is not replaced
    };
    for (const Case& c : cases) {
        p.env_.set("HALVEX_LOCAL_IPV4", c.named);
        p.env_.setInterfaceIPv4Addresses(c.interfaces);
        EXPECT_EQ(scr_DetectLocalIPv4(g), c.detected) << c.named << " " << c.interfaces.size();
    }

    // Hosting shows the address found; with none, this computer's loopback.
    ASSERT_EQ(s.HostAddress, kDefaultServerAddress);
    p.env_.set("HALVEX_LOCAL_IPV4", "");
    p.env_.setInterfaceIPv4Addresses({"127.0.0.1", "192.168.1.20"});
    run("Host");
    EXPECT_EQ(s.HostAddress, "192.168.1.20");
    EXPECT_EQ(s.DetectedHostAddress, "192.168.1.20");
    EXPECT_EQ(s.HostPort, 6510);
    p.env_.setInterfaceIPv4Addresses({});
    // Put back to the default so that the loopback seen below must come from this command and not
    // from the earlier Host.
    s.HostAddress = kDefaultServerAddress;
    run("PrepareHostNetwork");
    EXPECT_EQ(s.HostAddress, "127.0.0.1");
    EXPECT_EQ(status, "LAN address detection failed. Hosting will use 127.0.0.1:6510.");
    // Joining afterwards offers the last host joined again, not this computer.
    run("Join");
    EXPECT_EQ(s.HostAddress, s.LastJoinAddress);
}

// ---- stored campaigns ----

struct Stored : Session {
    // Writes one checkpoint file by hand under the campaign's Host folder, in the folder of its
    // turn. The records given in body follow the header lines, and end = false leaves out the
    // closing END to imitate a file cut short. A failed ASSERT here leaves only this helper, not
    // the test that called it.
    void checkpoint(const std::string& root, uint32_t h, uint32_t l, int turn,
                    const std::vector<std::string>& body, bool end = true) {
        const std::string dir =
            pathJoin(pathJoin(pathJoin(root, saveCampaignFolderName(h, l)), "Host"),
                     "Turn" + std::to_string(turn));
        ASSERT_TRUE(p.files().makeDirs(dir));
        std::string text = "HALVEX_MASTER|6|BeginningState\nCAMPAIGN|" + std::to_string(h) + "|" +
                           std::to_string(l) + "\nGALAXYNAME|Vela\nSTATE|" + std::to_string(turn) +
                           "|0|0|2\n";
        for (const std::string& b : body) text += b + "\n";
        if (end) text += "END\n";
        ASSERT_TRUE(p.files().writeAll(pathJoin(dir, "Master_BeginningState.hxl"), text));
    }
    // PLAYER: id, name, race, ..., submitted (7), opaque (8, 9), kind (10), high (11), low (12).
    static std::string player(int id, const std::string& name, int kind, int high, int low) {
        // For example, player(1, "A", 3, 42, 0) gives PLAYER|1|A|3|0|0|0|1|77|88|3|42|0, with 77
        // and 88 as the opaque pair that the probe reads back.
        return "PLAYER|" + std::to_string(id) + "|" + name + "|3|0|0|0|1|77|88|" +
               std::to_string(kind) + "|" + std::to_string(high) + "|" + std::to_string(low);
    }
};

TEST_F(Stored, ProbeRefusalsAndTheLaterOfTwoSeats) {
    checkpoint(s.SaveRoot, 5, 1, 0, {player(1, "A", 3, 42, 0)});
    // The seat matches, yet a checkpoint of turn 0 is refused. The routed path is filled in all
    // the same, so a path alone does not mean that the probe succeeded.
    EXPECT_FALSE(scr_SaveProbeCampaign(g, 5, 1, 3, 42, 0));
    EXPECT_NE(s.RoutedCampaignPath.find("Turn0"), std::string::npos);

    // The same seat on a later turn, but without the END record, is refused too.
    checkpoint(s.SaveRoot, 5, 2, 2, {player(1, "A", 3, 42, 0)}, false);
    EXPECT_FALSE(scr_SaveProbeCampaign(g, 5, 2, 3, 42, 0));

    checkpoint(s.SaveRoot, 5, 3, 2,
               {player(1, "A", 3, 42, 0), player(2, "B", 3, 42, 0), "NPCHOME|2|17"});
    // The low part must match as well: 1 finds no seat where 0 finds two, and of those the later
    // line, player 2, wins.
    EXPECT_FALSE(scr_SaveProbeCampaign(g, 5, 3, 3, 42, 1));
    ASSERT_TRUE(scr_SaveProbeCampaign(g, 5, 3, 3, 42, 0));
    EXPECT_EQ(s.RoutedPlayerID, 2);
    EXPECT_EQ(s.RoutedDirectorySeatName, "B");
    EXPECT_EQ(s.RoutedHomeID, 17);
    EXPECT_EQ(s.RoutedTurn, 2);
    EXPECT_EQ(s.RoutedPlayerCount, 2);
    EXPECT_EQ(s.RoutedCampaignName, "Vela");
    EXPECT_EQ(s.RoutedOpaqueHigh, 77);
    // The last argument asks for a slot instead of an account, so slot 1 is found although account
    // 42 alone leads to player 2.
    EXPECT_TRUE(scr_SaveProbeCampaign(g, 5, 3, 3, 0, 0, 1));
    EXPECT_EQ(s.RoutedPlayerID, 1);
}

// The pairing panel reads every account seat in one pass: for each slot it must find exactly
// what a probe of that slot finds (the later of two lines, kind 3 with low 0 and an account).
TEST_F(Stored, OnePassAccountSeatsAgreeWithAProbePerSlot) {
    checkpoint(s.SaveRoot, 6, 1, 3,
               {player(1, "A", 3, 42, 0), player(2, "B", 1, 43, 0), player(3, "C", 3, 0, 0),
                player(4, "D", 3, 44, 9), player(5, "E", 3, 45, 0), player(5, "F", 3, 46, 0),
                player(225, "Z", 3, 47, 0), "PLAYER|1.5|H|3|0|0|0|1|77|88|3|48|0"});
    const std::vector<ProbedAccountSeat> seats = saveProbeAccountSeats(g, 6, 1);
    std::vector<int> slots;
    for (const ProbedAccountSeat& seat : seats) slots.push_back(seat.slot);
    // Player 2 has the wrong kind, 3 no account, 4 a low part of 9, and 1.5 is not a whole slot
    // number. That leaves 1, 5 and 225, with slot 5 listed once although it has two lines.
    EXPECT_EQ(slots, (std::vector<int>{1, 5, 225}));
    for (int slot = 1; slot <= 225; ++slot) {
        const bool probed = scr_SaveProbeCampaign(g, 6, 1, 3, 0, 0, slot);
        const auto it = std::find_if(seats.begin(), seats.end(),
                                     [&](const ProbedAccountSeat& x) { return x.slot == slot; });
        // Must stop the test on a mismatch, because the iterator is dereferenced below and would
        // otherwise be the end of the list.
        ASSERT_EQ(probed, it != seats.end()) << slot;
        // After a failed probe the routed fields do not describe this slot, so there is nothing to
        // compare.
        if (!probed) continue;
        EXPECT_EQ(it->account, s.RoutedDirectorySeatAccount);
        EXPECT_EQ(it->name, s.RoutedDirectorySeatName);
        EXPECT_EQ(it->opaqueHigh, s.RoutedOpaqueHigh);
        EXPECT_EQ(it->opaqueLow, s.RoutedOpaqueLow);
    }
    EXPECT_EQ(seats[1].name, "F");
    // A checkpoint without its end names no seat.
    checkpoint(s.SaveRoot, 6, 2, 3, {player(1, "A", 3, 42, 0)}, false);
    EXPECT_TRUE(saveProbeAccountSeats(g, 6, 2).empty());
    // Line ends of either kind, and an end record with no line end after it.
    const std::string dir =
        pathJoin(pathJoin(pathJoin(s.SaveRoot, saveCampaignFolderName(6, 3)), "Host"), "Turn1");
    ASSERT_TRUE(p.files().makeDirs(dir));
    ASSERT_TRUE(p.files().writeAll(pathJoin(dir, "Master_BeginningState.hxl"),
                                   "HALVEX_MASTER|6|BeginningState\r\nCAMPAIGN|6|3\r\n"
                                   "STATE|1|0|0|2\r\n" +
                                       player(2, "B", 3, 42, 0) + "\r\nEND"));
    EXPECT_TRUE(scr_SaveProbeCampaign(g, 6, 3, 3, 42, 0));
    EXPECT_EQ(s.RoutedPlayerID, 2);
}

// A checkpoint read once is not read again while it stays the same file; a replaced one is.
TEST_F(Stored, TheProbeRereadsACheckpointOnlyOnceReplaced) {
    checkpoint(s.SaveRoot, 7, 1, 2, {player(1, "A", 3, 42, 0)});
    ASSERT_TRUE(scr_SaveProbeCampaign(g, 7, 1, 3, 42, 0));
    const std::string path = s.RoutedCampaignPath;
    ASSERT_EQ(g.global.ProbeCache.size(), 1u);
    EXPECT_EQ(g.global.ProbeCache.begin()->second.path, path);
    // Asks the unchanged file for an account it does not hold; the same question succeeds once the
    // file is replaced.
    EXPECT_FALSE(scr_SaveProbeCampaign(g, 7, 1, 3, 43, 0));
    // The same length, another seat: a whole replace gives the file a new identity.
    std::string text = *p.files().readAll(path);
    // Both texts are four characters long, so the file keeps its size and a check of length alone
    // would miss the change.
    text.replace(text.find("|42|"), 4, "|43|");
    std::string error;
    ASSERT_EQ(replaceFileAtomic(p.files(), path, text, error), FileStep::None) << error;
    EXPECT_TRUE(scr_SaveProbeCampaign(g, 7, 1, 3, 43, 0));
    // The old account must be gone as well, which shows that the kept text was dropped and not
    // merely added to.
    EXPECT_FALSE(scr_SaveProbeCampaign(g, 7, 1, 3, 42, 0));
}

TEST_F(Stored, TheChooserTakes128OfTheSaveRootAndNothingElse) {
    // Two more campaigns than the list holds, so the limit of 128 is really reached. They have no
    // PLAYER records, which is why the race reads "Unknown" and the home "-".
    for (uint32_t l = 1; l <= 130; ++l) checkpoint(s.SaveRoot, 9, l, 1, {});
    checkpoint(s.LegacySaveRoot, 9, 500, 1, {});
    // If both roots were the same folder, the search for legacy paths below would prove nothing.
    ASSERT_NE(s.LegacySaveRoot, s.SaveRoot);
    EXPECT_EQ(scr_SaveListCampaigns(g), 128);
    EXPECT_TRUE(s.CampaignSelectOpen);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(s.CampaignChoicePathAR[size_t(i)].find(s.LegacySaveRoot + "/Campaign_9-500"),
                  std::string::npos);
    }
    EXPECT_EQ(s.CampaignChoiceRaceAR[0], "Unknown");
    EXPECT_EQ(s.CampaignChoiceHomeAR[0], "-");
}

}  // namespace
