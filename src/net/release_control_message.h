// Withdrawal of control at a remote host: the request (type 40) for a campaign and round, and
// the host's answer (type 41) whether the seat was handed to its NPC.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kReleaseControlSize = 24;
inline constexpr size_t kReleaseControlResultSize = 28;

// The request's bytes: header, campaign id high, low, round.
std::vector<uint8_t> releaseControlBytes(uint32_t buildId, uint32_t high, uint32_t low,
                                         uint32_t round);

struct ReleaseControlResult {
    uint32_t high = 0, low = 0, round = 0, accepted = 0;
};
// Exactly 28 bytes with the magic and type 41; `out` is written only on success.
bool releaseControlResultRead(const uint8_t* data, size_t size, ReleaseControlResult& out);
