// kit_guard.h - no exception leaves a kit call.
//
// The game has no exception handlers, so an exception that left a kit call
// would end it. Every public kit call that can throw therefore runs its body
// through GuardKitCall, which catches whatever the body throws
// (std::bad_alloc when memory runs out, std::length_error, anything else),
// writes one line on stderr naming the call and what failed, and returns the
// call's failure result instead: -1 for handles and results, or the failure
// value its header gives (0 for a count, an empty string, false). The game
// goes on as after any other failed call.
//
// Which calls need it: every call whose body can reach an allocation: a
// container or string that grows, a handle table's new slot, a file read, a
// text's layout or glyph atlas, a parse, or a backend call that draws,
// flushes, uploads or releases (a backend's batches and copies grow). Pure
// math, input reads, getters and setters of plain values need nothing: the
// recorder takes care of its own failures (kit_recorder.cpp), so a call
// that only records and stores a number cannot throw.
//
// What a body must do: leave the kit as it was, or consistent, when it
// throws. It builds what a handle will own in locals (a unique_ptr, a local
// vector) and hands them over in the last step, and what it takes outside
// the heap (a file, a descriptor, a C library's object) is freed by an
// owner that lives in the same scope, so nothing is half made or lost.
//
// Cost: with the usual zero-cost exceptions a try block costs nothing until
// something throws, and the guard takes no memory, so it may sit on every
// per-frame call. Kit-own code (the core, the backends, the services),
// never the game's; the effects runtime has its own (effects_runtime.cpp).
#pragma once

#include <type_traits>

// Writes "kit: <call> failed: <what>" for the exception being handled; call
// it only from a catch block.
void ReportKitCallFailure(const char* call) noexcept;

// body() when it returns; failure, after the line above, when it throws.
template <typename Body>
auto GuardKitCall(const char* call, std::invoke_result_t<Body&> failure, Body&& body) noexcept
    -> std::invoke_result_t<Body&> {
    try {
        return body();
    } catch (...) {
        ReportKitCallFailure(call);
    }
    return failure;
}

// The same for a call without a result.
template <typename Body>
void GuardKitCall(const char* call, Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        ReportKitCallFailure(call);
    }
}
