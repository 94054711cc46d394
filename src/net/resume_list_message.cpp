/*
 * Writes single rows of the resume list and reads a complete list back. The writer emits neither
 * header nor count, so its caller must put both before the first row.
 */
#include "net/resume_list_message.h"

#include "net/packet_header.h"
#include "platform/byte_buffer.h"

void resumeListRowWrite(ByteBuffer& out, const ResumeListRow& row) {
    for (uint32_t v : {row.high, row.low, row.turn, row.players, row.race, row.home, row.submitted})
        out.writeU32(v);
    out.writeText(row.name);
}

bool resumeListRead(const uint8_t* data, size_t size, uint32_t capacity,
                    std::vector<ResumeListRow>& out) {
    if (size < 16) return false;
    ByteReader r(data, size);
    uint32_t count = 0;
    // The count is checked against the capacity before it sizes the reservation below.
    if (!r.seek(kPacketHeaderSize) || !r.readU32(count) || count > capacity) return false;
    std::vector<ResumeListRow> rows;
    rows.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Eight u32 fields take 32 bytes. Having tested for them here, the loop below can ignore
        // the read results.
        if (r.remaining() < 32) return false;
        ResumeListRow row;
        uint32_t length = 0;
        for (uint32_t* v : {&row.high, &row.low, &row.turn, &row.players, &row.race, &row.home,
                            &row.submitted, &length})
            (void)r.readU32(*v);
        std::span<const uint8_t> name;
        // The length is bounded before readSpan uses it, and one bad row refuses the whole list.
        if (row.high == 0 || row.low == 0 || row.turn < 1 || row.players < 1 || row.players > 225 ||
            row.race > 255 || row.home > 10000 || row.submitted > 1 || length < 1 || length > 24 ||
            !r.readSpan(length, name))
            return false;
        for (uint8_t ch : name) {
            if (ch < 32 || ch > 126) return false;
        }
        row.name.assign(name.begin(), name.end());
        rows.push_back(std::move(row));
    }
    if (r.remaining() != 0) return false;
    out = std::move(rows);
    return true;
}
