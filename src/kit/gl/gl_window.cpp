// gl_window.cpp - the gl backend's window: start and end, the one-copy lock,
// events, the flip with its 60 Hz pacing, and the test hooks.
#include "gl_internal.h"
#include "kit_file.h"
#include "kit_input.h"
#include "kit_gl_test.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct WindowExtras {
    int lockFd = -1;
    int mouseButtons = 0;                   // the kit's MOUSE_INPUT_* bits
    Clock::time_point frameDeadline;        // when the last paced frame was due
    std::string capturePath;                // KitTest_CaptureNextFrame
    std::function<void(int)> frameHook;     // KitGlTest_SetFrameHook
    int framesFlipped = 0;
    // A key or button that goes down and up within one pump (a quick tap
    // while a frame is slow) stays down until the next pump, so the frame
    // between sees it held; otherwise the tap would be lost.
    std::array<bool, 256> keyWentDown{};
    std::vector<int> heldKeyUps;
    int buttonsWentDown = 0;
    int heldButtonUps = 0;
};

GlWindowState g_window;
WindowExtras g_extras;

// ---- One running copy ---------------------------------------------------------------
//
// The first copy holds an exclusive flock on a file named after the window
// title; the kernel drops it when that process ends in any way, a crash
// included, so a stale file never blocks a later start.

std::string LockPath(const std::string& title) {
    std::string name;
    for (unsigned char c : title) name += (std::isalnum(c) || c == '-' || c == '_' || c == '.') ? char(c) : '_';
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && access(runtime, W_OK) == 0) return std::string(runtime) + "/kit-" + name + ".lock";
    return "/tmp/kit-" + std::to_string(getuid()) + "-" + name + ".lock";
}

// 0 when this process now holds the lock (or no lock file can be made, in
// which case the game still starts); -1 when another copy holds it.
int TakeLock(const std::string& title) {
    std::string path = LockPath(title);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "kit: cannot open the lock file %s; a second copy will not be noticed\n", path.c_str());
        return 0;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) {
            std::fprintf(stderr, "kit: another copy of \"%s\" is already running\n", title.c_str());
            return -1;
        }
        std::fprintf(stderr, "kit: cannot lock %s; a second copy will not be noticed\n", path.c_str());
        return 0;
    }
    g_extras.lockFd = fd;
    return 0;
}

void DropLock() {
    if (g_extras.lockFd >= 0) close(g_extras.lockFd);   // closing the only descriptor releases the flock
    g_extras.lockFd = -1;
}

// ---- Window and context -----------------------------------------------------------

// A window opens centred on the first display's usable area (where a
// taskbar or dock leaves room), as SDL_WINDOWPOS_CENTERED would put it on the
// whole display; one larger than that area keeps its top-left corner on it,
// so the title bar and the picture's top-left part are never off screen.
void PlaceOnDisplay(int width, int height, int* x, int* y) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    *x = usable.x + std::max(0, (usable.w - width) / 2);
    *y = usable.y + std::max(0, (usable.h - height) / 2);
}

// A 32-bit depth buffer is not offered everywhere (Mesa under Xvfb offers 24):
// the kit takes the deepest of the asked size, 24 and 16 that exists.
bool CreateWindowAndContext(const KitConfig& config, const std::string& title) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (!config.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int depths[] = {config.depthBits, 24, 16};
    for (int depth : depths) {
        if (depth <= 0 || depth > config.depthBits) continue;
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (config.windowed) PlaceOnDisplay(config.width, config.height, &x, &y);
        g_window.window = SDL_CreateWindow(title.c_str(), x, y, config.width, config.height, flags);
        if (!g_window.window) continue;
        g_window.context = SDL_GL_CreateContext(g_window.window);
        if (g_window.context) return true;
        SDL_DestroyWindow(g_window.window);
        g_window.window = nullptr;
    }
    std::fprintf(stderr, "kit: cannot open an OpenGL 3.3 window: %s\n", SDL_GetError());
    return false;
}

// Starts SDL's video on a real display only: SDL would otherwise fall back to
// its invisible "offscreen" driver, and the game would run where nobody sees
// it. A driver the user names in SDL_VIDEODRIVER is taken as named. A display
// server that is busy accepting other clients refuses a connection for a
// moment (EAGAIN), so a named display is tried a few times.
bool InitVideo() {
    if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,KMSDRM");
    const bool displayNamed = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    for (int attempt = 0;; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        if (!displayNamed || attempt == 4) return false;
        SDL_Delay(50);
    }
}

void ApplySwapInterval() {
    // Vsync where the display has it; FlipScreen's own pacing covers the rest.
    SDL_GL_SetSwapInterval(g_window.pacing ? 1 : 0);
}

// ---- Events -------------------------------------------------------------------------------

// A pointer position reported by one of the kit's windows, in the drawing
// screen's client pixels (outside the window when it came from a panel window).
void SetMouseFromWindow(Uint32 windowId, int x, int y) {
    int cx = x, cy = y;
    if (windowId != SDL_GetWindowID(g_window.window)) {
        int wx = 0, wy = 0, mx = 0, my = 0;
        if (!GlWindowOriginById(windowId, &wx, &wy)) return;
        SDL_GetWindowPosition(g_window.window, &mx, &my);
        cx = wx + x - mx;
        cy = wy + y - my;
    }
    // A full-screen window may be larger than the drawing screen.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(g_window.window, &ww, &wh);
    if (ww > 0 && wh > 0 && (ww != g_window.width || wh != g_window.height)) {
        cx = cx * g_window.width / ww;
        cy = cy * g_window.height / wh;
    }
    KitInput_SetMousePosition(cx, cy);
}

int ButtonBit(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return MOUSE_INPUT_LEFT;
    case SDL_BUTTON_RIGHT: return MOUSE_INPUT_RIGHT;
    case SDL_BUTTON_MIDDLE: return MOUSE_INPUT_MIDDLE;
    default: return 0;
    }
}

void PressKey(int code, bool down) {
    auto held = std::find(g_extras.heldKeyUps.begin(), g_extras.heldKeyUps.end(), code);
    if (down) {
        g_extras.keyWentDown[size_t(code)] = true;
        if (held != g_extras.heldKeyUps.end()) g_extras.heldKeyUps.erase(held);   // pressed again: it stays down
        KitInput_SetKey(code, true);
    } else if (g_extras.keyWentDown[size_t(code)]) {
        if (held == g_extras.heldKeyUps.end()) g_extras.heldKeyUps.push_back(code);
    } else {
        KitInput_SetKey(code, false);
    }
}

void PressButton(int bit, bool down) {
    if (down) {
        g_extras.buttonsWentDown |= bit;
        g_extras.heldButtonUps &= ~bit;
        g_extras.mouseButtons |= bit;
    } else if (g_extras.buttonsWentDown & bit) {
        g_extras.heldButtonUps |= bit;
    } else {
        g_extras.mouseButtons &= ~bit;
    }
    KitInput_SetMouseButtons(g_extras.mouseButtons);
}

// The releases held back by the last pump take effect before this one's events.
void ReleaseHeldTaps() {
    for (int code : g_extras.heldKeyUps) KitInput_SetKey(code, false);
    g_extras.heldKeyUps.clear();
    g_extras.keyWentDown.fill(false);
    if (g_extras.heldButtonUps) {
        g_extras.mouseButtons &= ~g_extras.heldButtonUps;
        KitInput_SetMouseButtons(g_extras.mouseButtons);
    }
    g_extras.heldButtonUps = 0;
    g_extras.buttonsWentDown = 0;
}

void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: g_window.closeRequested = true; break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == SDL_GetWindowID(g_window.window))
            g_window.closeRequested = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!e.key.repeat) {
            int code = GlKeyCodeFromScancode(e.key.keysym.scancode);
            if (code > 0 && code < 256) PressKey(code, e.type == SDL_KEYDOWN);
        }
        break;
    case SDL_MOUSEMOTION: SetMouseFromWindow(e.motion.windowID, e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        SetMouseFromWindow(e.button.windowID, e.button.x, e.button.y);
        if (int bit = ButtonBit(e.button.button)) PressButton(bit, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    default: break;
    }
}

// Sleeps the rest of the frame when the swap did not wait for the display.
// Frames are due on a fixed schedule of 1/refresh s; a frame that was late by
// more than one period restarts the schedule instead of rushing to catch up.
void PaceFrame() {
    if (!g_window.pacing) return;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        1.0 / double(g_window.refreshRate > 0 ? g_window.refreshRate : 60)));
    Clock::time_point due = g_extras.frameDeadline + period;
    Clock::time_point now = Clock::now();
    if (now < due) {
        std::this_thread::sleep_until(due);
        g_extras.frameDeadline = due;
    } else if (now - due < period) {
        g_extras.frameDeadline = due;
    } else {
        g_extras.frameDeadline = now;
    }
}

}  // namespace

GlWindowState& GlWindow() { return g_window; }

bool GlWindowOriginById(Uint32 windowId, int* x, int* y) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) return false;
    SDL_GetWindowPosition(w, x, y);
    return true;
}

// ---- Backend -------------------------------------------------------------------------------

int Backend_Init(const KitConfig& config) {
    std::string title = ConvertCp932ToUtf8(config.title.c_str());
    if (TakeLock(title) != 0) return -1;
    if (!InitVideo()) {
        std::fprintf(stderr, "kit: no display to open a window on (%s)\n", SDL_GetError());
        DropLock();
        return -1;
    }
    // A click that focuses a window also acts on it, as the panels expect.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    g_window.width = config.width;
    g_window.height = config.height;
    g_window.refreshRate = config.refreshRate;
    g_window.hook = config.hook;
    g_window.closeRequested = false;
    g_extras.mouseButtons = 0;
    g_extras.heldKeyUps.clear();
    g_extras.keyWentDown.fill(false);
    g_extras.buttonsWentDown = 0;
    g_extras.heldButtonUps = 0;
    if (!CreateWindowAndContext(config, title) || SDL_GL_MakeCurrent(g_window.window, g_window.context) != 0 ||
        !Gl2D_Init(config.width, config.height)) {
        Backend_Shutdown();
        return -1;
    }
    ApplySwapInterval();
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    KitInput_SetMousePosition(mx, my);
    Backend_Clear();
    g_extras.frameDeadline = Clock::now();
    return 0;
}

void Backend_Shutdown() {
    GlImGui_DestroyWindows();
    GlParticles_Shutdown();
    GlModels_Shutdown();
    GlShadow_Shutdown();
    GlWorld_Shutdown();
    Gl2D_Shutdown();
    if (g_window.context) SDL_GL_DeleteContext(g_window.context);
    if (g_window.window) SDL_DestroyWindow(g_window.window);
    g_window.context = nullptr;
    g_window.window = nullptr;
    SDL_Quit();
    DropLock();
    g_extras.capturePath.clear();
}

int Backend_PumpEvents() {
    ReleaseHeldTaps();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (g_window.hook)
            g_window.hook(g_window.window, KIT_MESSAGE_NATIVE_EVENT, 0, reinterpret_cast<intptr_t>(&e));
        HandleEvent(e);
    }
    return g_window.closeRequested ? 1 : 0;
}

void Backend_Flip() {
    Gl2D_Flush();
    if (!g_extras.capturePath.empty()) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(g_window.window, &w, &h);
        GlCaptureBackBuffer(w, h, g_extras.capturePath);
        g_extras.capturePath.clear();
    }
    SDL_GL_SwapWindow(g_window.window);
    GlImGui_RenderPanelWindows();
    PaceFrame();
    int frame = g_extras.framesFlipped++;
    if (g_extras.frameHook) g_extras.frameHook(frame);
}

void Backend_MoveMouse(int x, int y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(g_window.window, &ww, &wh);
    if (g_window.width > 0 && g_window.height > 0 && ww > 0 && wh > 0) {
        x = x * ww / g_window.width;
        y = y * wh / g_window.height;
    }
    SDL_WarpMouseInWindow(g_window.window, x, y);
}

void* Backend_WindowHandle() { return g_window.window; }
void* Backend_Device() { return g_window.context; }
void* Backend_DeviceContext() { return g_window.context; }

void Backend_WindowOrigin(int* x, int* y) { SDL_GetWindowPosition(g_window.window, x, y); }

// ---- Test hooks ------------------------------------------------------------------------------

bool KitGlTest_HasDisplay() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (!InitVideo()) return false;
    SDL_Quit();
    return true;
}

void KitGlTest_SetPacing(bool on) {
    g_window.pacing = on;
    if (g_window.context) ApplySwapInterval();
    g_extras.frameDeadline = Clock::now();
}

void KitGlTest_FinishDrawing() {
    if (!g_window.context) return;
    Gl2D_Flush();
    glFinish();
}

void KitGlTest_SetFrameHook(std::function<void(int frame)> hook) {
    g_extras.frameHook = std::move(hook);
    g_extras.framesFlipped = 0;
}

void KitGlTest_SetKey(int code, bool down) { KitInput_SetKey(code, down); }

int KitTest_CaptureNextFrame(const char* pngPath) {
    if (!pngPath) return -1;
    g_extras.capturePath = pngPath;
    return 0;
}

void KitGlTest_WarpPointer(int desktopX, int desktopY) { SDL_WarpMouseGlobal(desktopX, desktopY); }
