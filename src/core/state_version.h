// StateVersion: a counter that every writer of some state bumps, so that what was built from
// that state can tell whether it still stands.
#pragma once
#include <cstdint>

struct StateVersion {
    uint64_t value = 1;
    void bump() { ++value; }
};
