// The dispatcher's gates and the catalogue's size table, on a recording socket layer: which
// messages reach which role's handler, which are dropped, and the two gates that answer.
#include "net/network_dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_sockets.h"
#include "net/network_transport.h"
#include "net/packet_header.h"

namespace {

// The slot number and the two socket numbers all differ, so code that takes a slot for a socket,
// or one side's socket for the other's, does not pass by chance.
constexpr int kPeerSocket = 7;
constexpr int kPeer = 3;
constexpr int kHostSocket = 5;

// Builds a message by appending: words go in as little-endian u32, and text as its length in a u32
// followed by the characters, with no terminator. text("Bob") adds 7 bytes.
struct Built {
    std::vector<uint8_t> bytes;
    void u32(uint32_t v) {
        size_t at = bytes.size();
        bytes.resize(at + 4);
        writeU32LE(bytes.data() + at, v);
    }
    void text(const std::string& s) {
        u32(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void zeros(size_t n) { bytes.resize(bytes.size() + n, 0); }
};

// The header takes 12 bytes: the magic at 0, the build at 4 and the type at 8. The default build
// is the one a fresh controller accepts; tests of the build gate pass another.
Built header(uint32_t type, uint32_t build = 2000004) {
    Built b;
    packetHeaderWrite(b.bytes, build, type);
    return b;
}

// Resizing cuts as well as pads: a size of 11 loses the header's last byte, which the size gate
// test relies on. Whatever follows the header is zero.
std::vector<uint8_t> fixedSize(uint32_t type, size_t size) {
    Built b = header(type);
    b.bytes.resize(size, 0);
    return b.bytes;
}

// A lobby snapshot of `seats` seats, every name `nameLength` characters.
std::vector<uint8_t> lobbySnapshot(uint32_t seats, size_t nameLength) {
    // Seventeen words follow the header, and the seat count is the eighth, at byte 12 + 7 x 4 =
    // 40. The size comes to 84 + name + seats x (16 + name): for 2 seats and names of 3 that is 87
    // + 38 = 125.
    Built b = header(28);
    for (int field = 1; field <= 17; ++field) b.u32(field == 8 ? seats : 0);
    b.text(std::string(nameLength, 'G'));
    for (uint32_t s = 0; s < seats; ++s) {
        b.u32(1);
        b.u32(0);
        b.u32(0);
        b.text(std::string(nameLength, 'p'));
    }
    return b.bytes;
}

// A message of the exact size its catalogue row gives, its counts filled in.
std::vector<uint8_t> exactMessage(uint32_t type) {
    Built b = header(type);
    // Types whose size depends on a count or a text, listed ahead of the fixed groups, need those
    // fields filled in, since zeros would describe a shorter message. For a fixed size zeros will
    // do: 12 is a bare header, 16 a header and one word. A type without a case gives an empty
    // vector, which the size test turns into a failure.
    switch (type) {
        case 1:
            return fixedSize(1, 72);
        case 2:
        case 36:
            b.zeros(12);
            b.u32(1);
            b.zeros(92);
            return b.bytes;
        case 5:
            b.zeros(32);
            b.text("Bob");
            return b.bytes;
        case 18:
        case 19:
            b.text("ch-42");
            return b.bytes;
        case 22:
            b.u32(1);
            b.zeros(24);
            b.text("Abc");
            return b.bytes;
        // Here both lengths stand before both names, so text() does not fit: 12 + 4 + 4 + 3 + 3 =
        // 26 bytes.
        case 23:
            b.u32(3);
            b.u32(3);
            b.bytes.insert(b.bytes.end(), {'G', 'a', 'l', 'B', 'o', 'b'});
            return b.bytes;
        case 25:
        case 44:
            b.zeros(8);
            b.text("Bob");
            return b.bytes;
        case 28:
            return lobbySnapshot(2, 3);
        case 33:
            b.u32(1);
            b.zeros(28);
            b.text("Abc");
            return b.bytes;
        case 43:
            b.u32(1);
            b.zeros(8);
            b.text("Abc");
            return b.bytes;
        case 3:
        case 4:
        case 21:
        case 31:
        case 32:
        case 35:
        case 42:
        case 48:
            return fixedSize(type, 12);
        case 6:
        case 7:
        case 9:
        case 10:
        case 14:
        case 15:
        case 20:
        case 29:
        case 47:
        case 54:
            return fixedSize(type, 16);
        case 12:
        case 16:
        case 34:
            return fixedSize(type, 20);
        case 11:
        case 13:
        case 17:
        case 24:
        case 26:
        case 30:
        case 40:
            return fixedSize(type, 24);
        case 8:
        case 27:
        case 41:
            return fixedSize(type, 28);
        case 45:
        case 49:
        case 52:
            return fixedSize(type, 76);
        case 46:
        case 53:
            return fixedSize(type, 268);
        case 50:
            return fixedSize(type, 332);
        case 51:
            return fixedSize(type, 96);
        default:
            return {};
    }
}

// A game on the recording sockets whose handlers only note what reached them. The references are
// bound once to parts of *ng, so ng has to be declared first, and fresh() assigns a new controller
// into the same place instead of building a new game.
struct Dispatch : ::testing::Test {
    std::unique_ptr<NetGame> ng = std::make_unique<NetGame>();
    Game& g = ng->game;
    obj_ServerController& s = g.ServerController;
    RecordingSockets& net = ng->net();
    std::vector<std::pair<uint32_t, int>> handled;  // type, peer
    std::vector<uint32_t> deferred;
    bool busy = false;

    void SetUp() override { install(); }
    // Everything back to a fresh controller, the recording handlers and seams in place.
    void fresh() {
        // The handlers and seams live in the controller and go with it, hence the install at the
        // end. The closed set has to be emptied too, because the recording layer refuses to send
        // on a closed socket.
        g.ServerController = obj_ServerController{};
        scr_NetworkTransportReset(g);
        net.sent.clear();
        net.closed.clear();
        install();
    }
    // Registers the recorder for every type in every role, so whether a message ends up in handled
    // depends on the dispatcher's gates and not on which handlers exist.
    void install() {
        for (size_t r = 0; r < kNetworkRoleCount; ++r) {
            for (uint32_t t = 1; t <= kMessageTypeCount; ++t) {
                networkHandlerRegister(g, NetworkRole(r), t,
                                       [this](Game&, const NetworkMessage& m) {
                                           handled.emplace_back(m.type, m.peer);
                                       });
            }
        }
        s.NetworkSeamsSet.scr_ServerWorldBusy = [this](Game&) { return busy; };
        s.NetworkSeamsSet.scr_DirectoryDefer = [this](Game&, int, const uint8_t*, size_t,
                                                      uint32_t type) {
            deferred.push_back(type);
            return true;
        };
        networkDispatcherInstall(g);
    }

    void plainHost() {
        s.NetworkMode = 1;
        s.PeerSocketAR[kPeer] = kPeerSocket;
        s.ConnectedAR[kPeer] = true;
    }
    // State 4 with an account other than 0 makes a verified peer. Tests change one of the two to
    // get a peer that does not count as verified.
    void directory(bool isPrivate) {
        s.NetworkMode = 1;
        s.DirectoryHostActive = true;
        s.PrivateDirectoryHostActive = isPrivate;
        s.PeerSocketAR[kPeer] = kPeerSocket;
        s.PeerAuthStateAR[kPeer] = 4;
        s.PeerAuthAccountIDAR[kPeer] = 77;
    }
    void client() {
        s.NetworkMode = 2;
        s.ClientSocket = kHostSocket;
        s.ClientConnectionReady = true;
    }
    void setRole(NetworkRole role) {
        switch (role) {
            case NetworkRole::PlainHost:
                plainHost();
                break;
            case NetworkRole::PublicDirectory:
                directory(false);
                break;
            case NetworkRole::PrivateDirectory:
                directory(true);
                break;
            case NetworkRole::Client:
                client();
                break;
        }
    }
    void deliver(const std::vector<uint8_t>& m, int socket) {
        scr_NetworkPacketEvent(g, socket, m.data(), m.size());
    }
    // Queued counts as taken. Both records are cleared first, so afterwards they hold this
    // delivery alone and tests can read them; net.sent and net.closed keep adding up.
    bool takes(const std::vector<uint8_t>& m, int socket) {
        handled.clear();
        deferred.clear();
        deliver(m, socket);
        return !handled.empty() || !deferred.empty();
    }
};

// The role each type is tried in: clients for what a host sends, the host kinds that take it.
NetworkRole roleFor(uint32_t type) {
    switch (type) {
        case 3:
        case 21:
        case 23:
        case 25:
        case 27:
        case 32:
        case 34:
        case 42:
        case 44:
            return NetworkRole::PublicDirectory;
        case 19:
            return NetworkRole::PublicDirectory;
        case 53:
            return NetworkRole::PrivateDirectory;
        case 2:
        case 5:
        case 11:
        case 13:
        case 16:
        case 17:
        case 40:
        case 46:
        case 48:
        case 50:
            return NetworkRole::PlainHost;
        default:
            return NetworkRole::Client;
    }
}

TEST_F(Dispatch, EveryTypeTakesItsExactSizeAndDropsOneByteMoreOrLess) {
    for (uint32_t type = 1; type <= kMessageTypeCount; ++type) {
        if (type >= 37 && type <= 39) continue;  // the transport's own: see below
        if (type == 19) continue;                // read by the challenge approval: see below
        SCOPED_TRACE("type " + std::to_string(type));
        fresh();
        const NetworkRole role = roleFor(type);
        setRole(role);
        const int socket = role == NetworkRole::Client ? kHostSocket : kPeerSocket;
        std::vector<uint8_t> exact = exactMessage(type);
        ASSERT_FALSE(exact.empty());
        EXPECT_TRUE(takes(exact, socket));
        std::vector<uint8_t> more = exact;
        more.push_back(0);
        std::vector<uint8_t> less(exact.begin(), exact.end() - 1);
        // The snapshot reader recomputes a snapshot's size; a host refuses bad orders itself;
        // a heartbeat outside a directory host may be any size.
        const bool receiverDecides = type == 1 || type == 2;
        // Of the two, only type 2 also passes when a byte short: type 1 is tried at 72 bytes, and
        // 71 is too few.
        EXPECT_EQ(takes(more, socket), receiverDecides);
        EXPECT_EQ(takes(less, socket), type == 2);
    }
}

TEST_F(Dispatch, TheTransportJudgesItsOwnSizesAndAbortsOnAWrongOne) {
    plainHost();
    std::vector<uint8_t> offer = fixedSize(37, 16);
    writeU32LE(offer.data() + 12, 1);
    deliver(offer, kPeerSocket);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].type(), 37u);
    EXPECT_TRUE(networkTransportFind(g, kPeerSocket)->capable);
    // A well-formed chunk of 29 bytes: the second word is the size of the whole message and the
    // fourth the number of bytes carried here.
    Built proper = header(38);
    for (uint32_t v : {1u, 100u, 0u, 1u}) proper.u32(v);
    proper.zeros(1);
    const std::vector<uint8_t> chunk = proper.bytes;
    for (uint32_t type = 37; type <= 39; ++type) {
        for (int delta : {-1, 1}) {
            SCOPED_TRACE("type " + std::to_string(type) + " delta " + std::to_string(delta));
            // An abort leaves the socket in the closed set and ends the peer's transport state, so
            // both are put back before the next try; otherwise the first close would satisfy the
            // later expectations.
            net.closed.clear();
            scr_NetworkTransportPeer(g, kPeerSocket).capable = true;
            std::vector<uint8_t> m = type == 37 ? offer : type == 38 ? chunk : fixedSize(39, 20);
            m.resize(size_t(int(m.size()) + delta), 0);
            deliver(m, kPeerSocket);
            EXPECT_TRUE(net.closed.count(kPeerSocket));
        }
    }
}

TEST_F(Dispatch, TheLobbySnapshotIsTakenUpToItsLargestRealSize) {
    client();
    // 113 seats of a 15 x 15 galaxy, every name 24 characters: 4,628 bytes.
    std::vector<uint8_t> full = lobbySnapshot(113, 24);
    ASSERT_EQ(full.size(), kLobbySnapshotCap);
    EXPECT_TRUE(takes(full, kHostSocket));
    // One seat more adds 40 bytes, for 4,668 in all, which is above the cap.
    EXPECT_FALSE(takes(lobbySnapshot(114, 24), kHostSocket));
    // A roster count that the rows do not bear out.
    std::vector<uint8_t> lying = lobbySnapshot(3, 5);
    // Byte 40 holds the seat count. With 4 claimed and 3 rows present, the size worked out from
    // the contents no longer matches.
    writeU32LE(lying.data() + 40, 4);
    EXPECT_FALSE(takes(lying, kHostSocket));
}

TEST_F(Dispatch, SizeMagicAndBufferGatesDropWithoutAnAnswer) {
    client();
    EXPECT_FALSE(takes(fixedSize(4, 11), kHostSocket));
    std::vector<uint8_t> badMagic = fixedSize(4, 12);
    badMagic[0] ^= 1;
    EXPECT_FALSE(takes(badMagic, kHostSocket));
    // Type 1 may be longer than 72 bytes, so the claimed length is the only thing wrong here. The
    // vector goes in whole, which lets the receiver compare its 100 bytes with the 101 claimed;
    // deliver passes a bare pointer and could not show this.
    std::vector<uint8_t> snapshot = fixedSize(1, 100);
    handled.clear();
    scr_NetworkPacketEvent(g, kHostSocket, snapshot, 101);  // claims more than it holds
    EXPECT_TRUE(handled.empty());
    EXPECT_FALSE(takes(fixedSize(1, kMaxMessageSize + 1), kHostSocket));
    EXPECT_TRUE(takes(fixedSize(1, kMaxMessageSize), kHostSocket));
    EXPECT_TRUE(net.sent.empty());
    EXPECT_TRUE(net.closed.empty());
}

TEST_F(Dispatch, AHostDropsAPeerThatSendsMoreThanAClientEverSends) {
    plainHost();
    // A second peer for the chunk case, since the first one's socket is closed by then.
    s.PeerSocketAR[kPeer + 1] = kPeerSocket + 1;
    s.ConnectedAR[kPeer + 1] = true;
    // A host passes type 2 on at other sizes too, so the cap alone decides between these two
    // calls.
    EXPECT_TRUE(takes(fixedSize(2, kHostIncomingMessageCap), kPeerSocket));
    EXPECT_FALSE(takes(fixedSize(2, kHostIncomingMessageCap + 1), kPeerSocket));
    EXPECT_EQ(net.closed, std::set<int>{kPeerSocket});

    // A chunk that claims a whole message above that cap goes before room is made for it.
    scr_NetworkTransportPeer(g, kPeerSocket + 1).capable = true;
    Built chunk = header(38);
    chunk.u32(1);
    chunk.u32(uint32_t(kHostIncomingMessageCap + 1));
    chunk.u32(0);
    chunk.u32(1);
    chunk.zeros(1);
    deliver(chunk.bytes, kPeerSocket + 1);
    EXPECT_TRUE(net.closed.count(kPeerSocket + 1));
    EXPECT_EQ(networkTransportFind(g, kPeerSocket + 1), nullptr);
}

TEST_F(Dispatch, AnotherBuildIsAnsweredWithTheHostsBuildEvenFromAnUnknownSocket) {
    plainHost();
    Built m = header(5, 1999999);
    // 36 zero bytes make the size right for type 5 with an empty name, so the build is the only
    // thing wrong.
    m.zeros(36);
    deliver(m.bytes, 99);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].socket, 99);
    EXPECT_EQ(net.sent[0].bytes.size(), 12u);
    EXPECT_EQ(net.sent[0].type(), 4u);
    EXPECT_EQ(net.sent[0].u32(4), s.BuildID);
    EXPECT_TRUE(handled.empty());

    // A client hands the mismatch to its own handling and answers nothing.
    fresh();
    client();
    uint32_t seen = 0;
    s.NetworkSeamsSet.clientBuildMismatch = [&](Game&, uint32_t build) { seen = build; };
    // Only 12 bytes, where type 15 takes 16: the mismatch is still reported, so the build is
    // checked before the size.
    deliver(header(15, 1999999).bytes, kHostSocket);
    EXPECT_EQ(seen, 1999999u);
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(Dispatch, AnUnregisteredPlainPeersChunkIsDroppedButItsOfferAnswered) {
    plainHost();
    // The slot holds the socket but is not registered. The transport is marked capable below so
    // that the missing registration, and not the transport, is why the chunk is dropped; the
    // untouched last-seen time shows that the chunk does not count as a sign of life either.
    s.ConnectedAR[kPeer] = false;
    s.LastPeerSeenAR[kPeer] = 0;
    ng->platform.clock_.setRunMs(5000);
    scr_NetworkTransportPeer(g, kPeerSocket).capable = true;
    Built chunk = header(38);
    chunk.u32(1);
    chunk.u32(100);
    chunk.u32(0);
    chunk.u32(1);
    chunk.zeros(1);
    deliver(chunk.bytes, kPeerSocket);
    EXPECT_EQ(networkTransportFind(g, kPeerSocket)->rxSize, 0u);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(s.LastPeerSeenAR[kPeer], 0);

    std::vector<uint8_t> offer = fixedSize(37, 16);
    writeU32LE(offer.data() + 12, 1);
    deliver(offer, kPeerSocket);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].type(), 37u);
    EXPECT_EQ(s.LastPeerSeenAR[kPeer], 5000);

    // A socket no slot holds is not answered even for an offer.
    deliver(offer, 42);
    EXPECT_EQ(net.sent.size(), 1u);
}

TEST_F(Dispatch, AKnownPeersMessageIsASignOfLifeEvenWhenNothingTakesIt) {
    directory(false);
    s.PeerAuthStateAR[kPeer] = 2;  // still being verified
    ng->platform.clock_.setRunMs(1234);
    EXPECT_FALSE(takes(fixedSize(3, 12), kPeerSocket));
    EXPECT_EQ(s.LastPeerSeenAR[kPeer], 1234);
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(Dispatch, DirectoryRequestsAreQueuedWhileTheWorldIsBusyOrHandledAtOnce) {
    directory(false);
    std::vector<uint8_t> close = fixedSize(27, 28);
    // The action follows the header and two id words, at byte 20. Action 6 waits while the world
    // is busy; action 7 is handled at once even then.
    writeU32LE(close.data() + 20, 6);
    std::vector<uint8_t> duration = fixedSize(27, 28);
    writeU32LE(duration.data() + 20, 7);

    busy = true;
    takes(close, kPeerSocket);
    EXPECT_EQ(deferred, std::vector<uint32_t>{27});
    EXPECT_TRUE(handled.empty());
    takes(duration, kPeerSocket);
    EXPECT_TRUE(deferred.empty());
    EXPECT_EQ(handled.size(), 1u);

    busy = false;
    takes(close, kPeerSocket);
    EXPECT_TRUE(deferred.empty());
    EXPECT_EQ(handled.size(), 1u);
    // Orders, withdrawals and releases always wait for the queue's turn.
    for (uint32_t type : {2u, 13u, 40u}) {
        takes(exactMessage(type), kPeerSocket);
        EXPECT_EQ(deferred, std::vector<uint32_t>{type});
        EXPECT_TRUE(handled.empty());
    }
    // Unverified, or verified without an account: nothing passes.
    s.PeerAuthAccountIDAR[kPeer] = 0;
    EXPECT_FALSE(takes(exactMessage(21), kPeerSocket));
    EXPECT_FALSE(takes(exactMessage(2), kPeerSocket));
}

TEST_F(Dispatch, APrivateDirectoryKeepsBoundAndSeatedPeersToTheirCampaignAndLobby) {
    directory(true);
    EXPECT_TRUE(takes(exactMessage(32), kPeerSocket));
    // Lobby 0 is a real lobby and -1 means none. A peer in a lobby may still send a join, type 25,
    // but not 32 or 42.
    s.PeerLobbyAR[kPeer] = 0;
    EXPECT_FALSE(takes(exactMessage(32), kPeerSocket));
    EXPECT_FALSE(takes(exactMessage(42), kPeerSocket));
    EXPECT_TRUE(takes(exactMessage(25), kPeerSocket));
    s.PeerLobbyAR[kPeer] = -1;
    // The lobby is back to none, so the campaign alone holds the peer now: of the types tried,
    // just the resume request, 34, still passes.
    s.PeerCampaignHighAR[kPeer] = 9;
    for (uint32_t type : {21u, 23u, 25u, 32u, 42u, 44u})
        EXPECT_FALSE(takes(exactMessage(type), kPeerSocket));
    EXPECT_TRUE(takes(exactMessage(34), kPeerSocket));
}

TEST_F(Dispatch, ProofsReachOnlyTheHostsThatTakeThemBeforeVerification) {
    // A private directory takes a directory proof from a peer it has not verified yet.
    directory(true);
    s.PeerAuthStateAR[kPeer] = 5;
    EXPECT_TRUE(takes(exactMessage(53), kPeerSocket));
    EXPECT_TRUE(takes(exactMessage(48), kPeerSocket));
    EXPECT_FALSE(takes(exactMessage(46), kPeerSocket));
    // A public directory takes neither.
    s.PrivateDirectoryHostActive = false;
    EXPECT_FALSE(takes(exactMessage(53), kPeerSocket));
    EXPECT_FALSE(takes(exactMessage(46), kPeerSocket));
    // A plain host takes a seat proof from an unregistered peer, but only at its size.
    fresh();
    plainHost();
    s.ConnectedAR[kPeer] = false;
    EXPECT_TRUE(takes(exactMessage(46), kPeerSocket));
    EXPECT_FALSE(takes(fixedSize(46, 267), kPeerSocket));
    EXPECT_FALSE(takes(exactMessage(53), kPeerSocket));
}

TEST_F(Dispatch, TheAccountChallengeApprovalStartsTheRedeemOrFailsThePeer) {
    directory(false);
    s.SharedAuthIntegrationEnabled = true;
    // From state 2 a matching approval moves the peer to 3, and a wrong or cut one to -1. The
    // registered handler never sees the message, so handled stays empty and the size test has to
    // leave type 19 out.
    s.PeerAuthStateAR[kPeer] = 2;
    s.PeerAuthChallengeIDAR[kPeer] = "ch-42";
    s.PeerAuthRedeemSecretAR[kPeer] = "secret";
    s.PeerAuthKeyAR[kPeer] = 11;

    // Without the account service in this build the state stays and one line says why.
    deliver(exactMessage(19), kPeerSocket);
    EXPECT_EQ(s.PeerAuthStateAR[kPeer], 2);
    EXPECT_TRUE(ng->platform.log_.contains("QVNet dropped type=19"));
    EXPECT_FALSE(ng->platform.log_.contains("secret"));

    std::string asked;
    s.NetworkSeamsSet.scr_SharedAuthBeginChallengeRedeem = [&](Game&, const std::string& id,
                                                               const std::string& secret, int key) {
        asked = id + "/" + secret + "/" + std::to_string(key);
        return 31;
    };
    deliver(exactMessage(19), kPeerSocket);
    EXPECT_EQ(asked, "ch-42/secret/11");
    EXPECT_EQ(s.PeerAuthStateAR[kPeer], 3);
    EXPECT_EQ(s.PeerAuthRequestIDAR[kPeer], 31);

    // Each bad approval starts from state 2 again. Changing the last character turns ch-42 into
    // ch-43; cutting it leaves a text shorter than its stated length.
    s.PeerAuthStateAR[kPeer] = 2;
    std::vector<uint8_t> other = exactMessage(19);
    other.back() = '3';
    deliver(other, kPeerSocket);
    EXPECT_EQ(s.PeerAuthStateAR[kPeer], -1);
    s.PeerAuthStateAR[kPeer] = 2;
    std::vector<uint8_t> shortened = exactMessage(19);
    shortened.pop_back();
    deliver(shortened, kPeerSocket);
    EXPECT_EQ(s.PeerAuthStateAR[kPeer], -1);
    EXPECT_TRUE(handled.empty());
}

TEST_F(Dispatch, AHandlerNotInThisBuildDropsTheMessageWithOneDebugLine) {
    plainHost();
    // Empties the handlers only, with the role already set up. Log lines are counted from here, so
    // anything logged earlier does not matter.
    g.ServerController.NetworkHandlers = NetworkCatalogue{};
    const size_t before = ng->platform.log_.lines.size();
    deliver(exactMessage(5), kPeerSocket);
    ASSERT_EQ(ng->platform.log_.lines.size(), before + 1);
    EXPECT_EQ(ng->platform.log_.lines.back(),
              "QVNet dropped type=5 role=plain host: no handler in this build");
    EXPECT_TRUE(net.sent.empty());
    // A type the role does not take is dropped silently.
    deliver(exactMessage(21), kPeerSocket);
    EXPECT_EQ(ng->platform.log_.lines.size(), before + 1);
}

TEST_F(Dispatch, AClientTakesOnlyItsHostsSocketAndCountsAnyWordFromItAsProgress) {
    client();
    ng->platform.clock_.setRunMs(777);
    EXPECT_FALSE(takes(exactMessage(21), kHostSocket));  // not for a client, still a sign of life
    EXPECT_EQ(s.ConnectionProgressSeen, 777);
    // The clock moves on so that a stamp caused by socket 8 would show as 900.
    ng->platform.clock_.setRunMs(900);
    EXPECT_FALSE(takes(exactMessage(15), 8));
    EXPECT_EQ(s.ConnectionProgressSeen, 777);
    EXPECT_TRUE(takes(exactMessage(15), kHostSocket));
    // A chunk from a host before the client's verification is not taken.
    s.ClientKeswynAuthentication = true;
    // In state 2 the transport must not see the message. An acknowledgement of nothing makes it
    // close the socket, so the empty closed set shows that the first one was dropped ahead of it,
    // and the close in state 3 that the second got through.
    s.ClientAuthState = 2;
    scr_NetworkTransportPeer(g, kHostSocket).capable = true;
    deliver(fixedSize(39, 20), kHostSocket);
    EXPECT_TRUE(net.closed.empty());
    s.ClientAuthState = 3;
    deliver(fixedSize(39, 20), kHostSocket);  // an acknowledgement of nothing
    EXPECT_TRUE(net.closed.count(kHostSocket));
}

TEST_F(Dispatch, ACompletedChunkedMessagePassesTheGatesLikeAnyOther) {
    client();
    scr_NetworkTransportPeer(g, kHostSocket).capable = true;
    std::vector<uint8_t> whole = lobbySnapshot(2, 3);
    Built chunk = header(38);
    chunk.u32(1);
    // Whole size and carried size are equal, 125 bytes, so this one chunk completes the message.
    // It is then dispatched as type 28, not as the chunk's own 38.
    chunk.u32(uint32_t(whole.size()));
    chunk.u32(0);
    chunk.u32(uint32_t(whole.size()));
    chunk.bytes.insert(chunk.bytes.end(), whole.begin(), whole.end());
    EXPECT_TRUE(takes(chunk.bytes, kHostSocket));
    EXPECT_EQ(handled[0].first, 28u);
}

}  // namespace
