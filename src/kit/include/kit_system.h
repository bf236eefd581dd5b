// kit_system.h - configuring, starting and ending the kit; the window, its
// messages and the screen flip.
//
// The Set* configuration calls are made before InitializeKit and take effect
// when it runs. The window is SDL2 + OpenGL 3.3 on the gl backend and does not
// exist on the null backend. Screen coordinates are the drawing screen's
// pixels, top-left origin.
#pragma once

#include <cstdint>
#include "kit_types.h"

// A window-message hook. The kit calls it first for every message of its main
// window and ignores its result; message is KIT_MESSAGE_NATIVE_EVENT and lparam
// points to the platform's event record, which only the kit's ImGui glue reads.
typedef intptr_t (*WindowMessageHook)(void* window, unsigned int message, uintptr_t wparam, intptr_t lparam);
enum { KIT_MESSAGE_NATIVE_EVENT = 0x8001 };

// Configuration (before InitializeKit)
int SetLogFileEnabled(int enabled);                 // the kit never writes a log file; recorded only
int SetWindowedMode(int windowed);                  // TRUE: a window, not full screen
int SetScreenMode(int width, int height, int colorBits, int refreshRate);
int SetClearColor(int r, int g, int b, int a);      // colour of a cleared back buffer
int SetWindowTitle(const char* title);
int SetDepthBufferBits(int bits);
int SetLive2DCorePath(const char* path);            // accepted; nothing is loaded
int SelectDirect3DVersion(int version);             // accepted; the kit draws with OpenGL
int SetWindowMessageHook(WindowMessageHook hook);
int SetRunWhenInactive(int run);
int SetGraphicsResetOnModeChange(int reset);        // accepted; the GL context survives mode changes

// Life cycle
int InitializeKit();      // 0, or -1 (no display, or another copy of the game holds the kit's lock)
int ShutdownKit();        // frees every resource still open and closes the window
int IsKitInitialized();   // 1 between InitializeKit and ShutdownKit

// Live handles of each kind: loaded and not yet released (ShutdownKit leaves
// none but open files). A program that loads each thing once keeps these flat
// however long it runs, so soak runs and tools watch them for leaks. Records
// nothing.
struct KitHandleCounts {
    int models = 0;        // model instances (LoadModelFile)
    int modelBases = 0;    // model data the instances share
    int images = 0;
    int shaders = 0;
    int shadowMaps = 0;
    int files = 0;         // OpenReadFile handles not yet closed
};
int GetKitHandleCounts(KitHandleCounts* counts);   // 0, or -1 for a null pointer

// Messages and the screen
int PumpWindowMessages(); // 0 to go on (also when handling the messages failed); non-zero once the window was closed or an end was requested
int SelectDrawTarget(int target);  // -2: the back buffer; also resets camera and 60-degree projection
int FlipScreen();         // shows the back buffer; waits for vsync (paces to the refresh rate without it)
int ClearDrawTarget(const void* rect);  // null: whole back buffer to the clear colour, depth to 1.0
int ReapplyDeviceState(); // sets the kit's whole graphics state again after foreign drawing (panels)

// Native objects (opaque to the game; used by the ImGui glue)
void* GetWindowHandle();          // the main window, or null without one
void* GetD3D11Device();           // the kit's graphics device (its GL context); null without one
void* GetD3D11DeviceContext();    // the same device's immediate context; null without one
int GetWindowOrigin(int* x, int* y);   // desktop position of the client area's top-left corner
int GetScreenSize(int* width, int* height);  // the drawing screen's size (1280 x 720 in the game)
