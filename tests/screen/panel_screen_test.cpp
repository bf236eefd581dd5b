// The edit mode's panel through the glue the game uses: a panel placed right
// of the game window opens in a second OS window at that desktop place, is
// drawn there and takes clicks; a panel inside the game window is drawn over
// the game's picture.
#include "screen_fixture.h"

#include "imgui_platform.h"

#include <cmath>

namespace {

intptr_t HookToImGui(void* window, unsigned int message, uintptr_t wparam, intptr_t lparam) {
    ImGui_ImplWin32_WndProcHandler(window, message, wparam, lparam);
    return 0;
}

class PanelScreen : public ScreenTest {
protected:
    void SetUp() override {
        hook_ = HookToImGui;
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The game's own panel set-up.
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;   // tests leave no layout file behind
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_DockingEnable |
                          ImGuiConfigFlags_ViewportsEnable;
        ImGui::GetStyle().WindowRounding = 0.0f;
        ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w = 1.0f;
        ASSERT_TRUE(ImGui_ImplWin32_Init(GetWindowHandle()));
        void* context = GetD3D11DeviceContext();
        ASSERT_TRUE(ImGui_ImplDX11_Init(GetD3D11Device(), context));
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

    // One frame of the game's loop with one panel at (dx, dy) from the game
    // window's origin; returns whether its "Save" button was pressed and
    // where the button lies in desktop coordinates. The panel takes its size in
// the first frame only, as the game's does.
    bool PanelFrame(int dx, int dy, ImVec2* buttonCentre = nullptr, const char* capture = nullptr,
                    DecodedImage* frame = nullptr, ImVec2 size = ImVec2(500, 800)) {
        bool pressed = false;
        RunFrame(
            [&] {
                ImGui_ImplDX11_NewFrame();
                ImGui_ImplWin32_NewFrame();
                ImGui::NewFrame();
                DrawFilledBox(0, 0, 1280, 720, PackColor(0, 128, 0));   // the game's picture
                int x = 0, y = 0;
                GetWindowOrigin(&x, &y);
                ImGui::PushStyleColor(ImGuiCol_TitleBgActive, ImVec4(1, 0, 0, 1));
                ImGui::SetNextWindowPos(ImVec2(float(x + dx), float(y + dy)), ImGuiCond_Always, ImVec2(0, 0));
                ImGui::SetNextWindowSize(size, ImGuiCond_Once);
                ImGui::Begin("Edit Mode");
                pressed = ImGui::Button("Save");
                if (buttonCentre) {
                    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                    *buttonCentre = ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2);
                }
                ImGui::End();
                ImGui::PopStyleColor(1);
                ImGui::Render();
                ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
                ImGui::UpdatePlatformWindows();
                ImGui::RenderPlatformWindowsDefault();
                ReapplyDeviceState();
            },
            capture, frame);
        return pressed;
    }

    bool imgui_ = false;
};

TEST_F(PanelScreen, PanelRightOfTheGameWindowOpensItsOwnWindowThereAndTakesClicks) {
    int ox = 0, oy = 0;
    ASSERT_EQ(GetWindowOrigin(&ox, &oy), 0);
    ImVec2 save;
    EXPECT_FALSE(PanelFrame(1280, 0, &save));
    EXPECT_FALSE(PanelFrame(1280, 0, &save));
    ASSERT_EQ(KitGlTest_PanelWindowCount(), 1);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(KitGlTest_GetPanelWindowRect(0, &x, &y, &w, &h), 0);
    EXPECT_EQ(x, ox + 1280);
    EXPECT_EQ(y, oy);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 800);
    // The button lies in the panel, in desktop coordinates.
    EXPECT_GT(save.x, float(ox + 1280));
    EXPECT_LT(save.y, float(oy + 100));

    // The display server puts the real pointer into the panel's window, which
    // reports it as the glue's desktop position.
    KitGlTest_WarpPointer(int(save.x), int(save.y));
    for (int i = 0; i < 3; ++i) PanelFrame(1280, 0);
    EXPECT_NEAR(ImGui::GetIO().MousePos.x, std::floor(save.x), 1.0f);
    EXPECT_NEAR(ImGui::GetIO().MousePos.y, std::floor(save.y), 1.0f);

    // A click in the panel window presses the button, once.
    int pressed = 0;
    ASSERT_EQ(KitGlTest_PushMouseButton(int(save.x), int(save.y), 0, true), 0);
    pressed += PanelFrame(1280, 0);
    ASSERT_EQ(KitGlTest_PushMouseButton(int(save.x), int(save.y), 0, false), 0);
    pressed += PanelFrame(1280, 0);
    pressed += PanelFrame(1280, 0);
    EXPECT_EQ(pressed, 1);

    // The panel is drawn in its window: the active title bar is red, the body
    // the default dark background; the game window shows none of it.
    ASSERT_EQ(KitGlTest_CapturePanelWindow(0, "screen_panel_window.png"), 0);
    DecodedImage main;
    PanelFrame(1280, 0, nullptr, "screen_panel_main.png", &main);
    DecodedImage panel;
    ASSERT_EQ(DecodeImageFile("screen_panel_window.png", panel), 0);
    ASSERT_EQ(panel.width, 500);
    ASSERT_EQ(panel.height, 800);
    EXPECT_TRUE(PixelIs(panel, 250, 5, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(panel, 250, 400, {15, 15, 15}, 3));
    EXPECT_TRUE(PixelIs(main, 1279, 10, {0, 128, 0}, 0));
}

TEST_F(PanelScreen, PanelGoneClosesItsWindow) {
    PanelFrame(1280, 0);
    ASSERT_EQ(KitGlTest_PanelWindowCount(), 1);
    RunFrame([] {
        ImGui_ImplDX11_NewFrame();
        ImGui_ImplWin32_NewFrame();
        ImGui::NewFrame();
        ImGui::Render();
        ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
        ImGui::UpdatePlatformWindows();
        ImGui::RenderPlatformWindowsDefault();
    });
    EXPECT_EQ(KitGlTest_PanelWindowCount(), 0);
}

TEST_F(PanelScreen, PanelInsideTheGameWindowIsDrawnOverThePicture) {
    DecodedImage frame;
    PanelFrame(100, 50, nullptr, nullptr, nullptr, ImVec2(500, 600));
    PanelFrame(100, 50, nullptr, "screen_panel_inside.png", &frame, ImVec2(500, 600));
    EXPECT_EQ(KitGlTest_PanelWindowCount(), 0);
    // Title bar at the panel's top, its body below it, the game's picture
    // beside it.
    EXPECT_TRUE(PixelIs(frame, 350, 55, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(frame, 350, 400, {15, 15, 15}, 3));
    EXPECT_TRUE(PixelIs(frame, 99, 400, {0, 128, 0}, 0));
    EXPECT_TRUE(PixelIs(frame, 600, 400, {0, 128, 0}, 0));
}

}  // namespace
