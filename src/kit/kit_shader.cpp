// kit_shader.cpp - the game's model shaders: loading and binding.
#include "kit_shader.h"
#include "kit_backend.h"

ShaderHandle LoadVertexShaderFile(const char* path) {
    KitRecord("LoadVertexShaderFile", {}, path);
    return -1;
}

ShaderHandle LoadPixelShaderFile(const char* path) {
    KitRecord("LoadPixelShaderFile", {}, path);
    return -1;
}

int EnableModelUserShaders(int enable) {
    KitRecord("EnableModelUserShaders", {double(enable)});
    return 0;
}

int BindVertexShader(ShaderHandle shader) {
    KitRecord("BindVertexShader", {double(shader)});
    return shader == -1 ? 0 : -1;
}

int BindPixelShader(ShaderHandle shader) {
    KitRecord("BindPixelShader", {double(shader)});
    return shader == -1 ? 0 : -1;
}

void KitShaders_ReleaseAll() {}
