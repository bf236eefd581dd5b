// kit_model.cpp - model instances: placement, attached animations, the pose
// and the queries on frames, materials and meshes.
//
// The pose is worked out lazily: a change of an animation's time or weight,
// or an attach or detach, marks the frames' model-space matrices stale; a
// change of placement marks only the world matrices stale. The first query
// after a change brings them up to date, so the fighters' several frame
// queries per update cost one evaluation.
#include "kit_model.h"
#include "kit_animation.h"     // key evaluation and blending
#include "kit_backend.h"
#include "handle_table.h"
#include "kit_math.h"
#include "model_services.h"
#include "kit_model_pose.h"
#include "kit_test.h"     // KitTest_SetModelTextureReader
#include "model_load.h"   // MV1ReadModelFile: the model formats the kit reads

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

struct AnimationAttachment {
    bool used = false;
    ModelHandle source = -1;      // the instance whose base holds the set
    float time = 0.0f;
    float weight = 1.0f;
    AnimationBinding binding;
};

// One placed copy of a model base. Each LoadModelFile reads its own base,
// which the instance owns and releases with itself.
struct ModelInstance {
    ModelBaseHandle baseHandle = -1;
    const ModelBase* base = nullptr;
    std::vector<FloatColor> materialDiffuse;   // per instance; starts as the materials' own
    FrameNameIndex frameByName;
    std::vector<FrameRest> rest;

    KitVector position{0, 0, 0};
    KitVector rotation{0, 0, 0};
    KitVector scale{1, 1, 1};
    std::vector<AnimationAttachment> attachments;

    // The pose, brought up to date by UpdatePose.
    bool poseStale = true;        // model-space matrices
    bool worldStale = true;       // world matrices (placement)
    bool skinStale = true;        // skinning matrices
    Matrix4 placement{};
    std::vector<Matrix4> modelMatrices;
    std::vector<Matrix4> worldMatrices;
    std::vector<Matrix4> skinMatrices;
    std::vector<FrameBlend> blends;   // scratch, one per frame

    // The base's key sets as an animation source: built at the model's first
    // use as one, then shared by every attach of its sets.
    std::unique_ptr<KeySetWriters> keySetWriters;
};

HandleTable<ModelInstance> g_models;
TextureReader g_textureReader = nullptr;   // a test's; null reads texture files from the disk

ModelInstance* GetInstance(ModelHandle model) { return g_models.Get(model); }

AnimationAttachment* GetAttachment(ModelInstance* instance, int attachIndex) {
    if (!instance || attachIndex < 0 || size_t(attachIndex) >= instance->attachments.size()) return nullptr;
    AnimationAttachment& attachment = instance->attachments[size_t(attachIndex)];
    return attachment.used ? &attachment : nullptr;
}

bool SameVector(KitVector a, KitVector b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// "data/model/Player.mv1" -> folder "data/model", name "Player".
void SplitModelPath(const std::string& path, std::string& folder, bool& hasFolder, std::string& name) {
    size_t slash = path.find_last_of('/');
    hasFolder = slash != std::string::npos;
    folder = hasFolder ? path.substr(0, slash) : std::string();
    name = hasFolder ? path.substr(slash + 1) : path;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
}

void PrepareInstance(ModelInstance& instance) {
    const ModelBase& base = *instance.base;
    for (const ModelMaterial& m : base.materials) instance.materialDiffuse.push_back(m.diffuse);
    size_t frames = base.frames.size();
    instance.rest.reserve(frames);
    instance.frameByName.reserve(frames);
    for (size_t i = 0; i < frames; ++i) {
        const ModelFrame& frame = base.frames[i];
        instance.rest.push_back(MakeFrameRest(frame));
        instance.frameByName.emplace(std::string_view(base.Multibyte(frame.name)), int(i));
    }
    instance.modelMatrices.assign(frames, IdentityMatrix());
    instance.worldMatrices.assign(frames, IdentityMatrix());
    instance.skinMatrices.assign(base.skinBones.size(), IdentityMatrix());
    instance.blends.resize(frames);
}

Matrix4 MakePlacement(const ModelInstance& instance) {
    Matrix4 m = MakeScaleMatrix(instance.scale);
    m = MultiplyMatrix(m, MakeXRotation(instance.rotation.x));
    m = MultiplyMatrix(m, MakeYRotation(instance.rotation.y));
    m = MultiplyMatrix(m, MakeZRotation(instance.rotation.z));
    return MultiplyMatrix(m, MakeTranslationMatrix(instance.position));
}

void EvaluatePose(ModelInstance& instance) {
    size_t frames = instance.rest.size();
    for (FrameBlend& blend : instance.blends) blend = FrameBlend{};
    for (const AnimationAttachment& attachment : instance.attachments) {
        if (!attachment.used || attachment.weight == 0.0f) continue;
        const AnimationBinding& bound = attachment.binding;
        for (const FrameBinding& binding : bound.frames) {
            const FrameRest& rest = instance.rest[size_t(binding.frame)];
            AnimatedFrame animated = EvaluateFrameTracks(bound.tracks.data() + binding.firstTrack, binding.trackCount,
                                                         bound.additive, attachment.time, rest);
            AddToFrameBlend(instance.blends[size_t(binding.frame)], animated, rest, attachment.weight);
        }
    }
    // Parents come before their children, so one pass chains the matrices.
    for (size_t i = 0; i < frames; ++i) {
        const FrameRest& rest = instance.rest[i];
        Matrix4 local = FinishFrameBlend(instance.blends[i], rest);
        instance.modelMatrices[i] =
            rest.parent >= 0 ? MultiplyAffine(local, instance.modelMatrices[size_t(rest.parent)]) : local;
    }
}

void UpdatePose(ModelInstance& instance) {
    if (instance.poseStale) {
        EvaluatePose(instance);
        instance.poseStale = false;
        instance.worldStale = true;
    }
    if (instance.worldStale) {
        instance.placement = MakePlacement(instance);
        for (size_t i = 0; i < instance.modelMatrices.size(); ++i)
            instance.worldMatrices[i] = MultiplyAffine(instance.modelMatrices[i], instance.placement);
        instance.worldStale = false;
        instance.skinStale = true;
    }
}

void UpdateSkinning(ModelInstance& instance) {
    UpdatePose(instance);
    if (!instance.skinStale) return;
    const ModelBase& base = *instance.base;
    for (size_t b = 0; b < base.skinBones.size(); ++b) {
        const ModelSkinBone& bone = base.skinBones[b];
        const Matrix4 offset = ExpandMatrix4x3(bone.offsetMatrix.data());
        instance.skinMatrices[b] = bone.frame >= 0 && size_t(bone.frame) < instance.worldMatrices.size()
                                       ? MultiplyAffine(offset, instance.worldMatrices[size_t(bone.frame)])
                                       : offset;
    }
    instance.skinStale = false;
}

// The placement's three parts share one rule: only a real change makes the
// world matrices stale.
int Place(ModelHandle model, KitVector ModelInstance::*part, KitVector value) {
    ModelInstance* instance = GetInstance(model);
    if (!instance) return -1;
    if (!SameVector(instance->*part, value)) {
        instance->*part = value;
        instance->worldStale = true;
    }
    return 0;
}

// Releasing a model that another model plays an animation of takes that
// animation off, so no attachment outlives the key data it reads.
void DetachAnimationsOf(ModelHandle source) {
    g_models.ForEach([&](int, ModelInstance& instance) {
        for (AnimationAttachment& attachment : instance.attachments) {
            if (!attachment.used || attachment.source != source) continue;
            attachment = AnimationAttachment{};
            instance.poseStale = true;
        }
    });
}

// AttachModelAnimation's work. Throws std::bad_alloc when memory runs out,
// with the model left as it was.
int AttachAnimation(ModelHandle model, int animIndex, ModelHandle animModel, int matchByName) {
    ModelInstance* instance = GetInstance(model);
    if (!instance) return -1;
    ModelHandle sourceHandle = animModel == -1 ? model : animModel;
    ModelInstance* source = GetInstance(sourceHandle);
    if (!source) return -1;
    if (!source->keySetWriters) {
        auto writers = std::make_unique<KeySetWriters>();
        BuildKeySetWriters(*source->base, *writers);
        source->keySetWriters = std::move(writers);
    }

    AnimationAttachment attachment;
    attachment.used = true;
    attachment.source = sourceHandle;
    if (BindAnimationSet(*source->base, *source->keySetWriters, animIndex, *instance->base, instance->frameByName,
                         matchByName != 0, attachment.binding) != 0)
        return -1;

    auto slot = std::find_if(instance->attachments.begin(), instance->attachments.end(),
                             [](const AnimationAttachment& a) { return !a.used; });
    int index = int(slot - instance->attachments.begin());
    if (slot == instance->attachments.end()) instance->attachments.push_back(std::move(attachment));
    else *slot = std::move(attachment);
    instance->poseStale = true;
    return index;
}

// The backend's copies of a base (vertex buffers, textures) go before the
// base, so a later base in the same slot never draws with them.
void ReleaseBase(ModelBaseHandle base) {
    if (GetModelBase(base)) Backend_ReleaseModelBase(base);
    ReleaseHandle(HANDLE_KIND_MODEL_BASE, base);
}

}  // namespace

// Loading -------------------------------------------------------------------

ModelBaseHandle GetModelBaseOfModel(ModelHandle model) {
    const ModelInstance* instance = GetInstance(model);
    return instance ? instance->baseHandle : -1;
}

namespace {

// Whatever ran out of memory, the reader or the kit around it, the line
// names the file, so that a player learns which model is missing.
void ReportModelMemoryRanOut(const char* path) {
    std::fprintf(stderr, "kit: LoadModelFile of %s failed: memory ran out\n", KitMakePrintablePath(path).c_str());
}

ModelHandle LoadModel(const char* path) {
    std::string bytes;
    if (KitReadWholeFile(path, bytes) != 0) {
        std::fprintf(stderr, "kit: cannot read the model file %s\n", KitMakePrintablePath(path).c_str());
        return -1;
    }

    // Paths use "/" (a "\" byte may be half of a code page 932 character),
    // and relative paths count from the working directory, so the file's
    // folder is its path up to the last "/".
    std::string folder, name;
    bool hasFolder = false;
    SplitModelPath(path, folder, hasFolder, name);
    ModelLoadRequest request;
    request.image = bytes.data();   // a string's bytes end in the 0 the reader may read
    request.size = bytes.size();
    request.path = path;
    request.fileName = name.c_str();
    request.folder = hasFolder ? folder.c_str() : nullptr;
    request.textureReader = g_textureReader;
    ModelBaseHandle baseHandle = MV1ReadModelFile(request, 0);
    if (baseHandle < 0) {
        // Named, so that whoever made the file learns what the reader refused;
        // the reason may quote the file's own names.
        if (MV1LastReadRanOutOfMemory())
            ReportModelMemoryRanOut(path);
        else
            std::fprintf(stderr, "kit: %s is not a model the kit reads: %s\n", KitMakePrintablePath(path).c_str(),
                         KitMakePrintableText(MV1LastReadError()).c_str());
        return -1;   // no other format is known to the kit
    }

    // The base goes with an instance that cannot be made.
    try {
        auto instance = std::make_unique<ModelInstance>();
        instance->baseHandle = baseHandle;
        instance->base = GetModelBase(baseHandle);
        PrepareInstance(*instance);
        return g_models.Create(std::move(instance));
    } catch (...) {
        ReleaseBase(baseHandle);
        throw;
    }
}

}  // namespace

ModelHandle LoadModelFile(const char* path) {
    KitRecord("LoadModelFile", {}, path);
    if (!path) return -1;
    return GuardKitCall("LoadModelFile", -1, [&] {
        try {
            return LoadModel(path);
        } catch (const std::bad_alloc&) {
            ReportModelMemoryRanOut(path);   // should this run out too, the guard says so
            return -1;
        }
    });
}

// The backend lets go of the base first (it may draw what waits, which can
// fail); until it has, the model stays whole.
int ReleaseModel(ModelHandle model) {
    KitRecord("ReleaseModel", {double(model)});
    ModelInstance* instance = GetInstance(model);
    if (!instance) return -1;
    return GuardKitCall("ReleaseModel", -1, [&] {
        ReleaseBase(instance->baseHandle);
        DetachAnimationsOf(model);
        return g_models.Release(model);
    });
}

// Placement -----------------------------------------------------------------

int SetModelPosition(ModelHandle model, KitVector position) {
    KitRecordV("SetModelPosition", {position}, {double(model)});
    return Place(model, &ModelInstance::position, position);
}

int SetModelRotation(ModelHandle model, KitVector rotation) {
    KitRecordV("SetModelRotation", {rotation}, {double(model)});
    return Place(model, &ModelInstance::rotation, rotation);
}

int SetModelScale(ModelHandle model, KitVector scale) {
    KitRecordV("SetModelScale", {scale}, {double(model)});
    return Place(model, &ModelInstance::scale, scale);
}

// Animation -----------------------------------------------------------------

int AttachModelAnimation(ModelHandle model, int animIndex, ModelHandle animModel, int matchByName) {
    KitRecord("AttachModelAnimation", {double(model), double(animIndex), double(animModel), double(matchByName)});
    return GuardKitCall("AttachModelAnimation", -1,
                        [&] { return AttachAnimation(model, animIndex, animModel, matchByName); });
}

int DetachModelAnimation(ModelHandle model, int attachIndex) {
    KitRecord("DetachModelAnimation", {double(model), double(attachIndex)});
    ModelInstance* instance = GetInstance(model);
    AnimationAttachment* attachment = GetAttachment(instance, attachIndex);
    if (!attachment) return -1;
    *attachment = AnimationAttachment{};
    instance->poseStale = true;
    return 0;
}

float GetAnimationLength(ModelHandle model, int attachIndex) {
    const AnimationAttachment* attachment = GetAttachment(GetInstance(model), attachIndex);
    return attachment ? attachment->binding.total : -1.0f;
}

int SetAnimationTime(ModelHandle model, int attachIndex, float time) {
    KitRecord("SetAnimationTime", {double(model), double(attachIndex), time});
    ModelInstance* instance = GetInstance(model);
    AnimationAttachment* attachment = GetAttachment(instance, attachIndex);
    if (!attachment) return -1;
    // Past the end the last pose holds; a time that is no number starts it.
    float clamped = std::isnan(time) ? 0.0f : std::clamp(time, 0.0f, attachment->binding.total);
    if (clamped != attachment->time) {
        attachment->time = clamped;
        if (attachment->weight != 0.0f) instance->poseStale = true;
    }
    return 0;
}

int SetAnimationWeight(ModelHandle model, int attachIndex, float weight) {
    KitRecord("SetAnimationWeight", {double(model), double(attachIndex), weight});
    ModelInstance* instance = GetInstance(model);
    AnimationAttachment* attachment = GetAttachment(instance, attachIndex);
    if (!attachment) return -1;
    if (std::isnan(weight)) weight = 0.0f;
    if (weight != attachment->weight) {
        attachment->weight = weight;
        instance->poseStale = true;
    }
    return 0;
}

// Frames --------------------------------------------------------------------

int FindModelFrame(ModelHandle model, const char* name) {
    const ModelInstance* instance = GetInstance(model);
    if (!instance) return -1;
    if (!name) return -2;
    auto found = instance->frameByName.find(std::string_view(name));
    return found == instance->frameByName.end() ? -2 : found->second;
}

Matrix4 GetFrameWorldMatrix(ModelHandle model, int frame) {
    ModelInstance* instance = GetInstance(model);
    if (!instance || frame < 0 || size_t(frame) >= instance->rest.size()) return IdentityMatrix();
    UpdatePose(*instance);
    return instance->worldMatrices[size_t(frame)];
}

const Matrix4* GetModelFrameWorldMatrices(ModelHandle model, int* count) {
    ModelInstance* instance = GetInstance(model);
    if (count) *count = 0;
    if (!instance) return nullptr;
    UpdatePose(*instance);
    if (count) *count = int(instance->worldMatrices.size());
    return instance->worldMatrices.data();
}

const Matrix4* GetModelSkinningMatrices(ModelHandle model, int* count) {
    ModelInstance* instance = GetInstance(model);
    if (count) *count = 0;
    if (!instance || instance->skinMatrices.empty()) return nullptr;
    UpdateSkinning(*instance);
    if (count) *count = int(instance->skinMatrices.size());
    return instance->skinMatrices.data();
}

Matrix4 GetModelPlacementMatrix(ModelHandle model) {
    const ModelInstance* instance = GetInstance(model);
    return instance ? MakePlacement(*instance) : IdentityMatrix();
}

// Materials -----------------------------------------------------------------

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

const FloatColor* GetModelMaterialDiffuses(ModelHandle model, int* count) {
    const ModelInstance* instance = GetInstance(model);
    if (count) *count = 0;
    if (!instance || instance->materialDiffuse.empty()) return nullptr;
    if (count) *count = int(instance->materialDiffuse.size());
    return instance->materialDiffuse.data();
}

// Meshes and triangle lists -------------------------------------------------

int GetModelMeshCount(ModelHandle model) {
    const ModelInstance* instance = GetInstance(model);
    return instance ? int(instance->base->meshes.size()) : -1;
}

int GetMeshTriangleListCount(ModelHandle model, int mesh) {
    const ModelInstance* instance = GetInstance(model);
    if (!instance || mesh < 0 || size_t(mesh) >= instance->base->meshes.size()) return -1;
    return instance->base->meshes[size_t(mesh)].triangleListCount;
}

int GetMeshTriangleList(ModelHandle model, int mesh, int number) {
    const ModelInstance* instance = GetInstance(model);
    if (!instance || mesh < 0 || size_t(mesh) >= instance->base->meshes.size()) return -1;
    const ModelMesh& m = instance->base->meshes[size_t(mesh)];
    if (number < 0 || number >= m.triangleListCount) return -1;
    return m.firstTriangleList + number;
}

int GetTriangleListVertexKind(ModelHandle model, int list) {
    const ModelInstance* instance = GetInstance(model);
    return instance ? GetTriangleListVertexKindOf(*instance->base, list) : -1;
}

int DrawModelTriangleList(ModelHandle model, int list) {
    KitRecord("DrawModelTriangleList", {double(model), double(list)});
    // The pose and the backend's copies of the base are made on first need:
    // when memory runs out for them, this list is not drawn.
    return GuardKitCall("DrawModelTriangleList", -1, [&] { return Kit3D_DrawModelTriangleList(model, list); });
}

int KitModels_Count() { return g_models.Count(); }

void KitTest_SetModelTextureReader(int (*reader)(const char* path, std::string& bytes)) { g_textureReader = reader; }

void KitModels_ReleaseAll() {
    g_models.Clear();
    KitModelBases_ReleaseAll();
}
