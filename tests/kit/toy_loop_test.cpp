// A toy frame loop on the null backend, driven by a script: pressed, held and
// released input as the game's frame rules see it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kit.h"
#include "kit_test.h"
#include "null/kit_null.h"
#include "null/kit_scenario.h"

namespace {

// One frame as the game sees it: edges come from comparing keyboard snapshots, while held comes
// from the live key state.
struct FrameSeen {
    bool enterPressed, enterHeld, enterReleased, clicked;
    int mouseX, mouseY;
};

// The game's own loop shape: pump, Backspace test, snapshot, work, flip,
// copy the snapshot.
int ToyLoop(std::vector<FrameSeen>& seen) {
    SetScreenMode(1280, 720, 32, 60);
    // A failed start returns before any frame, so nothing is pushed.
    if (InitializeKit() == -1) return -1;
    char keys[256] = {}, prevKeys[256] = {};
    bool mouse = false, prevMouse = false;
    while (PumpWindowMessages() == 0) {
        // Backspace is tested before the snapshot, so the frame it is pressed in is not recorded:
        // pressed at 30, frames 0 to 29 are seen.
        if (IsKeyDown(KEY_BACK)) break;
        ReadKeyboard(keys);
        mouse = (ReadMouseButtons() & MOUSE_INPUT_LEFT) != 0;
        FrameSeen f{};
        // prevKeys starts all zero, so a key already down in frame 0 reads as pressed.
        f.enterPressed = keys[KEY_RETURN] && !prevKeys[KEY_RETURN];
        f.enterHeld = IsKeyDown(KEY_RETURN) != 0;
        f.enterReleased = !keys[KEY_RETURN] && prevKeys[KEY_RETURN];
        f.clicked = mouse && !prevMouse;
        ReadMousePosition(&f.mouseX, &f.mouseY);
        seen.push_back(f);
        FlipScreen();
        ClearDrawTarget(nullptr);
        // The snapshot is copied only after the frame's work, so the next frame compares against
        // this one.
        std::memcpy(prevKeys, keys, sizeof keys);
        prevMouse = mouse;
    }
    ShutdownKit();
    return 0;
}

TEST(ToyLoop, ScriptedInputIsSeenFrameByFrame) {
    InputScript script;
    script.At(0).Press(KEY_RETURN);            // held from the very first frame
    script.At(5).Release(KEY_RETURN);
    script.At(10).Press(KEY_RETURN).Button(MOUSE_INPUT_LEFT, true).Mouse(100, 200);
    script.At(11).Release(KEY_RETURN);
    script.At(40).Button(MOUSE_INPUT_LEFT, false);
    script.At(41).Button(MOUSE_INPUT_LEFT, true);

    std::vector<FrameSeen> seen;
    int frames = 0;
    ScenarioOptions options;
    options.maxFrames = 120;
    // maxFrames stops the run after 120 frames, and the per-frame callback counts them.
    // RunScenario returns the loop's own result.
    int code = RunScenario(script, [&] { return ToyLoop(seen); }, [&](int) { ++frames; }, options);

    EXPECT_EQ(code, 0);
    ASSERT_EQ(seen.size(), 120u);
    EXPECT_EQ(frames, 120);
    // A key already held when the loop starts counts as pressed in frame 0.
    EXPECT_TRUE(seen[0].enterPressed);
    for (int f = 1; f < 5; ++f) {
        EXPECT_FALSE(seen[f].enterPressed) << f;
        EXPECT_TRUE(seen[f].enterHeld) << f;
    }
    EXPECT_TRUE(seen[5].enterReleased);
    EXPECT_FALSE(seen[6].enterReleased);
    EXPECT_TRUE(seen[10].enterPressed);
    EXPECT_TRUE(seen[11].enterReleased);
    EXPECT_TRUE(seen[10].clicked);
    EXPECT_FALSE(seen[11].clicked);
    EXPECT_FALSE(seen[40].clicked);
    // The button goes up at 40 and down at 41, so only frame 41 is a click.
    EXPECT_TRUE(seen[41].clicked);
    EXPECT_EQ(seen[10].mouseX, 100);
    // The mouse position set at frame 10 holds until the script changes it.
    EXPECT_EQ(seen[119].mouseY, 200);
}

TEST(ToyLoop, BackspaceEndsTheLoopAtTheFrameItIsHeld) {
    InputScript script;
    script.At(30).Press(KEY_BACK);
    std::vector<FrameSeen> seen;
    int code = RunScenario(script, [&] { return ToyLoop(seen); }, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen.size(), 30u);
}

TEST(ToyLoop, CloseRequestEndsTheLoopBeforeTheFrame) {
    InputScript script;
    script.At(7).Close();
    std::vector<FrameSeen> seen;
    EXPECT_EQ(RunScenario(script, [&] { return ToyLoop(seen); }, nullptr), 0);
    // A close at frame 7 ends the pump before frame 7, so frames 0 to 6 are seen.
    EXPECT_EQ(seen.size(), 7u);
}

TEST(ToyLoop, FailedStartEndsWithMinusOne) {
    // Only the next InitializeKit fails, so later tests start normally.
    KitNull_FailNextInit();
    std::vector<FrameSeen> seen;
    EXPECT_EQ(RunScenario(InputScript(), [&] { return ToyLoop(seen); }, nullptr), -1);
    EXPECT_TRUE(seen.empty());
}

TEST(Recorder, LogsDrawCallsWithTheBlendModeInForce) {
    SetScreenMode(1280, 720, 32, 60);
    ASSERT_EQ(InitializeKit(), 0);
    KitRecorder_Start();
    SetBlendMode(BLEND_ALPHA, 300);   // clamped to 255
    DrawFilledBox(0, 0, 1280, 720, PackColor(0, 0, 0));
    SetBlendMode(BLEND_ALPHA, -1);    // clamped to 0
    DrawPlainText(425, 450, "Push Enter Key", PackColor(255, 255, 255), 0);
    SetBlendMode(BLEND_NONE, 255);
    DrawFormattedText(448, 510, PackColor(255, 255, 255), "Game Mode");
    KitRecorder_Stop();
    ShutdownKit();

    const auto& calls = KitRecorder_Calls();
    // Each SetBlendMode is recorded too, so the draws land at indices 1, 3 and 5. The record is
    // still readable after ShutdownKit.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].name, "DrawFilledBox");
    EXPECT_EQ(calls[1].blendMode, BLEND_ALPHA);
    EXPECT_EQ(calls[1].blendParam, 255);
    EXPECT_EQ(calls[3].name, "DrawPlainText");
    EXPECT_EQ(calls[3].text, "Push Enter Key");
    EXPECT_EQ(calls[3].args[0], 425);
    EXPECT_EQ(calls[3].args[1], 450);
    EXPECT_EQ(calls[3].blendParam, 0);
    EXPECT_EQ(calls[5].text, "Game Mode");
    EXPECT_EQ(calls[5].blendMode, BLEND_NONE);
}

}  // namespace
