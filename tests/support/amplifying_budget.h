// amplifying_budget.h - what a model file may cost, set by what it stores,
// for the tests of files that name far more than they store
// (mv1_amplifying_shapes.h).
#pragma once

#include <cstdint>

constexpr int64_t kMiB = int64_t(1) << 20;

// What a file stores sets every budget: its unpacked image of S bytes. A
// phase allocates at most 12 S and keeps at most 6 S live above its start,
// plus 1 MiB for the kit's own: the image itself, the model data read from
// it (the name areas alone take three bytes per byte of string table) and
// room to work (a name's conversion as much as its copy). Every step the
// kit counts (a key set read or a key track evaluated per attach or pose
// update) is paid for by 4 bytes of the image, and every texture file read
// per load, or texture made by the gl backend, by 32 (a texture record takes
// 64 and names a colour and an alpha file).
struct Budget {
    int64_t bytes, live, steps, textures;
};

inline Budget BudgetFor(uint64_t imageBytes) {
    const int64_t s = int64_t(imageBytes);
    return {12 * s + kMiB, 6 * s + kMiB, s / 4, s / 32};
}

// The gl backend may hold a batch of draws of up to this many bytes before
// it sends them (a bounded queue, whatever the number of draws).
constexpr int64_t kDrawBatchBytes = 8 * kMiB;
