// kit_backend.h - the one list of functions every backend provides.
//
// The core (API, state, recorder) calls only these to reach a platform. The
// null backend (null/) implements each with no window; the gl backend (gl/)
// with SDL2 and OpenGL 3.3. Add a function here, then to both backends.
// Any of them may throw when memory runs out: the core's public calls catch
// it (kit_guard.h), so a function that throws first undoes what it began
// (no GL object without its entry). The release functions also run in the
// core's destructors, each under a guard of its own.
#pragma once

#include "kit_internal.h"
#include "kit_particles.h"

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

// Particles (DrawParticleQuads, kit_particles.h): the quads as the effects
// runtime built them; the backend restores every state it changed.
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

// ---- 3D ----------------------------------------------------------------------------
//
// Every 3D drawing is seen through a Kit3DState that the core fills
// (Kit3D_CurrentState): matrices in the kit's row-vector form, the
// projection mapping depth to 0..1 from the near to the far plane (a backend
// whose clip space differs converts it in one place). During a shadow pass
// the view and projection are the light's and shadowPassMap names the map
// being drawn.
struct Kit3DState {
    Matrix4 view;
    Matrix4 projection;
    KitVector cameraPosition;
    KitVector lightDirection;     // unit: the way the light travels
    int depthTest = 0, depthWrite = 0;
    unsigned shadowPassMap = 0;   // non-zero: drawing goes into this shadow map, depth only
    unsigned shadowMap = 0;       // bound to slot 0: models receive its shadows; 0 for none
    Matrix4 shadowMatrix;         // world -> the bound map: x, y 0..1 across it, z its depth 0..1
    int shadowWidth = 0, shadowHeight = 0;
};

// Geometry the core builds itself (lines, spheres, capsules, billboards),
// drawn as it stands. Lit drawings shade the diffuse colour by the light
// and add the specular colour's highlight; unlit ones take the diffuse
// colour (times the texture) as it is. Nothing is drawn during a shadow pass.
struct KitWorldVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
enum { KIT_WORLD_TRIANGLES = 0, KIT_WORLD_LINES = 1 };
struct KitWorldDraw {
    int primitive = KIT_WORLD_TRIANGLES;
    unsigned texture = 0;          // 0: the colour alone
    FloatColor diffuse{1, 1, 1, 1};
    FloatColor specular{0, 0, 0, 1};
    int lit = 0;
    int blend = 0;                 // 1: alpha-blended by the texels' alpha times the diffuse alpha
};
void Backend_DrawWorld(const Kit3DState& state, const KitWorldDraw& draw, const KitWorldVertex* vertices, int count);

// Shadow maps: a depth image each, a non-zero id, 0 when it cannot be made
// (the null backend gives 1 for all). A pass clears the map to the far
// depth and sends model drawing into it until EndShadowPass, which returns
// drawing to the screen.
unsigned Backend_CreateShadowMap(int width, int height);
void Backend_ReleaseShadowMap(unsigned map);
void Backend_BeginShadowPass(unsigned map);
void Backend_EndShadowPass();

// Model shaders from source text (GLSL for the gl backend; the null backend
// compiles nothing and gives 1). stage 0 vertex, 1 pixel. 0 when the source
// does not compile, with the compiler's log on stderr naming `path`.
enum { KIT_SHADER_VERTEX = 0, KIT_SHADER_PIXEL = 1 };
unsigned Backend_CreateShader(int stage, const char* source, size_t length, const char* path);
void Backend_ReleaseShader(unsigned shader);

// One triangle list of a model at its pose. The pointers stay valid for the
// call only; a backend that draws later copies what it needs. frameWorld
// holds the frames' world matrices, skinning the skin bones' offset x world
// matrices, both with the model's placement included.
struct ModelBase;
struct KitModelDraw {
    int model = -1;                 // the instance, so a backend may keep one model's lists together
    int baseHandle = -1;
    const ModelBase* base = nullptr;
    int list = -1;
    const Matrix4* frameWorld = nullptr;
    int frameCount = 0;
    const Matrix4* skinning = nullptr;
    int skinCount = 0;
    const FloatColor* materialDiffuse = nullptr;   // per material, after SetMaterialDiffuse
    int materialCount = 0;
    unsigned vertexShader = 0;      // 0: the kit's own for the list's kind
    unsigned pixelShader = 0;       // 0: the kit's own
};
void Backend_DrawModelTriangleList(const Kit3DState& state, const KitModelDraw& draw);
// A model base is being released: whatever the backend made for it goes.
void Backend_ReleaseModelBase(int baseHandle);
