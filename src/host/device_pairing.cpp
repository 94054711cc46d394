/*
 * Lets a host pair a further device with a seat by means of a short-lived code, on a plain host or
 * a private directory. Issuing stores a grant for the seat and shows its code. A peer then asks to
 * pair, receives a nonce, and answers with its key, a signature and a MAC made with the code, so
 * the proof carries no code in the clear. Redeeming matches the MAC against the stored grants, and
 * on a plain host spends the grant and replays a profile for the seat. Challenges are held per
 * socket and serve for one answer.
 */
#include "host/device_pairing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "client/seat_proof_client.h"
#include "directory/private_directory_pairing.h"
#include "game.h"
#include "host/client_requests.h"
#include "host/directory_deferred.h"
#include "host/seat_proof_gate.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "net/profile_message.h"
#include "platform/byte_buffer.h"
#include "storage/private_seat_keys.h"

namespace {

// Five minutes as a fraction of a day, 5 / 1440 or about 0.0035, because it is added to
// dateTimeNow, which counts in days.
constexpr double kGrantLifeDays = 5.0 / (24 * 60);

// Milliseconds for the challenge and display windows. Stored grants expire by date and time
// instead, so the two kinds of expiry must not be compared.
int64_t now(Game& g) {
    return g.platform.clock().runMs();
}

// A directory host whose PrivateDirectoryHostActive is off is neither this nor a plainHost, and so
// takes no part in pairing.
bool privateDirectory(const obj_ServerController& s) {
    return s.NetworkMode == 1 && s.DirectoryHostActive && s.PrivateDirectoryHostActive;
}

bool plainHost(const obj_ServerController& s) {
    return s.NetworkMode == 1 && !s.DirectoryHostActive;
}

// Looks for a stored binding under the seat's opaque identity. A campaign without a folder counts
// as having no first device.
bool seatHasFirstDevice(Game& g, int seat) {
    const obj_ServerController& s = g.ServerController;
    const std::string folder = privateSeatCampaignFolder(g, s.CampaignIDHigh, s.CampaignIDLow);
    const size_t k = size_t(seat);
    return !folder.empty() &&
           !scr_PrivateSeatReadBinding(g, folder, s.CampaignIDHigh, s.CampaignIDLow,
                                       s.PlayerOpaqueHighAR[k], s.PlayerOpaqueLowAR[k])
                .empty();
}

// Pairing adds a device to a seat that already has one, so a seat without a binding is not
// offered. The range check covers both the roster and the fixed arrays before anything is indexed.
bool pairableSeat(Game& g, int seat) {
    const obj_ServerController& s = g.ServerController;
    if (seat < 0 || seat >= s.RosterPlayerCount || seat >= kMaxHumanPlayers) return false;
    const size_t k = size_t(seat);
    const int kind = s.PlayerIdentityKindAR[k];
    return (kind == 1 || kind == 2) && s.TurnPlayerAR[k] && seatHasFirstDevice(g, seat);
}

bool holdsNoSeat(const obj_ServerController& s, int peer) {
    const size_t p = size_t(peer);
    return !s.ConnectedAR[p] && s.PeerCampaignHighAR[p] == 0;
}

// Whether the peer may still ask to pair (or redeem).
bool peerMayPair(Game& g, int peer) {
    // Asked twice, when the challenge is requested and again when the proof arrives, because the
    // peer may have taken a seat or changed state in between. A private directory goes by the
    // peer's auth state, a plain host by the peer holding no seat.
    obj_ServerController& s = g.ServerController;
    if (peer < 0 || peer >= kPeerSlotCount) return false;
    if (privateDirectory(s)) return s.PeerAuthStateAR[size_t(peer)] == 5;
    return plainHost(s) && scr_PrivatePairCanIssue(g) && holdsNoSeat(s, peer);
}

void refuse(Game& g, int socket, uint32_t status) {
    scr_PrivateSeatStatus(g, socket, status);
    privateSeatRefuse(g, socket);
}

}  // namespace

void privatePairHideCode(PrivateSeatState& s) {
    s.PrivatePairDisplay.clear();
    s.PrivatePairDisplayUntil = 0;
    s.PrivatePairDisplayRecovery = false;
}

bool scr_PrivatePairCanIssue(Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (s.NetworkMode != 1) return false;
    if (s.DirectoryHostActive) return s.PrivateDirectoryHostActive;
    return s.ServerSocket >= 0 && s.CampaignIDHigh > 0 && s.CampaignIDLow > 0;
}

bool scr_PrivatePairSelect(Game& g, int step) {
    obj_ServerController& s = g.ServerController;
    // A private directory has its own choice of seat, and step plays no part in it.
    if (privateDirectory(s)) return scr_PrivateDirectorySelectSeat(g);
    privatePairHideCode(s);
    const int count = std::min(s.RosterPlayerCount, kMaxHumanPlayers);
    if (!scr_PrivatePairCanIssue(g) || count < 1) return false;
    const int dir = step < 0 ? -1 : 1;
    int at = s.PrivatePairSeat;
    // With no seat chosen, the start lies just outside the ring: forwards from -1 the first seat
    // tried is 0, backwards from 0 it is count - 1.
    if (at < 0) at = dir > 0 ? -1 : 0;
    for (int moves = 0; moves < count; ++moves) {
        // The remainder of a negative number is negative in C++, hence the added count. With 4
        // seats, going back from 0 gives -1, then 3. At most count moves are made, so from seat 2
        // the order is 3, 0, 1, 2, and a lone pairable seat is found again.
        at = ((at + dir) % count + count) % count;
        if (pairableSeat(g, at)) {
            s.PrivatePairSeat = at;
            return true;
        }
    }
    s.PrivatePairSeat = -1;
    return false;
}

bool scr_PrivatePairIssueSelected(Game& g, bool recovery) {
    obj_ServerController& s = g.ServerController;
    std::string code;
    if (privateDirectory(s)) {
        // The earlier code leaves the screen before a new one is asked for.
        privatePairHideCode(s);
        code = privateDirectoryIssueSelected(g, recovery);
    } else {
        const int seat = s.PrivatePairSeat;
        if (!scr_PrivatePairCanIssue(g) || !pairableSeat(g, seat)) return false;
        code = scr_PrivateSeatIssueCode(g, s.CampaignIDHigh, s.CampaignIDLow,
                                        s.PlayerOpaqueHighAR[size_t(seat)],
                                        s.PlayerOpaqueLowAR[size_t(seat)], recovery);
    }
    // A failed issue arrives here as an empty code, which blanks the display and makes the result
    // false.
    s.PrivatePairDisplay = code;
    s.PrivatePairDisplayRecovery = recovery;
    s.PrivatePairDisplayUntil = now(g) + kPairDisplayMS;
    return !code.empty();
}

std::string scr_PrivateSeatIssueCode(Game& g, uint32_t high, uint32_t low, int64_t seatHigh,
                                     int64_t seatLow, bool recovery) {
    const obj_ServerController& s = g.ServerController;
    // A low seat number of 0 marks a lobby grant, which only a private directory may issue and
    // which is kept under a separate path from campaign grants.
    const bool lobby = seatLow == 0;
    if (s.NetworkMode != 1 || (s.DirectoryHostActive && !s.PrivateDirectoryHostActive) ||
        high == 0 || low == 0 || seatHigh <= 0 || seatLow < 0 ||
        (lobby && !s.PrivateDirectoryHostActive))
        return "";
    // The whole nonce must be valid hex before its leading digits are taken as the code; otherwise
    // nothing is stored.
    const std::string nonce = scr_PrivateSeatNonce(g);
    if (!scr_PrivateSeatHex(nonce, kNonceDigits)) return "";
    const std::string code = nonce.substr(0, kPairCodeDigits);
    const std::string path = scr_PrivateSeatCodePath(g, high, low, lobby);
    if (path.empty()) return "";
    std::vector<PrivatePairGrant> grants = scr_PrivateSeatReadCodes(g, path, high, low, lobby);
    // A seat has at most one grant, so issuing again replaces its former code. This happens before
    // the limit is tested, so a seat with a grant can still get a new code when the list is full.
    std::erase_if(grants, [&](const PrivatePairGrant& x) {
        return x.seat_high == seatHigh && x.seat_low == seatLow;
    });
    if (grants.size() >= kLiveGrantLimit) return "";
    PrivatePairGrant grant;
    grant.code = code;
    grant.high = high;
    grant.low = low;
    grant.seat_high = seatHigh;
    grant.seat_low = seatLow;
    grant.recovery = recovery;
    grant.expires_at = g.platform.clock().dateTimeNow() + kGrantLifeDays;
    grants.push_back(grant);
    // The code is handed out only once the list is written; a code that was not stored could not
    // be redeemed.
    return scr_PrivateSeatWriteCodes(g, path, grants) ? code : "";
}

std::optional<PrivatePairGrant> scr_PrivateSeatConsumeCode(Game& g, const std::string& code,
                                                           uint32_t high, uint32_t low,
                                                           int64_t seatHigh, int64_t seatLow) {
    if (!scr_PrivateSeatHex(code, kPairCodeDigits)) return std::nullopt;
    const bool lobby = seatLow == 0;
    const std::string path = scr_PrivateSeatCodePath(g, high, low, lobby);
    if (path.empty()) return std::nullopt;
    std::vector<PrivatePairGrant> grants = scr_PrivateSeatReadCodes(g, path, high, low, lobby);
    for (auto it = grants.begin(); it != grants.end(); ++it) {
        // The code alone is not enough: the seat must match as well, so a grant cannot be spent
        // for another seat.
        if (it->code != code || it->seat_high != seatHigh || it->seat_low != seatLow) continue;
        const PrivatePairGrant taken = *it;
        grants.erase(it);
        // The grant counts as taken only when the shortened list is on disk. If the write fails
        // the caller gets nothing, since the old list could still hold the code and let it be used
        // twice.
        if (!scr_PrivateSeatWriteCodes(g, path, grants)) return std::nullopt;
        return taken;
    }
    return std::nullopt;
}

// Finds a grant without spending it. The peer proves that it knows the code by a MAC over the
// transcript, so each stored code is tried in turn until one yields the same MAC;
// scr_PrivateSeatConsumeCode does the spending later.
std::optional<PrivatePairGrant> scr_PrivateSeatFindCode(Game& g, uint32_t high, uint32_t low,
                                                        bool lobby, const std::string& transcript,
                                                        const std::string& mac) {
    const std::string path = scr_PrivateSeatCodePath(g, high, low, lobby);
    if (path.empty() || !scr_PrivateSeatHex(mac, kMacDigits)) return std::nullopt;
    for (const PrivatePairGrant& grant : scr_PrivateSeatReadCodes(g, path, high, low, lobby)) {
        if (scr_PrivatePairMacMatches(scr_PrivatePairMac(g, grant.code, transcript), mac))
            return grant;
    }
    return std::nullopt;
}

std::optional<PrivatePairGrant> scr_PrivateSeatFindRedeemableCode(Game& g,
                                                                  const std::string& transcript,
                                                                  const std::string& mac) {
    obj_ServerController& s = g.ServerController;
    if (!privateDirectory(s)) {
        // A plain host searches its one loaded campaign, and has nothing to search while no
        // campaign is set.
        if (s.CampaignIDHigh == 0) return std::nullopt;
        return scr_PrivateSeatFindCode(g, s.CampaignIDHigh, s.CampaignIDLow, false, transcript,
                                       mac);
    }
    // A proof does not say which campaign it is for, so a directory tries the lobbies in use first
    // and then the campaigns of its deadline list. Startup lobbies are passed over.
    for (int l = 0; l < s.ServerLobbyCapacity && l < kServerLobbyCapacity; ++l) {
        if (!s.ServerLobbyUsedAR[size_t(l)] || scr_DirectoryStartupLobby(g, l)) continue;
        if (auto grant =
                scr_PrivateSeatFindCode(g, s.ServerLobbyIDHighAR[size_t(l)],
                                        s.ServerLobbyIDLowAR[size_t(l)], true, transcript, mac))
            return grant;
    }
    // Both the count and the array's real length bound the loop, so a count that runs ahead of the
    // array reads nothing beyond it.
    for (int r = 0; r < s.DirectoryDeadlineCount && size_t(r) < s.DirectoryDeadlineHighAR.size();
         ++r) {
        if (auto grant = scr_PrivateSeatFindCode(g, s.DirectoryDeadlineHighAR[size_t(r)],
                                                 s.DirectoryDeadlineLowAR[size_t(r)], false,
                                                 transcript, mac))
            return grant;
    }
    return std::nullopt;
}

int scr_PrivatePairFindRequest(Game& g, int socket) {
    return privateSeatIndexOf(g.ServerController.PrivatePairRequests, socket);
}

void scr_PrivatePairRequest(Game& g, int peer) {
    obj_ServerController& s = g.ServerController;
    if (!peerMayPair(g, peer)) return;
    const int socket = s.PeerSocketAR[size_t(peer)];
    // A socket with a challenge outstanding gets no second one, so its nonce stays the one that
    // its proof will be checked against.
    if (scr_PrivateSeatFindRequest(g, socket) >= 0 || scr_PrivatePairFindRequest(g, socket) >= 0)
        return;
    const int64_t t = now(g);
    auto& recent = s.PrivatePairChallengeTimes;
    while (!recent.empty() && t - recent.front() >= 60000) recent.pop_front();
    const std::string nonce = scr_PrivateSeatNonce(g);
    // The window slides: times 60000 ms old or more have just been dropped, so the limit applies
    // to any minute and not to clock minutes. It is shared by all peers. A refused request is not
    // added, so refusals do not prolong the wait.
    if (int(recent.size()) >= s.PrivatePairChallengesPerMinute ||
        !scr_PrivateSeatHex(nonce, kNonceDigits)) {
        refuse(g, socket, 0);
        return;
    }
    recent.push_back(t);
    // Recorded before the challenge is sent, so that an answer always finds its nonce.
    s.PrivatePairRequests.push_back({socket, nonce, now(g) + kPairChallengeWindowMS});
    ByteBuffer b = scr_NetworkPacket(g, kMessagePairChallenge);
    scr_PrivateSeatWriteText(b, nonce);
    if (!scr_NetworkSend(g, socket, b)) privateSeatRefuse(g, socket);
}

void scr_PrivatePairReceive(Game& g, int peer, const uint8_t* data, size_t size) {
    obj_ServerController& s = g.ServerController;
    if (peer < 0 || peer >= kPeerSlotCount) return;
    const int socket = s.PeerSocketAR[size_t(peer)];
    const int index = scr_PrivatePairFindRequest(g, socket);
    if (index < 0) return;
    // Copied, because the next line erases the entry. Erasing before any check makes the nonce
    // good for one answer: a wrong or late proof has to start over with a new request.
    const PrivatePairRequest request = s.PrivatePairRequests[size_t(index)];
    s.PrivatePairRequests.erase(s.PrivatePairRequests.begin() + index);
    // A late answer, or one from a peer that may no longer pair, is dropped without a status
    // message.
    if (now(g) >= request.expires_ms || !peerMayPair(g, peer)) return;
    const std::optional<PairProofFields> proof = readPairProof(data, size);
    std::optional<PrivatePairGrant> grant;
    // The order matters: the proof must parse before its fields are read, and the signature over
    // this nonce must hold for the offered key before any grant is looked up. The MAC transcript
    // covers the same nonce and key, which ties the code to that key.
    if (proof && scr_PrivateSeatHex(proof->mac, kMacDigits) &&
        scr_PrivateSeatVerify(g, proof->key, privatePairProofText(request.nonce),
                              proof->signature)) {
        grant = scr_PrivateSeatFindRedeemableCode(
            g, privatePairRedeemTranscript(request.nonce, proof->key), proof->mac);
    }
    // A directory does the redeeming itself. Answer 1 needs nothing more here, 2 is passed on as
    // status 2, and anything else, a missing grant included, becomes status 0.
    if (privateDirectory(s)) {
        const int answer =
            grant ? scr_PrivateDirectoryRedeem(g, *grant, proof->key, request.nonce, socket) : 0;
        if (answer == 1) return;
        refuse(g, socket, answer == 2 ? 2 : 0);
        return;
    }
    if (!grant) {
        refuse(g, socket, 0);
        return;
    }
    // The grant names its seat by opaque identity and not by index, so the roster is searched
    // again, with the same conditions on kind and turn as when the code was issued.
    int seat = -1;
    for (int i = 0; i < s.RosterPlayerCount && i < kMaxHumanPlayers; ++i) {
        const size_t k = size_t(i);
        const int kind = s.PlayerIdentityKindAR[k];
        if (int64_t(s.PlayerOpaqueHighAR[k]) == grant->seat_high &&
            int64_t(s.PlayerOpaqueLowAR[k]) == grant->seat_low && s.TurnPlayerAR[k] &&
            (kind == 1 || kind == 2)) {
            seat = i;
            break;
        }
    }
    if (seat < 0) {
        refuse(g, socket, 0);
        return;
    }
    const size_t k = size_t(seat);
    // The code stays live: the player can disconnect the first device and try again.
    if (s.ConnectedAR[k]) {
        refuse(g, socket, 2);
        return;
    }
    // Spent only after the seat was found and seen to be free, so the refusals above leave the
    // code usable. Past this point the code is gone.
    if (!scr_PrivateSeatConsumeCode(g, grant->code, grant->high, grant->low, grant->seat_high,
                                    grant->seat_low)) {
        refuse(g, socket, 0);
        return;
    }
    if (s.PrivatePairDisplay == grant->code) privatePairHideCode(s);
    // The identity comes from the roster's row for the seat and not from the peer; from the peer's
    // proof, only the key goes into the replay.
    ProfileFields p;
    p.kind = uint32_t(s.PlayerIdentityKindAR[k]);
    p.high = s.PlayerIdentityHighAR[k];
    p.low = s.PlayerIdentityLowAR[k];
    p.join = 2;
    p.campaignHigh = grant->high;
    p.campaignLow = grant->low;
    // The record keeps the code and the nonce after the grant is erased, because
    // scr_PrivatePairSendRoute needs both from such a record for its MAC.
    PrivatePairReplay replay;
    replay.socket = socket;
    replay.bytes = profileMessageBytes(s.BuildID, p);
    replay.pairing = true;
    replay.recovery = grant->recovery;
    replay.key = proof->key;
    replay.challenge.campaign_high = grant->high;
    replay.challenge.campaign_low = grant->low;
    replay.challenge.seat_high = uint32_t(grant->seat_high);
    replay.challenge.seat_low = uint32_t(grant->seat_low);
    replay.code = grant->code;
    replay.nonce = request.nonce;
    replay.kind = p.kind;
    replay.identity_high = p.high;
    replay.identity_low = p.low;
    scr_PrivateSeatReplayProfile(g, replay);
}

bool scr_PrivatePairSendRoute(Game& g, const PrivatePairReplay& record, uint32_t high,
                              uint32_t low) {
    // Computed with the code over the nonce, the key and the five route values, so a receiver that
    // knows the code can check the route. The values written below must be the ones covered here,
    // or that check would fail.
    const std::string mac = scr_PrivatePairMac(
        g, record.code,
        scr_PrivatePairRouteTranscript(record.nonce, record.key, high, low, record.kind,
                                       record.identity_high, record.identity_low));
    if (!scr_PrivateSeatHex(mac, kMacDigits)) return false;
    ByteBuffer b = scr_NetworkPacket(g, kMessagePairRoute);
    for (uint32_t v : {high, low, record.kind, record.identity_high, record.identity_low})
        b.writeU32(v);
    scr_PrivateSeatWriteText(b, mac);
    return scr_NetworkSend(g, record.socket, b);
}

// The result tells whether the verb belongs to pairing, not whether it succeeded; a refused or
// failed action still returns true.
bool privatePairCommand(Game& g, const std::string& verb, double value) {
    obj_ServerController& s = g.ServerController;
    if (verb == "PrivatePairClose") {
        s.PrivatePairPanel = false;
        privatePairHideCode(s);
        return true;
    }
    // Closing the panel and deciding on a seat come before the test of scr_PrivatePairCanIssue, so
    // they work even when no code can be issued.
    if (verb == "ApprovePrivateSeat" || verb == "DeclinePrivateSeat") {
        (void)scr_PrivateSeatDecide(g, int(value), verb == "ApprovePrivateSeat");
        return true;
    }
    const bool known = verb == "PrivatePairOpen" || verb == "PrivatePairNext" ||
                       verb == "PrivatePairIssue" || verb == "PrivateRecoveryIssue";
    if (!known) return false;
    if (!scr_PrivatePairCanIssue(g)) return true;
    if (verb == "PrivatePairOpen") {
        s.PrivatePairPanel = true;
        // Clearing the choice makes the selection below start from the first seat, where the Next
        // verb moves on from the current one. Next and the two issue verbs do nothing while the
        // panel is closed.
        s.PrivatePairSeat = -1;
        s.PrivateDirectoryCodeSeat.reset();
        (void)scr_PrivatePairSelect(g, 1);
    } else if (s.PrivatePairPanel && verb == "PrivatePairNext") {
        (void)scr_PrivatePairSelect(g, 1);
    } else if (s.PrivatePairPanel) {
        (void)scr_PrivatePairIssueSelected(g, verb == "PrivateRecoveryIssue");
    }
    return true;
}
