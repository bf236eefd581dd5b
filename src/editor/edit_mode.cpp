// edit_mode.cpp - the "Edit Mode" panel.
//
// The sliders write straight into editStatus and editColl; the boss never sees
// them until Save has written the tables and something reads them again
// (FinishTest, the next entry into the edit mode, the return to the title).
#include "editor/edit_mode.h"

#include <imgui.h>

#include "fighters/boss.h"
#include "fighters/player.h"
#include "kit.h"

namespace {

// The panel sits this far right of the game window's corner, just beside a
// 1280-pixel-wide game window.
const float panelOffsetX = 1280.0f;
const ImVec2 panelSize(500.0f, 800.0f);
const ImVec4 activeTitleRed(1.0f, 0.0f, 0.0f, 1.0f);

// The status sliders, in panel order: label, field, range and display format.
struct StatusSlider {
    const char* label;
    float BossStatus::*field;
    float min, max;
    const char* format;
};
const StatusSlider statusSliders[] = {
    {"Hp", &BossStatus::Hp, 50.0f, 300.0f, "%.0f"},
    {"LightAttackPower", &BossStatus::LightAttackPower, 1.0f, 50.0f, "%.0f"},
    {"HeavyAttackPower", &BossStatus::HeavyAttackPower, 1.0f, 50.0f, "%.0f"},
    {"ComboAttackPower", &BossStatus::ComboAttackPower, 1.0f, 50.0f, "%.0f"},
    {"JumpAttackPower", &BossStatus::JumpAttackPower, 0.0f, 30.0f, "%.0f"},
    {"MoveSpeed", &BossStatus::MoveSpeed, 0.0f, 3.0f, "%.2f"},
    {"CollSize", &BossStatus::CollSize, 0.0f, 50.0f, "%.0f"},
};

// The end-point sliders of one hand capsule, each within 100 units of the
// hand; Fist and Claw share these labels, and the tree node around them keeps
// their ids apart.
struct EndSlider {
    const char* label;
    Vec3 CapsuleEnds::*end;
    float Vec3::*axis;
};
const EndSlider endSliders[] = {
    {"TopX", &CapsuleEnds::tip, &Vec3::x},     {"TopY", &CapsuleEnds::tip, &Vec3::y},
    {"TopZ", &CapsuleEnds::tip, &Vec3::z},     {"UnderX", &CapsuleEnds::root, &Vec3::x},
    {"UnderY", &CapsuleEnds::root, &Vec3::y},  {"UnderZ", &CapsuleEnds::root, &Vec3::z},
};
const float endReach = 100.0f;

void DrawStatusSliders(BossStatus& status) {
    for (const StatusSlider& s : statusSliders) ImGui::SliderFloat(s.label, &(status.*s.field), s.min, s.max, s.format);
}

void DrawCapsuleSliders(CapsuleEnds& ends, float& size) {
    for (const EndSlider& s : endSliders) ImGui::SliderFloat(s.label, &((ends.*s.end).*s.axis), -endReach, endReach, "%.0f");
    ImGui::SliderFloat("Size", &size, 1.0f, 50.0f, "%.0f");
}

void DrawCollisionSliders(BossColl& coll) {
    ImGui::SliderFloat("Body", &coll.bodySize, 1.0f, 30.0f, "%.0f");
    if (ImGui::TreeNode("Fist")) {
        DrawCapsuleSliders(coll.fist, coll.fistSize);
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("Claw")) {
        DrawCapsuleSliders(coll.claw, coll.clawSize);
        ImGui::TreePop();
    }
}

void SaveEditRecords() {
    WriteBossStatus(BossStatusPath, editStatus);
    WriteBossColl(BossCollPath, editColl);
}

void ToggleTest() {
    const bool wasRunning = testRunning;
    testRunning = !testRunning;
    // Finishing puts both fighters back and has the boss read the tables
    // again, so a saved change shows in the next test; starting resets nothing.
    if (wasRunning) {
        ResetPlayerForTest(*editPlayer);
        editBoss->ResetForTest();
    }
}

}  // namespace

void DrawEditPanel() {
    int x = 0, y = 0;
    GetWindowOrigin(&x, &y);
    ImGui::PushStyleColor(ImGuiCol_TitleBgActive, activeTitleRed);
    // Placed every frame, so the panel follows the game window and a drag of
    // its own title bar does not move it.
    ImGui::SetNextWindowPos(ImVec2(float(x) + panelOffsetX, float(y)), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(panelSize, ImGuiCond_Once);
    ImGui::Begin("Edit Mode");
    if (ImGui::Button("Save")) SaveEditRecords();
    if (ImGui::Button(TestButtonLabel().c_str())) ToggleTest();
    if (ImGui::TreeNode("Status")) {
        DrawStatusSliders(editStatus);
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("Collision")) {
        DrawCollisionSliders(editColl);
        ImGui::TreePop();
    }
    ImGui::End();
    ImGui::PopStyleColor(1);
}

std::string TestButtonLabel() { return testRunning ? "FinishTest" : "StartTest"; }
