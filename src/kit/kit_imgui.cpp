// kit_imgui.cpp - Dear ImGui's glue under the names the game binds with
// (imgui_platform.h), served by the backend's panel glue (kit_imgui_backend.h).
// Each runs guarded (kit_guard.h): an init that fails answers false, the rest
// skip what failed for this frame.
#include "imgui_platform.h"
#include "kit_imgui_backend.h"
#include "kit_guard.h"

bool ImGui_ImplWin32_Init(void* window) {
    return GuardKitCall("ImGui_ImplWin32_Init", false, [&] { return BackendImGui_InitPlatform(window); });
}
void ImGui_ImplWin32_Shutdown() { GuardKitCall("ImGui_ImplWin32_Shutdown", [] { BackendImGui_ShutdownPlatform(); }); }
void ImGui_ImplWin32_NewFrame() { GuardKitCall("ImGui_ImplWin32_NewFrame", [] { BackendImGui_NewPlatformFrame(); }); }

// The handler's answer tells a Win32 window procedure to stop; the kit
// ignores its hook's answer, so it is always 0.
intptr_t ImGui_ImplWin32_WndProcHandler(void*, unsigned int message, uintptr_t, intptr_t lparam) {
    GuardKitCall("ImGui_ImplWin32_WndProcHandler", [&] { BackendImGui_HandleMessage(message, lparam); });
    return 0;
}

bool ImGui_ImplDX11_Init(void* device, void* context) {
    return GuardKitCall("ImGui_ImplDX11_Init", false, [&] { return BackendImGui_InitRenderer(device, context); });
}
void ImGui_ImplDX11_Shutdown() { GuardKitCall("ImGui_ImplDX11_Shutdown", [] { BackendImGui_ShutdownRenderer(); }); }
void ImGui_ImplDX11_NewFrame() { GuardKitCall("ImGui_ImplDX11_NewFrame", [] { BackendImGui_NewRendererFrame(); }); }
void ImGui_ImplDX11_RenderDrawData(ImDrawData* drawData) {
    GuardKitCall("ImGui_ImplDX11_RenderDrawData", [&] { BackendImGui_RenderDrawData(drawData); });
}

#ifndef IMGUI_HAS_VIEWPORT
namespace ImGui {
void UpdatePlatformWindows() {
    GuardKitCall("ImGui::UpdatePlatformWindows", [] { BackendImGui_UpdatePanelWindows(); });
}
void RenderPlatformWindowsDefault() {
    GuardKitCall("ImGui::RenderPlatformWindowsDefault", [] { BackendImGui_RenderPanelWindows(); });
}
}  // namespace ImGui
#endif
