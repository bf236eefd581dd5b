// kit_model_draw.cpp - one triangle list of a model instance handed to the
// backend with everything its drawing needs: the pose, the instance's
// material colours, the bound shaders and the 3D state.
#include "kit_backend.h"
#include "kit_model_pose.h"

int Kit3D_DrawModelTriangleList(ModelHandle model, int list) {
    const ModelBaseHandle baseHandle = GetModelBaseOfModel(model);
    const ModelBase* base = GetModelBase(baseHandle);
    if (!IsKitInitialized() || !base || list < 0 || size_t(list) >= base->triangleLists.size()) return -1;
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
    return 0;
}
