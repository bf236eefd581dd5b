// boss_senses.cpp - what the boss sees, and which attack it chooses when the
// player is near.
#include <cmath>
#include <numbers>

#include "fighters/boss.h"
#include "kit.h"

namespace {

enum class Attack { Light, Heavy, Combo };

// The odds shift toward the heavier attacks as the boss loses HP. Rows are
// tried top down; a row applies when the HP is strictly above its share of
// the boss's HP reference. A roll of 0-9 up to lightUpTo is a light attack,
// up to heavyUpTo a heavy one, anything above the combo.
struct AttackOdds {
    float hpShare;
    int lightUpTo;
    int heavyUpTo;
};

constexpr AttackOdds AttackOddsByHp[] = {
    {0.7f, 5, 9},   // healthy: 6 in 10 light, 4 heavy, never the combo
    {0.4f, 3, 7},   // wounded: 4 light, 4 heavy, 2 combo
    {0.0f, 1, 5},   // 40 or less (any HP, 0 included): 2 light, 4 heavy, 4 combo
};
constexpr int RollMax = 9;

Attack PickAttack(float hp, float hpReference, int roll) {
    const AttackOdds* row = &AttackOddsByHp[0];
    while (row->hpShare > 0.0f && !(hp > row->hpShare * hpReference)) ++row;
    if (roll <= row->lightUpTo) return Attack::Light;
    if (roll <= row->heavyUpTo) return Attack::Heavy;
    return Attack::Combo;
}

}  // namespace

// The cone is measured in three dimensions: a player far above or below the
// boss is out of sight even straight ahead, and one standing on the boss's
// own position is never seen. The bound is compared in single precision, and
// a player exactly on the cone's edge is seen.
bool Boss::CanSeeTarget() {
    if (!target) return false;
    Vec3 toTarget = target->position - position;
    toTarget.Normalize();
    float facingX = -std::sin(rotation.y);
    float facingZ = -std::cos(rotation.y);
    float alignment = facingX * toTarget.x + facingZ * toTarget.z;
    float halfAngle = viewConeAngle * std::numbers::pi_v<float> / 180.0f * 0.5f;
    return alignment >= std::cos(halfAngle);
}

// A boss already attacking, reacting, blown off, down or dying chooses
// nothing. The dying boss is held out too, not only the dead one: a choice
// during its fall would take it out of Death with its bar at the minimum, and
// the duel could never be won.
void Boss::ChooseAttack() {
    if (IsAttacking() || react || blownOff || down || dead || state == BossState::Death) return;
    hitRegistered = false;   // the coming attack may strike once
    switch (PickAttack(hp, hpReference, RandomUpTo(RollMax))) {
    case Attack::Light:
        lightAttack = true;
        ChangeState(BossState::LightAttackIdle);
        break;
    case Attack::Heavy:
        heavyAttack = true;
        ChangeState(BossState::HeavyAttackIdle);
        break;
    case Attack::Combo: StartComboAttack(); break;
    }
}
