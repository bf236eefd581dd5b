// boss_senses.cpp - what the boss sees and which attack it chooses.
// No behaviour yet: the view cone and the attack roll arrive with their own work.
#include "fighters/boss.h"

bool Boss::CanSeeTarget() { return false; }

void Boss::ChooseAttack() {}
