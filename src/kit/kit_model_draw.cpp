// kit_model_draw.cpp - one triangle list of a model instance handed to the
// backend with everything its drawing needs: the pose, the instance's
// material colours, the bound shaders and the 3D state.
#include "kit_backend.h"
#include "kit_model_pose.h"

#include <cstdio>
#include <new>

int Kit3D_DrawModelTriangleList(ModelHandle model, int list) {
    const ModelBaseHandle baseHandle = GetModelBaseOfModel(model);
    const ModelBase* base = GetModelBase(baseHandle);
    if (!IsKitInitialized() || !base || list < 0 || size_t(list) >= base->triangleLists.size()) return -1;
    // The pose and the backend's copies of the base are made here on first
    // need: when memory runs out for them, this list is not drawn and the
    // game goes on.
    try {
        KitModelDraw draw;
        draw.model = model;
        draw.baseHandle = baseHandle;
        draw.base = base;
        draw.list = list;
        draw.frameWorld = GetModelFrameWorldMatrices(model, &draw.frameCount);
        draw.skinning = GetModelSkinningMatrices(model, &draw.skinCount);
        draw.materialDiffuse = GetModelMaterialDiffuses(model, &draw.materialCount);
        KitShader_Bound(&draw.vertexShader, &draw.pixelShader);
        Backend_DrawModelTriangleList(Kit3D_CurrentState(), draw);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "kit: memory ran out drawing triangle list %d of model %d; it is not drawn\n", list, model);
        return -1;
    }
    return 0;
}
