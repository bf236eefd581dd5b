// attack_drag_probe - plays the game on the display it is started on (its
// working folder has data/) into the edit mode's attack test, and drags the
// "AttackButton" window by its title bar with the real pointer: XTest has the
// display server press, grab and move it as a player's mouse would. First
// from where the window opens in the game window to past the display's right
// edge (press A), then, pressed again where the window's own OS window shows
// it, further right and back onto the display (press B), and a little where
// that OS window lies over it (press C); then it clicks "Light" where the
// window shows it. It prints, in desktop pixels:
//
//   display X Y W H      the usable area of the game window's display
//   press A|B|C PX PY MX MY GX GY W H
//                        the button goes down on the title bar: the window's
//                        position on the ImGui plane, the point the pointer
//                        maps to, the pointer on the desktop, the window's size
//   step DX DY PX PY MX MY UX UY ON WX WY WW WH
//                        after one step of travel with the button held:
//                        DX DY the pointer's travel since the press, PX PY
//                        the window's position on the ImGui plane, MX MY the
//                        ImGui point the pointer maps to, UX UY the ImGui
//                        point drawn under the pointer, ON the window the
//                        display server has under it (attack: the window's
//                        own, game, other), WX..WH the window's own OS window
//                        (0 0 0 0 while it has none)
//   release
//   light ON BEFORE AFTER   the click on "Light": the window under the
//                        pointer, and whether the boss was in its light
//                        attack before and after (1) or not (0)
//
// Exit 0 once all is printed, 1 when the game never got that far.
#include <X11/extensions/XTest.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "app/scene_flow.h"
#include "app/win_main.h"
#include "common/game_types.h"
#include "editor/edit_mode.h"
#include "fighters/boss.h"
#include "kit.h"
#include "kit_gl_test.h"
#include "kit_test.h"
#include "shown_window.h"

namespace {

struct Point {
    int x = 0, y = 0;
};

struct Travel {
    int dx, dy;
};

// The probe's own connection to the display server, for the pointer.
Display* g_server = nullptr;

void MovePointer(Point p) {
    XTestFakeMotionEvent(g_server, -1, p.x, p.y, CurrentTime);
    XSync(g_server, False);
}

void PressButton(bool down) {
    XTestFakeButtonEvent(g_server, 1, down ? True : False, CurrentTime);
    XSync(g_server, False);
}

Window X11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return None;
    return info.info.x11.window;
}

// The innermost window the display server has under the pointer.
Window WindowUnderPointer() {
    Window at = DefaultRootWindow(g_server), root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    while (XQueryPointer(g_server, at, &root, &child, &rx, &ry, &wx, &wy, &mask) && child != None) at = child;
    return at;
}

ImGuiWindow* AttackWindow() { return ImGui::FindWindowByName("AttackButton"); }

// The glue's OS window that shows "AttackButton", -1 while it has none.
int AttackPanel() {
    for (int i = 0; i < KitGlTest_PanelWindowCount(); ++i) {
        auto* window = static_cast<SDL_Window*>(KitGlTest_PanelWindowHandle(i));
        if (window && std::strcmp(SDL_GetWindowTitle(window), "AttackButton") == 0) return i;
    }
    return -1;
}

// The ImGui point drawn at a desktop point, by the window the display server
// has there, and which window that is.
Point DrawnAt(Point desktop, const char** on) {
    const Window under = WindowUnderPointer();
    for (int i = 0; i < KitGlTest_PanelWindowCount(); ++i) {
        auto* window = static_cast<SDL_Window*>(KitGlTest_PanelWindowHandle(i));
        std::optional<ProbeRect> r = ShownRect(window);
        if (!r || X11Window(window) != under) continue;
        *on = i == AttackPanel() ? "attack" : "other";
        int viewX = 0, viewY = 0;
        KitGlTest_GetPanelWindowView(i, &viewX, &viewY);
        return {viewX + desktop.x - r->x, viewY + desktop.y - r->y};
    }
    *on = under == X11Window(static_cast<SDL_Window*>(GetWindowHandle())) ? "game" : "other";
    return desktop;   // the game window shows the plane from its own corner
}

// Where a point of the "AttackButton" window shows on the desktop: through
// its own OS window, else in the game window, which shows the plane as it is.
Point DesktopOf(ImVec2 p) {
    const int i = AttackPanel();
    std::optional<ProbeRect> r = i >= 0 ? ShownRect(static_cast<SDL_Window*>(KitGlTest_PanelWindowHandle(i)))
                                        : std::nullopt;
    if (!r) return {int(p.x), int(p.y)};
    int viewX = 0, viewY = 0;
    KitGlTest_GetPanelWindowView(i, &viewX, &viewY);
    return {int(p.x) - viewX + r->x, int(p.y) - viewY + r->y};
}

}  // namespace

int main() {
    g_server = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!g_server || !XTestQueryExtension(g_server, &event, &error, &major, &minor)) {
        std::printf("no XTest on the display\n");
        return 1;
    }
    const int giveUp = 1800;   // frames: 30 s at 60 a second
    const int settle = 6;      // frames for the pointer's events to arrive and the windows to move
    bool shown = false, finished = false;
    int ready = -1, next = 0;
    size_t action = 0;
    Point grab, pointer;
    int lightBefore = -1;

    // The whole play, one action a step, each once the one before has
    // settled; made once the window is there, each place worked out when
    // its action comes.
    std::vector<std::function<void()>> actions;
    const auto pressOnTitle = [&](const char* which) {
        actions.push_back([&] {
            // The title bar's point the drag holds, 40 pixels in: past the
            // collapse arrow.
            ImGuiWindow* w = AttackWindow();
            grab = DesktopOf(ImVec2(w->Pos.x + 40.0f, w->Pos.y + w->TitleBarHeight() / 2));
            pointer = grab;
            MovePointer(grab);
        });
        actions.push_back([&, which] {
            PressButton(true);
            ImGuiWindow* w = AttackWindow();
            const ImVec2 mouse = ImGui::GetIO().MousePos;
            std::printf("press %s %d %d %d %d %d %d %d %d\n", which, int(w->Pos.x), int(w->Pos.y), int(mouse.x),
                        int(mouse.y), grab.x, grab.y, int(w->Size.x), int(w->Size.y));
        });
    };
    const auto step = [&](Travel t) {
        actions.push_back([&, t] {
            pointer = {grab.x + t.dx, grab.y + t.dy};
            MovePointer(pointer);
        });
        actions.push_back([&, t] {
            ImGuiWindow* w = AttackWindow();
            const ImVec2 mouse = ImGui::GetIO().MousePos;
            const char* on = "";
            const Point drawn = DrawnAt(pointer, &on);
            const int i = AttackPanel();
            ProbeRect own;
            if (i >= 0) own = ShownRect(static_cast<SDL_Window*>(KitGlTest_PanelWindowHandle(i))).value_or(own);
            std::printf("step %d %d %d %d %d %d %d %d %s %d %d %d %d\n", t.dx, t.dy, int(w->Pos.x), int(w->Pos.y),
                        int(mouse.x), int(mouse.y), drawn.x, drawn.y, on, own.x, own.y, own.width, own.height);
        });
    };
    const auto release = [&] {
        actions.push_back([] {
            PressButton(false);
            std::printf("release\n");
        });
    };
    const auto plan = [&] {
        SDL_Rect area{};
        auto* game = static_cast<SDL_Window*>(GetWindowHandle());
        SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(game), &area);
        PrintRect("display", {area.x, area.y, area.w, area.h});
        // Press A: from the game window until the window lies 40 pixels past
        // the display's right edge; the first steps as small as a player's.
        ImGuiWindow* w = AttackWindow();
        const int across = area.x + area.w + 40 - int(w->Size.x) - int(w->Pos.x);
        pressOnTitle("A");
        for (Travel t : {Travel{10, 0}, Travel{20, 0}, Travel{30, 10}, Travel{across / 3, 20},
                         Travel{across * 2 / 3, 20}, Travel{across, 20}})
            step(t);
        release();
        // Press B: where the window's own OS window shows it, further past
        // the edge and back until it lies whole on the display.
        pressOnTitle("B");
        for (Travel t : {Travel{10, 0}, Travel{20, 0}, Travel{30, 10}, Travel{60, 20}, Travel{100, 20},
                         Travel{40, 10}, Travel{-20, 0}, Travel{-60, 0}})
            step(t);
        release();
        // Press C: where its OS window now lies over it, so the window moves
        // along with the pointer.
        pressOnTitle("C");
        for (Travel t : {Travel{10, 0}, Travel{20, 10}, Travel{5, 0}}) step(t);
        release();
        actions.push_back([&] {
            // "Light" is the window's first button, 180 x 20.
            const ImVec2 corner = AttackWindow()->DC.CursorStartPos;
            pointer = DesktopOf(ImVec2(corner.x + 90.0f, corner.y + 10.0f));
            MovePointer(pointer);
        });
        actions.push_back([&] {
            lightBefore = editBoss->state;
            PressButton(true);
        });
        actions.push_back([] { PressButton(false); });
        actions.push_back([&] {
            const char* on = "";
            DrawnAt(pointer, &on);
            std::printf("light %s %d %d\n", on, lightBefore == BossState::LightAttack ? 1 : 0,
                        editBoss->state == BossState::LightAttack ? 1 : 0);
            finished = true;
        });
    };

    KitGlTest_SetFrameHook([&](int frame) {
        auto* game = static_cast<SDL_Window*>(GetWindowHandle());
        if (frame >= giveUp || finished) KitGlTest_SetKey(KEY_BACK, true);
        if (!shown) {
            shown = ShownRect(game).has_value();
            if (!shown) return;
            ready = frame;   // from here on: Enter, Down, Enter chooses "Edit Mode"
        }
        const int keys[] = {KEY_RETURN, KEY_RETURN, KEY_DOWN, KEY_DOWN, KEY_RETURN, KEY_RETURN};
        const int t = frame - ready;
        if (t < 6) KitGlTest_SetKey(keys[t], t % 2 == 0);
        if (sceneState != SceneState::EditMode || fadeAlpha != 0) return;
        if (!testRunning) {
            if (next == 0) KitTest_PressPanelItem("Edit Mode/StartTest");
            next = frame + settle;
            return;
        }
        ImGuiWindow* w = AttackWindow();
        if (!w || !w->WasActive || frame < next) return;
        if (actions.empty()) plan();
        if (action < actions.size()) {
            actions[action++]();
            std::fflush(stdout);
            next = frame + settle;
        }
    });
    const int code = WinMain();
    XCloseDisplay(g_server);
    return code == 0 && finished ? 0 : 1;
}
