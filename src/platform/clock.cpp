#include "platform/clock.h"

#include <cmath>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm): exact for
// every year, no time zone involved.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// Roughly +-270000 years: far beyond any date the game stores, and safe for int years.
constexpr double kMaxAbsDays = 1e8;

}  // namespace

double dateTimeFromCivil(const CivilDateTime& c) {
    const int64_t day = daysFromCivil(c.year, c.month, c.day);
    const int64_t secs = int64_t(c.hour) * 3600 + int64_t(c.minute) * 60 + c.second;
    return double(day) + double(secs) / 86400.0;
}

CivilDateTime civilFromDateTime(double days) {
    CivilDateTime c;
    if (!std::isfinite(days) || std::fabs(days) > kMaxAbsDays) return c;
    int64_t day = int64_t(std::floor(days));
    // Rounded to the second, so 10:30 stored as a fraction never reads back as 10:29:59.
    int64_t secs = std::llround((days - double(day)) * 86400.0);
    if (secs >= 86400) {
        ++day;
        secs -= 86400;
    }
    civilFromDays(day, c.year, c.month, c.day);
    c.hour = int(secs / 3600);
    c.minute = int(secs / 60 % 60);
    c.second = int(secs % 60);
    return c;
}
