/*
 * Encodes and decodes the profile message: a header, nine numbers and a name whose length is the
 * ninth number. Writer and reader share the field order, so a change to one must be made in the
 * other.
 */
#include "net/profile_message.h"

#include <span>

#include "net/message_catalogue.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"

std::vector<uint8_t> profileMessageBytes(uint32_t buildId, const ProfileFields& p) {
    std::vector<uint8_t> out;
    packetHeaderWrite(out, buildId, kMessageProfile);
    // The name is cut before its length is written, so the two agree: a 30-character name is sent
    // as length 24 in a 72-byte message.
    const std::string name = p.name.substr(0, kProfileMaxName);
    for (uint32_t v : {p.kind, p.high, p.low, p.join, p.campaignHigh, p.campaignLow, p.cachedTurn,
                       uint32_t(p.upload ? 1 : 0), uint32_t(name.size())}) {
        uint8_t b[4];
        writeU32LE(b, v);
        out.insert(out.end(), b, b + 4);
    }
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

bool profileMessageRead(const uint8_t* data, size_t size, ProfileFields& out) {
    if (size < kProfileFixedSize || size > kProfileFixedSize + kProfileMaxName) return false;
    ByteReader r(data, size);
    uint32_t v[9] = {};
    if (!r.seek(kPacketHeaderSize)) return false;
    for (uint32_t& x : v)
        if (!r.readU32(x)) return false;
    const uint32_t upload = v[7], length = v[8];
    // The stated length must account for the whole message; a length of 5 is accepted only at 53
    // bytes.
    if (upload > 1 || length > kProfileMaxName || size != kProfileFixedSize + size_t(length))
        return false;
    std::span<const uint8_t> text;
    if (!r.readSpan(length, text)) return false;
    for (uint8_t c : text) {
        if (c < 32 || c > 126) return false;
    }
    out = ProfileFields{v[0], v[1],        v[2],
                        v[3], v[4],        v[5],
                        v[6], upload == 1, std::string(text.begin(), text.end())};
    return true;
}

void profileMessageCampaign(const uint8_t* data, size_t size, uint32_t& high, uint32_t& low) {
    const ByteReader r(data, size);
    high = low = 0;
    // Both are cleared if either read fails. With 34 bytes the high half fits but the low does
    // not, and half an id must not escape.
    if (!r.peekU32(28, high) || !r.peekU32(32, low)) high = low = 0;
}
