// allocation_count.cpp - the test program's operator new and delete, which
// count what this thread takes while an AllocationCount is open. They sit
// on malloc and free, so the sanitizers still see every block.
#include "allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool t_counting = false;
thread_local size_t t_bytes = 0;
}  // namespace

AllocationCount::AllocationCount() {
    t_counting = true;
    t_bytes = 0;
}
AllocationCount::~AllocationCount() { t_counting = false; }
size_t AllocationCount::Bytes() const { return t_bytes; }

void* operator new(size_t size) {
    if (t_counting) t_bytes += size;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
