// effect_file.h - the effect file format: a text description of emitters.
//
// The format is documented in data/effect/README.md. Times are frames (the
// game runs at 60 frames a second), distances are effect units multiplied by
// the load scale on reading, so an EffectDesc is ready for the simulation in
// world units. Angles are degrees in the file and radians here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>
#include "kit_types.h"

enum class EmitterShape { Point, Sphere, Ring, Arc };
enum class ParticleAlign { Camera, Velocity, Ground };

struct SizeKey {
    float t;      // fraction of the particle's life, 0 to 1
    float size;   // world units (already scaled)
};

struct ColorKey {
    float t;            // fraction of the particle's life, 0 to 1
    float r, g, b, a;   // 0 to 255
};

enum { EFFECT_MAX_EMITTERS = 16, EFFECT_MAX_KEYS = 8 };

// One emitter. Its frame is the effect's origin moved by offset and turned by
// the rotate angles (both then turned by the camera's axes in camera space); shape,
// velocity, radial, tangent and orbit are in that frame, gravity in the world.
struct EmitterDesc {
    std::string name;
    int sprite = 0;              // KIT_SPRITE_*
    int blend = 1;               // KIT_PARTICLE_BLEND_*
    ParticleAlign align = ParticleAlign::Camera;
    int burst = 0;               // particles at the emitter's start
    float rate = 0;              // particles per frame while it emits
    int delay = 0;               // frames before it starts
    int duration = 0;            // frames the rate runs
    int lifeMin = 30, lifeMax = 30;   // frames
    EmitterShape shape = EmitterShape::Point;
    float radius = 0;
    float arcFrom = 0, arcTo = 0;     // radians, Arc only
    KitVector offset{0, 0, 0};
    Matrix4 frame{};             // rotation of the emitter's frame (rows: its axes in the world)
    bool cameraSpace = false;    // frame and offset turn with the camera at each spawn (x right, y up, z ahead)
    KitVector velocity{0, 0, 0};
    float radial = 0, tangent = 0, spread = 0;   // world units per frame
    KitVector gravity{0, 0, 0};  // world units per frame per frame
    float drag = 0;              // fraction of the velocity lost each frame
    float orbit = 0;             // radians per frame about the frame's y axis through its centre
    Matrix4 orbitStep{};         // one frame of that turn (made from orbit and frame on reading)
    float sizeJitter = 0;        // each particle's size times 1 +- this
    float spinMin = 0, spinMax = 0;   // radians per frame
    float stretch = 4;           // a velocity-aligned quad is this many sizes long
    std::vector<SizeKey> sizes;  // at least one, t ascending
    std::vector<ColorKey> colors;
};

struct EffectDesc {
    std::vector<EmitterDesc> emitters;
    int length = 0;   // frames the effect plays: until its last possible particle has died
};

// Parses an effect file's bytes, scaling every distance by scale. 0 on
// success; -1 with a one-line reason in error ("line 7: unknown key 'colour'").
int ParseEffectFile(const char* text, size_t size, float scale, EffectDesc& out, std::string& error);
