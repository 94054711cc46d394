// The real program as a private directory, and test devices over TCP: two devices start a
// campaign from a lobby; the operator's pairing panel issues a recovery code for the first
// device's seat and a pairing code for the second's; new devices redeem them with the restarted
// program and play a round from those seats; afterwards the first device acts for nobody in
// that galaxy, while the second, only joined by a pairing code, still holds its seat.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "directory/directory_host.h"
#include "directory/private_directory_admission.h"
#include "directory/private_directory_pairing.h"
#include "game.h"
#include "host/client_requests.h"
#include "host/server_work.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "platform/asio_sockets.h"
#include "platform/headless_platform.h"
#include "platform/test_platform.h"
#include "storage/private_seat_files.h"
#include "storage/private_seat_keys.h"
#include "support/directory_process.h"
#include "support/loopback_player.h"
#include "support/order_policy.h"
#include "support/raw_socket.h"
#include "ui/ui_startup.h"

namespace {

using SteadyClock = LoopbackPlayer::SteadyClock;

constexpr uint32_t kSnapshot = 1, kSubmitAnswer = 9, kCreate = 23, kCreated = 24, kJoin = 25,
                   kJoined = 26, kControl = 27, kLobbySnapshot = 28, kResumeList = 32,
                   kResumeListAnswer = 33, kResumeOpen = 34, kResumeUnavailable = 35,
                   kSeatStatus = 47;

// A device: its data root outlives it, so the same folder is the same device key.
struct Device : LoopbackPlayer {
    explicit Device(const std::string& dataRoot)
        : LoopbackPlayer({{"QUORVANE_DATA_ROOT", dataRoot}}) {}
    // With a code the device asks to pair first, as the pairing prompt leaves it.
    void connect(int port, const std::string& code = {}) {
        s.PrivatePairCode = code;
        s.NetworkMode = 2;
        s.HostAddress = "127.0.0.1";
        s.ClientSocket =
            p.net.connect("127.0.0.1", port, 2000, SocketLimits{kClientIncomingMessageCap});
    }
};

// The operator's side of a stopped directory: the program's own set-up on its data root, on a
// platform whose clock is the system's, so the codes it stores expire by the same calendar as
// the program's.
struct OperatorPlatform : TestPlatform {
    Clock& clock() override { return system; }
    SystemClock system;
};

class PrivateRecoveryE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        root = files.root();
        port = freeLoopbackPort();
        ASSERT_GT(port, 0);
        for (const char* name : {"data", "home", "ann", "ben", "cid", "dee"})
            ASSERT_TRUE(files.files().makeDirs(root + "/" + name));
    }
    // Frames of the devices until `done`, for at most `seconds` of real time.
    bool until(const std::function<bool()>& done, const std::vector<Device*>& devices,
               int seconds = 20) {
        const auto deadline = SteadyClock::now() + std::chrono::seconds(seconds);
        while (SteadyClock::now() < deadline) {
            for (Device* d : devices) d->frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    void startDirectory() {
        ASSERT_TRUE(directory.startPrivate(QV_PROGRAM, root, port));
        ASSERT_TRUE(directory.waitListening(30))
            << "the private directory did not open on " << port;
    }
    std::unique_ptr<Device> device(const char* name) {
        return std::make_unique<Device>(root + "/" + name);
    }
    void admit(Device& d, const std::vector<Device*>& others = {}, const std::string& code = {}) {
        d.connect(port, code);
        std::vector<Device*> all = others;
        all.push_back(&d);
        ASSERT_TRUE(until([&] { return d.s.ClientAuthState == 3; }, all))
            << "not admitted: " << d.c.OrderStatus;
    }
    // Sends and waits for one more message of `answer`.
    bool ask(Device& d, const std::vector<Device*>& all, uint32_t type,
             std::initializer_list<uint32_t> fields, uint32_t answer,
             const std::string& tail = {}) {
        const int before = d.received[answer];
        if (!d.send(type, fields, tail)) return false;
        return until([&] { return d.received[answer] > before; }, all);
    }
    // Sends a lobby control and waits for a snapshot that shows it (see lobbyShows).
    bool control(Device& d, const std::vector<Device*>& all, uint32_t high, uint32_t low,
                 uint32_t action, uint32_t value) {
        const int before = d.received[kLobbySnapshot];
        if (!d.send(kControl, {high, low, action, value})) return false;
        return until(
            [&] { return d.received[kLobbySnapshot] > before && d.lobbyShows(action, value); },
            all);
    }
    std::string directoryLog() {
        const auto text = files.files().readAll(root + "/directory.log");
        return text ? *text : std::string();
    }
    TestPlatform files;
    std::string root;
    int port = 0;
    DirectoryProcess directory;
};

TEST_F(PrivateRecoveryE2E, ARecoveredSeatPlaysARoundAndItsOldDeviceIsRefused) {
    startDirectory();
    auto ann = device("ann");
    auto ben = device("ben");
    std::vector<Device*> both{ann.get(), ben.get()};
    admit(*ann, both);
    admit(*ben, both);

    // Ann's lobby: 3 x 3, no NPCs, short of capacity allowed, ready; Ben joins and is ready.
    ASSERT_TRUE(ask(*ann, both, kCreate, {5, 3}, kCreated, "AlphaAnn"));
    const uint32_t h = ann->s.DirectoryClientLobbyHigh, l = ann->s.DirectoryClientLobbyLow;
    ASSERT_GT(h, 0u);
    for (auto [action, value] : {std::pair{11u, 3u}, {2u, 0u}, {8u, 1u}, {4u, 1u}})
        ASSERT_TRUE(control(*ann, both, h, l, action, value)) << "action " << action;
    ASSERT_TRUE(ask(*ben, both, kJoin, {h, l, 3}, kJoined, "Ben"));
    ASSERT_EQ(ben->field(kJoined, 12), 1) << "the join was refused";
    ASSERT_TRUE(control(*ben, both, h, l, 4, 1));
    ASSERT_TRUE(until([&] { return ann->s.DirectoryClientReadyCount == 2; }, both));
    ASSERT_TRUE(ann->send(kControl, {h, l, 6, 0}));
    ASSERT_TRUE(until([&] { return ann->received[kSnapshot] > 0 && ben->received[kSnapshot] > 0; },
                      both, 60))
        << directoryLog();
    const int64_t annSeat = ann->field(kSnapshot, 12), benSeat = ben->field(kSnapshot, 12);
    const int64_t turn = ann->field(kSnapshot, 36);
    ASSERT_GE(turn, 1);
    EXPECT_EQ(ann->field(kSnapshot, 16), h);
    EXPECT_EQ(ann->field(kSnapshot, 20), l);
    ASSERT_TRUE(directory.stop()) << directoryLog();
    const std::string annKey = scr_PrivateSeatPublicKey(ann->g);
    const std::string benKey = scr_PrivateSeatPublicKey(ben->g);
    ann.reset();
    ben.reset();

    // The operator's panel on the stopped directory's data root: a recovery code for Ann's
    // seat, a pairing code for Ben's.
    std::string recovery, pairing;
    {
        OperatorPlatform op;
        op.env_.set("QUORVANE_DATA_ROOT", root + "/data");
        op.env_.set("QUORVANE_DEDICATED_HOST", "1");
        op.env_.set("QUORVANE_PRIVATE_DIRECTORY_HOST", "1");
        op.env_.set("QUORVANE_LISTEN_PORT", std::to_string(port));
        Game panel(op);
        scr_ApplicationCreate(panel);
        obj_ServerController& s = panel.ServerController;
        const auto opened = [&] {
            scr_ApplicationStep(panel);
            scr_ApplicationAsync(panel);
            return s.PrivateDirectoryHostActive && !scr_ServerWorldBusy(panel);
        };
        const auto deadline = SteadyClock::now() + std::chrono::seconds(20);
        while (!opened() && SteadyClock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(s.PrivateDirectoryHostActive) << panel.ClientController.OrderStatus;
        const int64_t annAccount = scr_PrivateDirectoryPrincipal(panel, annKey);
        const int64_t benAccount = scr_PrivateDirectoryPrincipal(panel, benKey);
        ASSERT_GT(annAccount, 0);
        ASSERT_GT(benAccount, 0);
        // Walks the panel's seats, wrapping, to the campaign seat of the account.
        const auto select = [&](int64_t account, int64_t slot) {
            for (int step = 0; step < 8; ++step) {
                if (!scr_PrivateDirectorySelectSeat(panel)) return false;
                const auto& seat = s.PrivateDirectoryCodeSeat;
                if (seat && !seat->Lobby && seat->High == h && seat->Low == l &&
                    seat->Account == account && seat->Slot == slot)
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(select(annAccount, annSeat));
        recovery = privateDirectoryIssueSelected(panel, true);
        ASSERT_TRUE(select(benAccount, benSeat));
        pairing = privateDirectoryIssueSelected(panel, false);
        scr_ApplicationGameEnd(panel);
    }
    ASSERT_TRUE(scr_PrivateSeatHex(recovery, kPairCodeDigits));
    ASSERT_TRUE(scr_PrivateSeatHex(pairing, kPairCodeDigits));

    // Cid recovers Ann's seat and Dee pairs to Ben's; each opens its seat and submits.
    startDirectory();
    auto cid = device("cid");
    auto dee = device("dee");
    std::vector<Device*> news{cid.get(), dee.get()};
    admit(*cid, news, recovery);
    admit(*dee, news, pairing);
    for (Device* d : news) {
        ASSERT_TRUE(ask(*d, news, kResumeList, {}, kResumeListAnswer));
        ASSERT_EQ(d->field(kResumeListAnswer, 12), 1);
        ASSERT_TRUE(ask(*d, news, kResumeOpen, {h, l}, kSnapshot)) << directoryLog();
        ASSERT_EQ(d->field(kSnapshot, 36), turn);
        ASSERT_EQ(d->c.TurnNumber, turn);
        policyDraftOrders(d->g, 16);
        const int before = d->received[kSubmitAnswer];
        scr_NetworkSubmit(d->g);
        ASSERT_TRUE(until([&] { return d->received[kSubmitAnswer] > before; }, news));
        EXPECT_EQ(d->field(kSubmitAnswer, 12), 1) << "the orders are stored";
    }
    EXPECT_EQ(cid->field(kSnapshot, 12), annSeat);
    EXPECT_EQ(dee->field(kSnapshot, 12), benSeat);
    EXPECT_GT(cid->c.PendingCount, 0) << "a round of real orders, not a pass";
    // With every seat in, the directory resolves the round and sends the next one.
    ASSERT_TRUE(until(
        [&] {
            return cid->field(kSnapshot, 36) == turn + 1 && dee->field(kSnapshot, 36) == turn + 1;
        },
        news, 90))
        << directoryLog();

    // Ann's device is admitted under its old guest id but acts for nobody in the galaxy.
    auto annAgain = device("ann");
    std::vector<Device*> all{cid.get(), dee.get(), annAgain.get()};
    admit(*annAgain, all);
    ASSERT_TRUE(ask(*annAgain, all, kResumeList, {}, kResumeListAnswer));
    EXPECT_EQ(annAgain->field(kResumeListAnswer, 12), 0);
    EXPECT_TRUE(ask(*annAgain, all, kResumeOpen, {h, l}, kResumeUnavailable));
    EXPECT_EQ(annAgain->received[kSnapshot], 0);
    // Nor does the spent recovery code bring it back: status 0.
    auto annPairing = device("ann");
    annPairing->connect(port, recovery);
    all.push_back(annPairing.get());
    ASSERT_TRUE(until([&] { return annPairing->s.NetworkMode != 2; }, all));
    EXPECT_EQ(annPairing->field(kSeatStatus, 12), 0);
    EXPECT_EQ(annPairing->c.OrderStatus, "Private device verification failed or was declined.");

    // A pairing code adds a device: Ben's own device still opens his seat, at the new round.
    auto benAgain = device("ben");
    all.push_back(benAgain.get());
    admit(*benAgain, all);
    ASSERT_TRUE(ask(*benAgain, all, kResumeOpen, {h, l}, kSnapshot));
    EXPECT_EQ(benAgain->field(kSnapshot, 12), benSeat);
    EXPECT_EQ(benAgain->field(kSnapshot, 36), turn + 1);
    EXPECT_TRUE(directory.stop()) << directoryLog();
}

}  // namespace
