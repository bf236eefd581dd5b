// effects_bench.cpp - the effects runtime at its full load of 8000 particles.
//
// Reports one frame's update, the building of its quads, and both together
// (the goal is under 2 ms). tests/screen_effects builds it once more against
// the gl backend as effects_draw_bench, which also reports DrawEffects with
// real drawing, flipped every frame (run it under xvfb-run; under Mesa's
// software renderer the flip, where the pixels are filled, dominates).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "effects.h"
#include "effects_test.h"
#include "kit.h"
#ifdef VORLIX_EFFECTS_DRAW_BENCH
#include "kit_gl_test.h"   // no pacing: frames as fast as they can be drawn
#endif

namespace {

constexpr int kParticles = 8000;

FileHandle OpenEffectFile(const char* path) { return OpenReadFile(path, 0); }
long long GetEffectFileSize(const char* path) { return QueryFileSize(path); }

// Four emitters of 2000 long-lived particles each: every alignment, both
// blends (the alpha-blended half is sorted each frame), gravity, drag, orbit.
const char* const kLoad =
    "vorlix-effect 1\n"
    "emitter dots\nsprite dot\nblend alpha\nburst 2000\nlife 36000 36000\nshape sphere 3\nspread 0.01\n"
    "size 0 0.4\nsize 1 0.1\ncolor 0 255 255 255 255\ncolor 0.5 255 128 0 128\ncolor 1 0 0 0 0\n"
    "emitter streaks\nsprite streak\nalign velocity\nburst 2000\nlife 36000 36000\nshape ring 2\n"
    "tangent 0.02\norbit 1\nsize 0 0.2\ncolor 0 120 200 255 255\n"
    "emitter rings\nsprite ring\nalign ground\nblend alpha\nburst 2000\nlife 36000 36000\nshape ring 4\n"
    "radial 0.001\ndrag 0.01\nspin -2 2\nsize 0 0.5\nsize 1 2\n"
    "emitter falling\nburst 2000\nlife 36000 36000\nshape sphere 1\ngravity 0 -0.00001 0\nspin 1 3\n";

class EffectsAtFullLoad : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        SetScreenMode(1280, 720, 32, 60);
        SetWindowTitle("Vorlix effects benchmark");
        ready_ = InitializeKit() == 0 && InitEffects(kParticles, OpenEffectFile, GetEffectFileSize) == 0;
        if (!ready_) return;
#ifdef VORLIX_EFFECTS_DRAW_BENCH
        KitGlTest_SetPacing(false);
        SelectDrawTarget(-2);
        SetClipDistances(0.01f, 3000.0f);
#endif
        std::string path = (std::filesystem::temp_directory_path() / "vorlix_effects_bench.efkefc").string();
        std::ofstream(path, std::ios::binary) << kLoad;
        EffectInstanceHandle instance = PlayEffect(LoadEffect(path.c_str(), 10));
        SetEffectPosition(instance, 0, 20, 0);
        SetCameraLookAt({0, 40, -120}, {0, 20, 0});
        SyncEffectCamera();
        ready_ = EffectsTest_ParticleCount() == kParticles;
    }
    void TearDown(const benchmark::State&) override {
        EndEffects();
        ShutdownKit();
    }

protected:
    bool ready_ = false;
};

BENCHMARK_F(EffectsAtFullLoad, Update)(benchmark::State& state) {
    if (!ready_) return state.SkipWithError("the effects runtime did not start");
    for (auto _ : state) UpdateEffects();
    state.counters["particles"] = EffectsTest_ParticleCount();
}

BENCHMARK_F(EffectsAtFullLoad, BuildQuads)(benchmark::State& state) {
    if (!ready_) return state.SkipWithError("the effects runtime did not start");
    for (auto _ : state) benchmark::DoNotOptimize(EffectsTest_BuildQuads(nullptr).data());
    state.counters["particles"] = EffectsTest_ParticleCount();
}

// One frame of the runtime's own work: what the 2 ms goal is about.
BENCHMARK_F(EffectsAtFullLoad, UpdateAndBuildQuads)(benchmark::State& state) {
    if (!ready_) return state.SkipWithError("the effects runtime did not start");
    for (auto _ : state) {
        UpdateEffects();
        benchmark::DoNotOptimize(EffectsTest_BuildQuads(nullptr).data());
    }
    state.counters["particles"] = EffectsTest_ParticleCount();
}

#ifdef VORLIX_EFFECTS_DRAW_BENCH
// DrawEffects on the real backend: building, uploading and drawing; the flip
// makes the driver finish the frame inside the measurement.
BENCHMARK_F(EffectsAtFullLoad, DrawAndFlip)(benchmark::State& state) {
    if (!ready_) return state.SkipWithError("no display: the gl backend could not start");
    for (auto _ : state) {
        ClearDrawTarget(nullptr);
        DrawEffects();
        FlipScreen();
    }
    state.counters["particles"] = EffectsTest_ParticleCount();
}

// The same frame without the effects, to subtract.
BENCHMARK_F(EffectsAtFullLoad, FlipOnly)(benchmark::State& state) {
    if (!ready_) return state.SkipWithError("no display: the gl backend could not start");
    for (auto _ : state) {
        ClearDrawTarget(nullptr);
        FlipScreen();
    }
}
#endif

}  // namespace

BENCHMARK_MAIN();
