// kit_shader.cpp - the game's model shaders: loading, binding and the
// user-shader switch.
//
// A shader file holds source text that the backend compiles. The core reads
// the file itself, so every backend refuses a missing or empty file alike
// and a scenario test on the null backend sees the handles the game would.
#include "kit_shader.h"
#include "kit_backend.h"
#include "model_services.h"   // KitReadWholeFile, KitMakePrintablePath
#include "handle_table.h"

#include <cstdio>

namespace {

struct Shader {
    int stage = KIT_SHADER_VERTEX;
    unsigned id = 0;   // the backend's
    ~Shader() {   // as ~Image (kit_image.cpp)
        if (id) GuardKitCall("releasing a shader", [&] { Backend_ReleaseShader(id); });
    }
};

HandleTable<Shader> g_shaders;
ShaderHandle g_vertexShader = -1, g_pixelShader = -1;
bool g_userShaders = false;

ShaderHandle LoadShaderFile(const char* path, int stage) {
    if (!path || !IsKitInitialized()) return -1;
    std::string source;
    if (KitReadWholeFile(path, source) != 0 || source.empty()) {
        std::fprintf(stderr, "kit: no shader in %s (missing or empty); models use the kit's own\n",
                     KitMakePrintablePath(path).c_str());
        return -1;
    }
    auto shader = std::make_unique<Shader>();
    shader->stage = stage;
    shader->id = Backend_CreateShader(stage, source.data(), source.size(), path);
    if (!shader->id) return -1;
    return g_shaders.Create(std::move(shader));
}

// -1 unbinds: the kit's own shader takes the stage. A handle that is no
// shader of that stage unbinds too, so a model never draws with a stale one.
int Bind(ShaderHandle shader, int stage, ShaderHandle& bound) {
    const Shader* s = g_shaders.Get(shader);
    bool ok = shader == -1 || (s && s->stage == stage);
    bound = ok ? shader : -1;
    return ok ? 0 : -1;
}

}  // namespace

ShaderHandle LoadVertexShaderFile(const char* path) {
    KitRecord("LoadVertexShaderFile", {}, path);
    return GuardKitCall("LoadVertexShaderFile", -1, [&] { return LoadShaderFile(path, KIT_SHADER_VERTEX); });
}

ShaderHandle LoadPixelShaderFile(const char* path) {
    KitRecord("LoadPixelShaderFile", {}, path);
    return GuardKitCall("LoadPixelShaderFile", -1, [&] { return LoadShaderFile(path, KIT_SHADER_PIXEL); });
}

int EnableModelUserShaders(int enable) {
    KitRecord("EnableModelUserShaders", {double(enable)});
    g_userShaders = enable != 0;
    return 0;
}

int BindVertexShader(ShaderHandle shader) {
    KitRecord("BindVertexShader", {double(shader)});
    return Bind(shader, KIT_SHADER_VERTEX, g_vertexShader);
}

int BindPixelShader(ShaderHandle shader) {
    KitRecord("BindPixelShader", {double(shader)});
    return Bind(shader, KIT_SHADER_PIXEL, g_pixelShader);
}

void KitShader_Bound(unsigned* vertexShader, unsigned* pixelShader) {
    const Shader* vs = g_userShaders ? g_shaders.Get(g_vertexShader) : nullptr;
    const Shader* ps = g_userShaders ? g_shaders.Get(g_pixelShader) : nullptr;
    if (vertexShader) *vertexShader = vs ? vs->id : 0;
    if (pixelShader) *pixelShader = ps ? ps->id : 0;
}

int KitShaders_Count() { return g_shaders.Count(); }

void KitShaders_ReleaseAll() {
    g_shaders.Clear();
    g_vertexShader = g_pixelShader = -1;
    g_userShaders = false;
}
