// combat.cpp - the strike rules.
// No behaviour yet: damage and reactions arrive with the combat rules' own work.
#include "fighters/combat.h"

void ApplyPlayerHit() {}

void ApplyBossHit() {}
