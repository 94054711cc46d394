// Peer verification without the network: the challenge messages, the client's receiving
// rules through the dispatcher, the relay rule, and the host's keys and deadlines.
#include <gtest/gtest.h>

#include "accounts/account_commands.h"
#include "accounts/peer_verification.h"
#include "accounts/shared_auth_answers.h"
#include "accounts/shared_auth_slots.h"
#include "accounts_fixture.h"
#include "net/account_challenge_message.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"

namespace {

std::vector<uint8_t> bytes(const ByteBuffer& b) {
    std::vector<uint8_t> v(b.size());
    ByteReader r = b.reader();
    (void)r.readBytes(v.data(), v.size());
    return v;
}

TEST(PeerVerification, ChallengeMessages) {
    AccountsGame t;
    auto m = scr_SharedAuthChallengePacket(t.g, 18, "abc");
    ASSERT_TRUE(m);
    const std::vector<uint8_t> abc = bytes(*m);
    EXPECT_EQ(abc.size(), 19u);
    EXPECT_EQ(readU32LE(abc.data() + 8), 18u);
    EXPECT_EQ(readU32LE(abc.data() + 12), 3u);
    EXPECT_EQ(std::string(abc.begin() + 16, abc.end()), "abc");
    EXPECT_EQ(scr_SharedAuthReadChallengePacket(abc.data(), abc.size()), "abc");

    auto longest = scr_SharedAuthChallengePacket(t.g, 19, std::string(128, '~'));
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->size(), 144u);
    EXPECT_FALSE(scr_SharedAuthChallengePacket(t.g, 19, std::string(129, 'a')));
    EXPECT_FALSE(scr_SharedAuthChallengePacket(t.g, 18, "a b"));
    EXPECT_FALSE(scr_SharedAuthChallengePacket(t.g, 18, ""));
    EXPECT_FALSE(scr_SharedAuthChallengePacket(t.g, 20, "abc"));

    // Malformed: a length that disagrees with the size, a blank, 145 bytes.
    std::vector<uint8_t> shortLength = abc;
    shortLength[12] = 2;
    std::vector<uint8_t> blank = abc;
    blank[17] = ' ';
    std::vector<uint8_t> tooLong = bytes(*longest);
    tooLong.push_back('~');
    for (const auto& bad : {shortLength, blank, tooLong})
        EXPECT_EQ(scr_SharedAuthReadChallengePacket(bad.data(), bad.size()), "");
}

// A client Game that the dispatcher treats as connected to its host on a made-up socket.
struct ClientSide : AccountsGame {
    ClientSide() {
        for (NetworkHandlerRow& row : accountClientHandlers())
            networkHandlerRegister(g, row.role, row.type, row.handler);
        a.NetworkMode = 2;
        a.ClientSocket = 77;
        a.ClientConnectionReady = true;
        a.ClientKeswynAuthentication = true;
        a.SharedAuthToken = "tok";
        a.SharedAuthTokenExpiresMS = 1 << 30;
        a.HostAddress = "play.keswyn.games";
    }
    void receive(const std::vector<uint8_t>& m) {
        scr_NetworkPacketEvent(g, 77, m.data(), m.size());
    }
    std::vector<uint8_t> offer(const std::string& id) {
        return bytes(*scr_SharedAuthChallengePacket(g, 18, id));
    }
    std::vector<uint8_t> verified(uint32_t accepted, size_t extra = 0) {
        ByteBuffer b = scr_NetworkPacket(g, 20);
        b.writeU32(accepted);
        for (size_t i = 0; i < extra; ++i) b.writeU8(0);
        return bytes(b);
    }
};

TEST(PeerVerification, ClientReceivingRules) {
    ClientSide c;
    // A message 20 of 20 bytes is dropped by its size; one 18 with a blank fails the state.
    c.receive(c.verified(1, 4));
    EXPECT_EQ(c.a.ClientAuthState, 0);
    c.receive(c.offer("abc"));
    EXPECT_EQ(c.a.ClientAuthState, 1);
    EXPECT_EQ(c.a.ClientAuthChallengeID, "abc");
    ASSERT_EQ(c.p.scripted.requests.size(), 1u);
    EXPECT_EQ(c.p.scripted.requests[0].body, R"({"challenge_id":"abc"})");
    // A second offer while approving is ignored.
    c.receive(c.offer("xyz"));
    EXPECT_EQ(c.a.ClientAuthChallengeID, "abc");
    EXPECT_EQ(c.p.scripted.requests.size(), 1u);
    // Accepted while still approving: the client gives the attempt up.
    c.receive(c.verified(1));
    EXPECT_EQ(c.a.ClientAuthState, -1);
    EXPECT_EQ(c.g.ClientController.OrderStatus, "The host could not verify this account.");
    EXPECT_EQ(c.a.ClientSocket, -1);

    ClientSide blank;
    std::vector<uint8_t> m = blank.offer("abc");
    m[17] = ' ';
    blank.receive(m);
    EXPECT_EQ(blank.a.ClientAuthState, -1);
    EXPECT_TRUE(blank.p.scripted.requests.empty());

    // Without account verification on the connection, 18 and 20 change nothing.
    ClientSide plain;
    plain.a.ClientKeswynAuthentication = false;
    plain.receive(plain.offer("abc"));
    plain.receive(plain.verified(0));
    EXPECT_EQ(plain.a.ClientAuthState, 0);
    EXPECT_EQ(plain.a.ClientSocket, 77);
}

TEST(PeerVerification, ChallengesAreRelayedOnlyForTheMakersHosts) {
    struct Row {
        const char* host;
        bool local;
        bool relayed;
    } rows[] = {
        {"play.keswyn.games", false, true}, {"203.0.113.10", false, true},
        {"evil.example", false, false},     {"127.0.0.1", false, false},
        {"127.0.0.1", true, true},          {"localhost", true, true},
        {"192.168.1.5", true, false},
    };
    for (const Row& r : rows) {
        ClientSide c;
        c.a.HostAddress = r.host;
        c.a.SharedAuthUseLocalService = r.local;
        c.receive(c.offer("abc"));
        EXPECT_EQ(c.a.ClientAuthState, r.relayed ? 1 : -1) << r.host;
        EXPECT_EQ(c.p.scripted.requests.size(), r.relayed ? 1u : 0u) << r.host;
        if (!r.relayed) {
            EXPECT_EQ(c.g.ClientController.OrderStatus,
                      "Account verification refused: this host is not a Keswyn server.");
        }
    }
}

TEST(PeerVerification, KeysWrapAndBeginNeedsAHostedConnection) {
    AccountsGame t;
    EXPECT_FALSE(scr_SharedAuthPendingPeerBegin(t.g, 0)) << "not hosting";
    t.a.NetworkMode = 1;
    EXPECT_FALSE(scr_SharedAuthPendingPeerBegin(t.g, 0)) << "no connection in the slot";
    EXPECT_FALSE(scr_SharedAuthPendingPeerBegin(t.g, 225));
    t.a.PeerSocketAR[3] = 40;
    t.a.PeerAcceptedMSAR[3] = 0;
    t.a.NextPeerAuthKey = 2000000000;
    ASSERT_TRUE(scr_SharedAuthPendingPeerBegin(t.g, 3.6));
    EXPECT_EQ(t.a.PeerAuthKeyAR[3], 2000000000);
    EXPECT_EQ(t.a.NextPeerAuthKey, 1);
    EXPECT_EQ(t.a.PeerAuthStateAR[3], 1);
    EXPECT_EQ(t.a.PeerAuthDeadlineMSAR[3], 60000);
    EXPECT_EQ(t.a.SharedAuthRequestOwnerAR[0], 2000000000);

    // Clearing frees the peer's slots and fields.
    EXPECT_TRUE(scr_SharedAuthPendingPeerClear(t.g, 3));
    EXPECT_EQ(t.a.SharedAuthRequestStateAR[0], 0);
    EXPECT_EQ(t.a.PeerAuthKeyAR[3], 0);
    EXPECT_EQ(t.a.PeerAuthRequestIDAR[3], -1);
    EXPECT_FALSE(scr_SharedAuthPendingPeerClear(t.g, -1));

    // A create that cannot start fails the peer (the connection is dropped by its caller).
    t.a.SharedAuthRetryAfterMS = 1;
    EXPECT_FALSE(scr_SharedAuthPendingPeerBegin(t.g, 3));
    EXPECT_EQ(t.a.PeerAuthStateAR[3], -1);
}

TEST(PeerVerification, HostPassFailsAndDropsThroughItsSeam) {
    AccountsGame t;
    std::vector<int> dropped;
    t.a.AccountSeam.scr_NetworkDisconnect = [&](Game& g, int peer) {
        dropped.push_back(peer);
        scr_SharedAuthPendingPeerClear(g, peer);
        g.ServerController.PeerSocketAR[size_t(peer)] = -1;
    };
    t.a.NetworkMode = 1;
    t.a.DirectoryHostActive = true;
    t.p.clock_.setRunMs(1000);
    for (int p : {0, 1, 2}) {
        t.a.PeerSocketAR[size_t(p)] = 50 + p;
        t.a.PeerAcceptedMSAR[size_t(p)] = 1000;
        ASSERT_TRUE(scr_SharedAuthPendingPeerBegin(t.g, p));
    }
    // Peer 0's challenge comes back with a lifetime longer than the ceiling; peer 1's create
    // fails; peer 2 is still waiting.
    scr_SharedAuthHTTPEvent(t.g, [&] {
        HttpCompletion c;
        c.id = t.a.PeerAuthRequestIDAR[0];
        c.hasHttpStatus = true;
        c.httpStatus = 201;
        c.body = R"({"challenge_id":"c0","redeem_secret":"r0","expires_in_seconds":600})";
        return c;
    }());
    HttpCompletion fail;
    fail.id = t.a.PeerAuthRequestIDAR[1];
    fail.hasHttpStatus = true;
    fail.httpStatus = 503;
    scr_SharedAuthHTTPEvent(t.g, fail);
    scr_SharedAuthPendingPeerStep(t.g);
    // No socket stands behind 50: the offer cannot be sent and peer 0 fails too.
    EXPECT_EQ(dropped, (std::vector<int>{1, 0}));
    EXPECT_EQ(t.a.PeerAuthStateAR[2], 1);
    for (int s : {0, 1}) EXPECT_EQ(t.a.SharedAuthRequestStateAR[size_t(s)], 0);

    // Past the 60 s of the create, the waiting peer fails.
    t.p.clock_.setRunMs(61000);
    scr_SharedAuthPendingPeerStep(t.g);
    EXPECT_EQ(t.a.PeerAuthStateAR[2], 1) << "not strictly later yet";
    t.p.clock_.setRunMs(61001);
    scr_SharedAuthPendingPeerStep(t.g);
    EXPECT_EQ(dropped.back(), 2);
}

}  // namespace
