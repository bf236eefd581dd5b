// edit_camera.h - the edit mode's free camera: W, A, S and D fly it, dragging
// with the left button turns it about its own position.
#pragma once

#include "common/game_types.h"

struct MousePoint {
    int x = 0;
    int y = 0;
};

// Set to (-100, 50, -100) looking at (0, 0, 0) on each entry into the edit
// mode; moved only by UpdateEditCamera.
extern Vec3 editCameraPosition;
extern Vec3 editCameraTarget;
// The cursor of the previous UpdateEditCamera, in client pixels; never reset.
extern MousePoint lastMousePosition;

// One frame of the edit camera.
void UpdateEditCamera();
