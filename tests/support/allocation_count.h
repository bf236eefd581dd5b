// allocation_count.h - what operator new hands out in this program, for
// tests that bound what a step may cost in memory by counting, not timing.
//
// A program that links allocation_count.cpp replaces the global operator
// new and delete (the plain and array forms; aligned ones stay the
// library's) with ones that count and pass on to malloc and free, so the
// sanitizers still see every block. Blocks are counted by their usable size.
// malloc called directly (C libraries, the GL driver's C parts) is not seen.
#pragma once

#include <cstddef>
#include <cstdint>

struct AllocationCount {
    int64_t allocations = 0;   // operator new calls
    int64_t bytes = 0;         // bytes they handed out
    int64_t peakLive = 0;      // most bytes live at once above the start's
};

// Counts from its construction; Read() gives what happened since. Meters do
// not nest: a new one restarts the peak.
class AllocationMeter {
public:
    AllocationMeter();
    AllocationCount Read() const;

private:
    int64_t allocations_, bytes_, live_;
};

// Bytes live now (allocated through operator new and not yet deleted).
int64_t LiveAllocatedBytes();

// Makes operator new fail as if memory had run out, while it lives: the
// throwing forms throw std::bad_alloc, the nothrow forms return null. For
// tests of what a call does when an allocation fails, counted rather than
// provoked: AtCall{k} fails the k-th operator new call from now (0: the
// next one), once; Above{bytes} fails every call for more than bytes.
// Calls from every thread count. Failures do not nest: a new one replaces
// the one before, and the end of either stops failing.
class AllocationFailure {
public:
    struct AtCall {
        int64_t k;
    };
    struct Above {
        size_t bytes;
    };
    explicit AllocationFailure(AtCall at);
    explicit AllocationFailure(Above above);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    int64_t Failed() const;   // calls made to fail so far
};
