// imgui_null.cpp - Dear ImGui without a window: panels are built and laid out
// every frame (so tests can click their buttons through the kit's mouse
// state) and their draw data is dropped.
#include "kit_imgui_backend.h"

#include <utility>

#include "kit_input.h"
#include "kit_system.h"

bool BackendImGui_InitPlatform(void*) {
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "kit_null";
    // Dear ImGui 1.86 asserts on a frame with keyboard navigation on and the
    // navigation keys unmapped, so map them to the kit's key codes.
    const std::pair<ImGuiKey, int> keys[] = {
        {ImGuiKey_Tab, KEY_TAB}, {ImGuiKey_LeftArrow, KEY_LEFT}, {ImGuiKey_RightArrow, KEY_RIGHT},
        {ImGuiKey_UpArrow, KEY_UP}, {ImGuiKey_DownArrow, KEY_DOWN}, {ImGuiKey_PageUp, KEY_PGUP},
        {ImGuiKey_PageDown, KEY_PGDN}, {ImGuiKey_Home, KEY_HOME}, {ImGuiKey_End, KEY_END},
        {ImGuiKey_Insert, KEY_INSERT}, {ImGuiKey_Delete, KEY_DELETE}, {ImGuiKey_Backspace, KEY_BACK},
        {ImGuiKey_Space, KEY_SPACE}, {ImGuiKey_Enter, KEY_RETURN}, {ImGuiKey_Escape, KEY_ESCAPE},
        {ImGuiKey_KeyPadEnter, KEY_NUMPADENTER}, {ImGuiKey_A, KEY_A}, {ImGuiKey_C, KEY_C}, {ImGuiKey_V, KEY_V},
        {ImGuiKey_X, KEY_X}, {ImGuiKey_Y, KEY_Y}, {ImGuiKey_Z, KEY_Z},
    };
    for (const auto& [key, code] : keys) io.KeyMap[key] = code;
    return true;
}

void BackendImGui_ShutdownPlatform() { ImGui::GetIO().BackendPlatformName = nullptr; }

void BackendImGui_NewPlatformFrame() {
    ImGuiIO& io = ImGui::GetIO();
    int w = 0, h = 0, ox = 0, oy = 0, mx = 0, my = 0;
    GetScreenSize(&w, &h);
    GetWindowOrigin(&ox, &oy);
    ReadMousePosition(&mx, &my);
    // Panels may lie outside the main window (the edit panel sits to its
    // right), so the display spans the desktop the panels can reach.
    io.DisplaySize = ImVec2(float(ox + w * 3), float(oy + h * 2));
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(float(ox + mx), float(oy + my));
    int buttons = ReadMouseButtons();
    io.MouseDown[0] = (buttons & MOUSE_INPUT_LEFT) != 0;
    io.MouseDown[1] = (buttons & MOUSE_INPUT_RIGHT) != 0;
    io.MouseDown[2] = (buttons & MOUSE_INPUT_MIDDLE) != 0;
}

void BackendImGui_HandleMessage(unsigned int, intptr_t) {}

bool BackendImGui_InitRenderer(void*, void*) {
    ImGui::GetIO().BackendRendererName = "kit_null";
    return true;
}

void BackendImGui_ShutdownRenderer() { ImGui::GetIO().BackendRendererName = nullptr; }

void BackendImGui_NewRendererFrame() {
    ImGuiIO& io = ImGui::GetIO();
    if (!io.Fonts->IsBuilt()) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    }
}

void BackendImGui_RenderDrawData(ImDrawData*) {}

void BackendImGui_UpdatePanelWindows() {}
void BackendImGui_RenderPanelWindows() {}
