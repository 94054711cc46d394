/*
 * Answers the host's seat and pairing challenges with signed proofs, then checks and stores the
 * route that ends a pairing. With a pairing code set on the server controller, the challenge's
 * nonce is answered and kept with this device's key, and the route reply is checked against a MAC
 * over both. A route of kind 1 or 2 is saved under the host's section of an ini file, where later
 * seat proofs look up their campaign. Seat challenges go unanswered while a pairing code is set.
 */
#include "client/seat_proof_client.h"

#include <cctype>
#include <string>
#include <vector>

#include "client/private_directory_client.h"
#include "game.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "platform/ini.h"
#include "storage/private_seat_keys.h"
#include "storage/save_codec.h"
#include "text/text.h"

namespace {

std::string routesPath(Game& g) {
    return g.platform.settingsPath(kPrivateSeatRoutesFile);
}

// A run of 1 to 10 decimal digits no larger than 4294967295.
bool wholeU32(const std::string& text, uint32_t& out) {
    // The ten-digit limit keeps stoull from overflowing and throwing, since 9999999999 fits in 64
    // bits. Signs and spaces are refused too.
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long v = std::stoull(text);
    // "4294967296" has ten digits and passes the first check, so the range is tested before
    // narrowing, which would turn it into 0.
    if (v > 0xFFFFFFFFull) return false;
    out = uint32_t(v);
    return true;
}

// Empty pieces are kept so that the caller can count fields: "1|0|7|ab" gives four parts, "1|"
// gives two, and empty text gives one empty part.
std::vector<std::string> splitBars(const std::string& text) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        const size_t bar = text.find('|', at);
        parts.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) return parts;
        at = bar + 1;
    }
}

// The campaign the profile named, which the seat proof is bound to.
void profileCampaign(Game& g, uint32_t& high, uint32_t& low) {
    const obj_ServerController& s = g.ServerController;
    const obj_ClientController& c = g.ClientController;
    high = c.CampaignIDHigh;
    low = c.CampaignIDLow;
    // A directory client uses the profile's own numbers. Otherwise a saved route for this host
    // replaces them, which matters when the high half is 0 and the lookup takes the latest
    // pairing; with no usable route they stay as they are.
    if (s.PrivateDirectoryClient) return;
    if (auto route = scr_PrivatePairSavedRoute(g, c.CampaignIDHigh, c.CampaignIDLow)) {
        high = route->high;
        low = route->low;
    }
}

void closeConnection(Game& g) {
    obj_ServerController& s = g.ServerController;
    if (s.ClientSocket >= 0) {
        // The transport record is cleared by socket number, so this must come before the number is
        // overwritten with -1.
        scr_NetworkTransportClear(g, s.ClientSocket);
        g.platform.sockets().close(s.ClientSocket);
    }
    s.ClientSocket = -1;
    s.ClientConnectionReady = false;
}

bool exchangesOpen(const obj_ServerController& s) {
    return !s.ClientKeswynAuthentication && !s.ClientRegistrationConfirmed;
}

}  // namespace

std::string privatePairRedeemTranscript(const std::string& nonce, const std::string& key) {
    return "redeem|" + nonce + "|" + key;
}

std::string scr_PrivatePairRouteTranscript(const std::string& nonce, const std::string& key,
                                           uint32_t high, uint32_t low, uint32_t kind,
                                           uint32_t identityHigh, uint32_t identityLow) {
    return "route|" + nonce + "|" + key + "|" + std::to_string(high) + "|" + std::to_string(low) +
           "|" + std::to_string(kind) + "|" + std::to_string(identityHigh) + "|" +
           std::to_string(identityLow);
}

void scr_PrivateSeatAnswer(Game& g, const uint8_t* message, size_t size) {
    obj_ServerController& s = g.ServerController;
    // One answer per connection, and only to the host this client sent its profile to.
    if (!exchangesOpen(s) || !s.PrivatePairCode.empty() || !s.ProfileSent ||
        !s.PrivateSeatClientCode.empty())
        return;
    const std::optional<std::string> nonce = readSeatChallenge(message, size);
    if (!nonce || !scr_PrivateSeatHex(*nonce, kNonceDigits)) return;
    uint32_t high = 0, low = 0;
    profileCampaign(g, high, low);
    const std::string key =
        privateSeatSendKeyProof(g, kMessageSeatProof, privateSeatProofText(*nonce, high, low));
    // The stored prefix also marks the challenge as answered. An empty key leaves it empty, so a
    // later challenge can still be answered.
    if (!key.empty()) s.PrivateSeatClientCode = key.substr(0, 12);
}

// A stored nonce blocks a second answer until it is cleared. Key, signature and MAC are checked
// before anything is stored, so a failed attempt leaves the nonce empty.
void scr_PrivatePairAnswer(Game& g, const uint8_t* message, size_t size) {
    obj_ServerController& s = g.ServerController;
    if (!exchangesOpen(s) || !scr_PrivateSeatHex(s.PrivatePairCode, kPairCodeDigits) ||
        !s.PrivatePairNonce.empty())
        return;
    const std::optional<std::string> nonce = readPairChallenge(message, size);
    if (!nonce || !scr_PrivateSeatHex(*nonce, kNonceDigits)) return;
    const std::string key = scr_PrivateSeatPublicKey(g);
    const std::string signature = scr_PrivateSeatSign(g, privatePairProofText(*nonce));
    if (!scr_PrivateSeatHex(key, kDeviceKeyDigits) ||
        !scr_PrivateSeatHex(signature, kSignatureDigits))
        return;
    const std::string mac =
        scr_PrivatePairMac(g, s.PrivatePairCode, privatePairRedeemTranscript(*nonce, key));
    if (!scr_PrivateSeatHex(mac, kMacDigits)) return;
    // The MAC of the route reply covers this nonce and key, so scr_PrivatePairAcceptRoute needs
    // both to rebuild the transcript.
    s.PrivatePairNonce = *nonce;
    s.PrivatePairPublic = key;
    ByteBuffer proof = scr_NetworkPacket(g, kMessagePairProof);
    scr_PrivateSeatWriteText(proof, key);
    scr_PrivateSeatWriteText(proof, signature);
    scr_PrivateSeatWriteText(proof, mac);
    (void)scr_NetworkSend(g, s.ClientSocket, proof);
}

bool scr_PrivatePairAcceptRoute(Game& g, const uint8_t* message, size_t size) {
    obj_ServerController& s = g.ServerController;
    if (!scr_PrivateSeatHex(s.PrivatePairCode, kPairCodeDigits) ||
        !scr_PrivateSeatHex(s.PrivatePairNonce, kNonceDigits))
        return false;
    const std::optional<PairRouteFields> r = readPairRoute(message, size);
    if (!r) return false;
    // Using the nonce and key kept from the answer means a reply made for another challenge or
    // device does not match. With nonce N and key K, campaign 5-9, kind 1 and identity 0-7 give
    // "route|N|K|5|9|1|0|7".
    const std::string transcript =
        scr_PrivatePairRouteTranscript(s.PrivatePairNonce, s.PrivatePairPublic, r->high, r->low,
                                       r->kind, r->identityHigh, r->identityLow);
    const std::string expected = scr_PrivatePairMac(g, s.PrivatePairCode, transcript);
    // Both campaign halves must be nonzero, while an identity needs only one nonzero half, so 0-7
    // passes.
    if (!scr_PrivatePairMacMatches(expected, r->mac) || r->high == 0 || r->low == 0 ||
        r->kind < 1 || r->kind > 3 || (r->identityHigh == 0 && r->identityLow == 0))
        return false;
    if (r->kind == 3) {
        g.ClientController.OrderStatus =
            scr_Text(g, "Device authorized. Opening the private Galaxy directory...");
        scr_PrivatePairClearClient(g);
        return true;
    }
    const std::string section = scr_PrivatePairEndpoint(g);
    IniFile ini;
    FileSystem& fs = g.platform.files();
    (void)ini.open(fs, routesPath(g));
    // Must be built before scr_PrivatePairClearClient empties the key. Campaign 5-9 with identity
    // 0-7 is stored as "1|0|7|K" under "Galaxy_5-9", the layout scr_PrivatePairSavedRoute splits
    // again.
    const std::string entry = std::to_string(r->kind) + "|" + std::to_string(r->identityHigh) +
                              "|" + std::to_string(r->identityLow) + "|" + s.PrivatePairPublic;
    const bool written =
        ini.writeString(section, "Galaxy_" + std::to_string(r->high) + "-" + std::to_string(r->low),
                        entry) &&
        ini.writeReal(section, "LatestHigh", r->high) &&
        ini.writeReal(section, "LatestLow", r->low);
    const bool saved = written && ini.close(fs);
    scr_PrivatePairClearClient(g);
    // A failed save is only logged: the reply itself was verified, so the result stays true and
    // the connection is kept.
    if (!saved) g.platform.log().debug("QVNet pairing route could not be saved");
    return true;
}

std::string scr_PrivatePairEndpoint(Game& g) {
    const obj_ServerController& s = g.ServerController;
    std::string address = s.HostAddress;
    // Lower case gives a host one section however its name was typed. The cast is needed because
    // tolower is undefined for negative char values.
    for (char& ch : address) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    const std::string encoded = scr_SaveEncode(address + ":" + std::to_string(s.HostPort));
    std::string out;
    for (char ch : encoded) {
        // A bare bracket could end the ini section header early, so both are percent-escaped.
        if (ch == '[') {
            out += "%5B";
        } else if (ch == ']') {
            out += "%5D";
        } else {
            out += ch;
        }
    }
    return out;
}

std::optional<PrivateSeatRoute> scr_PrivatePairSavedRoute(Game& g, uint32_t high, uint32_t low) {
    const obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    if (s.ClientKeswynAuthentication || !fs.exists(routesPath(g))) return std::nullopt;
    IniFile ini;
    if (!ini.open(fs, routesPath(g))) return std::nullopt;
    const std::string section = scr_PrivatePairEndpoint(g);
    std::string highText = std::to_string(high), lowText = std::to_string(low);
    if (high == 0) {
        const double h = ini.readReal(section, "LatestHigh", 0);
        const double l = ini.readReal(section, "LatestLow", 0);
        // Written so that NaN fails as well. Testing the range first keeps the int64_t casts
        // defined, and the casts then reject fractions such as 5.5.
        if (!(h >= 1 && h <= 4294967295.0 && l >= 1 && l <= 4294967295.0) ||
            h != double(int64_t(h)) || l != double(int64_t(l)))
            return std::nullopt;
        highText = std::to_string(int64_t(h));
        lowText = std::to_string(int64_t(l));
    }
    PrivateSeatRoute route;
    if (!wholeU32(highText, route.high) || !wholeU32(lowText, route.low) || route.high == 0 ||
        route.low == 0)
        return std::nullopt;
    const std::string entry = ini.readString(section, "Galaxy_" + highText + "-" + lowText, "");
    if (entry.empty()) return std::nullopt;
    const std::vector<std::string> parts = splitBars(entry);
    if (parts.size() != 4 || (parts[0] != "1" && parts[0] != "2")) return std::nullopt;
    const std::string key = scr_PrivateSeatPublicKey(g);
    // An entry saved under a different device key counts as no route.
    if (!scr_PrivateSeatHex(parts[3], kDeviceKeyDigits) || parts[3] != key) return std::nullopt;
    route.kind = parts[0] == "1" ? 1 : 2;
    if (!wholeU32(parts[1], route.identity_high) || !wholeU32(parts[2], route.identity_low) ||
        (route.identity_high == 0 && route.identity_low == 0))
        return std::nullopt;
    return route;
}

void scr_PrivatePairClearClient(Game& g) {
    obj_ServerController& s = g.ServerController;
    s.PrivatePairCode.clear();
    s.PrivatePairNonce.clear();
    s.PrivatePairPublic.clear();
}

std::vector<NetworkHandlerRow> seatProofClientHandlers() {
    return {
        {NetworkRole::Client, kMessageSeatChallenge,
         [](Game& gg, const NetworkMessage& m) { scr_PrivateSeatAnswer(gg, m.data, m.size); }},
        {NetworkRole::Client, kMessagePairChallenge,
         [](Game& gg, const NetworkMessage& m) { scr_PrivatePairAnswer(gg, m.data, m.size); }},
        {NetworkRole::Client, kMessagePairRoute,
         [](Game& gg, const NetworkMessage& m) {
             obj_ServerController& sc = gg.ServerController;
             // A reply that arrives when exchanges are no longer open is ignored and leaves the
             // connection alone; only a refused one closes it and opens the directory destination
             // menu.
             if (!exchangesOpen(sc) || scr_PrivatePairAcceptRoute(gg, m.data, m.size)) return;
             closeConnection(gg);
             sc.NetworkMode = 0;
             sessionMenuOpen(sc, SessionMenu::DirectoryDestination);
             gg.ClientController.OrderStatus =
                 scr_Text(gg, "The private pairing reply could not be verified.");
         }},
    };
}
