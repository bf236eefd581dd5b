// The boss in a real window: its entry behind the letterbox bars (the jump,
// then the roar in the arena) and the battle that follows, with its orange
// health bar along the bottom and the red hit flash after a sword strike.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/scene_flow.h"
#include "app/win_main.h"
#include "fighters/boss.h"
#include "fighters/camera.h"
#include "fighters/player.h"
#include "image_decode.h"
#include "kit.h"
#include "kit_gl_test.h"
#include "screen_fixture.h"

namespace {

bool IsBlack(Rgb p) { return p.r < 8 && p.g < 8 && p.b < 8; }
bool IsFlashRed(Rgb p) { return p.r > 150 && p.g < 70 && p.b < 70; }

// The boss stands in the middle of the view, between the bars.
const int BossLeft = 440, BossRight = 840, ViewTop = 60, ViewBottom = 660;

// The warp gate's hand-over, as the training stage makes it when the player
// reaches the gate: the player back at its start, the camera behind it
// looking up at the boss high above the far side.
void StartBossEntry() {
    sceneState = SceneState::BossEntry;
    fadeAlpha = 0;
    fadingIn = fadingOut = false;
    ResetPlayer();
    cameraYaw = cameraPitch = 0.0f;
    cameraPosition = player.position + Vec3(0.0f, 25.0f, 35.0f);
    cameraTarget = Vec3(boss.position.x, 30.0f, boss.position.z);
    shakeFrames = 0;
    shaking = false;
    entryCameraDone = false;
}

// The cut-in's end, without waiting for the camera's slow approach.
void SnapEntryCamera() {
    cameraPosition = entryGoalPosition;
    cameraTarget = entryGoalTarget;   // sunk and arrived: the next frame snaps and the battle begins
}

TEST(BossScreen, EntryBehindTheLetterboxThenTheBattleWithTheBossBar) {
    if (!KitGlTest_HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    const std::string landing = CapturePath("vorlix_boss_entry.png");
    const std::string battleShot = CapturePath("vorlix_boss_battle.png");
    const std::string flashShot = CapturePath("vorlix_boss_flash.png");
    for (const std::string& path : {landing, battleShot, flashShot}) std::remove(path.c_str());
    int entryState = -1, battleState = -1;
    SceneState battleScene = SceneState::Title;
    int battleFrom = -1;   // the frame the cut-in ended
    KitGlTest_SetFrameHook([&](int frame) {
        if (frame == 0) {
            PinLoadedLibraries();
            StartBossEntry();
        }
        if (frame == 1000) KitGlTest_SetKey(KEY_BACK, true);   // the roar never ended: give up
        if (frame == 160) {
            entryState = boss.state;
            KitTest_CaptureNextFrame(landing.c_str());
        }
        // Once the roar is over, as the slow cut-in would have it.
        if (frame > 160 && battleFrom < 0 && boss.state == BossState::Idle) {
            SnapEntryCamera();
            battleFrom = frame + 1;
        }
        if (battleFrom < 0) return;
        if (frame == battleFrom + 10) {
            battleScene = sceneState;
            battleState = boss.state;
            KitTest_CaptureNextFrame(battleShot.c_str());
        }
        // A sword strike's flash: red for nine frames in every ten.
        if (frame == battleFrom + 11) boss.hitFlashTimer = 60;
        if (frame == battleFrom + 15) KitTest_CaptureNextFrame(flashShot.c_str());
        if (frame == battleFrom + 17) KitGlTest_SetKey(KEY_BACK, true);
    });
    const int code = WinMain();
    KitGlTest_SetFrameHook(nullptr);
    KitGlTest_SetKey(KEY_BACK, false);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(entryState, BossState::Roaring);   // landed at frame 50, roaring from about 100
    EXPECT_EQ(battleScene, SceneState::Battle);
    EXPECT_EQ(battleState, BossState::Walking);

    DecodedImage entry, battle, flash;
    ASSERT_EQ(DecodeImageFile(landing.c_str(), entry), 0);
    ASSERT_EQ(DecodeImageFile(battleShot.c_str(), battle), 0);
    ASSERT_EQ(DecodeImageFile(flashShot.c_str(), flash), 0);

    // The entry: black bars 50 pixels high over the top and the bottom (the
    // boss's bar lies under the lower one), the arena and the boss between.
    EXPECT_EQ(CountPixels(entry, 0, 0, 1280, 50, IsBlack), 1280 * 50);
    EXPECT_EQ(CountPixels(entry, 0, 670, 1280, 720, IsBlack), 1280 * 50);
    EXPECT_TRUE(PixelIs(entry, 640, 707, {0, 0, 0}));
    EXPECT_FALSE(PixelIs(entry, 640, 360, {32, 32, 64}, 10));

    // The battle: no bars; the boss's full orange bar in its white frame.
    EXPECT_LT(CountPixels(battle, 0, 0, 1280, 50, IsBlack), 1280 * 25);
    EXPECT_TRUE(PixelIs(battle, 100, 707, {255, 128, 64}));
    EXPECT_TRUE(PixelIs(battle, 640, 707, {255, 128, 64}));
    EXPECT_TRUE(PixelIs(battle, 1179, 707, {255, 128, 64}));
    EXPECT_TRUE(PixelIs(battle, 99, 707, {255, 255, 255}));
    EXPECT_TRUE(PixelIs(battle, 640, 699, {255, 255, 255}));

    // The flash paints the boss red where it stands in the view.
    const int redBefore = CountPixels(battle, BossLeft, ViewTop, BossRight, ViewBottom, IsFlashRed);
    const int redDuring = CountPixels(flash, BossLeft, ViewTop, BossRight, ViewBottom, IsFlashRed);
    EXPECT_GT(redDuring, redBefore + 1000);
}

}  // namespace
