// shown_window.h - what the probes ask of the display server about the
// game's windows, and how they report it, in desktop pixels.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <optional>

struct ProbeRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Where a window's client area is once the display server shows it (a window
// manager places and maps it in its own time); nothing until then.
inline std::optional<ProbeRect> ShownRect(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    Display* display = info.info.x11.display;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, info.info.x11.window, &a) || a.map_state != IsViewable) return std::nullopt;
    ProbeRect r{0, 0, a.width, a.height};
    Window child;
    XTranslateCoordinates(display, info.info.x11.window, a.root, 0, 0, &r.x, &r.y, &child);
    return r;
}

// Each line as soon as it is known, so a game that hangs later still tells it.
inline void PrintRect(const char* what, const ProbeRect& r) {
    std::printf("%s %d %d %d %d\n", what, r.x, r.y, r.width, r.height);
    std::fflush(stdout);
}
