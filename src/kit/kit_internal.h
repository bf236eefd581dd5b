// kit_internal.h - what the kit's own files share; never included by the game.
#pragma once

#include <initializer_list>
#include <string>
#include "kit_types.h"
#include "kit_system.h"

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

// Recorder: appends a call when recording is on (kit_test.h).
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
