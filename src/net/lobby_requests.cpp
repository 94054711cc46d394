/*
 * Turns the lobby requests into payload bytes and back, with one writer and one reader for each.
 * The writers append what they are given without checking it, so the limits are enforced by the
 * readers. Readers count offsets from the start of the whole message, 12-byte header included.
 * Each one fills a local request and assigns `out` last, so a refused message leaves the caller's
 * object as it was.
 */
#include "net/lobby_requests.h"

#include <span>

#include "net/packet_header.h"
#include "platform/byte_buffer.h"

namespace {

// `n` bytes of printable text at the reader; false for any byte outside 32 to 126.
bool readPrintable(ByteReader& in, uint32_t n, std::string& out) {
    std::span<const uint8_t> bytes;
    if (!in.readSpan(n, bytes)) return false;
    for (uint8_t c : bytes)
        if (c < 32 || c > 126) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

void lobbyCreateWrite(ByteBuffer& out, const LobbyCreateRequest& m) {
    // Both lengths go ahead of both texts, so the reader can settle the total size before it
    // touches a character.
    out.writeU32(uint32_t(m.galaxy.size()));
    out.writeU32(uint32_t(m.player.size()));
    out.writeBytes(m.galaxy.data(), m.galaxy.size());
    out.writeBytes(m.player.data(), m.player.size());
}

bool lobbyCreateRead(const uint8_t* data, size_t size, LobbyCreateRequest& out) {
    ByteReader in(data, size);
    uint32_t a = 0, b = 0;
    if (!in.seek(kPacketHeaderSize) || !in.readU32(a) || !in.readU32(b)) return false;
    // Each length is bounded before the sum, and the total must match exactly: names of 5 and 3
    // characters need 20 + 5 + 3 = 28 bytes, and a 29th byte is refused.
    if (a < 1 || a > 24 || b < 3 || b > 24 || size != 20 + size_t(a) + b) return false;
    LobbyCreateRequest m;
    if (!readPrintable(in, a, m.galaxy) || !readPrintable(in, b, m.player)) return false;
    out = std::move(m);
    return true;
}

void lobbyJoinWrite(ByteBuffer& out, const LobbyJoinRequest& m) {
    out.writeU32(m.high);
    out.writeU32(m.low);
    out.writeU32(uint32_t(m.player.size()));
    out.writeBytes(m.player.data(), m.player.size());
}

bool lobbyJoinRead(const uint8_t* data, size_t size, LobbyJoinRequest& out) {
    ByteReader in(data, size);
    LobbyJoinRequest m;
    uint32_t n = 0;
    if (!in.seek(kPacketHeaderSize) || !in.readU32(m.high) || !in.readU32(m.low) || !in.readU32(n))
        return false;
    // 24 is the header plus three u32 fields, so accepted messages run from 27 to 48 bytes.
    if (n < 3 || n > 24 || size != 24 + size_t(n)) return false;
    if (!readPrintable(in, n, m.player)) return false;
    out = std::move(m);
    return true;
}

void lobbyControlWrite(ByteBuffer& out, const LobbyControlRequest& m) {
    for (uint32_t v : {m.high, m.low, m.action, m.value}) out.writeU32(v);
}

bool lobbyControlRead(const uint8_t* data, size_t size, LobbyControlRequest& out) {
    if (size != 28) return false;
    const ByteReader in(data, size);
    LobbyControlRequest m;
    if (!in.peekU32(12, m.high) || !in.peekU32(16, m.low) || !in.peekU32(20, m.action) ||
        !in.peekU32(24, m.value))
        return false;
    out = m;
    return true;
}

void resumeOpenWrite(ByteBuffer& out, const ResumeOpenRequest& m) {
    out.writeU32(m.high);
    out.writeU32(m.low);
}

bool resumeOpenRead(const uint8_t* data, size_t size, ResumeOpenRequest& out) {
    if (size != 20) return false;
    const ByteReader in(data, size);
    ResumeOpenRequest m;
    if (!in.peekU32(12, m.high) || !in.peekU32(16, m.low)) return false;
    out = m;
    return true;
}
