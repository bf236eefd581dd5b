// battle_frame_gl_bench.cpp - the game's own battle frame at 1280 x 720 on
// the gl backend, unpaced, in a real window (llvmpipe under Xvfb here).
//
// Two runs of the game's WinMain, driven by the input of the won duel
// (tests/scenarios/duel_win.script, one frame later, since a key set after a
// flip counts from the next frame):
//   1. The whole duel, title to result: the median of every battle frame as
//      the game runs it (update, drawing, effects, panels, flip) and the
//      peak resident size of the process at its end.
//   2. The same input, with the same random seed, up to a fixed moment of
//      the battle (a strike landing, slash and blood playing, the lock-on
//      marker shown, the boss close and large). There the frame is drawn again and again
//      unchanged: the whole frame as the loop draws it, then its pieces each
//      timed to the end of its drawing (shadow pass, main pass, 2D, effects),
//      and then the game logic of one battle frame (UpdateScene with its hit
//      tests) on its own.
// Goals: a frame <= 10 ms, the logic < 50 us, peak memory < 150 MB. Figures
// are medians; processor times are summed over every thread. Run from
// build/ under xvfb-run; prints "skipped" without a display.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "bench_clock.h"
#include "app/win_main.h"
#include "effects.h"
#include "fighters/boss.h"
#include "fighters/player.h"
#include "fighters/stages.h"
#include "imgui_platform.h"
#include "kit.h"
#include "kit_gl_test.h"
#include "kit_test.h"

namespace {

using Clock = BenchClock;

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2.0;
}

// A field of /proc/self/status in kB (VmHWM: the peak resident size).
long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return -1;
}

// The won duel's input: Enter twice on the title, S through the gate, K held
// from the battle's start and a click every 12 frames, Enter on the result.
struct DuelInput {
    // The boss's choices repeat with the seed, so every run meets the same
    // moment (the scenario runner's own seed).
    static constexpr unsigned Seed = 1;
    static constexpr int BattleStart = 650;
    static constexpr int LastClick = 3696;
    static constexpr int KeyKUp = 3890;
    static constexpr int ResultEnter = 3900;

    // The input of script frame `frame`, applied after the flip of that frame.
    static void Apply(int frame) {
        auto key = [&](int at, int code, bool down) {
            if (frame == at) KitGlTest_SetKey(code, down);
        };
        key(0, KEY_RETURN, true);
        key(1, KEY_RETURN, false);
        key(2, KEY_RETURN, true);
        key(3, KEY_RETURN, false);
        key(60, KEY_S, true);
        key(130, KEY_S, false);
        key(BattleStart, KEY_K, true);
        key(KeyKUp, KEY_K, false);
        key(ResultEnter, KEY_RETURN, true);
        key(ResultEnter + 1, KEY_RETURN, false);
        if (frame >= 660 && frame <= LastClick + 1 && (frame - 660) % 12 <= 1) Click(frame % 12 == 0);
    }
    static void Click(bool down) {
        int x = 0, y = 0;
        GetWindowOrigin(&x, &y);
        KitGlTest_PushMouseButton(x + 640, y + 360, 0, down);
    }
};

void CentrePointer() {
    int x = 0, y = 0;
    GetWindowOrigin(&x, &y);
    KitGlTest_WarpPointer(x + 640, y + 360);
}

// ---- Run 1: the whole duel ----------------------------------------------------------

struct DuelFigures {
    std::vector<double> battleFrames;   // wall time of each battle frame, ms
    long peakKilobytes = -1;
    bool reachedResult = false;
};

DuelFigures PlayWholeDuel() {
    DuelFigures figures;
    Clock::time_point last = Clock::now();
    KitGlTest_SetFrameHook([&](int frame) {
        const Clock::time_point now = Clock::now();
        if (frame == 0) CentrePointer();
        if (sceneState == SceneState::Battle && frame > DuelInput::BattleStart) figures.battleFrames.push_back(Milliseconds(now - last));
        if (sceneState == SceneState::Result) figures.reachedResult = true;
        DuelInput::Apply(frame);
        if (frame == DuelInput::ResultEnter + 60) KitGlTest_SetKey(KEY_BACK, true);
        last = Clock::now();
    });
    KitTest_SetRandomSeed(DuelInput::Seed);
    WinMain();
    KitGlTest_SetFrameHook({});
    KitGlTest_SetKey(KEY_BACK, false);
    figures.peakKilobytes = StatusKilobytes("VmHWM");
    return figures;
}

// ---- Run 2: one battle moment, drawn again and again ----------------------------------

struct MomentFigures {
    std::vector<double> frame, frameCpu, frameThread, shadow, main, arena, twoD, effects, logicMicros;
    bool reached = false;
};

// The fade box as the frame loop draws it: blended, at the fade's alpha.
void DrawFadeBox() {
    SetBlendMode(BLEND_ALPHA, fadeAlpha);
    DrawFilledBox(0, 0, 1280, 720, PackColor(0, 0, 0));
    SetBlendMode(BLEND_NONE, 255);
}

// Everything the loop does in a battle frame but the update.
void DrawWholeFrame() {
    PumpWindowMessages();
    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGui::NewFrame();
    SyncEffectCamera();
    DrawScene();
    DrawFadeBox();
    DrawEffects();
    ImGui::Render();
    ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
    ImGui::UpdatePlatformWindows();
    ImGui::RenderPlatformWindowsDefault();
    ReapplyDeviceState();
    FlipScreen();
    ClearDrawTarget(nullptr);
    KitGlTest_FinishDrawing();
}

// The battle's drawing in the order DrawScene issues it, split at the pass
// boundaries; each piece is waited for, so its time is its own.
void TimeBattlePieces(MomentFigures& f) {
    ClearDrawTarget(nullptr);
    KitGlTest_FinishDrawing();
    Clock::time_point t0 = Clock::now();
    BeginShadowMapPass(shadowMap);
    DrawStage();
    player.Draw();
    boss.Draw();
    EndShadowMapPass();
    KitGlTest_FinishDrawing();
    Clock::time_point t1 = Clock::now();
    SetCameraLookAt(cameraPosition, cameraTarget);
    DrawStage();
    KitGlTest_FinishDrawing();
    Clock::time_point arenaDone = Clock::now();
    BindShadowMap(0, shadowMap);
    boss.Draw();
    player.Draw();
    if (player.lockedOn)
        DrawImageBillboard(MakeVector(boss.position.x, boss.position.y + 30.0f, boss.position.z), targetMarker, TRUE);
    BindShadowMap(0, -1);
    DrawSphere(MakeVector(0.0f, 0.0f, 0.0f), ArenaRadius, 32, PackColor(128, 24, 24), PackColor(128, 24, 24), 0);
    KitGlTest_FinishDrawing();
    Clock::time_point t2 = Clock::now();
    player.DrawUI();
    boss.DrawUI();
    DrawFadeBox();
    KitGlTest_FinishDrawing();
    Clock::time_point t3 = Clock::now();
    DrawEffects();
    KitGlTest_FinishDrawing();
    Clock::time_point t4 = Clock::now();
    f.shadow.push_back(Milliseconds(t1 - t0));
    f.main.push_back(Milliseconds(t2 - t1));
    f.arena.push_back(Milliseconds(arenaDone - t1));
    f.twoD.push_back(Milliseconds(t3 - t2));
    f.effects.push_back(Milliseconds(t4 - t3));
}

MomentFigures MeasureBattleMoment(int moment, int draws, int updates, const char* capturePath) {
    MomentFigures f;
    bool measuring = false;
    KitGlTest_SetFrameHook([&](int frame) {
        if (measuring) return;   // the measured frames flip too
        if (frame == 0) CentrePointer();
        if (frame < moment) {
            DuelInput::Apply(frame);
            return;
        }
        if (frame > moment) return;
        measuring = true;
        f.reached = sceneState == SceneState::Battle;
        if (capturePath) KitTest_CaptureNextFrame(capturePath);
        for (int i = 0; i < draws && f.reached; ++i) {
            const Clock::time_point start = Clock::now();
            const double cpuStart = ProcessMilliseconds();
            const double threadStart = ThreadMilliseconds();
            DrawWholeFrame();
            f.frame.push_back(Milliseconds(Clock::now() - start));
            f.frameCpu.push_back(ProcessMilliseconds() - cpuStart);
            f.frameThread.push_back(ThreadMilliseconds() - threadStart);
        }
        for (int i = 0; i < draws && f.reached; ++i) TimeBattlePieces(f);
        // The duel goes on from the moment, without drawing, while it lasts.
        for (int i = 0; i < updates && sceneState == SceneState::Battle; ++i) {
            const Clock::time_point start = Clock::now();
            UpdateScene();
            f.logicMicros.push_back(Milliseconds(Clock::now() - start) * 1000.0);
        }
        ClearDrawTarget(nullptr);
        measuring = false;
        KitGlTest_SetKey(KEY_BACK, true);
    });
    KitTest_SetRandomSeed(DuelInput::Seed);
    WinMain();
    KitGlTest_SetFrameHook({});
    KitGlTest_SetKey(KEY_BACK, false);
    return f;
}

}  // namespace

// --moment [PNG]: only the fixed battle moment (run 2), for quick
// comparisons; its first frame is written to PNG when one is named.
int main(int argc, char** argv) {
    const bool momentOnly = argc > 1 && std::string(argv[1]) == "--moment";
    if (!KitGlTest_HasDisplay()) {
        std::puts("battle_frame_gl_bench: skipped (no display; run under xvfb-run)");
        return 0;
    }
    KitGlTest_SetPacing(false);

    if (!momentOnly) {
        const DuelFigures duel = PlayWholeDuel();
        std::printf("whole duel: %s, %zu battle frames\n", duel.reachedResult ? "won, result shown" : "NO RESULT REACHED",
                    duel.battleFrames.size());
        std::printf("  battle frame as played, median   %8.2f ms\n", Median(duel.battleFrames));
        std::printf("  peak resident size (VmHWM)       %8.1f MB\n", double(duel.peakKilobytes) / 1024.0);
        ResetGameGlobals();
    }
    // Frame 951: the third strike of the first combo landed at 949 (the
    // script's frame numbers, one later here), hit-stop holds the swing.
    const MomentFigures m = MeasureBattleMoment(951, 300, 600, momentOnly && argc > 2 ? argv[2] : nullptr);
    if (!m.reached) {
        std::puts("fixed battle moment: NOT REACHED (the scene was not the battle)");
        return 1;
    }
    std::printf("fixed battle moment (frame 951), %zu draws, %zu updates\n", m.frame.size(), m.logicMicros.size());
    std::printf("  whole frame (no update), median  %8.2f ms (%.2f ms processor, %.2f ms of it the loop's thread)\n",
                Median(m.frame), Median(m.frameCpu), Median(m.frameThread));
    std::printf("  shadow pass                      %8.2f ms\n", Median(m.shadow));
    std::printf("  main pass                        %8.2f ms\n", Median(m.main));
    std::printf("    of which the arena             %8.2f ms\n", Median(m.arena));
    std::printf("  2D (bars, fade box)              %8.2f ms\n", Median(m.twoD));
    std::printf("  effects                          %8.2f ms\n", Median(m.effects));
    std::printf("  game logic (UpdateScene), median %8.2f us\n", Median(m.logicMicros));
    return 0;
}
