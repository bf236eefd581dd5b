// edit_scene.cpp - the edit scene and the attack test.
//
// The player is only drawn here, never updated, and no hit test runs, so the
// boss's attacks in a test never reach it. The capsules are drawn from the
// values being edited, not from the boss's own records, so a slider shows at
// once what Save would change.
#include "editor/edit_scene.h"

#include <imgui.h>

#include "editor/edit_camera.h"
#include "editor/edit_mode.h"
#include "fighters/boss.h"
#include "fighters/hit_tests.h"
#include "fighters/player.h"
#include "kit.h"

namespace {

// The floor grid: lines every 200 units out to 5000 each way. The far edge
// z = 5000 stays open: the lines along x stop one step short of it.
const float gridHalfSize = 5000.0f;
const float gridStep = 200.0f;
const int gridLinesAlongZ = 51;
const int gridLinesAlongX = 50;

// The world axes; the red and blue ones rise to 3 at their positive ends so
// they stay visible above the grid lines they run along.
struct AxisLine {
    Vec3 from, to;
    int r, g, b;
};
const AxisLine worldAxes[] = {
    {{500.0f, 3.0f, 0.0f}, {-500.0f, 0.0f, 0.0f}, 255, 0, 0},
    {{0.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0, 255, 0},
    {{0.0f, 3.0f, 500.0f}, {0.0f, 0.0f, -500.0f}, 0, 0, 255},
};

const int capsuleDivisions = 32;
const float testChooseDistance = 15.0f;   // the test lets the boss choose its own attack this close
const float testTimeScale = 1.0f;         // the test ignores the game's hit-stop

void DrawGrid() {
    const PackedColor white = PackColor(255, 255, 255);
    float x = -gridHalfSize;
    for (int i = 0; i < gridLinesAlongZ; ++i, x += gridStep)
        DrawWorldLine(Vec3(x, 0.0f, -gridHalfSize), Vec3(x, 0.0f, gridHalfSize), white);
    float z = -gridHalfSize;
    for (int i = 0; i < gridLinesAlongX; ++i, z += gridStep)
        DrawWorldLine(Vec3(-gridHalfSize, 0.0f, z), Vec3(gridHalfSize, 0.0f, z), white);
}

// A hand capsule built as the boss's own hit tests build it, from the values
// being edited.
void DrawHandCapsule(ModelHandle model, const char* frameName, const CapsuleEnds& ends, float size, PackedColor color) {
    const Capsule c = HandCapsule(FrameMatrix(model, frameName), ends, size);
    DrawCapsule(c.start, c.end, c.radius, capsuleDivisions, color, color, 0);
}

// The test's buttons start an attack at once, whatever the boss is doing, as
// the boss's own state machine starts it. "Turn" starts the turn attack that
// follows a down in the battle even though the boss is never down here, as the
// other buttons start theirs at any time.
struct AttackButton {
    const char* label;
    void (Boss::*start)();
};
const AttackButton attackButtons[] = {
    {"Light", &Boss::StartLightStrike},
    {"Heavy", &Boss::StartHeavyStrike},
    {"Combo", &Boss::StartComboAttack},
    {"Turn", &Boss::StartTurnAttack},
};
const ImVec2 attackWindowSize(200.0f, 140.0f);
const float attackWindowInset = 60.0f;
const ImVec2 attackButtonSize(180.0f, 20.0f);

}  // namespace

void DrawEditScene() {
    SetCameraLookAt(editCameraPosition, editCameraTarget);
    DrawGrid();
    for (const AxisLine& axis : worldAxes) DrawWorldLine(axis.from, axis.to, PackColor(axis.r, axis.g, axis.b));
    editBoss->Draw();
    editPlayer->Draw();
    DrawAttackCapsules();
    DrawEditPanel();
}

void DrawAttackCapsules() {
    const ModelHandle model = editBoss->model.model;
    DrawHandCapsule(model, RightHandFrameName, editColl.fist, editColl.fistSize, PackColor(255, 0, 0));
    DrawHandCapsule(model, LeftHandFrameName, editColl.claw, editColl.clawSize, PackColor(0, 255, 0));
}

void UpdateAttackTest() {
    Boss& b = *editBoss;
    b.Update(testTimeScale);
    if ((b.position - editPlayer->position).Length() < testChooseDistance) b.ChooseAttack();

    // Dear ImGui puts a window it has never seen 60 pixels into its main
    // viewport, the game window on a multi-viewport platform. Here the
    // viewport spans the desktop, so that first place is given in the game
    // window's terms; afterwards the library keeps where the user put it.
    int x = 0, y = 0;
    GetWindowOrigin(&x, &y);
    ImGui::SetNextWindowPos(ImVec2(float(x) + attackWindowInset, float(y) + attackWindowInset), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(attackWindowSize, ImGuiCond_Once);
    ImGui::Begin("AttackButton");
    for (const AttackButton& button : attackButtons)
        if (ImGui::Button(button.label, attackButtonSize)) (b.*button.start)();
    ImGui::End();
}
