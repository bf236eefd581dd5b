// combat.h - what a registered strike does: damage, health bars, the
// fighters' combat flags and states, the strike effect, and the hit-stop that
// follows a sword strike.
//
// The battle calls these only when a capsule test reports contact and the
// attacker's own gates hold (attacking, animation time strictly inside the
// attack window, no hit registered yet). Each sets the attacker's
// hit-registered flag, so an attack strikes at most once; a strike that is
// ignored (the boss's grace after a blow-off, the player's invincibility or
// get-up) leaves the flag clear, so the same attack can still land later in
// its window.
#pragma once

// A strike of the player's sword on the boss.
void ApplyPlayerHit();
// A strike of the boss's fist, claw or combo on the player.
void ApplyBossHit();
