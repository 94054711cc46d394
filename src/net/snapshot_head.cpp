/*
 * Picks single facts out of a snapshot's bytes without decoding all of it. Callers read the head
 * first, because the viewer's record is found by walking the player records from the name marker
 * and viewer number it holds. The home star is instead found backwards from the end of the
 * message.
 */
#include "net/snapshot_head.h"

#include "net/snapshot_message.h"
#include "platform/byte_buffer.h"

bool snapshotHeadRead(const uint8_t* data, size_t size, SnapshotHead& h) {
    const ByteReader r(data, size);
    return r.peekU32(0, h.magic) && r.peekU32(4, h.build) && r.peekU32(8, h.type) &&
           r.peekU32(kSnapOffViewer, h.viewer) && r.peekU32(kSnapOffCampaignHigh, h.high) &&
           r.peekU32(kSnapOffCampaignLow, h.low) && r.peekU32(kSnapOffPhase, h.phase) &&
           r.peekU32(kSnapOffNameMarker, h.marker) && r.peekU32(kSnapOffTurn, h.turn) &&
           r.peekU32(kSnapOffPlayerCount, h.players);
}

namespace {

// The start of the viewer's player record; 0 when the walk cannot reach a whole record.
size_t viewerRecordAt(const uint8_t* data, size_t size, const SnapshotHead& h) {
    const ByteReader r(data, size);
    size_t pos = kSnapshotFixedSize;
    uint32_t nameLength = 0;
    // A tagged name pushes the first player record back: its length sits at 72 and its text starts
    // at 76.
    if (h.marker == kSnapshotNameTag && size >= 76 && r.peekU32(72, nameLength) && nameLength <= 24)
        pos = 76 + nameLength;
    for (uint32_t p = 1; p <= h.viewer; ++p) {
        // Testing pos against size first keeps the unsigned subtraction from wrapping.
        if (pos > size || size - pos < 36) return 0;
        if (p == h.viewer) return pos;
        uint32_t length = 0;
        r.peekU32(pos + 32, length);
        if (length > 64) return 0;
        // A record is 36 fixed bytes plus the text whose length is at offset 32, so a 5-character
        // text puts the next record 41 bytes on.
        pos += 36 + length;
    }
    return 0;
}

}  // namespace

size_t snapshotViewerSubmittedAt(const uint8_t* data, size_t size, const SnapshotHead& h) {
    const size_t at = viewerRecordAt(data, size, h);
    return at == 0 ? 0 : at + 20;
}

void snapshotViewerRecord(const uint8_t* data, size_t size, const SnapshotHead& h, uint32_t& race,
                          bool& submitted) {
    const ByteReader r(data, size);
    // Cleared first, so an unreachable record reports race 0 and not submitted.
    race = 0;
    submitted = false;
    const size_t at = viewerRecordAt(data, size, h);
    if (at == 0) return;
    uint32_t flag = 0;
    r.peekU32(at + 8, race);
    r.peekU32(at + 20, flag);
    submitted = flag != 0;
}

uint32_t snapshotHomeStar(const uint8_t* data, size_t size) {
    const ByteReader r(data, size);
    size_t end = size;
    uint32_t tag = 0;
    // The design block is optional, so it is stripped before the sections ahead of it are located.
    if (end >= kSnapDesignSize && r.peekU32(end - kSnapDesignSize, tag) &&
        tag == kSnapshotDesignTag)
        end -= kSnapDesignSize;
    size_t home = end >= 8 ? end - 8 : 0;
    // An options section takes the last 20 bytes, with the 8-byte home section before it. With end
    // at 1000, its tag is at 980 and home at 972.
    if (end >= 28 && r.peekU32(end - 20, tag) && tag == kSnapshotOptionsTag) home = end - 28;
    uint32_t id = 0;
    if (end < 8 || !r.peekU32(home, tag) || tag != kSnapshotHomeTag || !r.peekU32(home + 4, id))
        return 0;
    return id;
}
