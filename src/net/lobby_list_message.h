// The directory's list of published lobbies (type 22): a count, then one row per lobby.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteBuffer;

inline constexpr size_t kLobbyListMaxSize = 2192;

struct LobbyListRow {
    uint32_t high = 0, low = 0, members = 0, capacity = 0, size = 0, days = 0;
    std::string name;
};

// Appends one row after the count: six u32 fields, then the name as a u32-length text.
void lobbyListRowWrite(ByteBuffer& out, const LobbyListRow& row);

// Reads a whole list of at most `maxRows` rows: every row names a lobby, a galaxy of 3 to 15
// sectors a side with the seat capacity that size has, no more members than seats, 1 to 7
// days a turn and a name of 1 to 24 printable characters; nothing may follow the last row.
// `out` is written only on success.
bool lobbyListRead(const uint8_t* data, size_t size, uint32_t maxRows,
                   std::vector<LobbyListRow>& out);
