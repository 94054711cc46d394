// The fields of a stored snapshot read in place, without decoding its body: what a cache
// listing or a stored delivery is matched by before the whole message is read or sent again.
#pragma once
#include <cstddef>
#include <cstdint>

struct SnapshotHead {
    uint32_t magic = 0, build = 0, type = 0, viewer = 0, high = 0, low = 0, phase = 0;
    uint32_t marker = 0, turn = 0, players = 0;
};

// False when the bytes are too short to hold the fixed fields (their values are not checked).
bool snapshotHeadRead(const uint8_t* data, size_t size, SnapshotHead& h);

// Where the viewer's own submitted flag (a u32) lies; 0 when the walk cannot reach it.
size_t snapshotViewerSubmittedAt(const uint8_t* data, size_t size, const SnapshotHead& h);

// The viewer's race id and submitted flag from its player record; 0 and false when the walk
// cannot reach it.
void snapshotViewerRecord(const uint8_t* data, size_t size, const SnapshotHead& h, uint32_t& race,
                          bool& submitted);

// The home star id from the blocks at the end of the message; 0 without the block.
uint32_t snapshotHomeStar(const uint8_t* data, size_t size);
