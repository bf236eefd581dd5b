// effects.h - the particle effects runtime and its binding to the kit.
//
// Effects are loaded from effect files (our own text format, see
// data/effect/README.md) read only through the two file callbacks given to
// InitEffects, so paths are the game's code page 932 strings. Handles count
// from 0 in load order; -1 means failure. Effects advance a fixed 1/60 s per
// UpdateEffects and are drawn with the camera last taken by SyncEffectCamera.
#pragma once

#include "kit_types.h"

typedef int EffectHandle;
typedef int EffectInstanceHandle;
typedef FileHandle (*EffectOpenFileFn)(const char* path);   // non-zero handle, 0 when it cannot be opened
typedef long long (*EffectFileSizeFn)(const char* path);    // size in bytes, -1 when it cannot be opened

int RegisterEffectDeviceCallbacks();   // device-lost handlers; nothing to do under OpenGL
int InitEffects(int limit, EffectOpenFileFn openFile, EffectFileSizeFn fileSize);  // 0, or -1 without a graphics device
int EndEffects();                      // releases every effect and the runtime

EffectHandle LoadEffect(const char* path, float scale);   // the same path returns its earlier handle; -1 on failure
EffectInstanceHandle PlayEffect(EffectHandle effect);      // a new instance at the origin; -1 for a bad handle
int SetEffectPosition(EffectInstanceHandle instance, float x, float y, float z);
int CheckEffectPlaying(EffectInstanceHandle instance);     // 0 while playing, -1 once ended or for a bad handle

int UpdateEffects();       // one frame: every instance advances 1/60 s
int SyncEffectCamera();    // takes the kit's current view, projection and camera position
int DrawEffects();         // draws every instance into the current target, then restores the kit's state
