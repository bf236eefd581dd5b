// Fuzz target: MV1ReadModelFile on any bytes, given as LoadModelFile gives a
// file (a request with the file's path, name and folder). Each input is read
// with the game's options and again with every option on; a base that is
// handed out is walked through all the indices and spans the reader
// promises, so a broken promise reads outside a buffer and ASan says so.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model_services.h"
#include "mv1_reader.h"

namespace {

// Textures never touch the file system here: every file is missing.
int NoTextureFile(const char*, std::string&) { return -1; }

volatile float g_sink;

template <typename T> const T& At(const std::vector<T>& v, int64_t i) {
    if (i < 0 || uint64_t(i) >= v.size()) std::abort();
    return v[size_t(i)];
}

void Walk(const ModelBase& b) {
    float sum = 0;
    for (const ModelFrame& f : b.frames) {
        if (f.parent >= 0) sum += At(b.frames, f.parent).worldMatrix.m[3][0];
        for (int32_t i = 0; i < f.positionCount; ++i) sum += At(b.positions, f.firstPosition + i).x;
        for (int32_t i = 0; i < f.normalCount; ++i) sum += At(b.normals, f.firstNormal + i).normal.y;
        for (int32_t i = 0; i < f.shapeCount; ++i) sum += float(At(b.shapes, f.firstShape + i).meshCount);
        // Used entries are followed as the drawing follows them: only to a skin bone.
        for (int32_t i = 0; i < f.usedSkinBones.count; ++i) {
            const int32_t bone = At(b.frameSkinBones, f.usedSkinBones.start + i);
            if (bone >= 0 && size_t(bone) < b.skinBones.size()) sum += At(b.skinBones, bone).offsetMatrix[0];
        }
        sum += f.inverseWorldMatrix.m[0][0];
    }
    for (const ModelSkinBone& bone : b.skinBones)
        for (int32_t i = 0; i < bone.users.count; ++i) sum += float(At(b.skinBoneUsers, bone.users.start + i).frame);
    // A layer count is any value: only the eight slots are read.
    auto layers = [&sum](int32_t count, const std::array<MaterialLayer, kMaterialLayerSlots>& slots) {
        for (int32_t i = 0; i < std::min(count, kMaterialLayerSlots); ++i) sum += float(slots.at(size_t(i)).texture);
    };
    for (const ModelMaterial& m : b.materials) {
        layers(m.diffuseLayerCount, m.diffuseLayers);
        layers(m.specularLayerCount, m.specularLayers);
        layers(m.normalLayerCount, m.normalLayers);
    }
    for (const ModelMesh& m : b.meshes)
        for (int32_t i = 0; i < m.vertexCount; ++i) {
            const MeshVertex& v = At(b.meshVertices, m.firstVertex + i);
            const ModelFrame& f = At(b.frames, m.frame);
            sum += At(b.positions, f.firstPosition + int64_t(v.positionIndex)).z;
        }
    for (const ModelTriangleList& l : b.triangleLists) {
        for (int32_t i = 0; i < l.indexCount; ++i) sum += float(At(b.indices, l.firstIndex + i));
        for (int32_t i = 0; i < l.outlineCount; ++i) sum += float(At(b.outlineIndices, l.firstIndex + i));
        if (l.bufferStart >= 0 && l.vertexCount > 0)
            sum += float(At(b.listVertices[l.kind], l.bufferStart + int64_t(l.vertexUnit) * l.vertexCount - 1));
    }
    for (const ModelShapeMesh& m : b.shapeMeshes)
        for (int32_t i = 0; i < m.vertices.count; ++i) sum += At(b.shapeVertices, m.vertices.start + i).position.x;
    // Anims may share one run of key sets: each anim's run is checked at its
    // ends, and every key set is walked once, so the walk costs what the
    // file stores, as the reader's own work does.
    for (const ModelAnimSet& set : b.animSets)
        for (int32_t a = 0; a < set.animCount; ++a) {
            const ModelAnim& anim = At(b.anims, set.firstAnim + a);
            sum += float(At(b.animBySetFrame, int64_t(anim.set) * int64_t(b.frames.size()) + anim.frame));
            if (anim.keySetCount > 0)
                sum += At(b.keySets, anim.firstKeySet).startTime +
                       At(b.keySets, int64_t(anim.firstKeySet) + anim.keySetCount - 1).startTime;
        }
    for (const ModelKeySet& k : b.keySets) {
        // Only what is stored, however large the count.
        if (!k.StoresKeys()) {
            sum += k.startTime + float(k.keyCount) * k.timeStep;
            continue;
        }
        for (int64_t i = 0; i < int64_t(k.keyCount); ++i) {
            if (!k.uniformTimes) sum += At(b.keyData, k.firstTime + i);
            if (k.valuesPerKey > 0) sum += At(b.keyData, k.firstValue + (i + 1) * k.valuesPerKey - 1);
        }
    }
    g_sink = sum;
}

void ReadOnce(const uint8_t* data, size_t size, const ModelLoadOptions& options) {
    // The kit hands the reader the file with a 0 byte after its end.
    std::vector<uint8_t> file(data, data + size);
    file.push_back(0);
    ModelLoadRequest request;
    request.image = file.data();
    request.size = size;
    request.path = "data/model/Fuzz/Fuzz.mv1";
    request.fileName = "Fuzz";
    request.folder = "data/model/Fuzz";
    request.textureReader = NoTextureFile;
    request.options = options;
    const ModelBaseHandle handle = MV1ReadModelFile(request, 0);
    if (handle < 0) return;
    const ModelBase* base = GetModelBase(handle);
    if (!base) std::abort();
    Walk(*base);
    ReleaseHandle(HANDLE_KIND_MODEL_BASE, handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadOnce(data, size, ModelLoadOptions{});
    ModelLoadOptions all;
    all.IgnoreScaling = 1;
    all.PhysicsMode = 1;
    all.PackedDraw = 1;
    all.RemakeNormals = 1;
    all.OptimizePositions = 1;
    ReadOnce(data, size, all);
    return 0;
}
