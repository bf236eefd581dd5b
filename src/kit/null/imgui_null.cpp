// imgui_null.cpp - Dear ImGui without a window: panels are built and laid out
// every frame (so tests can click their buttons through the kit's mouse
// state) and their draw data is dropped.
#include "imgui_platform.h"

#include <utility>

#include "kit_input.h"
#include "kit_system.h"

bool ImGui_ImplWin32_Init(void*) {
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

void ImGui_ImplWin32_Shutdown() { ImGui::GetIO().BackendPlatformName = nullptr; }

void ImGui_ImplWin32_NewFrame() {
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

intptr_t ImGui_ImplWin32_WndProcHandler(void*, unsigned int, uintptr_t, intptr_t) { return 0; }

bool ImGui_ImplDX11_Init(void*, void*) {
    ImGui::GetIO().BackendRendererName = "kit_null";
    return true;
}

void ImGui_ImplDX11_Shutdown() { ImGui::GetIO().BackendRendererName = nullptr; }

void ImGui_ImplDX11_NewFrame() {
    ImGuiIO& io = ImGui::GetIO();
    if (!io.Fonts->IsBuilt()) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    }
}

void ImGui_ImplDX11_RenderDrawData(ImDrawData*) {}

namespace ImGui {
void UpdatePlatformWindows() {}
void RenderPlatformWindowsDefault() {}
}  // namespace ImGui
