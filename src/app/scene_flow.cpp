// scene_flow.cpp - the scene state machine, its fades and the drawing of
// every state.
#include "app/scene_flow.h"

#include "common/frame_input.h"
#include "app/resources.h"
#include "app/title_screen.h"
#include "data/boss_tables.h"
#include "data/telops.h"
#include "editor/edit_camera.h"
#include "editor/edit_mode.h"
#include "editor/edit_scene.h"
#include "effects.h"
#include "fighters/boss.h"
#include "fighters/camera.h"
#include "fighters/combat.h"
#include "fighters/hit_tests.h"
#include "fighters/player.h"
#include "fighters/stages.h"
#include "kit.h"

// Fighters closer than this are pushed apart, and only then may the boss attack.
static constexpr float SeparationDistance = 24.0f;
// The boss entry's camera target sinks this much a frame before it moves in.
static constexpr float EntryTargetSink = 0.13f;
// After a sword strike the boss shows red for nine frames in every ten.
static constexpr int HitFlashPeriod = 10;

int DrawRuntimeRandom() {
    runtimeRandomState = runtimeRandomState * 214013u + 2531011u;
    return static_cast<int>((runtimeRandomState >> 16) & 32767u);
}

// ---- Fades -------------------------------------------------------------------

static void StepFadeIn() {
    if (!fadingIn) return;
    fadeAlpha -= FadeStep;
    if (fadeAlpha <= 0) {
        fadeAlpha = 0;
        fadingIn = false;
    }
}

// True in the frame the fade-out reaches black: the caller then makes its
// transition, and the new state fades in from black.
static bool StepFadeOut() {
    if (!fadingOut) return false;
    fadeAlpha += FadeStep;
    if (fadeAlpha < FadeOpaque) return false;
    fadeAlpha = FadeOpaque;
    fadingOut = false;
    fadingIn = true;
    return true;
}

// ---- States ------------------------------------------------------------------

static void EnterEditMode() {
    sceneState = SceneState::EditMode;
    ReadBossStatus(BossStatusPath, editStatus);
    ReadBossColl(BossCollPath, editColl);
    testRunning = false;
    editBoss->ResetForTest();
    ResetPlayerForTest(*editPlayer);
    editCameraPosition = Vec3(-100.0f, 50.0f, -100.0f);
    editCameraTarget = Vec3(0.0f, 0.0f, 0.0f);
}

static void UpdateTitle() {
    UpdateTitleScreen();
    StepFadeIn();
    if (StepFadeOut()) {
        if (menuChoice == SceneState::EditMode)
            EnterEditMode();
        else
            sceneState = SceneState::Training;   // the fighters stay as the last reset left them
    }
    StepTelops();
}

static void UpdateEditMode() {
    StepFadeIn();
    if (StepFadeOut()) ResetToTitle();
    // The rest runs also in the frame that just went back to the title.
    if (testRunning) UpdateAttackTest();
    UpdateEditCamera();
    if (IsKeyPressed(KEY_ESCAPE) && fadeAlpha <= 0) fadingOut = true;
}

static void StartBossEntry() {
    ResetPlayer();
    cameraYaw = 0.0f;
    cameraPitch = 0.0f;
    cameraPosition = player.position + Vec3(0.0f, 25.0f, 35.0f);
    cameraTarget = Vec3(boss.position.x, 30.0f, boss.position.z);
    shakeFrames = 0;
    shaking = false;
    entryCameraDone = false;
    sceneState = SceneState::BossEntry;
}

static void UpdateTraining() {
    StepFadeIn();
    UpdateCamera();
    player.cameraYaw = cameraYaw;   // this frame's camera, unlike the battle
    player.Update(timeScale);
    if ((player.position - warpGate.position).Length() < warpGate.radius) StartBossEntry();
}

// The cut-in: the view sinks from the boss to the goal's height, then the
// camera closes in on its goal and snaps to it, which turns the view at once.
static void MoveEntryCamera() {
    if (cameraTarget.y > entryGoalTarget.y) {
        cameraTarget.y -= EntryTargetSink;
        return;
    }
    Vec3 step = (entryGoalPosition - cameraPosition) / 100.0f;
    cameraPosition += step;
    if (step.Length() < 0.01f) {
        cameraPosition = entryGoalPosition;
        cameraTarget = entryGoalTarget;
        entryCameraDone = true;
    }
}

static void ShakeEntryCamera() {
    if (!shaking || shakeFrames <= 0) return;
    shakeFrames -= 1;
    cameraPosition.x = static_cast<float>(DrawRuntimeRandom()) / 32767.0f - 0.5f;
}

// The boss's jump, roar and idle during the entry; the battle's state machine
// takes over from idle.
static void UpdateBossEntrance() {
    AnimationSlot& clip = boss.animations.current;
    switch (boss.state) {
    case BossState::EntryJump:
        boss.loop = false;
        if (boss.position.y > 0.0f)
            boss.position.y -= 1.0f;
        else
            boss.position.y = 0.0f;
        if (clip.time > 15.0f) boss.shakeRequest = true;
        if (!(clip.time < clip.total)) boss.ChangeState(BossState::Roaring);
        break;
    case BossState::Roaring:
        boss.loop = false;
        boss.animationSpeed = 0.5f;
        if (!boss.effectStarted && clip.time > 20.0f) {
            boss.effectInstance = PlayEffect(boss.roarEffect);
            SetEffectPosition(boss.effectInstance, boss.position.x, 18.0f, boss.position.z);
            boss.effectStarted = true;
        }
        if (!(clip.time < clip.total)) {
            boss.effectStarted = false;
            boss.ChangeState(BossState::Idle);
        }
        break;
    case BossState::Idle:
        boss.loop = true;
        boss.animationSpeed = 0.5f;
        break;
    default:
        break;
    }
}

static void UpdateBossEntry() {
    StepFadeIn();
    MoveEntryCamera();
    ShakeEntryCamera();
    boss.animations.Update(boss.animationSpeed, boss.loop);
    UpdateBossEntrance();
    // One shake per entry, however long the boss keeps asking.
    if (boss.shakeRequest && !shaking) {
        shakeFrames = shakeLength;
        shaking = true;
    }
    if (entryCameraDone) sceneState = SceneState::Battle;
}

static void CountHitStop() {
    if (timeScale < 1.0f) hitStopCounter -= 1.0f;
    if (hitStopCounter < 0.0f) {
        timeScale = 1.0f;
        hitStopCounter = 0.0f;
    }
}

// Fighters closer than the separation distance: the player is put back at
// that distance from the boss, measured on the ground from their midpoint.
static void SeparateFighters() {
    if ((player.position - boss.position).Length() >= SeparationDistance) return;
    Vec3 away(boss.position.x - player.position.x, 0.0f, boss.position.z - player.position.z);
    away.Normalize();
    player.position = (player.position + boss.position) / 2.0f - away * (SeparationDistance / 2.0f);
    if (boss.CanSeeTarget()) boss.ChooseAttack();
}

// The attacker's own gates: attacking, its animation strictly inside the
// attack window, and this attack has not struck yet.
static bool CanStrike(CharacterBase& attacker) {
    float time = attacker.animations.current.time;
    return attacker.IsAttacking() && attacker.attackWindowStart < time && time < attacker.attackWindowEnd &&
           !attacker.hitRegistered;
}

static void RunHitTests() {
    // Every test runs every frame (they also draw the debug view); the gates
    // are read after each, so a hit applied by one is seen by the next.
    if (SwordHitsBoss() && CanStrike(player)) ApplyPlayerHit();
    if (FistHitsPlayer() && CanStrike(boss)) ApplyBossHit();
    if (ClawHitsPlayer() && CanStrike(boss)) ApplyBossHit();
    if (ComboHitsPlayer(boss, player, debugMode) && CanStrike(boss)) ApplyBossHit();
}

static void UpdateBattle() {
    if (IsKeyPressed(KEY_F1)) debugMode = !debugMode;
    player.cameraYaw = cameraYaw;   // the yaw of the frame before: the camera moves after
    UpdateCamera();
    CountHitStop();
    player.Update(timeScale);
    if (player.dead) sceneState = SceneState::Result;
    boss.Update(timeScale);
    if (boss.dead) sceneState = SceneState::Result;
    // The rest of the frame runs after a death as well.
    SeparateFighters();
    RunHitTests();
}

static void UpdateResult() {
    if ((IsKeyPressed(KEY_RETURN) || IsMouseLeftClicked()) && !fadingIn) fadingOut = true;
    if (StepFadeOut()) ResetToTitle();
}

void UpdateScene() {
    switch (sceneState) {
    case SceneState::Title: UpdateTitle(); break;
    case SceneState::EditMode: UpdateEditMode(); break;
    case SceneState::Training: UpdateTraining(); break;
    case SceneState::BossEntry: UpdateBossEntry(); break;
    case SceneState::Battle: UpdateBattle(); break;
    case SceneState::Result: UpdateResult(); break;
    }
}

// ---- Return to the title -----------------------------------------------------

void ResetToTitle() {
    menuChoice = SceneState::Training;
    sceneState = SceneState::Title;
    titleStep = TitleStep::PressEnter;
    LoadStage();
    ResetPlayer();
    ResetBossForDuel(boss);
    ResetCamera();
    timeScale = 1.0f;
    hitStopCounter = 0.0f;
}

// ---- Drawing -----------------------------------------------------------------

// The colour is set after the boss was drawn, so it shows in the next frame.
// The kit takes the red's four floats as they stand (255, not 1).
static void SetHitFlashColour() {
    if (boss.hitFlashTimer % HitFlashPeriod != 0)
        SetMaterialDiffuse(boss.model.model, 0, MakeFloatColor(255.0f, 0.0f, 0.0f, 1.0f));
    else
        SetMaterialDiffuse(boss.model.model, 0, boss.savedColor);
}

static void DrawDuel() {
    BindShadowMap(0, shadowMap);
    boss.Draw();
    SetHitFlashColour();
    player.Draw();
    if (player.lockedOn)
        DrawImageBillboard(MakeVector(boss.position.x, boss.position.y + 30.0f, boss.position.z), targetMarker, TRUE);
    BindShadowMap(0, -1);
    PackedColor edge = PackColor(128, 24, 24);
    DrawSphere(MakeVector(0.0f, 0.0f, 0.0f), ArenaRadius, 32, edge, edge, 0);
    player.DrawUI();
    boss.DrawUI();
}

void DrawScene() {
    BeginShadowMapPass(shadowMap);
    DrawStage();
    player.Draw();
    boss.Draw();
    EndShadowMapPass();

    SetCameraLookAt(cameraPosition, cameraTarget);
    // The arena is drawn before any shadow map is bound, so it receives no shadows.
    if (sceneState != SceneState::EditMode && sceneState != SceneState::Training) DrawStage();

    switch (sceneState) {
    case SceneState::Title: DrawTitleScreen(); break;
    case SceneState::EditMode: DrawEditScene(); break;
    case SceneState::Training:
        DrawTrainingStage();
        player.Draw();
        player.DrawUI();
        break;
    case SceneState::BossEntry:
    case SceneState::Battle: DrawDuel(); break;
    case SceneState::Result: DrawResultScreen(); break;
    }
}
