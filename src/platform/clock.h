// Clocks: the millisecond run clock, the microsecond timer and calendar date-times.
#pragma once
#include <cstdint>

// Calendar date-times are local civil time as fractional days since 1970-01-01;
// the whole part is the day number.
struct CivilDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the program started.
    virtual int64_t runMs() = 0;
    // Microseconds of a monotonic timer (work slices are measured with it).
    virtual int64_t timerUs() = 0;
    // Local civil date-time now, in fractional days since 1970-01-01.
    virtual double dateTimeNow() = 0;
};

// Pure conversions between day counts and calendar components.
double dateTimeFromCivil(const CivilDateTime& c);
CivilDateTime civilFromDateTime(double days);
