// combat.h - what a registered strike does: damage, health bars, the
// fighters' combat flags and states, the strike effect, and the hit-stop that
// follows a sword strike.
#pragma once

// A strike of the player's sword on the boss.
void ApplyPlayerHit();
// A strike of the boss's fist, claw or combo on the player.
void ApplyBossHit();
