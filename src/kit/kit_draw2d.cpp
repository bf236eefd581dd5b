// kit_draw2d.cpp - blend mode and 2D drawing on the drawing screen.
#include "kit_draw2d.h"
#include "kit_backend.h"

#include <algorithm>

// The blend mode and its parameter apply to every 2D drawing in this file, which hands them to the
// backend with each rectangle or line; KitResetDrawState restores these starting values.
static int g_blendMode = BLEND_NONE;
static int g_blendParam = 255;

// Either pointer may be null, and that value is then not written.
void KitGetBlend(int* mode, int* param) {
    if (mode) *mode = g_blendMode;
    if (param) *param = g_blendParam;
}

int SetBlendMode(int mode, int param) {
    // The call is recorded before it is checked, so rejected calls are recorded too.
    KitRecord("SetBlendMode", {double(mode), double(param)});
    // A mode out of range returns -1 and leaves both the mode and the parameter as they were.
    if (mode < BLEND_NONE || mode > BLEND_ADD) return -1;
    g_blendMode = mode;
    // The parameter is clamped, not rejected: 300 becomes 255 and -5 becomes 0.
    g_blendParam = std::clamp(param, 0, 255);
    return 0;
}

int GetBlendMode(int* mode, int* param) {
    KitGetBlend(mode, param);
    return 0;
}

// The backend batches what it is given, so each drawing may take memory.

int DrawFilledBox(int x1, int y1, int x2, int y2, PackedColor color) {
    KitRecord("DrawFilledBox", {double(x1), double(y1), double(x2), double(y2), double(color)});
    if (!IsKitInitialized()) return -1;
    return GuardKitCall("DrawFilledBox", -1, [&] {
        Backend_FillRect(x1, y1, x2, y2, color, g_blendMode, g_blendParam);
        return 0;
    });
}

namespace {

// Four one-pixel edges inside the box.
void FillOutline(int x1, int y1, int x2, int y2, PackedColor color) {
    // With the corners ordered, a box (10,10)-(20,15) gets rows y 10-11 and 14-15 across the full
    // width, and columns x 10-11 and 19-20 for y 11-14 only, so no corner pixel is covered twice
    // under blending.
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    Backend_FillRect(x1, y1, x2, y1 + 1, color, g_blendMode, g_blendParam);
    Backend_FillRect(x1, y2 - 1, x2, y2, color, g_blendMode, g_blendParam);
    Backend_FillRect(x1, y1 + 1, x1 + 1, y2 - 1, color, g_blendMode, g_blendParam);
    Backend_FillRect(x2 - 1, y1 + 1, x2, y2 - 1, color, g_blendMode, g_blendParam);
}

}  // namespace

int DrawOutlineBox(int x1, int y1, int x2, int y2, PackedColor color) {
    KitRecord("DrawOutlineBox", {double(x1), double(y1), double(x2), double(y2), double(color)});
    if (!IsKitInitialized()) return -1;
    return GuardKitCall("DrawOutlineBox", -1, [&] {
        FillOutline(x1, y1, x2, y2, color);
        return 0;
    });
}

int DrawRectangle(int x1, int y1, int x2, int y2, PackedColor color, int fill) {
    KitRecord("DrawRectangle", {double(x1), double(y1), double(x2), double(y2), double(color), double(fill)});
    if (!IsKitInitialized()) return -1;
    return GuardKitCall("DrawRectangle", -1, [&] {
        // With fill 0 this draws the same outline as DrawOutlineBox.
        if (!fill) {
            FillOutline(x1, y1, x2, y2, color);
            return 0;
        }
        Backend_FillRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), color, g_blendMode,
                         g_blendParam);
        return 0;
    });
}

int DrawScreenLine(int x1, int y1, int x2, int y2, PackedColor color, int thickness) {
    KitRecord("DrawScreenLine", {double(x1), double(y1), double(x2), double(y2), double(color), double(thickness)});
    if (!IsKitInitialized()) return -1;
    return GuardKitCall("DrawScreenLine", -1, [&] {
        // A thickness below 1 is drawn as 1.
        Backend_Line(x1, y1, x2, y2, color, thickness < 1 ? 1 : thickness, g_blendMode, g_blendParam);
        return 0;
    });
}

void KitResetDrawState() {
    g_blendMode = BLEND_NONE;
    g_blendParam = 255;
}
