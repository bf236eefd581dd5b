// kit_call_tries.h - the out-of-memory table's rows and their tries, shared
// by the programs that run rows (the kit's calls on the null backend, the gl
// backend's panel windows): each allocation of a row's call made to fail in
// turn, then every block above 4 KiB refused (allocation_count.h). A try lets
// no exception out, fails only with the call's failure value and a line on
// stderr, leaves nothing behind, and the call works again with memory to
// spare.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <functional>
#include <string>

#include "allocation_count.h"
#include "kit.h"
#include "kit_test.h"

inline int OpenFileDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

struct Row {
    const char* call;
    std::function<void()> prepare;                  // before each try, outside the failure
    std::function<long long()> run;                 // the call (or the few calls a frame makes)
    std::function<bool(long long)> succeeded;
    long long failure;                              // the failure value
    std::function<void(long long)> release;         // what a run that succeeded made
    std::function<void()> tidy;                     // what prepare made
    std::function<std::string()> state = {};        // what a failed run must leave as it was
    bool takesMemory = true;                        // false: the call allocates nothing, as it should
    bool canFail = true;                            // false: it succeeds whatever fails inside
    std::function<std::string()> backendHoldings = {};   // what the backend holds beyond the kit's handles
};

// The kit's live handles, the process's open file descriptors and what the
// row says the backend holds.
inline std::string Holdings(const Row& row) {
    KitHandleCounts c;
    GetKitHandleCounts(&c);
    return "models " + std::to_string(c.models) + ", bases " + std::to_string(c.modelBases) + ", images " +
           std::to_string(c.images) + ", shaders " + std::to_string(c.shaders) + ", shadow maps " +
           std::to_string(c.shadowMaps) + ", files " + std::to_string(c.files) + ", descriptors " +
           std::to_string(OpenFileDescriptors()) + (row.backendHoldings ? ", " + row.backendHoldings() : "");
}

inline std::string RowState(const Row& row) { return row.state ? row.state() : std::string(); }

inline bool IsHandle(long long r) { return r >= 0; }
inline bool IsZero(long long r) { return r == 0; }
inline bool IsPositive(long long r) { return r > 0; }
inline void Nothing(long long) {}

inline constexpr size_t kLargeBlock = 4096;

// One try of the row's call with allocations failing as `failing` says:
// no exception may leave it; it succeeds, or returns its failure value and
// says why on stderr and leaves the row's state as it was; the kit holds
// what it held; and the call made again with memory to spare works.
// Whether the call reached a failing allocation.
template <typename Failing>
bool Try(const Row& row, Failing failing, const std::string& what) {
    if (row.prepare) row.prepare();
    const std::string held = Holdings(row), before = RowState(row);
    long long result = 0;
    bool threw = false, reached = false;
    testing::internal::CaptureStderr();
    {
        const AllocationFailure failure(failing);
        try {
            result = row.run();
        } catch (...) {
            threw = true;
        }
        reached = failure.Failed() > 0;
    }
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(threw) << "an exception left the call; failing: " << what;
    if (row.succeeded(result)) {
        row.release(result);
    } else {
        EXPECT_TRUE(row.canFail) << "it failed (" << result << "); failing: " << what;
        EXPECT_EQ(result, row.failure) << "failing: " << what;
        EXPECT_NE(said.find("failed: memory ran out"), std::string::npos)
            << "it failed without a word; failing: " << what << "\n" << said;
        EXPECT_EQ(RowState(row), before) << "it failed and left this behind; failing: " << what;
    }
    EXPECT_EQ(Holdings(row), held) << "failing: " << what << (reached ? "" : " (not reached)");

    const long long again = row.run();
    EXPECT_TRUE(row.succeeded(again)) << "again with memory to spare: " << again << "; failing before: " << what;
    if (row.succeeded(again)) row.release(again);
    if (row.tidy) row.tidy();
    return reached;
}

// Every try of a row: each of its call's allocations failing in turn, until
// a try no longer reaches one; then every block above 4 KiB refused.
inline void TryEveryAllocation(const Row& row) {
    SCOPED_TRACE(row.call);
    int64_t reached = 0;   // tries whose failing allocation the call reached
    for (int64_t k = 0;; ++k) {
        const bool reachedK = Try(row, AllocationFailure::AtCall{k}, "allocation " + std::to_string(k));
        reached += reachedK ? 1 : 0;
        if (!reachedK || ::testing::Test::HasFatalFailure()) break;
    }
    if (row.takesMemory) EXPECT_GT(reached, 0) << "the call took no memory: the row tests nothing";
    else EXPECT_EQ(reached, 0) << "the call took memory";
    // Memory that stays short: no block above a few kilobytes can be had.
    Try(row, AllocationFailure::Above{kLargeBlock}, "every block above 4 KiB");
}
