// The edit mode in a real window: the grid, the axes, both fighters and the
// red and green hand capsules in the game window, the "Edit Mode" panel in a
// window of its own with a red title bar (over the centred game window's right
// part, since xvfb-run's screen has no room beside it; beside the game window
// once that has moved to where there is room), and a slider change that the
// capsule shows on the next frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/scene_flow.h"
#include "app/win_main.h"
#include "editor/edit_mode.h"
#include "image_decode.h"
#include "kit.h"
#include "kit_gl_test.h"
#include "kit_test.h"
#include "screen_fixture.h"

namespace {

bool IsRed(Rgb p) { return p.r > 170 && p.g < 80 && p.b < 80; }
bool IsGreen(Rgb p) { return p.g > 170 && p.r < 80 && p.b < 80; }
bool IsBlue(Rgb p) { return p.b > 170 && p.r < 80 && p.g < 80; }
bool IsWhite(Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }

TEST(EditScreen, EditModeShowsSceneAndPanelWholeOnTheDisplay) {
    if (!KitGlTest_HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    const std::string scene = CapturePath("vorlix_edit_scene.png");
    const std::string panel = CapturePath("vorlix_edit_panel.png");
    const std::string before = CapturePath("vorlix_edit_before.png");
    const std::string after = CapturePath("vorlix_edit_after.png");
    const std::string attack = CapturePath("vorlix_edit_attack.png");
    for (const std::string& path : {scene, panel, before, after, attack}) std::remove(path.c_str());
    // Windows are placed as on a first run, not where an earlier run left them.
    std::remove("imgui.ini");

    // Title -> "Edit Mode" as a player chooses it; the rest counts from the
    // first frame in which the edit mode has faded in.
    int ready = -1;
    int windows = -1, panelX = 0, panelY = 0, panelW = 0, panelH = 0, gameX = 0, gameY = 0;
    SDL_Rect display{};
    int movedPanelX = 0, movedPanelY = 0, movedGameX = 0, movedGameY = 0;
    float sizeAtCapture = 0.0f, sizeAfter = 0.0f;
    KitGlTest_SetFrameHook([&](int frame) {
        if (frame == 0) PinLoadedLibraries();
        const int keys[] = {KEY_RETURN, KEY_RETURN, KEY_DOWN, KEY_DOWN, KEY_RETURN, KEY_RETURN};
        if (frame < 6) KitGlTest_SetKey(keys[frame], frame % 2 == 0);
        if (ready < 0 && sceneState == SceneState::EditMode && fadeAlpha == 0) {
            ready = frame;
            KitTest_PressPanelItem("Edit Mode/Collision");
            KitTest_PressPanelItem("Edit Mode/Collision/Fist");
        }
        if (ready < 0) {
            if (frame > 400) KitGlTest_SetKey(KEY_BACK, true);   // never got there: give up
            return;
        }
        const int t = frame - ready;
        if (t == 5) {
            KitTest_CaptureNextFrame(scene.c_str());
            KitGlTest_CapturePanelWindow(0, panel.c_str());
            windows = KitGlTest_PanelWindowCount();
            KitGlTest_GetPanelWindowRect(0, &panelX, &panelY, &panelW, &panelH);
            GetWindowOrigin(&gameX, &gameY);
            auto* window = static_cast<SDL_Window*>(GetWindowHandle());
            SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &display);
        }
        // The typed size lands during the panel drawing of frame t = 9, after
        // that frame's capsules: t = 9 still shows the old size, t = 10 the new.
        if (t == 7) KitTest_TypePanelValue("Edit Mode/Collision/Fist/Size", "25");
        if (t == 8) {
            sizeAtCapture = editColl.fistSize;
            KitTest_CaptureNextFrame(before.c_str());
        }
        if (t == 9) {
            sizeAfter = editColl.fistSize;
            KitTest_CaptureNextFrame(after.c_str());
        }
        // The game window moves to where the panel fits beside it; the
        // panel's window follows it there.
        if (t == 10) {
            auto* window = static_cast<SDL_Window*>(GetWindowHandle());
            SDL_SetWindowPosition(window, display.x + 40, gameY + 30);
        }
        if (t == 13) {
            KitGlTest_GetPanelWindowRect(0, &movedPanelX, &movedPanelY, nullptr, nullptr);
            GetWindowOrigin(&movedGameX, &movedGameY);
        }
        // The attack test's buttons first appear inside the game window.
        if (t == 14) KitTest_PressPanelItem("Edit Mode/StartTest");
        if (t == 16) KitTest_CaptureNextFrame(attack.c_str());
        if (t == 18) KitGlTest_SetKey(KEY_BACK, true);
    });
    const int code = WinMain();
    KitGlTest_SetFrameHook(nullptr);
    KitGlTest_SetKey(KEY_BACK, false);
    ASSERT_EQ(code, 0);
    ASSERT_GE(ready, 0) << "the edit mode was never reached";
    EXPECT_NE(sizeAtCapture, 25.0f);
    EXPECT_EQ(sizeAfter, 25.0f);

    // The game window opens centred on the display (xvfb-run's 2048 x 1024
    // screen here), which leaves no room for the panel 1280 pixels right of
    // it: the panel's window comes left over the game window's right part,
    // its right edge at the display's.
    EXPECT_EQ(gameX, display.x + (display.w - 1280) / 2);
    EXPECT_EQ(gameY, display.y + (display.h - 720) / 2);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(panelX + panelW, display.x + display.w) << "display " << display.w << " wide";
    EXPECT_LT(panelX, gameX + 1280);
    EXPECT_EQ(panelY, gameY);
    EXPECT_EQ(panelW, 500);
    EXPECT_EQ(panelH, 800);
    // Moved left, the game window has the panel's window right beside it.
    EXPECT_EQ(movedGameX, display.x + 40);
    EXPECT_EQ(movedGameY, gameY + 30);
    EXPECT_EQ(movedPanelX, movedGameX + 1280);
    EXPECT_EQ(movedPanelY, movedGameY);

    DecodedImage view, panelImage, beforeImage, afterImage, attackImage;
    ASSERT_EQ(DecodeImageFile(scene.c_str(), view), 0);
    ASSERT_EQ(DecodeImageFile(panel.c_str(), panelImage), 0);
    ASSERT_EQ(DecodeImageFile(before.c_str(), beforeImage), 0);
    ASSERT_EQ(DecodeImageFile(after.c_str(), afterImage), 0);
    ASSERT_EQ(DecodeImageFile(attack.c_str(), attackImage), 0);

    // The white grid, the three axes and the capsules in the game window.
    EXPECT_GT(CountPixels(view, 0, 0, 1280, 720, IsWhite), 2000);
    EXPECT_GT(CountPixels(view, 0, 0, 1280, 720, IsBlue), 100);
    EXPECT_GT(CountPixels(view, 0, 0, 1280, 720, IsRed), 100);
    EXPECT_GT(CountPixels(view, 0, 0, 1280, 720, IsGreen), 100);
    // The active panel's title bar is pure red across its width.
    EXPECT_GT(CountPixels(panelImage, 0, 0, 500, 18, [](Rgb p) { return p.r > 230 && p.g < 20 && p.b < 20; }),
              500 * 10);

    // The bigger fist shows in the frame after the change.
    const int redBefore = CountPixels(beforeImage, 0, 0, 1280, 720, IsRed);
    const int redAfter = CountPixels(afterImage, 0, 0, 1280, 720, IsRed);
    EXPECT_GT(redAfter, redBefore * 3 / 2) << redBefore << " -> " << redAfter;

    // "AttackButton": 200 x 140 at (60, 60) of the game window, the panels'
    // near-black background under its four buttons.
    auto panelBackground = [](Rgb p) { return p.r < 25 && p.g < 25 && p.b < 25; };
    EXPECT_EQ(CountPixels(view, 60, 80, 260, 200, panelBackground), 0);
    EXPECT_GT(CountPixels(attackImage, 60, 80, 260, 200, panelBackground), 200 * 120 / 4);
}

}  // namespace
