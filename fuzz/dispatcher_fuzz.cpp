// Feeds whole frames to the message dispatcher in each receiving role and checks its promises:
// a handler sees only a type its role takes, at the size the catalogue allows, from a known
// peer (on a host) and of this build; a host never takes more than a client may send; every
// answer opens with the header; and nothing is read past a message's end (each message is a
// private copy, so the sanitizer catches it).
//
// Input: one flags byte (bits 0-1: role 0 plain host, 1 public directory, 2 private directory,
// 3 client; bit 2: the peer is registered or verified; bit 3: the peer is bound to a campaign;
// bit 4: the world is busy; bit 5: the rest is a framed byte stream as a connection delivers it,
// else messages each preceded by a u16 length), then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "answering_platform.h"
#include "game.h"
#include "net/message_catalogue.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"

namespace {

constexpr int kSocket = 9;
constexpr int kPeer = 4;

struct World {
    AnsweringPlatform platform;
    Game game{platform};
    NetworkRole role = NetworkRole::PlainHost;
    bool busy = false;

    World() {
        obj_ServerController& s = game.ServerController;
        for (size_t r = 0; r < kNetworkRoleCount; ++r) {
            for (uint32_t t = 1; t <= kMessageTypeCount; ++t) {
                networkHandlerRegister(
                    game, NetworkRole(r), t,
                    [this, r](Game& g, const NetworkMessage& m) { check(g, NetworkRole(r), m); });
            }
        }
        s.NetworkSeamsSet.scr_ServerWorldBusy = [this](Game&) { return busy; };
        s.NetworkSeamsSet.scr_DirectoryDefer = [](Game& g, int peer, const uint8_t* d, size_t n,
                                                  uint32_t type) {
            PacketHeader h;
            if (peer != kPeer || !packetHeaderRead(d, n, h) || h.type != type ||
                !g.ServerController.DirectoryHostActive) {
                std::abort();
            }
            return true;
        };
        networkDispatcherInstall(game);
    }

    void check(Game& g, NetworkRole r, const NetworkMessage& m) {
        const obj_ServerController& s = g.ServerController;
        PacketHeader h;
        if (r != role || !packetHeaderRead(m.data, m.size, h) || h.magic != kPacketMagic ||
            h.buildId != s.BuildID || h.type != m.type || m.size > kMaxMessageSize) {
            std::abort();
        }
        // The exchanges before verification: device proofs and pairing, by host kind.
        const bool plain = r == NetworkRole::PlainHost;
        const bool early =
            (m.type == 46 && plain) || (m.type == 53 && r == NetworkRole::PrivateDirectory) ||
            ((m.type == 48 || m.type == 50) && (plain || r == NetworkRole::PrivateDirectory));
        if ((!early && !networkRoleTakes(r, m.type)) ||
            !messageSizeValid(m.type, m.data, m.size, r))
            std::abort();
        if (r == NetworkRole::Client) {
            if (m.socket != s.ClientSocket) std::abort();
        } else if (m.peer != kPeer || m.socket != kSocket || m.size > kHostIncomingMessageCap) {
            std::abort();
        }
    }

    void reset(uint8_t flags) {
        obj_ServerController& s = game.ServerController;
        scr_NetworkTransportReset(game);
        role = NetworkRole(flags & 3);
        busy = flags & 16;
        s.NetworkMode = role == NetworkRole::Client ? 2 : 1;
        s.DirectoryHostActive =
            role == NetworkRole::PublicDirectory || role == NetworkRole::PrivateDirectory;
        s.PrivateDirectoryHostActive = role == NetworkRole::PrivateDirectory;
        s.SharedAuthIntegrationEnabled = true;
        for (size_t p = 0; p < s.PeerSocketAR.size(); ++p) s.PeerSocketAR[p] = -1;
        s.PeerSocketAR[kPeer] = kSocket;
        const bool admitted = flags & 4;
        s.ConnectedAR[kPeer] = admitted;
        s.PeerAuthStateAR[kPeer] = admitted ? 4 : 2;
        s.PeerAuthAccountIDAR[kPeer] = admitted ? 5 : 0;
        s.PeerAuthChallengeIDAR[kPeer] = "ch";
        s.PeerCampaignHighAR[kPeer] = (flags & 8) ? 3 : 0;
        s.PeerLobbyAR[kPeer] = -1;
        s.ClientSocket = kSocket;
        s.ClientConnectionReady = true;
        s.ClientKeswynAuthentication = false;
        s.PrivateDirectoryClient = false;
    }
};

World& world() {
    static World w;
    return w;
}

void deliver(Game& g, const uint8_t* m, size_t n) {
    // A private copy, so a read past the message's end is caught.
    std::vector<uint8_t> copy(m, m + n);
    scr_NetworkPacketEvent(g, kSocket, copy.data(), copy.size());
    scr_NetworkTransportStep(g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    World& w = world();
    Game& g = w.game;
    const uint8_t flags = data[0];
    w.reset(flags);
    const uint8_t* p = data + 1;
    size_t left = size - 1;
    if (flags & 32) {
        const size_t cap =
            w.role == NetworkRole::Client ? kClientIncomingMessageCap : kHostIncomingMessageCap;
        SocketFrameReader reader(cap);
        std::vector<std::vector<uint8_t>> messages;
        reader.feed(p, left, messages);
        for (const auto& m : messages) {
            if (m.size() > cap) std::abort();
            deliver(g, m.data(), m.size());
        }
        return 0;
    }
    while (left >= 2) {
        size_t n = size_t(p[0]) | size_t(p[1]) << 8;
        p += 2;
        left -= 2;
        n = std::min(n, left);
        deliver(g, p, n);
        p += n;
        left -= n;
    }
    return 0;
}
