// shaded_model.cpp - model drawing with the game's shaders.
//
// The kit has no way to release a shader before it shuts down, so a model's
// shaders are loaded once: the stages are loaded again on every return to the
// title and would otherwise gain nine shaders per duel.
#include "fighters/shaded_model.h"

#include <string>

#include "kit.h"

namespace {

const int vertexKinds = 8;   // skinning kinds 0-3, each with and without a normal map
const char* const vertexShaderPrefix = "data/Shader/vs_model_";
const char* const pixelShaderPath = "data/Shader/ps_model.pso";

}  // namespace

void ShadedModel::LoadShaders() {
    if (!vertexShaders.empty()) return;
    for (int kind = 0; kind < vertexKinds; ++kind) {
        std::string path = vertexShaderPrefix + std::to_string(kind) + ".vso";
        vertexShaders.push_back(LoadVertexShaderFile(path.c_str()));
    }
    pixelShader = LoadPixelShaderFile(pixelShaderPath);
}

ShaderHandle ShadedModel::VertexShaderFor(int kind) const {
    if (kind < 0 || kind >= vertexKinds || size_t(kind) >= vertexShaders.size()) return -1;
    return vertexShaders[size_t(kind)];
}

void ShadedModel::Draw() {
    for (int mesh = 0; mesh < GetModelMeshCount(model); ++mesh) {
        EnableModelUserShaders(TRUE);
        for (int number = 0; number < GetMeshTriangleListCount(model, mesh); ++number) {
            int list = GetMeshTriangleList(model, mesh, number);
            BindVertexShader(VertexShaderFor(GetTriangleListVertexKind(model, list)));
            BindPixelShader(pixelShader);
            DrawModelTriangleList(model, list);
        }
        EnableModelUserShaders(FALSE);
    }
}
