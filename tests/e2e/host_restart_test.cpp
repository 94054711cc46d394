// A host stopped at each moment of a round and started again from its data root, over real
// loopback TCP: a dedicated host (its own data root) with NPC seats and two guest Games. One
// unstopped run plays round 2 to its end; every case starts from the same stored round 2
// (each program's data root copied before anyone submitted), stops the host by destroying its
// objects at its moment, loads a fresh program from the data root as the program does
// ("LoadLatest", the guests back, "Start" resuming), and plays on. Each ends with round 2
// resolved once and every seat's delivery, and what each guest was last sent, byte for byte
// the unstopped run's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "client/campaign_cache.h"
#include "game.h"
#include "host/client_requests.h"
#include "host/network_lifecycle.h"
#include "host/server_loop.h"
#include "host/server_work.h"
#include "host/session_commands.h"
#include "net/message_catalogue.h"
#include "net/network_dispatcher.h"
#include "platform/asio_sockets.h"
#include "platform/test_platform.h"
#include "support/order_policy.h"
#include "support/raw_socket.h"

namespace {

namespace fs = std::filesystem;

struct LoopbackPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    AsioSockets net{true};
};

// One program on a data root of the test's own, so the root outlives the program.
struct Node {
    LoopbackPlatform p;
    Game g{p};
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    std::vector<std::vector<uint8_t>> snapshots;

    explicit Node(const fs::path& root) {
        fs::create_directories(root);
        p.env_.set("QUORVANE_DATA_ROOT", root.string());
    }
    void start() {
        scr_ApplicationCreate(g);
        // Every snapshot this program takes from its host, as it arrived.
        const NetworkHandler* h = networkHandlerFind(g, NetworkRole::Client, kMessageSnapshot);
        if (!h) return;
        NetworkHandler original = *h;
        networkHandlerRegister(g, NetworkRole::Client, kMessageSnapshot,
                               [this, original](Game& gg, const NetworkMessage& m) {
                                   snapshots.emplace_back(m.data, m.data + m.size);
                                   original(gg, m);
                               });
    }
    void frame() {
        p.clock_.advanceMs(10);
        serverControllerNetworkEvents(g);
        serverControllerStep(g);
    }
};

// The stored delivery files of the host's campaign, by file name.
std::map<std::string, std::string> deliveries(const Node& host) {
    std::map<std::string, std::string> out;
    const fs::path folder = fs::path(host.s.CampaignRoot) / "Host" / "Delivery";
    if (!fs::is_directory(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file() || e.path().extension() != ".hxp") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[e.path().filename().string()] = bytes.str();
    }
    return out;
}

std::string bytesOf(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// Where the host stops, and what the guests do around it.
enum class Moment {
    BeforeSubmission,  // nobody has submitted round 2
    AfterSubmission,   // Alice's orders are stored, Bruno's are not
    DuringResolution,  // both are in and the round is being resolved
    AfterPublication,  // round 3 is out and stored
    SubmitsAgain,      // Alice passed, and after the restart withdraws and submits her orders
};

struct MomentCase {
    Moment moment;
    const char* name;
};

void PrintTo(const MomentCase& c, std::ostream* os) {
    *os << c.name;
}

class HostRestart : public ::testing::TestWithParam<MomentCase> {
  protected:
    static inline fs::path work;
    // Round 3 as the unstopped run delivered it: the delivery files and each guest's view.
    static inline std::map<std::string, std::string> referenceDeliveries;
    static inline std::vector<std::string> referenceViews;
    static inline int port = 0;

    std::unique_ptr<Node> host;
    std::vector<std::unique_ptr<Node>> guests;
    fs::path root;

    static void SetUpTestSuite() {
        static std::atomic<int> serial = 0;
        work = fs::temp_directory_path() /
               ("qv-host-restart-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(work);
        fs::create_directories(work);
        port = freeLoopbackPort();
    }
    static void TearDownTestSuite() { fs::remove_all(work); }
    void TearDown() override {
        guests.clear();
        host.reset();
    }

    // Frames for every program until the condition holds, within a real-time deadline.
    bool until(const std::function<bool()>& done, int seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            if (host) host->frame();
            for (auto& c : guests) c->frame();
        }
        return done();
    }
    // Two heartbeat periods, so every view has been sent again.
    void settle() {
        for (int i = 0; i < 2; ++i) {
            if (host) host->p.clock_.advanceMs(2000);
            for (auto& c : guests) c->p.clock_.advanceMs(2000);
            for (int k = 0; k < 50; ++k) {
                if (host) host->frame();
                for (auto& c : guests) c->frame();
            }
        }
    }
    std::string logs() {
        std::string out = "\nhost:\n";
        if (host)
            for (const auto& l : host->p.log_.lines) out += l + "\n";
        for (auto& c : guests) {
            out += "guest:\n";
            for (const auto& l : c->p.log_.lines) out += l + "\n";
        }
        return out;
    }

    void startHost() {
        host = std::make_unique<Node>(root / "host");
        host->p.env_.set("QUORVANE_DEDICATED_HOST", "1");
        host->p.env_.set("QUORVANE_LISTEN_PORT", std::to_string(port));
    }
    void join(Node& c, const std::string& name, int intent) {
        c.s.JoinIntent = intent;
        scr_NetworkCommand(c.g, "Join");
        c.s.JoinIntent = intent;
        c.s.PendingJoinAddress = "127.0.0.1";
        c.s.PendingJoinPort = port;
        c.c.LocalPlayerName = name;
        scr_NetworkCommand(c.g, "CompleteJoin");
    }
    int round() const { return host->g.WorldState.TurnNumber; }
    bool idle() const { return !scr_ServerWorldBusy(host->g); }
    bool submitted(int seat) const { return host->s.SubmittedAR[size_t(seat - 1)]; }
    bool guestsAt(int r) const {
        for (const auto& c : guests)
            if (c->s.NetworkMode != 2 || c->c.TurnNumber != r || c->c.SessionPhase != 1)
                return false;
        return true;
    }
    bool stored(int r) const {
        return fs::exists(fs::path(host->s.CampaignRoot) / ("Host/Turn" + std::to_string(r)) /
                          "Master_BeginningState.hxl");
    }
    static void submitPolicy(Node& c) {
        policyDraftOrders(c.g, 16);
        scr_NetworkSubmit(c.g);
    }

    // The unstopped run, played once for every case (by whichever runs first).
    void ensureReference() {
        static bool played = false;
        if (!played) {
            played = true;
            playReference();
            guests.clear();
            host.reset();
        }
        ASSERT_EQ(referenceDeliveries.size(), 2u) << "the unstopped run did not finish";
    }

    // The first run: a 3x3 galaxy (the two guests and the NPC seats whose homes fit), round 1
    // played, round 2 stored; that is copied; then round 2 played to its end.
    void playReference() {
        root = work / "reference";
        startHost();
        host->p.env_.set("QUORVANE_GALAXY_NAME", "Vega");
        host->start();
        ASSERT_TRUE(until([&] { return host->s.NetworkMode == 1; }));
        for (int i = 0; i < 8 && host->s.GameSectorWidth != 3; ++i)
            scr_NetworkCommand(host->g, "CycleGalaxySize");
        ASSERT_EQ(host->s.GameSectorWidth, 3);
        const char* names[] = {"Alice", "Bruno"};
        for (int i = 0; i < 2; ++i) {
            guests.push_back(std::make_unique<Node>(root / names[i]));
            Node& c = *guests.back();
            c.start();
            join(c, names[i], 1);
            ASSERT_TRUE(until([&] {
                return c.s.ClientRegistrationConfirmed && c.c.LocalPlayerID == i + 1;
            })) << logs();
            ASSERT_TRUE(scr_NetworkColorUpdate(c.g, 2 + i, i, 8 - i));
            ASSERT_TRUE(scr_NetworkLobbyUpdate(c.g, 3 + i, 1));
        }
        ASSERT_TRUE(until([&] { return host->s.LobbyReadyAR[0] && host->s.LobbyReadyAR[1]; }));
        scr_NetworkCommand(host->g, "Start");
        ASSERT_EQ(host->s.SessionPhase, 1) << host->c.OrderStatus;
        ASSERT_GT(host->g.WorldState.PlayerCount, 2) << "no NPC seat";
        ASSERT_TRUE(until([&] { return guestsAt(1) && idle(); }));
        settle();
        for (auto& c : guests) submitPolicy(*c);
        ASSERT_TRUE(until([&] { return round() == 2 && guestsAt(2) && idle(); })) << logs();
        settle();
        ASSERT_TRUE(stored(2));

        // Every program's data root as round 2 opened, for the cases to start from.
        fs::create_directories(work / "round2");
        for (const char* who : {"host", "Alice", "Bruno"})
            fs::copy(root / who, work / "round2" / who, fs::copy_options::recursive);

        for (auto& c : guests) submitPolicy(*c);
        ASSERT_TRUE(until([&] { return round() == 3 && guestsAt(3) && idle(); })) << logs();
        settle();
        referenceDeliveries = deliveries(*host);
        ASSERT_EQ(referenceDeliveries.size(), 2u);
        for (auto& c : guests) referenceViews.push_back(bytesOf(c->snapshots.back()));
        guests.clear();
        host.reset();
    }

    // The host program of this case's data root: its newest checkpoint loaded, the guests
    // back in its lobby and ready, and the round resumed.
    void openHost() {
        startHost();
        host->start();
        ASSERT_TRUE(until([&] { return !host->s.DedicatedStartupPending; }));
        scr_NetworkCommand(host->g, "LoadLatest");
        ASSERT_TRUE(host->s.LoadedCampaign) << host->c.OrderStatus;
        for (auto& c : guests) {
            scr_NetworkClose(c->g);
            c->s.NetworkMode = 0;
            join(*c, "", 2);
        }
        ASSERT_TRUE(until([&] {
            return host->s.ConnectedAR[0] && host->s.ConnectedAR[1] &&
                   guests[0]->s.ClientRegistrationConfirmed &&
                   guests[1]->s.ClientRegistrationConfirmed;
        })) << logs();
        for (auto& c : guests) ASSERT_TRUE(scr_NetworkLobbyUpdate(c->g, c->c.LobbyRaceID, 1));
        ASSERT_TRUE(until([&] { return host->s.LobbyReadyAR[0] && host->s.LobbyReadyAR[1]; }));
        scr_NetworkCommand(host->g, "Start");
        ASSERT_EQ(host->s.SessionPhase, 1) << host->c.OrderStatus;
    }
    // The host stopped as a killed program stops: its objects go, its files stay.
    void stopHost() {
        host.reset();
        ASSERT_TRUE(until([&] {
            return std::all_of(guests.begin(), guests.end(),
                               [](const auto& c) { return c->s.NetworkMode == 4; });
        }));
        openHost();
    }

    void play(Moment moment, const std::string& name) {
        root = work / name;
        fs::create_directories(root);
        for (const char* who : {"host", "Alice", "Bruno"})
            fs::copy(work / "round2" / who, root / who, fs::copy_options::recursive);
        guests.push_back(std::make_unique<Node>(root / "Alice"));
        guests.push_back(std::make_unique<Node>(root / "Bruno"));
        for (auto& c : guests) c->start();
        openHost();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(until([&] { return guestsAt(2) && idle(); })) << logs();
        Node& alice = *guests[0];
        Node& bruno = *guests[1];

        switch (moment) {
            case Moment::BeforeSubmission:
                stopHost();
                if (HasFatalFailure()) return;
                ASSERT_TRUE(until([&] { return guestsAt(2); }));
                submitPolicy(alice);
                submitPolicy(bruno);
                break;
            case Moment::AfterSubmission:
                submitPolicy(alice);
                ASSERT_TRUE(until([&] { return submitted(1) && alice.c.SubmittedTurn; }));
                stopHost();
                if (HasFatalFailure()) return;
                // The restored host counts her stored orders: her screen says so.
                ASSERT_TRUE(until([&] { return guestsAt(2) && submitted(1); })) << logs();
                ASSERT_TRUE(until([&] { return alice.c.SubmittedTurn; }));
                submitPolicy(bruno);
                break;
            case Moment::DuringResolution: {
                submitPolicy(alice);
                ASSERT_TRUE(until([&] { return submitted(1); }));
                // Slices of a few budget checks each, so the round resolves over many frames.
                host->p.clock_.setTimerStepUs(5000);
                submitPolicy(bruno);
                ASSERT_TRUE(until([&] {
                    return host->s.CurrentResolvingPlayerID != 0 && scr_ServerWorkActive(host->g);
                })) << logs();
                ASSERT_EQ(round(), 2);
                stopHost();
                break;
            }
            case Moment::AfterPublication:
                submitPolicy(alice);
                submitPolicy(bruno);
                ASSERT_TRUE(until([&] { return round() == 3 && stored(3) && idle(); }));
                stopHost();
                break;
            case Moment::SubmitsAgain:
                // A pass first (her queue is empty), stored before the stop.
                ASSERT_EQ(alice.c.PendingCount, 0);
                scr_NetworkSubmit(alice.g);
                ASSERT_TRUE(until([&] { return submitted(1); }));
                stopHost();
                if (HasFatalFailure()) return;
                ASSERT_TRUE(until([&] { return guestsAt(2) && alice.c.SubmittedTurn; })) << logs();
                EXPECT_EQ(host->s.OrderCountAR[0], 0);
                // Her newer orders replace the pass the way they would have without the stop.
                scr_NetworkUndoSubmission(alice.g);
                ASSERT_TRUE(until([&] { return !alice.c.UndoSubmissionPending; }));
                ASSERT_FALSE(submitted(1)) << alice.c.OrderStatus;
                submitPolicy(alice);
                ASSERT_TRUE(until([&] { return submitted(1); })) << alice.c.OrderStatus;
                submitPolicy(bruno);
                break;
        }
        if (HasFatalFailure()) return;
        ASSERT_TRUE(until([&] { return round() == 3 && guestsAt(3) && idle(); }))
            << "round " << round() << logs();
        settle();
        // Resolved once: round 3 is open and stays so.
        EXPECT_EQ(round(), 3);
        EXPECT_TRUE(stored(3));
        EXPECT_FALSE(fs::exists(fs::path(host->s.CampaignRoot) / "Host/Turn4"));
        EXPECT_EQ(deliveries(*host), referenceDeliveries);
        for (size_t i = 0; i < guests.size(); ++i) {
            ASSERT_FALSE(guests[i]->snapshots.empty());
            EXPECT_EQ(bytesOf(guests[i]->snapshots.back()), referenceViews[i]) << "guest " << i;
        }
    }
};

TEST_P(HostRestart, ResolvesTheRoundOnceAsAnUnstoppedHost) {
    ensureReference();
    if (HasFatalFailure()) return;
    play(GetParam().moment, GetParam().name);
}

const MomentCase kMoments[] = {
    {Moment::BeforeSubmission, "BeforeSubmission"}, {Moment::AfterSubmission, "AfterSubmission"},
    {Moment::DuringResolution, "DuringResolution"}, {Moment::AfterPublication, "AfterPublication"},
    {Moment::SubmitsAgain, "SubmitsAgain"},
};
INSTANTIATE_TEST_SUITE_P(EveryMoment, HostRestart, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<MomentCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
