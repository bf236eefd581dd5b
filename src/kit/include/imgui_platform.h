// imgui_platform.h - Dear ImGui's platform and renderer glue, served by the kit.
//
// The game binds its panels with the Win32 and Direct3D 11 glue names; here
// they are the kit's own glue over SDL2 + OpenGL 3 (gl backend) or a headless
// one (null backend), so no game file changes between the two. Dear ImGui 1.86
// has no docking or multi-viewport: the two config flags are accepted and
// ignored, and UpdatePlatformWindows / RenderPlatformWindowsDefault show any
// panel that lies outside the main window in a second OS window: at that
// desktop place where it lies whole on the main window's display, else moved
// onto that display, where it shows and takes clicks as the panel would. ImGui
// coordinates are desktop coordinates.
#pragma once

#include <cstdint>
#include <imgui.h>

#ifndef IMGUI_HAS_DOCK
constexpr ImGuiConfigFlags ImGuiConfigFlags_DockingEnable = 1 << 6;
constexpr ImGuiConfigFlags ImGuiConfigFlags_ViewportsEnable = 1 << 10;
#endif

bool ImGui_ImplWin32_Init(void* window);
void ImGui_ImplWin32_Shutdown();
void ImGui_ImplWin32_NewFrame();
intptr_t ImGui_ImplWin32_WndProcHandler(void* window, unsigned int message, uintptr_t wparam, intptr_t lparam);

bool ImGui_ImplDX11_Init(void* device, void* context);
void ImGui_ImplDX11_Shutdown();
void ImGui_ImplDX11_NewFrame();
void ImGui_ImplDX11_RenderDrawData(ImDrawData* drawData);

#ifndef IMGUI_HAS_VIEWPORT
namespace ImGui {
void UpdatePlatformWindows();
void RenderPlatformWindowsDefault();
}
#endif
