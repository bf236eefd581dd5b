// mv1_reader.cpp - the MV1 container: magic, unpacking, header, string
// table, the chains of every section, the sizing of the model data and the
// order of the passes that fill it.
//
// A file is read in three steps, each complete before the next begins:
// gather (every chain walked, every record's extent checked, every area
// counted against the header's totals and the memory limit), read (each
// pass copies its records into the base, keeping references as indices)
// and validate (one pass checks every index, span and parent link). Only a
// base that passed all three is completed and handed out; on any failure
// the handle is released, which frees everything the base holds.
#include "mv1_read_context.h"
#include "lz_decoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <unordered_map>

namespace {

thread_local std::string t_lastError;
thread_local bool t_ranOutOfMemory = false;

constexpr uint8_t kMagic[4] = {0x4D, 0x56, 0x31, 0x31};   // "MV11"

// One pass over the model: its name (for the failure message) and function.
struct Mv1Pass {
    const char* name;
    int (*run)(Mv1ReadContext&);
};

// The sections in file-reading order.
const Mv1Pass kReadPasses[] = {
    {"frames", Mv1ReadFrames},
    {"textures", Mv1ReadTextures},
    {"materials", Mv1ReadMaterials},
    {"lights", Mv1ReadLights},
    {"meshes", Mv1ReadMeshes},
    {"shapes", Mv1ReadShapes},
    {"physics", Mv1ReadPhysics},
    {"skin bones", Mv1ReadSkinBones},
    {"triangle lists", Mv1ReadTriangleLists},
    {"key sets", Mv1ReadKeySets},
    {"animation sets", Mv1ReadAnimSets},
    {"animations", Mv1ReadAnims},
};

// What is built from the checked records, in order.
const Mv1Pass kBuildPasses[] = {
    {"skin-bone users", Mv1WorkOutSkinBoneUsers},
    {"mesh faces", Mv1BuildMeshFaces},
    {"face normals", Mv1BuildFaceNormals},
    {"animation table", Mv1FillAnimTable},
};

// Entries (or bytes) of each area, counted before anything is allocated.
struct Mv1Sizes {
    uint64_t positions = 0, weights = 0, positionUnitBytes = 0, normals = 0;
    uint64_t meshVertices = 0, uvs = 0, faces = 0;
    uint64_t vertexNumbers = 0, indices = 0, listBones = 0;
    uint64_t listVertices[4] = {};        // kinds 0-2 in vertices, kind 3 in the file's bytes
    uint64_t listBufferBytes[4] = {};     // the kit's list vertex buffers (ListVertex layouts)
    uint64_t shapeVertices = 0, keyFloats = 0, animTable = 0;
    uint64_t memory = 0;                  // bytes of everything the base will hold
};

// What the base keeps of one texture record, however often the chain names
// it: the record, and at least the built-in 8 x 8 image that stands in for
// a missing file.
constexpr uint64_t kTextureMemory = sizeof(ModelTexture) + 4 * kBuiltinTextureSide * kBuiltinTextureSide;

// Sums that saturate instead of wrapping: a count beyond any limit stays
// beyond it.
constexpr uint64_t kSaturated = uint64_t(1) << 62;
uint64_t Product(uint64_t a, uint64_t b) { return (b != 0 && a > kSaturated / b) ? kSaturated : a * b; }
void Add(uint64_t& sum, uint64_t value) { sum = (value > kSaturated - sum) ? kSaturated : sum + value; }

int ReadHeader(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    if (!im.Has(0, kMV1HeaderSize)) return Mv1Fail(ctx, "the unpacked body is shorter than the header");
    MV1FileHeader& h = ctx.header;
    h.modelValue8 = im.U32(8);
    h.drawMaterialChangeSize = im.I32(16);
    h.matrixChangeSize = im.I32(20);
    h.drawMaterialChangeOffset = im.U32(24);
    h.matrixChangeOffset = im.U32(28);
    h.frameCount = im.I32(32);
    h.firstFrame = im.U32(36);
    h.topLevelFrameCount = im.I32(40);
    h.firstTopLevelFrame = im.U32(44);
    h.lastTopLevelFrame = im.U32(48);
    h.frameSkinBoneCount = im.I32(52);
    h.frameSkinBoneOffset = im.U32(56);
    h.materialCount = im.I32(60);
    h.firstMaterial = im.U32(64);
    h.textureCount = im.I32(68);
    h.firstTexture = im.U32(72);
    h.meshCount = im.I32(76);
    h.firstMesh = im.U32(80);
    h.lightCount = im.I32(84);
    h.firstLight = im.U32(88);
    h.skinBoneCount = im.I32(92);
    h.firstSkinBone = im.U32(96);
    h.skinBoneUserCount = im.I32(100);
    h.skinBoneUserOffset = im.U32(104);
    h.triangleListCount = im.I32(108);
    h.firstTriangleList = im.U32(112);
    h.rigidListVertices = im.I32(124);
    h.skin4ListVertices = im.I32(128);
    h.skin8ListVertices = im.I32(132);
    h.freeListVertexBytes = im.I32(136);
    h.positionUnitBytes = im.I32(140);
    h.frameNormals = im.I32(144);
    h.meshFaces = im.I32(152);
    h.listVertexNumbers = im.I32(156);
    h.listIndices = im.I32(160);
    h.listCountForQueries = im.I32(164);
    h.listVertexTotal = im.U32(168);
    h.stringTableSize = im.I32(172);
    h.stringTableOffset = im.U32(176);
    h.keyDataBytes = im.I32(180);
    h.keySetCount = im.I32(192);
    h.keySetStride = im.I32(196);
    h.firstKeySet = im.U32(200);
    h.animCount = im.I32(204);
    h.animStride = im.I32(208);
    h.firstAnim = im.U32(212);
    h.animSetCount = im.I32(216);
    h.firstAnimSet = im.U32(220);
    h.shapeSection = im.U32(240);
    h.physicsSection = im.U32(244);
    h.modelValue248 = im.U8(248);
    h.stringEncoding = im.U8(249);

    // A negative count of records or entries counts none: its chain or
    // array takes nothing. The top-level frame count is only kept, as read.
    for (int32_t* count : {&h.frameCount, &h.frameSkinBoneCount, &h.materialCount, &h.textureCount, &h.meshCount,
                           &h.lightCount, &h.skinBoneCount, &h.skinBoneUserCount, &h.triangleListCount,
                           &h.keySetCount, &h.animCount, &h.animSetCount})
        *count = std::max(*count, 0);
    // Sizes of what is copied, and the totals that size the model's areas,
    // cannot be below 0.
    struct Count {
        const char* what;
        int32_t value;
    };
    const Count counts[] = {
        {"draw-material change table size", h.drawMaterialChangeSize},
        {"matrix change table size", h.matrixChangeSize},
        {"rigid list vertex total", h.rigidListVertices},
        {"4-bone list vertex total", h.skin4ListVertices},
        {"8-bone list vertex total", h.skin8ListVertices},
        {"free-bone list vertex total", h.freeListVertexBytes},
        {"position unit total", h.positionUnitBytes},
        {"frame normal total", h.frameNormals},
        {"mesh face total", h.meshFaces},
        {"vertex number total", h.listVertexNumbers},
        {"index total", h.listIndices},
        {"string table size", h.stringTableSize},
        {"key data size", h.keyDataBytes},
    };
    for (const Count& c : counts)
        if (c.value < 0) return Mv1Fail(ctx, "negative %s (%d)", c.what, c.value);
    return 0;
}

// The k-th record of a chain must lie inside the image and (for sections
// that are referred to) carry the index k; each link but the last is
// followed. Offset 0 means none and cannot be a record. memory is what the
// base keeps of each record.
int GatherChain(Mv1ReadContext& ctx, const char* what, uint32_t first, int32_t count, uint32_t size,
                uint32_t indexField, bool checkIndex, uint64_t memory, std::vector<uint32_t>& out) {
    out.clear();
    // Records may overlap, and a chain that carries no index may visit one
    // record again: no more records than memory holds. This also ends a
    // chain that loops back on itself.
    if (Product(uint64_t(count), sizeof(uint32_t) + memory) > kModelBaseMemoryLimit)
        return Mv1Fail(ctx, "%d %ss would take more memory than the kit gives a model", count, what);
    uint32_t offset = first;
    for (int32_t k = 0; k < count; ++k) {
        if (offset == 0 || !ctx.image.Has(offset, size))
            return Mv1Fail(ctx, "%s %d lies outside the file (offset %u)", what, k, offset);
        if (checkIndex && ctx.image.I32(uint64_t(offset) + indexField) != k)
            return Mv1Fail(ctx, "%s %d carries the index %d", what, k, ctx.image.I32(uint64_t(offset) + indexField));
        out.push_back(offset);
        if (k + 1 < count) offset = ctx.image.U32(uint64_t(offset) + 4);
    }
    return 0;
}

// Texture records carry no index the chain is checked by, so a chain may
// name one record again and again. Each record links to one next record, so
// once the chain names a record it named before, it only goes round the
// same records again: the walk stops there and keeps each record once, in
// the order first named, with the place the chain came back to; positions
// past it cost nothing (ModelBase::TextureIndexAt). Only distinct records
// count against the memory cap, checked as they are found so that the table
// of them stays within it too.
int GatherTextureChain(Mv1ReadContext& ctx) {
    const MV1FileHeader& h = ctx.header;
    Mv1Chains& c = ctx.chains;
    c.textures.clear();
    std::unordered_map<uint32_t, int32_t> seen;
    uint32_t offset = h.firstTexture;
    for (int32_t k = 0; k < h.textureCount; ++k) {
        if (offset == 0 || !ctx.image.Has(offset, MV1FileTexture::Size))
            return Mv1Fail(ctx, "texture %d lies outside the file (offset %u)", k, offset);
        const auto [named, first] = seen.emplace(offset, k);
        if (!first) {
            c.textureCycleStart = named->second;
            return 0;
        }
        if (Product(uint64_t(k) + 1, kTextureMemory) > kModelBaseMemoryLimit)
            return Mv1Fail(ctx, "%d distinct textures would take more memory than the kit gives a model", k + 1);
        c.textures.push_back(offset);
        if (k + 1 < h.textureCount) offset = ctx.image.U32(uint64_t(offset) + 4);
    }
    c.textureCycleStart = int32_t(c.textures.size());
    return 0;
}

// The shape and physics sections, when present: their headers' counts and
// the chains they start.
int GatherOptionalSections(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    const MV1FileHeader& h = ctx.header;
    Mv1Chains& c = ctx.chains;
    if (h.shapeSection != 0) {
        namespace S = MV1FileShapeSection;
        const uint64_t s = h.shapeSection;
        if (!im.Has(s, S::Size)) return Mv1Fail(ctx, "the shape section lies outside the file");
        // The instance buffer sizes are only kept, as read; the vertex total
        // sizes the shape-vertex area, so it cannot be below 0.
        const int32_t vertexTotal = im.I32(s + S::VertexTotal);
        if (vertexTotal < 0) return Mv1Fail(ctx, "the shape section holds a negative vertex total (%d)", vertexTotal);
        if (GatherChain(ctx, "shape", im.U32(s + S::FirstShape), im.Count(s + S::ShapeCount), MV1FileShape::Size,
                        MV1FileShape::Index, true, sizeof(ModelShape), c.shapes) ||
            GatherChain(ctx, "shape mesh", im.U32(s + S::FirstMesh), im.Count(s + S::MeshCount),
                        MV1FileShapeMesh::Size, MV1FileShapeMesh::Index, true, sizeof(ModelShapeMesh), c.shapeMeshes))
            return -1;
    }
    ctx.readPhysics = h.physicsSection != 0 && ctx.request->options.PhysicsMode != 1;
    if (ctx.readPhysics) {
        namespace P = MV1FilePhysicsSection;
        const uint64_t p = h.physicsSection;
        if (!im.Has(p, P::Size)) return Mv1Fail(ctx, "the physics section lies outside the file");
        if (GatherChain(ctx, "rigid body", im.U32(p + P::FirstBody), im.Count(p + P::BodyCount),
                        MV1FileRigidBody::Size, MV1FileRigidBody::Index, true, sizeof(ModelRigidBody), c.rigidBodies) ||
            GatherChain(ctx, "joint", im.U32(p + P::FirstJoint), im.Count(p + P::JointCount), MV1FileJoint::Size,
                        MV1FileJoint::Index, true, sizeof(ModelJoint), c.joints))
            return -1;
    }
    return 0;
}

// Key sets and anims lie at strides from their first record. Animations
// find their first key set by dividing by 20, so no other key-set stride can
// be followed; anims carry their own index, which sets resolve. The anims'
// stride is signed and may be anything that keeps every record inside the
// image: records may overlap (a stride below a record), repeat (0) or run
// backwards, and a single anim never uses it.
int GatherArrays(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    const MV1FileHeader& h = ctx.header;
    Mv1Chains& c = ctx.chains;
    if (h.keySetCount > 0 && h.keySetStride != int32_t(MV1FileKeySet::Stride))
        return Mv1Fail(ctx, "key sets lie %d bytes apart, animations find them %u apart", h.keySetStride,
                       MV1FileKeySet::Stride);
    struct Array {
        const char* what;
        int32_t count;
        int64_t first, stride, size;
        uint64_t memory;   // bytes the base and the gathering keep per record
        std::vector<uint32_t>& out;
    };
    Array arrays[] = {
        {"key set", h.keySetCount, h.firstKeySet, MV1FileKeySet::Stride, MV1FileKeySet::Size,
         sizeof(uint32_t) + sizeof(ModelKeySet) + sizeof(Mv1KeySetLayout), c.keySets},
        {"animation", h.animCount, h.firstAnim, h.animStride, MV1FileAnim::Size,
         sizeof(uint32_t) + sizeof(ModelAnim), c.anims},
    };
    for (Array& a : arrays) {
        if (a.count == 0) continue;
        // Overlapping records could otherwise list more of them than memory holds.
        if (Product(uint64_t(a.count), a.memory) > kModelBaseMemoryLimit)
            return Mv1Fail(ctx, "%d %ss would take more memory than the kit gives a model", a.count, a.what);
        if (a.first == 0 || !im.HasRecords(a.first, uint64_t(a.count), a.stride, uint64_t(a.size)))
            return Mv1Fail(ctx, "the %ss lie outside the file", a.what);
        a.out.resize(size_t(a.count));
        for (int32_t k = 0; k < a.count; ++k) a.out[size_t(k)] = uint32_t(a.first + int64_t(k) * a.stride);
    }
    for (size_t k = 0; k < c.anims.size(); ++k)
        if (im.I32(c.anims[k] + MV1FileAnim::Index) != int32_t(k))
            return Mv1Fail(ctx, "animation %zu carries the index %d", k, im.I32(c.anims[k] + MV1FileAnim::Index));
    return 0;
}

int GatherChains(Mv1ReadContext& ctx) {
    const MV1FileHeader& h = ctx.header;
    Mv1Chains& c = ctx.chains;
    if (GatherChain(ctx, "frame", h.firstFrame, h.frameCount, MV1FileFrame::Size, MV1FileFrame::Index, true,
                    sizeof(ModelFrame), c.frames) ||
        GatherTextureChain(ctx) ||
        GatherChain(ctx, "material", h.firstMaterial, h.materialCount, MV1FileMaterial::Size,
                    MV1FileMaterial::Index, true, sizeof(ModelMaterial), c.materials) ||
        GatherChain(ctx, "light", h.firstLight, h.lightCount, MV1FileLight::Size, MV1FileLight::Index, true,
                    sizeof(ModelLight), c.lights) ||
        GatherChain(ctx, "mesh", h.firstMesh, h.meshCount, MV1FileMesh::Size, MV1FileMesh::Index, true,
                    sizeof(ModelMesh), c.meshes) ||
        GatherChain(ctx, "skin bone", h.firstSkinBone, h.skinBoneCount, MV1FileSkinBone::Size,
                    MV1FileSkinBone::Index, true, sizeof(ModelSkinBone), c.skinBones) ||
        GatherChain(ctx, "triangle list", h.firstTriangleList, h.triangleListCount, MV1FileTriangleList::Size,
                    MV1FileTriangleList::Index, true, sizeof(ModelTriangleList), c.triangleLists) ||
        GatherChain(ctx, "animation set", h.firstAnimSet, h.animSetCount, MV1FileAnimSet::Size,
                    MV1FileAnimSet::Index, true, sizeof(ModelAnimSet), c.animSets) ||
        GatherOptionalSections(ctx) || GatherArrays(ctx))
        return -1;

    struct Area {
        const char* what;
        uint32_t offset;
        uint64_t bytes;
    };
    const Area areas[] = {
        {"draw-material change table", h.drawMaterialChangeOffset, uint64_t(h.drawMaterialChangeSize)},
        {"matrix change table", h.matrixChangeOffset, uint64_t(h.matrixChangeSize)},
        {"frame skin-bone array", h.frameSkinBoneOffset, uint64_t(h.frameSkinBoneCount) * 4},
        {"skin-bone user array", h.skinBoneUserOffset, uint64_t(h.skinBoneUserCount) * 8},
        {"string table", h.stringTableOffset, uint64_t(h.stringTableSize)},
    };
    for (const Area& a : areas)
        if (a.bytes != 0 && !ctx.image.Has(a.offset, a.bytes))
            return Mv1Fail(ctx, "the %s lies outside the file", a.what);
    return 0;
}

// The counting pass: every area's entries from the records' own counts,
// checked against the header's totals, and the memory of the whole base
// against the kit's limit, all before the first allocation.
int SizeModel(Mv1ReadContext& ctx, Mv1Sizes& s) {
    const Mv1Image& im = ctx.image;
    const MV1FileHeader& h = ctx.header;
    for (size_t k = 0; k < ctx.chains.frames.size(); ++k) {
        uint64_t r = ctx.chains.frames[k];
        int32_t positions = im.Count(r + MV1FileFrame::PositionCount);
        int32_t normals = im.Count(r + MV1FileFrame::NormalCount);
        uint64_t m = im.U16(r + MV1FileFrame::MaxBonesPerVertex);
        if (positions == 0) continue;   // a frame without positions holds no vertex data
        if (!im.Has(im.U32(r + MV1FileFrame::VertexData), Mv1FrameDataLeastBytes(im, r)))
            return Mv1Fail(ctx, "frame %zu's vertex data runs past the end of the file", k);
        Add(s.positions, uint64_t(positions));
        Add(s.weights, Product(uint64_t(positions), m));
        Add(s.positionUnitBytes, Product(uint64_t(positions), 12 + 8 * m));
        Add(s.normals, uint64_t(normals));
    }
    for (size_t k = 0; k < ctx.chains.meshes.size(); ++k) {
        uint64_t r = ctx.chains.meshes[k];
        int32_t vertices = im.Count(r + MV1FileMesh::VertexCount);
        int32_t faces = im.Count(r + MV1FileMesh::FaceCount);
        if (!im.Has(im.U32(r + MV1FileMesh::VertexStream), Mv1MeshStreamBytes(im, r)))
            return Mv1Fail(ctx, "mesh %zu's vertex stream runs past the end of the file", k);
        Add(s.meshVertices, uint64_t(vertices));
        Add(s.uvs, Product(uint64_t(vertices), im.U8(r + MV1FileMesh::UvSetCount)));
        Add(s.faces, uint64_t(faces));
    }
    for (size_t k = 0; k < ctx.chains.triangleLists.size(); ++k) {
        uint64_t r = ctx.chains.triangleLists[k];
        uint16_t kind = im.U16(r + MV1FileTriangleList::Kind);
        uint64_t vertices = im.U16(r + MV1FileTriangleList::VertexCount);
        Add(s.vertexNumbers, vertices);
        Add(s.indices, im.U16(r + MV1FileTriangleList::IndexCount));
        if (kind <= LIST_SKIN_8) Add(s.listBufferBytes[kind], Product(vertices, uint64_t(Mv1KitListVertexUnit(kind, 0))));
        if (kind == LIST_RIGID || kind > LIST_SKIN_FREE) {
            if (kind == LIST_RIGID) Add(s.listVertices[0], vertices);
            continue;
        }
        // Kinds 1-3 open their data with a 16-bit bone count or bones per vertex.
        uint32_t data = im.U32(r + MV1FileTriangleList::Data);
        if (!im.Has(data, 2)) return Mv1Fail(ctx, "triangle list %zu has its data outside the file", k);
        uint16_t value = im.U16(data);
        if (kind == LIST_SKIN_FREE) {
            Add(s.listVertices[3], Product(vertices, uint64_t(Mv1FreeListVertexUnit(value))));
            Add(s.listBufferBytes[3], Product(vertices, uint64_t(Mv1KitListVertexUnit(kind, value))));
        } else {
            if (value > kMaxListBones)
                return Mv1Fail(ctx, "triangle list %zu uses %u bones, more than %d", k, value, kMaxListBones);
            Add(s.listBones, value);
            Add(s.listVertices[kind], vertices);
        }
    }

    // Shape meshes: each stored run of vertex records inside the image. The
    // stride is signed: runs may overlap, repeat a record (0) or run back.
    if (h.shapeSection != 0) {
        namespace S = MV1FileShapeSection;
        const int64_t stride = im.I32(uint64_t(h.shapeSection) + S::VertexStride);
        for (size_t k = 0; k < ctx.chains.shapeMeshes.size(); ++k) {
            const uint64_t r = ctx.chains.shapeMeshes[k];
            const uint64_t count = im.U32(r + MV1FileShapeMesh::VertexCount);
            const int64_t first = im.U32(r + MV1FileShapeMesh::FirstVertex);
            if (first == 0 || count == 0) continue;
            if (!im.HasRecords(first, count, stride, MV1FileShapeVertex::Size))
                return Mv1Fail(ctx, "shape mesh %zu's vertices lie outside the file", k);
            Add(s.shapeVertices, count);
        }
    }
    // Key sets: each one's data inside the image, and what it decodes to.
    ctx.keySetLayouts.resize(ctx.chains.keySets.size());
    for (size_t k = 0; k < ctx.keySetLayouts.size(); ++k) {
        if (Mv1ParseKeySet(ctx, k, ctx.keySetLayouts[k]) != 0) return -1;
        Add(s.keyFloats, ctx.keySetLayouts[k].timeFloats + ctx.keySetLayouts[k].valueFloats);
    }
    s.animTable = Product(ctx.chains.frames.size(), ctx.chains.animSets.size());

    struct Total {
        const char* what;
        uint64_t need;
        int32_t given;
    };
    const Total totals[] = {
        {"position unit bytes", s.positionUnitBytes, h.positionUnitBytes},
        {"frame normals", s.normals, h.frameNormals},
        {"mesh faces", s.faces, h.meshFaces},
        {"triangle-list vertex numbers", s.vertexNumbers, h.listVertexNumbers},
        {"triangle-list indices", s.indices, h.listIndices},
        {"rigid list vertices", s.listVertices[0], h.rigidListVertices},
        {"4-bone list vertices", s.listVertices[1], h.skin4ListVertices},
        {"8-bone list vertices", s.listVertices[2], h.skin8ListVertices},
        {"free-bone list vertex bytes", s.listVertices[3], h.freeListVertexBytes},
        {"key data bytes", Product(s.keyFloats, 4), h.keyDataBytes},
        {"shape vertices", s.shapeVertices,
         h.shapeSection ? im.I32(uint64_t(h.shapeSection) + MV1FileShapeSection::VertexTotal) : 0},
    };
    for (const Total& t : totals)
        if (t.need > uint64_t(t.given))
            return Mv1Fail(ctx, "the header's %s (%d) are fewer than the records need (%llu)", t.what, t.given,
                           static_cast<unsigned long long>(t.need));

    const uint64_t table = uint64_t(h.stringTableSize);
    const uint64_t parts[][2] = {
        {ctx.chains.frames.size(), sizeof(ModelFrame)},
        {ctx.chains.textures.size(), kTextureMemory},
        {ctx.chains.materials.size(), sizeof(ModelMaterial)},
        {ctx.chains.lights.size(), sizeof(ModelLight)},
        {ctx.chains.meshes.size(), sizeof(ModelMesh)},
        {ctx.chains.skinBones.size(), sizeof(ModelSkinBone)},
        {ctx.chains.triangleLists.size(), sizeof(ModelTriangleList)},
        {uint64_t(h.frameSkinBoneCount), sizeof(int32_t)},
        {uint64_t(h.skinBoneUserCount), sizeof(SkinBoneUser)},
        {s.positions, sizeof(KitVector)},
        {s.weights, sizeof(BoneWeight)},
        {s.normals, sizeof(FrameNormal)},
        {s.meshVertices, sizeof(MeshVertex)},
        {s.uvs, sizeof(UvPair)},
        {s.faces, sizeof(MeshFace)},
        {s.listBones, sizeof(uint16_t)},
        {s.vertexNumbers, sizeof(uint32_t)},
        {s.indices, 2 * sizeof(uint16_t)},
        {s.listBufferBytes[0], 1},
        {s.listBufferBytes[1], 1},
        {s.listBufferBytes[2], 1},
        {s.listBufferBytes[3], 1},
        {ctx.chains.shapes.size(), sizeof(ModelShape)},
        {ctx.chains.shapeMeshes.size(), sizeof(ModelShapeMesh)},
        {s.shapeVertices, sizeof(ShapeVertex)},
        {ctx.chains.rigidBodies.size(), sizeof(ModelRigidBody)},
        {ctx.chains.joints.size(), sizeof(ModelJoint)},
        {ctx.chains.keySets.size(), sizeof(ModelKeySet) + sizeof(Mv1KeySetLayout)},
        {ctx.chains.anims.size(), sizeof(ModelAnim)},
        {ctx.chains.animSets.size(), sizeof(ModelAnimSet)},
        {s.keyFloats, sizeof(float)},
        {s.animTable, sizeof(int32_t)},
        {uint64_t(h.drawMaterialChangeSize) + uint64_t(h.matrixChangeSize), 1},
        {table, 1 + sizeof(char16_t)},
    };
    for (const auto& p : parts) Add(s.memory, Product(p[0], p[1]));
    if (s.memory > kModelBaseMemoryLimit)
        return Mv1Fail(ctx, "the model data would take %llu bytes, more than the kit gives a model",
                       static_cast<unsigned long long>(s.memory));
    return 0;
}

void AllocateModel(Mv1ReadContext& ctx, const Mv1Sizes& s) {
    ModelBase& b = *ctx.base;
    const MV1FileHeader& h = ctx.header;
    b.frames.resize(ctx.chains.frames.size());
    b.textures.resize(ctx.chains.textures.size());
    b.textureCount = h.textureCount;   // 0 or more
    b.textureCycleStart = ctx.chains.textureCycleStart;
    b.materials.resize(ctx.chains.materials.size());
    b.lights.resize(ctx.chains.lights.size());
    b.meshes.resize(ctx.chains.meshes.size());
    b.skinBones.resize(ctx.chains.skinBones.size());
    b.triangleLists.resize(ctx.chains.triangleLists.size());
    b.frameSkinBones.resize(size_t(h.frameSkinBoneCount));
    b.skinBoneUsers.resize(size_t(h.skinBoneUserCount));
    b.positions.resize(size_t(s.positions));
    b.weights.resize(size_t(s.weights));
    b.normals.resize(size_t(s.normals));
    b.meshVertices.resize(size_t(s.meshVertices));
    b.uvs.resize(size_t(s.uvs));
    b.faces.resize(size_t(s.faces));
    b.listBones.resize(size_t(s.listBones));
    b.vertexNumbers.resize(size_t(s.vertexNumbers));
    b.indices.resize(size_t(s.indices));
    b.outlineIndices.resize(size_t(s.indices));
    for (int kind = 0; kind < 4; ++kind) b.listVertices[size_t(kind)].resize(size_t(s.listBufferBytes[kind]));
    b.shapes.resize(ctx.chains.shapes.size());
    b.shapeMeshes.resize(ctx.chains.shapeMeshes.size());
    b.shapeVertices.resize(size_t(s.shapeVertices));
    b.rigidBodies.resize(ctx.chains.rigidBodies.size());
    b.joints.resize(ctx.chains.joints.size());
    b.keySets.resize(ctx.chains.keySets.size());
    b.anims.resize(ctx.chains.anims.size());
    b.animSets.resize(ctx.chains.animSets.size());
    b.keyData.resize(size_t(s.keyFloats));
    b.animBySetFrame.resize(size_t(s.animTable));
    b.multibyteArea.resize(size_t(h.stringTableSize));
    b.wideArea.resize(size_t(h.stringTableSize));   // twice the table's bytes
}

// The arrays that are copied whole: change tables, the frame skin-bone
// array (each offset turned into a skin-bone number) and the user array.
void CopyTables(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    const MV1FileHeader& h = ctx.header;
    ModelBase& b = *ctx.base;
    b.drawMaterialChangeTable.assign(im.data + (h.drawMaterialChangeSize ? h.drawMaterialChangeOffset : 0),
                                     im.data + (h.drawMaterialChangeSize ? h.drawMaterialChangeOffset : 0) +
                                         h.drawMaterialChangeSize);
    b.matrixChangeTable.assign(im.data + (h.matrixChangeSize ? h.matrixChangeOffset : 0),
                               im.data + (h.matrixChangeSize ? h.matrixChangeOffset : 0) + h.matrixChangeSize);
    // An entry is kept as the number it names, a skin bone or not: whoever
    // follows one checks it (an entry no frame uses is never followed).
    for (int32_t i = 0; i < h.frameSkinBoneCount; ++i) {
        const uint32_t offset = im.U32(uint64_t(h.frameSkinBoneOffset) + 4 * uint64_t(i));
        b.frameSkinBones[size_t(i)] =
            offset >= h.firstSkinBone ? int32_t((offset - h.firstSkinBone) / MV1FileSkinBone::Stride) : -1;
    }
    for (int32_t i = 0; i < h.skinBoneUserCount; ++i) {
        uint64_t at = uint64_t(h.skinBoneUserOffset) + 8 * uint64_t(i);
        b.skinBoneUsers[size_t(i)] = SkinBoneUser{im.I32(at), im.I32(at + 4)};
    }
    if (h.stringEncoding == 0 && h.stringTableSize > 0) {
        std::memcpy(b.multibyteArea.data(), im.data + h.stringTableOffset, size_t(h.stringTableSize));
        b.multibyteFill = size_t(h.stringTableSize);
    }
}

void KeepRequest(Mv1ReadContext& ctx) {
    const ModelLoadRequest& r = *ctx.request;
    ModelBase& b = *ctx.base;
    const MV1FileHeader& h = ctx.header;
    b.fileName = r.fileName ? r.fileName : "";
    b.filePath = r.path ? r.path : "";
    b.folder = r.folder ? r.folder : "";
    if (r.folder && (b.folder.empty() || (b.folder.back() != '/' && b.folder.back() != '\\'))) b.folder += '/';
    b.modelValue8 = h.modelValue8;
    b.modelValue248 = h.modelValue248;
    b.listCountForQueries = h.listCountForQueries;
    b.listVertexTotal = h.listVertexTotal;
    b.packedDraw = r.options.PackedDraw;
    b.topLevelFrameCount = h.topLevelFrameCount;
}

int RunPasses(Mv1ReadContext& ctx, const Mv1Pass* passes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (passes[i].run(ctx) != 0) {
            ctx.error = std::string(passes[i].name) + ": " + ctx.error;
            return -1;
        }
    return 0;
}

// The kit's set-up of a read base: rest matrices, transparency, the options'
// extras, then each list's vertex buffer and outline. The unpacked image is
// released first: everything was copied or decoded out of it.
void CompleteModel(Mv1ReadContext& ctx, std::vector<uint8_t>& unpacked, ModelBaseHandle handle) {
    ModelBase& b = *ctx.base;
    const ModelLoadOptions& options = ctx.request->options;
    SetupModelBaseMatrices(b);
    SetupMeshTransparency(b);
    if (options.PackedDraw) SetupPackedDrawInfo(b);
    std::vector<uint8_t>().swap(unpacked);
    ctx.image = Mv1Image{};
    if (options.OptimizePositions) OptimizeModelPositions(handle);
    if (options.RemakeNormals) RebuildModelNormals(handle, options.SmoothingAngle, 0);
    for (size_t k = 0; k < b.triangleLists.size(); ++k) {
        SetupTriangleListVertices(b, int(k));
        SetupToonOutlineList(b, int(k));
    }
}

// Everything after the magic: unpack, gather, size, read, validate, build, complete.
// The handle, when one was made, is left in handle for the caller to keep
// or release.
int ReadModel(Mv1ReadContext& ctx, const uint8_t* file, size_t size, std::vector<uint8_t>& unpacked,
              ModelBaseHandle& handle) {
    const uint8_t* block = file + 4;
    // The image carries a 0 byte after the file's end, and a block may count
    // it as its last stream byte.
    const size_t available = size - 4 + 1;
    LzBlockHeader lz;
    if (ReadLzBlockHeader(block, available, lz) != 0) return Mv1Fail(ctx, "the compressed body is cut short");
    if (lz.packedSize < kLzHeaderSize || lz.packedSize > available)
        return Mv1Fail(ctx, "the compressed body claims %u bytes, the file holds %zu", lz.packedSize, available);
    int32_t bodySize = DecodeLzBlock(block, available, nullptr, 0);
    if (bodySize < 0 || uint64_t(bodySize) > uint64_t(lz.packedSize - kLzHeaderSize) * kLzMaxExpansion)
        return Mv1Fail(ctx, "the compressed body cannot unpack to %u bytes", lz.unpackedSize);
    if (uint64_t(bodySize) + 4 > kModelBaseMemoryLimit)
        return Mv1Fail(ctx, "the unpacked body would take %d bytes, more than the kit gives a model", bodySize);
    unpacked.assign(size_t(bodySize) + 4, 0);
    if (DecodeLzBlock(block, available, unpacked.data() + 4, size_t(bodySize)) != bodySize)
        return Mv1Fail(ctx, "the compressed body is damaged");
    ctx.image = Mv1Image{unpacked.data(), unpacked.size()};

    Mv1Sizes sizes;
    if (ReadHeader(ctx) || GatherChains(ctx) || SizeModel(ctx, sizes)) return -1;

    handle = CreateHandle(HANDLE_KIND_MODEL_BASE, 0);
    if (handle < 0) return Mv1Fail(ctx, "no model-base handle is left");
    ctx.base = GetModelBase(handle);
    AllocateModel(ctx, sizes);
    KeepRequest(ctx);
    CopyTables(ctx);
    if (RunPasses(ctx, kReadPasses, std::size(kReadPasses)) != 0) return -1;
    if (Mv1ValidateModel(ctx) != 0) return -1;
    if (RunPasses(ctx, kBuildPasses, std::size(kBuildPasses)) != 0) return -1;
    CompleteModel(ctx, unpacked, handle);
    return 0;
}

}  // namespace

int Mv1Fail(Mv1ReadContext& ctx, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ctx.error = text;
    return -1;
}

int Mv1ResolveReference(Mv1ReadContext& ctx, uint32_t offset, uint32_t indexField, const char* what,
                        int32_t& out) {
    out = -1;
    if (offset == 0) return 0;
    if (!ctx.image.Has(uint64_t(offset) + indexField, 4))
        return Mv1Fail(ctx, "a reference to a %s lies outside the file (offset %u)", what, offset);
    out = ctx.image.I32(uint64_t(offset) + indexField);
    return 0;
}

int MV1ReadFileString(Mv1ReadContext& ctx, uint32_t offset, ModelString& out) {
    const MV1FileHeader& h = ctx.header;
    ModelBase& b = *ctx.base;
    // A code page 932 name is kept as its place in the copied table: it must
    // lie and end inside the table. A UTF-8 name is converted into the base,
    // so it need only end inside the image.
    const bool cp932 = h.stringEncoding == 0;
    const uint64_t table = uint64_t(h.stringTableSize), at = uint64_t(h.stringTableOffset) + offset;
    const char* where = cp932 ? "string table" : "file";
    if (cp932 ? offset >= table : at >= ctx.image.size)
        return Mv1Fail(ctx, "a string offset (%u) lies outside the %s", offset, where);
    // A name that fits its room has at most two bytes per byte it converts
    // to (three UTF-8 bytes make one UTF-16 unit), so its terminator is
    // looked for no further: a name that does not end there cannot fit, and
    // no name costs more than the room it is converted into.
    const char* text = reinterpret_cast<const char*>(ctx.image.data + at);
    const auto noRoom = [&ctx] { return Mv1Fail(ctx, "the names need more room than the wide string area holds"); };
    const size_t wideRoom = (b.wideArea.size() - b.wideFill) * sizeof(char16_t);
    const uint64_t rest = cp932 ? table - offset : ctx.image.size - at;
    const uint64_t window = std::min(rest, 2 * uint64_t(wideRoom) + 1);
    if (!std::memchr(text, 0, size_t(window))) {
        if (window == rest) return Mv1Fail(ctx, "a string (offset %u) has no terminator inside the %s", offset, where);
        return noRoom();
    }

    char16_t* wide = b.wideArea.data() + b.wideFill;
    int wideBytes = ConvertCharCode(text, cp932 ? CODE_PAGE_CP932 : CODE_PAGE_UTF8, wide, wideRoom, CODE_PAGE_UTF16);
    if (wideBytes < 0) return noRoom();
    out.wide = int32_t(b.wideFill);
    b.wideFill += size_t(wideBytes) / sizeof(char16_t);
    if (cp932) {
        out.multibyte = int32_t(offset);   // the verbatim copy of the table
        return 0;
    }
    int bytes = ConvertCharCode(wide, CODE_PAGE_UTF16, b.multibyteArea.data() + b.multibyteFill,
                                b.multibyteArea.size() - b.multibyteFill, CODE_PAGE_CP932);
    if (bytes < 0) return Mv1Fail(ctx, "the names need more room than the multibyte string area holds");
    out.multibyte = int32_t(b.multibyteFill);
    b.multibyteFill += size_t(bytes);
    return 0;
}

ModelBaseHandle MV1ReadModelFile(const ModelLoadRequest& request, int /*async*/) {
    t_lastError.clear();
    t_ranOutOfMemory = false;
    const uint8_t* file = static_cast<const uint8_t*>(request.image);
    if (!file || request.size < 4 || std::memcmp(file, kMagic, 4) != 0) {
        t_lastError = "not an MV1 file";
        return -1;
    }
    Mv1ReadContext ctx;
    ctx.request = &request;
    std::vector<uint8_t> unpacked;
    ModelBaseHandle handle = -1;
    int result;
    // Whatever stops the reading, the base made so far goes with it, before
    // anything that could take memory again.
    char thrown[128] = "";
    try {
        result = ReadModel(ctx, file, request.size, unpacked, handle);
    } catch (const std::bad_alloc&) {
        t_ranOutOfMemory = true;
        result = -1;
    } catch (const std::exception& e) {
        std::snprintf(thrown, sizeof thrown, "the reading failed: %s", e.what());
        result = -1;
    } catch (...) {
        std::snprintf(thrown, sizeof thrown, "the reading failed");
        result = -1;
    }
    if (result != 0) {
        if (handle >= 0) ReleaseHandle(HANDLE_KIND_MODEL_BASE, handle);
        if (t_ranOutOfMemory) ctx.error = "memory ran out";   // short enough to need no memory
        else if (thrown[0]) ctx.error = thrown;
        t_lastError.swap(ctx.error);
        return -1;
    }
    return handle;
}

const char* MV1LastReadError() { return t_lastError.c_str(); }
bool MV1LastReadRanOutOfMemory() { return t_ranOutOfMemory; }
