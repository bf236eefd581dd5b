// player.cpp - the player fighter: loading, resets, update, combo and health bar.
// No behaviour yet: each operation arrives with the player's own work.
#include "fighters/player.h"

void Player::Load(std::string, float) {}

void Player::Update(float) {}

void Player::StartComboAttack(int) {}

void Player::DrawUI() {}

void ResetPlayer() {}

void ResetPlayerForTest(Player&) {}

void PlayStrikeEffect() {}
