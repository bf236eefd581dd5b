// The training stage in a real window: the stage, the player with its green
// health bar, and the warp gate's swirling blue column ahead of the camera.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/frame_input.h"
#include "app/scene_flow.h"
#include "app/win_main.h"
#include "fighters/camera.h"
#include "fighters/player.h"
#include "fighters/stages.h"
#include "image_decode.h"
#include "kit.h"
#include "kit_gl_test.h"
#include "screen_fixture.h"

namespace {

bool IsClearColour(Rgb p) { return p.r == 32 && p.g == 32 && p.b == 64; }
// The gate's particles are added light, from deep to pale blue.
bool IsGateBlue(Rgb p) { return p.b > 150 && p.b > p.r + 60 && p.b > p.g + 20; }

TEST(TrainingScreen, ShowsTheStageThePlayerItsHealthBarAndTheGate) {
    if (!KitGlTest_HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    const std::string capture = std::string(::testing::TempDir()) + "vorlix_training.png";
    std::remove(capture.c_str());
    const int captureFrame = 40;
    KitGlTest_SetPacing(false);
    KitGlTest_SetFrameHook([&](int frame) {
        if (frame == 0) {
            PinLoadedLibraries();
            // Straight into a faded-in training stage, as the title's menu leads there.
            sceneState = SceneState::Training;
        }
        if (frame >= 1 && frame < captureFrame) {
            // Look back over the player's head toward the gate, whatever the
            // pointer did before the camera recentred it.
            cameraYaw = -180.0f;
            cameraPitch = 0.0f;
        }
        if (frame == captureFrame - 1) KitTest_CaptureNextFrame(capture.c_str());
        if (frame == captureFrame) KitGlTest_SetKey(KEY_BACK, true);
    });
    int code = WinMain();
    KitGlTest_SetFrameHook(nullptr);
    KitGlTest_SetKey(KEY_BACK, false);
    KitGlTest_SetPacing(true);
    ASSERT_EQ(code, 0);

    EXPECT_EQ(sceneState, SceneState::Training);
    EXPECT_TRUE(warpGate.started);
    DecodedImage image;
    ASSERT_EQ(DecodeImageFile(capture.c_str(), image), 0);
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);

    // The health bar: a white frame from (4, 2) to (306, 31) round a full green fill.
    EXPECT_TRUE(PixelIs(image, 4, 16, {255, 255, 255}));
    EXPECT_TRUE(PixelIs(image, 150, 2, {255, 255, 255}));
    EXPECT_TRUE(PixelIs(image, 6, 16, {0, 255, 0}));
    EXPECT_TRUE(PixelIs(image, 303, 28, {0, 255, 0}));
    EXPECT_FALSE(PixelIs(image, 310, 16, {0, 255, 0}));

    // The stage fills the lower half of the picture.
    EXPECT_LT(CountPixels(image, 0, 420, 1280, 720, IsClearColour), 1280 * 300 / 20);
    // The player stands at the centre, between the camera and the gate: its
    // pixels are neither the clear colour nor the gate's light.
    EXPECT_EQ(CountPixels(image, 620, 300, 660, 420, IsClearColour), 0);
    // The gate's column rises above the horizon straight ahead.
    EXPECT_GT(CountPixels(image, 540, 150, 740, 380, IsGateBlue), 100);
}

}  // namespace
