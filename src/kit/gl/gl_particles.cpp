// gl_particles.cpp - the effects runtime's particle quads, drawn in the world
// with the camera it took from the kit, each with a procedural sprite shape.
#include "gl_internal.h"

#include <cstdio>

namespace {

struct ParticleRenderer {
    GLuint program = 0, vao = 0, vbo = 0;
    GLint uView = -1, uProjection = -1;
    bool failed = false;
    std::vector<KitParticleVertex> triangles;
};
ParticleRenderer g_p;

// The kit's projection matrices map depth to 0..1 (near..far); GL clips
// -w..w, so the vertex shader stretches z to that range.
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
    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;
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

GLuint CompileShader(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "kit: the particle shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool EnsureRenderer() {
    if (g_p.program || g_p.failed) return g_p.program != 0;
    GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    GLint linked = 0;
    if (vs && fs) {
        g_p.program = glCreateProgram();
        glAttachShader(g_p.program, vs);
        glAttachShader(g_p.program, fs);
        glLinkProgram(g_p.program);
        glGetProgramiv(g_p.program, GL_LINK_STATUS, &linked);
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!linked) {
        if (g_p.program) glDeleteProgram(g_p.program);
        g_p.program = 0;
        g_p.failed = true;
        std::fprintf(stderr, "kit: particles are not drawn (no shader)\n");
        return false;
    }
    g_p.uView = glGetUniformLocation(g_p.program, "uView");
    g_p.uProjection = glGetUniformLocation(g_p.program, "uProjection");
    glGenVertexArrays(1, &g_p.vao);
    glGenBuffers(1, &g_p.vbo);
    glBindVertexArray(g_p.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_p.vbo);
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

}  // namespace

void GlParticles_Shutdown() {
    if (g_p.vbo) glDeleteBuffers(1, &g_p.vbo);
    if (g_p.vao) glDeleteVertexArrays(1, &g_p.vao);
    if (g_p.program) glDeleteProgram(g_p.program);
    g_p = ParticleRenderer{};
}

void Backend_DrawParticles(const KitParticleVertex* vertices, int count, int blendMode, const Matrix4& view,
                           const Matrix4& projection) {
    if (!vertices || count < 4 || !EnsureRenderer()) return;
    Gl2D_Flush();   // what the kit drew before lies under the particles
    // Quads of four corners become two triangles each.
    g_p.triangles.clear();
    for (int q = 0; q + 4 <= count; q += 4)
        for (int i : {0, 1, 2, 0, 2, 3}) g_p.triangles.push_back(vertices[q + i]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    if (blendMode == KIT_PARTICLE_BLEND_ADD)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g_p.program);
    // Row-vector matrices read as column-major are their transposes, which is
    // what column-vector GLSL wants.
    glUniformMatrix4fv(g_p.uView, 1, GL_FALSE, &view.m[0][0]);
    glUniformMatrix4fv(g_p.uProjection, 1, GL_FALSE, &projection.m[0][0]);
    glBindVertexArray(g_p.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_p.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g_p.triangles.size() * sizeof(KitParticleVertex)), g_p.triangles.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(g_p.triangles.size()));
    Gl2D_ApplyBaseState();
}
