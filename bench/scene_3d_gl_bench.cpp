// scene_3d_gl_bench.cpp - the duel's 3D drawing at 1280 x 720 on the gl
// backend, unpaced: the shadow pass (arena and both figures into the 1024 x
// 1024 map) and the main pass (the same through the game's shaders with the
// map bound, the lock-on marker, the arena's edge), each timed to the end of
// its drawing, and the whole frame with its flip, also without the wait
// between the passes that the split needs. Goal: 60 frames a second (16.7
// ms) with 8 cores on llvmpipe. The scene is the game's content when
// build/data/model holds it, else the screen tests' stand-ins; run from
// build/. Processor times are summed over every thread, so they hold also on
// a busy machine. Skips without a display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "bench_clock.h"
#include "kit.h"
#include "kit_gl_test.h"
#include "scene_3d.h"

namespace {

using Clock = BenchClock;

class Scene3D : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        ready_ = false;
        if (!KitGlTest_HasDisplay()) return;
        SetScreenMode(1280, 720, 32, 60);
        SetClearColor(32, 32, 64, 0);
        SetWindowTitle("Vorlix 3D benchmark");
        SetDepthBufferBits(32);
        if (InitializeKit() != 0) return;
        SelectDrawTarget(-2);
        KitGlTest_SetPacing(false);
        bool fromContent = false;
        scene_ = scene3d::LoadScene(scene3d::FindOrMakeContent("bench_3d_fixtures", &fromContent), "data/Shader");
        fromContent_ = fromContent;
        ready_ = scene_.arena >= 0 && scene_.boss >= 0 && scene_.player >= 0;
    }
    void TearDown(const benchmark::State&) override {
        scene3d::ReleaseScene(scene_);
        ShutdownKit();
    }

protected:
    bool ready_ = false;
    bool fromContent_ = false;
    scene3d::Scene scene_;
};

BENCHMARK_DEFINE_F(Scene3D, DuelFrame)(benchmark::State& state) {
    if (!ready_) return state.SkipWithError("no display, or the scene's models did not load");
    double shadow = 0, main = 0, frame = 0, shadowCpu = 0, mainCpu = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        double cpuStart = ProcessMilliseconds();
        PumpWindowMessages();
        scene3d::DrawShadowPass(scene_);
        KitGlTest_FinishDrawing();
        Clock::time_point shadowDone = Clock::now();
        double cpuShadowDone = ProcessMilliseconds();
        scene3d::DrawMainPass(scene_, true);
        KitGlTest_FinishDrawing();
        Clock::time_point mainDone = Clock::now();
        double cpuMainDone = ProcessMilliseconds();
        FlipScreen();
        ClearDrawTarget(nullptr);
        Clock::time_point end = Clock::now();
        shadow += Milliseconds(shadowDone - start);
        main += Milliseconds(mainDone - shadowDone);
        frame += Milliseconds(end - start);
        shadowCpu += cpuShadowDone - cpuStart;
        mainCpu += cpuMainDone - cpuShadowDone;
    }
    const double n = double(state.iterations());
    state.counters["shadow_ms"] = shadow / n;
    state.counters["main_ms"] = main / n;
    state.counters["frame_ms"] = frame / n;
    state.counters["fps"] = n * 1000.0 / frame;
    state.counters["shadow_cpu_ms"] = shadowCpu / n;   // summed over threads
    state.counters["main_cpu_ms"] = mainCpu / n;
    state.SetLabel(fromContent_ ? "game content" : "stand-in models");
}
BENCHMARK_REGISTER_F(Scene3D, DuelFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The same frame without waiting between the passes, as the game runs it:
// the rasteriser's threads work on the shadow map while the main pass is
// still being issued. Argument 1: the game's own order, the arena drawn
// before the shadow map is bound (its floor takes no shadows).
BENCHMARK_DEFINE_F(Scene3D, DuelFrameUnsplit)(benchmark::State& state) {
    if (!ready_) return state.SkipWithError("no display, or the scene's models did not load");
    const bool gameOrder = state.range(0) != 0;
    double frame = 0, cpu = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        double cpuStart = ProcessMilliseconds();
        PumpWindowMessages();
        scene3d::DrawFrame(scene_, true, gameOrder);
        FlipScreen();
        ClearDrawTarget(nullptr);
        KitGlTest_FinishDrawing();
        frame += Milliseconds(Clock::now() - start);
        cpu += ProcessMilliseconds() - cpuStart;
    }
    const double n = double(state.iterations());
    state.counters["frame_ms"] = frame / n;
    state.counters["fps"] = n * 1000.0 / frame;
    state.counters["cpu_ms"] = cpu / n;   // summed over threads
    state.SetLabel(fromContent_ ? "game content" : "stand-in models");
}
BENCHMARK_REGISTER_F(Scene3D, DuelFrameUnsplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
