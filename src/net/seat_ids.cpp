/*
 * Computes how many human seats a map offers, issues the opaque pairs that identify seats, and
 * checks names.
 */
#include "net/seat_ids.h"

#include <algorithm>
#include <cmath>

#include "game.h"
#include "net/snapshot_message.h"

namespace {

constexpr int64_t kOpaqueLowMax = 2147483647;

bool asciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

int networkSeatCapacity(int sectorCount) {
    // Adding 1 before halving rounds up: 5 sectors give 3 seats. No sectors still give 1, and 449
    // or more give 225.
    return std::max(1, std::min(225, (sectorCount + 1) / 2));
}

void scr_AssignOpaquePlayerID(Game& g, int slot) {
    obj_ServerController& s = g.ServerController;
    if (slot < 0 || slot >= int(s.PlayerOpaqueHighAR.size())) return;
    // Slots assigned on the same day share this half, so the random low half must tell them apart.
    const uint32_t high = uint32_t(std::floor(g.platform.clock().dateTimeNow()));
    uint32_t low = 0;
    for (bool taken = true; taken;) {
        low = uint32_t(g.platform.random.irandomRange(1, kOpaqueLowMax));
        taken = false;
        for (size_t other = 0; other < s.PlayerOpaqueHighAR.size() && !taken; ++other) {
            // The slot's own old pair is skipped; only a match in another slot forces a new draw.
            taken = int(other) != slot && s.PlayerOpaqueHighAR[other] == high &&
                    s.PlayerOpaqueLowAR[other] == low;
        }
    }
    s.PlayerOpaqueHighAR[size_t(slot)] = high;
    s.PlayerOpaqueLowAR[size_t(slot)] = low;
}

bool scr_PlayerNameValid(const std::string& name, bool identityRules) {
    // The rule without identities is the galaxy name rule that snapshots carry.
    if (!snapshotGalaxyNameValid(name)) return false;
    if (!identityRules) return true;
    int alnum = 0;
    for (unsigned char c : name) alnum += asciiAlnum(c) ? 1 : 0;
    // The count is tested first, which also keeps front() and back() from running on an empty
    // name. "A-1" fails with only two letters or digits.
    if (alnum < 3 || name.size() < 3 || name.front() == ' ' || name.back() == ' ') return false;
    std::string folded;
    for (char c : name) folded.push_back(lower(c));
    return folded != "npc";
}
