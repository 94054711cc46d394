/*
 * Parses the fixed-size private-seat messages, with openMessage as the common gate: it compares
 * size and type and leaves the cursor on the first byte after the header. Three shared helpers
 * cover the repeated shapes (one nonce, one number, a key with its signature), and the public
 * readers mostly just supply the message type. Pair proofs and routes have their own field lists.
 * Texts carry no length on the wire, so each reader depends on the digit constants and on reading
 * fields in wire order.
 */
#include "net/private_seat_wire.h"

#include "net/message_catalogue.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "platform/secure_crypto.h"

namespace {

// The reader positioned after the header when the message has this exact size and type.
bool openMessage(const uint8_t* data, size_t size, size_t expected, uint32_t type, ByteReader& in) {
    // The exact size is settled before any field is read, so the readers below can count on their
    // fixed fields being present.
    if (!data || size != expected) return false;
    uint32_t actual = 0;
    in = ByteReader(data, size);
    // The type is peeked at offset 8 without moving the cursor; the seek then steps over the whole
    // header.
    return in.peekU32(8, actual) && actual == type && in.seek(kPacketHeaderSize);
}

std::optional<std::string> readNonceMessage(const uint8_t* data, size_t size, uint32_t type) {
    ByteReader in;
    // 64 digits plus the 12-byte header make the 76 bytes of a challenge.
    if (!openMessage(data, size, kNonceDigits + kPacketHeaderSize, type, in)) return std::nullopt;
    return scr_PrivateSeatReadText(in, kNonceDigits);
}

std::optional<uint32_t> readStatusMessage(const uint8_t* data, size_t size, uint32_t type) {
    ByteReader in;
    uint32_t value = 0;
    // A status is a single u32 after the header, 16 bytes in all. Its value is returned without
    // interpretation.
    if (!openMessage(data, size, kPacketHeaderSize + 4, type, in) || !in.readU32(value))
        return std::nullopt;
    return value;
}

std::optional<DirectoryProofFields> readKeyProof(const uint8_t* data, size_t size, uint32_t type) {
    ByteReader in;
    // 12 + 128 + 128 gives 268 bytes, the size shared by the directory and seat proofs.
    if (!openMessage(data, size, kPacketHeaderSize + kDeviceKeyDigits + kSignatureDigits, type, in))
        return std::nullopt;
    DirectoryProofFields f;
    // The key must be read before the signature. Both are 128 characters long, so swapping the two
    // lines would exchange them without any read failing.
    f.key = scr_PrivateSeatReadText(in, kDeviceKeyDigits);
    f.signature = scr_PrivateSeatReadText(in, kSignatureDigits);
    return f;
}

}  // namespace

bool scr_PrivateSeatHex(std::string_view value, size_t length) {
    return isLowerHex(value, length);
}

void scr_PrivateSeatWriteText(ByteBuffer& message, std::string_view text) {
    // Since no length is written, the receiver must already know how many characters to take.
    message.writeBytes(text.data(), text.size());
}

std::string scr_PrivateSeatReadText(ByteReader& message, size_t length) {
    std::span<const uint8_t> bytes;
    if (!message.readSpan(length, bytes)) return {};
    // Copies the characters out of the span, so the returned string stays valid after the message
    // buffer is gone.
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> readDirectoryChallenge(const uint8_t* data, size_t size) {
    return readNonceMessage(data, size, kMessageDirectoryChallenge);
}

std::optional<DirectoryProofFields> readDirectoryProof(const uint8_t* data, size_t size) {
    return readKeyProof(data, size, kMessageDirectoryProof);
}

std::optional<uint32_t> readDirectoryAccepted(const uint8_t* data, size_t size) {
    return readStatusMessage(data, size, kMessageDirectoryAccepted);
}

std::optional<std::string> readSeatChallenge(const uint8_t* data, size_t size) {
    return readNonceMessage(data, size, kMessageSeatChallenge);
}

std::optional<DirectoryProofFields> readSeatProof(const uint8_t* data, size_t size) {
    return readKeyProof(data, size, kMessageSeatProof);
}

std::optional<uint32_t> readSeatStatus(const uint8_t* data, size_t size) {
    return readStatusMessage(data, size, kMessageSeatStatus);
}

bool readPairRequest(const uint8_t* data, size_t size) {
    ByteReader in;
    // A pair request is a bare header, so passing the gate is the whole check and the reader is
    // not used further.
    return openMessage(data, size, kPairRequestSize, kMessagePairRequest, in);
}

std::optional<std::string> readPairChallenge(const uint8_t* data, size_t size) {
    return readNonceMessage(data, size, kMessagePairChallenge);
}

std::optional<PairProofFields> readPairProof(const uint8_t* data, size_t size) {
    ByteReader in;
    // The size is 12 + 128 + 128 + 64 = 332 bytes: the key and signature of the other proofs with
    // a MAC appended.
    if (!openMessage(data, size, kPairProofSize, kMessagePairProof, in)) return std::nullopt;
    PairProofFields f;
    f.key = scr_PrivateSeatReadText(in, kDeviceKeyDigits);
    f.signature = scr_PrivateSeatReadText(in, kSignatureDigits);
    f.mac = scr_PrivateSeatReadText(in, kMacDigits);
    return f;
}

std::optional<PairRouteFields> readPairRoute(const uint8_t* data, size_t size) {
    ByteReader in;
    if (!openMessage(data, size, kPairRouteSize, kMessagePairRoute, in)) return std::nullopt;
    PairRouteFields f;
    // Five u32 fields take 20 bytes, which with the header and the 64-digit MAC make 96.
    if (!in.readU32(f.high) || !in.readU32(f.low) || !in.readU32(f.kind) ||
        !in.readU32(f.identityHigh) || !in.readU32(f.identityLow))
        return std::nullopt;
    f.mac = scr_PrivateSeatReadText(in, kMacDigits);
    return f;
}
