// kit_system.cpp - configuration, start and end of the kit, messages, flip.
#include "kit_system.h"
#include "kit_backend.h"
#include "model_services.h"   // the model bases' and the file layer's counts

#include <cstdio>

// Holds the kit's configuration, filled by the Set calls, and the started flag that most other
// calls check first. InitializeKit resets input and draw state, starts the backend with the stored
// configuration, seeds the random generator and resets the camera; ShutdownKit releases models,
// images, shaders, shadow maps and fonts, then shuts the backend down. Most public calls record
// themselves first and then do their work inside GuardKitCall, which turns a failure into the
// fallback value it is given.
static KitConfig g_config;
static bool g_initialized = false;

const KitConfig& KitGetConfig() { return g_config; }

// ---- Configuration -----------------------------------------------------------

int SetLogFileEnabled(int enabled) {
    KitRecord("SetLogFileEnabled", {double(enabled)});
    g_config.logFileEnabled = enabled;
    return 0;
}
int SetWindowedMode(int windowed) {
    KitRecord("SetWindowedMode", {double(windowed)});
    g_config.windowed = windowed;
    return 0;
}
int SetScreenMode(int width, int height, int colorBits, int refreshRate) {
    KitRecord("SetScreenMode", {double(width), double(height), double(colorBits), double(refreshRate)});
    // A non-positive width or height is refused and leaves all four settings as they were.
    if (width <= 0 || height <= 0) return -1;
    g_config.width = width;
    g_config.height = height;
    g_config.colorBits = colorBits;
    // A refresh rate of 0 or less is stored as 60; the colour bits are stored as given.
    g_config.refreshRate = refreshRate > 0 ? refreshRate : 60;
    return 0;
}
int SetClearColor(int r, int g, int b, int a) {
    KitRecord("SetClearColor", {double(r), double(g), double(b), double(a)});
    g_config.clearR = r;
    g_config.clearG = g;
    g_config.clearB = b;
    g_config.clearA = a;
    return 0;
}
int SetWindowTitle(const char* title) {
    KitRecord("SetWindowTitle", {}, title);
    return GuardKitCall("SetWindowTitle", -1, [&] {
        g_config.title = title ? title : "";
        return 0;
    });
}
int SetDepthBufferBits(int bits) {
    KitRecord("SetDepthBufferBits", {double(bits)});
    g_config.depthBits = bits;
    return 0;
}
int SetLive2DCorePath(const char* path) {
    KitRecord("SetLive2DCorePath", {}, path);
    return GuardKitCall("SetLive2DCorePath", -1, [&] {
        g_config.live2dPath = path ? path : "";
        return 0;
    });
}
int SelectDirect3DVersion(int version) {
    KitRecord("SelectDirect3DVersion", {double(version)});
    g_config.direct3dVersion = version;
    return 0;
}
int SetWindowMessageHook(WindowMessageHook hook) {
    // Only whether a hook is set is logged, as 1 or 0.
    KitRecord("SetWindowMessageHook", {hook ? 1.0 : 0.0});
    g_config.hook = hook;
    return 0;
}
int SetRunWhenInactive(int run) {
    KitRecord("SetRunWhenInactive", {double(run)});
    g_config.runWhenInactive = run;
    return 0;
}
int SetGraphicsResetOnModeChange(int reset) {
    KitRecord("SetGraphicsResetOnModeChange", {double(reset)});
    g_config.graphicsResetOnModeChange = reset;
    return 0;
}

// ---- Life cycle ------------------------------------------------------------

int GetKitHandleCounts(KitHandleCounts* counts) {
    // The six counts are filled even before the kit starts; only a null pointer answers -1.
    if (!counts) return -1;
    counts->models = KitModels_Count();
    counts->modelBases = KitModelBases_Count();
    counts->images = KitImages_Count();
    counts->shaders = KitShaders_Count();
    counts->shadowMaps = KitShadow_Count();
    counts->files = KitFiles_Count();
    return 0;
}

namespace {

// A backend that fails part way through its start closes what it opened,
// so a later InitializeKit starts from nothing (and the lock is free).
int StartBackend() {
    try {
        return Backend_Init(g_config);
    } catch (...) {
        // The failure is passed on after the cleanup, so InitializeKit's guard still answers -1.
        Backend_Shutdown();
        throw;
    }
}

}  // namespace

int InitializeKit() {
    KitRecord("InitializeKit", {});
    return GuardKitCall("InitializeKit", -1, [] {
        // A second start while started answers -1 without touching the backend.
        if (g_initialized) return -1;
        KitInput_Reset();
        KitResetDrawState();
        if (StartBackend() != 0) return -1;
        // A seed fixed through KitTest_SetRandomSeed is kept; otherwise the clock reseeds on every
        // start.
        KitSeedRandomFromClock();
        Kit3D_ResetCamera();
        // Set only once every step has succeeded, so a failed backend start leaves the kit stopped
        // and InitializeKit may be called again.
        g_initialized = true;
        return 0;
    });
}

int ShutdownKit() {
    KitRecord("ShutdownKit", {});
    return GuardKitCall("ShutdownKit", -1, [] {
        if (!g_initialized) return -1;
        // Handles are released while the backend is still up, because their destructors hand their
        // backend resources back through it.
        KitModels_ReleaseAll();
        KitImages_ReleaseAll();
        KitShaders_ReleaseAll();
        KitShadow_ReleaseAll();
        KitFonts_ReleaseAll();
        Backend_Shutdown();
        // If a release step fails, the guard answers -1 and the kit stays marked as started.
        g_initialized = false;
        return 0;
    });
}

int IsKitInitialized() { return g_initialized ? 1 : 0; }

// ---- Messages and the screen ---------------------------------------------------

int PumpWindowMessages() {
    if (!g_initialized) return -1;
    // The game stops on any answer but 0, so a failure while the messages
    // are handled answers 0: this frame's messages are lost, the game goes on.
    return GuardKitCall("PumpWindowMessages", 0, [] { return Backend_PumpEvents(); });
}

int SelectDrawTarget(int target) {
    KitRecord("SelectDrawTarget", {double(target)});
    // Any value but -2 is refused; choosing -2 resets the camera.
    if (target != -2) return -1;  // the back buffer is the only target the kit offers
    Kit3D_ResetCamera();
    return 0;
}

int FlipScreen() {
    KitRecord("FlipScreen", {});
    if (!g_initialized) return -1;
    return GuardKitCall("FlipScreen", -1, [] {
        Backend_Flip();
        return 0;
    });
}

int ClearDrawTarget(const void* rect) {
    // The rectangle is only logged as present or absent; Backend_Clear is given no rectangle.
    KitRecord("ClearDrawTarget", {rect ? 1.0 : 0.0});
    if (!g_initialized) return -1;
    return GuardKitCall("ClearDrawTarget", -1, [] {
        Backend_Clear();
        return 0;
    });
}

int ReapplyDeviceState() {
    KitRecord("ReapplyDeviceState", {});
    if (!g_initialized) return -1;
    return GuardKitCall("ReapplyDeviceState", -1, [] {
        Backend_ReapplyState();
        return 0;
    });
}

void* GetWindowHandle() { return g_initialized ? Backend_WindowHandle() : nullptr; }
void* GetD3D11Device() { return g_initialized ? Backend_Device() : nullptr; }
void* GetD3D11DeviceContext() { return g_initialized ? Backend_DeviceContext() : nullptr; }

int GetWindowOrigin(int* x, int* y) {
    int ox = 0, oy = 0;
    // Before the start the origin is reported as 0, 0 along with -1.
    if (g_initialized) Backend_WindowOrigin(&ox, &oy);
    if (x) *x = ox;
    if (y) *y = oy;
    return g_initialized ? 0 : -1;
}

int GetScreenSize(int* width, int* height) {
    // Reads the configuration, so it answers 0 with the configured size even before the kit
    // starts.
    if (width) *width = g_config.width;
    if (height) *height = g_config.height;
    return 0;
}
