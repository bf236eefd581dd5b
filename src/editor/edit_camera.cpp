// edit_camera.cpp - the edit mode's free camera.
//
// The camera's axes are read back from the view that the edit scene set in the
// previous frame, so flying follows what the designer sees. Turning rotates
// the view direction about the camera's own position; the distance to the
// target never changes, only its direction.
#include "editor/edit_camera.h"

#include <cmath>

#include "kit.h"

namespace {

const float flySpeed = 0.8f;        // world units per frame for each held key
const float turnPerPixel = 0.005f;  // radians of turn per pixel of cursor travel
const float pi = 3.14159265f;
// The view's up direction is the world's y axis, so a view straight up or
// down has no right axis (and spreads NaN through the view): the tilt stops
// 1 degree short of vertical.
const float maxPitch = 89.0f * pi / 180.0f;

// d as a column vector through the upper 3 x 3 block: component i is the sum
// over j of m[i][j] * d_j. That is the transpose of the kit's own transform,
// so the picture follows the cursor.
Vec3 TurnColumn(const Matrix4& m, const Vec3& d) {
    return Vec3(m.m[0][0] * d.x + m.m[0][1] * d.y + m.m[0][2] * d.z,
                m.m[1][0] * d.x + m.m[1][1] * d.y + m.m[1][2] * d.z,
                m.m[2][0] * d.x + m.m[2][1] * d.y + m.m[2][2] * d.z);
}

// d tilted about the view's right axis by the angle; a tilt that would reach
// or pass the vertical stops at the steepest pitch allowed, on the side the
// drag was heading for, with d's length and its heading over the ground.
Vec3 Tilt(const Vec3& d, const Vec3& right, float angle) {
    const Vec3 tilted = TurnColumn(MakeAxisRotation(right, angle), d);
    const float ground = std::sqrt(tilted.x * tilted.x + tilted.z * tilted.z);
    const bool flipped = tilted.x * d.x + tilted.z * d.z <= 0.0f;
    const bool overTheTop = std::fabs(angle) >= pi;   // a half turn or more wraps round
    if (!flipped && !overTheTop && std::atan2(std::fabs(tilted.y), ground) <= maxPitch) return tilted;
    const float levelGround = std::sqrt(d.x * d.x + d.z * d.z);
    if (levelGround == 0.0f) return d;   // no heading to keep: tilt nothing
    const Vec3 nudged = TurnColumn(MakeAxisRotation(right, angle > 0.0f ? 0.01f : -0.01f), d);
    const float up = nudged.y > d.y ? 1.0f : -1.0f;
    const float length = d.Length();
    const float across = length * std::cos(maxPitch) / levelGround;
    return Vec3(d.x * across, up * length * std::sin(maxPitch), d.z * across);
}

}  // namespace

void UpdateEditCamera() {
    const Matrix4 inverseView = InvertMatrix(GetViewMatrix());
    const Vec3 right(inverseView.m[0][0], inverseView.m[0][1], inverseView.m[0][2]);
    const Vec3 forward(inverseView.m[2][0], inverseView.m[2][1], inverseView.m[2][2]);

    int x = 0, y = 0;
    ReadMousePosition(&x, &y);
    const float dx = float(x - lastMousePosition.x);
    const float dy = float(y - lastMousePosition.y);
    lastMousePosition = {x, y};

    Vec3 move(0.0f, 0.0f, 0.0f);
    if (IsKeyDown(KEY_W)) move += forward;
    if (IsKeyDown(KEY_A)) move -= right;
    if (IsKeyDown(KEY_S)) move -= forward;
    if (IsKeyDown(KEY_D)) move += right;
    move = move * flySpeed;
    editCameraPosition += move;
    editCameraTarget += move;

    // A still cursor leaves the target exactly where it is (position + (target
    // - position) is not always the target in floats).
    const bool cursorMoved = dx != 0.0f || dy != 0.0f;
    if ((ReadMouseButtons() & MOUSE_INPUT_LEFT) && cursorMoved) {
        Vec3 d = editCameraTarget - editCameraPosition;
        d = TurnColumn(MakeYRotation(turnPerPixel * dx), d);
        if (dy != 0.0f) d = Tilt(d, right, turnPerPixel * dy);
        editCameraTarget = editCameraPosition + d;
    }
}
