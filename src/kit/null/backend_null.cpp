// backend_null.cpp - the kit without a window: for unit and scenario tests.
#include "kit_backend.h"
#include "null/kit_null.h"

namespace {
// All of the null backend's state lives in this one file-scope object. The KitNull_* hooks write
// it and the Backend_* calls read it. Backend_Init resets only closeRequested and framesFlipped,
// so the frame hooks and the window origin carry over into the next run.
struct NullState {
    std::function<void(int)> beginFrame, endFrame;
    bool closeRequested = false;
    bool failNextInit = false;
    // The count of Backend_Flip calls since the last successful Backend_Init. It is also the frame
    // number that both hooks receive.
    int framesFlipped = 0;
    int originX = 0, originY = 0;
    int device = 0;  // its address serves as the non-null device and window
};
NullState g_null;
}  // namespace

// ---- Test hooks ----------------------------------------------------------------

void KitNull_SetFrameHooks(std::function<void(int)> begin, std::function<void(int)> end) {
    g_null.beginFrame = std::move(begin);
    g_null.endFrame = std::move(end);
}
void KitNull_RequestClose() { g_null.closeRequested = true; }
int KitNull_FramesFlipped() { return g_null.framesFlipped; }
void KitNull_SetKey(int code, bool down) { KitInput_SetKey(code, down); }
void KitNull_SetMouseButtons(int bits) { KitInput_SetMouseButtons(bits); }
void KitNull_SetMousePosition(int x, int y) { KitInput_SetMousePosition(x, y); }
void KitNull_SetWindowOrigin(int x, int y) {
    g_null.originX = x;
    g_null.originY = y;
}
void KitNull_FailNextInit() { g_null.failNextInit = true; }

// ---- Backend ---------------------------------------------------------------------

int Backend_Init(const KitConfig&) {
    // The failure is one-shot: the flag is cleared before -1 is returned, so the following
    // Backend_Init succeeds. The other state is left as it was.
    if (g_null.failNextInit) {
        g_null.failNextInit = false;
        return -1;
    }
    // A new run starts at frame 0 with no close pending.
    g_null.closeRequested = false;
    g_null.framesFlipped = 0;
    return 0;
}

void Backend_Shutdown() {}

int Backend_PumpEvents() {
    // The begin hook runs before the close flag is read, so a close it requests for frame n is
    // reported by this same pump. For example, RunScenario with maxFrames 3 gets 1 back from the
    // pump of frame 3.
    if (g_null.beginFrame) g_null.beginFrame(g_null.framesFlipped);
    return g_null.closeRequested ? 1 : 0;
}

void Backend_Flip() {
    // Post-increment: the end hook gets the number of the frame just drawn, which is the number
    // the preceding pump gave the begin hook. KitNull_FramesFlipped already counts that frame
    // while the hook runs.
    int frame = g_null.framesFlipped++;
    if (g_null.endFrame) g_null.endFrame(frame);
}

void Backend_Clear() {}
void Backend_MoveMouse(int, int) {}
void* Backend_WindowHandle() { return &g_null.device; }
void* Backend_Device() { return &g_null.device; }
void* Backend_DeviceContext() { return &g_null.device; }
// Reports (0, 0) until KitNull_SetWindowOrigin is called.
void Backend_WindowOrigin(int* x, int* y) {
    *x = g_null.originX;
    *y = g_null.originY;
}
void Backend_ReapplyState() {}

void Backend_FillRect(int, int, int, int, PackedColor, int, int) {}
void Backend_Line(int, int, int, int, PackedColor, int, int, int) {}

void Backend_DrawParticles(const KitParticleVertex*, int, int, const Matrix4&, const Matrix4&) {}

// Every texture is created with id 0.
unsigned Backend_CreateTexture(int, int, int, const unsigned char*) { return 0; }
void Backend_UpdateTexture(unsigned, int, int, int, const unsigned char*) {}
void Backend_ReleaseTexture(unsigned) {}
void Backend_DrawQuads(unsigned, const KitQuad*, int, PackedColor, int, int, int) {}

// 3D: nothing is drawn; shadow maps and shaders get a stand-in id so that
// handles come out as they would with a window.
void Backend_DrawWorld(const Kit3DState&, const KitWorldDraw&, const KitWorldVertex*, int) {}
unsigned Backend_CreateShadowMap(int, int) { return 1; }
void Backend_ReleaseShadowMap(unsigned) {}
void Backend_BeginShadowPass(unsigned) {}
void Backend_EndShadowPass() {}
unsigned Backend_CreateShader(int, const char*, size_t, const char*) { return 1; }
void Backend_ReleaseShader(unsigned) {}
void Backend_DrawModelTriangleList(const Kit3DState&, const KitModelDraw&) {}
void Backend_ReleaseModelBase(int) {}
