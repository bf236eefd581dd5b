// kit_random.cpp - the kit's random integers: a 64-bit PCG-style generator.
#include "kit_random.h"
#include "kit_internal.h"
#include "kit_test.h"

#include <chrono>

static unsigned long long g_randomState = 0x853c49e6748fea9bull;
static bool g_randomSeedFixed = false;

static unsigned int NextRandom() {
    // splitmix64: good spread from any seed, one multiply chain per draw.
    unsigned long long z = (g_randomState += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<unsigned int>((z ^ (z >> 31)) >> 32);
}

int RandomUpTo(int n) {
    if (n <= 0) return 0;
    // Rejection keeps every value of 0..n equally likely.
    unsigned long long range = static_cast<unsigned long long>(n) + 1;
    unsigned long long limit = (0x100000000ull / range) * range;
    unsigned long long v;
    do v = NextRandom(); while (v >= limit);
    return static_cast<int>(v % range);
}

void KitTest_SetRandomSeed(unsigned int seed) {
    g_randomState = seed;
    g_randomSeedFixed = true;
}

void KitSeedRandomFromClock() {
    if (g_randomSeedFixed) return;
    g_randomState = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
}
