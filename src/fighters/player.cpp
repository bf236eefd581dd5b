// player.cpp - the player fighter: loading, resets, update, combo and health bar.
//
// Every update reads the frame input, advances the animation, keeps the
// player inside the arena, chains the combo, starts rolls and attacks, turns
// toward the boss while K is held, then runs the current state's logic.
// Animation speeds are scaled by the time scale (hit-stop); movement never is.
#include "fighters/player.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/frame_input.h"   // the frame's key and button snapshot
#include "kit.h"

namespace {

const float Pi = 3.1415927f;

const Vec3 startPosition(0.0f, 0.0f, -80.0f);
const Vec3 startRotation(0.0f, Pi, 0.0f);   // facing +Z, toward the boss
const float bodyRadiusOnLoad = 7.0f;
const float swordRadiusOnLoad = 3.0f;
const float walkingRunSpeed = 1.0f;   // the run speed a run starts from

// Animation speeds the states write, in animation time per update.
const float idleSpeed = 0.3f;
const float runAnimationSpeed = 0.3f;
const float attack1Speed = 0.6f;
const float attack2Speed = 0.5f;
const float fastSwingSpeed = 0.9f;
const float recoverSpeed = 0.5f;
const float rollSpeed = 1.0f;
const float rollRecoverSpeed = 0.5f;
const float blowOffSpeed = 0.5f;   // GettingUp keeps it

// Running speeds up by this per update until it reaches the cap.
const float runAcceleration = 0.015f;
const float runSpeedCap = 1.8f;

// Attack_Trun and Attack3 swing fast up to the blow, then recover slowly.
const float fastSwingUntil = 56.5f;
// A roll moves for its first 20 time units and cannot be hit strictly inside (5, 30).
const float rollMovesUntil = 20.0f;
const float rollStep = 0.8f;
const float rollInvincibleFrom = 5.0f;
const float rollInvincibleUntil = 30.0f;
// A blow-off pushes the player back for its first 22 time units.
const float blowOffPushUntil = 22.0f;
const float blowOffPush = 1.0f;

const char* const animationFolder = "data/model/Player/Animation/";
// In state order: the state number is the animation's index.
const char* const animationFiles[PlayerState::Count] = {
    "Player_Idle.mv1",   "Player_Attack1.mv1",   "Player_Attack2.mv1", "Player_Attack_Trun.mv1", "Player_Attack3.mv1",
    "Player_Walk.mv1",   "Player_Run.mv1",       "Player_Roll.mv1",    "Player_GettingUp.mv1",   "Player_React.mv1",
    "Player_Repell.mv1", "Player_BlowOff.mv1",   "Player_Death.mv1",
};

const char* const slashEffectPath = "data/effect/player/Slash.efkefc";
const float slashEffectScale = 10.0f;
const char* const bloodEffectPath = "data/effect/player/Blood2.efkefc";
const float bloodEffectScale = 0.5f;
const float bloodHeight = 10.0f;   // above the player's feet
const float slashHeight = 15.0f;   // above the ground at the boss

// One row per combo step at the moment an attack starts.
struct ComboRow {
    float attackStart, attackEnd;   // the strike can land strictly inside
    float chainStart, chainEnd;     // a click strictly inside starts the next attack; -1 for none
    float attackPower;
};
const ComboRow comboTable[] = {
    {5.5f, 12.0f, 10.0f, 23.0f, 5.0f},    // Attack1
    {6.0f, 10.5f, 19.0f, 28.0f, 3.0f},    // Attack2
    {22.0f, 30.0f, 27.0f, 44.0f, 7.0f},   // Attack_Trun
    {43.0f, 57.5f, -1.0f, -1.0f, 10.0f},  // Attack3
};
const int comboRows = int(sizeof(comboTable) / sizeof(comboTable[0]));

// The health bar at the top left: a white frame round a green fill.
const int barFrameLeft = 4, barFrameTop = 2, barFrameRight = 306, barFrameBottom = 31;
const int barFillLeft = 5, barFillTop = 3, barFillBottom = 30;

float Radians(float degrees) { return degrees * Pi / 180.0f; }

bool AnyMovementKeyHeld() {
    return IsKeyDown(KEY_W) || IsKeyDown(KEY_A) || IsKeyDown(KEY_S) || IsKeyDown(KEY_D);
}

}  // namespace

// ---- Loading and resets --------------------------------------------------------

void Player::Load(std::string path, float radius) {
    state = PlayerState::Idle;
    position = startPosition;
    rotation = startRotation;
    scale = Vec3(0.1f, 0.1f, 0.1f);
    healthBar = PlayerHealthBarFull;
    dead = false;
    invincible = false;
    lockedOn = false;
    comboStep = 0;
    swordRadius = swordRadiusOnLoad;
    attackWindowStart = 0.0f;
    attackWindowEnd = 0.0f;
    bodyRadius = bodyRadiusOnLoad;
    arenaRadius = radius;
    hitRegistered = false;
    attacking = false;
    rolling = false;

    for (const char* file : animationFiles) animations.LoadAnimation(std::string(animationFolder) + file);
    model.model = LoadModelFile(path.c_str());
    model.LoadShaders();
    animations.model = model.model;
    animations.EmptySlots();
    ChangeState(PlayerState::Idle);
    animationSpeed = idleSpeed;

    slashEffect = LoadEffect(slashEffectPath, slashEffectScale);
    bloodEffect = LoadEffect(bloodEffectPath, bloodEffectScale);
    runSpeed = walkingRunSpeed;
}

// Both resets also end a blow-off or get-up left over from the last duel: a
// duel lost to a lethal strike ends in BlowOff, and the next one would start
// with a player that can neither roll nor attack.
void ResetPlayer() {
    player.bodyRadius = bodyRadiusOnLoad;
    player.position = startPosition;
    player.rotation = startRotation;
    player.healthBar = PlayerHealthBarFull;
    player.dead = false;
    player.invincible = false;
    player.lockedOn = false;
    player.blownOff = false;
    player.gettingUp = false;
    player.comboStep = 0;
    player.attackWindowStart = 0.0f;
    player.attackWindowEnd = 0.0f;
    player.hitRegistered = false;
    player.attacking = false;
    player.rolling = false;
    player.animations.EmptySlots();
    player.ChangeState(PlayerState::Idle);
    player.animationSpeed = idleSpeed;
    player.runSpeed = walkingRunSpeed;
}

void ResetPlayerForTest(Player& target) {
    target.position = startPosition;
    target.rotation = startRotation;
    target.dead = false;
    target.invincible = false;
    target.blownOff = false;
    target.gettingUp = false;
    target.animations.EmptySlots();
    target.ChangeState(PlayerState::Idle);
    target.animationSpeed = idleSpeed;
}

// ---- Update --------------------------------------------------------------------

void Player::Update(float timeScale) {
    TakeDebugDamage();
    moving = false;
    runInput = Vec3(0.0f, 0.0f, 0.0f);

    // The speed the state logic wrote last update drives this update's advance.
    animationSpeed *= timeScale;
    animations.Update(animationSpeed, loop);

    if (position.Length() > arenaRadius) {
        position.Normalize();
        position = position * arenaRadius;
    }

    float time = animations.current.time;
    bool clicked = IsMouseLeftClicked();
    if (clicked && comboStep >= 1 && comboStep <= 3 && chainWindowStart < time && time < chainWindowEnd)
        StartComboAttack(comboStep + 1);

    if (IsFree()) {
        if (IsKeyPressed(KEY_SPACE)) {
            rolling = true;
            ChangeState(PlayerState::Roll);
        }
        // A roll started this frame takes the frame's click: an attack on top
        // would leave the player rolling inside an attack, unable to act again.
        else if (clicked) {
            StartComboAttack(PlayerState::Attack1);
        }
    }

    if (IsKeyDown(KEY_K) && target) {
        rotation.y = std::atan2(position.x - target->position.x, position.z - target->position.z);
        lockedOn = true;
    } else {
        lockedOn = false;
    }

    UpdateState();
}

void Player::TakeDebugDamage() {
    if (!IsKeyPressed(KEY_Y) || !target) return;
    // Before the boss has ever attacked its power is -1: that would heal.
    int damage = WholePoints(target->attackPower);
    if (damage <= 0) return;
    healthBar = AddPoints(healthBar, -damage);
    if (healthBar <= PlayerHealthBarEmpty) {
        dead = true;
        ChangeState(PlayerState::Death);
    }
}

bool Player::IsFree() { return !dead && !rolling && !IsAttacking() && !blownOff && !gettingUp; }

void Player::UpdateState() {
    switch (state) {
    case PlayerState::Idle: UpdateIdle(); break;
    case PlayerState::Attack1:
    case PlayerState::Attack2:
    case PlayerState::Attack_Trun:
    case PlayerState::Attack3: UpdateAttack(); break;
    case PlayerState::Run: UpdateRun(); break;
    case PlayerState::Roll: UpdateRoll(); break;
    case PlayerState::GettingUp: UpdateGettingUp(); break;
    case PlayerState::BlowOff: UpdateBlowOff(); break;
    default: break;   // Death plays on at the speed of the state it replaced
    }
}

void Player::UpdateIdle() {
    if (AnyMovementKeyHeld()) ChangeState(PlayerState::Run);
    animationSpeed = idleSpeed;
    loop = true;
}

void Player::UpdateAttack() {
    float time = animations.current.time;
    switch (state) {
    case PlayerState::Attack1: animationSpeed = attack1Speed; break;
    case PlayerState::Attack2: animationSpeed = attack2Speed; break;
    default: animationSpeed = time < fastSwingUntil ? fastSwingSpeed : recoverSpeed; break;
    }
    loop = false;
    if (time < animations.current.total) return;
    attacking = false;
    attackWindowStart = -1.0f;
    attackWindowEnd = -1.0f;
    if (!dead) {
        comboStep = 0;
        ChangeState(PlayerState::Idle);
    }
}

void Player::UpdateRun() {
    animationSpeed = runAnimationSpeed;
    loop = true;

    // Later keys win: W with S runs back, A with D runs right; two keys of a
    // corner face diagonally. This facing replaces the lock-on's.
    const bool w = IsKeyDown(KEY_W), a = IsKeyDown(KEY_A), s = IsKeyDown(KEY_S), d = IsKeyDown(KEY_D);
    float facing = 0.0f;
    bool faced = false;
    auto face = [&](float degrees) {
        facing = degrees - cameraYaw;
        faced = true;
    };
    if (w) {
        runInput.z = walkStep;
        face(180.0f);
    }
    if (a) {
        runInput.x = -walkStep;
        face(90.0f);
    }
    if (s) {
        runInput.z = -walkStep;
        face(0.0f);
    }
    if (d) {
        runInput.x = walkStep;
        face(-90.0f);
    }
    if (w && d) face(-135.0f);
    if (w && a) face(135.0f);
    if (s && d) face(-45.0f);
    if (s && a) face(45.0f);
    moving = faced;
    if (faced) rotation.y = Radians(facing);

    if (moving) {
        if (runSpeed < runSpeedCap) runSpeed += runAcceleration;
        float yaw = Radians(cameraYaw);
        Vec3 step(runInput.x * std::cos(yaw) - runInput.z * std::sin(yaw), 0.0f,
                  runInput.z * std::cos(yaw) + runInput.x * std::sin(yaw));
        float length = step.Length();
        if (length > 0.0f) step = step / length;
        position += step * runSpeed;
    }

    if (IsKeyReleased(KEY_LSHIFT)) ChangeState(PlayerState::Idle);
    if (!w && !a && !s && !d) {
        runSpeed = walkingRunSpeed;
        ChangeState(PlayerState::Idle);
    }
}

void Player::UpdateRoll() {
    float time = animations.current.time;
    loop = false;
    if (time < rollMovesUntil) {
        position.x -= std::sin(rotation.y) * rollStep;
        position.z -= std::cos(rotation.y) * rollStep;
        animationSpeed = rollSpeed;
    } else {
        animationSpeed = rollRecoverSpeed;
    }
    invincible = rollInvincibleFrom < time && time < rollInvincibleUntil;
    if (time < animations.current.total) return;
    rolling = false;
    invincible = false;
    if (!dead) {
        comboStep = 0;
        ChangeState(PlayerState::Idle);
    }
}

void Player::UpdateGettingUp() {
    if (animations.current.time < animations.current.total) return;
    gettingUp = false;
    if (!dead) {
        comboStep = 0;
        ChangeState(PlayerState::Idle);
    }
}

void Player::UpdateBlowOff() {
    float time = animations.current.time;
    animationSpeed = blowOffSpeed;
    loop = false;
    if (time < blowOffPushUntil) {
        position.x += std::sin(rotation.y) * blowOffPush;
        position.z += std::cos(rotation.y) * blowOffPush;
    }
    if (time < animations.current.total) return;
    blownOff = false;
    gettingUp = true;
    ChangeState(PlayerState::GettingUp);
}

// ---- Combo, health bar and strike effects --------------------------------------

void Player::StartComboAttack(int animation) {
    hitRegistered = false;
    attacking = true;
    // A combo broken off by a blow-off can leave the step at 4: the last row.
    const ComboRow& row = comboTable[std::clamp(comboStep, 0, comboRows - 1)];
    attackWindowStart = row.attackStart;
    attackWindowEnd = row.attackEnd;
    chainWindowStart = row.chainStart;
    chainWindowEnd = row.chainEnd;
    attackPower = row.attackPower;
    if (comboStep < maxCombo) comboStep += 1;
    ChangeState(animation);
}

void Player::DrawUI() {
    DrawOutlineBox(barFrameLeft, barFrameTop, barFrameRight, barFrameBottom, PackColor(255, 255, 255));
    DrawRectangle(barFillLeft, barFillTop, healthBar, barFillBottom, PackColor(0, 255, 0), TRUE);
}

void PlayStrikeEffect() {
    EffectInstanceHandle instance = -1;
    if (player.blownOff) {
        instance = PlayEffect(player.bloodEffect);
        SetEffectPosition(instance, player.position.x, player.position.y + bloodHeight, player.position.z);
    } else if (player.attacking && player.target) {
        instance = PlayEffect(player.slashEffect);
        SetEffectPosition(instance, player.target->position.x, slashHeight, player.target->position.z);
    }
}
