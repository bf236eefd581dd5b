// shaded_model.h - a model drawn with the game's own shaders: eight vertex
// shaders, one per vertex kind the kit's models can have (skinning kind 0-3,
// plus 4 with a normal map), and one pixel shader shared by all.
#pragma once

#include <vector>

#include "kit_types.h"

struct ShadedModel {
    ModelHandle model = -1;                   // set by the owner with LoadModelFile before LoadShaders
    ShaderHandle pixelShader = -1;
    std::vector<ShaderHandle> vertexShaders;  // entry k: the shader for vertex kind k; filled once

    // Loads data/Shader/vs_model_0.vso .. vs_model_7.vso and data/Shader/ps_model.pso;
    // a model whose shaders are loaded keeps them (the kit cannot release one).
    void LoadShaders();
    // The vertex shader for a list's vertex kind; -1 (the kit's own) for a kind
    // outside 0-7 or one with no shader loaded.
    ShaderHandle VertexShaderFor(int kind) const;
    // Draws the model triangle list by triangle list at the placement its owner set.
    void Draw();
};
