/*
 * Answers a host's directory challenge with this device's key and a signature, then records the
 * host's verdict. ClientAuthState carries the progress between the two steps: 0 before a proof, 2
 * once it is sent, 3 when accepted and -2 when refused. Both steps test that state first, so a
 * repeated or late message changes nothing.
 */
#include "client/private_directory_client.h"

#include "game.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "platform/byte_buffer.h"
#include "storage/private_seat_files.h"
#include "storage/private_seat_keys.h"
#include "text/text.h"

// Key and signature must both have their fixed number of hex digits before a packet is built. A
// failed send also returns "", but leaves the status line alone.
std::string privateSeatSendKeyProof(Game& g, uint32_t type, const std::string& text) {
    const std::string key = scr_PrivateSeatPublicKey(g);
    const std::string signature = scr_PrivateSeatSign(g, text);
    if (!scr_PrivateSeatHex(key, kDeviceKeyDigits) ||
        !scr_PrivateSeatHex(signature, kSignatureDigits)) {
        g.ClientController.OrderStatus = scr_Text(g, "Private device key unavailable.");
        return "";
    }
    ByteBuffer proof = scr_NetworkPacket(g, type);
    scr_PrivateSeatWriteText(proof, key);
    scr_PrivateSeatWriteText(proof, signature);
    return scr_NetworkSend(g, g.ServerController.ClientSocket, proof) ? key : "";
}

void scr_PrivateDirectoryAnswer(Game& g, const uint8_t* message, size_t size) {
    obj_ServerController& s = g.ServerController;
    // A pending pairing goes first; after it the host challenges again.
    if (s.ClientKeswynAuthentication || s.ClientAuthState != 0 || s.ClientRegistrationConfirmed ||
        !s.PrivatePairCode.empty()) {
        return;
    }
    const std::optional<std::string> nonce = readDirectoryChallenge(message, size);
    if (!nonce) return;
    const std::string key = privateSeatSendKeyProof(g, kMessageDirectoryProof,
                                                    scr_PrivateDirectorySigningNonce(g, *nonce));
    // With no proof sent, ClientAuthState stays 0, so a later challenge can still be answered.
    if (key.empty()) return;
    s.PrivateDirectoryClient = true;
    s.PrivateDirectoryClientKey = key;
    s.ClientAuthState = 2;
    // A client that reconnects only to upload its orders does not browse the directory.
    s.DirectoryClientActive = !s.UploadAfterReconnect;
    if (s.DirectoryClientActive) s.DirectoryClientPurpose = 2;
}

void scr_PrivateDirectoryClientAccepted(Game& g, uint32_t accepted) {
    obj_ServerController& s = g.ServerController;
    // State 2 means a proof is out and unanswered. A verdict in another state, such as a second
    // one after 3 or -2, is dropped.
    if (!s.PrivateDirectoryClient || s.ClientKeswynAuthentication || s.ClientAuthState != 2) return;
    if (accepted != 1) {
        s.ClientAuthState = -2;
        g.ClientController.OrderStatus =
            scr_Text(g, "Private device verification failed or was declined.");
        return;
    }
    s.ClientAuthState = 3;
    // The network step now offers the transport and asks for the lobby list (or sends the
    // profile of a reconnecting upload).
    s.DirectoryClientListRequested = false;
    s.ProfileSent = false;
}

std::vector<NetworkHandlerRow> privateDirectoryClientHandlers() {
    return {
        {NetworkRole::Client, kMessageDirectoryChallenge,
         [](Game& gg, const NetworkMessage& m) { scr_PrivateDirectoryAnswer(gg, m.data, m.size); }},
        {NetworkRole::Client, kMessageDirectoryAccepted,
         [](Game& gg, const NetworkMessage& m) {
             // A message that does not decode gives no value and leaves the state as it was.
             if (auto v = readDirectoryAccepted(m.data, m.size))
                 scr_PrivateDirectoryClientAccepted(gg, *v);
         }},
    };
}
