// Feeds messages to the real handlers of a plain host and of a client, as the dispatcher hands
// them over: profiles, lobby colours and races, orders, undo, cheats and releases on the host;
// registration, refusals, route status, notices, resume lists and snapshots on the client.
// Nothing may crash or read past a message, and every answer opens with the header.
//
// Input: one flags byte (bit 0: the client, else the host; bit 1: the host's game runs; bit 2:
// the peer is registered), then messages each preceded by a u16 length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "answering_platform.h"
#include "app/application.h"
#include "game.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "net/packet_header.h"

namespace {

constexpr int kSocket = 9;
constexpr int kPeer = 1;

struct World {
    AnsweringPlatform platform;
    Game game{platform};
    World() { scr_ApplicationCreate(game); }

    void reset(uint8_t flags) {
        obj_ServerController& s = game.ServerController;
        obj_ClientController& c = game.ClientController;
        scr_NetworkTransportReset(game);
        const bool client = flags & 1;
        s.NetworkMode = client ? 2 : 1;
        s.SessionPhase = (flags & 2) ? 1 : 0;
        s.CampaignIDHigh = (flags & 2) ? 20000 : 0;
        s.CampaignIDLow = (flags & 2) ? 77 : 0;
        s.LoadedCampaign = false;
        s.RosterPlayerCount = 2;
        for (size_t p = 0; p < s.PeerSocketAR.size(); ++p) {
            s.PeerSocketAR[p] = -1;
            s.ConnectedAR[p] = false;
        }
        s.PeerSocketAR[kPeer] = kSocket;
        s.ConnectedAR[kPeer] = flags & 4;
        s.PlayerIdentityKindAR[kPeer] = 1;
        s.PeerCampaignHighAR[kPeer] = s.CampaignIDHigh;
        s.PeerCampaignLowAR[kPeer] = s.CampaignIDLow;
        s.ClientSocket = kSocket;
        s.ClientConnectionReady = true;
        s.ClientKeswynAuthentication = false;
        s.PrivateDirectoryClient = false;
        s.ClientAuthState = 3;
        s.DirectoryClientActive = flags & 8;
        s.DirectoryClientPurpose = 2;
        s.PrivatePairCode.clear();
        c.CampaignIDHigh = 20000;
        c.CampaignIDLow = 77;
    }
};

World& world() {
    static World w;
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    World& w = world();
    w.reset(data[0]);
    forEachFuzzMessage(data + 1, size - 1, [&](const uint8_t* m, size_t n) {
        scr_NetworkPacketEvent(w.game, kSocket, m, n);
    });
    return 0;
}
