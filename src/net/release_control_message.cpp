/*
 * Builds the request to release control and parses the host's answer; both place the campaign and
 * round at offsets 12, 16 and 20.
 */
#include "net/release_control_message.h"

#include "net/message_catalogue.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"

std::vector<uint8_t> releaseControlBytes(uint32_t buildId, uint32_t high, uint32_t low,
                                         uint32_t round) {
    std::vector<uint8_t> out;
    out.reserve(kReleaseControlSize);
    packetHeaderWrite(out, buildId, kMessageReleaseControl);
    // The list order fixes the wire order.
    for (uint32_t v : {high, low, round}) {
        uint8_t b[4];
        writeU32LE(b, v);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

bool releaseControlResultRead(const uint8_t* data, size_t size, ReleaseControlResult& out) {
    if (data == nullptr || size != kReleaseControlResultSize ||
        !packetHeaderIs(data, size, kMessageReleaseControlResult))
        return false;
    const ByteReader r(data, size);
    // Fields are gathered in a local, so a failed read leaves the caller's result untouched. The
    // accepted value is passed on as read, not limited to 0 or 1.
    ReleaseControlResult v;
    if (!r.peekU32(12, v.high) || !r.peekU32(16, v.low) || !r.peekU32(20, v.round) ||
        !r.peekU32(24, v.accepted))
        return false;
    out = v;
    return true;
}
