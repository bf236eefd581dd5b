// edit_scene.cpp - the edit scene and the attack test.
// No behaviour yet: drawing and the test arrive with the edit scene's own work.
#include "editor/edit_scene.h"

void DrawEditScene() {}

void UpdateAttackTest() {}

void DrawAttackCapsules() {}
