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

// Pure conversions between day counts and calendar components (no time zone: the
// components are read as the local civil time they already are). Hours, minutes and seconds
// out of range carry over (hour 24 is the next day's 00:00).
double dateTimeFromCivil(const CivilDateTime& c);
// Rounded to the nearest second; a value that is not finite, or absurdly far from 1970,
// gives 1970-01-01 00:00:00.
CivilDateTime civilFromDateTime(double days);
