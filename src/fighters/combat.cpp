// combat.cpp - the strike rules: a sword strike on the boss, a boss strike
// on the player.
//
// The boss's health is judged by its bar, not its HP: a strike takes the same
// share of the bar as of the HP, truncated to whole pixels, so the bar reaches
// its minimum (and the boss dies) with a little HP left.
#include "fighters/combat.h"

#include <algorithm>
#include <cmath>

#include "common/scene_globals.h"   // timeScale and hitStopCounter: the battle's hit-stop
#include "fighters/boss.h"
#include "fighters/player.h"

namespace {

// A blown-off boss shrugs off the sword until its animation passes this time,
// in BlowOff and in the get-up that follows it alike.
const float BlowOffGrace = 33.0f;
// Updates of red flashing after a sword strike.
const int HitFlashFrames = 60;
// Frames the fighters' animations stand still after a sword strike.
const float HitStopFrames = 10.0f;

void ClearBossAttacks() {
    boss.lightAttack = false;
    boss.heavyAttack = false;
    boss.comboAttack = false;
}

// The bar loses the share of its length that the power is of the HP. A boss
// with no HP to take a share of (0 or less, or no number, only possible from
// an edited table) falls to the minimum at once.
void DamageBoss(float power) {
    const float hp = boss.hp;
    if (!(hp > 0.0f) || !std::isfinite(hp)) {
        boss.healthBar = BossHealthBarEmpty;
        return;
    }
    const float ratio = power / hp;
    boss.hp = hp - power;
    boss.healthBar = AddPoints(boss.healthBar, -WholePoints(static_cast<float>(boss.healthBar) * ratio));
}

// Enough damage taken while fighting makes the boss react. Strikes on a boss
// already reacting, down or blown off do not count towards the next reaction.
void AccumulateDamage(float power) {
    if (boss.blownOff || boss.react || boss.down) return;
    boss.damageAccumulator = AddPoints(boss.damageAccumulator, WholePoints(power));
    if (boss.damageAccumulator < boss.damageToReact) return;
    boss.reactCount += 1;
    boss.damageAccumulator = 0;
    ClearBossAttacks();
    boss.react = true;
    boss.ChangeState(BossState::React);
}

// The second reaction since the last down puts the boss down in the same
// strike, replacing the reaction it just started.
void GoDownAfterReactions() {
    if (boss.reactCount < boss.reactsToGoDown) return;
    boss.reactCount = 0;
    boss.react = false;
    ClearBossAttacks();
    if (boss.blownOff || boss.down) return;
    boss.down = true;
    boss.ChangeState(BossState::Down);
}

// The dead flag itself comes later, from the Death state, and ends the battle.
void KillBossWhenBarRunsOut() {
    if (boss.healthBar > BossHealthBarEmpty || boss.dead) return;
    boss.healthBar = BossHealthBarEmpty;
    if (boss.IsAttacking()) {
        boss.attackWindowStart = -1.0f;
        boss.attackWindowEnd = -1.0f;
    }
    boss.hp = 0.0f;
    boss.ChangeState(BossState::Death);
}

void BlowOffBoss() {
    ClearBossAttacks();
    boss.blownOff = true;
    boss.damageAccumulator = 0;
    boss.ChangeState(BossState::BlowOff);
}

void CancelPlayerAttack() {
    if (!player.IsAttacking()) return;
    player.attacking = false;
    player.attackWindowStart = -1.0f;
    player.attackWindowEnd = -1.0f;
    player.comboStep = 0;
}

}  // namespace

void ApplyPlayerHit() {
    if (boss.blownOff && boss.animations.current.time < BlowOffGrace) return;
    boss.hitFlashTimer = HitFlashFrames;
    // A boss whose bar is at its minimum is dying: the strike still shows,
    // but takes nothing more.
    if (boss.healthBar > BossHealthBarEmpty) {
        const float power = player.attackPower;
        DamageBoss(power);
        AccumulateDamage(power);
        GoDownAfterReactions();
        KillBossWhenBarRunsOut();
    }
    player.hitRegistered = true;
    PlayStrikeEffect();
    hitStopCounter = HitStopFrames;
    timeScale = 0.0f;
    // The combo's last strike blows the boss off, unless it is down, already
    // blown off or dying.
    if (player.comboStep == player.maxCombo && !boss.blownOff && !boss.down && boss.healthBar > BossHealthBarEmpty)
        BlowOffBoss();
}

void ApplyBossHit() {
    if (player.invincible || player.gettingUp) return;
    if (player.target) {
        player.healthBar = AddPoints(player.healthBar, -WholePoints(player.target->attackPower));
        if (player.healthBar <= PlayerHealthBarEmpty) {
            player.dead = true;
            player.ChangeState(PlayerState::Death);
        }
    }
    CancelPlayerAttack();
    if (player.rolling) {
        player.rolling = false;
        player.invincible = false;
    }
    // Every strike blows the player off, the lethal one too: the dead flag
    // stays set and ends the battle on the next update.
    player.blownOff = true;
    player.ChangeState(PlayerState::BlowOff);
    PlayStrikeEffect();
    if (player.target) player.target->hitRegistered = true;
}
