// hit_tests.h - capsule tests between an attacking limb or weapon and the
// victim's body. With the debug view on, each test also draws its capsules.
#pragma once

class Boss;
class Player;

// The player's sword against the boss's body.
bool SwordHitsBoss();
// The boss's right fist against the player's body, during a light attack.
bool FistHitsPlayer();
// The boss's left claw against the player's body, during a heavy attack or a down.
bool ClawHitsPlayer();
// Both of the boss's hands against the player's body, during the combo.
bool ComboHitsPlayer(Boss& attacker, Player& victim, bool debugView);
