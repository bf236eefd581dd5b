// camera.h - the third-person camera that follows the player, and the values
// of the boss entry's cut-in (its goal and its shake), which the scene flow
// drives. Angles are degrees; they become radians only where a sine or cosine
// is taken.
#pragma once

#include "common/game_types.h"

class CharacterBase;
class Player;

extern const float cameraSensitivity;   // 0.02 degrees of yaw or pitch per pixel of cursor offset
extern const float cameraDistance;      // 30: the free camera's distance from its target

// Set by ResetCamera (start-up, return to the title), moved by UpdateCamera
// (training, battle) and by the boss entry's cut-in.
extern float cameraYaw;         // kept within [-180, 180)
extern float cameraPitch;       // kept within [-40, 10]
extern Vec3 cameraPosition;
extern Vec3 cameraTarget;

// The boss entry's cut-in: the goal is set by ResetCamera; the shake and the
// done flag are cleared when the training ends at the warp gate.
extern int shakeFrames;         // shake frames left
extern const int shakeLength;   // 30 frames
extern bool shaking;            // the shake has been started in this entry
extern Vec3 entryGoalPosition;
extern Vec3 entryGoalTarget;
extern bool entryCameraDone;    // the cut-in camera has snapped to its goal

// Set once at start-up.
extern Player* cameraFollow;            // the followed fighter: the player
extern CharacterBase* cameraLockTarget; // the lock-on target: the boss

// Puts the camera behind the player's start and stores the cut-in's goal.
void ResetCamera();
// One frame of the free or the locked camera.
void UpdateCamera();
