// Peer account verification: host pass, client step and the challenge messages.
#include "accounts/peer_verification.h"

#include <algorithm>
#include <cmath>

#include "accounts/account_login_dialog.h"
#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "accounts/shared_auth_slots.h"
#include "core/seams.h"
#include "game.h"
#include "net/account_challenge_message.h"
#include "net/field_message.h"
#include "net/message_catalogue.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "net/packet_header.h"
#include "text/text.h"

namespace {

constexpr uint32_t kMessageAccountVerified = 20;
// Keys run from 1 to this value and then start again at 1, so 0 is free to mean that a peer has no
// key.
constexpr int kMaxPeerKey = 2000000000;

int peerSlots(const obj_ServerController& s) {
    return std::min<int>(s.MaxHumanPlayers, int(s.PeerSocketAR.size()));
}

// A slot number as the operations take it (its whole part), or -1 outside the peer slots.
int peerIndex(const obj_ServerController& s, double slot) {
    if (!std::isfinite(slot)) return -1;
    const double whole = std::trunc(slot);
    // The compare is done in double, before the cast, so a huge value cannot overflow int; 2.9
    // selects slot 2.
    return whole >= 0 && whole < peerSlots(s) ? int(whole) : -1;
}

void sendVerified(Game& g, int socket, bool accepted) {
    (void)networkSendFields(g, socket, kMessageAccountVerified, {accepted ? 1u : 0u});
}

// A finished create: the challenge goes to the peer, or the peer fails.
void createDone(Game& g, size_t p, int slot) {
    obj_ServerController& s = g.ServerController;
    const size_t r = size_t(slot);
    // These are copied out because collect releases the request slot as soon as this returns.
    s.PeerAuthChallengeIDAR[p] = s.SharedAuthRequestChallengeIDAR[r];
    s.PeerAuthRedeemSecretAR[p] = s.SharedAuthRequestRedeemSecretAR[r];
    // The earlier of the challenge's expiry and the ceiling counted from acceptance wins, so a
    // long-lived challenge does not extend a peer's wait.
    s.PeerAuthDeadlineMSAR[p] = std::min(s.SharedAuthRequestExpiresMSAR[r],
                                         s.PeerAcceptedMSAR[p] + kPeerVerificationCeilingMS);
    std::optional<ByteBuffer> offer =
        scr_SharedAuthChallengePacket(g, kMessageAccountChallengeOffer, s.PeerAuthChallengeIDAR[p]);
    // State 2 follows a sent offer. A packet that cannot be built or sent gives -1, which hostPass
    // acts on in the same pass.
    s.PeerAuthStateAR[p] = offer && scr_NetworkSend(g, s.PeerSocketAR[p], *offer) ? 2 : -1;
}

void redeemDone(Game& g, size_t p, int slot) {
    obj_ServerController& s = g.ServerController;
    s.PeerAuthAccountIDAR[p] = s.SharedAuthRequestAccountIDAR[size_t(slot)];
    // The secret is not needed after a finished redeem, so it is wiped rather than kept for the
    // life of the connection.
    sharedAuthWipe(s.PeerAuthRedeemSecretAR[p]);
    // State 4 lies outside the 1 to 3 that hostPass times out, so the zero deadline below cannot
    // expire a verified peer.
    s.PeerAuthStateAR[p] = 4;
    s.PeerAuthDeadlineMSAR[p] = 0;
    // Verified now: it stops counting against its address's limit of waiting connections.
    g.platform.sockets().admit(s.PeerSocketAR[p]);
    sendVerified(g, s.PeerSocketAR[p], true);
    if (s.DirectoryHostActive)
        (void)seamAsk(s.AccountSeam.scr_ServerLobbyNoticeFlush, false, g, int(p));
}

// States 1 and 3: takes the answer from the peer's request slot once it is in.
void collect(Game& g, size_t p) {
    obj_ServerController& s = g.ServerController;
    const int slot = scr_SharedAuthRequestFind(g, s.PeerAuthRequestIDAR[p]);
    // A request that can no longer be found leaves the state alone; the deadline test in hostPass
    // then ends the wait.
    if (slot < 0) return;
    const int state = s.SharedAuthRequestStateAR[size_t(slot)];
    if (state == 1) return;
    if (state == 2) {
        if (s.PeerAuthStateAR[p] == 1)
            createDone(g, p, slot);
        else
            redeemDone(g, p, slot);
    } else {
        s.PeerAuthStateAR[p] = -1;
    }
    scr_SharedAuthRequestRelease(g, slot);
    s.PeerAuthRequestIDAR[p] = -1;
}

void hostPass(Game& g) {
    obj_ServerController& s = g.ServerController;
    const int64_t now = g.platform.clock().runMs();
    for (int peer = peerSlots(s); peer-- > 0;) {
        const size_t p = size_t(peer);
        if (s.PeerSocketAR[p] < 0) continue;
        const int state = s.PeerAuthStateAR[p];
        if (state == 1 || state == 3) collect(g, p);
        // Read again because collect may have moved the state. An answer is taken before the
        // deadline is tested, so a redeem that is in when the pass runs still counts even past its
        // deadline.
        const int now_state = s.PeerAuthStateAR[p];
        if (now_state >= 1 && now_state <= 3 && now > s.PeerAuthDeadlineMSAR[p])
            s.PeerAuthStateAR[p] = -1;
        // Failures from collect, from the deadline and from scr_SharedAuthPendingPeerBegin all
        // meet here.
        if (s.PeerAuthStateAR[p] < 0) {
            // The refusal must go out before the connection is dropped, while the socket can still
            // carry it.
            sendVerified(g, s.PeerSocketAR[p], false);
            if (s.AccountSeam.scr_NetworkDisconnect) {
                s.AccountSeam.scr_NetworkDisconnect(g, peer);
            } else {
                // Without the host's drop the connection still goes, with its fields.
                networkDropConnection(g, s.PeerSocketAR[p]);
                scr_SharedAuthPendingPeerClear(g, peer);
                s.PeerSocketAR[p] = -1;
            }
        }
    }
}

void closeClientConnection(Game& g) {
    obj_ServerController& s = g.ServerController;
    networkDropConnection(g, s.ClientSocket);
    s.ClientSocket = -1;
}

void clientStep(Game& g) {
    obj_ServerController& s = g.ServerController;
    const int slot = scr_SharedAuthRequestFind(g, s.ClientAuthRequestID);
    if (slot < 0) return;
    const size_t r = size_t(slot);
    const int state = s.SharedAuthRequestStateAR[r];
    if (state == 1) return;
    if (state == 2) {
        // The approval succeeded, so the host is told which challenge it concerns; state 2 then
        // waits for the verdict in sharedAuthClientOnVerified.
        std::optional<ByteBuffer> m = scr_SharedAuthChallengePacket(
            g, kMessageAccountChallengeApproved, s.ClientAuthChallengeID);
        s.ClientAuthState = m && scr_NetworkSend(g, s.ClientSocket, *m) ? 2 : -1;
        scr_SharedAuthRequestRelease(g, slot);
        s.ClientAuthRequestID = -1;
        return;
    }
    // The error word is copied first, since the slot is given up on the next line.
    const std::string word = s.SharedAuthRequestErrorAR[r];
    scr_SharedAuthRequestRelease(g, slot);
    s.ClientAuthRequestID = -1;
    s.ClientAuthState = -1;
    // Only an expired session during a reconnect to upload goes further; other failures stop at
    // state -1. The rest drops the connection, resets the registration flags and asks for a new
    // sign-in.
    if (!s.UploadAfterReconnect || word != "invalid-or-expired") return;
    closeClientConnection(g);
    s.ClientConnectionReady = false;
    s.ClientRegistrationConfirmed = false;
    s.ProfileSent = false;
    s.UploadAfterReconnect = false;
    s.NetworkMode = 4;
    g.ClientController.SubmissionPending = false;
    g.ClientController.OrderStatus =
        scr_Text(g, "Account session expired. Sign in to reconnect and submit.");
    (void)scr_SharedAuthRequireLogin(g, "ReconnectSubmit");
}

bool loopbackHost(const std::string& host) {
    std::string h = host;
    for (char& c : h) c = char(std::tolower(static_cast<unsigned char>(c)));
    return h == "localhost" || h == "::1" || h == "[::1]" || h.starts_with("127.");
}

}  // namespace

bool scr_SharedAuthPendingPeerBegin(Game& g, double slot) {
    obj_ServerController& s = g.ServerController;
    const int peer = peerIndex(s, slot);
    if (s.NetworkMode != 1 || peer < 0 || s.PeerSocketAR[size_t(peer)] < 0) return false;
    const size_t p = size_t(peer);
    // A peer keeps its key until scr_SharedAuthPendingPeerClear, so a second begin stays under the
    // same owner.
    if (s.PeerAuthKeyAR[p] <= 0) {
        s.PeerAuthKeyAR[p] = s.NextPeerAuthKey;
        s.NextPeerAuthKey = s.NextPeerAuthKey >= kMaxPeerKey ? 1 : s.NextPeerAuthKey + 1;
    }
    const int id = scr_SharedAuthBeginChallengeCreate(g, s.PeerAuthKeyAR[p]);
    if (id < 0) {
        s.PeerAuthStateAR[p] = -1;
        return false;
    }
    s.PeerAuthStateAR[p] = 1;
    s.PeerAuthRequestIDAR[p] = id;
    s.PeerAuthChallengeIDAR[p].clear();
    sharedAuthWipe(s.PeerAuthRedeemSecretAR[p]);
    s.PeerAuthAccountIDAR[p] = 0;
    // This deadline covers only the create; createDone replaces it when the challenge arrives.
    s.PeerAuthDeadlineMSAR[p] = g.platform.clock().runMs() + kPeerChallengeCreateMS;
    return true;
}

bool scr_SharedAuthPendingPeerClear(Game& g, double slot) {
    obj_ServerController& s = g.ServerController;
    const int peer = peerIndex(s, slot);
    if (peer < 0) return false;
    const size_t p = size_t(peer);
    // Must come before the key is zeroed, since the key is what names the owner of the peer's
    // requests.
    if (s.PeerAuthKeyAR[p] > 0) scr_SharedAuthRequestReleaseOwner(g, s.PeerAuthKeyAR[p]);
    s.PeerAuthKeyAR[p] = 0;
    s.PeerAuthStateAR[p] = 0;
    s.PeerAuthRequestIDAR[p] = -1;
    s.PeerAuthChallengeIDAR[p].clear();
    sharedAuthWipe(s.PeerAuthRedeemSecretAR[p]);
    s.PeerAuthAccountIDAR[p] = 0;
    s.PeerAuthDeadlineMSAR[p] = 0;
    return true;
}

bool scr_SharedAuthPendingPeerStep(Game& g) {
    obj_ServerController& s = g.ServerController;
    if (s.NetworkMode == 1)
        hostPass(g);
    else if (s.NetworkMode == 2 && s.ClientAuthState == 1)
        clientStep(g);
    return true;
}

bool sharedAuthChallengeRelayAllowed(Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (scr_KeswynGameEndpoint(s.HostAddress, s.KeswynHostAddress)) return true;
    return s.SharedAuthUseLocalService && loopbackHost(s.HostAddress);
}

void sharedAuthClientOnOffer(Game& g, const uint8_t* data, size_t size) {
    obj_ServerController& s = g.ServerController;
    // Only the first offer is answered: handling one moves the state away from 0, and later ones
    // are ignored.
    if (!s.ClientKeswynAuthentication || s.ClientAuthState != 0) return;
    const std::string id = scr_SharedAuthReadChallengePacket(data, size);
    if (id.empty()) {
        s.ClientAuthState = -1;
        return;
    }
    // Tested before the ID is stored or an approval is requested, so a refused host gets no
    // approval from this account.
    if (!sharedAuthChallengeRelayAllowed(g)) {
        // A host that is not the maker's could pass on a challenge of another game's host.
        s.ClientAuthState = -1;
        g.ClientController.OrderStatus =
            scr_Text(g, "Account verification refused: this host is not a Keswyn server.");
        return;
    }
    s.ClientAuthChallengeID = id;
    const int request = scr_SharedAuthBeginChallengeApprove(g, id, -1);
    if (request < 0) {
        s.ClientAuthState = -1;
        return;
    }
    s.ClientAuthRequestID = request;
    s.ClientAuthState = 1;
}

void sharedAuthClientOnVerified(Game& g, const uint8_t* data, size_t size) {
    obj_ServerController& s = g.ServerController;
    // The field at offset 12 takes 4 bytes, 12 + 4 = 16, so the size test keeps the read inside
    // the message. Other sizes are ignored without a state change.
    if (!s.ClientKeswynAuthentication || size != 16) return;
    const uint32_t accepted = messageFieldU32(data, size, 12);
    // A yes counts only after the approval was sent (state 2). A no, or a yes in another state,
    // ends in -1 and a closed connection.
    if (accepted == 1 && s.ClientAuthState == 2) {
        s.ClientAuthState = 3;
        s.ClientAuthChallengeID.clear();
        g.ClientController.OrderStatus = scr_Text(g, "Account verified; registering with host...");
        return;
    }
    s.ClientAuthState = -1;
    g.ClientController.OrderStatus = scr_Text(g, "The host could not verify this account.");
    closeClientConnection(g);
}
