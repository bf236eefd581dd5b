// kit_imgui_backend.h - the one list of panel-glue functions every backend
// provides.
//
// The game binds Dear ImGui with the glue names of imgui_platform.h, which
// the core defines once (kit_imgui.cpp) by calling these. The null backend
// (null/imgui_null.cpp) lays panels out with no window and drops their draw
// data; the gl backend (gl/gl_imgui.cpp) feeds SDL2 input to ImGui, draws
// with its OpenGL 3 renderer and shows panels outside the main window in
// windows of their own, kept whole on the display. Add a function here, then to both backends.
#pragma once

#include <cstdint>
#include <imgui.h>

// Platform side (ImGui_ImplWin32_*): input, display size, clipboard, cursors.
bool BackendImGui_InitPlatform(void* window);   // false when the backend cannot bind this window
void BackendImGui_ShutdownPlatform();
void BackendImGui_NewPlatformFrame();
void BackendImGui_HandleMessage(unsigned int message, intptr_t lparam);   // a message of the kit's window hook

// Renderer side (ImGui_ImplDX11_*): the font atlas and the draw data.
bool BackendImGui_InitRenderer(void* device, void* context);
void BackendImGui_ShutdownRenderer();
void BackendImGui_NewRendererFrame();
void BackendImGui_RenderDrawData(ImDrawData* drawData);

// Panels that lie outside the main window: opened, moved and closed to
// match this frame's panels, then drawn.
void BackendImGui_UpdatePanelWindows();
void BackendImGui_RenderPanelWindows();
