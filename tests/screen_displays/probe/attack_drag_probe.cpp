// attack_drag_probe - plays the game on the display it is started on (its
// working folder has data/) into the edit mode's attack test, and works the
// panels with the real pointer: XTest and the display server press, grab and
// move it as a player's mouse, a tablet, a remote desktop or an automation
// tool would. The pointer moves three ways: by relative motion (a mouse), by
// absolute motion (a tablet, a remote desktop) and by a warp (automation):
//
// - the "Hp" slider of the "Edit Mode" panel, pressed and moved 80 pixels
//   right, once each way;
// - the "AttackButton" window dragged by its title bar: from where it opens
//   in the game window to past the display's right edge and dropped there
//   (press A), pressed again where its own OS window shows it, further right
//   and back onto the display (B), a little where that window lies over it,
//   pressed and moved at once (C), back into the game window across the
//   "Edit Mode" panel's window (D), and to the display's right edge again,
//   where the "Edit Mode" panel's window is captured while it is held
//   there (E);
//
// then it clicks "Light" where the window shows it. Started as
// "attack_drag_probe dock" it first puts a dock along the display's bottom
// edge, as a taskbar, and only drags the window down over it and drops it
// there (press A). It prints, in desktop pixels:
//
//   display X Y W H      the usable area of the game window's display
//   game X Y W H         the game window
//   slider HOW BEFORE AFTER
//                        the Hp value once the button went down on the
//                        slider, and after 80 pixels of travel
//   press A..E HOW PX PY MX MY GX GY W H
//                        the button goes down on the title bar: how the
//                        pointer moves in this drag, the window's position on
//                        the ImGui plane, the point the pointer maps to, the
//                        pointer on the desktop, the window's size
//   step DX DY PX PY MX MY UX UY ON WX WY WW WH
//                        after one step of travel with the button held:
//                        DX DY the pointer's travel since the press, PX PY
//                        the window's position on the ImGui plane, MX MY the
//                        ImGui point the pointer maps to, UX UY the ImGui
//                        point drawn under the pointer, ON the window the
//                        display server has under it (attack: the window's
//                        own, game, other), WX..WH the window's own OS window
//                        (0 0 0 0 while it has none)
//   release PX PY MX MY UX UY ON WX WY WW WH
//                        the button went up, and the windows have settled:
//                        the same fields as a step's
//   edit_window DIFFERING PIXELS
//                        the "Edit Mode" panel's window with "AttackButton"
//                        held at the display's edge against the same window
//                        with "AttackButton" far from it: how many pixels
//                        differ, of how many
//   light ON BEFORE AFTER   the click on "Light": the window under the
//                        pointer, and whether the boss was in its light
//                        attack before and after (1) or not (0)
//
// Exit 0 once all is printed, 1 when the game never got that far.
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/scene_flow.h"
#include "app/win_main.h"
#include "common/game_types.h"
#include "editor/edit_mode.h"
#include "fighters/boss.h"
#include "image_decode.h"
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

// How the pointer gets somewhere.
enum class Move { ByDelta, ToPoint, ByWarp };
const char* const kMoveNames[] = {"relative", "absolute", "warp"};

// The probe's own connection to the display server, for the pointer.
Display* g_server = nullptr;

Point PointerNow() {
    Window root, child;
    Point p;
    int wx, wy;
    unsigned mask;
    XQueryPointer(g_server, DefaultRootWindow(g_server), &root, &child, &p.x, &p.y, &wx, &wy, &mask);
    return p;
}

void MovePointer(Move how, Point to) {
    switch (how) {
    case Move::ByDelta: {
        const Point now = PointerNow();
        XTestFakeRelativeMotionEvent(g_server, to.x - now.x, to.y - now.y, CurrentTime);
        break;
    }
    case Move::ToPoint: XTestFakeMotionEvent(g_server, -1, to.x, to.y, CurrentTime); break;
    case Move::ByWarp: XWarpPointer(g_server, None, DefaultRootWindow(g_server), 0, 0, 0, 0, to.x, to.y); break;
    }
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

// A dock along the display's bottom edge, as a taskbar is: the window manager
// keeps the rest of the display as its usable area.
void MakeDock(int height) {
    Screen* screen = DefaultScreenOfDisplay(g_server);
    const int width = WidthOfScreen(screen);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x404040;
    const Window dock = XCreateWindow(g_server, DefaultRootWindow(g_server), 0, HeightOfScreen(screen) - height, width,
                                      height, 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    const Atom dockType = XInternAtom(g_server, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(g_server, dock, XInternAtom(g_server, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dockType), 1);
    // Left, right, top, bottom; then where each runs: the bottom along the
    // whole width.
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
    XChangeProperty(g_server, dock, XInternAtom(g_server, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XMapWindow(g_server, dock);
    XSync(g_server, False);
}

ImGuiWindow* AttackWindow() { return ImGui::FindWindowByName("AttackButton"); }

// The glue's OS window that shows the named panel, -1 while it has none.
int PanelNamed(const char* name) {
    for (int i = 0; i < KitGlTest_PanelWindowCount(); ++i) {
        auto* window = static_cast<SDL_Window*>(KitGlTest_PanelWindowHandle(i));
        if (window && std::strcmp(SDL_GetWindowTitle(window), name) == 0) return i;
    }
    return -1;
}
int AttackPanel() { return PanelNamed("AttackButton"); }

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

// The "AttackButton" window as it stands, in the fields of a step line.
void PrintWindowState(Point pointer) {
    ImGuiWindow* w = AttackWindow();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const char* on = "";
    const Point drawn = DrawnAt(pointer, &on);
    const int i = AttackPanel();
    ProbeRect own;
    if (i >= 0) own = ShownRect(static_cast<SDL_Window*>(KitGlTest_PanelWindowHandle(i))).value_or(own);
    std::printf("%d %d %d %d %d %d %s %d %d %d %d\n", int(w->Pos.x), int(w->Pos.y), int(mouse.x), int(mouse.y),
                drawn.x, drawn.y, on, own.x, own.y, own.width, own.height);
}

// An item's id as the panel code makes it: the window's title, then each
// tree node and the label hashed onto what encloses it.
ImGuiID ItemId(std::initializer_list<const char*> path) {
    ImGuiID seed = 0;
    for (const char* name : path) seed = ImHashStr(name, 0, seed);
    return seed;
}

// How many pixels of two pictures of one size differ (-1: not comparable).
long DifferingPixels(const char* a, const char* b, long* total) {
    DecodedImage first, second;
    if (DecodeImageFile(a, first) != 0 || DecodeImageFile(b, second) != 0 || first.width != second.width ||
        first.height != second.height || first.rgba.size() != second.rgba.size())
        return -1;
    long differing = 0;
    for (size_t i = 0; i < first.rgba.size(); i += 4)
        differing += std::memcmp(&first.rgba[i], &second.rgba[i], 3) != 0;
    *total = long(first.rgba.size() / 4);
    return differing;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dock = argc > 1 && std::strcmp(argv[1], "dock") == 0;
    g_server = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!g_server || !XTestQueryExtension(g_server, &event, &error, &major, &minor)) {
        std::printf("no XTest on the display\n");
        return 1;
    }
    // Relative motion travels as far as asked: no acceleration.
    XChangePointerControl(g_server, True, True, 1, 1, 0);
    if (dock) MakeDock(60);
    const int giveUp = 2700;   // frames: 45 s at 60 a second
    const int settle = 6;      // frames for the pointer's events to arrive and the windows to move
    bool shown = false, finished = false;
    int ready = -1, next = 0;
    size_t action = 0;
    Point grab, pointer;
    Move how = Move::ByDelta;
    int lightBefore = -1;
    float sliderBefore = 0;
    ImRect hp;   // the Hp slider on the desktop
    const ImGuiID hpId = ItemId({"Edit Mode", "Status", "Hp"});

    // The whole play, one action a step, each once the one before has
    // settled; made once the window is there, each place worked out when
    // its action comes.
    std::vector<std::function<void()>> actions;
    const auto wait = [&] { actions.push_back([] {}); };
    const auto sliderTest = [&](Move move) {
        actions.push_back([] { KitTest_TypePanelValue("Edit Mode/Status/Hp", "150"); });
        wait();
        actions.push_back([&, move] {
            how = move;
            pointer = {int(hp.Min.x + hp.GetWidth() * 0.4f), int(hp.GetCenter().y)};
            MovePointer(how, pointer);
        });
        actions.push_back([] { PressButton(true); });
        actions.push_back([&] {
            sliderBefore = editStatus.Hp;
            pointer.x += 80;
            MovePointer(how, pointer);
        });
        actions.push_back([&, move] {
            std::printf("slider %s %g %g\n", kMoveNames[int(move)], double(sliderBefore), double(editStatus.Hp));
            PressButton(false);
        });
    };
    // With `withPress`, the pointer goes on that far at once with the press,
    // as a remote desktop or an automation tool sends them.
    const auto pressOnTitle = [&](const char* which, Move move, std::optional<Travel> withPress = std::nullopt) {
        actions.push_back([&, move] {
            // The title bar's point the drag holds, 40 pixels in: past the
            // collapse arrow.
            how = move;
            ImGuiWindow* w = AttackWindow();
            grab = DesktopOf(ImVec2(w->Pos.x + 40.0f, w->Pos.y + w->TitleBarHeight() / 2));
            pointer = grab;
            MovePointer(how, grab);
        });
        actions.push_back([&, which, move, withPress] {
            PressButton(true);
            if (withPress) MovePointer(how, {grab.x + withPress->dx, grab.y + withPress->dy});
            ImGuiWindow* w = AttackWindow();
            const ImVec2 mouse = ImGui::GetIO().MousePos;
            std::printf("press %s %s %d %d %d %d %d %d %d %d\n", which, kMoveNames[int(move)], int(w->Pos.x),
                        int(w->Pos.y), int(mouse.x), int(mouse.y), grab.x, grab.y, int(w->Size.x), int(w->Size.y));
        });
    };
    // One step of travel from the press, worked out when it comes.
    const auto stepBy = [&](std::function<Travel()> travel) {
        actions.push_back([&, travel] {
            const Travel t = travel();
            pointer = {grab.x + t.dx, grab.y + t.dy};
            MovePointer(how, pointer);
        });
        actions.push_back([&] {
            std::printf("step %d %d ", pointer.x - grab.x, pointer.y - grab.y);
            PrintWindowState(pointer);
        });
    };
    const auto step = [&](Travel t) { stepBy([t] { return t; }); };
    const auto release = [&] {
        actions.push_back([] { PressButton(false); });
        actions.push_back([&] {
            std::printf("release ");
            PrintWindowState(pointer);
        });
    };
    // From where the window is until it lies 40 pixels past the display's
    // right edge.
    const auto toTheEdge = [&](const SDL_Rect& area) {
        ImGuiWindow* w = AttackWindow();
        return area.x + area.w + 40 - int(w->Size.x) - int(w->Pos.x);
    };
    const auto captureEditWindow = [&](const char* path) {
        actions.push_back([path] { KitGlTest_CapturePanelWindow(PanelNamed("Edit Mode"), path); });
    };
    const auto plan = [&] {
        SDL_Rect area{};
        auto* game = static_cast<SDL_Window*>(GetWindowHandle());
        SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(game), &area);
        PrintRect("display", {area.x, area.y, area.w, area.h});
        PrintRect("game", ShownRect(game).value_or(ProbeRect{}));
        if (dock) {
            // Down until the window's lower 60 pixels lie over the dock.
            ImGuiWindow* w = AttackWindow();
            const int down = area.y + area.h + 60 - int(w->Size.y) - int(w->Pos.y);
            pressOnTitle("A", Move::ToPoint);
            for (Travel t : {Travel{0, down / 3}, Travel{0, down * 2 / 3}, Travel{0, down}}) step(t);
            release();
            actions.push_back([&] { finished = true; });
            return;
        }
        // The slider: one way of moving after the other.
        for (Move move : {Move::ByDelta, Move::ToPoint, Move::ByWarp}) sliderTest(move);
        // Press A: from the game window until the window lies 40 pixels past
        // the display's right edge; the first steps as small as a player's.
        const int across = toTheEdge(area);
        pressOnTitle("A", Move::ByDelta);
        for (Travel t : {Travel{10, 0}, Travel{20, 0}, Travel{30, 10}, Travel{across / 3, 20},
                         Travel{across * 2 / 3, 20}, Travel{across, 20}})
            step(t);
        release();
        // Press B: where the window's own OS window shows it, further past
        // the edge and back until it lies whole on the display.
        pressOnTitle("B", Move::ToPoint);
        for (Travel t : {Travel{10, 0}, Travel{20, 0}, Travel{30, 10}, Travel{60, 20}, Travel{100, 20},
                         Travel{40, 10}, Travel{-20, 0}, Travel{-60, 0}})
            step(t);
        release();
        // Press C: where its OS window now lies over it, so the window moves
        // along with the pointer.
        pressOnTitle("C", Move::ByWarp, Travel{10, 0});
        for (Travel t : {Travel{10, 0}, Travel{20, 10}, Travel{5, 0}}) step(t);
        release();
        // Press D: back into the game window, 20 pixels a step, across the
        // "Edit Mode" panel's window, which lies over the game window's
        // right part on this display, until clear of it.
        pressOnTitle("D", Move::ByWarp);
        for (int dx = -20; dx >= -560; dx -= 20) step(Travel{dx, 0});
        release();
        // Press E: to the display's edge again, held there while the
        // "Edit Mode" panel's window is captured, then dropped.
        captureEditWindow("edit_window_alone.png");
        wait();
        pressOnTitle("E", Move::ToPoint);
        stepBy([&, area] { return Travel{toTheEdge(area), 0}; });
        captureEditWindow("edit_window_beside.png");
        wait();
        actions.push_back([] {
            long total = 0;
            const long differing = DifferingPixels("edit_window_alone.png", "edit_window_beside.png", &total);
            std::printf("edit_window %ld %ld\n", differing, total);
        });
        release();
        // The test again from its start, so the boss stands far from the
        // player and chooses no attack of its own.
        actions.push_back([] { KitTest_PressPanelItem("Edit Mode/FinishTest"); });
        actions.push_back([] { KitTest_PressPanelItem("Edit Mode/StartTest"); });
        wait();
        wait();
        actions.push_back([&] {
            // "Light" is the window's first button, 180 x 20.
            const ImVec2 corner = AttackWindow()->DC.CursorStartPos;
            pointer = DesktopOf(ImVec2(corner.x + 90.0f, corner.y + 10.0f));
            MovePointer(Move::ByWarp, pointer);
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

    int statusAsked = -1, hpAsked = -1;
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
        if (frame < next) return;
        if (actions.empty()) {
            // The attack test runs, "Status" is open and the slider found:
            // the play can be planned.
            if (!testRunning) {
                KitTest_PressPanelItem("Edit Mode/StartTest");
                next = frame + settle;
                return;
            }
            ImGuiWindow* w = AttackWindow();
            ImGuiWindow* edit = ImGui::FindWindowByName("Edit Mode");
            if (!w || !w->WasActive || !edit) return;
            if (statusAsked < 0) {
                KitTest_PressPanelItem("Edit Mode/Status");   // open: the sliders show
                statusAsked = frame;
                next = frame + settle;
                return;
            }
            if (hpAsked < 0) {
                // Where the slider lies: navigation keeps the rectangle of the
                // item it is on, from the start of the window's contents.
                ImGui::SetFocusID(hpId, edit);
                hpAsked = frame;
                next = frame + settle;
                return;
            }
            // The panel's window shows it through its own view.
            const int i = PanelNamed("Edit Mode");
            std::optional<ProbeRect> placed =
                i >= 0 ? ShownRect(static_cast<SDL_Window*>(KitGlTest_PanelWindowHandle(i))) : std::nullopt;
            int viewX = 0, viewY = 0;
            if (!placed || ImGui::GetCurrentContext()->NavId != hpId || KitGlTest_GetPanelWindowView(i, &viewX, &viewY))
                return;
            const ImRect r = edit->NavRectRel[0];
            const ImVec2 start = edit->DC.CursorStartPos;
            const float x = start.x + float(placed->x - viewX), y = start.y + float(placed->y - viewY);
            hp = ImRect(x + r.Min.x, y + r.Min.y, x + r.Max.x, y + r.Max.y);
            plan();
        }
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
