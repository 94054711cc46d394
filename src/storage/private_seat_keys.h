// The checked wrappers of the device-key service, the purpose-tagged texts a device signs,
// and the constant-time comparison of pairing MACs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct Game;

// The service's answers, unchecked: callers test their form with scr_PrivateSeatHex.
std::string scr_PrivateSeatNonce(Game& g);
std::string scr_PrivateSeatPublicKey(Game& g);
// "" unless the message is 64 hex digits.
std::string scr_PrivateSeatSign(Game& g, const std::string& message);
// False unless key and signature are 128 hex digits and the message 64; then the service's
// verdict (only an answer of 1 counts).
bool scr_PrivateSeatVerify(Game& g, const std::string& key, const std::string& message,
                           const std::string& signature);
// "" unless the code is 24 hex digits.
std::string scr_PrivatePairMac(Game& g, const std::string& code, const std::string& text);
// Both 64 hex digits and equal, judged over all 64 positions without stopping early.
bool scr_PrivatePairMacMatches(std::string_view a, std::string_view b);

// What a device signs to prove its key to a private directory: the MAC under the directory
// signing code of "qv-private-directory-v1|" + nonce; "" for a nonce that is not 64 digits.
std::string scr_PrivateDirectorySigningNonce(Game& g, const std::string& nonce);
// What a device signs for a seat proof and for a pairing proof: SHA-256 hex of a text the
// device builds and tags with its purpose, never the peer's bare nonce. "" for a bad nonce.
std::string privateSeatProofText(const std::string& nonce, uint32_t campaignHigh,
                                 uint32_t campaignLow);
std::string privatePairProofText(const std::string& nonce);

// Reads the private-seat settings (the directory signing code) from the network ini; a
// missing or malformed value keeps the built-in default.
void privateSeatSettingsLoad(Game& g);
