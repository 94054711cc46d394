/*
 * Writes and reads the account challenge id under the same limits on both sides, so an id the
 * writer accepts also passes the reader's checks.
 */
#include "net/account_challenge_message.h"

#include <span>

#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "net/packet_header.h"

std::optional<ByteBuffer> scr_SharedAuthChallengePacket(Game& g, uint32_t type,
                                                        const std::string& challengeId) {
    if ((type != kMessageAccountChallengeOffer && type != kMessageAccountChallengeApproved) ||
        challengeId.empty() || challengeId.size() > 128)
        return std::nullopt;
    for (char ch : challengeId) {
        // Where char is signed, a byte above 127 would be negative; the cast lets the range test
        // see its real value.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 33 || c > 126) return std::nullopt;
    }
    ByteBuffer b = scr_NetworkPacket(g, type);
    b.writeU32(uint32_t(challengeId.size()));
    b.writeBytes(challengeId.data(), challengeId.size());
    return b;
}

std::string scr_SharedAuthReadChallengePacket(const uint8_t* data, size_t size) {
    // 16 bytes precede the text, so a 20-byte message must state length 4. This check also keeps
    // size - 16 below from wrapping.
    if (size < 17 || size > 144) return {};
    ByteReader in(data, size);
    uint32_t length = 0;
    std::span<const uint8_t> text;
    if (!in.seek(kPacketHeaderSize) || !in.readU32(length) || length < 1 || length > 128 ||
        size_t(length) != size - 16 || !in.readSpan(length, text)) {
        return {};
    }
    for (uint8_t c : text) {
        if (c < 33 || c > 126) return {};
    }
    return std::string(text.begin(), text.end());
}
