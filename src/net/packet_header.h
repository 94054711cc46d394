// The 12-byte header that opens every message between client and host, and the message types.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class ByteBuffer;

// A four-character code: its letters packed big-endian into a u32, which is then stored
// little-endian like every number, so the bytes on the wire spell the code backwards.
constexpr uint32_t fourCharCode(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

inline constexpr uint32_t kPacketMagic = fourCharCode("HXCR");
inline constexpr size_t kPacketHeaderSize = 12;
// The largest message any side sends or accepts.
inline constexpr size_t kMaxMessageSize = 4194304;
// The largest message a client sends (an orders message of 256 rows): a host's connections
// take nothing longer.
inline constexpr size_t kMaxClientMessageSize = 23580;

// Message types carried in the header's third field.
enum MessageType : uint32_t {
    kMessageSnapshot = 1,
    kMessageOrders = 2,
    kMessageHeartbeat = 3,
    kMessageSubmissionRejected = 4,
    kMessageSubmissionResult = 9,
    kMessageUndoSubmission = 13,
    kMessageUndoResult = 14,
    kMessageSubmittedOrdersReview = 36,
    kMessageTransportCapability = 37,
    kMessageTransportChunk = 38,
    kMessageTransportAck = 39,
};

struct PacketHeader {
    uint32_t magic = kPacketMagic;
    uint32_t buildId = 0;
    uint32_t type = 0;
};

// Appends the header (magic, build, type) to the buffer.
void packetHeaderWrite(ByteBuffer& out, uint32_t buildId, uint32_t type);
void packetHeaderWrite(std::vector<uint8_t>& out, uint32_t buildId, uint32_t type);

// Reads the header from the first 12 bytes; false when fewer bytes are given. The fields are
// taken as they stand: whether magic, build and type are acceptable is the caller's question.
bool packetHeaderRead(const uint8_t* data, size_t size, PacketHeader& out);

// The u32 at a fixed offset of a message; 0 when it is not wholly inside.
uint32_t messageFieldU32(const uint8_t* data, size_t size, size_t at);

// True when the message opens with the magic and carries the given type.
bool packetHeaderIs(const uint8_t* data, size_t size, uint32_t type);
