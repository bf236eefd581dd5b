// gl_draw2d.cpp - the gl backend's 2D drawing: boxes, lines, images and glyph
// quads in screen pixels, batched into as few draw calls as the blend modes
// and textures allow, and the kit's base GL state.
//
// The projection maps the drawing screen (0..width, 0..height, y down) onto
// the whole drawable, so a box from (x1, y1) to (x2, y2) covers exactly the
// pixels whose centres (x + 0.5, y + 0.5) lie inside it.
#include "gl_internal.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace {

struct Vertex {
    float x, y, u, v;
    unsigned char r, g, b, a;
};

struct TextureInfo {
    int width = 0, height = 0;
};

// One program per kind of batch, so that a plain fill samples no texture (a
// software rasteriser fills about half again as fast without it).
enum Kind { kSolid, kTexturedOpaque, kTexturedAlpha, kKindCount };

struct Program {
    GLuint id = 0;
    GLint uScreen = -1;
};

struct Renderer {
    Program programs[kKindCount];
    GLuint vao = 0, vbo = 0;
    int screenWidth = 0, screenHeight = 0;
    std::unordered_map<GLuint, TextureInfo> textures;
    std::vector<Vertex> vertices;
    // State of the batch in `vertices` (texture 0: a solid fill).
    GLuint texture = 0;
    GlBlend blend = GlBlend::Opaque;
    bool useAlpha = false;
};
Renderer g_r;

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vTexCoord;
out vec4 vColor;
void main() {
    vec2 p = aPosition / uScreen * 2.0 - 1.0;
    gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
    vTexCoord = aTexCoord;
    vColor = aColor;
}
)";

// The fragment shaders of the three kinds: the line after the version is
// one of these defines.
const char* const kKindDefines[kKindCount] = {"#define SOLID\n", "#define OPAQUE_TEXELS\n", "\n"};
const char* const kFragmentShader = R"(
in vec2 vTexCoord;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#ifdef SOLID
    fragColor = vColor;
#else
    vec4 t = texture(uTexture, vTexCoord);
#ifdef OPAQUE_TEXELS
    t.a = 1.0;
#endif
    fragColor = vColor * t;
#endif
}
)";

GlBlend BlendFor(int mode, bool useAlpha) {
    if (mode == 2) return GlBlend::Add;
    if (mode == 1 || useAlpha) return GlBlend::Alpha;
    return GlBlend::Opaque;
}

void Batch(GLuint texture, GlBlend blend, bool useAlpha) {
    GlModels_FlushDeferred();   // model lists drawn before this lie under it
    if (!g_r.vertices.empty() && (texture != g_r.texture || blend != g_r.blend || useAlpha != g_r.useAlpha))
        Gl2D_FlushBatch();
    g_r.texture = texture;
    g_r.blend = blend;
    g_r.useAlpha = useAlpha;
}

// Appends one quad (corners in screen pixels, texture coordinates 0..1) as
// two triangles; corners a, b, c, d go round the quad.
void PushQuad(const float (&px)[4], const float (&py)[4], const float (&tu)[4], const float (&tv)[4], PackedColor color,
              unsigned char alpha) {
    unsigned char r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) g_r.vertices.push_back({px[i], py[i], tu[i], tv[i], r, g, b, alpha});
}

void PushRect(float x1, float y1, float x2, float y2, float u1, float v1, float u2, float v2, PackedColor color,
              unsigned char alpha) {
    PushQuad({x1, x2, x2, x1}, {y1, y1, y2, y2}, {u1, u2, u2, u1}, {v1, v1, v2, v2}, color, alpha);
}

// A blended drawing at strength 0 leaves every pixel as it was, as the fade
// box does in most frames: not drawing it saves a full-screen fill.
bool Invisible(int mode, int param) { return mode != 0 && param <= 0; }

unsigned char AlphaFor(int mode, int param) { return static_cast<unsigned char>(mode == 0 ? 255 : param); }

void SetTextureFormat(int channels) {
    if (channels == 1) {
        // Coverage: white with the coverage as alpha, so glyphs take the colour.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
}

bool LinkProgram(Program& program, const char* defines) {
    program.id = GlBuildProgram({kVertexShader}, {"#version 330 core\n", defines, kFragmentShader}, "2D");
    if (!program.id) return false;
    program.uScreen = glGetUniformLocation(program.id, "uScreen");
    glUseProgram(program.id);
    glUniform1i(glGetUniformLocation(program.id, "uTexture"), 0);
    return true;
}

}  // namespace

bool Gl2D_Init(int screenWidth, int screenHeight) {
    g_r = Renderer{};
    g_r.screenWidth = screenWidth;
    g_r.screenHeight = screenHeight;
    for (int k = 0; k < kKindCount; ++k)
        if (!LinkProgram(g_r.programs[k], kKindDefines[k])) return false;

    glGenVertexArrays(1, &g_r.vao);
    glGenBuffers(1, &g_r.vbo);
    glBindVertexArray(g_r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_r.vbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    Gl2D_ApplyBaseState();
    return glGetError() == GL_NO_ERROR;
}

void Gl2D_Shutdown() {
    g_r.vertices.clear();
    for (auto& [id, info] : g_r.textures) glDeleteTextures(1, &id);
    if (g_r.vbo) glDeleteBuffers(1, &g_r.vbo);
    if (g_r.vao) glDeleteVertexArrays(1, &g_r.vao);
    for (Program& p : g_r.programs)
        if (p.id) glDeleteProgram(p.id);
    g_r = Renderer{};
}

void GlSetBlend(GlBlend blend) {
    if (blend == GlBlend::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    if (blend == GlBlend::Add)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GlStreamBuffer(GLenum target, GLsizeiptr size, const void* data) {
    // Asked for with no contents, the store is a new one even at the same
    // size; given contents, the driver would write them into the old store.
    glBufferData(target, size, nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, size, data);
}

void GlSetScreenViewport() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(GlWindow().window, &w, &h);
    glViewport(0, 0, w, h);
}

void Gl2D_Flush() {
    // At most one of the two waits: each flushes the other before it grows.
    GlModels_FlushDeferred();
    Gl2D_FlushBatch();
}

void Gl2D_FlushBatch() {
    if (g_r.vertices.empty()) return;
    GlSetScreenViewport();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    GlSetBlend(g_r.blend);
    const Program& program = g_r.programs[!g_r.texture ? kSolid : g_r.useAlpha ? kTexturedAlpha : kTexturedOpaque];
    glUseProgram(program.id);
    glUniform2f(program.uScreen, float(g_r.screenWidth), float(g_r.screenHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g_r.texture);
    glBindVertexArray(g_r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_r.vbo);
    GlStreamBuffer(GL_ARRAY_BUFFER, GLsizeiptr(g_r.vertices.size() * sizeof(Vertex)), g_r.vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(g_r.vertices.size()));
    g_r.vertices.clear();
}

void Gl2D_ApplyBaseState() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GlSetScreenViewport();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_PRIMITIVE_RESTART);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(g_r.programs[kSolid].id);
    glBindVertexArray(g_r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_r.vbo);
}

// ---- Backend ------------------------------------------------------------------------------

void Backend_ReapplyState() { Gl2D_ApplyBaseState(); }

void Backend_Clear() {
    Gl2D_Flush();
    const KitConfig& c = KitGetConfig();
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(float(c.clearR) / 255.0f, float(c.clearG) / 255.0f, float(c.clearB) / 255.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Backend_FillRect(int x1, int y1, int x2, int y2, PackedColor color, int mode, int param) {
    if (x2 <= x1 || y2 <= y1 || Invisible(mode, param)) return;
    Batch(0, BlendFor(mode, false), false);
    PushRect(float(x1), float(y1), float(x2), float(y2), 0, 0, 1, 1, color, AlphaFor(mode, param));
}

void Backend_Line(int x1, int y1, int x2, int y2, PackedColor color, int thickness, int mode, int param) {
    // A band of the given thickness round the line through the pixel centres,
    // from the first pixel up to (not including) the last, so a line of
    // thickness 1 along a row or column covers exactly the pixels it names.
    float dx = float(x2 - x1), dy = float(y2 - y1);
    float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f || Invisible(mode, param)) return;
    dx /= length;
    dy /= length;
    float half = float(thickness) * 0.5f;
    float ax = float(x1) + 0.5f - dx * 0.5f, ay = float(y1) + 0.5f - dy * 0.5f;
    float bx = float(x2) + 0.5f - dx * 0.5f, by = float(y2) + 0.5f - dy * 0.5f;
    float nx = -dy * half, ny = dx * half;
    Batch(0, BlendFor(mode, false), false);
    PushQuad({ax + nx, bx + nx, bx - nx, ax - nx}, {ay + ny, by + ny, by - ny, ay - ny}, {0, 1, 1, 0}, {0, 0, 1, 1},
             color, AlphaFor(mode, param));
}

unsigned Backend_CreateTexture(int width, int height, int channels, const unsigned char* pixels) {
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 4) || !pixels) return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SetTextureFormat(channels);
    GLenum format = channels == 1 ? GL_RED : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, channels == 1 ? GL_R8 : GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &id);
        return 0;
    }
    try {
        g_r.textures[id] = {width, height};
    } catch (...) {   // memory ran out for the entry: no texture without one
        glDeleteTextures(1, &id);
        throw;
    }
    return id;
}

void Backend_UpdateTexture(unsigned texture, int width, int height, int channels, const unsigned char* pixels) {
    auto it = g_r.textures.find(texture);
    if (it == g_r.textures.end() || it->second.width != width || it->second.height != height || !pixels) return;
    Gl2D_Flush();   // a batch drawn with the old pixels must be drawn first
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, channels == 1 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Backend_ReleaseTexture(unsigned texture) {
    auto it = g_r.textures.find(texture);
    if (it == g_r.textures.end()) return;
    if (g_r.texture == texture) Gl2D_Flush();
    glDeleteTextures(1, &texture);
    g_r.textures.erase(it);
}

void Backend_DrawQuads(unsigned texture, const KitQuad* quads, int count, PackedColor color, int useAlpha, int mode,
                       int param) {
    auto it = g_r.textures.find(texture);
    if (it == g_r.textures.end() || !quads || count <= 0 || Invisible(mode, param)) return;
    float su = 1.0f / float(it->second.width), sv = 1.0f / float(it->second.height);
    Batch(texture, BlendFor(mode, useAlpha != 0), useAlpha != 0);
    unsigned char alpha = AlphaFor(mode, param);   // a colour's own alpha byte is ignored, as in every 2D call
    for (int i = 0; i < count; ++i) {
        const KitQuad& q = quads[i];
        PushRect(q.x1, q.y1, q.x2, q.y2, q.u1 * su, q.v1 * sv, q.u2 * su, q.v2 * sv, color, alpha);
    }
}
