// Connections coming and going: the slot each new connection gets, a new lobby closing up
// behind a leaver, a loaded campaign's temporary slots, directory slots, a client that loses
// its host, and closing the whole network.
#include "host/network_lifecycle.h"

#include <gtest/gtest.h>

#include <string>

#include "net/network_transport.h"
#include "network_host.h"
#include "text/text.h"

namespace {

struct Lifecycle : ::testing::Test, NetworkHost {};

TEST_F(Lifecycle, ANewLobbySeatsRemotePlayersUpToItsCapacity) {
    hostNewLobby();
    for (int i = 0; i < 13; ++i) accept(200 + i);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(slotOf(200 + i), i + 1);
    EXPECT_EQ(slotOf(212), -1);
    EXPECT_TRUE(net.closed.count(212));
    EXPECT_EQ(s.NextPlayerID, 14);
    EXPECT_TRUE(net.sent.empty());

    // A host without a seat seats thirteen, from slot 0.
    NetworkHost other;
    other.hostNewLobby();
    other.s.HostParticipates = false;
    other.s.NextPlayerID = 1;
    for (int i = 0; i < 14; ++i) other.accept(300 + i);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(other.slotOf(300 + i), i);
    EXPECT_TRUE(other.net.closed.count(313));
}

TEST_F(Lifecycle, ALeaverIsClosedUpBehindWithTheColoursStayingOnTheirSlots) {
    hostNewLobby();
    const char* names[] = {"", "Ann", "Bob", "Cid"};
    for (int slot = 1; slot <= 3; ++slot) {
        accept(200 + slot);
        const size_t i = size_t(slot);
        s.PlayerNameAR[i] = names[slot];
        s.LobbyRaceIDAR[i] = 10 + slot;
        s.LobbyReadyAR[i] = slot == 3;
        s.PlayerIdentityKindAR[i] = 1;
        s.PlayerIdentityHighAR[i] = 500 + uint32_t(slot);
        s.PlayerPaletteAR[i] = 40 + slot;
        s.PlayerTrimAR[i] = slot;
    }
    ASSERT_EQ(s.NextPlayerID, 5);
    lose(202);
    EXPECT_TRUE(net.closed.count(202));
    EXPECT_EQ(s.PeerSocketAR[2], 203);
    EXPECT_EQ(s.PlayerNameAR[2], "Cid");
    EXPECT_EQ(s.LobbyRaceIDAR[2], 13);
    EXPECT_TRUE(s.LobbyReadyAR[2]);
    EXPECT_EQ(s.PlayerIdentityHighAR[2], 503u);
    EXPECT_EQ(s.PlayerPaletteAR[2], 42);  // slot 2's colours, not Cid's old ones
    EXPECT_EQ(s.PlayerTrimAR[2], 2);
    EXPECT_EQ(s.PeerSocketAR[3], -1);
    EXPECT_TRUE(s.PlayerNameAR[3].empty());
    EXPECT_FALSE(s.LobbyReadyAR[3]);
    EXPECT_EQ(s.PlayerPaletteAR[3], 43);
    EXPECT_EQ(s.NextPlayerID, 4);
    EXPECT_EQ(s.PlayerNameAR[1], "Ann");

    // The last player leaving clears only its own slot; the host's seat keeps the floor at 2.
    lose(203);
    lose(201);
    EXPECT_EQ(s.NextPlayerID, 2);
    EXPECT_TRUE(s.PlayerNameAR[1].empty());
    accept(204);
    EXPECT_EQ(slotOf(204), 1);
}

TEST_F(Lifecycle, ALoadedCampaignHandsOutTemporarySlotsPastItsRoster) {
    hostNewLobby();
    s.LoadedCampaign = true;
    s.RosterPlayerCount = 6;
    for (int slot = 0; slot < 6; ++slot)
        s.PlayerNameAR[size_t(slot)] = "Seat" + std::to_string(slot);
    accept(206);
    accept(207);
    EXPECT_EQ(slotOf(206), 6);
    EXPECT_EQ(slotOf(207), 7);
    s.PlayerNameAR[6] = "Visitor";
    s.PlayerIdentityKindAR[6] = 1;
    lose(206);
    EXPECT_TRUE(s.PlayerNameAR[6].empty());
    EXPECT_EQ(s.PlayerIdentityKindAR[6], 0);
    EXPECT_EQ(slotOf(207), 7);  // nothing closes up in a loaded campaign

    // A roster seat that drops keeps its player for its return.
    s.PeerSocketAR[2] = 202;
    s.PlayerIdentityKindAR[2] = 1;
    s.ConnectedAR[2] = true;
    lose(202);
    EXPECT_EQ(s.PlayerNameAR[2], "Seat2");
    EXPECT_EQ(s.PlayerIdentityKindAR[2], 1);
    EXPECT_FALSE(s.ConnectedAR[2]);
}

TEST_F(Lifecycle, ARunningGameWithoutACampaignIdRefusesEveryConnection) {
    hostNewLobby();
    s.SessionPhase = 1;
    s.CampaignIDHigh = 0;
    accept(220);
    EXPECT_EQ(slotOf(220), -1);
    EXPECT_TRUE(net.closed.count(220));
    // With an id, a free slot past the roster is taken; slot 0 never is.
    s.CampaignIDHigh = 20000;
    s.RosterPlayerCount = 0;
    accept(221);
    EXPECT_EQ(slotOf(221), 1);
}

// With every slot held, a newcomer takes the slot of the connection that has waited longest
// without being verified (end to end, with verified players, in the accounts e2e tests).
TEST_F(Lifecycle, AFullDirectoryGivesANewcomerTheOldestUnverifiedSlot) {
    hostNewLobby();
    s.DirectoryHostActive = true;
    for (int i = 0; i < 225; ++i) {
        accept(1000 + i);
        clock.advanceMs(10);
    }
    // Each accepted peer's verification began (its challenge is being created).
    EXPECT_EQ(std::count(s.PeerAuthStateAR.begin(), s.PeerAuthStateAR.end(), 1), 225);
    EXPECT_EQ(slotOf(1000), 0);
    EXPECT_EQ(slotOf(1224), 224);
    // A slot let go and taken again holds the newest connection, so it goes last.
    lose(1000);
    accept(3000);
    ASSERT_EQ(slotOf(3000), 0);
    clock.advanceMs(10);
    accept(1225);
    EXPECT_EQ(slotOf(1225), 1) << "in the place of the oldest";
    EXPECT_TRUE(net.closed.count(1001));
    accept(1226);
    EXPECT_EQ(slotOf(1226), 2);
    EXPECT_TRUE(net.closed.count(1002));
    EXPECT_FALSE(net.closed.count(1003));
    EXPECT_EQ(slotOf(3000), 0);
    EXPECT_EQ(s.PeerLobbyAR[5], -1);

    // A freed slot is reused; verification that cannot start lets the slot go at once.
    lose(1003);
    s.SharedAuthRequestStateAR.assign(s.SharedAuthRequestStateAR.size(), 1);  // no free slot
    accept(2000);
    EXPECT_EQ(slotOf(2000), -1);
    EXPECT_TRUE(net.closed.count(2000));
    EXPECT_EQ(s.PeerSocketAR[3], -1);
}

TEST_F(Lifecycle, ADisconnectionLetsGoEverySlotOfItsSocketAndTheRecord) {
    hostNewLobby();
    accept(201);
    accept(202);
    s.ConnectedAR[1] = s.ConnectedAR[2] = true;
    scr_NetworkTransportPeer(g, 202);
    lose(202);
    EXPECT_EQ(networkTransportFind(g, 202), nullptr);
    EXPECT_EQ(slotOf(202), -1);
    EXPECT_EQ(s.PeerSocketAR[1], 201);
    // The player who stays is sent a fresh snapshot.
    EXPECT_EQ(sentTo(201, kMessageSnapshot), 1u);
}

TEST_F(Lifecycle, AClientThatLosesItsHostKeepsAHeldCampaignOffline) {
    clientConnected();
    s.ClientRegistrationConfirmed = true;
    s.ProfileSent = true;
    g.ClientController.CampaignIDHigh = 20000;
    g.ClientController.LocalPlayerID = 2;
    g.ClientController.TurnNumber = 3;
    scr_NetworkTransportPeer(g, kHostSocket);
    lose(kHostSocket);
    EXPECT_EQ(s.NetworkMode, 4);
    EXPECT_EQ(g.ClientController.SessionPhase, 1);
    EXPECT_EQ(g.ClientController.OrderStatus,
              "Offline draft mode. Submit reconnects and uploads when ready.");
    EXPECT_EQ(s.ClientSocket, -1);
    EXPECT_FALSE(s.ClientConnectionReady);
    EXPECT_FALSE(s.ProfileSent);
    EXPECT_EQ(networkTransportFind(g, kHostSocket), nullptr);
}

TEST_F(Lifecycle, AClientWithoutACampaignReturnsToTheMenusWithTheRetryOffered) {
    clientConnected();
    lose(99);  // another socket's event is not this client's
    EXPECT_EQ(s.NetworkMode, 2);
    lose(kHostSocket);
    EXPECT_EQ(s.NetworkMode, 0);
    EXPECT_TRUE(s.ConnectionRetryAvailable);
    EXPECT_TRUE(s.JoinModeSelectOpen);
    EXPECT_EQ(g.ClientController.OrderStatus,
              "Disconnected before joining a campaign. Try joining again.");

    // A directory client goes back to its destination screen instead.
    clientConnected();
    s.DirectoryClientActive = true;
    s.DirectoryClientPurpose = 2;
    lose(kHostSocket);
    EXPECT_FALSE(s.JoinModeSelectOpen);
    EXPECT_TRUE(s.DirectoryDestinationOpen);
    EXPECT_FALSE(s.DirectoryClientActive);
}

TEST_F(Lifecycle, ALostConnectionWithAPairingCodeWaitingEndsThePairing) {
    clientConnected();
    s.PrivatePairCode = "0123456789abcdef01234567";
    g.ClientController.CampaignIDHigh = 20000;  // even a held campaign does not go offline
    g.ClientController.LocalPlayerID = 2;
    g.ClientController.TurnNumber = 3;
    lose(kHostSocket);
    EXPECT_EQ(s.NetworkMode, 0);
    EXPECT_TRUE(s.DirectoryDestinationOpen);
    EXPECT_FALSE(s.JoinModeSelectOpen);
    EXPECT_EQ(s.ClientSocket, -1);
    EXPECT_EQ(g.ClientController.OrderStatus,
              "Private device verification failed or was declined.");
    EXPECT_FALSE(ng->platform.log_.contains(s.PrivatePairCode));
}

TEST_F(Lifecycle, AConnectedClientSendsItsProfileUnlessItMustBeVerifiedFirst) {
    g.ClientController.LocalPlayerName = "Ann";
    s.NetworkMode = 2;
    s.ClientSocket = kHostSocket;
    clock.setRunMs(777);
    event(SocketEventKind::Connect, kHostSocket, kHostSocket);
    EXPECT_TRUE(s.ClientConnectionReady);
    EXPECT_EQ(s.ConnectionProgressSeen, 777);
    EXPECT_TRUE(s.ProfileSent);

    s.ProfileSent = false;
    s.ClientKeswynAuthentication = true;
    event(SocketEventKind::Connect, kHostSocket, kHostSocket);
    EXPECT_FALSE(s.ProfileSent);
}

TEST_F(Lifecycle, ClosingClosesEverySocketAndLeavesTheModeToTheCaller) {
    hostNewLobby();
    accept(201);
    accept(202);
    s.ClientSocket = 55;
    scr_NetworkTransportPeer(g, 201);
    s.SharedAuthToken = "kept";
    scr_NetworkClose(g, true);
    EXPECT_EQ(s.SharedAuthToken, "kept");
    EXPECT_EQ(net.closed, (std::set<int>{kListener, 55, 201, 202}));
    EXPECT_EQ(s.ServerSocket, -1);
    EXPECT_EQ(s.ClientSocket, -1);
    EXPECT_EQ(slotOf(201), -1);
    EXPECT_TRUE(g.global.NetworkTransportPeers.records.empty());
    EXPECT_EQ(s.NetworkMode, 1);
    scr_NetworkClose(g);
    EXPECT_EQ(s.SharedAuthToken, "");

    // A private directory gives back the save root it replaced.
    s.PrivateDirectoryHostActive = true;
    s.PrivateDirectorySavedRoot = "/saved/root";
    s.SaveRoot = "/private/root";
    scr_NetworkClose(g);
    EXPECT_EQ(s.SaveRoot, "/saved/root");
    EXPECT_FALSE(s.PrivateDirectoryHostActive);
}

}  // namespace
