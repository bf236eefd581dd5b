// kit_particles.h - drawing particle quads, for the effects runtime.
//
// The runtime builds every quad in world space itself; the kit only draws
// them. count vertices make count / 4 quads, each four corners in order
// around the quad, u along its first edge and v along its last. sprite picks
// the procedural shape drawn on the quad (KIT_SPRITE_*), which scales the
// vertex colour's alpha. Drawn with depth test on and depth write off,
// blended per blendMode, with the view and projection given (the camera the
// runtime last took); the kit's own state is restored afterwards.
#pragma once

#include "kit_types.h"

struct KitParticleVertex {
    float x, y, z;
    float u, v;
    unsigned char r, g, b, a;
    unsigned char sprite, pad[3];
};
enum { KIT_PARTICLE_BLEND_ALPHA = 0, KIT_PARTICLE_BLEND_ADD = 1 };
enum { KIT_SPRITE_DOT = 0, KIT_SPRITE_STREAK = 1, KIT_SPRITE_RING = 2 };

// 0, or -1 before InitializeKit, for a null vertex array, a count that is not
// a positive multiple of 4, or an unknown blend mode. Recorded with its count
// and blend mode.
int DrawParticleQuads(const KitParticleVertex* vertices, int count, int blendMode, const Matrix4& view,
                      const Matrix4& projection);
