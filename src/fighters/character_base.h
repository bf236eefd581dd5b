// character_base.h - what both fighters share: the model with its placement,
// the combat values the hit rules read, and the animation state machine whose
// state number is also the index of the state's animation.
//
// Animations are model files of their own, loaded once into a list; a change
// of state attaches the new animation and cross-fades from the one it replaces
// over 20 updates. Animation time advances by the animation speed once per
// update; attack windows are intervals of that time.
#pragma once

#include <string>
#include <vector>

#include "fighters/shaded_model.h"
#include "common/game_types.h"
#include "kit_types.h"

// One of an AnimationSet's two slots.
struct AnimationSlot {
    int attach = -1;      // the kit's attach index; -1 = nothing attached
    int animation = -1;   // index into the animation list; -1 = none
    float time = 0.0f;    // in the animation's time units
    float total = 0.0f;   // the attached animation's length
};

struct AnimationSet {
    int animationNumber = 0;                 // animation inside each animation file; always 0
    std::vector<ModelHandle> animationModels;  // one per state, in state order
    AnimationSlot current;                   // the current state's animation
    AnimationSlot previous;                  // the animation being faded out
    float blend = -1.0f;                     // 1 right after a state change, down by 0.05 per update to 0
    ModelHandle model = -1;                  // the fighter's model the animations attach to

    // Loads one animation file and appends its handle, whatever it is.
    void LoadAnimation(const std::string& path);
    // Advances the current animation and the cross-fade by one update.
    void Update(float speed, bool loop);
    // World position of the named frame (bone) of the model.
    Vec3 GetFramePosition(const std::string& frameName);
    // Halfway between the world origins of two named frames.
    Vec3 GetFramesMidpoint(const std::string& frameA, const std::string& frameB);
    // Detaches both slots' animations and empties the slots, so the next
    // state change fades nothing (loads and resets).
    void EmptySlots();
};

// A strike's power as whole points, truncated toward zero. Powers come from
// an editable table, so a value beyond any bar (or not a number) is held to
// a defined int instead of an undefined conversion.
int WholePoints(float power);
// A bar's right edge, or a count of damage, moved by whole points. Edited
// powers may repeat a strike of a billion points: the sum stops at the end
// of the int range instead of wrapping round to the other side.
int AddPoints(int value, int points);

// The abstract fighter. The fighters are global objects built before the
// entry point runs; there is deliberately no virtual destructor.
class CharacterBase {
public:
    ShadedModel model;
    int state = -1;                    // current state number = index of its animation
    Vec3 position;                     // world position
    Vec3 rotation;                     // Euler angles in radians; y is the facing
    Vec3 scale;
    CharacterBase* target = nullptr;   // the opponent, not owned; set once at start-up
    float hp = 0.0f;
    float attackPower = -1.0f;         // power of the current attack
    float bodyRadius = -1.0f;          // radius of the body capsule
    int healthBar = -1;                // right edge of the health bar, in screen pixels
    FloatColor savedColor = {-1.0f, -1.0f, -1.0f, 0.0f};   // the boss's own colour, restored after a hit flash
    float attackWindowStart = -1.0f;   // animation times within which the current attack
    float attackWindowEnd = -1.0f;     // can hit; -1 for none
    bool hitRegistered = false;        // the current attack has already hit
    bool attacking = false;
    AnimationSet animations;
    float animationSpeed = -1.0f;      // animation time added per update
    bool loop = true;                  // the current animation wraps at its end

    virtual bool IsAttacking();
    virtual float GetCollisionRadius();
    virtual void Load(std::string path);
    virtual void Update(float timeScale) = 0;
    virtual void Draw();
    virtual void DrawUI();
    virtual void DeleteModels();

    // Enters a state (which may be the current one) and starts a cross-fade.
    void ChangeState(int newState);
};
