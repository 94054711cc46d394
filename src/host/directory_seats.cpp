/*
 * Guards two actions that tie a connection to a campaign seat: binding a peer when its lobby's
 * campaign has started, and sending it the campaign snapshot. Both first check that the peer slot
 * still holds the given socket, key and account and that the seat belongs to that account. The
 * binding writes the campaign id, player number and opaque pair to the peer's arrays, and the
 * snapshot goes out only while these still match the campaign's own values.
 */
#include "host/directory_seats.h"

#include "game.h"
#include "host/network_lifecycle.h"
#include "net/network_transport.h"

namespace {

bool sameConnection(const obj_ServerController& s, int peer, int key, int64_t account, int socket) {
    if (peer < 0 || peer >= kPeerSlotCount) return false;
    const size_t p = size_t(peer);
    return socket >= 0 && s.PeerSocketAR[p] == socket && s.PeerAuthKeyAR[p] == key &&
           s.PeerAuthStateAR[p] == 4 && s.PeerAuthAccountIDAR[p] == account && account > 0;
}

// Player ids count from 1, so player 1 is row 0. A seat of another identity kind fails even if its
// number equals the account.
bool serviceSeat(const obj_ServerController& s, int playerId, int64_t account) {
    if (playerId < 1 || playerId > kMaxHumanPlayers) return false;
    const size_t k = size_t(playerId - 1);
    return s.PlayerIdentityKindAR[k] == 3 && int64_t(s.PlayerIdentityHighAR[k]) == account;
}

}  // namespace

bool scr_ServerDirectorySendSnapshot(Game& g, int peer, int key, int64_t account, int socket,
                                     int playerId, const ByteBuffer& message) {
    obj_ServerController& s = g.ServerController;
    if (!sameConnection(s, peer, key, account, socket) || !serviceSeat(s, playerId, account))
        return false;
    const size_t p = size_t(peer);
    const size_t k = size_t(playerId - 1);
    if (s.PeerCampaignAccountAR[p] != account || s.PeerCampaignHighAR[p] != s.CampaignIDHigh ||
        s.PeerCampaignLowAR[p] != s.CampaignIDLow || s.PeerCampaignPlayerAR[p] != playerId ||
        s.PeerOpaqueHighAR[p] != s.PlayerOpaqueHighAR[k] ||
        s.PeerOpaqueLowAR[p] != s.PlayerOpaqueLowAR[k])
        return false;
    if (!scr_NetworkSend(g, socket, message)) return false;
    // Set only after a successful send, so a failed one leaves the peer's recorded turn unchanged.
    s.PeerCampaignTurnAR[p] = g.WorldState.TurnNumber;
    return true;
}

bool scr_ServerDirectoryBindStartedSeat(Game& g, int peer, int key, int64_t account, int socket,
                                        int playerId, int lobby) {
    obj_ServerController& s = g.ServerController;
    if (!sameConnection(s, peer, key, account, socket) || !serviceSeat(s, playerId, account) ||
        lobby < 0 || lobby >= kServerLobbyCapacity)
        return false;
    const size_t p = size_t(peer);
    const int pos = playerId - 1;
    // Both tables must agree: the peer names this lobby and position, and the seat there names the
    // peer. Player 5 belongs at position 4.
    if (s.PeerLobbyAR[p] != lobby || s.PeerLobbySeatAR[p] != pos || pos >= kServerLobbySeatRows ||
        s.ServerLobbyPeerAR[size_t(lobby)][size_t(pos)] != peer)
        return false;
    for (int q = 0; q < kPeerSlotCount; ++q) {
        const size_t o = size_t(q);
        if (q == peer || s.PeerSocketAR[o] < 0 || s.PeerAuthStateAR[o] != 4) continue;
        // One account may have only one authenticated connection bound to this campaign.
        if (s.PeerAuthAccountIDAR[o] == account && s.PeerCampaignHighAR[o] == s.CampaignIDHigh &&
            s.PeerCampaignLowAR[o] == s.CampaignIDLow) {
            // The earlier binding stays; this connection goes.
            scr_NetworkDisconnect(g, peer);
            return false;
        }
    }
    const size_t k = size_t(pos);
    // All checks are over by here, so a false return never leaves a half-written binding.
    s.PeerCampaignHighAR[p] = s.CampaignIDHigh;
    s.PeerCampaignLowAR[p] = s.CampaignIDLow;
    s.PeerCampaignPlayerAR[p] = playerId;
    s.PeerCampaignTurnAR[p] = g.WorldState.TurnNumber;
    s.PeerOpaqueHighAR[p] = s.PlayerOpaqueHighAR[k];
    s.PeerOpaqueLowAR[p] = s.PlayerOpaqueLowAR[k];
    s.PeerCampaignAccountAR[p] = account;
    return true;
}
