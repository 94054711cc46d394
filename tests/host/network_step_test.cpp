// The network step on the test clock: the silence and unregistered-peer sweeps, the directory
// host's duties, the unattended start, the client's messages and its give-up.
#include "host/network_step.h"

#include <gtest/gtest.h>

#include <string>

#include "host/directory_deferred.h"
#include "net/network_transport.h"
#include "network_host.h"

namespace {

// Fixture that puts one networking host on a clock the test sets by hand. Times are absolute run
// times in milliseconds, so a test can stand exactly on a limit and then one millisecond past it.
struct Step : ::testing::Test, NetworkHost {
    // Runs the step at `t` with a heartbeat period due then.
    void periodAt(int64_t t) {
        clock.setRunMs(t);
        // Back-dating the last broadcast by one full heartbeat makes the period due at exactly
        // `t`. With the 2000 ms heartbeat, periodAt(5000) leaves 3000 here until the step runs its
        // period.
        s.LastBroadcast = t - s.ConnectionHeartbeatMS;
        scr_NetworkStep(g);
    }
    // The clock must be set before the accept, because the age limits checked below count from the
    // moment the connection was taken.
    void acceptAt(int64_t t, int socket) {
        clock.setRunMs(t);
        accept(socket);
    }
};

// The peer is marked registered, so only the silence rule can remove it. Accepted at 1000, it has
// been silent for 20000 ms at 21000, which is still allowed, and for 20001 ms at 21001, which is
// not.
TEST_F(Step, APeerSilentForExactlyThePeerTimeoutStaysAndOneMillisecondMoreIsDropped) {
    hostNewLobby();
    acceptAt(1000, 201);
    s.ConnectedAR[1] = true;
    periodAt(21000);
    EXPECT_EQ(slotOf(201), 1);
    // Only the clock moves here. The last broadcast stays at the previous period, 1 ms ago, so the
    // overdue peer survives until a period comes round.
    clock.setRunMs(21001);
    scr_NetworkStep(g);  // not a heartbeat period: nothing is swept
    EXPECT_EQ(slotOf(201), 1);
    periodAt(21001);
    EXPECT_EQ(slotOf(201), -1);
    EXPECT_TRUE(net.closed.count(201));
}

// Four peers of the same age differ only in why they may stay. The plain unregistered one gets
// 20000 ms from its accept, the one with a pending seat proof gets 65000 ms, and the registered
// and campaign-bound ones outlast both limits.
TEST_F(Step, AConnectionThatNeverRegistersIsDroppedEvenWhileItKeepsTalking) {
    hostNewLobby();
    s.LoadedCampaign = true;  // nothing closes up, so each peer keeps its slot
    s.RosterPlayerCount = 1;
    acceptAt(1000, 201);  // never registers
    acceptAt(1000, 202);  // registers
    acceptAt(1000, 203);  // has a seat proof pending
    acceptAt(1000, 204);  // bound to another stored campaign
    s.ConnectedAR[2] = true;
    s.PeerCampaignHighAR[4] = 777;
    s.PrivateSeatRequests.emplace_back();
    s.PrivateSeatRequests.back().socket = 203;
    // The request's own expiry lies far past the last time used, so it cannot be what ends this
    // peer's stay.
    s.PrivateSeatRequests.back().expires_ms = 1000000;
    // Stamps every peer as heard from at the current clock, which rules out the silence sweep as
    // the cause of a drop. Call it after moving the clock, or the stamps are stale.
    auto talk = [&] {
        for (int p = 1; p <= 4; ++p) s.LastPeerSeenAR[size_t(p)] = clock.runMs();
    };
    clock.setRunMs(21000);
    talk();
    periodAt(21000);
    EXPECT_EQ(slotOf(201), 1);
    clock.setRunMs(21001);
    talk();
    periodAt(21001);
    EXPECT_EQ(slotOf(201), -1);
    EXPECT_EQ(slotOf(202), 2);
    EXPECT_EQ(slotOf(203), 3);
    EXPECT_EQ(slotOf(204), 4);
    // 66000 less the accept at 1000 is exactly 65000 ms, the last moment a pending proof still
    // protects its peer. One millisecond later it goes.
    clock.setRunMs(66000);
    talk();
    periodAt(66000);
    EXPECT_EQ(slotOf(203), 3);
    clock.setRunMs(66001);
    talk();
    periodAt(66001);
    EXPECT_EQ(slotOf(203), -1);
    EXPECT_EQ(slotOf(202), 2);
    EXPECT_EQ(slotOf(204), 4);
}

// All three peers are 21000 ms old and freshly heard from at the first period, so their
// verification state alone decides who stays.
TEST_F(Step, ADirectoryPeerMustBeVerifiedInTimeAndAPrivateOneByItsDeadline) {
    hostNewLobby();
    s.DirectoryHostActive = true;
    acceptAt(1000, 300);
    acceptAt(1000, 301);
    acceptAt(1000, 302);
    s.PeerAuthStateAR[0] = 4;  // verified
    s.PeerAuthStateAR[1] = 3;  // its redeem is under way
    s.PeerAuthStateAR[2] = 0;
    for (int p = 0; p < 3; ++p) s.LastPeerSeenAR[size_t(p)] = 22000;
    periodAt(22000);
    EXPECT_EQ(slotOf(300), 0);
    EXPECT_EQ(slotOf(301), 1);
    EXPECT_EQ(slotOf(302), -1);

    s.PrivateDirectoryHostActive = true;
    s.PeerAuthStateAR[1] = 5;
    // This deadline is an absolute time and is already over when reached: the peer stays at 29999
    // and goes at 30000. The 20 second limits differ, since their exact value still passes.
    s.PeerAuthDeadlineMSAR[1] = 30000;
    s.LastPeerSeenAR[1] = 30000;
    s.LastPeerSeenAR[0] = 30000;
    periodAt(29999);
    EXPECT_EQ(slotOf(301), 1);
    s.LastPeerSeenAR[1] = 30000;
    periodAt(30000);
    EXPECT_EQ(slotOf(301), -1);
    EXPECT_EQ(slotOf(300), 0);
}

// The inbox time and the broadcast time serve as witnesses. Both stay put in the frame that takes
// the request, and both move to 6000 in the next one, when the queue is empty.
TEST_F(Step, ATakenDeferredRequestIsTheOnlyDirectoryDutyOfItsFrame) {
    hostNewLobby();
    s.DirectoryHostActive = true;
    // A queued request whose connection has gone: taking it means dropping it.
    auto stale = std::make_unique<DirectoryDeferredRequest>();
    stale->peer = 7;
    // No accepted connection has this socket number, which is what makes the request stale.
    stale->socket = 999;
    g.global.DirectoryDeferred.push_back(std::move(stale));
    s.LastInboxProcess = 0;
    periodAt(5000);
    EXPECT_EQ(directoryDeferredCount(g), 0);
    EXPECT_EQ(s.LastInboxProcess, 0);
    EXPECT_EQ(s.LastBroadcast, 3000);  // the heartbeat period waited too

    periodAt(6000);
    EXPECT_EQ(s.LastInboxProcess, 6000);
    EXPECT_EQ(s.LastBroadcast, 6000);
}

// The storage check does not wait for a heartbeat period: a bare step is enough to leave hosting,
// close the listener and report the reason in both the log and the status line.
TEST_F(Step, ADirectoryHostWithoutStorageStops) {
    hostNewLobby();
    s.DirectoryHostActive = true;
    s.SaveReady = false;
    scr_NetworkStep(g);
    EXPECT_EQ(s.NetworkMode, 0);
    EXPECT_FALSE(s.DirectoryHostActive);
    EXPECT_TRUE(net.closed.count(kListener));
    EXPECT_TRUE(ng->platform.log_.contains("Directory host stopped: storage unavailable."));
    EXPECT_EQ(g.ClientController.OrderStatus,
              "Server storage is unavailable; directory host stopped.");
}

// Both peers are registered and only 1900 ms old, so neither sweep applies. The one difference is
// the unfinished item in the second peer's queue, and skipping that peer keeps snapshots from
// piling up behind it.
TEST_F(Step, ThePeriodicResendPassesOverAPeerWhoseQueueIsNotEmpty) {
    hostNewLobby();
    acceptAt(100, 201);
    acceptAt(100, 202);
    s.ConnectedAR[1] = s.ConnectedAR[2] = true;
    NetworkTransportRecord& slow = scr_NetworkTransportPeer(g, 202);
    slow.capable = true;
    NetworkTransportItem waiting;
    waiting.packet.assign(20000, 0);
    waiting.size = 20000;
    waiting.awaiting = true;  // its chunk is on the way, so the pump leaves it
    // Equal to the time of the step below, so the item has been waiting for zero milliseconds when
    // the step looks at it.
    waiting.seen = 2000;
    slow.tx.push_back(waiting);
    periodAt(2000);
    EXPECT_EQ(sentTo(201, kMessageSnapshot), 1u);
    EXPECT_EQ(sentTo(202, kMessageSnapshot), 0u);
    EXPECT_EQ(slow.tx.size(), 1u);
}

// Builds its hosts inside the tests rather than inheriting one, because the environment has to be
// filled in before the application is created.
struct Unattended : ::testing::Test {
    struct Case {
        std::vector<std::pair<const char*, const char*>> env;
        std::string command;  // the session command run, or empty
        // Whether the log must complain about the galaxy name. This is separate from an empty
        // command: the switch value "true" starts nothing and logs nothing.
        bool invalidName;
    };
};

TEST_F(Unattended, TheHostSwitchesChooseWhatStartsOnTheFirstStep) {
    // The table fixes the precedence. The directory switch wins over the private one, the private
    // switch works without the dedicated one, and the directory switch alone starts nothing. Only
    // "1" turns the dedicated switch on, and a name of blanks counts as no name.
    const Case cases[] = {
        {{{"QUORVANE_DEDICATED_HOST", "1"}, {"QUORVANE_DIRECTORY_HOST", "1"}},
         "StartDirectoryHost",
         false},
        {{{"QUORVANE_DEDICATED_HOST", "1"}, {"QUORVANE_PRIVATE_DIRECTORY_HOST", "1"}},
         "StartPrivateDirectory",
         false},
        {{{"QUORVANE_PRIVATE_DIRECTORY_HOST", "1"}}, "StartPrivateDirectory", false},
        {{{"QUORVANE_PRIVATE_DIRECTORY_HOST", "1"}, {"QUORVANE_DIRECTORY_HOST", "1"}},
         "StartDirectoryHost",
         false},
        {{{"QUORVANE_DEDICATED_HOST", "1"}, {"QUORVANE_GALAXY_NAME", "Andromeda"}},
         "CompleteGalaxyName",
         false},
        {{{"QUORVANE_DEDICATED_HOST", "1"}}, "", true},
        {{{"QUORVANE_DEDICATED_HOST", "1"}, {"QUORVANE_GALAXY_NAME", "   "}}, "", true},
        {{{"QUORVANE_DEDICATED_HOST", "true"}, {"QUORVANE_GALAXY_NAME", "Andromeda"}}, "", false},
        {{{"QUORVANE_DIRECTORY_HOST", "1"}}, "", false},
    };
    for (const Case& c : cases) {
        NetworkHost h(false);
        for (auto [name, value] : c.env) h.ng->platform.env_.set(name, value);
        scr_ApplicationCreate(h.g);  // the switches are read at start-up
        scr_NetworkStep(h.g);
        scr_NetworkStep(h.g);
        const std::string label = c.command.empty() ? "nothing" : c.command;
        // The command ran for real. This socket layer refuses every listener, so each start
        // says so on the status line and stays in the menus.
        EXPECT_EQ(h.s.NetworkMode, 0) << label;
        EXPECT_EQ(h.g.global.StartupPresentationPhase, 0) << label;
        // Compares two booleans, so it checks both directions: the refusal text must appear when a
        // command ran and must be absent when none did.
        EXPECT_EQ(h.g.ClientController.OrderStatus ==
                      "Could not open TCP port 6510 on this PC. Close other Quorvane copies, then "
                      "retry.",
                  !c.command.empty())
            << label;
        EXPECT_EQ(
            h.ng->platform.log_.contains("Dedicated host requires a valid QUORVANE_GALAXY_NAME."),
            c.invalidName)
            << label;
        // The refusal text is shared by all the commands, so the stored name and host mode are
        // what identify this start.
        if (c.command == "CompleteGalaxyName") {
            EXPECT_EQ(h.s.GalaxyName, "Andromeda");
            EXPECT_EQ(h.s.HostModeChoice, 2);
        }
    }
}

// The dedicated switch is set without a name, which would log a complaint if the start were
// attempted. Its absence shows the start was dropped, not tried and refused.
TEST_F(Unattended, AnAlreadyOpenSessionDropsThePendingStart) {
    NetworkHost h(false);
    h.ng->platform.env_.set("QUORVANE_DEDICATED_HOST", "1");
    scr_ApplicationCreate(h.g);
    h.s.NetworkMode = 2;
    scr_NetworkStep(h.g);
    EXPECT_FALSE(h.s.DedicatedStartupPending);
    EXPECT_FALSE(h.ng->platform.log_.contains("QUORVANE_GALAXY_NAME"));
}

// The sent counts are cumulative over both periods: the heartbeat goes from 1 to 2, while the
// capability offer and the profile stay at 1.
TEST_F(Step, AConnectedClientOffersTheTransportAndItsProfileOnceAndBeatsEveryPeriod) {
    clientConnected();
    s.ConnectionProgressSeen = 2000;
    periodAt(2000);
    EXPECT_EQ(sentTo(kHostSocket, kMessageTransportCapability), 1u);
    EXPECT_EQ(sentTo(kHostSocket, kMessageHeartbeat), 1u);
    EXPECT_EQ(sentTo(kHostSocket, kMessageProfile), 1u);
    s.ConnectionProgressSeen = 4000;
    periodAt(4000);
    EXPECT_EQ(sentTo(kHostSocket, kMessageTransportCapability), 1u);
    EXPECT_EQ(sentTo(kHostSocket, kMessageHeartbeat), 2u);
    EXPECT_EQ(sentTo(kHostSocket, kMessageProfile), 1u);
}

// Exactly 12000 ms without progress is tolerated and 12001 is not. This client has a confirmed
// registration and a campaign, so it ends in mode 4 with its draft kept, and its transport record
// and socket are both released.
TEST_F(Step, AClientGivesUpOnASilentHostAfterTheHandshakeTimeout) {
    clientConnected();
    s.ClientRegistrationConfirmed = true;
    g.ClientController.CampaignIDHigh = 20000;
    g.ClientController.LocalPlayerID = 2;
    g.ClientController.TurnNumber = 4;
    s.ConnectionProgressSeen = 0;
    periodAt(12000);
    EXPECT_EQ(s.NetworkMode, 2);
    periodAt(12001);
    EXPECT_EQ(s.NetworkMode, 4);
    EXPECT_EQ(g.ClientController.OrderStatus,
              "Host synchronization timed out. Your offline draft is safe; reconnect when ready.");
    EXPECT_EQ(networkTransportFind(g, kHostSocket), nullptr);
    EXPECT_TRUE(net.closed.count(kHostSocket));
}

// At 14000 the client is already past the 12000 ms patience, and only the approval time holds it
// in mode 2. That extension ends on reaching 20000. With no campaign to fall back on, the client
// returns to mode 0 and offers a retry.
TEST_F(Step, AClientThatNeverConnectedNamesTheHostItTried) {
    s.NetworkMode = 2;
    s.HostAddress = "10.1.2.3";
    s.HostPort = 6600;
    s.ConnectionProgressSeen = 0;
    s.PrivateSeatApprovalUntil = 20000;  // the host asked it to wait for an approval
    periodAt(14000);
    EXPECT_EQ(s.NetworkMode, 2);
    periodAt(20000);
    EXPECT_EQ(s.NetworkMode, 0);
    EXPECT_TRUE(s.ConnectionRetryAvailable);
    EXPECT_EQ(g.ClientController.OrderStatus,
              "Could not connect to 10.1.2.3:6600. The server may be busy or unavailable. Check "
              "your connection and the server address, then retry.");
}

}  // namespace
