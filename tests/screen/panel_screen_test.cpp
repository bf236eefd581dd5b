// The edit mode's panel through the glue the game uses: a panel placed outside
// the game window opens in a second OS window, at that desktop place where it
// lies whole on the display, else moved onto the display; either way the
// window shows the panel and a click on what it shows acts on it. A panel
// inside the game window is drawn over the game's picture.
#include "panel_fixture.h"

#include <SDL.h>

#include <cmath>
#include <string>

namespace {

class PanelScreen : public PanelScreenTest {
protected:
    // The game's own panel set-up.
    void ConfigureImGui() override {
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_DockingEnable |
                                      ImGuiConfigFlags_ViewportsEnable;
        ImGui::GetStyle().WindowRounding = 0.0f;
        ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w = 1.0f;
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
                ImGui::Begin(panelName_.c_str());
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

    std::string panelName_ = "Edit Mode";   // a new name is a panel ImGui has not seen
};

// Desktop pixels; the display area is xvfb-run's 2048 x 1024 screen.
struct PlaceCase {
    const char* what;
    int gameX, gameY;        // the game window's corner
    int panelDx, panelDy;    // the panel's corner from the game window's
    int panelHeight;
    int wantX, wantY, wantHeight;   // the panel window's corner and height
};

TEST_F(PanelScreen, PanelOutsideTheGameWindowShowsWholeOnTheDisplayAndTakesClicks) {
    auto* game = static_cast<SDL_Window*>(GetWindowHandle());
    SDL_Rect area{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(game), &area), 0);
    ASSERT_TRUE(area.x == 0 && area.y == 0 && area.w == 2048 && area.h == 1024)
        << "the table is laid out for xvfb-run -s \"-screen 0 2048x1024x24\"";
    const PlaceCase cases[] = {
        {"beside the game window, where it fits", 100, 100, 1280, 0, 800, 1380, 100, 800},
        {"off the right edge: over the game window's right part", 384, 152, 1280, 0, 800, 1548, 152, 800},
        {"off the bottom edge: moved up", 100, 304, 1280, 0, 800, 1380, 224, 800},
        {"off both: moved left and up", 500, 400, 1280, 0, 800, 1548, 224, 800},
        {"taller than the display: as tall as the display", 100, 100, 1280, 0, 1200, 1380, 0, 1024},
    };
    int n = 0;
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        panelName_ = "Edit Mode##" + std::to_string(n++);
        SDL_SetWindowPosition(game, c.gameX, c.gameY);
        const ImVec2 size(500.0f, float(c.panelHeight));
        ImVec2 save;
        EXPECT_FALSE(PanelFrame(c.panelDx, c.panelDy, &save, nullptr, nullptr, size));
        EXPECT_FALSE(PanelFrame(c.panelDx, c.panelDy, &save, nullptr, nullptr, size));
        int ox = 0, oy = 0;
        GetWindowOrigin(&ox, &oy);
        ASSERT_EQ(ox, c.gameX);
        ASSERT_EQ(oy, c.gameY);
        ASSERT_EQ(KitGlTest_PanelWindowCount(), 1);
        int x = 0, y = 0, w = 0, h = 0, viewX = 0, viewY = 0;
        ASSERT_EQ(KitGlTest_GetPanelWindowRect(0, &x, &y, &w, &h), 0);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
        EXPECT_EQ(w, 500);
        EXPECT_EQ(h, c.wantHeight);
        // The window shows the panel from the panel's own corner.
        ASSERT_EQ(KitGlTest_GetPanelWindowView(0, &viewX, &viewY), 0);
        EXPECT_EQ(viewX, ox + c.panelDx);
        EXPECT_EQ(viewY, oy + c.panelDy);
        // Where "Save" shows on the desktop.
        const int shownX = int(save.x) - viewX + x, shownY = int(save.y) - viewY + y;

        // The display server puts the real pointer into the panel's window,
        // which reports it as the point of the panel it shows there.
        KitGlTest_WarpPointer(shownX, shownY);
        for (int i = 0; i < 3; ++i) PanelFrame(c.panelDx, c.panelDy, nullptr, nullptr, nullptr, size);
        EXPECT_NEAR(ImGui::GetIO().MousePos.x, std::floor(save.x), 1.0f);
        EXPECT_NEAR(ImGui::GetIO().MousePos.y, std::floor(save.y), 1.0f);

        // A click where the button shows presses it, once.
        int pressed = 0;
        ASSERT_EQ(KitGlTest_PushMouseButton(shownX, shownY, 0, true), 0);
        pressed += PanelFrame(c.panelDx, c.panelDy, nullptr, nullptr, nullptr, size);
        ASSERT_EQ(KitGlTest_PushMouseButton(shownX, shownY, 0, false), 0);
        pressed += PanelFrame(c.panelDx, c.panelDy, nullptr, nullptr, nullptr, size);
        pressed += PanelFrame(c.panelDx, c.panelDy, nullptr, nullptr, nullptr, size);
        EXPECT_EQ(pressed, 1);

        // The panel is drawn in its window from its top: the active title bar
        // red, the body the default dark background; the game window shows
        // none of it, also where the panel's window lies over it.
        ASSERT_EQ(KitGlTest_CapturePanelWindow(0, "screen_panel_window.png"), 0);
        DecodedImage main;
        PanelFrame(c.panelDx, c.panelDy, nullptr, "screen_panel_main.png", &main, size);
        DecodedImage panel;
        ASSERT_EQ(DecodeImageFile("screen_panel_window.png", panel), 0);
        ASSERT_EQ(panel.width, 500);
        ASSERT_EQ(panel.height, c.wantHeight);
        for (int x : {2, 250, 497}) EXPECT_TRUE(PixelIs(panel, x, 2, {255, 0, 0}));
        EXPECT_TRUE(PixelIs(panel, 250, 400, {15, 15, 15}, 3));
        EXPECT_TRUE(PixelIs(main, 1279, 10, {0, 128, 0}, 0));
    }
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
