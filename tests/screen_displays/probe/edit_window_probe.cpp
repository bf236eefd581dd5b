// edit_window_probe - plays the game on the display it is started on (its
// working folder has data/): the title, then the edit mode, where it clicks
// "Save" where the panel shows it and checks that both tables were written.
// It prints where the display server put the windows, in desktop pixels:
//
//   display X Y W H    the usable area of the game window's display
//   start X Y W H      the game window's client area at its first showing
//   game X Y W H       the game window's client area in the edit mode
//   panel X Y W H      the "Edit Mode" panel's window
//   saved 0|1          both tables were written by the click
//
// Exit 0 after all five lines, 1 when the game never got that far.
#include <imgui_internal.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/scene_flow.h"
#include "app/win_main.h"
#include "common/game_types.h"
#include "kit.h"
#include "kit_gl_test.h"
#include "shown_window.h"

int main() {
    namespace fs = std::filesystem;
    const int giveUp = 1200;   // frames: 20 s at 60 a second
    std::optional<ProbeRect> start;
    int ready = -1, clicked = -1, lines = 0;
    int saveX = 0, saveY = 0;
    const fs::path tables[] = {BossStatusPath, BossCollPath};
    KitGlTest_SetFrameHook([&](int frame) {
        auto* game = static_cast<SDL_Window*>(GetWindowHandle());
        if (frame >= giveUp) KitGlTest_SetKey(KEY_BACK, true);
        if (!start) {
            start = ShownRect(game);
            if (!start) return;
            SDL_Rect usable{};
            SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(game), &usable);
            PrintRect("display", {usable.x, usable.y, usable.w, usable.h});
            PrintRect("start", *start);
            lines += 2;
            ready = frame;   // from here on: Enter, Down, Enter chooses "Edit Mode"
        }
        const int keys[] = {KEY_RETURN, KEY_RETURN, KEY_DOWN, KEY_DOWN, KEY_RETURN, KEY_RETURN};
        const int t = frame - ready;
        if (t < 6) KitGlTest_SetKey(keys[t], t % 2 == 0);
        if (sceneState != SceneState::EditMode || fadeAlpha != 0) return;
        if (clicked < 0) {
            std::optional<ProbeRect> panel = ShownRect(static_cast<SDL_Window*>(KitGlTest_PanelWindowHandle(0)));
            std::optional<ProbeRect> shownGame = ShownRect(game);
            ImGuiWindow* editPanel = ImGui::FindWindowByName("Edit Mode");
            if (!panel || !shownGame || !editPanel) return;
            PrintRect("game", *shownGame);
            PrintRect("panel", *panel);
            lines += 2;
            // "Save" is the panel's first item; a point of the panel shows
            // at that point - the window's view + the window's corner.
            int viewX = 0, viewY = 0;
            KitGlTest_GetPanelWindowView(0, &viewX, &viewY);
            const ImVec2 corner = editPanel->DC.CursorStartPos, label = ImGui::CalcTextSize("Save"),
                         padding = ImGui::GetStyle().FramePadding;
            saveX = int(corner.x + padding.x + label.x / 2) - viewX + panel->x;
            saveY = int(corner.y + padding.y + label.y / 2) - viewY + panel->y;
            for (const fs::path& table : tables) fs::remove(table);
            KitGlTest_PushMouseButton(saveX, saveY, 0, true);
            clicked = frame;
        } else if (frame == clicked + 1) {
            KitGlTest_PushMouseButton(saveX, saveY, 0, false);
        } else if (frame == clicked + 4) {
            std::printf("saved %d\n", fs::exists(tables[0]) && fs::exists(tables[1]) ? 1 : 0);
            std::fflush(stdout);
            ++lines;
            KitGlTest_SetKey(KEY_BACK, true);
        }
    });
    const int code = WinMain();
    return code == 0 && lines == 5 ? 0 : 1;
}
