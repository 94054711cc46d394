// A test client for the end-to-end tests: a Game on the test platform, but with real
// loopback sockets that reach the port given (another process's listener), which joins a
// host with "Join" and "CompleteJoin" and reports whether it was seated in the host's roster.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/application.h"
#include "game.h"
#include "host/server_loop.h"
#include "host/session_commands.h"
#include "platform/asio_sockets.h"
#include "platform/test_platform.h"
#include "support/raw_socket.h"

namespace {

struct ClientPlatform : TestPlatform {
    Sockets& sockets() override { return net; }
    AsioSockets net{true};
};

}  // namespace

int main(int argc, char** argv) {
    // The scripts ask for a port the system reports free rather than guessing one.
    if (argc == 2 && std::string(argv[1]) == "--free-port") {
        std::printf("%d\n", freeLoopbackPort());
        return 0;
    }
    if (argc < 2) return 2;
    ClientPlatform p;
    Game g{p};
    scr_ApplicationCreate(g);
    obj_ServerController& s = g.ServerController;
    scr_NetworkCommand(g, "Join");
    s.JoinIntent = 1;
    s.PendingJoinAddress = "127.0.0.1";
    s.PendingJoinPort = std::atoi(argv[1]);
    g.ClientController.LocalPlayerName = "Tester";
    scr_NetworkCommand(g, "CompleteJoin");
    // Frames on the real clock's pace; the deadline is the join's own time-out.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (s.NetworkMode == 2 && !s.ClientConnectionReady &&
           std::chrono::steady_clock::now() < until) {
        p.clock_.advanceMs(10);
        serverControllerNetworkEvents(g);
        serverControllerStep(g);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Registered, and the host's roster (its lobby snapshot) holds this player's seat.
    const obj_ClientController& c = g.ClientController;
    auto seated = [&] {
        return s.ClientRegistrationConfirmed && c.LocalPlayerID >= 1 &&
               c.ConnectedAR[size_t(c.LocalPlayerID - 1)];
    };
    while (s.NetworkMode == 2 && !seated() && std::chrono::steady_clock::now() < until) {
        p.clock_.advanceMs(10);
        serverControllerNetworkEvents(g);
        serverControllerStep(g);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("mode=%d ready=%d seat=%d status=%s\n", s.NetworkMode,
                s.ClientConnectionReady ? 1 : 0, seated() ? c.LocalPlayerID : 0,
                c.OrderStatus.c_str());
    return seated() ? 0 : 1;
}
