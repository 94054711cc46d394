/*
 * Reads the thread's CPU clock in whole microseconds, falling back to std::clock when that clock
 * is undefined or fails.
 */
#include "platform/cpu_clock.h"

#include <time.h>

#include <ctime>

int64_t threadCpuUs() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0)
        return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
#endif
    return int64_t(std::clock()) * 1000000 / CLOCKS_PER_SEC;
}
