// kit_2d_gl_bench.cpp - frames of the gl backend at 1280 x 720, unpaced.
//
// Reports frames per second of an empty frame (messages, flip, clear) and of
// a frame with the game's 2D overlays and texts, and the kit's own 2D cost:
// issuing those calls and finishing their drawing (goal: under 1 ms a frame
// on llvmpipe). Skips without a display.
#include <benchmark/benchmark.h>

#include "kit.h"
#include "kit_gl_test.h"

namespace {

class GlFrame : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        ready_ = false;
        if (!KitGlTest_HasDisplay()) return;
        SetScreenMode(1280, 720, 32, 60);
        SetClearColor(32, 32, 64, 0);
        SetWindowTitle("Vorlix 2D benchmark");
        if (InitializeKit() != 0) return;
        SelectDrawTarget(-2);
        KitGlTest_SetPacing(false);
        ready_ = true;
    }
    void TearDown(const benchmark::State&) override {
        if (ready_) ShutdownKit();
    }

protected:
    bool ready_ = false;
};

// What the title, the battle and the shell draw in 2D in one frame: the menu
// with its blinking box, both health bars, the result texts and the fade box
// (at alpha 0 in most frames of the game); during a fade also the letterbox
// bars of the boss's entry.
void DrawOverlays(int frame, int fadeAlpha) {
    const PackedColor white = PackColor(255, 255, 255), black = PackColor(0, 0, 0);
    SetTextSize(62);
    SetBlendMode(1, frame % 256);
    DrawFilledBox(445, 502, 810, 564, white);
    SetBlendMode(0, 255);
    DrawFormattedText(448, 510, white, "Game Mode");
    DrawFormattedText(480, 590, white, "Edit Mode");
    SetTextSize(84);
    DrawFormattedText(490, 260, PackColor(255, 16, 16), " W I N ");
    SetTextSize(14);
    DrawFormattedText(588, 430, white, "Push Any Key");
    DrawOutlineBox(4, 2, 306, 31, white);
    DrawRectangle(5, 3, 305 - frame % 300, 30, PackColor(0, 255, 0), 1);
    DrawOutlineBox(99, 699, 1181, 716, white);
    DrawRectangle(100, 700, 1180 - frame % 1080, 715, PackColor(255, 128, 64), 1);
    DrawScreenLine(640, 0, 640, 720, PackColor(0, 0, 255), 1);
    DrawScreenLine(0, 360, 1280, 360, PackColor(255, 0, 0), 1);
    if (fadeAlpha > 0) {
        DrawFilledBox(0, 0, 1280, 50, black);
        DrawFilledBox(0, 670, 1280, 720, black);
    }
    SetBlendMode(1, fadeAlpha);
    DrawFilledBox(0, 0, 1280, 720, black);
    SetBlendMode(0, 255);
}

void ReportFps(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_DEFINE_F(GlFrame, EmptyFrame)(benchmark::State& state) {
    if (!ready_) return state.SkipWithError("no display: the gl backend could not start");
    for (auto _ : state) {
        PumpWindowMessages();
        FlipScreen();
        ClearDrawTarget(nullptr);
    }
    ReportFps(state);
}

BENCHMARK_DEFINE_F(GlFrame, OverlayFrame)(benchmark::State& state) {
    if (!ready_) return state.SkipWithError("no display: the gl backend could not start");
    int frame = 0;
    for (auto _ : state) {
        PumpWindowMessages();
        DrawOverlays(frame++, int(state.range(0)));
        FlipScreen();
        ClearDrawTarget(nullptr);
    }
    ReportFps(state);
}

// Only the overlays: the calls, the batching and the rasterising they cause
// (the kit's own 2D cost of a frame).
BENCHMARK_DEFINE_F(GlFrame, OverlayDrawingOnly)(benchmark::State& state) {
    if (!ready_) return state.SkipWithError("no display: the gl backend could not start");
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PumpWindowMessages();
        ClearDrawTarget(nullptr);
        KitGlTest_FinishDrawing();
        state.ResumeTiming();
        DrawOverlays(frame++, int(state.range(0)));
        KitGlTest_FinishDrawing();
        state.PauseTiming();
        FlipScreen();
        state.ResumeTiming();
    }
}

// Argument: the fade box's alpha (0 in most frames; 128 halfway through a
// fade, with the letterbox bars).
BENCHMARK_REGISTER_F(GlFrame, EmptyFrame)->UseRealTime();
BENCHMARK_REGISTER_F(GlFrame, OverlayFrame)->Arg(0)->Arg(128)->UseRealTime();
BENCHMARK_REGISTER_F(GlFrame, OverlayDrawingOnly)->Arg(0)->Arg(128)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
