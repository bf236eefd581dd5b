// kit_recorder.cpp - the optional log of kit calls for tests (kit_test.h).
#include "kit_internal.h"
#include "kit_test.h"

// Keeps an in-memory log of kit calls while recording is on: each recording call appends one entry
// with its name, numeric arguments, text and the blend mode and parameter current at that moment.
// Start empties the log before recording; Stop keeps the entries, so tests read them afterwards
// through KitRecorder_Calls.
static bool g_recording = false;
static std::vector<KitCall> g_calls;

void KitRecorder_Start() {
    g_calls.clear();
    g_recording = true;
}
void KitRecorder_Stop() { g_recording = false; }
void KitRecorder_Clear() { g_calls.clear(); }
bool KitRecorder_IsRecording() { return g_recording; }
const std::vector<KitCall>& KitRecorder_Calls() { return g_calls; }

// The log is the tests' aid: a call is never made to fail for it.
void KitRecord(const char* name, std::initializer_list<double> args, const char* text) {
    if (!g_recording) return;
    GuardKitCall("KitRecord", [&] {
        KitCall call{name, std::vector<double>(args), text ? text : "", 0, 0};
        KitGetBlend(&call.blendMode, &call.blendParam);
        g_calls.push_back(std::move(call));
    });
}

void KitRecordV(const char* name, std::initializer_list<KitVector> vectors, std::initializer_list<double> args,
                const char* text) {
    if (!g_recording) return;
    GuardKitCall("KitRecordV", [&] {
        KitCall call{name, {}, text ? text : "", 0, 0};
        // Each vector adds its x, y and z before the plain arguments, so two vectors and one
        // argument give seven numbers in that order.
        for (const KitVector& v : vectors) call.args.insert(call.args.end(), {v.x, v.y, v.z});
        call.args.insert(call.args.end(), args);
        KitGetBlend(&call.blendMode, &call.blendParam);
        g_calls.push_back(std::move(call));
    });
}
