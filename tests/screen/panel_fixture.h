// panel_fixture.h - a screen test with the edit mode's panels: as the game
// does, the kit's window hands every message to the panels' glue, and ImGui
// draws through the kit's device.
#pragma once

#include <cstdint>

#include "imgui_platform.h"
#include "screen_fixture.h"

inline intptr_t HookToImGui(void* window, unsigned int message, uintptr_t wparam, intptr_t lparam) {
    ImGui_ImplWin32_WndProcHandler(window, message, wparam, lparam);
    return 0;
}

class PanelScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        hook_ = HookToImGui;
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;   // tests leave no layout file behind
        ConfigureImGui();
        ASSERT_TRUE(ImGui_ImplWin32_Init(GetWindowHandle()));
        ASSERT_TRUE(ImGui_ImplDX11_Init(GetD3D11Device(), GetD3D11DeviceContext()));
        imgui_ = true;
    }

    void TearDown() override {
        if (imgui_) {
            ImGui_ImplDX11_Shutdown();
            ImGui_ImplWin32_Shutdown();
            ImGui::DestroyContext();
        }
        ScreenTest::TearDown();
    }

    // Flags and style, set between the context's making and the glue's start.
    virtual void ConfigureImGui() {}

    bool imgui_ = false;
};
