// The profile message (type 5) a client sends first: its identity, join choice, the campaign
// it holds, its cached turn, whether it brings an upload, and its player name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Byte layout: header (12), nine u32 fields (the last the name's length), then the name.
inline constexpr size_t kProfileFixedSize = 48;
inline constexpr size_t kProfileMaxName = 24;

struct ProfileFields {
    uint32_t kind = 0, high = 0, low = 0, join = 0, campaignHigh = 0, campaignLow = 0;
    uint32_t cachedTurn = 0;
    bool upload = false;
    std::string name;
};

// The message's bytes; a name past 24 characters is cut there.
std::vector<uint8_t> profileMessageBytes(uint32_t buildId, const ProfileFields& p);

// Reads the layout every receiver checks: 48 to 72 bytes, an upload flag of 0 or 1, a name of
// at most 24 printable characters filling the rest exactly. What the identity, join choice
// and campaign must be is the receiving role's question. `out` is written only on success.
bool profileMessageRead(const uint8_t* data, size_t size, ProfileFields& out);

// The campaign numbers of a profile already read whole (the fields at 28 and 32); both 0
// when the bytes are too short to hold them.
void profileMessageCampaign(const uint8_t* data, size_t size, uint32_t& high, uint32_t& low);
