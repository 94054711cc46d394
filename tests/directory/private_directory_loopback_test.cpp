// A private directory started by its session command and client Games with their own device
// keys, over real loopback TCP: admission, the same guest id after a restart of the host, a
// proof exactly at the deadline and a bare-nonce signature refused, and a recovered seat
// whose first device then acts for nobody; a seat of a started campaign paired to a new
// device, which then cannot take a second seat of that galaxy. The lobby restore and the deadline
// table belong to the directory's lobby and campaign handling; here they stand for a directory with
// nothing stored.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/application.h"
#include "client/client_command.h"
#include "client/private_directory_client.h"
#include "directory/deadline_table.h"
#include "directory/private_directory_admission.h"
#include "game.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "storage/private_seat_files.h"
#include "storage/private_seat_keys.h"
#include "test_support.h"

namespace {

struct Node {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& s = g.ServerController;
    explicit Node(const std::string& dataRoot = "", bool directory = false) {
        if (!dataRoot.empty()) t->platform.env_.set("QUORVANE_DATA_ROOT", dataRoot);
        if (directory) t->platform.env_.set("QUORVANE_PRIVATE_DIRECTORY_HOST", "1");
        scr_ApplicationCreate(g);
    }
    void frame() {
        scr_ApplicationStep(g);
        scr_ApplicationAsync(g);
    }
};

struct Directory : Node {
    // Started the unattended way, by its first frame.
    explicit Directory(const std::string& dataRoot = "") : Node(dataRoot, true) { frame(); }
    int port() { return LoopbackSockets::remappedPort(s.GameListenPort); }
    int peerOf(int64_t guest) {
        for (size_t p = 0; p < s.PeerAuthAccountIDAR.size(); ++p) {
            if (s.PeerSocketAR[p] >= 0 && s.PeerAuthStateAR[p] == 4 &&
                s.PrivateDirectoryOriginalGuestAR[p] == guest)
                return int(p);
        }
        return -1;
    }
};

struct Device : Node {
    using Node::Node;
    void connect(Directory& d) {
        s.NetworkMode = 2;
        s.ClientSocket = g.platform.sockets().connect("127.0.0.1", d.s.GameListenPort, 2000,
                                                      kClientIncomingMessageCap);
    }
};

// Frames of both sides until `done`, for at most five seconds of real time.
bool until(const std::function<void()>& frame, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        frame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return false;
}

bool admit(Directory& d, Device& c) {
    c.connect(d);
    return until([&] { d.frame(), c.frame(); }, [&] { return c.s.ClientAuthState == 3; });
}

TEST(PrivateDirectoryLoopback, DevicesAreAdmittedAndKeepTheirGuestIdsAcrossARestart) {
    auto d = std::make_unique<Directory>();
    ASSERT_TRUE(d->s.PrivateDirectoryHostActive) << d->g.ClientController.OrderStatus;
    ASSERT_GT(d->port(), 0);
    Device phone, tablet;
    ASSERT_TRUE(admit(*d, phone));
    ASSERT_TRUE(admit(*d, tablet));
    EXPECT_GE(d->peerOf(1), 0);
    EXPECT_GE(d->peerOf(2), 0);
    EXPECT_TRUE(d->t->platform.log_.contains("QVNet private admission peer="));

    // Tablet took over phone's seat (guest 1) with a recovery code in galaxy 7-9.
    ASSERT_TRUE(d->g.platform.files().makeDirs(pathJoin(d->s.SaveRoot, "Campaign_7-9")));
    ASSERT_TRUE(scr_PrivateDirectoryWriteBindings(d->g, scr_PrivateDirectoryDevicePath(d->g, 7, 9),
                                                  {{{"account", 1}, {"guests", {2}}}}));
    const auto account = [&](int64_t guest) {
        return scr_PrivateDirectorySeatAccount(d->g, 7, 9,
                                               d->s.PeerAuthAccountIDAR[size_t(d->peerOf(guest))]);
    };
    EXPECT_EQ(account(1), 0) << "the first device acts for nobody";
    EXPECT_EQ(account(2), 1) << "the recovering device acts for the seat";

    const std::string root = d->g.platform.dataRoot();
    d.reset();
    Directory again(root);
    Device phoneAgain(phone.g.platform.dataRoot());
    ASSERT_TRUE(admit(again, phoneAgain));
    EXPECT_GE(again.peerOf(1), 0) << "same key, same guest id";
}

TEST(PrivateDirectoryLoopback, LateAndBareNonceProofsAreRefused) {
    Directory d;
    Device late, bare;
    // Both hold back their answers (a pending pairing code) so the test times them; they
    // connect one after the other, so the late one holds the first slot.
    int open = 0;
    for (Device* c : {&late, &bare}) {
        c->s.PrivatePairCode = "0123456789abcdef01234567";
        c->connect(d);
        ++open;
        ASSERT_TRUE(until([&] { d.frame(), late.frame(), bare.frame(); },
                          [&] {
                              int n = 0;
                              for (size_t p = 0; p < d.s.PeerAuthStateAR.size(); ++p)
                                  n += d.s.PeerSocketAR[p] >= 0 && d.s.PeerAuthStateAR[p] == 5;
                              return n == open;
                          }));
    }
    const auto challengeOf = [&](int p) {
        ByteBuffer b = scr_NetworkPacket(d.g, kMessageDirectoryChallenge);
        scr_PrivateSeatWriteText(b, d.s.PeerAuthChallengeIDAR[size_t(p)]);
        return b.bytes();
    };
    const int latePeer = 0, barePeer = 1;

    // The late device answers properly, but its proof arrives when the clock reads the
    // deadline; only the networking events run, so no sweep closes it first.
    const int64_t deadline = d.s.PeerAuthDeadlineMSAR[size_t(latePeer)];
    late.s.PrivatePairCode.clear();
    const std::vector<uint8_t> challenge = challengeOf(latePeer);
    scr_PrivateDirectoryAnswer(late.g, challenge.data(), challenge.size());
    ASSERT_EQ(late.s.ClientAuthState, 2);
    d.t->platform.clock_.setRunMs(deadline);
    ASSERT_TRUE(until([&] { scr_ApplicationAsync(d.g), late.frame(); },
                      [&] { return d.s.PeerSocketAR[size_t(latePeer)] < 0; }));
    EXPECT_TRUE(d.t->platform.log_.contains("QVNet private admission refused peer=0 late"));

    // The bare device signs the nonce itself instead of the tagged signing text.
    const std::string nonce = d.s.PeerAuthChallengeIDAR[size_t(barePeer)];
    ByteBuffer proof = scr_NetworkPacket(bare.g, kMessageDirectoryProof);
    scr_PrivateSeatWriteText(proof, scr_PrivateSeatPublicKey(bare.g));
    scr_PrivateSeatWriteText(proof, scr_PrivateSeatSign(bare.g, nonce));
    d.t->platform.clock_.setRunMs(deadline - 14000);
    ASSERT_TRUE(scr_NetworkSend(bare.g, bare.s.ClientSocket, proof));
    ASSERT_TRUE(until([&] { scr_ApplicationAsync(d.g), bare.frame(); },
                      [&] { return d.s.PeerSocketAR[size_t(barePeer)] < 0; }));
    EXPECT_EQ(d.peerOf(1), -1);
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(d.g, scr_PrivateSeatPublicKey(bare.g)), 1)
        << "neither refused key was registered";
}

TEST(PrivateDirectoryLoopback, ARecoveryCodeMovesALobbySeatToANewDevice) {
    Directory d;
    Device phone;
    ASSERT_TRUE(admit(d, phone));
    const int phonePeer = d.peerOf(1);
    ASSERT_GE(phonePeer, 0);
    // The phone's account holds the only seat of lobby 7-9.
    obj_ServerController& s = d.s;
    s.ServerLobbyUsedAR[0] = true;
    s.ServerLobbyIDHighAR[0] = 7;
    s.ServerLobbyIDLowAR[0] = 9;
    s.ServerLobbyNameAR[0] = "Rim";
    s.ServerLobbyRosterCountAR[0] = 1;
    s.ServerLobbyAccountAR[0][0] = 1;
    s.ServerLobbyPeerAR[0][0] = phonePeer;
    s.PeerLobbyAR[size_t(phonePeer)] = 0;

    // The operator issues a recovery code for that seat; the tablet redeems it.
    scr_ClientCommand(d.g, "PrivatePairOpen");
    ASSERT_TRUE(s.PrivateDirectoryCodeSeat.has_value());
    scr_ClientCommand(d.g, "PrivateRecoveryIssue");
    const std::string code = s.PrivatePairDisplay;
    ASSERT_TRUE(scr_PrivateSeatHex(code, kPairCodeDigits));
    Device tablet;
    tablet.s.PrivatePairCode = code;
    tablet.connect(d);
    ASSERT_TRUE(until([&] { d.frame(), tablet.frame(), phone.frame(); },
                      [&] { return tablet.s.ClientAuthState == 3; }))
        << tablet.g.ClientController.OrderStatus;
    EXPECT_TRUE(tablet.s.PrivatePairCode.empty());
    EXPECT_TRUE(s.PrivatePairDisplay.empty()) << "a used code leaves the panel";
    ASSERT_GE(d.peerOf(2), 0);
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(d.g, 7, 9, 2), 1) << "the tablet acts for the seat";
    EXPECT_EQ(s.ServerLobbyPeerAR[0][0], -1) << "the phone's connection left the seat";
    ASSERT_TRUE(until([&] { d.frame(), phone.frame(); }, [&] { return d.peerOf(1) < 0; }));

    // The phone comes back: admitted under its guest id, it acts for nobody in the galaxy, and
    // the used code does not bring it back.
    Device phoneAgain(phone.g.platform.dataRoot());
    ASSERT_TRUE(admit(d, phoneAgain));
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(d.g, 7, 9, 1), 0);
    Device thief(phone.g.platform.dataRoot());
    thief.s.PrivatePairCode = code;
    thief.connect(d);
    ASSERT_TRUE(until([&] { d.frame(), thief.frame(); }, [&] { return thief.s.NetworkMode != 2; }));
    EXPECT_EQ(thief.g.ClientController.OrderStatus,
              "Private device verification failed or was declined.");
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(d.g, 7, 9, 1), 0);
}

TEST(PrivateDirectoryLoopback, ACampaignSeatCodeBindsADeviceToThatSeatOnly) {
    Directory d;
    obj_ServerController& s = d.s;
    // Campaign 3-4 has started with Ann (account 101) and Bob (account 102) in slots 1 and 2.
    const std::string turn = pathJoin(s.SaveRoot, "Campaign_3-4") + "/Host/Turn1";
    ASSERT_TRUE(d.g.platform.files().makeDirs(turn));
    ASSERT_TRUE(d.g.platform.files().writeAll(
        turn + "/Master_BeginningState.hxl",
        "HALVEX_MASTER|6|BeginningState\nCAMPAIGN|3|4\nGALAXYNAME|Vela\nSTATE|1|0|0|2\n"
        "PLAYER|1|Ann|3|0|0|0|0|77|88|3|101|0\nPLAYER|2|Bob|3|0|0|0|0|77|89|3|102|0\nEND\n"));
    ASSERT_TRUE(scr_ServerDeadlineUpsert(d.g, 3, 4, 1, 1e6));

    const auto issue = [&](const char* command) {
        scr_ClientCommand(d.g, command);
        scr_ClientCommand(d.g, "PrivatePairIssue");
        return s.PrivatePairDisplay;
    };
    const std::string annCode = issue("PrivatePairOpen");
    ASSERT_EQ(s.PrivateDirectoryCodeSeat->Account, 101);
    ASSERT_TRUE(scr_PrivateSeatHex(annCode, kPairCodeDigits));
    Device tablet;
    tablet.s.PrivatePairCode = annCode;
    tablet.connect(d);
    ASSERT_TRUE(
        until([&] { d.frame(), tablet.frame(); }, [&] { return tablet.s.ClientAuthState == 3; }))
        << tablet.g.ClientController.OrderStatus;
    const int64_t guest = scr_PrivateDirectoryPrincipal(d.g, scr_PrivateSeatPublicKey(tablet.g));
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(d.g, 3, 4, guest), 101);
    EXPECT_TRUE(d.g.platform.files().exists(scr_PrivateDirectoryDevicePath(d.g, 3, 4)))
        << "a started galaxy keeps its bindings in the campaign folder";
    EXPECT_FALSE(d.g.platform.files().exists(scr_PrivateDirectoryPendingDevicePath(d.g, 3, 4)));

    // Bob's code is refused to the same device: it already acts for Ann's seat here.
    const std::string bobCode = issue("PrivatePairNext");
    ASSERT_EQ(s.PrivateDirectoryCodeSeat->Account, 102);
    ASSERT_TRUE(scr_PrivateSeatHex(bobCode, kPairCodeDigits));
    Device again(tablet.g.platform.dataRoot());
    again.s.PrivatePairCode = bobCode;
    again.connect(d);
    ASSERT_TRUE(until([&] { d.frame(), again.frame(); }, [&] { return again.s.NetworkMode != 2; }));
    EXPECT_EQ(again.g.ClientController.OrderStatus,
              "Private device verification failed or was declined.");
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(d.g, 3, 4, guest), 101);

    // While a connection is bound to Bob's seat, his code answers "in use" and stays live.
    const int ann = d.peerOf(guest);
    ASSERT_GE(ann, 0);
    s.PeerCampaignHighAR[size_t(ann)] = 3;
    s.PeerCampaignLowAR[size_t(ann)] = 4;
    s.PeerCampaignAccountAR[size_t(ann)] = 102;
    Device phone;
    phone.s.PrivatePairCode = bobCode;
    phone.connect(d);
    ASSERT_TRUE(until([&] { d.frame(), phone.frame(); }, [&] { return phone.s.NetworkMode != 2; }));
    EXPECT_EQ(phone.g.ClientController.OrderStatus,
              "Disconnect the first device, then use the same code.");
    s.PeerCampaignAccountAR[size_t(ann)] = 0;
    Device phoneAgain(phone.g.platform.dataRoot());
    phoneAgain.s.PrivatePairCode = bobCode;
    phoneAgain.connect(d);
    ASSERT_TRUE(until([&] { d.frame(), phoneAgain.frame(); },
                      [&] { return phoneAgain.s.ClientAuthState == 3; }))
        << phoneAgain.g.ClientController.OrderStatus;
    EXPECT_EQ(scr_PrivateDirectorySeatAccount(
                  d.g, 3, 4, scr_PrivateDirectoryPrincipal(d.g, scr_PrivateSeatPublicKey(phone.g))),
              102);
}

}  // namespace
