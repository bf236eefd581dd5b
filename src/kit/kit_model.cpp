// kit_model.cpp - model instances, placement, animation, frames and meshes.
#include "kit_model.h"
#include "kit_math.h"
#include "kit_backend.h"

ModelHandle LoadModelFile(const char* path) {
    KitRecord("LoadModelFile", {}, path);
    return -1;
}

int ReleaseModel(ModelHandle model) {
    KitRecord("ReleaseModel", {double(model)});
    return -1;
}

int SetModelPosition(ModelHandle model, KitVector position) {
    KitRecordV("SetModelPosition", {position}, {double(model)});
    return -1;
}

int SetModelRotation(ModelHandle model, KitVector rotation) {
    KitRecordV("SetModelRotation", {rotation}, {double(model)});
    return -1;
}

int SetModelScale(ModelHandle model, KitVector scale) {
    KitRecordV("SetModelScale", {scale}, {double(model)});
    return -1;
}

int AttachModelAnimation(ModelHandle model, int animIndex, ModelHandle animModel, int matchByName) {
    KitRecord("AttachModelAnimation", {double(model), double(animIndex), double(animModel), double(matchByName)});
    return -1;
}

int DetachModelAnimation(ModelHandle model, int attachIndex) {
    KitRecord("DetachModelAnimation", {double(model), double(attachIndex)});
    return -1;
}

float GetAnimationLength(ModelHandle, int) { return -1.0f; }
int SetAnimationTime(ModelHandle, int, float) { return -1; }
int SetAnimationWeight(ModelHandle, int, float) { return -1; }

int FindModelFrame(ModelHandle, const char*) { return -1; }
Matrix4 GetFrameWorldMatrix(ModelHandle, int) { return IdentityMatrix(); }

FloatColor GetMaterialDiffuse(ModelHandle, int) { return FloatColor{-1, -1, -1, -1}; }
int SetMaterialDiffuse(ModelHandle model, int material, FloatColor color) {
    KitRecord("SetMaterialDiffuse", {double(model), double(material), color.r, color.g, color.b, color.a});
    return -1;
}

int GetModelMeshCount(ModelHandle) { return -1; }
int GetMeshTriangleListCount(ModelHandle, int) { return -1; }
int GetMeshTriangleList(ModelHandle, int, int) { return -1; }
int GetTriangleListVertexKind(ModelHandle, int) { return -1; }

int DrawModelTriangleList(ModelHandle model, int list) {
    KitRecord("DrawModelTriangleList", {double(model), double(list)});
    return -1;
}

void KitModels_ReleaseAll() {}
