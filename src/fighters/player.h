// player.h - the player's sword fighter. Its state number is also the index
// of its animation (13 animations); its health is the right edge of the
// health bar at the top left of the screen, 305 when full, 5 when empty.
#pragma once

#include <string>

#include "effects.h"
#include "fighters/character_base.h"

// The player's health bar: its right edge in screen pixels, full at the
// right, empty at the left edge of the bar's fill.
inline constexpr int PlayerHealthBarFull = 305;
inline constexpr int PlayerHealthBarEmpty = 5;

// The player's states, in the order their animations are loaded. Walk, React
// and Repell are loaded but never entered; the later numbers count them.
namespace PlayerState {
enum : int {
    Idle = 0,
    Attack1 = 1,
    Attack2 = 2,
    Attack_Trun = 3,
    Attack3 = 4,
    Walk = 5,
    Run = 6,
    Roll = 7,
    GettingUp = 8,
    React = 9,
    Repell = 10,
    BlowOff = 11,
    Death = 12,
    Count = 13,
};
}

class Player : public CharacterBase {
public:
    float walkStep = 0.8f;            // each movement key's part of the run input, before normalising
    int maxCombo = 4;
    bool rolling = false;
    bool gettingUp = false;           // the get-up after a blow-off runs
    bool blownOff = false;            // the blow-off after a boss strike runs
    bool dead = false;                // the bar ran out; the battle ends on it
    bool invincible = false;          // boss strikes are ignored (part of a roll)
    bool lockedOn = false;            // K was held in this frame's update
    int comboStep = 0;                // attacks of the current combo started, 0 to 4
    float swordRadius = 0.0f;         // 3 after loading
    float chainWindowStart = 0.0f;    // animation times within which a click chains
    float chainWindowEnd = 0.0f;      // the next attack; -1 for none
    bool moving = false;              // a movement key set the run input this frame
    Vec3 runInput;                    // camera space: x to the camera's right, z away from it
    float cameraYaw = 0.0f;           // degrees; the scene copies cameraYaw here before each update
    float arenaRadius = 0.0f;         // the player stays within this distance of the origin
    float runSpeed = 0.0f;            // 1 after loading, rising to about 1.81 while running
    EffectHandle slashEffect = 0;
    EffectHandle bloodEffect = 0;

    using CharacterBase::Load;
    // Loads the model, shaders, animations and effects and puts the player at its start.
    void Load(std::string path, float arenaRadius);
    void Update(float timeScale) override;
    // Starts the combo attack whose animation (state) is given.
    void StartComboAttack(int animation);
    // The health bar.
    void DrawUI() override;

private:
    // The debug key Y: the boss's current attack power off the bar.
    void TakeDebugDamage();
    // Neither dead, rolling, attacking, blown off nor getting up: a roll or an attack may start.
    bool IsFree();
    // The current state's logic, after the animation has advanced.
    void UpdateState();
    void UpdateIdle();
    void UpdateAttack();
    void UpdateRun();
    void UpdateRoll();
    void UpdateGettingUp();
    void UpdateBlowOff();
};

// The one player, built before the entry point runs (see global_objects.cpp).
extern Player player;

// Back to the arena start with a full health bar (return to the title; the warp gate).
void ResetPlayer();
// Back to the start position for the edit mode's attack test.
void ResetPlayerForTest(Player& target);
// Plays the effect of a strike just registered: blood at a blown-off player, a slash at the boss.
void PlayStrikeEffect();
