// edit_scene.h - the edit mode's scene (grid, axes, fighters, the capsules
// being edited, the panel) and the attack test with its "AttackButton" window.
#pragma once

// Draws one edit-mode frame, the panel last.
void DrawEditScene();
// One frame of the attack test: the boss lives and attacks on demand.
void UpdateAttackTest();
// The fist and claw capsules of editColl on the boss's hands.
void DrawAttackCapsules();
