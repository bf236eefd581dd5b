// kit_model.cpp - model instances, placement, animation, frames and meshes.
#include "kit_model.h"
#include "kit_math.h"
#include "kit_backend.h"
#include "kit_file.h"          // ReadWholeFile
#include "kit_handles.h"
#include "kit_model_base.h"
#include "model/mv1_reader.h"  // the model formats the kit reads

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// One placed copy of a model base. Each LoadModelFile reads its own base,
// which the instance owns and releases with itself. Placement and
// animation state join this record as the kit learns them.
struct ModelInstance {
    ModelBaseHandle base = -1;
    std::vector<FloatColor> materialDiffuse;   // per instance; starts as the materials' own
};

HandleTable<ModelInstance> g_models;

ModelInstance* GetInstance(ModelHandle model) { return g_models.Get(model); }

const ModelBase* GetInstanceBase(ModelHandle model) {
    const ModelInstance* instance = GetInstance(model);
    return instance ? GetModelBase(instance->base) : nullptr;
}

// "data/model/Player.mv1" -> folder "data/model", name "Player".
void SplitModelPath(const std::string& path, std::string& folder, bool& hasFolder, std::string& name) {
    size_t slash = path.find_last_of('/');
    hasFolder = slash != std::string::npos;
    folder = hasFolder ? path.substr(0, slash) : std::string();
    name = hasFolder ? path.substr(slash + 1) : path;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
}

}  // namespace

ModelBaseHandle GetModelBaseOfModel(ModelHandle model) {
    const ModelInstance* instance = GetInstance(model);
    return instance ? instance->base : -1;
}

ModelHandle LoadModelFile(const char* path) {
    KitRecord("LoadModelFile", {}, path);
    if (!path) return -1;
    std::string bytes;
    if (ReadWholeFile(path, bytes) != 0) return -1;

    // Paths use "/" (a "\" byte may be half of a code page 932 character),
    // and relative paths count from the working directory, so the file's
    // folder is its path up to the last "/".
    std::string folder, name;
    bool hasFolder = false;
    SplitModelPath(path, folder, hasFolder, name);
    ModelLoadRequest request;
    request.image = bytes.data();
    request.size = bytes.size();
    request.path = path;
    request.fileName = name.c_str();
    request.folder = hasFolder ? folder.c_str() : nullptr;
    ModelBaseHandle baseHandle = MV1ReadModelFile(request, 0);
    if (baseHandle < 0) return -1;   // no other format is known to the kit

    try {
        auto instance = std::make_unique<ModelInstance>();
        instance->base = baseHandle;
        for (const ModelMaterial& m : GetModelBase(baseHandle)->materials) instance->materialDiffuse.push_back(m.diffuse);
        return g_models.Create(std::move(instance));
    } catch (const std::bad_alloc&) {
        ReleaseHandle(HANDLE_KIND_MODEL_BASE, baseHandle);
        return -1;
    }
}

int ReleaseModel(ModelHandle model) {
    KitRecord("ReleaseModel", {double(model)});
    ModelInstance* instance = GetInstance(model);
    if (!instance) return -1;
    ReleaseHandle(HANDLE_KIND_MODEL_BASE, instance->base);
    return g_models.Release(model);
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

int FindModelFrame(ModelHandle model, const char* name) {
    const ModelBase* base = GetInstanceBase(model);
    if (!base) return -1;
    if (!name) return -2;
    for (size_t i = 0; i < base->frames.size(); ++i)
        if (std::strcmp(base->Multibyte(base->frames[i].name), name) == 0) return int(i);
    return -2;
}

Matrix4 GetFrameWorldMatrix(ModelHandle, int) { return IdentityMatrix(); }

FloatColor GetMaterialDiffuse(ModelHandle model, int material) {
    const ModelInstance* instance = GetInstance(model);
    if (!instance || material < 0 || size_t(material) >= instance->materialDiffuse.size())
        return FloatColor{-1, -1, -1, -1};
    return instance->materialDiffuse[size_t(material)];
}

int SetMaterialDiffuse(ModelHandle model, int material, FloatColor color) {
    KitRecord("SetMaterialDiffuse", {double(model), double(material), color.r, color.g, color.b, color.a});
    ModelInstance* instance = GetInstance(model);
    if (!instance || material < 0 || size_t(material) >= instance->materialDiffuse.size()) return -1;
    instance->materialDiffuse[size_t(material)] = color;
    return 0;
}

int GetModelMeshCount(ModelHandle model) {
    const ModelBase* base = GetInstanceBase(model);
    return base ? int(base->meshes.size()) : -1;
}

int GetMeshTriangleListCount(ModelHandle model, int mesh) {
    const ModelBase* base = GetInstanceBase(model);
    if (!base || mesh < 0 || size_t(mesh) >= base->meshes.size()) return -1;
    return base->meshes[size_t(mesh)].triangleListCount;
}

int GetMeshTriangleList(ModelHandle model, int mesh, int number) {
    const ModelBase* base = GetInstanceBase(model);
    if (!base || mesh < 0 || size_t(mesh) >= base->meshes.size()) return -1;
    const ModelMesh& m = base->meshes[size_t(mesh)];
    if (number < 0 || number >= m.triangleListCount) return -1;
    return m.firstTriangleList + number;
}

int GetTriangleListVertexKind(ModelHandle model, int list) {
    const ModelBase* base = GetInstanceBase(model);
    return base ? GetTriangleListVertexKindOf(*base, list) : -1;
}

int DrawModelTriangleList(ModelHandle model, int list) {
    KitRecord("DrawModelTriangleList", {double(model), double(list)});
    return -1;
}

void KitModels_ReleaseAll() {
    g_models.Clear();
    KitModelBases_ReleaseAll();
}
