// kit_shader.h - the game's own model shaders.
//
// The .vso / .pso files hold GLSL source that the kit compiles when loading
// (data/Shader/README.md documents the vertex layout and uniforms per vertex
// kind). While user shaders are enabled, model drawing uses the bound shaders;
// a bound handle of -1 leaves the kit's own shader in place.
#pragma once

#include "kit_types.h"

ShaderHandle LoadVertexShaderFile(const char* path);   // -1 on failure (the compiler's log goes to stderr)
ShaderHandle LoadPixelShaderFile(const char* path);
int EnableModelUserShaders(int enable);
int BindVertexShader(ShaderHandle shader);
int BindPixelShader(ShaderHandle shader);
