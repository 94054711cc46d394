/*
 * Turns a day number into a date stamp and tests galaxy names, in two functions that share no
 * state.
 */
#include "net/snapshot_layout.h"

#include <cstdio>

#include "platform/clock.h"

std::string snapshotCreationDayStamp(uint32_t campaignHigh) {
    const CivilDateTime c = civilFromDateTime(double(campaignHigh));
    char buf[32];
    // The remainders cut larger numbers to two digits: a year of 2024 prints as 24.
    std::snprintf(buf, sizeof buf, "%02d-%02d-%02d|%02d:%02d", c.month % 100, c.day % 100,
                  c.year % 100, c.hour % 100, c.minute % 100);
    return buf;
}

bool snapshotGalaxyNameValid(const std::string& name) {
    if (name.empty() || name.size() > kSnapMaxGalaxyName) return false;
    bool visible = false;
    for (unsigned char ch : name) {
        if (ch < 32 || ch > 126) return false;
        if (ch > 32) visible = true;
    }
    return visible;
}
