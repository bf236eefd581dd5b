// gl_particles.cpp - the effects runtime's particle quads, drawn in the world
// with the camera it took from the kit, each with a procedural sprite shape.
#include "gl_internal.h"

namespace {

struct ParticleRenderer {
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0;
    GLint uView = -1, uProjection = -1;
    bool failed = false;
    int indexedQuads = 0;   // quads the index buffer covers so far
};
ParticleRenderer g_p;

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSprite;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vTexCoord;
out vec4 vColor;
flat out int vSprite;
void main() {
    gl_Position = uProjection * (uView * vec4(aPosition, 1.0));
    vTexCoord = aTexCoord;
    vColor = aColor;
    vSprite = int(aSprite + 0.5);
}
)";

// Shapes: 0 a soft round dot, 1 a streak along u soft at both ends, 2 a thin ring.
const char* const kFragmentShader = R"(#version 330 core
in vec2 vTexCoord;
in vec4 vColor;
flat in int vSprite;
out vec4 fragColor;
void main() {
    vec2 c = vTexCoord * 2.0 - 1.0;
    float shape;
    if (vSprite == 1) {
        float across = 1.0 - c.y * c.y;
        shape = smoothstep(0.0, 1.0, 1.0 - abs(c.x)) * across * across;
    } else if (vSprite == 2) {
        shape = 1.0 - smoothstep(0.0, 0.12, abs(length(c) - 0.85));
    } else {
        float r = clamp(1.0 - length(c), 0.0, 1.0);
        shape = r * r;
    }
    fragColor = vec4(vColor.rgb, vColor.a * shape);
}
)";

bool EnsureRenderer() {
    if (g_p.program) return true;
    if (!GlBuildProgramOnce(g_p.program, g_p.failed, kVertexShader, kFragmentShader, "the effects' particle drawing"))
        return false;
    g_p.uView = glGetUniformLocation(g_p.program, "uView");
    g_p.uProjection = glGetUniformLocation(g_p.program, "uProjection");
    glGenVertexArrays(1, &g_p.vao);
    glGenBuffers(1, &g_p.vbo);
    glGenBuffers(1, &g_p.ibo);
    glBindVertexArray(g_p.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_p.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_p.ibo);   // the vertex array keeps it
    const GLsizei stride = sizeof(KitParticleVertex);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(KitParticleVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(KitParticleVertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(KitParticleVertex, r)));
    glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(KitParticleVertex, sprite)));
    return true;
}

// Two triangles per quad, corners 0-1-2 and 0-2-3, made once for the most
// quads drawn so far; the vertex array must be bound.
void CoverQuads(int quads) {
    if (quads <= g_p.indexedQuads) return;
    std::vector<GLuint> indices;
    indices.reserve(size_t(quads) * 6);
    for (GLuint q = 0; q < GLuint(quads); ++q)
        for (GLuint corner : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + corner);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(), GL_STATIC_DRAW);
    g_p.indexedQuads = quads;
}

}  // namespace

void GlParticles_Shutdown() {
    if (g_p.ibo) glDeleteBuffers(1, &g_p.ibo);
    if (g_p.vbo) glDeleteBuffers(1, &g_p.vbo);
    if (g_p.vao) glDeleteVertexArrays(1, &g_p.vao);
    if (g_p.program) glDeleteProgram(g_p.program);
    g_p = ParticleRenderer{};
}

void Backend_DrawParticles(const KitParticleVertex* vertices, int count, int blendMode, const Matrix4& view,
                           const Matrix4& projection) {
    const int quads = count / 4;
    if (!vertices || quads <= 0 || !EnsureRenderer()) return;
    Gl2D_Flush();   // what the kit drew before lies under the particles
    GlSetScreenViewport();
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    GlSetBlend(blendMode == KIT_PARTICLE_BLEND_ADD ? GlBlend::Add : GlBlend::Alpha);
    glUseProgram(g_p.program);
    // Row-vector matrices read as column-major are their transposes, which is
    // what column-vector GLSL wants.
    glUniformMatrix4fv(g_p.uView, 1, GL_FALSE, &view.m[0][0]);
    Matrix4 clip = GlClipProjection(projection);
    glUniformMatrix4fv(g_p.uProjection, 1, GL_FALSE, &clip.m[0][0]);
    glBindVertexArray(g_p.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_p.vbo);
    GlStreamBuffer(GL_ARRAY_BUFFER, GLsizeiptr(quads) * 4 * GLsizeiptr(sizeof(KitParticleVertex)), vertices);
    CoverQuads(quads);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
    Gl2D_ApplyBaseState();
}
