// allocation_count.cpp - the counting operator new and delete.
#include "allocation_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Drivers allocate on threads of their own, so every counter is atomic.
std::atomic<int64_t> g_allocations{0}, g_bytes{0}, g_live{0}, g_peak{0};

// The armed failure (AllocationFailure): calls left before the one that
// fails (-1: none armed), the size above which every call fails, and the
// calls failed so far.
constexpr std::size_t kNoSizeLimit = ~std::size_t(0);
std::atomic<int64_t> g_failCountdown{-1}, g_failed{0};
std::atomic<std::size_t> g_failAbove{kNoSizeLimit};

// Decides one call's fate. It fails when its size is above the armed limit, or when it is the call
// that takes the countdown from 0 to -1. With AtCall{2} the next calls see 2, 1 and 0, so the
// third fails and the countdown then rests at -1, disarmed. Every failed call adds one to
// g_failed.
bool FailsNow(std::size_t size) {
    bool fails = size > g_failAbove.load(std::memory_order_relaxed);
    int64_t left = g_failCountdown.load(std::memory_order_relaxed);
    // On a lost race compare_exchange_weak reloads left, so each call takes a distinct value and
    // only one call can see 0; a countdown already below 0 is left alone.
    while (left >= 0 && !g_failCountdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    fails = fails || left == 0;
    if (fails) g_failed.fetch_add(1, std::memory_order_relaxed);
    return fails;
}

void* Allocate(std::size_t size) {
    if (FailsNow(size)) return nullptr;
    // A zero-size request asks malloc for one byte, so new still gets a block of its own.
    void* p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    // The usable size, not the request, is counted, so Release, which has only the pointer,
    // subtracts exactly what was added here.
    const int64_t usable = int64_t(malloc_usable_size(p));
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(usable, std::memory_order_relaxed);
    const int64_t live = g_live.fetch_add(usable, std::memory_order_relaxed) + usable;
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    // Raises the peak only while live exceeds it; a failed exchange reloads peak, so a larger
    // value stored by another thread is never lowered.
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
    // Resets the shared peak to the live bytes now, so peakLive is the rise above the start: live
    // 1000 here and a later peak of 1500 read as 500.
    g_peak.store(live_);
}

AllocationCount AllocationMeter::Read() const {
    return AllocationCount{g_allocations.load() - allocations_, g_bytes.load() - bytes_, g_peak.load() - live_};
}

int64_t LiveAllocatedBytes() { return g_live.load(); }

AllocationFailure::AllocationFailure(AtCall at) {
    g_failAbove.store(kNoSizeLimit);
    g_failed.store(0);
    // A negative k is taken as 0, so the very next call fails.
    g_failCountdown.store(at.k < 0 ? 0 : at.k);
}

AllocationFailure::AllocationFailure(Above above) {
    g_failCountdown.store(-1);
    g_failed.store(0);
    g_failAbove.store(above.bytes);
}

AllocationFailure::~AllocationFailure() {
    g_failCountdown.store(-1);
    g_failAbove.store(kNoSizeLimit);
}

int64_t AllocationFailure::Failed() const { return g_failed.load(); }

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
