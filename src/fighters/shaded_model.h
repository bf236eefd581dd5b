// shaded_model.h - a model drawn with the game's own shaders: eight vertex
// shaders, one per vertex kind the kit's models can have (skinning kind 0-3,
// plus 4 with a normal map), and one pixel shader shared by all.
#pragma once

#include <vector>

#include "kit_types.h"

struct ShadedModel {
    ModelHandle model = -1;                   // set by the owner with LoadModelFile before LoadShaders
    ShaderHandle pixelShader = -1;
    std::vector<ShaderHandle> vertexShaders;  // entry k: the shader for vertex kind k; appended to, never cleared

    // Loads data/Shader/vs_model_0.vso .. vs_model_7.vso and data/Shader/ps_model.pso.
    void LoadShaders();
    // Draws the model triangle list by triangle list at the placement its owner set.
    void Draw();
};
