// kit_internal.h - what the kit's own files share; never included by the game.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>
#include "kit_types.h"
#include "kit_system.h"
#include "kit_guard.h"   // GuardKitCall: every public call that can throw runs through it

// Configuration gathered by the Set* calls before InitializeKit.
struct KitConfig {
    int windowed = 1;
    int width = 640, height = 480, colorBits = 32, refreshRate = 60;
    int clearR = 0, clearG = 0, clearB = 0, clearA = 0;
    std::string title = "Kit";
    int depthBits = 24;
    std::string live2dPath;
    int direct3dVersion = 0;
    WindowMessageHook hook = nullptr;
    int runWhenInactive = 0;
    int graphicsResetOnModeChange = 1;
    int logFileEnabled = 1;
};
const KitConfig& KitGetConfig();

// Recorder: appends a call when recording is on (kit_test.h). Never throws:
// a call that cannot be recorded (memory ran out) is left out of the log,
// with a line on stderr, and runs all the same.
void KitRecord(const char* name, std::initializer_list<double> args, const char* text = nullptr);
void KitRecordV(const char* name, std::initializer_list<KitVector> vectors, std::initializer_list<double> args,
                const char* text = nullptr);

// Input state, fed by the backend from its events (or by a test script).
void KitInput_Reset();
void KitInput_SetKey(int code, bool down);
void KitInput_SetMouseButtons(int bits);
void KitInput_SetMousePosition(int x, int y);

// Blend mode in force, for backends and the recorder.
void KitGetBlend(int* mode, int* param);
void KitResetDrawState();   // blend mode 0 / 255, text size 16; called by InitializeKit

// Random seeding at start (clock) unless a test fixed the seed.
void KitSeedRandomFromClock();

// Each area frees everything it still holds when the kit shuts down, and the
// 3D area resets camera and projection for SelectDrawTarget(-2).
void KitModels_ReleaseAll();
void KitImages_ReleaseAll();
void KitShaders_ReleaseAll();
void KitShadow_ReleaseAll();
void KitFonts_ReleaseAll();
void Kit3D_ResetCamera();
// Each area's live handles, for GetKitHandleCounts.
int KitModels_Count();
int KitImages_Count();
int KitShaders_Count();
int KitShadow_Count();

// The 3D drawing's shared state. Kit3D_CurrentState (kit_draw3d.cpp) is what
// every 3D backend call sees, valid until the next call that changes it;
// the shadow maps fill in their part (kit_shadow.cpp), the shader table names
// the bound model shaders (kit_shader.cpp, 0 for the kit's own), and an
// image gives its texture, made at its first use (kit_image.cpp; 0 for a bad
// handle). The state is worked out again only after Kit3D_StateChanged:
// whatever changes something it is made from calls that.
struct Kit3DState;
const Kit3DState& Kit3D_CurrentState();
void Kit3D_StateChanged();
KitVector Kit3D_LightDirection();
Matrix4 Kit3D_MakeViewMatrix(KitVector eye, KitVector forward);   // forward need not be unit length
void KitShadow_FillState(Kit3DState& state);
void KitShader_Bound(unsigned* vertexShader, unsigned* pixelShader);
unsigned KitImage_Texture(ImageHandle image, int* width, int* height);

// An image cut into a grid of cells (at most kImageCellsPerSide a side, edge
// i of n at texel i * size / n): shown[row * columns + column] is 1 where a
// drawing that drops clear texels can show anything, i.e. a texel of the
// cell or one beside it is not fully clear. Worked out once per image
// (kit_image.cpp); null for a bad handle.
constexpr int kImageCellsPerSide = 16;
struct KitImageCells {
    int width = 0, height = 0;   // the image's, in texels
    int columns = 0, rows = 0;
    std::vector<unsigned char> shown;
    float EdgeU(int column) const { return float(column * width / columns) / float(width); }
    float EdgeV(int row) const { return float(row * height / rows) / float(height); }
};
const KitImageCells* KitImage_ShownCells(ImageHandle image);

// DrawModelTriangleList's drawing (kit_model_draw.cpp): the instance's pose,
// colours and the bound shaders handed to the backend. 0, or -1 for a bad
// model or list or before the kit runs; throws when memory runs out (the
// public call guards it).
int Kit3D_DrawModelTriangleList(ModelHandle model, int list);
