// effects_runtime.cpp - the effects runtime: start, load, play, advance, draw.
#include "effects.h"

static bool g_effectsRunning = false;

int RegisterEffectDeviceCallbacks() { return 0; }

int InitEffects(int limit, EffectOpenFileFn openFile, EffectFileSizeFn fileSize) {
    if (limit <= 0 || !openFile || !fileSize) return -1;
    g_effectsRunning = true;
    return 0;
}

int EndEffects() {
    g_effectsRunning = false;
    return 0;
}

EffectHandle LoadEffect(const char*, float) { return -1; }
EffectInstanceHandle PlayEffect(EffectHandle) { return -1; }
int SetEffectPosition(EffectInstanceHandle, float, float, float) { return -1; }
int CheckEffectPlaying(EffectInstanceHandle) { return -1; }
int UpdateEffects() { return g_effectsRunning ? 0 : -1; }
int SyncEffectCamera() { return g_effectsRunning ? 0 : -1; }
int DrawEffects() { return g_effectsRunning ? 0 : -1; }
