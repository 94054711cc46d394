// A test device for the private-directory end-to-end test: a Game on the test platform with
// real loopback sockets and its own data root (so its device key outlives the process), that
// connects to the port given and answers the directory's challenge, properly ("proof") or by
// signing the bare nonce ("bare"). Prints "admitted" or "refused".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/application.h"
#include "client/private_directory_client.h"
#include "game.h"
#include "host/server_loop.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "platform/asio_sockets.h"
#include "platform/byte_buffer.h"
#include "platform/test_platform.h"
#include "storage/private_seat_keys.h"
#include "support/raw_socket.h"

namespace {

struct DevicePlatform : TestPlatform {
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
    if (argc < 4) return 2;
    DevicePlatform p;
    p.env_.set("QUORVANE_DATA_ROOT", argv[2]);
    const bool bare = std::string(argv[3]) == "bare";
    Game g{p};
    scr_ApplicationCreate(g);
    obj_ServerController& s = g.ServerController;
    bool refused = false;
    if (bare) {
        networkHandlerRegister(g, NetworkRole::Client, kMessageDirectoryChallenge,
                               [](Game& gg, const NetworkMessage& m) {
                                   const auto nonce = readDirectoryChallenge(m.data, m.size);
                                   if (!nonce) return;
                                   ByteBuffer b = scr_NetworkPacket(gg, kMessageDirectoryProof);
                                   scr_PrivateSeatWriteText(b, scr_PrivateSeatPublicKey(gg));
                                   scr_PrivateSeatWriteText(b, scr_PrivateSeatSign(gg, *nonce));
                                   (void)scr_NetworkSend(gg, m.socket, b);
                               });
    }
    networkHandlerRegister(g, NetworkRole::Client, kMessageDirectoryAccepted,
                           [&refused](Game& gg, const NetworkMessage& m) {
                               const auto v = readDirectoryAccepted(m.data, m.size);
                               if (!v) return;
                               refused = *v != 1;
                               scr_PrivateDirectoryClientAccepted(gg, *v);
                           });
    s.NetworkMode = 2;
    s.ClientSocket = p.net.connect("127.0.0.1", std::atoi(argv[1]), 5000,
                                   SocketLimits{kClientIncomingMessageCap});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s.ClientAuthState != 3 && !refused && s.NetworkMode == 2 &&
           std::chrono::steady_clock::now() < until) {
        p.clock_.advanceMs(10);
        serverControllerNetworkEvents(g);
        serverControllerStep(g);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool admitted = s.ClientAuthState == 3;
    std::printf("%s\n", admitted ? "admitted" : "refused");
    return admitted ? 0 : 1;
}
