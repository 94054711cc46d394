// The seat proof and pairing messages (45 to 51) through the dispatcher to the real handlers
// of a plain host with a loaded campaign (seat requests, pairing requests, redemption) and of
// a client (challenges, status, route), plus each message's reader on the raw input.
//
// Input: one flags byte (bit 0: the client, else the host; bit 1: a pairing code is pending;
// bit 2: the seat has a device; bit 3: a live pairing code), then messages each preceded by a
// u16 length. A message whose type byte is 0xFF is taken as a seat profile for the host.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "answering_platform.h"
#include "app/application.h"
#include "game.h"
#include "host/device_pairing.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "net/profile_message.h"
#include "platform/files.h"
#include "storage/private_seat_files.h"
#include "storage/private_seat_keys.h"

namespace {

constexpr int kSocket = 9;
constexpr int kPeer = 1;
constexpr uint32_t kHigh = 20000, kLow = 77;

struct World {
    AnsweringPlatform platform;
    Game game{platform};
    std::string folder;
    World() {
        scr_ApplicationCreate(game);
        game.ServerController.SaveRoot = platform.dataRoot();
        folder = pathJoin(platform.dataRoot(), "Campaign_20000-77");
        platform.files().makeDirs(folder);
    }

    void reset(uint8_t flags) {
        obj_ServerController& s = game.ServerController;
        scr_NetworkTransportReset(game);
        scr_PrivateSeatReset(game);
        (void)platform.files().removeFile(pathJoin(folder, kPrivateSeatDevicesFile));
        (void)platform.files().removeFile(pathJoin(folder, kPrivateSeatCodesFile));
        const bool client = flags & 1;
        s.NetworkMode = client ? 2 : 1;
        s.ServerSocket = 100;
        s.SessionPhase = 1;
        s.LoadedCampaign = true;
        s.CampaignIDHigh = kHigh;
        s.CampaignIDLow = kLow;
        s.RosterPlayerCount = 2;
        for (size_t p = 0; p < s.PeerSocketAR.size(); ++p) {
            s.PeerSocketAR[p] = -1;
            s.ConnectedAR[p] = false;
            s.PeerCampaignHighAR[p] = 0;
        }
        s.PeerSocketAR[kPeer] = kSocket;
        for (size_t k = 0; k < 2; ++k) {
            s.PlayerIdentityKindAR[k] = 1;
            s.PlayerIdentityHighAR[k] = 500;
            s.PlayerIdentityLowAR[k] = uint32_t(k + 1);
            s.PlayerOpaqueHighAR[k] = 300;
            s.PlayerOpaqueLowAR[k] = uint32_t(k + 1);
            s.TurnPlayerAR[k] = true;
        }
        if (flags & 4) {
            (void)scr_PrivateSeatWriteInitialBinding(game, folder, kHigh, kLow, 300, 2,
                                                     scr_PrivateSeatPublicKey(game));
        }
        if (flags & 8) (void)scr_PrivateSeatIssueCode(game, kHigh, kLow, 300, 2, flags & 16);
        s.ClientSocket = kSocket;
        s.ClientConnectionReady = true;
        s.ClientKeswynAuthentication = false;
        s.ClientRegistrationConfirmed = false;
        s.PrivateDirectoryClient = false;
        s.ProfileSent = true;
        if (flags & 2) {
            s.PrivatePairCode = "0123456789abcdef01234567";
            if (flags & 32) s.PrivatePairNonce = std::string(64, 'a');
        }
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
        (void)readSeatChallenge(m, n);
        (void)readSeatProof(m, n);
        (void)readSeatStatus(m, n);
        (void)readPairRequest(m, n);
        (void)readPairChallenge(m, n);
        (void)readPairProof(m, n);
        (void)readPairRoute(m, n);
        if (n >= 1 && m[0] == 0xFF) {
            ProfileFields f{1, 500, 2, 2, kHigh, kLow, 0, false, ""};
            const std::vector<uint8_t> profile =
                profileMessageBytes(w.game.ServerController.BuildID, f);
            scr_NetworkPacketEvent(w.game, kSocket, profile.data(), profile.size());
        } else {
            scr_NetworkPacketEvent(w.game, kSocket, m, n);
        }
    });
    return 0;
}
