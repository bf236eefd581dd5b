// gl_imgui.cpp - Dear ImGui bound to the kit's SDL2 window and GL context
// as the gl backend's panel glue (kit_imgui_backend.h).
//
// Dear ImGui 1.86 has one display, no multi-viewport. The glue makes that one
// display cover the desktop, so ImGui coordinates are desktop coordinates:
// - each of the kit's windows shows the ImGui plane from a view origin: the
//   main window from its own desktop corner, a panel window from the point
//   that lies at its corner;
// - a panel gets an OS window of its own (a borderless window above the game
//   window) unless it lies inside the main window with no other panel's
//   window over it: merged into the main window it would be hidden there.
//   Each window draws only the panels it hosts, with the popups and tooltips
//   that lie on them, never pieces of another;
// - a panel's window lies over the panel where that is whole on the main
//   window's display. Otherwise it is moved onto the display
//   (PlacePanelWindow), and the panel is moved there in ImGui as well, so
//   the window shows it from its own corner and every later press, drag and
//   release maps one to one. Only a panel the game places itself every frame
//   (the Edit Mode panel, beside the game window) stays where the game puts
//   it and is shown through the shift; the glue notices it when the panel is
//   back at the game's place the frame after the glue moved it;
// - a panel the user holds (drags, resizes, or works an item of) is not moved
//   by the glue: it follows the pointer, its window kept above the others and
//   cut to the part on the display (PlaceDraggedPanelWindow), so it slides
//   off the display's edge as a window going off the screen does. Dropped
//   partly off the display, it is moved whole onto it;
// - a pointer event on a window becomes the ImGui point view origin + the
//   event's point. While a button is held, the shift between the desktop and
//   the ImGui plane (view origin - desktop corner) of the window the press
//   began in stays as it was at the press, and that window keeps its OS
//   window until the release. An event in the terms of a window that moves
//   with the pointer is no use: one made before a move but read after maps
//   through the wrong corner, and SDL drops the motion that leaves the
//   pointer where it was in the window. So the panel windows take no
//   keyboard focus (RefuseKeyboardFocus): the game window keeps it, and SDL
//   captures the pointer for the window with the keyboard while a button is
//   held, so every event of a press arrives in the terms of the game window,
//   which does not move, for relative and absolute moves alike. Only where
//   no event can tell (a window the glue moved under a pointer standing
//   still) is the display server asked where the pointer is;
// - Dear ImGui 1.86 takes one pointer position and button state a frame:
//   each frame takes the pointer's events up to the first that changes a
//   button (TakePointerEvents), so a press and the moves sent with it, or a
//   quick click, reach the panels as they happened;
// - RenderPlatformWindowsDefault has the draw data rendered into each panel
//   window once the main window's frame is shown. One GL context serves all.
#include "imgui_platform.h"   // the docking and viewport flags on Dear ImGui 1.86
#include "kit_imgui_backend.h"

#include <imgui_internal.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "gl_internal.h"
#include "kit_gl_test.h"

#include <SDL_syswm.h>   // the display server's side of a panel window (X11); last: Xlib's macros meet nothing after it
#include <X11/Xutil.h>    // the window manager hints

namespace {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(const Rect& r) const {
        return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
    }
    bool Overlaps(const Rect& r) const {
        return r.x < x + width && x < r.x + r.width && r.y < y + height && y < r.y + r.height;
    }
};

struct PanelWindow {
    ImGuiID id = 0;                 // the ImGui window it hosts
    SDL_Window* window = nullptr;
    Rect placed;                    // the OS window's desktop rectangle, as asked of the display server
    int viewX = 0, viewY = 0;       // the ImGui point at its top-left corner, for the pointer from now on
    int drawX = 0, drawY = 0;       // the ImGui point at its top-left corner in this frame's draw data
    std::vector<ImDrawList*> lists; // this frame's lists of what it hosts
    bool used = false;
    bool pinned = false;            // the game places this panel every frame (see the top of the file)
    bool movedInImGui = false;      // the glue moved the panel in ImGui last frame, from (fromX, fromY)
    int fromX = 0, fromY = 0;
    bool onTop = false;             // kept above the other windows while the user holds the panel
    std::string capturePath;
};

// One of ImGui's top-level windows in this frame, and where it shows.
struct Shown {
    ImGuiWindow* window = nullptr;
    Rect rect;                   // on the ImGui plane
    bool belongs = false;        // a popup or tooltip: shown in the window of the panel it lies on
    bool held = false;           // the user holds it: the glue does not move it
    int host = -1;               // the Shown whose OS window draws it; -1: the main window
    // With an OS window of its own (host is itself):
    bool pinned = false;
    Rect placed;
    int viewX = 0, viewY = 0, drawX = 0, drawY = 0;
    bool moveInImGui = false;    // moved in ImGui to the placed corner for the next frame
    std::vector<ImDrawList*> lists;
};

// What the pointer did, on the ImGui plane, in the order it did it.
struct PointerEvent {
    bool valid = true;   // false: gone from the kit's windows
    ImVec2 at;
    int button = -1;     // 0 left, 1 right, 2 middle; -1: a move
    bool down = false;
};

struct Glue {
    bool platform = false, renderer = false;
    Uint64 lastCounter = 0;
    bool mouseValid = false;
    ImVec2 mouse{-FLT_MAX, -FLT_MAX};    // the pointer on the ImGui plane, as the last event left it
    bool held[3] = {};                   // as the last event left them
    // Dear ImGui 1.86 takes one position and one state of the buttons a
    // frame. A press and the moves after it in one frame (a remote desktop
    // or an automation tool sends them at once) would press where the
    // pointer went afterwards, and a quick click would never be down in any
    // frame. So each frame takes the events up to and including the first
    // that changes a button; the rest wait for the next frames.
    std::vector<PointerEvent> pointerEvents;
    bool imguiMouseValid = false;
    ImVec2 imguiMouse{-FLT_MAX, -FLT_MAX};
    bool imguiHeld[3] = {};
    // While a button is held: the press was on one of the kit's windows, and
    // that window's view origin - desktop corner at the press.
    bool shiftFrozen = false;
    int shiftX = 0, shiftY = 0;
    Uint32 pressWindow = 0;       // the SDL window the press began in, while a button is held
    float wheelX = 0, wheelY = 0;
    SDL_Cursor* cursors[ImGuiMouseCursor_COUNT] = {};
    char* clipboard = nullptr;
    std::vector<PanelWindow> panels;
    std::vector<Shown> shown;              // this frame's plan, made once its draw data is there
    int planFrame = -1;                    // the ImGui frame that plan belongs to
    std::vector<ImDrawList*> mainLists;    // this frame's lists the main window draws
    bool panelsPending = false;   // RenderPlatformWindowsDefault ran for this frame
};
Glue g_glue;

const char* GetClipboard(void*) {
    if (g_glue.clipboard) SDL_free(g_glue.clipboard);
    g_glue.clipboard = SDL_GetClipboardText();
    return g_glue.clipboard;
}
void SetClipboard(void*, const char* text) { SDL_SetClipboardText(text); }

int MouseIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

Rect MainRect() {
    const GlWindowState& win = GlWindow();
    Rect r;
    if (!win.window) return r;
    SDL_GetWindowPosition(win.window, &r.x, &r.y);
    SDL_GetWindowSize(win.window, &r.width, &r.height);
    return r;
}

PanelWindow* PanelById(ImGuiID id) {
    for (PanelWindow& p : g_glue.panels)
        if (p.id == id && p.window) return &p;
    return nullptr;
}

PanelWindow* PanelByWindowId(Uint32 windowId) {
    for (PanelWindow& p : g_glue.panels)
        if (p.window && SDL_GetWindowID(p.window) == windowId) return &p;
    return nullptr;
}

// The ImGui point that one of the kit's windows shows at its top-left corner:
// a panel window's view origin, else (the main window) its desktop corner.
bool ViewOriginById(Uint32 windowId, int* x, int* y) {
    if (const PanelWindow* p = PanelByWindowId(windowId)) {
        *x = p->viewX;
        *y = p->viewY;
        return true;
    }
    return GlWindowOriginById(windowId, x, y);
}

// Consecutive moves make one: the queue holds little more than a move
// between two button changes.
void QueuePointerEvent(const PointerEvent& event) {
    std::vector<PointerEvent>& queue = g_glue.pointerEvents;
    if (event.button < 0 && !queue.empty() && queue.back().button < 0)
        queue.back() = event;
    else
        queue.push_back(event);
}

// Hands Dear ImGui this frame's share of the pointer's events.
void TakePointerEvents() {
    std::vector<PointerEvent>& queue = g_glue.pointerEvents;
    size_t taken = 0;
    while (taken < queue.size()) {
        const PointerEvent& e = queue[taken++];
        g_glue.imguiMouseValid = e.valid;
        if (e.valid) g_glue.imguiMouse = e.at;
        if (e.button >= 0) {
            g_glue.imguiHeld[e.button] = e.down;
            break;
        }
    }
    queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(taken));
}

bool AnyButtonHeld() { return g_glue.held[0] || g_glue.held[1] || g_glue.held[2]; }

// While a button is held the event's window only says where the pointer is
// on the desktop (the window's corner + the event's point); the frozen shift
// takes it to the ImGui plane.
void TrackPointer(Uint32 windowId, int x, int y) {
    int ox = 0, oy = 0;
    if (g_glue.shiftFrozen) {
        if (!GlWindowOriginById(windowId, &ox, &oy)) return;
        ox += g_glue.shiftX;
        oy += g_glue.shiftY;
    } else if (!ViewOriginById(windowId, &ox, &oy)) {
        return;
    }
    g_glue.mouse = ImVec2(float(ox + x), float(oy + y));
    g_glue.mouseValid = true;
    QueuePointerEvent(PointerEvent{true, g_glue.mouse});
}

// The display server's side of an SDL window, where that is X11.
bool X11WindowOf(SDL_Window* window, Display** display, Window* x11Window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *x11Window = info.info.x11.window;
    return true;
}

// A panel window takes no keyboard focus from the window manager: the game
// window keeps it, and with it SDL's capture of the pointer while a button
// is held, which SDL gives the window that has the keyboard. Every pointer
// event of a press, on a panel or not, then arrives in the terms of the game
// window, which does not move, whatever moves with the pointer.
void RefuseKeyboardFocus(SDL_Window* window) {
    Display* display = nullptr;
    Window x11Window = 0;
    if (!X11WindowOf(window, &display, &x11Window)) return;
    XWMHints* hints = XGetWMHints(display, x11Window);
    XWMHints none{};
    XWMHints& set = hints ? *hints : none;
    set.flags |= InputHint;
    set.input = False;
    XSetWMHints(display, x11Window, &set);
    if (hints) XFree(hints);
}

// A window moved under a pointer that stands still gets no event, and SDL
// would take a later motion that lands on the point it last reported in that
// window for no motion at all. So the display server is asked where the
// pointer is (a round trip, only when a window moved under it), and SDL
// measures its next motion from there.
void FindPointerInMovedWindow(SDL_Window* window, int viewX, int viewY) {
    Display* display = nullptr;
    Window x11Window = 0, root = 0, child = 0;
    int x = 0, y = 0, inX = 0, inY = 0;
    unsigned int buttons = 0;
    if (X11WindowOf(window, &display, &x11Window)) {
        if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &inX, &inY, &buttons)) return;
    } else {
        SDL_GetGlobalMouseState(&x, &y);
    }
    int cornerX = 0, cornerY = 0;
    SDL_GetWindowPosition(window, &cornerX, &cornerY);
    g_glue.mouse = ImVec2(float(viewX + x - cornerX), float(viewY + y - cornerY));
    g_glue.mouseValid = true;
    QueuePointerEvent(PointerEvent{true, g_glue.mouse});
    SDL_WarpMouseInWindow(window, x - cornerX, y - cornerY);   // where it is: the pointer does not move
}

void FreezeShift(Uint32 windowId) {
    int viewX = 0, viewY = 0, cornerX = 0, cornerY = 0;
    g_glue.shiftFrozen = ViewOriginById(windowId, &viewX, &viewY) && GlWindowOriginById(windowId, &cornerX, &cornerY);
    g_glue.shiftX = g_glue.shiftFrozen ? viewX - cornerX : 0;
    g_glue.shiftY = g_glue.shiftFrozen ? viewY - cornerY : 0;
}

// The usable area (without taskbars and docks) of the display the main window
// is on; nothing when the display server does not say.
std::optional<Rect> MainDisplayArea() {
    const GlWindowState& win = GlWindow();
    int display = win.window ? SDL_GetWindowDisplayIndex(win.window) : -1;
    SDL_Rect usable;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return std::nullopt;
    return Rect{usable.x, usable.y, usable.w, usable.h};
}

// Where a panel's OS window goes: over the panel where that lies whole on the
// display area, else moved as little as it takes to lie whole on it (a panel
// off the right edge comes over the game window's right part) and cut to the
// area's size, showing the panel's top-left part. The game window never moves
// for a panel.
Rect PlacePanelWindow(const Rect& panel, const Rect& area) {
    Rect placed = panel;
    placed.width = std::min(panel.width, area.width);
    placed.height = std::min(panel.height, area.height);
    placed.x = std::clamp(panel.x, area.x, area.x + area.width - placed.width);
    placed.y = std::clamp(panel.y, area.y, area.y + area.height - placed.height);
    return placed;
}

// Where the OS window of a panel being held goes: over the part of the panel
// that shows on the display area, so that the panel slides off the display's
// edge as a window going off the screen does; moved onto the area as above
// when no part of it is there.
Rect PlaceDraggedPanelWindow(const Rect& shown, const Rect& area) {
    const int left = std::max(shown.x, area.x), top = std::max(shown.y, area.y);
    const int right = std::min(shown.x + shown.width, area.x + area.width);
    const int bottom = std::min(shown.y + shown.height, area.y + area.height);
    if (right <= left || bottom <= top) return PlacePanelWindow(shown, area);
    return Rect{left, top, right - left, bottom - top};
}

// Renders the given lists of the frame's draw data into a window of w x h
// pixels that shows the ImGui plane from (viewX, viewY): ImGui's renderer
// takes DisplayPos as the window's top-left corner.
void RenderAt(const ImDrawData* data, std::vector<ImDrawList*>& lists, SDL_Window* window, int viewX, int viewY, int w,
              int h) {
    if (!data || !data->Valid || lists.empty() || w <= 0 || h <= 0) return;
    int fw = 0, fh = 0;
    SDL_GL_GetDrawableSize(window, &fw, &fh);
    ImDrawData view = *data;
    view.CmdLists = lists.data();
    view.CmdListsCount = int(lists.size());
    view.TotalVtxCount = view.TotalIdxCount = 0;
    for (const ImDrawList* list : lists) {
        view.TotalVtxCount += list->VtxBuffer.Size;
        view.TotalIdxCount += list->IdxBuffer.Size;
    }
    view.DisplayPos = ImVec2(float(viewX), float(viewY));
    view.DisplaySize = ImVec2(float(w), float(h));
    view.FramebufferScale = ImVec2(float(fw) / float(w), float(fh) / float(h));
    ImGui_ImplOpenGL3_RenderDrawData(&view);
}

void DestroyPanel(PanelWindow& p) {
    if (p.window) SDL_DestroyWindow(p.window);
    p.window = nullptr;
}

// The part of a window's name that ImGui shows ("Edit Mode##x" -> "Edit Mode").
std::string VisibleName(const char* name) {
    const char* end = std::strstr(name, "##");
    return end ? std::string(name, end) : std::string(name);
}

void PlanFrame();   // with the panel windows below

}  // namespace

// ---- Platform (Win32 names) ------------------------------------------------------------

bool BackendImGui_InitPlatform(void* window) {
    if (!window) return false;
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "kit_gl_sdl2";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    const std::pair<ImGuiKey, SDL_Scancode> keys[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB}, {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN}, {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
        {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END}, {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
        {ImGuiKey_Delete, SDL_SCANCODE_DELETE}, {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_Space, SDL_SCANCODE_SPACE}, {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE}, {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
        {ImGuiKey_A, SDL_SCANCODE_A}, {ImGuiKey_C, SDL_SCANCODE_C}, {ImGuiKey_V, SDL_SCANCODE_V},
        {ImGuiKey_X, SDL_SCANCODE_X}, {ImGuiKey_Y, SDL_SCANCODE_Y}, {ImGuiKey_Z, SDL_SCANCODE_Z},
    };
    for (const auto& [key, scancode] : keys) io.KeyMap[key] = scancode;
    io.GetClipboardTextFn = GetClipboard;
    io.SetClipboardTextFn = SetClipboard;
    io.ClipboardUserData = nullptr;
    const std::pair<ImGuiMouseCursor, SDL_SystemCursor> cursors[] = {
        {ImGuiMouseCursor_Arrow, SDL_SYSTEM_CURSOR_ARROW}, {ImGuiMouseCursor_TextInput, SDL_SYSTEM_CURSOR_IBEAM},
        {ImGuiMouseCursor_ResizeAll, SDL_SYSTEM_CURSOR_SIZEALL}, {ImGuiMouseCursor_ResizeNS, SDL_SYSTEM_CURSOR_SIZENS},
        {ImGuiMouseCursor_ResizeEW, SDL_SYSTEM_CURSOR_SIZEWE}, {ImGuiMouseCursor_ResizeNESW, SDL_SYSTEM_CURSOR_SIZENESW},
        {ImGuiMouseCursor_ResizeNWSE, SDL_SYSTEM_CURSOR_SIZENWSE}, {ImGuiMouseCursor_Hand, SDL_SYSTEM_CURSOR_HAND},
        {ImGuiMouseCursor_NotAllowed, SDL_SYSTEM_CURSOR_NO},
    };
    for (const auto& [imguiCursor, sdlCursor] : cursors) g_glue.cursors[imguiCursor] = SDL_CreateSystemCursor(sdlCursor);
    g_glue.lastCounter = SDL_GetPerformanceCounter();
    g_glue.mouseValid = g_glue.imguiMouseValid = false;
    for (int i = 0; i < 3; ++i) g_glue.held[i] = g_glue.imguiHeld[i] = false;
    g_glue.pointerEvents.clear();
    g_glue.shiftFrozen = false;
    g_glue.pressWindow = 0;
    g_glue.platform = true;
    return true;
}

void BackendImGui_ShutdownPlatform() {
    GlImGui_DestroyWindows();
    for (SDL_Cursor*& c : g_glue.cursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    if (g_glue.clipboard) SDL_free(g_glue.clipboard);
    g_glue.clipboard = nullptr;
    std::vector<PointerEvent>().swap(g_glue.pointerEvents);
    g_glue.platform = false;
    if (ImGui::GetCurrentContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.BackendPlatformName = nullptr;
        io.BackendFlags &= ~ImGuiBackendFlags_HasMouseCursors;
    }
}

void BackendImGui_NewPlatformFrame() {
    ImGuiIO& io = ImGui::GetIO();
    Rect main = MainRect();
    if (main.width <= 0 || main.height <= 0) GetScreenSize(&main.width, &main.height);
    // The display spans every monitor and at least room for panels beside the
    // main window, whether or not a monitor is there.
    float right = float(main.x + main.width * 3), bottom = float(main.y + main.height * 2);
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) != 0) continue;
        right = std::max(right, float(b.x + b.w));
        bottom = std::max(bottom, float(b.y + b.h));
    }
    io.DisplaySize = ImVec2(right, bottom);
    io.DisplayFramebufferScale = ImVec2(1, 1);

    Uint64 now = SDL_GetPerformanceCounter();
    double dt = double(now - g_glue.lastCounter) / double(SDL_GetPerformanceFrequency());
    io.DeltaTime = dt > 0.0 ? float(dt) : 1.0f / 60.0f;
    g_glue.lastCounter = now;

    TakePointerEvents();
    io.MousePos = g_glue.imguiMouseValid ? g_glue.imguiMouse : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int i = 0; i < 3; ++i) io.MouseDown[i] = g_glue.imguiHeld[i];
    io.MouseWheel = g_glue.wheelY;
    io.MouseWheelH = g_glue.wheelX;
    g_glue.wheelX = g_glue.wheelY = 0;

    if (!(io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange)) {
        ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
        if (cursor >= 0 && cursor < ImGuiMouseCursor_COUNT && g_glue.cursors[cursor])
            SDL_SetCursor(g_glue.cursors[cursor]);
    }
}

void BackendImGui_HandleMessage(unsigned int message, intptr_t lparam) {
    if (message != KIT_MESSAGE_NATIVE_EVENT || !lparam || !g_glue.platform || !ImGui::GetCurrentContext()) return;
    const SDL_Event& e = *reinterpret_cast<const SDL_Event*>(lparam);
    ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
    case SDL_MOUSEMOTION: TrackPointer(e.motion.windowID, e.motion.x, e.motion.y); break;
    case SDL_MOUSEWHEEL:
        g_glue.wheelX += e.wheel.x > 0 ? 1.0f : e.wheel.x < 0 ? -1.0f : 0.0f;
        g_glue.wheelY += e.wheel.y > 0 ? 1.0f : e.wheel.y < 0 ? -1.0f : 0.0f;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The press maps through the view it was made on; the release still
        // through the shift frozen at the press.
        TrackPointer(e.button.windowID, e.button.x, e.button.y);
        int i = MouseIndex(e.button.button);
        if (i < 0) break;
        const bool wasHeld = AnyButtonHeld();
        g_glue.held[i] = e.type == SDL_MOUSEBUTTONDOWN;
        QueuePointerEvent(PointerEvent{g_glue.mouseValid, g_glue.mouse, i, g_glue.held[i]});
        if (!wasHeld && AnyButtonHeld()) {
            FreezeShift(e.button.windowID);
            g_glue.pressWindow = e.button.windowID;
        }
        if (!AnyButtonHeld()) {
            g_glue.shiftFrozen = false;
            g_glue.pressWindow = 0;
        }
        break;
    }
    case SDL_TEXTINPUT: io.AddInputCharactersUTF8(e.text.text); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int scancode = e.key.keysym.scancode;
        if (scancode >= 0 && scancode < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[scancode] = e.type == SDL_KEYDOWN;
        Uint16 mod = e.key.keysym.mod;
        io.KeyShift = (mod & KMOD_SHIFT) != 0;
        io.KeyCtrl = (mod & KMOD_CTRL) != 0;
        io.KeyAlt = (mod & KMOD_ALT) != 0;
        io.KeySuper = (mod & KMOD_GUI) != 0;
        break;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_LEAVE:
            // While a button is held the pointer belongs to the window it was
            // pressed in, which keeps reporting it; otherwise it is gone until
            // it enters one of the kit's windows again.
            if (!AnyButtonHeld()) {
                g_glue.mouseValid = false;
                QueuePointerEvent(PointerEvent{false, ImVec2(-FLT_MAX, -FLT_MAX)});
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // A window manager that does not ask (or none at all: SDL then
            // focuses every window it shows) may still give a panel the
            // keyboard; the game window takes it back.
            if (PanelByWindowId(e.window.windowID) && !AnyButtonHeld()) SDL_SetWindowInputFocus(GlWindow().window);
            io.AddFocusEvent(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: io.AddFocusEvent(false); break;
        default: break;
        }
        break;
    default: break;
    }
}

// ---- Renderer (Direct3D 11 names) -------------------------------------------------------

bool BackendImGui_InitRenderer(void* device, void* context) {
    if (!device || !context || !GlWindow().context) return false;
    g_glue.renderer = ImGui_ImplOpenGL3_Init("#version 330 core");
    return g_glue.renderer;
}

void BackendImGui_ShutdownRenderer() {
    if (g_glue.renderer) ImGui_ImplOpenGL3_Shutdown();
    g_glue.renderer = false;
    g_glue.panelsPending = false;
}

void BackendImGui_NewRendererFrame() {
    if (g_glue.renderer) ImGui_ImplOpenGL3_NewFrame();
}

void BackendImGui_RenderDrawData(ImDrawData* drawData) {
    const GlWindowState& win = GlWindow();
    if (!g_glue.renderer || !win.window) return;
    Gl2D_Flush();   // the kit's batched 2D drawing lies under the panels
    PlanFrame();    // this frame's: its draw data is made
    Rect main = MainRect();
    RenderAt(drawData, g_glue.mainLists, win.window, main.x, main.y, main.width, main.height);
}

// ---- Panel windows ------------------------------------------------------------------------

namespace {

// Whether the user holds this top-level window: drags or resizes it, or works
// one of its items. The glue then leaves its place to ImGui.
bool IsHeld(const ImGuiContext& g, const ImGuiWindow* w) {
    if (!AnyButtonHeld()) return false;
    return (g.MovingWindow && g.MovingWindow->RootWindow == w) ||
           (g.ActiveIdWindow && g.ActiveIdWindow->RootWindow == w);
}

// Where a top-level window with an OS window of its own shows (see the top of
// the file).
void PlaceOwn(Shown& s, const std::optional<Rect>& area) {
    const Rect& r = s.rect;
    PanelWindow* p = PanelById(s.window->ID);
    if (p && p->movedInImGui) {
        // Back at its old place the frame after the glue moved it: the game
        // puts it there every frame.
        if (r.x == p->fromX && r.y == p->fromY) p->pinned = true;
        p->movedInImGui = false;
    }
    s.pinned = s.belongs || (p && p->pinned);
    if (s.held && !s.pinned) {
        s.placed = area ? PlaceDraggedPanelWindow(r, *area) : r;
        s.viewX = s.drawX = s.placed.x;
        s.viewY = s.drawY = s.placed.y;
        return;
    }
    // This frame's draw data has the window where it is; from the next
    // frame on, a window the glue moves in ImGui is where its OS window is.
    s.placed = area ? PlacePanelWindow(r, *area) : r;
    s.drawX = r.x;
    s.drawY = r.y;
    s.viewX = s.pinned ? r.x : s.placed.x;
    s.viewY = s.pinned ? r.y : s.placed.y;
    s.moveInImGui = !s.pinned && (s.placed.x != r.x || s.placed.y != r.y);
}

bool UnderAPanelWindow(const Rect& r) {
    for (const Shown& s : g_glue.shown)
        if (s.host == &s - g_glue.shown.data() && s.placed.Overlaps(r)) return true;
    return false;
}

// The window that shows a popup or tooltip: the window of the panel that
// opened it (a popup), else the frontmost panel window it lies on, else the
// main window where no panel window lies over it; -2: one of its own.
int HostOfBelonging(const Shown& s, const Rect& main) {
    const std::vector<Shown>& shown = g_glue.shown;
    auto shows = [&](const Shown& host) {
        return Rect{host.drawX, host.drawY, host.placed.width, host.placed.height}.Contains(s.rect);
    };
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].window == s.window->RootWindowPopupTree && shown[i].host == int(i) && shows(shown[i]))
            return int(i);
    for (size_t i = shown.size(); i-- > 0;)
        if (shown[i].host == int(i) && !shown[i].belongs && shows(shown[i])) return int(i);
    return main.Contains(s.rect) && !UnderAPanelWindow(s.rect) ? -1 : -2;
}

// Decides, once this frame's draw data is there, which of the kit's windows
// draws each top-level window and where each OS window goes; then hands each
// window the draw lists of what it hosts.
void PlanFrame() {
    std::vector<Shown>& shown = g_glue.shown;
    shown.clear();
    g_glue.mainLists.clear();
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g || !GlWindow().window) return;
    g_glue.planFrame = ImGui::GetFrameCount();
    const Rect main = MainRect();
    for (ImGuiWindow* w : g->Windows) {
        if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
        Shown s;
        s.window = w;
        s.rect.x = int(std::floor(w->Pos.x));
        s.rect.y = int(std::floor(w->Pos.y));
        s.rect.width = int(std::ceil(w->Pos.x + w->Size.x)) - s.rect.x;
        s.rect.height = int(std::ceil(w->Pos.y + w->Size.y)) - s.rect.y;
        if (s.rect.width <= 0 || s.rect.height <= 0) continue;
        s.belongs = (w->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) != 0;
        s.held = IsHeld(*g, w);
        shown.push_back(s);
    }

    std::optional<Rect> area;   // asked of the display server once a window needs an OS window
    bool areaAsked = false;
    auto giveOwnWindow = [&](size_t i) {
        if (!areaAsked) area = MainDisplayArea();
        areaAsked = true;
        shown[i].host = int(i);
        PlaceOwn(shown[i], area);
    };
    // A panel outside the main window has an OS window; so has the panel
    // whose window the press began in, until the release: the display server
    // sends that window the pointer meanwhile.
    const PanelWindow* pressed = g_glue.pressWindow ? PanelByWindowId(g_glue.pressWindow) : nullptr;
    for (size_t i = 0; i < shown.size(); ++i)
        if (!shown[i].belongs && (!main.Contains(shown[i].rect) || (pressed && pressed->id == shown[i].window->ID)))
            giveOwnWindow(i);
    // Merged into the main window, a panel under another panel's window would
    // be hidden: it keeps a window of its own until it overlaps none (which
    // may put yet another under its own).
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i].belongs || shown[i].host >= 0 || !UnderAPanelWindow(shown[i].rect)) continue;
            giveOwnWindow(i);
            changed = true;
        }
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!shown[i].belongs) continue;
        const int host = HostOfBelonging(shown[i], main);
        if (host == -2)
            giveOwnWindow(i);
        else
            shown[i].host = host;
    }

    // Every draw list goes to the window that hosts its top-level window;
    // the lists of no window (the display's fore- and background) go to all.
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid) return;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        ImDrawList* list = data->CmdLists[l];
        const ImGuiWindow* root = nullptr;
        for (const ImGuiWindow* w : g->Windows)
            if (w->DrawList == list) root = w->RootWindow;
        int host = -3;
        for (const Shown& s : shown)
            if (s.window == root) host = s.host;
        if (host == -1 || host == -3) g_glue.mainLists.push_back(list);
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].host == int(i) && (host == int(i) || host == -3)) shown[i].lists.push_back(list);
    }
}

// A panel window is a transient of the game window for the window manager,
// so it stays above it: a moved one lies over the game window's right part.
SDL_Window* OpenPanelWindow(const std::string& title, const Rect& r) {
    SDL_Window* window = SDL_CreateWindow(title.c_str(), r.x, r.y, r.width, r.height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR |
                                              SDL_WINDOW_HIDDEN);
    if (!window) return nullptr;
    SDL_SetWindowModalFor(window, GlWindow().window);
    RefuseKeyboardFocus(window);
    SDL_ShowWindow(window);
    return window;
}

// The OS window of one planned top-level window: opened, moved and sized to
// the plan; nullptr when none can be opened.
PanelWindow* ApplyPlan(Shown& s) {
    PanelWindow* window = PanelById(s.window->ID);
    if (!window) {
        // What can throw comes before the OS window exists: once it does,
        // nothing may come between it and the list that owns it.
        PanelWindow p;
        p.id = s.window->ID;
        const std::string title = VisibleName(s.window->Name);
        g_glue.panels.reserve(g_glue.panels.size() + 1);
        p.window = OpenPanelWindow(title, s.placed);
        if (!p.window) return nullptr;
        p.placed = s.placed;
        g_glue.panels.push_back(std::move(p));
        window = &g_glue.panels.back();
    }
    const bool moved = window->placed.x != s.placed.x || window->placed.y != s.placed.y;
    if (moved) SDL_SetWindowPosition(window->window, s.placed.x, s.placed.y);
    if (window->placed.width != s.placed.width || window->placed.height != s.placed.height)
        SDL_SetWindowSize(window->window, s.placed.width, s.placed.height);
    window->placed = s.placed;
    window->viewX = s.viewX;
    window->viewY = s.viewY;
    // While a button is held the pointer is the game window's (see
    // RefuseKeyboardFocus): a panel moving then takes nothing from it.
    if (moved && !AnyButtonHeld() && SDL_GetMouseFocus() == window->window)
        FindPointerInMovedWindow(window->window, window->viewX, window->viewY);
    window->drawX = s.drawX;
    window->drawY = s.drawY;
    window->lists.swap(s.lists);
    window->pinned = s.pinned;
    if (s.held != window->onTop) {
        SDL_SetWindowAlwaysOnTop(window->window, s.held ? SDL_TRUE : SDL_FALSE);
        window->onTop = s.held;
    }
    return window;
}

}  // namespace

void BackendImGui_UpdatePanelWindows() {
    if (!ImGui::GetCurrentContext() || !GlWindow().window) return;
    if (g_glue.planFrame != ImGui::GetFrameCount()) PlanFrame();
    for (PanelWindow& p : g_glue.panels) p.used = false;
    for (size_t i = 0; i < g_glue.shown.size(); ++i) {
        Shown& s = g_glue.shown[i];
        if (s.host != int(i)) continue;
        PanelWindow* window = ApplyPlan(s);
        if (!window) continue;
        window->used = true;
        if (s.moveInImGui) {
            // Held by ImGui where it is shown from the next frame on.
            ImGui::SetWindowPos(s.window, ImVec2(float(s.placed.x), float(s.placed.y)));
            window->movedInImGui = true;
            window->fromX = s.rect.x;
            window->fromY = s.rect.y;
        }
    }
    for (PanelWindow& p : g_glue.panels)
        if (!p.used) DestroyPanel(p);
    std::erase_if(g_glue.panels, [](const PanelWindow& p) { return p.window == nullptr; });
}

// The panel windows are drawn when the main window's frame has been shown
// (GlImGui_RenderPanelWindows, called by the flip): a software GL driver may
// drop a window's unfinished back buffer when the context moves to another
// window and back, so the main window's frame is finished first.
void BackendImGui_RenderPanelWindows() {
    if (g_glue.renderer && !g_glue.panels.empty()) g_glue.panelsPending = true;
}

void GlImGui_RenderPanelWindows() {
    const GlWindowState& win = GlWindow();
    if (!g_glue.panelsPending || !g_glue.renderer || !win.window) return;
    g_glue.panelsPending = false;
    ImDrawData* data = ImGui::GetCurrentContext() ? ImGui::GetDrawData() : nullptr;
    if (!data) return;
    for (PanelWindow& p : g_glue.panels) {
        if (SDL_GL_MakeCurrent(p.window, win.context) != 0) continue;
        SDL_GL_SetSwapInterval(0);   // only the main window's flip waits for the display
        int fw = 0, fh = 0;
        SDL_GL_GetDrawableSize(p.window, &fw, &fh);
        glViewport(0, 0, fw, fh);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        RenderAt(data, p.lists, p.window, p.drawX, p.drawY, p.placed.width, p.placed.height);
        if (!p.capturePath.empty()) {
            GlCaptureBackBuffer(fw, fh, p.capturePath);
            p.capturePath.clear();
        }
        SDL_GL_SwapWindow(p.window);
    }
    SDL_GL_MakeCurrent(win.window, win.context);
    SDL_GL_SetSwapInterval(win.pacing ? 1 : 0);
    Gl2D_ApplyBaseState();
}

void GlImGui_DestroyWindows() {
    for (PanelWindow& p : g_glue.panels) DestroyPanel(p);
    std::vector<PanelWindow>().swap(g_glue.panels);   // its memory too: a glue shut down holds nothing
    std::vector<Shown>().swap(g_glue.shown);
    std::vector<ImDrawList*>().swap(g_glue.mainLists);
    g_glue.planFrame = -1;
}

// ---- Test hooks -------------------------------------------------------------------------

int KitGlTest_PanelWindowCount() { return int(g_glue.panels.size()); }

int KitGlTest_GetPanelWindowRect(int index, int* x, int* y, int* width, int* height) {
    if (index < 0 || index >= int(g_glue.panels.size())) return -1;
    const PanelWindow& p = g_glue.panels[size_t(index)];
    // Where the OS window really is, not where the glue asked it to be.
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(p.window, &wx, &wy);
    SDL_GetWindowSize(p.window, &ww, &wh);
    if (x) *x = wx;
    if (y) *y = wy;
    if (width) *width = ww;
    if (height) *height = wh;
    return 0;
}

int KitGlTest_GetPanelWindowView(int index, int* x, int* y) {
    if (index < 0 || index >= int(g_glue.panels.size())) return -1;
    const PanelWindow& p = g_glue.panels[size_t(index)];
    if (x) *x = p.viewX;
    if (y) *y = p.viewY;
    return 0;
}

void* KitGlTest_PanelWindowHandle(int index) {
    if (index < 0 || index >= int(g_glue.panels.size())) return nullptr;
    return g_glue.panels[size_t(index)].window;
}

int KitGlTest_CapturePanelWindow(int index, const char* pngPath) {
    if (!pngPath || index < 0 || index >= int(g_glue.panels.size())) return -1;
    g_glue.panels[size_t(index)].capturePath = pngPath;
    return 0;
}

int KitGlTest_PushMouseButton(int desktopX, int desktopY, int button, bool down) {
    const GlWindowState& win = GlWindow();
    SDL_Window* target = nullptr;
    int ox = 0, oy = 0;
    const Rect point{desktopX, desktopY, 1, 1};
    // Panel windows lie above the main window.
    for (auto it = g_glue.panels.rbegin(); it != g_glue.panels.rend() && !target; ++it) {
        if (it->placed.Contains(point)) {
            target = it->window;
            ox = it->placed.x;
            oy = it->placed.y;
        }
    }
    const Rect main = MainRect();
    if (!target && win.window && main.Contains(point)) {
        target = win.window;
        ox = main.x;
        oy = main.y;
    }
    if (!target) return -1;
    static const Uint8 kButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (button < 0 || button > 2) return -1;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(target);
    motion.motion.x = desktopX - ox;
    motion.motion.y = desktopY - oy;
    SDL_PushEvent(&motion);
    SDL_Event click{};
    click.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    click.button.windowID = SDL_GetWindowID(target);
    click.button.button = kButtons[button];
    click.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    click.button.clicks = 1;
    click.button.x = desktopX - ox;
    click.button.y = desktopY - oy;
    SDL_PushEvent(&click);
    return 0;
}
