// boss_state_machine.cpp - the boss's per-frame behaviour: idling, walking
// toward the player or circling to find it, winding up and striking, and the
// reaction, blow-off, down and death that the player's sword starts.
//
// Each state writes its animation speed before it tests its animation, so a
// speed takes effect on the next update. The time scale reaches the animation
// only in the light strike: every other state overwrites the scaled speed
// with its own, so during hit-stop only that strike stands still.
//
// Root motion: the animations move the skeleton away from the model's
// position, and the position follows the skeleton only at two moments: in
// Idle it moves to the midpoint of the toes, at the end of a down to the
// ground under the hips. Walking moves the position itself.
#include <algorithm>
#include <cmath>
#include <string>

#include "fighters/boss.h"
#include "kit.h"

namespace {

constexpr const char* LeftToe = "mixamorig:LeftToeBase";
constexpr const char* RightToe = "mixamorig:RightToeBase";
constexpr const char* Hips = "mixamorig:Hips";

// Without sight of the player the walking boss turns this much per update,
// so it walks a circle of radius MoveSpeed / 0.03 until it sees the player.
constexpr float SearchTurn = 0.03f;

// Animation speeds, in time units per update.
constexpr float WalkingSpeed = 0.2f;
constexpr float WindUpSpeed = 0.6f;
constexpr float LightStrikeSpeed = 0.25f;   // scaled by the time scale: hit-stop freezes it
constexpr float TurnAttackSpeed = 0.4f;
constexpr float BlowOffSpeed = 0.35f;
constexpr float GettingUpSpeed = 0.6f;
constexpr float ReactSpeed = 0.2f;
constexpr float DownSpeed = 0.3f;
constexpr float DownGettingUpSpeed = 0.4f;
constexpr float DeathSpeed = 0.3f;

// The heavy strike and the combo slow down outside their striking windows
// (swing and recovery) and speed up inside; a time on a band's edge belongs
// to the later band.
constexpr float HeavySlowSpeed = 0.25f;
constexpr float HeavyStrikeSpeed = 0.55f;
constexpr float ComboWindUpSpeed = 0.25f;
constexpr float ComboStrikeSpeed = 0.45f;
constexpr float ComboRecoverySpeed = 0.3f;

// Attack windows: animation times strictly inside which a strike counts.
constexpr float LightWindowStart = 2.0f, LightWindowEnd = 10.5f;
constexpr float HeavyWindowStart = 25.0f, HeavyWindowEnd = 38.0f;
constexpr float ComboWindowStart = 50.0f, ComboWindowEnd = 98.0f;
constexpr float TurnWindowStart = 20.0f, TurnWindowEnd = 40.0f;
constexpr float NoWindow = -1.0f;
constexpr float TurnAttackPower = 10.0f;

// The down animation lies still from this time on; the boss stays down for
// downFrames updates counted from there.
constexpr float DownLyingTime = 42.0f;
// The get-up after a down is far enough along to swing round from here.
constexpr float DownGetUpTurnTime = 100.0f;
// The death animation has fallen far enough to end the duel.
constexpr float DeathFallenTime = 60.0f;

bool AnimationEnded(const Boss& b) { return !(b.animations.current.time < b.animations.current.total); }

float CurrentTime(const Boss& b) { return b.animations.current.time; }

void CloseAttackWindow(Boss& b) {
    b.attackWindowStart = NoWindow;
    b.attackWindowEnd = NoWindow;
}

// The skeleton's points read every update. A model without one of these
// frames leaves the position where it is instead of at the origin.
struct SkeletonPoints {
    bool hasToes = false;
    bool hasHips = false;
    Vec3 toeMidpoint;
    Vec3 hips;
};

SkeletonPoints ReadSkeleton(Boss& b) {
    SkeletonPoints p;
    p.toeMidpoint = b.animations.GetFramesMidpoint(LeftToe, RightToe);
    p.hips = b.animations.GetFramePosition(Hips);
    ModelHandle m = b.animations.model;
    p.hasToes = FindModelFrame(m, LeftToe) >= 0 && FindModelFrame(m, RightToe) >= 0;
    p.hasHips = FindModelFrame(m, Hips) >= 0;
    return p;
}

// ---- States ------------------------------------------------------------------

// Idle lasts one update in the battle: the boss steps onto its feet and walks.
void UpdateIdle(Boss& b, const SkeletonPoints& p) {
    if (p.hasToes) b.position = p.toeMidpoint;
    b.ResumeWalking();
}

void UpdateWalking(Boss& b) {
    b.animationSpeed = WalkingSpeed;
    float facing = b.rotation.y;
    b.position.x -= std::sin(facing) * b.status.MoveSpeed;
    b.position.z -= std::cos(facing) * b.status.MoveSpeed;
    if (b.CanSeeTarget())
        b.rotation.y = std::atan2(b.position.x - b.target->position.x, b.position.z - b.target->position.z);
    else
        b.rotation.y += b.turnDirection ? SearchTurn : -SearchTurn;
    b.loop = true;
}

void UpdateLightWindUp(Boss& b) {
    b.animationSpeed = WindUpSpeed;
    if (AnimationEnded(b)) b.StartLightStrike();
}

void UpdateLightStrike(Boss& b, float timeScale) {
    b.animationSpeed = timeScale * LightStrikeSpeed;
    if (!AnimationEnded(b)) return;
    b.lightAttack = false;
    CloseAttackWindow(b);
    b.ResumeWalking();
}

void UpdateHeavyWindUp(Boss& b) {
    b.animationSpeed = WindUpSpeed;
    if (AnimationEnded(b)) b.StartHeavyStrike();
}

void UpdateHeavyStrike(Boss& b) {
    float t = CurrentTime(b);
    b.animationSpeed = (t >= HeavyWindowStart && t < HeavyWindowEnd) ? HeavyStrikeSpeed : HeavySlowSpeed;
    if (!AnimationEnded(b)) return;
    b.heavyAttack = false;
    CloseAttackWindow(b);
    b.ResumeWalking();
}

// The combo ends in Idle, which steps the boss onto its feet before it walks.
void UpdateCombo(Boss& b) {
    float t = CurrentTime(b);
    if (t < ComboWindowStart)
        b.animationSpeed = ComboWindUpSpeed;
    else if (t < ComboWindowEnd)
        b.animationSpeed = ComboStrikeSpeed;
    else
        b.animationSpeed = ComboRecoverySpeed;
    if (!AnimationEnded(b)) return;
    b.effectStarted = false;
    b.comboAttack = false;
    CloseAttackWindow(b);
    b.ChangeState(BossState::Idle);
}

void UpdateTurnAttack(Boss& b) {
    b.animationSpeed = TurnAttackSpeed;
    if (!AnimationEnded(b)) return;
    b.down = false;
    CloseAttackWindow(b);
    b.ResumeWalking();
}

void UpdateBlowOff(Boss& b) {
    b.animationSpeed = BlowOffSpeed;
    if (AnimationEnded(b)) b.ChangeState(BossState::GettingUp);
}

void UpdateGettingUp(Boss& b) {
    b.animationSpeed = GettingUpSpeed;
    if (!AnimationEnded(b)) return;
    b.blownOff = false;
    b.ChangeState(BossState::Idle);
}

void UpdateReact(Boss& b) {
    b.animationSpeed = ReactSpeed;
    if (!AnimationEnded(b)) return;
    b.react = false;
    b.ResumeWalking();
}

// The boss gets up where its hips lie, on the ground.
void UpdateDown(Boss& b, const SkeletonPoints& p) {
    b.animationSpeed = DownSpeed;
    b.loop = false;
    if (CurrentTime(b) > DownLyingTime) b.downCounter += 1;
    if (b.downCounter < b.downFrames) return;
    b.downCounter = 0;
    if (p.hasHips) b.position = Vec3(p.hips.x, 0.0f, p.hips.z);
    b.ChangeState(BossState::DownGettingUp);
}

// Only a boss put down by a strike swings round as it gets up; the down flag
// stays set through the turn attack.
void UpdateDownGettingUp(Boss& b) {
    b.animationSpeed = DownGettingUpSpeed;
    if (CurrentTime(b) > DownGetUpTurnTime && b.down) b.StartTurnAttack();
}

// The loop flag is cleared from the first update: a death animation shorter
// than the fall time would otherwise wrap for ever and the duel never end.
void UpdateDeath(Boss& b) {
    b.animationSpeed = DeathSpeed;
    b.loop = false;
    if (CurrentTime(b) > DeathFallenTime) b.dead = true;
}

}  // namespace

void Boss::Update(float timeScale) {
    hitFlashTimer = std::max(0, hitFlashTimer - 1);
    animations.Update(animationSpeed, loop);
    animationSpeed = timeScale * animationSpeed;
    SkeletonPoints skeleton = ReadSkeleton(*this);

    // The entry's jump and roar are driven by the scene flow; Run, Jump and
    // Guard are never entered.
    switch (state) {
    case BossState::Idle: UpdateIdle(*this, skeleton); break;
    case BossState::Walking: UpdateWalking(*this); break;
    case BossState::LightAttackIdle: UpdateLightWindUp(*this); break;
    case BossState::LightAttack: UpdateLightStrike(*this, timeScale); break;
    case BossState::HeavyAttackIdle: UpdateHeavyWindUp(*this); break;
    case BossState::HeavyAttack: UpdateHeavyStrike(*this); break;
    case BossState::ComboAttack: UpdateCombo(*this); break;
    case BossState::TurnAttack: UpdateTurnAttack(*this); break;
    case BossState::BlowOff: UpdateBlowOff(*this); break;
    case BossState::GettingUp: UpdateGettingUp(*this); break;
    case BossState::React: UpdateReact(*this); break;
    case BossState::Down: UpdateDown(*this, skeleton); break;
    case BossState::DownGettingUp: UpdateDownGettingUp(*this); break;
    case BossState::Death: UpdateDeath(*this); break;
    default: break;
    }
}

// Turns toward the side the player stands on now, the shorter way; a player
// straight ahead or behind counts as the increasing side. The sense is kept
// while the boss walks.
void Boss::ResumeWalking() {
    if (state == BossState::Walking) return;
    down = react = blownOff = false;
    lightAttack = heavyAttack = comboAttack = false;
    Vec3 toTarget = target ? target->position - position : Vec3(0.0f, 0.0f, 0.0f);
    float facingX = -std::sin(rotation.y);
    float facingZ = -std::cos(rotation.y);
    turnDirection = facingX * toTarget.z - facingZ * toTarget.x <= 0.0f;
    ChangeState(BossState::Walking);
}

void Boss::StartLightStrike() {
    attackPower = status.LightAttackPower;
    attackWindowStart = LightWindowStart;
    attackWindowEnd = LightWindowEnd;
    lightAttack = true;
    ChangeState(BossState::LightAttack);
}

void Boss::StartHeavyStrike() {
    attackPower = status.HeavyAttackPower;
    attackWindowStart = HeavyWindowStart;
    attackWindowEnd = HeavyWindowEnd;
    heavyAttack = true;
    ChangeState(BossState::HeavyAttack);
}

void Boss::StartComboAttack() {
    effectStarted = true;
    effectInstance = PlayEffect(dangerEffect);
    SetEffectPosition(effectInstance, position.x, position.y, position.z);
    attackPower = status.ComboAttackPower;
    comboAttack = true;
    attackWindowStart = ComboWindowStart;
    attackWindowEnd = ComboWindowEnd;
    ChangeState(BossState::ComboAttack);
}

void Boss::StartTurnAttack() {
    attackWindowStart = TurnWindowStart;
    attackWindowEnd = TurnWindowEnd;
    hitRegistered = false;
    attackPower = TurnAttackPower;
    ChangeState(BossState::TurnAttack);
}
