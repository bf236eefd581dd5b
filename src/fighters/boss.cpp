// boss.cpp - the boss's loading, its two resets (a new duel, the edit mode's
// test), its health bar and its two small overrides.
//
// Loading checks nothing: a model, animation or effect that fails keeps the
// kit's -1 and every later call on it does nothing; a missing table leaves the
// record as it was (at the first load, all zeros).
#include "fighters/boss.h"

#include <string>

#include "kit.h"

namespace {

// A duel starts with the boss high above the far side of the arena; the entry
// jump brings it down one unit a frame, so it lands in 50 frames.
const Vec3 DuelStartPosition(0.0f, 50.0f, 80.0f);
// The edit mode's test starts with the boss on the ground at the same spot.
const Vec3 TestStartPosition(0.0f, 0.0f, 80.0f);
// The model is built at human scale; the boss towers over the player.
const Vec3 BossScale(0.3f, 0.3f, 0.3f);
constexpr float EntryJumpSpeed = 0.3f;
constexpr float TestIdleSpeed = 0.5f;

// One file per state, in state order: the state number indexes this list.
constexpr const char* AnimationFolder = "data/model/Boss/Animation/";
constexpr const char* AnimationNames[BossState::Count] = {
    "Boss_Entry_jump", "Boss_Roaring", "Boss_Idle", "Boss_Walking",
    "Boss_Run", "Boss_LightAttack_Idle", "Boss_LightAttack", "Boss_HeavyAttack_Idle",
    "Boss_HeavyAttack", "Boss_ComboAttack", "Boss_TurnAttack", "Boss_Jump",
    "Boss_Guard", "Boss_BlowOff", "Boss_GettingUp", "Boss_React",
    "Boss_Down", "Boss_Down_GettingUp", "Boss_Death",
};

// The roar's file name has always been in code page 932: "コピー" is the six
// bytes below, and the kit converts the path before it opens the file.
constexpr const char* RoarEffectPath = "data/effect/boss/Roaring - \x83\x52\x83\x73\x81\x5B.efkefc";
constexpr const char* WaveEffectPath = "data/effect/boss/Wave.efkefc";
constexpr const char* DangerEffectPath = "data/effect/boss/Danger.efkefc";
constexpr float WaveEffectScale = 12.0f;
constexpr float DangerEffectScale = 10.0f;
constexpr float RoarEffectScale = 15.0f;

// The health bar's box at the bottom of the screen; the bar fills it from x = 100.
constexpr int BarTop = 700;
constexpr int BarBottom = 715;

// The counters and flags of a fresh duel. The react, attack and blown-off
// flags are left alone: the battle's first update clears them.
void StartDuelValues(Boss& b) {
    b.hp = b.status.Hp;
    b.healthBar = BossHealthBarFull;
    b.downCounter = 0;
    b.damageAccumulator = 0;
    b.reactCount = 0;
    b.attackWindowStart = 0.0f;
    b.attackWindowEnd = 0.0f;
    b.shakeRequest = false;
    b.down = false;
    b.dead = false;
    b.turnDirection = false;
}

// Emptied slots make the entry jump start without a cross-fade.
void StartEntryJump(Boss& b) {
    b.animations.EmptySlots();
    b.ChangeState(BossState::EntryJump);
    b.animationSpeed = EntryJumpSpeed;
    b.effectStarted = false;
}

}  // namespace

void Boss::Load(std::string path) {
    model.model = LoadModelFile(path.c_str());
    model.LoadShaders();
    position = DuelStartPosition;
    rotation = Vec3(0.0f, 0.0f, 0.0f);
    scale = BossScale;
    // The hit flash paints material 0 red and gives this colour back after it.
    savedColor = GetMaterialDiffuse(model.model, 0);
    ReadBossStatus(BossStatusPath, status);
    ReadBossColl(BossCollPath, collision);
    StartDuelValues(*this);
    for (const char* name : AnimationNames)
        animations.LoadAnimation(std::string(AnimationFolder) + name + ".mv1");
    animations.model = model.model;
    StartEntryJump(*this);
    waveEffect = LoadEffect(WaveEffectPath, WaveEffectScale);
    dangerEffect = LoadEffect(DangerEffectPath, DangerEffectScale);
    roarEffect = LoadEffect(RoarEffectPath, RoarEffectScale);
}

// Scale, saved colour, effects and the hit-flash timer keep their values.
void ResetBossForDuel(Boss& b) {
    b.position = DuelStartPosition;
    b.rotation = Vec3(0.0f, 0.0f, 0.0f);
    // Only the status table: the collision values of a duel are those the
    // load or the last edit-mode test read.
    ReadBossStatus(BossStatusPath, b.status);
    StartDuelValues(b);
    StartEntryJump(b);
}

// The health bar, flags, counters, attack window and hit flash keep their values.
void Boss::ResetForTest() {
    position = TestStartPosition;
    rotation = Vec3(0.0f, 0.0f, 0.0f);
    ReadBossStatus(statusPath, status);
    ReadBossColl(collisionPath, collision);
    animations.EmptySlots();
    ChangeState(BossState::Idle);
    hp = status.Hp;
    animationSpeed = TestIdleSpeed;
}

bool Boss::IsAttacking() { return lightAttack || heavyAttack || comboAttack; }

float Boss::GetCollisionRadius() { return status.CollSize; }

void Boss::DrawUI() {
    DrawOutlineBox(BossHealthBarEmpty - 1, BarTop - 1, BossHealthBarFull + 1, BarBottom + 1, PackColor(255, 255, 255));
    DrawRectangle(BossHealthBarEmpty, BarTop, healthBar, BarBottom, PackColor(255, 128, 64), 1);
}
