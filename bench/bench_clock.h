// bench_clock.h - the clocks the frame benchmarks read, all in milliseconds.
#pragma once

#include <time.h>

#include <chrono>

using BenchClock = std::chrono::steady_clock;

inline double Milliseconds(BenchClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double CpuClockMilliseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Processor time of the whole process, every thread (the rasteriser's
// workers included): what a frame costs whatever else the machine is running.
inline double ProcessMilliseconds() { return CpuClockMilliseconds(CLOCK_PROCESS_CPUTIME_ID); }

// Processor time of the calling thread alone: the share of a piece that the
// frame loop's thread spends itself (issuing calls, and the rasteriser's
// vertex stage, which runs there) rather than the rasteriser's workers.
inline double ThreadMilliseconds() { return CpuClockMilliseconds(CLOCK_THREAD_CPUTIME_ID); }
