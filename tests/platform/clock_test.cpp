/*
 * Checks the conversion between a civil date and a day count in which 1970-01-01 00:00 is 0.0 and
 * the fraction is the time of day, then the local-time reading and a clock driven by hand. The
 * conversion tests go through one pair of functions in both directions, so an error in either
 * shows. The local-time test changes the process-wide TZ variable and puts it back at its end,
 * since later tests in the same process read it too.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>

#include "platform/headless_platform.h"
#include "platform/test_platform.h"

namespace {

struct Known {
    CivilDateTime civil;
    double days;
};

TEST(DateTime, KnownDatesConvertBothWays) {
    const Known cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0.0},
        {{1970, 1, 2, 6, 0, 0}, 1.25},
        {{1969, 12, 31, 12, 0, 0}, -0.5},
        {{2000, 3, 1, 0, 0, 0}, 11017.0},
        {{2024, 2, 29, 18, 0, 0}, 19782.75},
        {{2026, 3, 5, 7, 4, 0}, 20517.0 + (7 * 60 + 4) / 1440.0},
        {{2100, 3, 1, 0, 0, 0}, 47541.0},  // 2100 is not a leap year
    };
    for (const Known& k : cases) {
        EXPECT_DOUBLE_EQ(dateTimeFromCivil(k.civil), k.days)
            << k.civil.year << "-" << k.civil.month;
        CivilDateTime c = civilFromDateTime(k.days);
        EXPECT_EQ(c.year, k.civil.year) << k.days;
        EXPECT_EQ(c.month, k.civil.month) << k.days;
        EXPECT_EQ(c.day, k.civil.day) << k.days;
        EXPECT_EQ(c.hour, k.civil.hour) << k.days;
        EXPECT_EQ(c.minute, k.civil.minute) << k.days;
        EXPECT_EQ(c.second, k.civil.second) << k.days;
        // The day number is the whole part.
        EXPECT_EQ(std::floor(k.days), dateTimeFromCivil({c.year, c.month, c.day, 0, 0, 0}));
    }
}

TEST(DateTime, ComponentsRoundToTheNearestSecond) {
    const double half = dateTimeFromCivil({2026, 3, 5, 10, 30, 0});
    CivilDateTime c = civilFromDateTime(half - 1e-9);  // a hair below 10:30
    EXPECT_EQ(c.hour, 10);
    EXPECT_EQ(c.minute, 30);
    EXPECT_EQ(c.second, 0);
    // 20517.0 is 2026-03-05 00:00, and 1e-9 of a day is about 86 microseconds, so the nearest
    // second belongs to the next day and the carry must reach the day field.
    c = civilFromDateTime(20517.0 - 1e-9);  // rounds up across midnight
    EXPECT_EQ(c.day, 5);
    EXPECT_EQ(c.hour, 0);
    c = civilFromDateTime(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(c.year, 1970);
    // Hour 24 is accepted and carries: 20517 + 24/24 = 20518.0.
    EXPECT_EQ(dateTimeFromCivil({2026, 3, 5, 24, 0, 0}), 20518.0);
}

// Local time, not UTC: a fixed POSIX zone two hours ahead of UTC shifts the result.
TEST(DateTime, NowIsTheComputersLocalTime) {
    const char* old = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    const int64_t unix = int64_t(20517) * 86400 + 3600;  // 2026-03-05 01:00 UTC
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    EXPECT_DOUBLE_EQ(localDateTimeFromUnix(unix, 0), 20517.0 + 1.0 / 24);
    ::setenv("TZ", "QVT-2", 1);
    ::tzset();
    // POSIX zone offsets count westward, so "QVT-2" is two hours ahead: 01:00 UTC becomes 03:00,
    // and the 500'000'000 nanoseconds add half a second.
    EXPECT_DOUBLE_EQ(localDateTimeFromUnix(unix, 500'000'000), 20517.0 + 3.0 / 24 + 0.5 / 86400);
    if (old) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(ManualClock, TimerStepAdvancesOnEveryRead) {
    ManualClock c;
    c.setTimerUs(1000);
    EXPECT_EQ(c.timerUs(), 1000);
    EXPECT_EQ(c.timerUs(), 1000);
    c.setTimerStepUs(250);
    EXPECT_EQ(c.timerUs(), 1000);
    // A read returns the current value first and adds the step after it: 1000, then 1250, which
    // leaves 1500, and the 10 added by hand make the next read 1510.
    EXPECT_EQ(c.timerUs(), 1250);
    c.advanceUs(10);
    EXPECT_EQ(c.timerUs(), 1510);
    EXPECT_EQ(c.timerReads(), 5);
    c.advanceMs(20);
    EXPECT_EQ(c.runMs(), 20);
}

}  // namespace
