// allocation_count.cpp - the counting operator new and delete.
#include "allocation_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Drivers allocate on threads of their own, so every counter is atomic.
std::atomic<int64_t> g_allocations{0}, g_bytes{0}, g_live{0}, g_peak{0};

void* Allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    const int64_t usable = int64_t(malloc_usable_size(p));
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(usable, std::memory_order_relaxed);
    const int64_t live = g_live.fetch_add(usable, std::memory_order_relaxed) + usable;
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return p;
}

void Release(void* p) {
    if (!p) return;
    g_live.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

void* AllocateOrThrow(std::size_t size) {
    void* p = Allocate(size);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

AllocationMeter::AllocationMeter()
    : allocations_(g_allocations.load()), bytes_(g_bytes.load()), live_(g_live.load()) {
    g_peak.store(live_);
}

AllocationCount AllocationMeter::Read() const {
    return AllocationCount{g_allocations.load() - allocations_, g_bytes.load() - bytes_, g_peak.load() - live_};
}

int64_t LiveAllocatedBytes() { return g_live.load(); }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
