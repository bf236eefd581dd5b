// camera.cpp - the third-person camera.
// No behaviour yet: placement and mouse look arrive with the camera's own work.
#include "fighters/camera.h"

const float cameraSensitivity = 0.02f;
const float cameraDistance = 30.0f;
const int shakeLength = 30;

void ResetCamera() {}

void UpdateCamera() {}
