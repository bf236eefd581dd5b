// gl_imgui.cpp - Dear ImGui bound to the kit's SDL2 window and GL context
// as the gl backend's panel glue (kit_imgui_backend.h).
//
// Dear ImGui 1.86 has one display, no multi-viewport. The glue makes that one
// display cover the desktop, so ImGui coordinates are desktop coordinates:
// - each of the kit's windows shows the ImGui plane from a view origin: the
//   main window from its own desktop corner, so the panels inside it appear
//   where they lie and the rest is clipped;
// - UpdatePlatformWindows opens a borderless OS window for each panel that
//   does not fit inside the main window (and closes it when the panel goes).
//   It lies over the panel's rectangle where that is whole on the main
//   window's display, else it is moved onto that display (PlacePanelWindow)
//   and still shows the panel from the panel's own corner;
// - rendering and input both go through the view origin: a window renders the
//   draw data with it, and a pointer event on a window becomes the ImGui
//   point view origin + the event's point, so a click acts on what is shown
//   under it wherever the window was moved;
// - while a button is held, the shift between the desktop and the ImGui plane
//   (view origin - desktop corner) of the window the press began in stays as
//   it was at the press, and every pointer event maps through it. A view that
//   followed the panel being dragged would map each motion through a view the
//   last one had already moved, and the panel would run away from the
//   pointer. The panel being dragged keeps that shift in its own window, so
//   it follows the pointer one to one and shows under the pointer what the
//   pointer maps to; dragged past the display's edge its window is cut there
//   (PlaceDraggedPanelWindow) and the panel slides off it, as off the screen.
//   At the release the usual placement returns;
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

namespace {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(const Rect& r) const {
        return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
    }
};

struct PanelWindow {
    ImGuiID id = 0;
    SDL_Window* window = nullptr;
    Rect placed;                 // the OS window's desktop rectangle, as asked of the display server
    int viewX = 0, viewY = 0;    // the ImGui point shown at its top-left corner: the panel's own corner
    bool used = false;
    std::string capturePath;
};

struct Glue {
    bool platform = false, renderer = false;
    Uint64 lastCounter = 0;
    bool mouseValid = false;
    ImVec2 mouse{-FLT_MAX, -FLT_MAX};    // desktop position of the pointer
    bool held[3] = {}, pressed[3] = {};  // pressed: went down since the last frame (a quick click still counts)
    // While a button is held: the press was on one of the kit's windows, and
    // that window's view origin - desktop corner at the press.
    bool shiftFrozen = false;
    int shiftX = 0, shiftY = 0;
    bool serverPointer = false;   // the display server tells where the pointer is on the desktop (X11)
    float wheelX = 0, wheelY = 0;
    SDL_Cursor* cursors[ImGuiMouseCursor_COUNT] = {};
    char* clipboard = nullptr;
    std::vector<PanelWindow> panels;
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

// The ImGui point that one of the kit's windows shows at its top-left corner:
// a panel window's view origin, else (the main window) its desktop corner.
bool ViewOriginById(Uint32 windowId, int* x, int* y) {
    for (const PanelWindow& p : g_glue.panels) {
        if (p.window && SDL_GetWindowID(p.window) == windowId) {
            *x = p.viewX;
            *y = p.viewY;
            return true;
        }
    }
    return GlWindowOriginById(windowId, x, y);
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
}

// A motion event comes in its window's terms, and the window the press began
// in may be the one being dragged: an event made before a move of it but
// read after maps through the wrong corner, and SDL drops the motion that
// leaves the pointer where it was in a window that moved along with it. So
// while the display server holds a button down, it is asked once a frame
// where the pointer is. A press it does not know of (a test's queued event)
// keeps to the events.
void TrackHeldPointer() {
    if (!g_glue.shiftFrozen || !g_glue.serverPointer) return;
    int x = 0, y = 0;
    if ((SDL_GetGlobalMouseState(&x, &y) & (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK)) == 0) return;
    g_glue.mouse = ImVec2(float(x + g_glue.shiftX), float(y + g_glue.shiftY));
    g_glue.mouseValid = true;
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

// Where the OS window of a panel being dragged goes: over the part of the
// panel that shows on the display area, so that the panel slides off the
// display's edge as a window going off the screen does; moved onto the area
// as above when no part of it is there.
Rect PlaceDraggedPanelWindow(const Rect& shown, const Rect& area) {
    const int left = std::max(shown.x, area.x), top = std::max(shown.y, area.y);
    const int right = std::min(shown.x + shown.width, area.x + area.width);
    const int bottom = std::min(shown.y + shown.height, area.y + area.height);
    if (right <= left || bottom <= top) return PlacePanelWindow(shown, area);
    return Rect{left, top, right - left, bottom - top};
}

// Renders the frame's panels into a window of w x h pixels that shows the
// ImGui plane from (viewX, viewY): ImGui's renderer takes DisplayPos as the
// window's top-left corner.
void RenderAt(ImDrawData* data, SDL_Window* window, int viewX, int viewY, int w, int h) {
    if (!data || !data->Valid || w <= 0 || h <= 0) return;
    int fw = 0, fh = 0;
    SDL_GL_GetDrawableSize(window, &fw, &fh);
    ImDrawData view = *data;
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
    g_glue.mouseValid = false;
    g_glue.shiftFrozen = false;
    // Elsewhere SDL answers a global query with the point in a window.
    const char* driver = SDL_GetCurrentVideoDriver();
    g_glue.serverPointer = driver && std::strcmp(driver, "x11") == 0;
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

    TrackHeldPointer();
    io.MousePos = g_glue.mouseValid ? g_glue.mouse : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int i = 0; i < 3; ++i) {
        io.MouseDown[i] = g_glue.held[i] || g_glue.pressed[i];
        g_glue.pressed[i] = false;
    }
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
        if (g_glue.held[i]) g_glue.pressed[i] = true;
        if (!wasHeld && AnyButtonHeld()) FreezeShift(e.button.windowID);
        if (!AnyButtonHeld()) g_glue.shiftFrozen = false;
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
            if (!AnyButtonHeld()) g_glue.mouseValid = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: io.AddFocusEvent(true); break;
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
    Rect main = MainRect();
    RenderAt(drawData, win.window, main.x, main.y, main.width, main.height);
}

// ---- Panel windows ------------------------------------------------------------------------

// A panel window is a transient of the game window for the window manager,
// so it stays above it: a moved one lies over the game window's right part.
SDL_Window* OpenPanelWindow(const std::string& title, const Rect& r) {
    SDL_Window* window = SDL_CreateWindow(title.c_str(), r.x, r.y, r.width, r.height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR |
                                              SDL_WINDOW_HIDDEN);
    if (!window) return nullptr;
    SDL_SetWindowModalFor(window, GlWindow().window);
    SDL_ShowWindow(window);
    return window;
}

void BackendImGui_UpdatePanelWindows() {
    ImGuiContext* g = ImGui::GetCurrentContext();
    const GlWindowState& win = GlWindow();
    if (!g || !win.window) return;
    const Rect main = MainRect();
    std::optional<Rect> area;   // asked of the display server once a panel needs a window
    bool areaAsked = false;
    // The panel being dragged keeps the shift frozen at the press, so that
    // what shows under the pointer is what the pointer maps to.
    const ImGuiWindow* dragged = g->MovingWindow && g_glue.shiftFrozen ? g->MovingWindow->RootWindow : nullptr;
    for (PanelWindow& p : g_glue.panels) p.used = false;
    for (ImGuiWindow* w : g->Windows) {
        if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
        Rect panel;
        panel.x = int(std::floor(w->Pos.x));
        panel.y = int(std::floor(w->Pos.y));
        panel.width = int(std::ceil(w->Pos.x + w->Size.x)) - panel.x;
        panel.height = int(std::ceil(w->Pos.y + w->Size.y)) - panel.y;
        if (panel.width <= 0 || panel.height <= 0 || main.Contains(panel)) continue;
        // A popup or tooltip that lies on a panel window shows in that window.
        bool covered = false;
        for (const PanelWindow& p : g_glue.panels)
            if (p.used && Rect{p.viewX, p.viewY, p.placed.width, p.placed.height}.Contains(panel)) covered = true;
        if (covered) continue;
        if (!areaAsked) area = MainDisplayArea();
        areaAsked = true;
        Rect placed = panel;
        if (w == dragged) {
            // Where the panel shows through the frozen shift.
            placed.x -= g_glue.shiftX;
            placed.y -= g_glue.shiftY;
            if (area) placed = PlaceDraggedPanelWindow(placed, *area);
        } else if (area) {
            placed = PlacePanelWindow(panel, *area);
        }
        PanelWindow* window = nullptr;
        for (PanelWindow& p : g_glue.panels)
            if (p.id == w->ID && p.window) window = &p;
        if (!window) {
            // What can throw comes before the OS window exists: once it does,
            // nothing may come between it and the list that owns it.
            PanelWindow p;
            p.id = w->ID;
            const std::string title = VisibleName(w->Name);
            g_glue.panels.reserve(g_glue.panels.size() + 1);
            p.window = OpenPanelWindow(title, placed);
            if (!p.window) continue;
            p.placed = placed;
            g_glue.panels.push_back(std::move(p));
            window = &g_glue.panels.back();
        }
        if (window->placed.x != placed.x || window->placed.y != placed.y)
            SDL_SetWindowPosition(window->window, placed.x, placed.y);
        if (window->placed.width != placed.width || window->placed.height != placed.height)
            SDL_SetWindowSize(window->window, placed.width, placed.height);
        window->placed = placed;
        window->viewX = w == dragged ? placed.x + g_glue.shiftX : panel.x;
        window->viewY = w == dragged ? placed.y + g_glue.shiftY : panel.y;
        window->used = true;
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
        RenderAt(data, p.window, p.viewX, p.viewY, p.placed.width, p.placed.height);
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
