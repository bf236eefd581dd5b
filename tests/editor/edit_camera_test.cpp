// The edit camera on its own: flying by the held keys along the view's axes,
// turning in place by a left drag, and the tilt that stops short of vertical.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "app/game_state.h"
#include "editor/edit_camera.h"
#include "kit.h"
#include "null/kit_null.h"

namespace {

const float Pi = 3.14159265f;

class EditCameraTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGameGlobals(); }
    void TearDown() override {
        for (int key : {KEY_W, KEY_A, KEY_S, KEY_D}) KitNull_SetKey(key, false);
        KitNull_SetMouseButtons(0);
        KitNull_SetMousePosition(0, 0);
    }

    // The pose as the edit scene hands it to the kit; the camera reads its
    // axes back from that view in the next update.
    static void Pose(const Vec3& position, const Vec3& target) {
        editCameraPosition = position;
        editCameraTarget = target;
        SetCameraLookAt(position, target);
    }
};

void ExpectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Pitch of the view in degrees: positive looks up.
float PitchDegrees(const Vec3& d) { return std::atan2(d.y, std::hypot(d.x, d.z)) * 180.0f / Pi; }

TEST_F(EditCameraTest, HeldKeysFlyBothPointsAlongTheView) {
    // From the start pose the view runs along (2/3, -1/3, 2/3); its right axis
    // is level: (1, 0, -1) / sqrt 2.
    const Vec3 forward(2.0f / 3.0f, -1.0f / 3.0f, 2.0f / 3.0f);
    const Vec3 right(0.70710678f, 0.0f, -0.70710678f);
    const Vec3 zero(0.0f, 0.0f, 0.0f);
    struct Case {
        std::initializer_list<int> keys;
        Vec3 move;
    };
    const Case cases[] = {
        {{KEY_W}, forward * 0.8f},
        {{KEY_S}, forward * -0.8f},
        {{KEY_D}, right * 0.8f},
        {{KEY_A}, right * -0.8f},
        {{KEY_W, KEY_S}, zero},
        {{KEY_A, KEY_D}, zero},
        {{KEY_W, KEY_D}, (forward + right) * 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.keys)));
        Pose(Vec3(-100.0f, 50.0f, -100.0f), Vec3(0.0f, 0.0f, 0.0f));
        for (int key : c.keys) KitNull_SetKey(key, true);
        UpdateEditCamera();
        for (int key : c.keys) KitNull_SetKey(key, false);
        ExpectNear(editCameraPosition, Vec3(-100.0f, 50.0f, -100.0f) + c.move);
        ExpectNear(editCameraTarget, c.move);
    }
}

TEST_F(EditCameraTest, LeftDragTurnsInPlaceAndAStillCursorTurnsNothing) {
    Pose(Vec3(-100.0f, 50.0f, -100.0f), Vec3(0.0f, 0.0f, 0.0f));
    // The cursor's travel counts from the last update's position, (0, 0) at
    // first; without the button it only moves that mark.
    KitNull_SetMousePosition(40, 30);
    UpdateEditCamera();
    EXPECT_EQ(lastMousePosition.x, 40);
    EXPECT_EQ(lastMousePosition.y, 30);
    EXPECT_EQ(editCameraTarget.x, 0.0f);

    KitNull_SetMouseButtons(MOUSE_INPUT_LEFT);
    UpdateEditCamera();   // held, cursor still
    EXPECT_EQ(editCameraTarget.x, 0.0f);
    EXPECT_EQ(editCameraTarget.y, 0.0f);
    EXPECT_EQ(editCameraTarget.z, 0.0f);

    // 100 pixels right: the view turns 0.5 radian to the left about y, in place.
    KitNull_SetMousePosition(140, 30);
    UpdateEditCamera();
    ExpectNear(editCameraPosition, Vec3(-100.0f, 50.0f, -100.0f));
    const Vec3 d = editCameraTarget - editCameraPosition;
    EXPECT_NEAR(d.Length(), 150.0f, 1e-3f);
    const float heading = std::atan2(d.x, d.z);
    EXPECT_NEAR(heading, Pi / 4.0f - 0.5f, 1e-5f);
    EXPECT_NEAR(PitchDegrees(d), PitchDegrees(Vec3(100.0f, -50.0f, 100.0f)), 1e-3f);
}

// Dragging through straight up or down stops 1 degree short of it: the view
// keeps a right axis, and the numbers stay finite however far the drag goes.
TEST_F(EditCameraTest, TiltStopsShortOfVertical) {
    struct Case {
        const char* name;
        float startPitch;   // degrees
        int dy;             // pixels; down tilts up
        float wantPitch;
    };
    const Case cases[] = {
        {"up past the zenith", 80.0f, 400, 89.0f},
        {"down past the nadir", -80.0f, -400, -89.0f},
        {"up to just short", 80.0f, 10, 80.0f + 0.05f * 180.0f / Pi},
        {"at the limit, further up", 89.0f, 50, 89.0f},
        {"at the limit, back down", 89.0f, -20, 89.0f - 0.1f * 180.0f / Pi},
        {"a drag of more than a whole turn", 0.0f, 1300, 89.0f},
        {"a drag of more than a whole turn down", 0.0f, -1300, -89.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float p = c.startPitch * Pi / 180.0f;
        const Vec3 position(10.0f, 20.0f, 30.0f);
        Pose(position, position + Vec3(0.0f, 150.0f * std::sin(p), 150.0f * std::cos(p)));
        lastMousePosition = {0, 0};
        KitNull_SetMouseButtons(MOUSE_INPUT_LEFT);
        KitNull_SetMousePosition(0, c.dy);
        UpdateEditCamera();
        KitNull_SetMouseButtons(0);

        const Vec3 d = editCameraTarget - editCameraPosition;
        EXPECT_NEAR(PitchDegrees(d), c.wantPitch, 1e-3f);
        EXPECT_NEAR(d.Length(), 150.0f, 1e-3f);
        EXPECT_GT(d.z, 0.0f) << "still facing +z over the ground";
        EXPECT_NEAR(d.x, 0.0f, 1e-3f);

        // The next frame's axes come from this view: flying stays finite.
        SetCameraLookAt(editCameraPosition, editCameraTarget);
        KitNull_SetKey(KEY_D, true);
        UpdateEditCamera();
        KitNull_SetKey(KEY_D, false);
        EXPECT_TRUE(std::isfinite(editCameraPosition.x) && std::isfinite(editCameraPosition.y) &&
                    std::isfinite(editCameraPosition.z));
        EXPECT_NEAR((editCameraPosition - position).Length(), 0.8f, 1e-4f);
    }
}

}  // namespace
