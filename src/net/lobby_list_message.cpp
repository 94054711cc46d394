/*
 * Writes single lobby rows and reads a whole list back, refusing the list entirely if one row or
 * the overall size is wrong.
 */
#include "net/lobby_list_message.h"

#include <span>

#include "net/packet_header.h"
#include "platform/byte_buffer.h"

namespace {

// A lobby's seats: half the sectors of its square galaxy, rounded up.
uint32_t capacityOf(uint32_t side) {
    // Side 3 gives (9 + 1) / 2 = 5 seats, side 15 gives 113.
    return (side * side + 1) / 2;
}

}  // namespace

// Checks nothing itself; the field order must stay that of the reads in lobbyListRead.
void lobbyListRowWrite(ByteBuffer& out, const LobbyListRow& row) {
    for (uint32_t v : {row.high, row.low, row.members, row.capacity, row.size, row.days})
        out.writeU32(v);
    out.writeText(row.name);
}

bool lobbyListRead(const uint8_t* data, size_t size, uint32_t maxRows,
                   std::vector<LobbyListRow>& out) {
    if (size < 16 || size > kLobbyListMaxSize) return false;
    ByteReader in(data, size);
    uint32_t count = 0;
    if (!in.seek(kPacketHeaderSize) || !in.readU32(count) || count > maxRows) return false;
    // Rows gather here first, so a refused message leaves out as it was.
    std::vector<LobbyListRow> rows;
    for (uint32_t i = 0; i < count; ++i) {
        LobbyListRow r;
        uint32_t n = 0;
        std::span<const uint8_t> name;
        if (!in.readU32(r.high) || !in.readU32(r.low) || !in.readU32(r.members) ||
            !in.readU32(r.capacity) || !in.readU32(r.size) || !in.readU32(r.days) ||
            !in.readU32(n) || n < 1 || n > 24 || !in.readSpan(n, name))
            return false;
        for (uint8_t c : name)
            if (c < 32 || c > 126) return false;
        r.name.assign(name.begin(), name.end());
        // The size range is tested before capacityOf, which keeps side * side small for any input.
        if (r.high == 0 || r.low == 0 || r.size < 3 || r.size > 15 ||
            r.capacity != capacityOf(r.size) || r.members > r.capacity || r.days < 1 || r.days > 7)
            return false;
        rows.push_back(std::move(r));
    }
    // Bytes left after the counted rows refuse the whole message.
    if (in.remaining() != 0) return false;
    out = std::move(rows);
    return true;
}
