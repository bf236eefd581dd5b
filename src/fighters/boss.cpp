// boss.cpp - the boss's loading, edit-mode reset, health bar and overrides.
// No behaviour yet for loading, the reset and the health bar; the two
// overrides that only read fields are in place.
#include "fighters/boss.h"

bool Boss::IsAttacking() { return lightAttack || heavyAttack || comboAttack; }

float Boss::GetCollisionRadius() { return status.CollSize; }

void Boss::Load(std::string) {}

void Boss::DrawUI() {}

void Boss::ResetForTest() {}
