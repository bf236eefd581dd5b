// allocation_count.h - the bytes operator new hands out on this thread, for
// tests that bound the memory a piece of code takes as a count, not a time.
#pragma once

#include <cstddef>

// Counts from its construction to its destruction; counts do not nest.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    size_t Bytes() const;   // handed out since the count began, freed or not
};
