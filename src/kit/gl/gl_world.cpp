// gl_world.cpp - the gl backend's 3D basics: the conversion to OpenGL's
// clip space, the 3D target and depth state, and the geometry the core
// builds itself (world lines, wire and solid spheres and capsules,
// billboards).
#include "gl_internal.h"
#include "kit_math.h"

#include <cstdio>

namespace {

// One program per kind of drawing (lit or not, textured or not): a software
// rasteriser works through both sides of a branch on a uniform in every
// pixel, so a plain textured billboard would pay for the lighting it skips.
struct WorldProgram {
    GLuint id = 0;
    GLint uViewProjection = -1, uDiffuse = -1, uSpecular = -1, uLightDirection = -1, uCameraPosition = -1;
    bool failed = false;
};

struct WorldRenderer {
    WorldProgram programs[4];   // by (lit ? 2 : 0) + (textured ? 1 : 0)
    GLuint vao = 0, vbo = 0;
};
WorldRenderer g_w;

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vTexCoord;
void main() {
    vWorldPosition = aPosition;
    vNormal = aNormal;
    vTexCoord = aTexCoord;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Lit drawings: the diffuse colour under a soft ambient and the light, and
// a highlight of the specular colour; textured ones drop fully clear texels
// so that they leave the depth buffer alone. LIT and TEXTURED are defined in
// front of it for the kinds that need them.
const char* const kFragmentShader = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vTexCoord;
uniform vec4 uDiffuse;
uniform vec4 uSpecular;
uniform vec3 uLightDirection;
uniform vec3 uCameraPosition;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 color = uDiffuse;
#ifdef TEXTURED
    color *= texture(uTexture, vTexCoord);
    if (color.a < 0.004) discard;
#endif
#ifdef LIT
    vec3 n = normalize(vNormal);
    vec3 l = -uLightDirection;
    float diffuse = max(dot(n, l), 0.0);
    vec3 h = normalize(l + normalize(uCameraPosition - vWorldPosition));
    float highlight = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), 20.0) : 0.0;
    color.rgb = color.rgb * (0.35 + 0.65 * diffuse) + uSpecular.rgb * highlight * 0.5;
#endif
    fragColor = color;
}
)";

const WorldProgram* ProgramFor(bool lit, bool textured) {
    WorldProgram& p = g_w.programs[(lit ? 2 : 0) + (textured ? 1 : 0)];
    if (p.id || p.failed) return p.id ? &p : nullptr;
    p.id = GlBuildProgram({kVertexShader}, {"#version 330 core\n", lit ? "#define LIT\n" : "",
                                            textured ? "#define TEXTURED\n" : "", kFragmentShader},
                          "3D geometry (lines, spheres, capsules, billboards)");
    p.failed = p.id == 0;
    if (p.failed) {
        std::fprintf(stderr, "kit: 3D geometry (lines, spheres, capsules, billboards) is not drawn (no shader)\n");
        return nullptr;
    }
    p.uViewProjection = glGetUniformLocation(p.id, "uViewProjection");
    p.uDiffuse = glGetUniformLocation(p.id, "uDiffuse");
    p.uSpecular = glGetUniformLocation(p.id, "uSpecular");
    p.uLightDirection = glGetUniformLocation(p.id, "uLightDirection");
    p.uCameraPosition = glGetUniformLocation(p.id, "uCameraPosition");
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "uTexture"), 0);
    return &p;
}

void EnsureVertexArray() {
    if (g_w.vao) return;
    glGenVertexArrays(1, &g_w.vao);
    glGenBuffers(1, &g_w.vbo);
    glBindVertexArray(g_w.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_w.vbo);
    const GLsizei stride = sizeof(KitWorldVertex);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(KitWorldVertex, x)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(KitWorldVertex, nx)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(KitWorldVertex, u)));
}

}  // namespace

Matrix4 GlClipProjection(const Matrix4& kitProjection) {
    // z' = 2z - w: depth 0..1 of the kit becomes -1..1 of OpenGL, and depth
    // 0..1 in the depth buffer again.
    Matrix4 remap = IdentityMatrix();
    remap.m[2][2] = 2.0f;
    remap.m[3][2] = -1.0f;
    return MultiplyMatrix(kitProjection, remap);
}

void GlUseTarget3D(const Kit3DState& state) {
    if (state.shadowPassMap) {
        GlShadow_BindPassTarget();
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GlSetScreenViewport();
        if (state.depthTest) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
        glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
    }
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_SCISSOR_TEST);
}

void GlWorld_Shutdown() {
    if (g_w.vbo) glDeleteBuffers(1, &g_w.vbo);
    if (g_w.vao) glDeleteVertexArrays(1, &g_w.vao);
    for (const WorldProgram& p : g_w.programs)
        if (p.id) glDeleteProgram(p.id);
    g_w = WorldRenderer{};
}

void Backend_DrawWorld(const Kit3DState& state, const KitWorldDraw& draw, const KitWorldVertex* vertices, int count) {
    if (state.shadowPassMap || !vertices || count <= 0) return;
    const WorldProgram* p = ProgramFor(draw.lit != 0, draw.texture != 0);
    if (!p) return;
    EnsureVertexArray();
    Gl2D_Flush();   // what was drawn before lies under this
    GlUseTarget3D(state);
    glDisable(GL_CULL_FACE);
    GlSetBlend(draw.blend ? GlBlend::Alpha : GlBlend::Opaque);
    glUseProgram(p->id);
    Matrix4 viewProjection = MultiplyMatrix(state.view, GlClipProjection(state.projection));
    // Row-vector matrices read as column-major are their transposes, which
    // is what column-vector GLSL wants.
    glUniformMatrix4fv(p->uViewProjection, 1, GL_FALSE, &viewProjection.m[0][0]);
    glUniform4f(p->uDiffuse, draw.diffuse.r, draw.diffuse.g, draw.diffuse.b, draw.diffuse.a);
    glUniform4f(p->uSpecular, draw.specular.r, draw.specular.g, draw.specular.b, draw.specular.a);
    glUniform3f(p->uLightDirection, state.lightDirection.x, state.lightDirection.y, state.lightDirection.z);
    glUniform3f(p->uCameraPosition, state.cameraPosition.x, state.cameraPosition.y, state.cameraPosition.z);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, draw.texture);
    glBindVertexArray(g_w.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_w.vbo);
    GlStreamBuffer(GL_ARRAY_BUFFER, GLsizeiptr(count) * GLsizeiptr(sizeof(KitWorldVertex)), vertices);
    glDrawArrays(draw.primitive == KIT_WORLD_LINES ? GL_LINES : GL_TRIANGLES, 0, count);
    glBindTexture(GL_TEXTURE_2D, 0);
}
