// gl_model_internal.h - what the model renderer's two files share.
#pragma once

#include "gl_internal.h"

// Texture units and the bone block's binding point (data/Shader/README.md).
constexpr GLint kGlDiffuseUnit = 0, kGlNormalUnit = 1, kGlSpecularUnit = 2, kGlShadowUnit = 8;
constexpr GLuint kGlBonesBinding = 0;

// A linked model program and where its uniforms are (-1 where a stage
// leaves one out).
struct GlModelProgram {
    GLuint id = 0;
    GLint uWorld = -1, uView = -1, uProjection = -1, uUvScale = -1, uLightDirection = -1, uCameraPosition = -1;
    GLint uDiffuse = -1, uAmbient = -1, uSpecular = -1, uEmissive = -1, uPower = -1, uNormalMapOn = -1, uSpecularMapOn = -1;
    GLint uShadowOn = -1, uShadowMatrix = -1, uShadowTexel = -1, uAlphaTest = -1, uAlphaReference = -1, uOpacity = -1;
};

// A list's switches, as its uniforms uNormalMapOn, uSpecularMapOn,
// uAlphaTest and uShadowOn get them; the game's fragment stage is compiled
// once for each set in use with them fixed.
struct GlMaterialSwitches {
    int normalMap = 0, specularMap = 0, alphaTest = 8, shadow = 0;
};

// The program for a list of the given vertex kind: the game's stages where
// bound (0: the kit's), the depth-only fragment stage for a shadow pass.
// Null only when not even the kit's own stages build. Valid until a shader
// is released (gl_model_shaders.cpp).
const GlModelProgram* GlModelProgramFor(int kind, unsigned vertexShader, unsigned pixelShader, bool depthOnly,
                                        const GlMaterialSwitches& switches);
void GlModelShaders_Shutdown();
