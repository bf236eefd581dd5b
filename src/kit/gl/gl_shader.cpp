// gl_shader.cpp - building the kit's own GLSL programs.
#include "gl_internal.h"

#include <cstdio>

namespace {

GLuint CompileStage(GLenum stage, const std::vector<const char*>& parts, const char* what) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, GLsizei(parts.size()), parts.data(), nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "kit: the %s shader does not compile: %s\n", what, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint GlBuildProgram(std::initializer_list<const char*> vertexParts, std::initializer_list<const char*> fragmentParts,
                      const char* what) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexParts, what);
    GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, fragmentParts, what) : 0;
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            std::fprintf(stderr, "kit: the %s shader does not link\n", what);
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}
