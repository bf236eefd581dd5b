// The duel in a real window: a battle frame in the F1 view (both health bars,
// the attack capsules in white and the victim's body in red, as wire frames)
// and the result screen that a won duel leads to.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/game_state.h"
#include "app/win_main.h"
#include "fighters/boss.h"
#include "fighters/camera.h"
#include "fighters/player.h"
#include "image_decode.h"
#include "kit.h"
#include "kit_gl_test.h"
#include "screen_fixture.h"

namespace {

bool IsPureRed(Rgb p) { return p.r > 170 && p.g < 60 && p.b < 60; }
bool IsNearWhite(Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }

// The 3D view between the player's bar at the top and the boss's at the bottom.
const int ViewTop = 40;
const int ViewBottom = 690;

// The fighters face to face in the arena, close enough that the sword, the
// hands and the bodies share the view; the battle runs from here.
void StartBattleUpClose() {
    sceneState = SceneState::Battle;
    fadeAlpha = 0;
    fadingIn = false;
    fadingOut = false;
    player.position = Vec3(0.0f, 0.0f, -10.0f);
    player.rotation = Vec3(0.0f, 3.1415927f, 0.0f);
    boss.position = Vec3(0.0f, 0.0f, 30.0f);
    boss.ChangeState(BossState::Idle);
    boss.animationSpeed = 0.5f;
}

TEST(CombatScreen, DebugViewShowsCapsulesAndAWonDuelShowsWin) {
    if (!KitGlTest_HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    // As a fresh program: no handle or flag left over from an earlier run in this process.
    ResetGameGlobals();
    const std::string plain = CapturePath("vorlix_battle.png");
    const std::string debug = CapturePath("vorlix_battle_f1.png");
    const std::string result = CapturePath("vorlix_result_win.png");
    for (const std::string& path : {plain, debug, result}) std::remove(path.c_str());
    bool sawResult = false;
    KitGlTest_SetFrameHook([&](int frame) {
        if (frame == 0) {
            PinLoadedLibraries();
            StartBattleUpClose();
        }
        if (frame == 3) KitTest_CaptureNextFrame(plain.c_str());
        // F1 as a player presses it: down for one frame.
        if (frame == 4) KitGlTest_SetKey(KEY_F1, true);
        if (frame == 5) KitGlTest_SetKey(KEY_F1, false);
        if (frame == 7) KitTest_CaptureNextFrame(debug.c_str());
        // The boss's Death state sets this flag; the battle ends on it.
        if (frame == 9) boss.dead = true;
        if (frame == 11) {
            sawResult = sceneState == SceneState::Result;
            KitTest_CaptureNextFrame(result.c_str());
        }
        if (frame == 13) KitGlTest_SetKey(KEY_BACK, true);
    });
    const int code = WinMain();
    KitGlTest_SetFrameHook(nullptr);
    KitGlTest_SetKey(KEY_BACK, false);
    KitGlTest_SetKey(KEY_F1, false);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(sawResult);

    DecodedImage battle, battleF1, win;
    ASSERT_EQ(DecodeImageFile(plain.c_str(), battle), 0);
    ASSERT_EQ(DecodeImageFile(debug.c_str(), battleF1), 0);
    ASSERT_EQ(DecodeImageFile(result.c_str(), win), 0);

    // Both health bars, full: the player's green at the top left, the boss's
    // orange along the bottom.
    for (const DecodedImage* image : {&battle, &battleF1}) {
        EXPECT_TRUE(PixelIs(*image, 150, 16, {0, 255, 0}));
        EXPECT_TRUE(PixelIs(*image, 300, 16, {0, 255, 0}));
        EXPECT_TRUE(PixelIs(*image, 640, 707, {255, 128, 64}));
        EXPECT_TRUE(PixelIs(*image, 1175, 707, {255, 128, 64}));
    }
    // The red body and the white attack capsules appear only in the F1 view.
    const int redBefore = CountPixels(battle, 0, ViewTop, 1280, ViewBottom, IsPureRed);
    const int redAfter = CountPixels(battleF1, 0, ViewTop, 1280, ViewBottom, IsPureRed);
    const int whiteBefore = CountPixels(battle, 0, ViewTop, 1280, ViewBottom, IsNearWhite);
    const int whiteAfter = CountPixels(battleF1, 0, ViewTop, 1280, ViewBottom, IsNearWhite);
    EXPECT_LT(redBefore, 50);
    EXPECT_GT(redAfter, redBefore + 300);
    EXPECT_GT(whiteAfter, whiteBefore + 300);

    // " W I N " in red at (490, 260), 84 pixels high, and "Push Any Key" in white.
    EXPECT_GT(CountPixels(win, 490, 260, 900, 350, IsPureRed), 800);
    EXPECT_GT(CountPixels(win, 588, 430, 720, 450, IsNearWhite), 60);
    // No "L O S E" in blue: the player lives.
    EXPECT_EQ(CountPixels(win, 440, 260, 900, 350, [](Rgb p) { return p.b > 200 && p.r < 60 && p.g < 60; }), 0);
}

// The player's Death sets its flag at once: the battle ends on it, and the
// result says so in blue.
TEST(CombatScreen, ALostDuelShowsLose) {
    if (!KitGlTest_HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    // As a fresh program: no handle or flag left over from an earlier run in this process.
    ResetGameGlobals();
    const std::string result = CapturePath("vorlix_result_lose.png");
    std::remove(result.c_str());
    KitGlTest_SetFrameHook([&](int frame) {
        if (frame == 0) {
            PinLoadedLibraries();
            StartBattleUpClose();
        }
        if (frame == 3) player.dead = true;
        if (frame == 5) KitTest_CaptureNextFrame(result.c_str());
        if (frame == 7) KitGlTest_SetKey(KEY_BACK, true);
    });
    const int code = WinMain();
    KitGlTest_SetFrameHook(nullptr);
    KitGlTest_SetKey(KEY_BACK, false);
    ASSERT_EQ(code, 0);

    DecodedImage lose;
    ASSERT_EQ(DecodeImageFile(result.c_str(), lose), 0);
    // " L O S E " in (16, 16, 255) at (440, 260), and no red " W I N ".
    EXPECT_GT(CountPixels(lose, 440, 260, 900, 350, [](Rgb p) { return p.b > 200 && p.r < 60 && p.g < 60; }), 800);
    EXPECT_EQ(CountPixels(lose, 440, 260, 900, 350, IsPureRed), 0);
    EXPECT_GT(CountPixels(lose, 588, 430, 720, 450, IsNearWhite), 60);
}

}  // namespace
