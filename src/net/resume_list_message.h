// The directory's list of a player's stored campaigns (type 33): one row per seat the
// account holds, written by the directory and read by the client choosing one to resume.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteBuffer;

inline constexpr uint32_t kMessageResumeList = 33;

struct ResumeListRow {
    uint32_t high = 0, low = 0, turn = 0, players = 0, race = 0, home = 0, submitted = 0;
    std::string name;
};

// Appends one row (seven u32 fields, then the name as a u32-length text) after the count.
void resumeListRowWrite(ByteBuffer& out, const ResumeListRow& row);

// Reads a whole list of at most `capacity` rows; every row must hold a campaign id, a turn of
// at least 1, 1 to 225 players, a race up to 255, a home star up to 10000, a submitted flag
// of 0 or 1 and a printable name of 1 to 24 characters, and nothing may follow the last row.
// `out` is written only on success.
bool resumeListRead(const uint8_t* data, size_t size, uint32_t capacity,
                    std::vector<ResumeListRow>& out);
