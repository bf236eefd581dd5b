// gl_model_shaders.cpp - the model shaders: the kit's own stages, the game's
// compiled files, and the programs that pair them.
//
// A program is one vertex stage and one fragment stage, either the kit's or
// the game's, linked at the first draw that pairs them and kept. Every
// stage keeps to the inputs, uniforms and outputs of data/Shader/README.md,
// so any vertex stage goes with any fragment stage; a pair that will not
// link falls back to the kit's own stages for that draw.
#include "gl_model_internal.h"
#include "model_services.h"   // KitMakePrintablePath

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

// The kit's vertex stage for every vertex kind: BONES (0, 4 or 8) and
// NORMAL_MAP are defined in front of it.
const char* const kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 4) in vec2 aUV;
#ifdef NORMAL_MAP
layout(location = 6) in vec3 aTangent;
layout(location = 7) in vec3 aBinormal;
#endif
#if BONES > 0
layout(location = 8) in vec4 aBones0;
layout(location = 9) in vec4 aWeights0;
layout(std140) uniform KitBones {
    mat4 uBones[54];
};
#endif
#if BONES > 4
layout(location = 10) in vec4 aBones1;
layout(location = 11) in vec4 aWeights1;
#endif
uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec2 uUvScale;
uniform mat4 uShadowMatrix;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec3 vTangent;
out vec3 vBinormal;
out vec2 vUV;
out vec4 vColor;
out vec3 vShadowCoord;
void main() {
    mat4 world = uWorld;
#if BONES > 0
    mat4 skin = uBones[int(aBones0.x)] * aWeights0.x + uBones[int(aBones0.y)] * aWeights0.y +
                uBones[int(aBones0.z)] * aWeights0.z + uBones[int(aBones0.w)] * aWeights0.w;
#if BONES > 4
    skin += uBones[int(aBones1.x)] * aWeights1.x + uBones[int(aBones1.y)] * aWeights1.y +
            uBones[int(aBones1.z)] * aWeights1.z + uBones[int(aBones1.w)] * aWeights1.w;
#endif
    world = uWorld * skin;
#endif
    vec4 position = world * vec4(aPosition, 1.0);
    mat3 axes = mat3(world);
    vWorldPosition = position.xyz;
    vNormal = axes * aNormal;
#ifdef NORMAL_MAP
    vTangent = axes * aTangent;
    vBinormal = axes * aBinormal;
#else
    vTangent = vec3(0.0);
    vBinormal = vec3(0.0);
#endif
    vUV = aUV * uUvScale;
    vColor = aDiffuse;
    vShadowCoord = (uShadowMatrix * position).xyz;
    gl_Position = uProjection * (uView * position);
}
)";

// The kit's fragment stage: the texture and colours under a flat ambient
// and the light, one filtered shadow lookup, the normal map where there is
// one. Plainer than the game's, but a complete picture.
const char* const kFragmentShader = R"(#version 330 core
in vec3 vWorldPosition;
in vec3 vNormal;
in vec3 vTangent;
in vec3 vBinormal;
in vec2 vUV;
in vec4 vColor;
in vec3 vShadowCoord;
uniform sampler2D uDiffuseMap;
uniform sampler2D uNormalMap;
uniform sampler2DShadow uShadowMap;
uniform int uNormalMapOn;
uniform int uShadowOn;
uniform vec3 uLightDirection;
uniform vec4 uDiffuse;
uniform vec4 uEmissive;
uniform int uAlphaTest;
uniform float uAlphaReference;
uniform float uOpacity;
out vec4 fragColor;
bool Passes(float a) {
    if (uAlphaTest == 1) return false;
    if (uAlphaTest == 2) return a < uAlphaReference;
    if (uAlphaTest == 3) return abs(a - uAlphaReference) < 0.002;
    if (uAlphaTest == 4) return a <= uAlphaReference;
    if (uAlphaTest == 5) return a > uAlphaReference;
    if (uAlphaTest == 6) return abs(a - uAlphaReference) >= 0.002;
    if (uAlphaTest == 7) return a >= uAlphaReference;
    return true;
}
void main() {
    vec4 albedo = texture(uDiffuseMap, vUV) * uDiffuse * vColor;
    if (uAlphaTest != 8 && !Passes(albedo.a)) discard;
    albedo = clamp(albedo, 0.0, 1.0);
    vec3 n = normalize(vNormal);
    if (uNormalMapOn != 0) {
        vec3 m = texture(uNormalMap, vUV).xyz * 2.0 - 1.0;
        n = normalize(m.x * normalize(vTangent) + m.y * normalize(vBinormal) + m.z * n);
    }
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    if (uShadowOn != 0 && diffuse > 0.0) diffuse *= texture(uShadowMap, vShadowCoord - vec3(0.0, 0.0, 0.002));
    fragColor = vec4(albedo.rgb * (0.5 + 0.75 * diffuse) + uEmissive.rgb, albedo.a * uOpacity);
}
)";

// The shadow pass writes depth alone.
const char* const kDepthShader = R"(#version 330 core
void main() {}
)";

struct ModelShaders {
    GLuint kitVertex[8] = {};
    GLuint kitFragment = 0, depthFragment = 0;
    bool kitFailed = false;
    std::set<GLuint> userShaders;
    std::map<GLuint, std::string> fragmentSources;             // the game's fragment stages, for specialising
    std::map<std::pair<GLuint, int>, GLuint> specialised;      // by (stage, switches); 0 where none could be made
    std::map<std::pair<GLuint, GLuint>, GlModelProgram> programs;   // by (vertex, fragment) stage
};
ModelShaders g_shaders;

GLuint KitVertexStage(int kind) {
    GLuint& stage = g_shaders.kitVertex[kind & 7];
    if (!stage && !g_shaders.kitFailed) {
        static const char* const kBones[4] = {"#define BONES 0\n", "#define BONES 4\n", "#define BONES 8\n",
                                             "#define BONES 0\n"};
        stage = GlCompileShader(GL_VERTEX_SHADER,
                                {"#version 330 core\n", kBones[kind & 3], kind >= 4 ? "#define NORMAL_MAP\n" : "",
                                 kVertexShader},
                                {}, "kit's model");
        if (!stage) g_shaders.kitFailed = true;
    }
    return stage;
}

GLuint KitFragmentStage(bool depthOnly) {
    GLuint& stage = depthOnly ? g_shaders.depthFragment : g_shaders.kitFragment;
    if (!stage && !g_shaders.kitFailed) {
        stage = GlCompileShader(GL_FRAGMENT_SHADER, {depthOnly ? kDepthShader : kFragmentShader}, {},
                                depthOnly ? "kit's depth" : "kit's model");
        if (!stage) g_shaders.kitFailed = true;
    }
    return stage;
}

void FindUniforms(GlModelProgram& p) {
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.uWorld = at("uWorld");
    p.uView = at("uView");
    p.uProjection = at("uProjection");
    p.uUvScale = at("uUvScale");
    p.uLightDirection = at("uLightDirection");
    p.uCameraPosition = at("uCameraPosition");
    p.uDiffuse = at("uDiffuse");
    p.uAmbient = at("uAmbient");
    p.uSpecular = at("uSpecular");
    p.uEmissive = at("uEmissive");
    p.uPower = at("uPower");
    p.uNormalMapOn = at("uNormalMapOn");
    p.uSpecularMapOn = at("uSpecularMapOn");
    p.uShadowOn = at("uShadowOn");
    p.uShadowMatrix = at("uShadowMatrix");
    p.uShadowTexel = at("uShadowTexel");
    p.uAlphaTest = at("uAlphaTest");
    p.uAlphaReference = at("uAlphaReference");
    p.uOpacity = at("uOpacity");
    glUseProgram(p.id);
    const std::pair<const char*, GLint> samplers[] = {{"uDiffuseMap", kGlDiffuseUnit},
                                                      {"uNormalMap", kGlNormalUnit},
                                                      {"uSpecularMap", kGlSpecularUnit},
                                                      {"uShadowMap", kGlShadowUnit}};
    for (const auto& [name, unit] : samplers) glUniform1i(at(name), unit);
    GLuint block = glGetUniformBlockIndex(p.id, "KitBones");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(p.id, block, kGlBonesBinding);
}

// The program of a pair, linked at its first use; null when it cannot be.
const GlModelProgram* ProgramFor(GLuint vertexStage, GLuint fragmentStage) {
    if (!vertexStage || !fragmentStage) return nullptr;
    auto [it, added] = g_shaders.programs.try_emplace({vertexStage, fragmentStage});
    if (added) {
        it->second.id = GlLinkProgram(vertexStage, fragmentStage, "model");
        if (it->second.id) FindUniforms(it->second);
    }
    return it->second.id ? &it->second : nullptr;
}

// The game's fragment stage with its material switches fixed: the switch
// uniforms become constants, so the compiler drops the paths a material
// never takes. A software rasteriser runs both sides of a branch on a
// uniform in every pixel, so the normal map, specular map, alpha test and
// shadow lookup would otherwise cost every pixel of every mesh. A stage that declares
// none of the switches as expected is used as it is.
std::string SpecialisedSource(const std::string& source, const GlMaterialSwitches& switches) {
    const std::pair<const char*, int> constants[] = {{"uNormalMapOn", switches.normalMap},
                                                     {"uSpecularMapOn", switches.specularMap},
                                                     {"uAlphaTest", switches.alphaTest},
                                                     {"uShadowOn", switches.shadow}};
    std::string text = source;
    bool changed = false;
    for (const auto& [name, value] : constants) {
        const std::string declaration = std::string("uniform int ") + name + ";";
        const size_t at = text.find(declaration);
        if (at == std::string::npos) continue;
        text.replace(at, declaration.size(), "const int " + std::string(name) + " = " + std::to_string(value) + ";");
        changed = true;
    }
    return changed ? text : std::string();
}

GLuint SpecialisedStage(GLuint stage, const GlMaterialSwitches& switches) {
    auto source = g_shaders.fragmentSources.find(stage);
    if (source == g_shaders.fragmentSources.end()) return stage;
    const int key = switches.normalMap | switches.specularMap << 1 | switches.alphaTest << 2 | switches.shadow << 6;
    auto [it, added] = g_shaders.specialised.try_emplace({stage, key}, 0);
    if (added) {
        const std::string text = SpecialisedSource(source->second, switches);
        if (!text.empty()) it->second = GlCompileShader(GL_FRAGMENT_SHADER, {text.c_str()}, {}, "game's specialised");
    }
    return it->second ? it->second : stage;
}

}  // namespace

const GlModelProgram* GlModelProgramFor(int kind, unsigned vertexShader, unsigned pixelShader, bool depthOnly,
                                        const GlMaterialSwitches& switches) {
    GLuint vertexStage = g_shaders.userShaders.count(vertexShader) ? vertexShader : KitVertexStage(kind);
    GLuint fragmentStage = depthOnly                                    ? KitFragmentStage(true)
                           : g_shaders.userShaders.count(pixelShader) ? SpecialisedStage(pixelShader, switches)
                                                                      : KitFragmentStage(false);
    if (const GlModelProgram* program = ProgramFor(vertexStage, fragmentStage)) return program;
    return ProgramFor(KitVertexStage(kind), KitFragmentStage(depthOnly));
}

void GlModelShaders_Shutdown() {
    for (auto& [stages, program] : g_shaders.programs)
        if (program.id) glDeleteProgram(program.id);
    for (GLuint stage : g_shaders.kitVertex)
        if (stage) glDeleteShader(stage);
    if (g_shaders.kitFragment) glDeleteShader(g_shaders.kitFragment);
    if (g_shaders.depthFragment) glDeleteShader(g_shaders.depthFragment);
    for (GLuint stage : g_shaders.userShaders) glDeleteShader(stage);
    for (const auto& [key, stage] : g_shaders.specialised)
        if (stage) glDeleteShader(stage);
    g_shaders = ModelShaders{};
}

unsigned Backend_CreateShader(int stage, const char* source, size_t length, const char* path) {
    if (!source || length == 0 || length > (1u << 24)) return 0;
    std::string what = "game's " + KitMakePrintablePath(path);
    GLuint shader = GlCompileShader(stage == KIT_SHADER_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, {source},
                                    {GLint(length)}, what.c_str());
    if (!shader) return 0;
    try {
        if (stage != KIT_SHADER_VERTEX) g_shaders.fragmentSources[shader].assign(source, length);
        g_shaders.userShaders.insert(shader);
    } catch (...) {   // memory ran out for its entries: no shader without them
        g_shaders.fragmentSources.erase(shader);
        glDeleteShader(shader);
        throw;
    }
    return shader;
}

void Backend_ReleaseShader(unsigned shader) {
    if (!g_shaders.userShaders.count(shader)) return;
    GlModels_FlushDeferred();   // a waiting list may use it
    std::set<GLuint> stages = {shader};
    for (auto it = g_shaders.specialised.begin(); it != g_shaders.specialised.end();) {
        if (it->first.first != shader) {
            ++it;
            continue;
        }
        if (it->second) stages.insert(it->second);
        it = g_shaders.specialised.erase(it);
    }
    for (auto it = g_shaders.programs.begin(); it != g_shaders.programs.end();) {
        if (stages.count(it->first.first) || stages.count(it->first.second)) {
            if (it->second.id) glDeleteProgram(it->second.id);
            it = g_shaders.programs.erase(it);
        } else {
            ++it;
        }
    }
    for (GLuint stage : stages) glDeleteShader(stage);
    g_shaders.userShaders.erase(shader);
    g_shaders.fragmentSources.erase(shader);
}
