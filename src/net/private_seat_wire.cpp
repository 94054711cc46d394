#include "net/private_seat_wire.h"

#include "net/message_catalogue.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "platform/secure_crypto.h"

namespace {

// The reader positioned after the header when the message has this exact size and type.
bool openMessage(const uint8_t* data, size_t size, size_t expected, uint32_t type, ByteReader& in) {
    if (!data || size != expected) return false;
    uint32_t actual = 0;
    in = ByteReader(data, size);
    return in.peekU32(8, actual) && actual == type && in.seek(kPacketHeaderSize);
}

}  // namespace

bool scr_PrivateSeatHex(std::string_view value, size_t length) {
    return isLowerHex(value, length);
}

void scr_PrivateSeatWriteText(ByteBuffer& message, std::string_view text) {
    message.writeBytes(text.data(), text.size());
}

std::string scr_PrivateSeatReadText(ByteReader& message, size_t length) {
    std::span<const uint8_t> bytes;
    if (!message.readSpan(length, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> readDirectoryChallenge(const uint8_t* data, size_t size) {
    ByteReader in;
    if (!openMessage(data, size, kDirectoryChallengeSize, kMessageDirectoryChallenge, in))
        return std::nullopt;
    return scr_PrivateSeatReadText(in, kNonceDigits);
}

std::optional<DirectoryProofFields> readDirectoryProof(const uint8_t* data, size_t size) {
    ByteReader in;
    if (!openMessage(data, size, kDirectoryProofSize, kMessageDirectoryProof, in))
        return std::nullopt;
    DirectoryProofFields f;
    f.key = scr_PrivateSeatReadText(in, kDeviceKeyDigits);
    f.signature = scr_PrivateSeatReadText(in, kSignatureDigits);
    return f;
}

std::optional<uint32_t> readDirectoryAccepted(const uint8_t* data, size_t size) {
    ByteReader in;
    uint32_t value = 0;
    if (!openMessage(data, size, kDirectoryAcceptedSize, kMessageDirectoryAccepted, in) ||
        !in.readU32(value)) {
        return std::nullopt;
    }
    return value;
}
