// boss.h - the boss: its data beyond the fighter base, loading, the edit-mode
// reset, the health bar, its state machine and its senses. Its state number is
// also the index of its animation (19 animations); its tuning values come from
// the two tables at BossStatusPath and BossCollPath.
#pragma once

#include <string>

#include "data/boss_tables.h"
#include "effects.h"
#include "fighters/character_base.h"

// The boss's health bar: its right edge in screen pixels, full at the right,
// empty where the bar's box begins.
inline constexpr int BossHealthBarFull = 1180;
inline constexpr int BossHealthBarEmpty = 100;

// The boss's states, in the order their animations are loaded. Run, Jump and
// Guard are loaded but never entered.
namespace BossState {
enum : int {
    EntryJump = 0,
    Roaring = 1,
    Idle = 2,
    Walking = 3,
    Run = 4,
    LightAttackIdle = 5,
    LightAttack = 6,
    HeavyAttackIdle = 7,
    HeavyAttack = 8,
    ComboAttack = 9,
    TurnAttack = 10,
    Jump = 11,
    Guard = 12,
    BlowOff = 13,
    GettingUp = 14,
    React = 15,
    Down = 16,
    DownGettingUp = 17,
    Death = 18,
    Count = 19,
};
}

class Boss : public CharacterBase {
public:
    float viewConeAngle = 35.0f;     // full opening of the view cone, degrees
    float hpReference = 100.0f;      // the attack choice measures the HP against this, not the table's HP
    int damageToReact = 30;          // accumulated damage at which a strike makes the boss react
    int reactsToGoDown = 2;          // reactions after which the boss goes down
    int downFrames = 180;            // updates spent down once the down animation passed time 42
    std::string statusPath = BossStatusPath;   // read by ResetForTest
    std::string collisionPath = BossCollPath;
    BossStatus status;
    BossColl collision;
    int damageAccumulator = -1;      // damage summed towards the next reaction; 0 from Load
    int reactCount = -1;             // reactions counted towards going down; 0 from Load
    bool shakeRequest = false;       // set during the entry jump; starts the camera shake
    bool down = false;               // down, getting up or in the turn attack that follows
    bool react = false;
    bool lightAttack = false;        // a light attack is chosen or under way
    bool heavyAttack = false;
    bool comboAttack = false;
    bool blownOff = false;           // blown off or getting up from it
    bool dead = false;               // the death animation ran far enough to end the duel
    bool turnDirection = false;      // while it cannot see its target: false turns by -, true by +
    int downCounter = 0;
    EffectHandle waveEffect = -1;
    EffectHandle dangerEffect = -1;
    EffectHandle roarEffect = -1;
    EffectInstanceHandle effectInstance = -1;   // the last roar or danger effect started
    bool effectStarted = false;      // the roar or the danger effect has been started
    int hitFlashTimer = 0;           // updates of hit flash left

    bool IsAttacking() override;
    float GetCollisionRadius() override;
    void Load(std::string path) override;
    void Update(float timeScale) override;
    void DrawUI() override;

    // Back to the edit mode's test start: idle at (0, 0, 80), both tables read again.
    void ResetForTest();
    // The common way back to walking.
    void ResumeWalking();
    // The player stands inside the view cone.
    bool CanSeeTarget();
    // Starts a light, heavy or combo attack by a random roll weighted by the HP left.
    void ChooseAttack();

    // The attacks themselves, with their powers and windows; the state machine
    // starts them after a wind-up or a down, the edit mode's buttons at once.
    void StartLightStrike();
    void StartHeavyStrike();
    // Plays the danger effect at the boss as a warning.
    void StartComboAttack();
    void StartTurnAttack();
};

// The one boss, built before the entry point runs (see global_objects.cpp).
extern Boss boss;

// The boss back at the start of a duel (each return to the title): high above
// the arena, ready to jump in, with full health and the status table read again.
void ResetBossForDuel(Boss& target);
