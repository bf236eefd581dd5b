// kit_guard.cpp - the line a guarded kit call writes when it fails.
#include "kit_guard.h"

#include <cstdio>
#include <exception>
#include <new>

void ReportKitCallFailure(const char* call) noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "kit: %s failed: memory ran out\n", call);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kit: %s failed: %s\n", call, e.what());
    } catch (...) {
        std::fprintf(stderr, "kit: %s failed: an exception that is no std::exception\n", call);
    }
}
