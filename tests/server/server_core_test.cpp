// The server roles built from the core library alone: this executable links the hosts, the
// directory and everything below them with the headless pieces of the platform, and neither
// the screens, the widgets, the application nor SDL. That it links at all is the proof that
// no server code reaches up into drawing; the tests then start a dedicated host that a
// client joins over real loopback TCP (its lobby snapshot decoded by the client's handlers)
// and a private directory that takes a connection.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "accounts/account_commands.h"
#include "accounts/shared_auth_slots.h"
#include "client/client_controller.h"
#include "client/client_messages.h"
#include "client/private_directory_client.h"
#include "client/seat_proof_client.h"
#include "directory/deadline_table.h"
#include "directory/directory_host.h"
#include "directory/lobby_messages.h"
#include "directory/private_directory_admission.h"
#include "game.h"
#include "host/directory_deferred.h"
#include "host/host_messages.h"
#include "host/network_lifecycle.h"
#include "host/seat_proof_gate.h"
#include "host/server_loop.h"
#include "host/server_utilities.h"
#include "host/server_work.h"
#include "host/session_commands.h"
#include "net/network_dispatcher.h"
#include "platform/test_platform.h"
#include "sim/world_state.h"
#include "storage/private_seat_keys.h"
#include "text/text.h"

namespace {

// The test back end without a drawing surface, as the headless back end has none: files in a
// fresh temporary root, a manual clock and real loopback sockets on ports of their own.
struct ServerPlatform : TestPlatform {
    bool canDraw() const override { return false; }
    Drawing* drawing() override { return nullptr; }
};

// What the program's wiring gives the server side of a Game: the dispatcher with every
// handler row of the core subsystems, and the seams whose operations live in the core.
void wireCoreRoles(Game& g) {
    NetworkSeams& n = g.ServerController.NetworkSeamsSet;
    n.scr_ServerWorldBusy = [](Game& gg) { return scr_ServerWorldBusy(gg); };
    n.scr_DirectoryDefer = [](Game& gg, int peer, const uint8_t* data, size_t size, uint32_t type) {
        return directoryDeferOrRefuse(gg, peer, data, size, type);
    };
    n.scr_SharedAuthBeginChallengeRedeem = [](Game& gg, const std::string& challenge,
                                              const std::string& secret, int key) {
        return scr_SharedAuthBeginChallengeRedeem(gg, challenge, secret, key);
    };
    n.clientBuildMismatch = clientOnBuildMismatch;
    networkDispatcherInstall(g);
    for (auto rows : {hostMessageHandlers(), clientMessageHandlers(), seatProofGateHandlers(),
                      seatProofClientHandlers(), privateDirectoryClientHandlers(),
                      directoryHostHandlers(), privateDirectoryHandlers(), accountClientHandlers()})
        for (NetworkHandlerRow& row : rows)
            networkHandlerRegister(g, row.role, row.type, std::move(row.handler));
    g.global.ServerLobbyRandomSeam = [](Game& gg, double n) {
        return scr_ServerLobbyRandom(gg, n);
    };
    g.ServerController.scr_ServerDeadlineUpsert = [](Game& gg, double h, double l, double turn,
                                                     double at) {
        return scr_ServerDeadlineUpsert(gg, h, l, turn, at);
    };
    ClientSeams& c = g.ClientController.Seams;
    c.NetworkCommand = [](Game& gg, const std::string& command) {
        scr_NetworkCommand(gg, command);
    };
    c.NetworkClose = [](Game& gg, bool keep) { scr_NetworkClose(gg, keep); };
    AccountSeams& a = g.ServerController.AccountSeam;
    a.scr_NetworkDisconnect = [](Game& gg, int peer) { scr_NetworkDisconnect(gg, peer); };
    a.scr_ServerLobbyNoticeFlush = [](Game& gg, int peer) {
        return scr_ServerLobbyNoticeFlush(gg, peer);
    };
}

// A Game created the way the program creates one, less everything that draws or reads input.
struct CoreNode {
    std::unique_ptr<ServerPlatform> platform = std::make_unique<ServerPlatform>();
    std::unique_ptr<Game> game;
    explicit CoreNode(std::initializer_list<std::pair<const char*, const char*>> env) {
        for (const auto& [name, value] : env) platform->env_.set(name, value);
        game = std::make_unique<Game>(*platform);
        Game& g = *game;
        scr_LanguageInit(g);
        scr_ServerWorkRegisterAll(g);
        wireCoreRoles(g);
        worldStateCreate(g);
        serverControllerCreate(g);
        scr_ClientControllerCreate(g);
        privateSeatSettingsLoad(g);
    }
    ~CoreNode() {
        if (game) serverControllerGameEnd(*game);
    }
    void frame() {
        platform->clock_.advanceMs(10);
        serverControllerNetworkEvents(*game);
        serverControllerStep(*game);
    }
    obj_ServerController& s() { return game->ServerController; }
    obj_ClientController& c() { return game->ClientController; }
};

// Frames of every node until `done`, for at most twenty seconds of real time.
bool until(std::initializer_list<CoreNode*> nodes, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (CoreNode* n : nodes) n->frame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(ServerCore, DedicatedHostSeatsAJoiningClient) {
    CoreNode host({{"QUORVANE_DEDICATED_HOST", "1"}, {"QUORVANE_GALAXY_NAME", "Core Rim"}});
    ASSERT_TRUE(host.s().DedicatedRenderDisabled);
    ASSERT_TRUE(until({&host}, [&] { return host.s().NetworkMode == 1; }))
        << "the dedicated host did not start hosting";
    ASSERT_GT(LoopbackSockets::remappedPort(host.s().GameListenPort), 0);

    CoreNode client({});
    obj_ServerController& cs = client.s();
    obj_ClientController& cc = client.c();
    scr_NetworkCommand(*client.game, "Join");
    cs.JoinIntent = 1;
    cs.PendingJoinAddress = "127.0.0.1";
    cs.PendingJoinPort = host.s().GameListenPort;
    cc.LocalPlayerName = "Tester";
    scr_NetworkCommand(*client.game, "CompleteJoin");
    // Registered, and the host's lobby snapshot (decoded and applied by the client's handlers)
    // holds this player's seat.
    const bool seated = until({&host, &client}, [&] {
        return cs.ClientRegistrationConfirmed && cc.LocalPlayerID >= 1 &&
               cc.ConnectedAR[size_t(cc.LocalPlayerID - 1)];
    });
    EXPECT_TRUE(seated) << "mode " << cs.NetworkMode << ", status: " << cc.OrderStatus;
}

TEST(ServerCore, PrivateDirectoryStartsAndTakesAConnection) {
    CoreNode directory({{"QUORVANE_PRIVATE_DIRECTORY_HOST", "1"}});
    ASSERT_TRUE(until({&directory}, [&] {
        return directory.s().NetworkMode == 1 && directory.s().DirectoryHostActive;
    })) << "the private directory did not start";
    const int port = directory.s().GameListenPort;
    ASSERT_GT(LoopbackSockets::remappedPort(port), 0);

    CoreNode device({});
    device.s().NetworkMode = 2;
    device.s().ClientSocket =
        device.game->platform.sockets().connect("127.0.0.1", port, 2000, kClientIncomingMessageCap);
    ASSERT_GE(device.s().ClientSocket, 0);
    EXPECT_TRUE(until({&directory, &device}, [&] {
        for (int socket : directory.s().PeerSocketAR)
            if (socket >= 0) return true;
        return false;
    })) << "the directory never took the device's connection";
}

}  // namespace
