/*
 * Checks the form of keys, nonces, codes and signatures before they go to the device-key service,
 * and builds the tagged texts that devices sign. A malformed argument yields an empty string or
 * false without a service call. privateSeatSettingsLoad must run before a configured signing code
 * can affect the directory nonce.
 */
#include "storage/private_seat_keys.h"

#include "game.h"
#include "net/private_seat_wire.h"
#include "platform/ini.h"
#include "platform/secure_crypto.h"

namespace {

DeviceKeyService& service(Game& g) {
    return g.platform.deviceKeys();
}

}  // namespace

std::string scr_PrivateSeatNonce(Game& g) {
    return service(g).qv_android_private_seat_nonce();
}

std::string scr_PrivateSeatPublicKey(Game& g) {
    return service(g).qv_android_private_seat_public();
}

std::string scr_PrivateSeatSign(Game& g, const std::string& message) {
    if (!scr_PrivateSeatHex(message, kNonceDigits)) return {};
    return service(g).qv_android_private_seat_sign(message);
}

bool scr_PrivateSeatVerify(Game& g, const std::string& key, const std::string& message,
                           const std::string& signature) {
    if (!scr_PrivateSeatHex(key, kDeviceKeyDigits) || !scr_PrivateSeatHex(message, kNonceDigits) ||
        !scr_PrivateSeatHex(signature, kSignatureDigits)) {
        return false;
    }
    return service(g).qv_android_private_seat_verify(key, message, signature) == 1;
}

std::string scr_PrivatePairMac(Game& g, const std::string& code, const std::string& text) {
    if (!scr_PrivateSeatHex(code, kPairCodeDigits)) return {};
    return service(g).qv_android_private_seat_pair_mac(code, text);
}

bool scr_PrivatePairMacMatches(std::string_view a, std::string_view b) {
    if (!scr_PrivateSeatHex(a, kMacDigits) || !scr_PrivateSeatHex(b, kMacDigits)) return false;
    unsigned diff = 0;
    // A differing bit stays set in diff through the OR, so the time taken does not show where the
    // first mismatch lies. Letter case counts as a difference.
    for (size_t i = 0; i < kMacDigits; ++i) {
        diff |= unsigned(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    }
    return diff == 0;
}

std::string scr_PrivateDirectorySigningNonce(Game& g, const std::string& nonce) {
    if (!scr_PrivateSeatHex(nonce, kNonceDigits)) return {};
    return scr_PrivatePairMac(g, g.ServerController.PrivateDirectorySigningCode,
                              "qv-private-directory-v1|" + nonce);
}

std::string privateSeatProofText(const std::string& nonce, uint32_t campaignHigh,
                                 uint32_t campaignLow) {
    if (!scr_PrivateSeatHex(nonce, kNonceDigits)) return {};
    // Campaign 5, 9 hashes "qv-seat-proof-v1|", the nonce and "|5|9". The bars keep 1, 23 apart
    // from 12, 3.
    return sha256Hex("qv-seat-proof-v1|" + nonce + "|" + std::to_string(campaignHigh) + "|" +
                     std::to_string(campaignLow));
}

std::string privatePairProofText(const std::string& nonce) {
    if (!scr_PrivateSeatHex(nonce, kNonceDigits)) return {};
    // The tag differs from the seat proof's, so a signature made for one purpose does not fit the
    // other.
    return sha256Hex("qv-pair-proof-v1|" + nonce);
}

void privateSeatSettingsLoad(Game& g) {
    obj_ServerController& s = g.ServerController;
    // Set first, so the early return and a refused value both leave the default in place.
    s.PrivateDirectorySigningCode = kDefaultDirectorySigningCode;
    if (s.NetworkSettingsPath.empty()) return;
    IniFile ini;
    (void)ini.open(g.platform.files(), g.platform.settingsPath(s.NetworkSettingsPath));
    const std::string code = ini.readString("PrivateDirectory", "SigningCode", "");
    if (scr_PrivateSeatHex(code, kPairCodeDigits)) s.PrivateDirectorySigningCode = code;
}
