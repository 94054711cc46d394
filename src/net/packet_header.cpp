/*
 * Writes and reads the three header fields at offsets 0, 4 and 8, which the other message code
 * builds on.
 */
#include "net/packet_header.h"

#include "platform/byte_buffer.h"

void packetHeaderWrite(ByteBuffer& out, uint32_t buildId, uint32_t type) {
    out.writeU32(kPacketMagic);
    out.writeU32(buildId);
    out.writeU32(type);
}

void packetHeaderWrite(std::vector<uint8_t>& out, uint32_t buildId, uint32_t type) {
    // The old length is kept so the header lands after existing content. Resizing may move the
    // storage, so the data pointer is fetched again afterwards.
    size_t at = out.size();
    out.resize(at + kPacketHeaderSize);
    writeU32LE(out.data() + at, kPacketMagic);
    writeU32LE(out.data() + at + 4, buildId);
    writeU32LE(out.data() + at + 8, type);
}

bool packetHeaderRead(const uint8_t* data, size_t size, PacketHeader& out) {
    ByteReader in(data, size);
    PacketHeader h;
    if (!in.readU32(h.magic) || !in.readU32(h.buildId) || !in.readU32(h.type)) return false;
    // Assigned only once all three reads succeed.
    out = h;
    return true;
}

bool packetHeaderIs(const uint8_t* data, size_t size, uint32_t type) {
    PacketHeader h;
    return packetHeaderRead(data, size, h) && h.magic == kPacketMagic && h.type == type;
}

uint32_t messageFieldU32(const uint8_t* data, size_t size, size_t at) {
    uint32_t v = 0;
    (void)ByteReader(data, size).peekU32(at, v);
    return v;
}
