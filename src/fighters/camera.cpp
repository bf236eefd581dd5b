// camera.cpp - the third-person camera.
// No behaviour yet: placement and mouse look arrive with the camera's own work.
#include "fighters/camera.h"

const float cameraSensitivity = 0.02f;
const float cameraDistance = 30.0f;
float cameraYaw = 0.0f;
float cameraPitch = 0.0f;
Vec3 cameraPosition;
Vec3 cameraTarget;
int shakeFrames = 0;
const int shakeLength = 30;
bool shaking = false;
Vec3 entryGoalPosition;
Vec3 entryGoalTarget;
bool entryCameraDone = false;
Player* cameraFollow = nullptr;
CharacterBase* cameraLockTarget = nullptr;

void ResetCamera() {}

void UpdateCamera() {}
