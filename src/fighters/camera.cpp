// camera.cpp - the third-person camera.
//
// Free mode: the cursor's offset from the screen centre turns the camera
// round the player, and the cursor goes back to the centre. Locked on (K
// held): the camera stands behind the player's back and its gaze slides
// toward the boss; letting go of K hands that heading to the free camera.
#include "fighters/camera.h"

#include <cmath>

#include "common/frame_input.h"   // the release of K
#include "common/scene_globals.h"    // debugMode: the cursor is left free in the debug view
#include "fighters/player.h"
#include "kit.h"

const float cameraSensitivity = 0.02f;
const float cameraDistance = 30.0f;
const int shakeLength = 30;

namespace {

const float Pi = 3.1415927f;

// The screen centre the cursor is measured from and put back to.
const int centreX = 640;
const int centreY = 360;

const float minPitch = -40.0f;
const float maxPitch = 10.0f;
const float targetHeight = 15.0f;   // the point looked at, above the player's feet

// The locked camera's gaze covers a hundredth of the way to the boss each
// frame and snaps onto it once the step falls below this.
const float lockSlideDivisor = 100.0f;
const float lockSnapStep = 0.01f;
const float lockDistance = 35.0f;   // behind the player's back
const float lockHeight = 20.0f;

float Radians(float degrees) { return degrees * Pi / 180.0f; }

void FollowLockTarget(const Vec3& p) {
    const Vec3& b = cameraLockTarget->position;
    Vec3 step((b.x - cameraTarget.x) / lockSlideDivisor, 0.0f, (b.z - cameraTarget.z) / lockSlideDivisor);
    cameraTarget.x += step.x;
    cameraTarget.z += step.z;
    if (step.Length() < lockSnapStep) cameraTarget = Vec3(b.x, targetHeight, b.z);
    float behind = cameraFollow->rotation.y + Pi;
    cameraPosition = Vec3(p.x - lockDistance * std::sin(behind), p.y + lockHeight, p.z - lockDistance * std::cos(behind));
}

void TurnByMouse() {
    int x = centreX, y = centreY;
    ReadMousePosition(&x, &y);
    cameraYaw += float(centreX - x) * cameraSensitivity;
    cameraPitch += float(centreY - y) * cameraSensitivity;
    if (cameraYaw <= -180.0f) cameraYaw += 360.0f;
    if (cameraYaw >= 180.0f) cameraYaw -= 360.0f;
    if (cameraPitch >= maxPitch)
        cameraPitch = maxPitch;
    else if (cameraPitch <= minPitch)
        cameraPitch = minPitch;
    MoveMouseCursor(centreX, centreY);
}

}  // namespace

void ResetCamera() {
    if (!cameraFollow) return;
    const Vec3& p = cameraFollow->position;
    cameraYaw = 0.0f;
    cameraPitch = 0.0f;
    cameraPosition = p + Vec3(0.0f, 20.0f, -25.0f);
    cameraTarget = Vec3(p.x, targetHeight, p.z + 50.0f);
    entryGoalPosition = cameraPosition;
    entryGoalTarget = Vec3(p.x, targetHeight, p.z);
}

void UpdateCamera() {
    if (!cameraFollow) return;
    const Vec3 p = cameraFollow->position;
    // The flag comes from the player's update of the frame before.
    const bool locked = cameraFollow->lockedOn;
    if (locked && cameraLockTarget) FollowLockTarget(p);

    if (IsKeyReleased(KEY_K)) {
        cameraYaw = -std::atan2(cameraTarget.x - cameraPosition.x, cameraTarget.z - cameraPosition.z) * 180.0f / Pi;
        cameraPitch = 0.0f;
    }
    if (locked) return;

    if (!debugMode) TurnByMouse();

    float yaw = Radians(cameraYaw), pitch = Radians(cameraPitch);
    cameraTarget = p + Vec3(0.0f, targetHeight, 0.0f);
    cameraPosition = Vec3(p.x + cameraDistance * std::sin(yaw) * std::cos(pitch),
                          p.y + targetHeight + cameraDistance * std::sin(pitch),
                          p.z - cameraDistance * std::cos(yaw) * std::cos(pitch));
}
