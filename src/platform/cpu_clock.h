// The calling thread's CPU time, for figures of what a piece of host work costs.
#pragma once
#include <cstdint>

// Microseconds of CPU this thread has used (time spent waiting or preempted does not count);
// where the system has no per-thread clock, the process's CPU time.
int64_t threadCpuUs();
