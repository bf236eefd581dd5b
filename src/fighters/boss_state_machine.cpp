// boss_state_machine.cpp - the boss's per-frame behaviour.
// No behaviour yet: the state machine arrives with the boss's own work.
#include "fighters/boss.h"

void Boss::Update(float) {}

void Boss::ResumeWalking() {}
