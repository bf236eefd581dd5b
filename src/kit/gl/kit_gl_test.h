// kit_gl_test.h - the gl backend's hooks for screen tests and benchmarks.
//
// Only programs linked with the gl backend (vorlix_kit_window with gl/)
// include this. Desktop coordinates are those of GetWindowOrigin.
#pragma once

#include <cstddef>
#include <functional>

// A display that SDL can open (false without X11 or Wayland, e.g. outside
// xvfb-run); screen tests skip without one.
bool KitGlTest_HasDisplay();

// FlipScreen's pacing to the refresh rate and the swap's vsync; on by default.
// Benchmarks and fast tests turn both off. Takes effect at once.
void KitGlTest_SetPacing(bool on);

// Draws everything the kit has batched and waits until the GPU (or the
// software rasteriser) has finished it: benchmarks time the kit's drawing so.
void KitGlTest_FinishDrawing();

// The model renderer's counts since the last reset: the most draws either
// of its waits held, the most bytes of bone palettes and of
// processor-skinned vertices they held together, and the triangle lists it
// drew, among them the twins it left out (a list the same in everything as
// one drawn after it in the same run of opaque lists, which cannot change a
// pixel: the picture is the one drawn with it); with the GL textures the
// model bases hold now, and the bounds the waits go at (the
// semi-transparent wait's draws, a run's lists, the palette and vertex
// bytes of both).
struct KitGlTestModelCounts {
    size_t mostQueued = 0;
    size_t mostPaletteBytes = 0;
    size_t mostStreamBytes = 0;
    long long listsDrawn = 0;
    long long twinsLeftOut = 0;
    int textures = 0;
    size_t queueLimit = 0;
    size_t runLimit = 0;
    size_t paletteByteLimit = 0;
    size_t streamByteLimit = 0;
};
void KitGlTest_ResetModelCounts();
KitGlTestModelCounts KitGlTest_ModelCounts();

// The model renderer's two shortcuts, both on by default and again after
// ShutdownKit: keepState, a list of a batch sets only the GL state that
// differs from the list before it (off: every list sets all of its own);
// leaveOutTwins, a run leaves out a list that comes again the same in
// everything (off: every draw is made). Either way the picture is the same.
void KitGlTest_SetModelShortcuts(bool keepState, bool leaveOutTwins);

// Runs after every FlipScreen (frame counts from 0 at the call), so a test can
// drive a whole program, the game's WinMain included, frame by frame.
void KitGlTest_SetFrameHook(std::function<void(int frame)> hook);

// Holds or lets go of a key (a DirectInput code) as if the keyboard did.
void KitGlTest_SetKey(int code, bool down);

// At the next FlipScreen, the main window's back buffer (the finished frame)
// is written to this PNG file before it is shown. 0, or -1 for a null path.
int KitTest_CaptureNextFrame(const char* pngPath);

// The ImGui glue's panel windows (second OS windows for the panels outside the
// main one): how many are open, and the desktop rectangle of one, where the
// display server has it. -1 for a bad index.
int KitGlTest_PanelWindowCount();
int KitGlTest_GetPanelWindowRect(int index, int* x, int* y, int* width, int* height);

// The ImGui point that panel window `index` shows at its top-left corner (the
// panel's own corner; while the panel is dragged, wherever the drag keeps it
// under the pointer): a point p of the panel shows, and takes clicks, at
// p - view + the window's corner. -1 for a bad index.
int KitGlTest_GetPanelWindowView(int index, int* x, int* y);

// The SDL_Window of panel window `index`, as GetWindowHandle gives the main
// one's; null for a bad index.
void* KitGlTest_PanelWindowHandle(int index);

// At its next rendering (RenderPlatformWindowsDefault), panel window `index`
// is written to this PNG file. 0, or -1 for a null path.
int KitGlTest_CapturePanelWindow(int index, const char* pngPath);

// Moves the real pointer to a desktop point (the display server then reports
// it to whichever window lies there).
void KitGlTest_WarpPointer(int desktopX, int desktopY);

// Queues a button event (button 0 left, 1 right, 2 middle) at a desktop point,
// as the kit's window under that point would receive it from the display
// server, preceded by a motion event to the point. -1 when none of the kit's
// windows lies there.
int KitGlTest_PushMouseButton(int desktopX, int desktopY, int button, bool down);
