// gl_shader.cpp - compiling and linking GLSL: the kit's own programs and the
// game's model shaders.
#include "gl_internal.h"
#include "model_services.h"   // KitMakePrintableText

#include <cstdio>
#include <string_view>

namespace {

// The driver's log may quote the source, which comes from a file for the
// game's shaders (an #error line quotes it whole): each of its lines is
// shown escaped, indented under the line that says what failed.
void ReportLog(std::string_view log) {
    // Each pass prints one line and drops it along with its newline; for the last line without a
    // newline, find gives npos, so substr takes the rest and remove_prefix empties the view. For
    // "a\nb" it prints "a", then "b".
    while (!log.empty()) {
        const size_t end = log.find('\n');
        std::fprintf(stderr, "  %s\n", KitMakePrintableText(log.substr(0, end)).c_str());
        log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
    }
}

}  // namespace

GLuint GlCompileShader(GLenum stage, const std::vector<const char*>& parts, const std::vector<GLint>& lengths,
                       const char* what) {
    GLuint shader = glCreateShader(stage);
    // An empty lengths vector passes null, so every part must end in a null character; otherwise
    // each part is read for its given length.
    glShaderSource(shader, GLsizei(parts.size()), parts.data(), lengths.empty() ? nullptr : lengths.data());
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The zeroed buffer reads as an empty string if the driver writes nothing; a longer log is
        // cut at 2048 bytes.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        std::fprintf(stderr, "kit: the %s %s shader does not compile:\n", what,
                     stage == GL_VERTEX_SHADER ? "vertex" : "fragment");
        ReportLog(log);
        return 0;
    }
    return shader;
}

GLuint GlLinkProgram(GLuint vertexShader, GLuint fragmentShader, const char* what) {
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glDetachShader(program, vertexShader);
    glDetachShader(program, fragmentShader);
    if (!linked) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        std::fprintf(stderr, "kit: the %s shader does not link:\n", what);
        ReportLog(log);
        return 0;
    }
    return program;
}

GLuint GlBuildProgram(std::initializer_list<const char*> vertexParts, std::initializer_list<const char*> fragmentParts,
                      const char* what) {
    GLuint vs = GlCompileShader(GL_VERTEX_SHADER, vertexParts, {}, what);
    // The fragment stage is compiled only if the vertex stage compiled, and linking happens only
    // when both did; any failure leaves 0.
    GLuint fs = vs ? GlCompileShader(GL_FRAGMENT_SHADER, fragmentParts, {}, what) : 0;
    GLuint program = vs && fs ? GlLinkProgram(vs, fs, what) : 0;
    // Both shaders are deleted here whatever the outcome, because a linked program no longer needs
    // them.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

bool GlBuildProgramOnce(GLuint& program, bool& failed, const char* vertexShader, const char* fragmentShader,
                        const char* what) {
    // A built program or an earlier failure is returned at once, so a broken shader is compiled
    // and reported only once rather than on every draw.
    if (program || failed) return program != 0;
    program = GlBuildProgram({vertexShader}, {fragmentShader}, what);
    failed = program == 0;
    if (failed) std::fprintf(stderr, "kit: %s is not drawn (no shader)\n", what);
    return !failed;
}
