// The third-person camera: mouse look with its wrap and clamp, the debug
// view, the locked camera and the heading it hands back when K is let go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/frame_input.h"
#include "app/game_state.h"
#include "fighter_fixture.h"
#include "null/kit_null.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameGlobals();
        std::memset(keyState, 0, sizeof keyState);
        std::memset(prevKeyState, 0, sizeof prevKeyState);
        cameraFollow = &player;
        cameraLockTarget = &boss;
        player.position = Vec3(0, 0, -80);
        player.rotation = Vec3(0, 3.1415927f, 0);
        boss.position = Vec3(0, 0, 80);
        ResetCamera();
    }
    void TearDown() override { KitNull_SetMousePosition(0, 0); }

    // One camera update with the cursor at (x, y).
    void UpdateWithCursor(int x, int y) {
        KitNull_SetMousePosition(x, y);
        UpdateCamera();
    }
};

TEST_F(CameraTest, ResetPutsTheCameraBehindThePlayersStartAndStoresTheCutInGoal) {
    EXPECT_TRUE(Near(cameraPosition, {0, 20, -105}));
    EXPECT_TRUE(Near(cameraTarget, {0, 15, -30}));
    EXPECT_TRUE(Near(entryGoalPosition, {0, 20, -105}));
    EXPECT_TRUE(Near(entryGoalTarget, {0, 15, -80}));
    EXPECT_EQ(cameraYaw, 0.0f);
    EXPECT_EQ(cameraPitch, 0.0f);
}

TEST_F(CameraTest, MouseTurnsYawAndPitchWithWrapAndClamp) {
    struct Case {
        const char* name;
        float yaw, pitch;   // before
        int x, y;           // cursor
        float yawAfter, pitchAfter;
    };
    const Case cases[] = {
        {"centre: unchanged", 12, -3, 640, 360, 12, -3},
        {"right turns right", 0, 0, 690, 360, -1, 0},
        {"below lowers", 0, 0, 640, 410, 0, -1},
        {"-180 stays", -180, 0, 640, 360, -180, 0},
        {"180 becomes -180", 180, 0, 640, 360, -180, 0},
        {"past -180 wraps", -179.5f, 0, 690, 360, 179.5f, 0},
        {"pitch stops at 10", 0, 9, 640, 260, 0, 10},
        {"pitch stops at -40", 0, -39, 640, 460, 0, -40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cameraYaw = c.yaw;
        cameraPitch = c.pitch;
        KitRecorder_Start();
        UpdateWithCursor(c.x, c.y);
        KitRecorder_Stop();
        EXPECT_NEAR(cameraYaw, c.yawAfter, 1e-4f);
        EXPECT_NEAR(cameraPitch, c.pitchAfter, 1e-4f);
        std::vector<KitCall> moves = RecordedCalls("MoveMouseCursor");
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].args, (std::vector<double>{640, 360}));
    }
    // The excess past the clamp is lost: one pixel up from the top moves at once.
    cameraPitch = 10;
    UpdateWithCursor(640, 410);
    EXPECT_NEAR(cameraPitch, 9, 1e-4f);
}

TEST_F(CameraTest, FreeCameraStandsAtItsDistanceFromThePlayer) {
    struct Case {
        float yaw, pitch;
        Vec3 offset;   // from the player
    };
    const float r = 30.0f / std::sqrt(2.0f);
    const float c30 = std::cos(30.0f * 3.1415927f / 180.0f);
    const Case cases[] = {
        {0, 0, {0, 15, -30}}, {90, 0, {30, 15, 0}}, {-45, 0, {-r, 15, -r}}, {0, -30, {0, 0, -30 * c30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        cameraYaw = c.yaw;
        cameraPitch = c.pitch;
        UpdateWithCursor(640, 360);
        EXPECT_TRUE(Near(cameraTarget, player.position + Vec3(0, 15, 0)));
        EXPECT_TRUE(Near(cameraPosition, player.position + c.offset, 1e-3f));
    }
}

TEST_F(CameraTest, DebugViewFollowsThePlayerWithFixedAnglesAndAFreeCursor) {
    debugMode = true;
    cameraYaw = 20;
    player.position = Vec3(10, 0, 10);
    KitRecorder_Start();
    UpdateWithCursor(100, 100);
    KitRecorder_Stop();
    EXPECT_EQ(cameraYaw, 20.0f);
    EXPECT_EQ(cameraPitch, 0.0f);
    EXPECT_TRUE(RecordedCalls("MoveMouseCursor").empty());
    EXPECT_TRUE(Near(cameraTarget, {10, 15, 10}));
}

TEST_F(CameraTest, LockedCameraSlidesItsGazeToTheBossAndIgnoresTheMouse) {
    player.lockedOn = true;
    cameraYaw = 5;
    cameraTarget = Vec3(0, 40, 0);
    KitRecorder_Start();
    UpdateWithCursor(900, 100);
    KitRecorder_Stop();
    EXPECT_TRUE(RecordedCalls("MoveMouseCursor").empty());
    EXPECT_EQ(cameraYaw, 5.0f);
    EXPECT_TRUE(Near(cameraTarget, {0, 40, 0.8f}));   // a hundredth of the way, the height kept
    // 35 behind the player's back (it faces +Z) and 20 above its feet.
    EXPECT_TRUE(Near(cameraPosition, {0, 20, -115}, 1e-3f));

    // The gaze snaps onto the boss at height 15 once the step is below 0.01.
    cameraTarget = Vec3(0, 40, 79.0f);
    UpdateWithCursor(640, 360);
    EXPECT_TRUE(Near(cameraTarget, {0, 40, 79.01f}, 1e-4f));
    cameraTarget = Vec3(0, 40, 79.5f);
    UpdateWithCursor(640, 360);
    EXPECT_TRUE(Near(cameraTarget, {0, 15, 80}));
}

// Letting go of K turns the free camera to where the locked camera looked.
TEST_F(CameraTest, ReleasingKHandsTheLockedHeadingToTheFreeCamera) {
    player.lockedOn = true;
    player.rotation.y = std::atan2(-80.0f - 80.0f, 0.0f);   // irrelevant to the gaze
    cameraTarget = Vec3(60, 15, 0);
    prevKeyState[KEY_K] = 1;   // released in this frame
    cameraPitch = -20;
    UpdateWithCursor(640, 360);
    const float expected = -std::atan2(cameraTarget.x - cameraPosition.x, cameraTarget.z - cameraPosition.z) * 180.0f / 3.1415927f;
    EXPECT_NEAR(cameraYaw, expected, 1e-4f);
    EXPECT_EQ(cameraPitch, 0.0f);

    // The next frame is free: the camera stands opposite the heading it was handed.
    prevKeyState[KEY_K] = 0;
    player.lockedOn = false;
    Vec3 gaze = cameraTarget - cameraPosition;
    UpdateWithCursor(640, 360);
    Vec3 look = cameraTarget - cameraPosition;
    EXPECT_NEAR(std::atan2(look.x, look.z), std::atan2(gaze.x, gaze.z), 1e-4f);
}

}  // namespace
