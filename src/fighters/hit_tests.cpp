// hit_tests.cpp - the attack capsules and their tests.
// No behaviour yet: every test reports no contact until the hit tests' own work.
#include "fighters/hit_tests.h"

bool SwordHitsBoss() { return false; }

bool FistHitsPlayer() { return false; }

bool ClawHitsPlayer() { return false; }

bool ComboHitsPlayer(Boss&, Player&, bool) { return false; }
