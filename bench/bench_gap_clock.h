// The benches' real clocks: RealClock, and GapClock, a real microsecond timer that remembers the
// longest stretch between two reads in a server-work slice, with the test platform that runs on it.
#pragma once
#include <dlfcn.h>
#include <execinfo.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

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
        const int64_t gap = armed_ ? at - lastNs_ : 0;
        lastNs_ = at;
        lastWallNs_ = wall;
        armed_ = true;
        ++reads;
        if (traceAboveNs > 0) trace(gap);
        return wall / 1000;
    }
    // The time between two slices is not the job's: the next gap starts at the next read.
    // What the slice ran after its last read (unwinding, a job's end) is its tail.
    void sliceBoundary() {
        if (armed_) maxTailNs = std::max(maxTailNs, wallNs() - lastWallNs_);
        armed_ = false;
    }
    void reset() {
        maxTailNs = 0;
        maxGapNs = 0;
        reads = 0;
        armed_ = false;
    }

    bool cpuGaps = false;
    int64_t maxGapNs = 0;
    int64_t maxTailNs = 0;  // on the wall clock
    int64_t reads = 0;

    // Where the long stretches are: with `traceAboveNs` set, every gap
    // longer than it is kept with the call stacks of the read that began it and the one that
    // ended it, as offsets into the loaded objects, for addr2line.
    int64_t traceAboveNs = 0;
    struct Stack {
        std::array<void*, 24> at{};
        int depth = 0;
    };
    struct Gap {
        int64_t ns = 0;
        Stack from, to;
    };
    std::vector<Gap> gaps;

    void printGaps(FILE* out, size_t most) {
        std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.ns > b.ns; });
        for (size_t i = 0; i < gaps.size() && i < most; ++i) {
            std::fprintf(out, "gap %zu: %.3f ms\n", i, double(gaps[i].ns) / 1e6);
            printStack(out, "  from", gaps[i].from);
            printStack(out, "  to  ", gaps[i].to);
        }
    }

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
    void trace(int64_t gap) {
        Stack here;
        here.depth = backtrace(here.at.data(), int(here.at.size()));
        if (gap > traceAboveNs) gaps.push_back({gap, last_, here});
        last_ = here;
        // The stack walk is not the job's work.
        lastNs_ = cpuGaps ? cpuNs() : wallNs();
    }
    static void printStack(FILE* out, const char* label, const Stack& s) {
        std::fprintf(out, "%s", label);
        for (int i = 2; i < s.depth; ++i) {
            Dl_info info{};
            if (dladdr(s.at[size_t(i)], &info) && info.dli_fbase)
                std::fprintf(out, " %s:%#lx", info.dli_fname,
                             (unsigned long)((char*)s.at[size_t(i)] - (char*)info.dli_fbase - 1));
        }
        std::fprintf(out, "\n");
    }

    int64_t lastNs_ = 0, lastWallNs_ = 0;
    bool armed_ = false;
    Stack last_;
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
