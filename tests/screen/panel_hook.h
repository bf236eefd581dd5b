// panel_hook.h - the window-message hook of a screen test with panels: as the
// game's own, it hands every message of the kit's window to the panels' glue.
#pragma once

#include <cstdint>

#include "imgui_platform.h"

inline intptr_t HookToImGui(void* window, unsigned int message, uintptr_t wparam, intptr_t lparam) {
    ImGui_ImplWin32_WndProcHandler(window, message, wparam, lparam);
    return 0;
}
