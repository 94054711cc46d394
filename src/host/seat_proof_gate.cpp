/*
 * Holds back a joining device's profile message until the device has proved its key, and in some
 * cases until the host has approved it. scr_PrivateSeatGate stores the message in
 * PrivateSeatRequests and sends a nonce; scr_PrivateSeatReceiveProof checks the signed answer. A
 * passing request is either marked for the host's decision or replayed at once.
 * scr_PrivateSeatReplayProfile then dispatches the stored bytes again with PrivateSeatReplay set,
 * and the gate uses that record to check or store the device key and let the message through.
 * scr_PrivateSeatStep drops requests whose time has run out.
 */
#include "host/seat_proof_gate.h"

#include <algorithm>
#include <string>
#include <vector>

#include "client/seat_proof_client.h"
#include "game.h"
#include "host/device_pairing.h"
#include "host/network_lifecycle.h"
#include "net/field_message.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "net/profile_message.h"
#include "platform/byte_buffer.h"
#include "platform/files.h"
#include "storage/data_root.h"
#include "storage/private_seat_files.h"
#include "storage/private_seat_keys.h"

namespace {

// Deadlines here are in this run clock's milliseconds, so compare them with this value and not
// with calendar time.
int64_t now(const Game& g) {
    return g.platform.clock().runMs();
}

bool plainHost(const obj_ServerController& s) {
    return s.NetworkMode == 1 && !s.DirectoryHostActive;
}

// The campaign numbers a held profile names (what its device signed its proof with).
void profileCampaign(const std::vector<uint8_t>& bytes, uint32_t& high, uint32_t& low) {
    profileMessageCampaign(bytes.data(), bytes.size(), high, low);
}

// Ties a challenge to one seat of one campaign: a proof given for one seat cannot carry a message
// that names another.
bool sameSeat(const PrivateSeatChallenge& c, uint32_t high, uint32_t low, uint32_t seatHigh,
              uint32_t seatLow) {
    return c.campaign_high == high && c.campaign_low == low && c.seat_high == seatHigh &&
           c.seat_low == seatLow;
}

}  // namespace

// An empty result means there is no usable folder: no save root, a zero high number or an invalid
// name. The gate counts that as a first device, but the replay then fails because nothing can be
// stored.
std::string privateSeatCampaignFolder(Game& g, uint32_t high, uint32_t low) {
    const obj_ServerController& s = g.ServerController;
    const std::string name = saveCampaignFolderName(high, low);
    if (s.SaveRoot.empty() || high == 0 || !saveCampaignFolderNameValid(name)) return "";
    return pathJoin(s.SaveRoot, name);
}

// A socket without a peer slot has no peer to disconnect, so its requests are erased here before
// the connection is dropped. Treat references and indices into the request lists as invalid after
// this call.
void privateSeatRefuse(Game& g, int socket) {
    const int peer = networkPeerSlotOf(g, socket);
    if (peer >= 0) {
        scr_NetworkDisconnect(g, peer);
    } else {
        scr_PrivateSeatForgetRequest(g, socket);
        networkDropConnection(g, socket);
    }
}

// In this code 0 goes out before a refusal and 1 while the host's approval is awaited. A failed
// send is ignored.
void scr_PrivateSeatStatus(Game& g, int socket, uint32_t status) {
    (void)networkSendFields(g, socket, kMessageSeatStatus, {status});
}

int scr_PrivateSeatFindRequest(Game& g, int socket) {
    return privateSeatIndexOf(g.ServerController.PrivateSeatRequests, socket);
}

void scr_PrivateSeatForgetRequest(Game& g, int socket) {
    obj_ServerController& s = g.ServerController;
    std::erase_if(s.PrivateSeatRequests, [socket](const auto& r) { return r.socket == socket; });
    std::erase_if(s.PrivatePairRequests, [socket](const auto& r) { return r.socket == socket; });
}

bool scr_PrivateSeatPending(Game& g, int socket) {
    return scr_PrivateSeatFindRequest(g, socket) >= 0 || scr_PrivatePairFindRequest(g, socket) >= 0;
}

// Builds a challenge without storing it; the caller must keep it. An empty key is accepted only
// with acceptAny and means that the proof itself will name the key. The result is empty for a
// serial below 1, a zero campaign or seat number, a malformed key or a nonce of the wrong form.
std::optional<PrivateSeatChallenge> scr_PrivateSeatIssueChallenge(
    Game& g, int serial, uint32_t high, uint32_t low, uint32_t seatHigh, uint32_t seatLow,
    const std::string& key, bool acceptAny) {
    if (serial <= 0 || high == 0 || low == 0 || seatHigh == 0 || seatLow == 0) return std::nullopt;
    if (!(acceptAny && key.empty()) && !scr_PrivateSeatHex(key, kDeviceKeyDigits))
        return std::nullopt;
    PrivateSeatChallenge c;
    c.nonce = scr_PrivateSeatNonce(g);
    if (!scr_PrivateSeatHex(c.nonce, kNonceDigits)) return std::nullopt;
    c.connection = serial;
    c.campaign_high = high;
    c.campaign_low = low;
    c.seat_high = seatHigh;
    c.seat_low = seatLow;
    c.public_key = key;
    c.expires_ms = now(g) + kSeatChallengeWindowMS;
    return c;
}

// Allows one attempt per challenge. A null or used challenge, or another serial, is turned away
// without touching it; past that point even a failed attempt uses it up, so a second signature
// cannot be tried against the same nonce.
bool scr_PrivateSeatConsumeChallenge(Game& g, PrivateSeatChallenge* challenge, int serial,
                                     uint32_t high, uint32_t low, uint32_t seatHigh,
                                     uint32_t seatLow, const std::string& signature,
                                     const std::string& signedText,
                                     const std::string& presentedKey) {
    if (!challenge || challenge->used || challenge->connection != serial) return false;
    challenge->used = true;
    // The deadline itself is already too late: a challenge expiring at 5000 is refused at 5000.
    if (now(g) >= challenge->expires_ms || !sameSeat(*challenge, high, low, seatHigh, seatLow))
        return false;
    std::string key = challenge->public_key;
    // A challenge issued without a key takes the one presented. One issued with a key accepts an
    // empty presented key or the same key, and fails on a different one.
    if (key.empty()) {
        key = presentedKey;
    } else if (!presentedKey.empty() && presentedKey != key) {
        return false;
    }
    return scr_PrivateSeatVerify(g, key, signedText, signature);
}

// True comes back only for a replayed message that passed; the caller must not process the profile
// on false. A first arrival therefore returns false even when all went well, because the message
// now waits for its proof.
bool scr_PrivateSeatGate(Game& g, int peer, const uint8_t* data, size_t size, uint32_t high,
                         uint32_t low, uint32_t seatHigh, uint32_t seatLow,
                         const std::string& galaxy, const std::string& label) {
    obj_ServerController& s = g.ServerController;
    if (!plainHost(s) || peer < 0 || size_t(peer) >= s.PeerSocketAR.size()) return false;
    const int socket = s.PeerSocketAR[size_t(peer)];
    const std::string folder = privateSeatCampaignFolder(g, high, low);

    if (s.PrivateSeatReplay && s.PrivateSeatReplay->socket == socket) {
        // The record is copied and cleared before any work, so it lets one message through at
        // most.
        const PrivatePairReplay r = *s.PrivateSeatReplay;
        s.PrivateSeatReplay.reset();
        bool pass = false;
        if (sameSeat(r.challenge, high, low, seatHigh, seatLow) && !folder.empty()) {
            // A recovery writes a device set with this key alone, while an ordinary pairing adds
            // the key to the seat. The route is sent only once the key is stored, and the message
            // passes only if both succeed.
            if (r.pairing) {
                const bool keyed =
                    r.recovery
                        ? scr_PrivateSeatWriteDeviceSet(g, folder, high, low, seatHigh, seatLow,
                                                        {r.key}, true)
                        : scr_PrivateSeatAddBinding(g, folder, high, low, seatHigh, seatLow, r.key);
                pass = keyed && scr_PrivatePairSendRoute(g, r, high, low);
            } else if (r.approval) {
                pass = scr_PrivateSeatWriteInitialBinding(g, folder, high, low, seatHigh, seatLow,
                                                          r.key);
            } else {
                // An already known device is checked again here, as its key may have been removed
                // since the proof was checked.
                pass =
                    scr_PrivateSeatDeviceAuthorized(g, folder, high, low, seatHigh, seatLow, r.key);
            }
        }
        if (!pass) {
            scr_PrivateSeatStatus(g, socket, 0);
            privateSeatRefuse(g, socket);
        }
        return pass;
    }

    // A repeated profile from a socket that is already waiting is ignored, so the nonce it was
    // sent stays the valid one.
    if (scr_PrivateSeatFindRequest(g, socket) >= 0) return false;

    const bool firstDevice =
        folder.empty() ||
        scr_PrivateSeatReadBinding(g, folder, high, low, seatHigh, seatLow).empty();
    // Wraps from 2147483646 to 1, keeping serials positive; scr_PrivateSeatIssueChallenge refuses
    // 0 and below, and 0 also marks "no prompt" in PrivateSeatPromptSerial.
    s.PrivateSeatRequestSerial =
        s.PrivateSeatRequestSerial >= 2147483646 ? 1 : s.PrivateSeatRequestSerial + 1;
    std::optional<PrivateSeatChallenge> c = scr_PrivateSeatIssueChallenge(
        g, s.PrivateSeatRequestSerial, high, low, seatHigh, seatLow, "", true);
    if (!c || !data || size == 0) {
        scr_PrivateSeatStatus(g, socket, 0);
        privateSeatRefuse(g, socket);
        return false;
    }
    PrivateSeatRequest r;
    r.socket = socket;
    r.challenge = *c;
    // The message is copied because it is needed after this call returns, when the caller's buffer
    // may be gone.
    r.bytes.assign(data, data + size);
    r.first_device = firstDevice;
    r.galaxy = galaxy;
    r.label = label;
    r.expires_ms = c->expires_ms;
    s.PrivateSeatRequests.push_back(std::move(r));
    ByteBuffer b = scr_NetworkPacket(g, kMessageSeatChallenge);
    scr_PrivateSeatWriteText(b, c->nonce);
    if (!scr_NetworkSend(g, socket, b)) privateSeatRefuse(g, socket);
    return false;
}

// Ignores a proof from a socket with no waiting request; a proof that fails costs the device its
// connection.
void scr_PrivateSeatReceiveProof(Game& g, int peer, const uint8_t* data, size_t size) {
    obj_ServerController& s = g.ServerController;
    if (!plainHost(s) || peer < 0 || size_t(peer) >= s.PeerSocketAR.size()) return;
    const int socket = s.PeerSocketAR[size_t(peer)];
    const int index = scr_PrivateSeatFindRequest(g, socket);
    if (index < 0) return;
    PrivateSeatRequest& r = s.PrivateSeatRequests[size_t(index)];
    // The key is already proven and the host is being asked about it, so a later proof must not
    // replace it.
    if (r.approval) return;
    const std::optional<DirectoryProofFields> proof = readSeatProof(data, size);
    const PrivateSeatChallenge& c = r.challenge;
    const std::string folder = privateSeatCampaignFolder(g, c.campaign_high, c.campaign_low);
    uint32_t signedHigh = 0, signedLow = 0;
    profileCampaign(r.bytes, signedHigh, signedLow);
    bool ok = proof.has_value();
    // A seat that already has a binding accepts only its authorised keys, and this is settled
    // before the signature is checked.
    if (ok && !r.first_device) {
        ok = scr_PrivateSeatDeviceAuthorized(g, folder, c.campaign_high, c.campaign_low,
                                             c.seat_high, c.seat_low, proof->key);
    }
    if (ok) {
        // The signed text carries the campaign numbers named in the held profile, which may differ
        // from the challenge's. The seat numbers passed are the challenge's own; the message is
        // matched against them when it is replayed at the gate.
        ok = scr_PrivateSeatConsumeChallenge(
            g, &r.challenge, c.connection, c.campaign_high, c.campaign_low, c.seat_high, c.seat_low,
            proof->signature, privateSeatProofText(c.nonce, signedHigh, signedLow), proof->key);
    } else {
        // The challenge was not consumed on this path, so it is marked used by hand.
        r.challenge.used = true;
    }
    if (!ok) {
        scr_PrivateSeatStatus(g, socket, 0);
        privateSeatRefuse(g, socket);
        return;
    }
    r.key = proof->key;
    // The host is asked only about a first device, and only where rendering is on and the prompt
    // has been drawn. The request then gets the longer-lived approval deadline in place of the
    // challenge's.
    if (r.first_device && !s.DedicatedRenderDisabled && s.PrivateSeatPromptDrawn) {
        r.approval = true;
        r.expires_ms = now(g) + kSeatApprovalWindowMS;
        scr_PrivateSeatStatus(g, socket, 1);
        return;
    }
    // A host that cannot ask anyone trusts the first proving device.
    PrivatePairReplay replay;
    replay.socket = socket;
    replay.bytes = r.bytes;
    replay.approval = r.first_device;
    replay.key = r.key;
    replay.challenge = r.challenge;
    // r and c refer into this vector, so what the replay needs is copied beforehand and neither
    // may be read after the erase.
    s.PrivateSeatRequests.erase(s.PrivateSeatRequests.begin() + index);
    scr_PrivateSeatReplayProfile(g, replay);
}

// Offers the earliest stored request still awaiting approval. Expiry is tested here too, because
// scr_PrivateSeatStep may not have removed it yet. The pointer holds until PrivateSeatRequests
// changes.
const PrivateSeatRequest* scr_PrivateSeatApprovalRequest(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (!plainHost(s)) return nullptr;
    const int64_t t = now(g);
    for (const PrivateSeatRequest& r : s.PrivateSeatRequests)
        if (r.approval && t < r.expires_ms) return &r;
    return nullptr;
}

// The serial must be that of the request on offer now, so an answer meant for an earlier prompt
// cannot decide a later one. True means the decision was carried out, not that the seat was
// granted.
bool scr_PrivateSeatDecide(Game& g, int serial, bool approve) {
    obj_ServerController& s = g.ServerController;
    const PrivateSeatRequest* offered = scr_PrivateSeatApprovalRequest(g);
    if (!offered || offered->challenge.connection != serial) return false;
    const int socket = offered->socket;
    if (networkPeerSlotOf(g, socket) < 0) return false;
    // offered points into the list that scr_PrivateSeatForgetRequest erases from, so its fields
    // are copied first.
    PrivatePairReplay replay;
    replay.socket = socket;
    replay.bytes = offered->bytes;
    replay.approval = true;
    replay.key = offered->key;
    replay.challenge = offered->challenge;
    scr_PrivateSeatForgetRequest(g, socket);
    s.PrivateSeatPromptSerial = 0;
    if (approve) {
        scr_PrivateSeatReplayProfile(g, replay);
    } else {
        scr_PrivateSeatStatus(g, socket, 0);
        privateSeatRefuse(g, socket);
    }
    return true;
}

// Turns the key's state into an approval, guarding against a key already held when the prompt
// appears. The key must be seen up once after the prompt is shown, and kSeatApprovalKeyDelayMS
// must have passed. A key pressed again too early and kept down approves as soon as the delay is
// over.
bool scr_PrivateSeatApprovalKey(Game& g, bool keyDown) {
    obj_ServerController& s = g.ServerController;
    const PrivateSeatRequest* offered = scr_PrivateSeatApprovalRequest(g);
    if (!offered) {
        s.PrivateSeatPromptSerial = 0;
        return false;
    }
    const int64_t t = now(g);
    // A different request is a new prompt, so the delay and the key release start over.
    if (offered->challenge.connection != s.PrivateSeatPromptSerial) {
        s.PrivateSeatPromptSerial = offered->challenge.connection;
        s.PrivateSeatPromptShownMS = t;
        s.PrivateSeatPromptKeyReleased = false;
    }
    if (!keyDown) {
        s.PrivateSeatPromptKeyReleased = true;
        return false;
    }
    if (!s.PrivateSeatPromptKeyReleased || t - s.PrivateSeatPromptShownMS < kSeatApprovalKeyDelayMS)
        return false;
    return scr_PrivateSeatDecide(g, offered->challenge.connection, true);
}

// Lapsed pairing requests simply vanish, while a lapsed seat request also gets status 0 and loses
// its connection.
void scr_PrivateSeatStep(Game& g) {
    obj_ServerController& s = g.ServerController;
    if (!plainHost(s)) return;
    const int64_t t = now(g);
    std::erase_if(s.PrivatePairRequests, [t](const auto& r) { return t >= r.expires_ms; });
    std::vector<int> lapsed;
    // Sockets are gathered first because privateSeatRefuse may itself erase from the list being
    // walked. Both passes use the same t, so they pick the same requests.
    for (const PrivateSeatRequest& r : s.PrivateSeatRequests)
        if (t >= r.expires_ms) lapsed.push_back(r.socket);
    std::erase_if(s.PrivateSeatRequests, [t](const auto& r) { return t >= r.expires_ms; });
    for (int socket : lapsed) {
        if (networkPeerSlotOf(g, socket) < 0) continue;
        scr_PrivateSeatStatus(g, socket, 0);
        privateSeatRefuse(g, socket);
    }
}

void scr_PrivateSeatReplayProfile(Game& g, const PrivatePairReplay& record) {
    obj_ServerController& s = g.ServerController;
    // The dispatcher reads from this local copy, since the gate clears PrivateSeatReplay while the
    // message is still being handled.
    const std::vector<uint8_t> bytes = record.bytes;
    s.PrivateSeatReplay = record;
    scr_NetworkPacketEvent(g, record.socket, bytes.data(), bytes.size());
    // Clears a record the gate did not take, which would otherwise let a later message from this
    // socket pass as proven.
    s.PrivateSeatReplay.reset();
}

std::vector<NetworkHandlerRow> seatProofGateHandlers() {
    std::vector<NetworkHandlerRow> out{
        {NetworkRole::PlainHost, kMessageSeatProof, [](Game& gg, const NetworkMessage& m) {
             scr_PrivateSeatReceiveProof(gg, m.peer, m.data, m.size);
         }}};
    // Pairing messages are handled on a plain host and a private directory alike, while seat
    // proofs are registered for the plain host alone. A pairing request that cannot be read is
    // dropped without an answer.
    for (NetworkRole role : {NetworkRole::PlainHost, NetworkRole::PrivateDirectory}) {
        out.push_back({role, kMessagePairRequest, [](Game& gg, const NetworkMessage& m) {
                           if (readPairRequest(m.data, m.size)) scr_PrivatePairRequest(gg, m.peer);
                       }});
        out.push_back({role, kMessagePairProof, [](Game& gg, const NetworkMessage& m) {
                           scr_PrivatePairReceive(gg, m.peer, m.data, m.size);
                       }});
    }
    return out;
}
