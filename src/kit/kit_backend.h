// kit_backend.h - the one list of functions every backend provides.
//
// The core (API, state, recorder) calls only these to reach a platform. The
// null backend (null/) implements each with no window; the gl backend (gl/)
// with SDL2 and OpenGL 3.3. Add a function here, then to both backends.
#pragma once

#include "kit_internal.h"

// Window and frame
int Backend_Init(const KitConfig& config);   // 0, or -1 with a message on stderr
void Backend_Shutdown();
int Backend_PumpEvents();                    // feeds KitInput_*, calls the hook; non-zero once a close was asked
void Backend_Flip();
void Backend_Clear();
void Backend_MoveMouse(int x, int y);
void* Backend_WindowHandle();
void* Backend_Device();
void* Backend_DeviceContext();
void Backend_WindowOrigin(int* x, int* y);
void Backend_ReapplyState();

// 2D (screen pixels; mode/param: the blend mode in force)
void Backend_FillRect(int x1, int y1, int x2, int y2, PackedColor color, int mode, int param);
void Backend_Line(int x1, int y1, int x2, int y2, PackedColor color, int thickness, int mode, int param);

// Particles, for the effects runtime (src/effects). The runtime builds every
// quad in world space itself; the backend only draws them. count vertices make
// count / 4 quads, each four corners in order around the quad, u along its
// first edge and v along its last. sprite picks the procedural shape drawn on
// the quad (KIT_SPRITE_*), which scales the vertex colour's alpha. Drawn with
// depth test on and depth write off, blended per blendMode; the backend
// restores every state it changed.
struct KitParticleVertex {
    float x, y, z;
    float u, v;
    unsigned char r, g, b, a;
    unsigned char sprite, pad[3];
};
enum { KIT_PARTICLE_BLEND_ALPHA = 0, KIT_PARTICLE_BLEND_ADD = 1 };
enum { KIT_SPRITE_DOT = 0, KIT_SPRITE_STREAK = 1, KIT_SPRITE_RING = 2 };
void Backend_DrawParticles(const KitParticleVertex* vertices, int count, int blendMode, const Matrix4& view,
                           const Matrix4& projection);

// Textures. A texture is a non-zero id; 0 means none (the null backend keeps
// no textures, and a failed upload gives 0). Pixels are rows top to bottom,
// tightly packed; channels is 4 (RGBA) or 1 (coverage: drawn as white with
// that alpha, for glyph atlases). The core keeps its own copy of the pixels.
unsigned Backend_CreateTexture(int width, int height, int channels, const unsigned char* pixels);
void Backend_UpdateTexture(unsigned texture, int width, int height, int channels, const unsigned char* pixels);
void Backend_ReleaseTexture(unsigned texture);

// Textured quads in screen pixels; u and v are texel coordinates (0..width,
// 0..height). The colour multiplies every texel. useAlpha 0 draws the texels
// opaque (their alpha ignored); 1 blends by it.
struct KitQuad {
    float x1, y1, x2, y2;
    float u1, v1, u2, v2;
};
void Backend_DrawQuads(unsigned texture, const KitQuad* quads, int count, PackedColor color, int useAlpha,
                       int mode, int param);
