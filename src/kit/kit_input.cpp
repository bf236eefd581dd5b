// kit_input.cpp - keyboard and mouse state, fed by the backend's events.
#include "kit_input.h"
#include "kit_backend.h"

#include <cstring>

static char g_keys[256];
static int g_mouseButtons = 0;
static int g_mouseX = 0, g_mouseY = 0;

void KitInput_Reset() {
    std::memset(g_keys, 0, sizeof g_keys);
    g_mouseButtons = 0;
    // A new start sees the cursor where the first one did, not where the last
    // run's recentring left it.
    g_mouseX = 0;
    g_mouseY = 0;
}

void KitInput_SetKey(int code, bool down) {
    if (code >= 0 && code < 256) g_keys[code] = down ? 1 : 0;
}
void KitInput_SetMouseButtons(int bits) { g_mouseButtons = bits; }
void KitInput_SetMousePosition(int x, int y) {
    g_mouseX = x;
    g_mouseY = y;
}

int ReadKeyboard(char* keyTable) {
    if (!keyTable) return -1;
    std::memcpy(keyTable, g_keys, sizeof g_keys);
    return 0;
}

int IsKeyDown(int code) { return (code >= 0 && code < 256) ? g_keys[code] : 0; }

int ReadMouseButtons() { return g_mouseButtons; }

int ReadMousePosition(int* x, int* y) {
    if (x) *x = g_mouseX;
    if (y) *y = g_mouseY;
    return 0;
}

int MoveMouseCursor(int x, int y) {
    KitRecord("MoveMouseCursor", {double(x), double(y)});
    g_mouseX = x;
    g_mouseY = y;
    Backend_MoveMouse(x, y);
    return 0;
}
