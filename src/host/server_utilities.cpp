/*
 * Serves stored deliveries, ties directory connections to campaign seats, finalizes files and
 * draws lobby random numbers. The two directory functions work on the same peer rows: binding a
 * started seat fills in the campaign, player and opaque values that sending a snapshot later
 * compares. Both first check that the slot still holds the connection the caller had in mind,
 * because work spread over frames can outlive it.
 */
#include "host/server_utilities.h"

#include <cmath>
#include <optional>

#include "game.h"
#include "host/galaxy_random.h"
#include "host/network_lifecycle.h"
#include "net/network_transport.h"
#include "storage/seat_files.h"

namespace {

// Has to pass before a peer number is cast to size_t, where a negative one would become a huge
// index.
bool peerIndexValid(int peer) {
    return peer >= 0 && peer < kPeerSlotCount;
}

// The slot still holds the same connection, verified as this account.
bool sameVerifiedConnection(const obj_ServerController& s, int peer, int key, int64_t account,
                            int socket) {
    // A slot number alone proves nothing, since slots are reused. The test for a negative socket
    // keeps a caller without a connection from matching an empty slot.
    const size_t p = size_t(peer);
    return socket >= 0 && s.PeerSocketAR[p] == socket && s.PeerAuthKeyAR[p] == key &&
           s.PeerAuthStateAR[p] == 4 && s.PeerAuthAccountIDAR[p] == account;
}

bool seatIsAccount(const obj_ServerController& s, int seat, int64_t account) {
    return seat >= 0 && seat < kMaxHumanPlayers && s.PlayerIdentityKindAR[size_t(seat)] == 3 &&
           int64_t(s.PlayerIdentityHighAR[size_t(seat)]) == account;
}

}  // namespace

bool scr_ServerDeliveryMatches(Game& g, const std::string& path, int round) {
    return saveDeliveryMatches(g, path, round);
}

std::string scr_ServerDeliveryPath(Game& g, const std::string& path, int round) {
    // A negative round asks for no particular round, so the given path is used as it is.
    if (round < 0) return path;
    const size_t cut = path.rfind('/');
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    // For round 7, "a/b/p1" becomes "a/b/TurnSlot1/p1". Rounds 5 and 7 share that slot, so the
    // copy is used only if its content is really from the round asked for.
    const std::string slot = folder + "TurnSlot" + std::to_string(round % 2) + "/" + name;
    return scr_ServerDeliveryMatches(g, slot, round) ? slot : path;
}

bool scr_ServerDirectorySendSnapshot(Game& g, int peer, int key, int64_t account, int socket,
                                     int playerId, const ByteBuffer& message) {
    obj_ServerController& s = g.ServerController;
    if (!peerIndexValid(peer) || !sameVerifiedConnection(s, peer, key, account, socket))
        return false;
    const size_t p = size_t(peer);
    const int seat = playerId - 1;
    // The order matters: seatIsAccount checks the range of seat, and only after it may seat index
    // the opaque rows.
    if (s.PeerCampaignAccountAR[p] != account || s.PeerCampaignHighAR[p] != s.CampaignIDHigh ||
        s.PeerCampaignLowAR[p] != s.CampaignIDLow || s.PeerCampaignPlayerAR[p] != playerId ||
        !seatIsAccount(s, seat, account) ||
        s.PeerOpaqueHighAR[p] != s.PlayerOpaqueHighAR[size_t(seat)] ||
        s.PeerOpaqueLowAR[p] != s.PlayerOpaqueLowAR[size_t(seat)])
        return false;
    if (!scr_NetworkSend(g, socket, message)) return false;
    // Moves on only after a successful send, so a failed one leaves the recorded turn unchanged.
    s.PeerCampaignTurnAR[p] = g.WorldState.TurnNumber;
    return true;
}

bool scr_ServerDirectoryBindStartedSeat(Game& g, int peer, int key, int64_t account, int socket,
                                        int playerId, int lobby) {
    obj_ServerController& s = g.ServerController;
    if (!peerIndexValid(peer) || !sameVerifiedConnection(s, peer, key, account, socket))
        return false;
    const size_t p = size_t(peer);
    const int seat = playerId - 1;
    // The link must hold both ways: the peer names this lobby and seat, and the lobby's seat names
    // this peer.
    if (lobby < 0 || lobby >= kServerLobbyCapacity || s.PeerLobbyAR[p] != lobby ||
        s.PeerLobbySeatAR[p] != seat || seat < 0 || seat >= kServerLobbySeatRows ||
        !seatIsAccount(s, seat, account) ||
        s.ServerLobbyPeerAR[size_t(lobby)][size_t(seat)] != peer)
        return false;
    // One account gets one connection per campaign. If another verified connection already has it,
    // that one stays and the new peer is disconnected.
    for (int other = 0; other < kPeerSlotCount; ++other) {
        const size_t o = size_t(other);
        if (other == peer || s.PeerSocketAR[o] < 0 || s.PeerAuthStateAR[o] != 4) continue;
        if (s.PeerCampaignAccountAR[o] == account && s.PeerCampaignHighAR[o] == s.CampaignIDHigh &&
            s.PeerCampaignLowAR[o] == s.CampaignIDLow) {
            scr_NetworkDisconnect(g, peer);
            return false;
        }
    }
    s.PeerCampaignHighAR[p] = s.CampaignIDHigh;
    s.PeerCampaignLowAR[p] = s.CampaignIDLow;
    s.PeerCampaignPlayerAR[p] = playerId;
    s.PeerCampaignTurnAR[p] = g.WorldState.TurnNumber;
    s.PeerOpaqueHighAR[p] = s.PlayerOpaqueHighAR[size_t(seat)];
    s.PeerOpaqueLowAR[p] = s.PlayerOpaqueLowAR[size_t(seat)];
    s.PeerCampaignAccountAR[p] = account;
    return true;
}

bool scr_ServerFinalizeFile(Game& g, const std::string& tempPath, const std::string& finalPath) {
    FileSystem& fs = g.platform.files();
    const std::optional<std::string> data = fs.readAll(tempPath);
    // With no temporary file to read, an existing final file counts as success, so finalizing the
    // same file twice still returns true.
    if (!data) return fs.exists(finalPath);
    // Renamed over the old file, never deleted first.
    std::string error;
    const bool replaced = replaceFileAtomic(fs, finalPath, *data, error) == FileStep::None;
    // Removed only after the replacement worked, so a failed one keeps the new data on disk.
    if (replaced && tempPath != finalPath + ".tmp") (void)fs.removeFile(tempPath);
    if (!replaced) g.platform.log().debug("QVNet finalize failed: " + error);
    return fs.exists(finalPath);
}

int64_t scr_ServerLobbyRandom(Game& g, double n) {
    std::optional<GalaxyRandomState>& rng = g.global.ServerLobbyRNG;
    // Seeded on the first draw only; later draws continue the same stream.
    if (!rng) {
        const double seed = std::floor(double(g.platform.clock().timerUs())) +
                            std::floor(g.platform.clock().dateTimeNow() * 86400000.0);
        rng = GalaxyRandomState{galaxyRandomSeedState(std::fabs(seed))};
    }
    // Clamped while still a double, because casting NaN, infinity or a value out of range to an
    // integer is undefined. An n of 6.9 becomes 6 and draws from 0 to 5; a non-finite n becomes 1.
    double m = std::isfinite(n) ? std::floor(n) : 1;
    if (m < 1) m = 1;
    if (m > 2147483646) m = 2147483646;
    return scr_GalaxyRandom(*rng, int64_t(m));
}
