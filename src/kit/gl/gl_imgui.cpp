// gl_imgui.cpp - Dear ImGui bound to the kit's SDL2 window and GL context
// as the gl backend's panel glue (kit_imgui_backend.h).
//
// Dear ImGui 1.86 has one display, no multi-viewport. The glue makes that one
// display cover the desktop, so ImGui coordinates are desktop coordinates:
// - input: every pointer event, from whichever of the kit's windows, is
//   turned into a desktop position (the window's origin + the event's point);
// - the main window renders the draw data with its own origin and size, so
//   the panels inside it appear where they lie and the rest is clipped;
// - UpdatePlatformWindows opens a borderless OS window over the rectangle of
//   each panel that does not fit inside the main window (and closes it when
//   the panel goes), and RenderPlatformWindowsDefault has the same draw data
//   rendered into each with that window's origin once the main window's frame
//   is shown. One GL context serves all.
#include "imgui_platform.h"   // the docking and viewport flags on Dear ImGui 1.86
#include "kit_imgui_backend.h"

#include <imgui_internal.h>
#include <backends/imgui_impl_opengl3.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "gl_internal.h"
#include "kit_gl_test.h"

namespace {

struct PanelWindow {
    ImGuiID id = 0;
    SDL_Window* window = nullptr;
    int x = 0, y = 0, width = 0, height = 0;   // desktop rectangle
    bool used = false;
    std::string capturePath;
};

struct Glue {
    bool platform = false, renderer = false;
    Uint64 lastCounter = 0;
    bool mouseValid = false;
    ImVec2 mouse{-FLT_MAX, -FLT_MAX};    // desktop position of the pointer
    bool held[3] = {}, pressed[3] = {};  // pressed: went down since the last frame (a quick click still counts)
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

void TrackPointer(Uint32 windowId, int x, int y) {
    int ox = 0, oy = 0;
    if (!GlWindowOriginById(windowId, &ox, &oy)) return;
    g_glue.mouse = ImVec2(float(ox + x), float(oy + y));
    g_glue.mouseValid = true;
}

void MainRect(int* x, int* y, int* w, int* h) {
    const GlWindowState& win = GlWindow();
    *x = *y = 0;
    if (win.window) SDL_GetWindowPosition(win.window, x, y);
    *w = 0;
    *h = 0;
    if (win.window) SDL_GetWindowSize(win.window, w, h);
}

// Renders the frame's panels as the OS window at this desktop rectangle sees
// them: ImGui's renderer takes DisplayPos as the window's top-left corner.
void RenderAt(ImDrawData* data, SDL_Window* window, int x, int y, int w, int h) {
    if (!data || !data->Valid || w <= 0 || h <= 0) return;
    int fw = 0, fh = 0;
    SDL_GL_GetDrawableSize(window, &fw, &fh);
    ImDrawData view = *data;
    view.DisplayPos = ImVec2(float(x), float(y));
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
    int mx = 0, my = 0, mw = 0, mh = 0;
    MainRect(&mx, &my, &mw, &mh);
    if (mw <= 0 || mh <= 0) GetScreenSize(&mw, &mh);
    // The display spans every monitor and at least room for panels beside the
    // main window, whether or not a monitor is there.
    float right = float(mx + mw * 3), bottom = float(my + mh * 2);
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
        TrackPointer(e.button.windowID, e.button.x, e.button.y);
        int i = MouseIndex(e.button.button);
        if (i < 0) break;
        g_glue.held[i] = e.type == SDL_MOUSEBUTTONDOWN;
        if (g_glue.held[i]) g_glue.pressed[i] = true;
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
            if (!g_glue.held[0] && !g_glue.held[1] && !g_glue.held[2]) g_glue.mouseValid = false;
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
    int x = 0, y = 0, w = 0, h = 0;
    MainRect(&x, &y, &w, &h);
    RenderAt(drawData, win.window, x, y, w, h);
}

// ---- Panel windows ------------------------------------------------------------------------

void BackendImGui_UpdatePanelWindows() {
    ImGuiContext* g = ImGui::GetCurrentContext();
    const GlWindowState& win = GlWindow();
    if (!g || !win.window) return;
    int mx = 0, my = 0, mw = 0, mh = 0;
    MainRect(&mx, &my, &mw, &mh);
    for (PanelWindow& p : g_glue.panels) p.used = false;
    std::vector<PanelWindow> placed;
    for (ImGuiWindow* w : g->Windows) {
        if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
        int x = int(std::floor(w->Pos.x)), y = int(std::floor(w->Pos.y));
        int r = int(std::ceil(w->Pos.x + w->Size.x)), b = int(std::ceil(w->Pos.y + w->Size.y));
        if (r <= x || b <= y) continue;
        auto inside = [&](int ox, int oy, int ow, int oh) { return x >= ox && y >= oy && r <= ox + ow && b <= oy + oh; };
        if (inside(mx, my, mw, mh)) continue;
        // A popup or tooltip that lies on a panel window shows in that window.
        bool covered = false;
        for (PanelWindow& p : g_glue.panels)
            if (p.used && inside(p.x, p.y, p.width, p.height)) covered = true;
        if (covered) continue;
        PanelWindow* panel = nullptr;
        for (PanelWindow& p : g_glue.panels)
            if (p.id == w->ID && p.window) panel = &p;
        if (!panel) {
            PanelWindow p;
            p.id = w->ID;
            p.window = SDL_CreateWindow(VisibleName(w->Name).c_str(), x, y, r - x, b - y,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
            if (!p.window) continue;
            p.x = x;
            p.y = y;
            p.width = r - x;
            p.height = b - y;
            g_glue.panels.push_back(std::move(p));
            panel = &g_glue.panels.back();
        }
        panel->used = true;
        if (panel->x != x || panel->y != y) SDL_SetWindowPosition(panel->window, x, y);
        if (panel->width != r - x || panel->height != b - y) SDL_SetWindowSize(panel->window, r - x, b - y);
        panel->x = x;
        panel->y = y;
        panel->width = r - x;
        panel->height = b - y;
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
        RenderAt(data, p.window, p.x, p.y, p.width, p.height);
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
    g_glue.panels.clear();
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

int KitGlTest_CapturePanelWindow(int index, const char* pngPath) {
    if (!pngPath || index < 0 || index >= int(g_glue.panels.size())) return -1;
    g_glue.panels[size_t(index)].capturePath = pngPath;
    return 0;
}

int KitGlTest_PushMouseButton(int desktopX, int desktopY, int button, bool down) {
    const GlWindowState& win = GlWindow();
    SDL_Window* target = nullptr;
    int ox = 0, oy = 0;
    for (auto it = g_glue.panels.rbegin(); it != g_glue.panels.rend() && !target; ++it) {
        if (desktopX >= it->x && desktopY >= it->y && desktopX < it->x + it->width && desktopY < it->y + it->height) {
            target = it->window;
            ox = it->x;
            oy = it->y;
        }
    }
    if (!target && win.window) {
        int mx = 0, my = 0, mw = 0, mh = 0;
        MainRect(&mx, &my, &mw, &mh);
        if (desktopX >= mx && desktopY >= my && desktopX < mx + mw && desktopY < my + mh) {
            target = win.window;
            ox = mx;
            oy = my;
        }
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
