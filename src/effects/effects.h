// effects.h - the particle effects runtime and its binding to the kit.
//
// Effects are loaded from effect files (our own text format, see
// data/effect/README.md) read only through the two file callbacks given to
// InitEffects, so paths are the game's code page 932 strings. Handles count
// from 0 in load order; -1 means failure. Effects advance a fixed 1/60 s per
// UpdateEffects and are drawn with the camera last taken by SyncEffectCamera.
// The limit given to InitEffects bounds both the playing instances and the
// live particles: beyond it new ones are dropped (PlayEffect returns -1, a
// spawn makes nothing). Instance handles are not reused (until some two
// thousand million instances have played), so an ended instance's handle
// stays ended and never reaches a newer instance. The effects keep their own
// random sequence: playing one never changes the kit's RandomUpTo numbers.
#pragma once

#include "kit_types.h"

typedef int EffectHandle;
typedef int EffectInstanceHandle;
typedef FileHandle (*EffectOpenFileFn)(const char* path);   // non-zero handle, 0 when it cannot be opened
typedef long long (*EffectFileSizeFn)(const char* path);    // size in bytes, -1 when it cannot be opened

int RegisterEffectDeviceCallbacks();   // device-lost handlers; nothing to do under OpenGL
// 0, or -1 before the kit has started (nothing to draw with), a null callback or
// a limit outside 1..1048576. Ends a runtime already running first.
int InitEffects(int limit, EffectOpenFileFn openFile, EffectFileSizeFn fileSize);
int EndEffects();                      // releases every effect and the runtime

// Every distance of the file times scale (above 0, at most 10000). The same
// path (byte for byte) returns its earlier handle whatever the scale; -1, with
// one line on stderr, when the file cannot be read or is malformed.
EffectHandle LoadEffect(const char* path, float scale);
EffectInstanceHandle PlayEffect(EffectHandle effect);      // a new instance at the origin; -1 for a bad handle
int SetEffectPosition(EffectInstanceHandle instance, float x, float y, float z);
// 0 while playing, -1 once ended or for a bad handle. An effect of N frames
// plays in the frame it started and the N - 1 UpdateEffects after it.
int CheckEffectPlaying(EffectInstanceHandle instance);

int UpdateEffects();       // one frame: every instance advances 1/60 s
int SyncEffectCamera();    // takes the kit's current view, projection and camera position
int DrawEffects();         // draws every instance into the current target, then restores the kit's state
