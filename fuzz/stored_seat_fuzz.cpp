// A returning seat's stored files and the directory host's resume messages: the delivery and
// the submission read back from disk, and resume list, resume open and resuming profile
// messages fed to a public directory's handlers for a verified peer. Nothing may crash or
// read past its input, and a served file keeps its length.
//
// Input: one selector byte (0: a stored delivery, 1: a stored submission, else messages each
// preceded by a u16 length), then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "answering_platform.h"
#include "app/application.h"
#include "directory/directory_host.h"
#include "directory/seat_binding.h"
#include "game.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"

namespace {

constexpr int kSocket = 9;
constexpr int kPeer = 0;

struct World {
    AnsweringPlatform platform;
    Game game{platform};
    World() { scr_ApplicationCreate(game); }
    void reset() {
        obj_ServerController& s = game.ServerController;
        scr_NetworkTransportReset(game);
        s.NetworkMode = 1;
        s.DirectoryHostActive = true;
        s.SessionPhase = 0;
        for (size_t p = 0; p < s.PeerSocketAR.size(); ++p) s.PeerSocketAR[p] = -1;
        s.PeerSocketAR[kPeer] = kSocket;
        s.PeerAuthStateAR[kPeer] = 4;
        s.PeerAuthAccountIDAR[kPeer] = 1001;
        s.PeerLobbyAR[kPeer] = -1;
        s.PeerCampaignHighAR[kPeer] = s.PeerCampaignLowAR[kPeer] = 0;
        s.PeerCampaignAccountAR[kPeer] = 0;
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
    w.reset();
    // A private copy, so a read past the end is caught.
    std::vector<uint8_t> rest(data + 1, data + size);
    if (data[0] == 0) {
        const std::vector<uint8_t> out =
            deliveryPacketFromStored(w.game, rest.data(), rest.size(), 7, 8, 2, 3);
        if (!out.empty() && out.size() != rest.size()) std::abort();
        return 0;
    }
    if (data[0] == 1) {
        const std::vector<uint8_t> out =
            submittedOrdersReviewFromStored(w.game, rest.data(), rest.size(), 7, 8, 1);
        if (!out.empty() && out.size() != rest.size()) std::abort();
        return 0;
    }
    forEachFuzzMessage(rest.data(), rest.size(), [&](const uint8_t* m, size_t n) {
        scr_NetworkPacketEvent(w.game, kSocket, m, n);
    });
    return 0;
}
