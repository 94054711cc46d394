// The benches' real clocks: RealClock, and GapClock, a real microsecond timer that remembers the
// longest stretch between two reads in a server-work slice, with the test platform that runs on it.
#pragma once
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/test_platform.h"

// A real microsecond timer that remembers the longest gap between two consecutive reads
// within a slice. Every budget test and every turn of the slice loop reads it, so that gap is
// the longest stretch of work the job ran without a chance to stop. With `cpuGaps` the gap is
// taken on this thread's CPU clock, so time the thread spent preempted (a busy machine) does
// not count; that costs a system call per read, so timed runs leave it off.
class GapClock : public Clock {
  public:
    int64_t runMs() override { return wallNs() / 1000000; }
    double dateTimeNow() override { return 20517.5; }
    int64_t timerUs() override {
        const int64_t wall = wallNs();
        const int64_t at = cpuGaps ? cpuNs() : wall;
        if (armed_) maxGapNs = std::max(maxGapNs, at - lastNs_);
        lastNs_ = at;
        armed_ = true;
        ++reads;
        return wall / 1000;
    }
    // The time between two slices is not the job's: the next gap starts at the next read.
    void sliceBoundary() { armed_ = false; }
    void reset() {
        maxGapNs = 0;
        reads = 0;
        armed_ = false;
    }

    bool cpuGaps = false;
    int64_t maxGapNs = 0;
    int64_t reads = 0;

    static int64_t wallNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    static int64_t cpuNs() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

  private:
    int64_t lastNs_ = 0;
    bool armed_ = false;
};

class GapPlatform : public TestPlatform {
  public:
    Clock& clock() override { return gap; }
    GapClock gap;
};

// Real time for a bench whose slices must spend their budget as the host does.
class RealClock : public Clock {
  public:
    int64_t runMs() override { return GapClock::wallNs() / 1000000; }
    int64_t timerUs() override { return GapClock::wallNs() / 1000; }
    double dateTimeNow() override { return 20517.5; }
};
