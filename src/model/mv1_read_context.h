// mv1_read_context.h - what the MV1 reader's files share while one file is
// read: the bounded view of the unpacked image, the record layouts, the
// gathered chains and the passes. Not part of the reader's interface.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mv1_reader.h"

// Bounded little-endian reads of the unpacked image. Has() compares by
// subtraction so no offset + length can overflow; the readers below return 0
// outside the image, and every caller checks Has() before it relies on them.
struct Mv1Image {
    const uint8_t* data = nullptr;
    size_t size = 0;

    bool Has(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
    // count records of size bytes at first + k x stride (a signed stride:
    // they may overlap, repeat or run back). They lie on a line, so the
    // first and the last bound them all.
    bool HasRecords(int64_t first, uint64_t count, int64_t stride, uint64_t recordSize) const {
        const int64_t last = first + (int64_t(count) - 1) * stride;
        return count == 0 || (first >= 0 && last >= 0 && Has(uint64_t(first), recordSize) &&
                              Has(uint64_t(last), recordSize));
    }
    uint8_t U8(uint64_t at) const { return Has(at, 1) ? data[at] : 0; }
    uint16_t U16(uint64_t at) const { return Has(at, 2) ? uint16_t(data[at] | data[at + 1] << 8) : 0; }
    uint32_t U32(uint64_t at) const {
        return Has(at, 4) ? uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                                uint32_t(data[at + 3]) << 24
                          : 0;
    }
    int32_t I32(uint64_t at) const { return int32_t(U32(at)); }
    // A count of records or entries: a negative one counts none.
    int32_t Count(uint64_t at) const { return I32(at) < 0 ? 0 : I32(at); }
    float F32(uint64_t at) const {
        uint32_t bits = U32(at);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    KitVector Vector(uint64_t at) const { return {F32(at), F32(at + 4), F32(at + 8)}; }
};

// A forward reader over one data run (vertex data, a mesh's vertex stream,
// a list's data). A read past the image sets failed and returns 0; the
// caller tests failed once after a run of reads.
struct Mv1Cursor {
    const Mv1Image* image;
    uint64_t at;
    bool failed = false;

    bool Take(uint64_t bytes) {
        if (failed || !image->Has(at, bytes)) {
            failed = true;
            return false;
        }
        at += bytes;
        return true;
    }
    uint8_t U8() { return Take(1) ? image->U8(at - 1) : 0; }
    uint16_t U16() { return Take(2) ? image->U16(at - 2) : 0; }
    uint32_t U32() { return Take(4) ? image->U32(at - 4) : 0; }
    float F32() { return Take(4) ? image->F32(at - 4) : 0.0f; }
    // An unsigned value of 1, 2 or 4 bytes.
    uint32_t Unsigned(int bytes) { return bytes == 1 ? U8() : bytes == 2 ? U16() : U32(); }
};

// Record layouts: byte offsets of the fields each pass reads, and the bytes
// a record must have inside the image.
namespace MV1FileFrame {
constexpr uint32_t Next = 4, Name = 8, Index = 12, DrawMaterialChange = 16, MatrixChange = 32, ChangeBits48 = 48,
                   ChangeBits52 = 52, Parent = 56, FirstChild = 60, LastChild = 64, PrevSibling = 68,
                   NextSibling = 72, Translation = 76, Scale = 88, Rotation = 100, RotationOrder = 112,
                   Quaternion = 116, Flags = 132, Value136 = 136, TriangleCount = 140, ListVertexCount = 144,
                   MeshCount = 148, FirstMesh = 152, SkinBoneRecordCount = 156, SkinBoneRecord = 160,
                   UsedSkinBoneCount = 164, UsedSkinBones = 168, Light = 172, VertexFlags = 176,
                   MaxBonesPerVertex = 178, SmoothingAngle = 180, NormalPassValue = 184, PositionCount = 188,
                   NormalCount = 192, VertexData = 196, ShapeLink = 216, PreRotation = 220, PostRotation = 232;
constexpr uint32_t Size = 220;                  // without the optional rotations
}
namespace MV1FileSkinBone {
constexpr uint32_t Next = 4, Index = 8, Frame = 12, OffsetMatrix = 16, Identity = 64, UserCount = 68, Users = 72;
constexpr uint32_t Size = 76, Stride = 84;
}
namespace MV1FileMesh {
constexpr uint32_t Next = 4, Index = 8, Frame = 12, Material = 16, Change = 20, HasVertexColors = 36,
                   Value40 = 40, NonOpaqueColors = 44, ShapeChanged = 45, ListCount = 48, FirstList = 52,
                   BackCulling = 56, Value57 = 57, UvSetCount = 58, UvValuesPerSet = 59, Flags = 60, VertexCount = 64,
                   FaceCount = 68, VertexStream = 72;
constexpr uint32_t Size = 76;
}
namespace MV1FileTriangleList {
constexpr uint32_t Next = 4, Index = 8, Mesh = 12, Kind = 16, Flags = 18, VertexCount = 20, IndexCount = 22,
                   Data = 24;
constexpr uint32_t Size = 28;
}
namespace MV1FileTexture {
constexpr uint32_t Next = 4, Name = 8, ColorPath = 16, AlphaPath = 20, Bump = 24, BumpDistance = 28,
                   AddressU = 32, AddressV = 36, Filter = 40, Flags = 52, UvScaleU = 56, UvScaleV = 60;
constexpr uint32_t Size = 53, SizeWithUvScale = 64;   // the UV scale is read only with flag bit 2
}
namespace MV1FileMaterial {
constexpr uint32_t Next = 4, Name = 8, Index = 12, Diffuse = 16, Ambient = 32, Specular = 48, Emissive = 64,
                   Power = 80, DiffuseLayers = 88, SpecularLayers = 284, NormalLayers = 480, AlphaTestMode = 676,
                   AlphaTestFunction = 680, AlphaTestReference = 684, BlendMode = 688, BlendParam = 692,
                   ToonBlock = 712;
constexpr uint32_t LayerGroupSize = 4 + 8 * 24, LayerSize = 24;   // a count, then eight layers
constexpr uint32_t Size = 716, ToonBlockSize = 48, ToonBlockLeast = 45;
}
namespace MV1FileLight {
constexpr uint32_t Next = 4, Name = 8, Index = 12, Value16 = 16, Value20 = 20, Colors = 24, Words = 72;
constexpr uint32_t Size = 100;
}

namespace MV1FileShapeSection {
constexpr uint32_t ShapeCount = 8, FirstShape = 12, MeshCount = 16, FirstMesh = 20, VertexTotal = 24,
                   Buffer24 = 40, VertexStride = 44, Buffer32 = 48, Buffer48 = 52, Buffer64 = 56, BufferBytes = 60;
constexpr uint32_t Size = 64;
}
namespace MV1FileShape {
constexpr uint32_t Next = 4, Name = 8, Index = 12, Frame = 16, MeshCount = 20, FirstMesh = 24;
constexpr uint32_t Size = 28;
}
namespace MV1FileShapeMesh {
constexpr uint32_t Next = 4, Index = 8, Mesh = 12, VertexCount = 20, FirstVertex = 24;
constexpr uint32_t Size = 28;
}
namespace MV1FileShapeVertex {
constexpr uint32_t Vertex = 0, Position = 4, Normal = 16;
constexpr uint32_t Size = 28;
}
namespace MV1FileFrameShapeLink {
constexpr uint32_t Count = 0, FirstShape = 4;
constexpr uint32_t Size = 8;
}
namespace MV1FilePhysicsSection {
constexpr uint32_t Value0 = 0, BodyCount = 4, FirstBody = 8, JointCount = 12, FirstJoint = 16;
constexpr uint32_t Size = 20;
}
namespace MV1FileRigidBody {
constexpr uint32_t Next = 4, Name = 8, Index = 12, Frame = 16, Values20 = 20, Vector44 = 44, Vector56 = 56,
                   Values68 = 68;
constexpr uint32_t Size = 96;
}
namespace MV1FileJoint {
constexpr uint32_t Next = 4, Name = 8, Index = 12, Body1 = 16, Body2 = 20, Vectors = 24;
constexpr uint32_t Size = 120;
}
namespace MV1FileKeySet {
constexpr uint32_t KeyType = 0, DataType = 1, Flags = 2, Data = 4;
constexpr uint32_t Size = 8, Stride = 20;   // an anim's first key set is found by dividing by 20
}
namespace MV1FileAnim {
constexpr uint32_t Index = 0, Set = 4, Frame = 8, Value12 = 12, Value16 = 16, KeySetCount = 20, FirstKeySet = 24;
constexpr uint32_t Size = 28;
}
namespace MV1FileAnimSet {
constexpr uint32_t Next = 4, Name = 8, Index = 12, TotalTime = 16, AnimCount = 20, FirstAnim = 24, Flags = 44;
constexpr uint32_t Size = 45;
}

// Key-set flags.
enum : uint16_t {
    KEYSET_ONE_KEY = 0x0001,
    KEYSET_COUNT_U8 = 0x0002,
    KEYSET_COUNT_U16 = 0x0004,
    KEYSET_UNIFORM_TIMES = 0x0008,
    KEYSET_START_U16 = 0x0010,
    KEYSET_START_ZERO = 0x0020,
    KEYSET_STEP_U16 = 0x0040,
    KEYSET_PACKED_TIMES = 0x0080,
    KEYSET_PACKED_VALUES = 0x0100,
    KEYSET_ANGLE_MINUS_PI = 0x0200,
    KEYSET_ANGLE = 0x0400,
};

// Where one key set's data lies and what it decodes to; worked out by
// Mv1ParseKeySet for the counting pass and again for decoding.
struct Mv1KeySetLayout {
    uint8_t keyType = 0, dataType = 0;
    uint16_t flags = 0;
    uint16_t shape = 0;
    uint32_t count = 0;
    bool uniform = false;
    float start = 0.0f, step = 0.0f;
    uint64_t times = 0;               // per-key times (at the offset byte when packed)
    uint64_t values = 0;              // the values (at the offset byte when packed without an angle flag)
    int valuesPerKey = 0;             // floats per key decoded; 0 when none are stored
    uint64_t timeFloats = 0, valueFloats = 0;   // floats the key set takes in the key data
};

// The records of each section in chain order, as offsets in the image.
// Key sets and anims lie at fixed strides; their offsets are listed too.
// Textures are listed once each, in the order the chain first names them;
// textureCycleStart is where the chain comes back to (ModelBase's).
struct Mv1Chains {
    std::vector<uint32_t> frames, textures, materials, lights, meshes, skinBones, triangleLists;
    std::vector<uint32_t> shapes, shapeMeshes, rigidBodies, joints;
    std::vector<uint32_t> keySets, anims, animSets;
    int32_t textureCycleStart = 0;
};

struct Mv1ReadContext {
    const ModelLoadRequest* request = nullptr;
    Mv1Image image;
    MV1FileHeader header{};
    Mv1Chains chains;
    ModelBase* base = nullptr;
    bool lacksNormals = false;   // some frame with positions has no normals: run the face-normal pass
    bool skinBoneUsersGiven = false;   // some skin bone names its users; else they are worked out
    bool readPhysics = false;          // the physics section is present and PhysicsMode is not 1
    std::vector<Mv1KeySetLayout> keySetLayouts;   // one per key set, from the counting pass
    std::string error;
};

// Records why the file is refused; always returns -1.
int Mv1Fail(Mv1ReadContext& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The model's record that a reference field names: -1 for offset 0, else
// the index stored at indexField of the target (any value; the validation
// pass checks its range). -1 with a failure when the target lies outside.
int Mv1ResolveReference(Mv1ReadContext& ctx, uint32_t offset, uint32_t indexField, const char* what, int32_t& out);

// Reads a name or path (string-table offset) into the base's string areas
// in both forms; 0, or -1 with a failure.
int MV1ReadFileString(Mv1ReadContext& ctx, uint32_t offset, ModelString& out);

// The pass that makes normals runs when some frame with positions lacked
// them or the options ask for new ones.
inline bool Mv1FaceNormalPassRuns(const Mv1ReadContext& ctx) {
    return ctx.lacksNormals || ctx.request->options.RemakeNormals;
}

// Passes, in the order the container runs them (mv1_reader.cpp). Each
// returns 0, or -1 after Mv1Fail.
int Mv1ReadFrames(Mv1ReadContext& ctx);            // mv1_frames.cpp
int Mv1ReadSkinBones(Mv1ReadContext& ctx);
int Mv1WorkOutSkinBoneUsers(Mv1ReadContext& ctx);
int Mv1ReadTextures(Mv1ReadContext& ctx);          // mv1_materials.cpp
int Mv1ReadMaterials(Mv1ReadContext& ctx);
int Mv1ReadLights(Mv1ReadContext& ctx);
int Mv1ReadMeshes(Mv1ReadContext& ctx);            // mv1_meshes.cpp
int Mv1ReadTriangleLists(Mv1ReadContext& ctx);
int Mv1BuildMeshFaces(Mv1ReadContext& ctx);
int Mv1BuildFaceNormals(Mv1ReadContext& ctx);
int Mv1ReadShapes(Mv1ReadContext& ctx);            // mv1_shapes.cpp
int Mv1ReadPhysics(Mv1ReadContext& ctx);
int Mv1ReadKeySets(Mv1ReadContext& ctx);           // mv1_animations.cpp
int Mv1ReadAnimSets(Mv1ReadContext& ctx);
int Mv1ReadAnims(Mv1ReadContext& ctx);
int Mv1ValidateModel(Mv1ReadContext& ctx);         // mv1_validate.cpp
int Mv1FillAnimTable(Mv1ReadContext& ctx);

// A key set's layout at record; 0, or -1 after Mv1Fail when its data leaves
// the image or cannot be decoded (a packed matrix key set).
int Mv1ParseKeySet(Mv1ReadContext& ctx, size_t number, Mv1KeySetLayout& out);   // mv1_animations.cpp
// What a packed key's offset byte and scale byte stand for: value = u x scale + offset.
float Mv1KeyOffset(uint8_t offsetByte);
float Mv1KeyScale(uint8_t scaleByte);

// Sizing helpers shared by the container's counting pass and the passes
// that carve the same areas. The byte counts let the counting pass refuse a
// record whose data cannot lie inside the file before its areas are
// allocated (they saturate rather than wrap).
uint64_t Mv1FrameDataLeastBytes(const Mv1Image& image, uint64_t record);   // mv1_frames.cpp
uint64_t Mv1MeshStreamBytes(const Mv1Image& image, uint64_t record);       // mv1_meshes.cpp
int64_t Mv1FreeListVertexUnit(uint16_t maxBonesPerVertex);   // (8m + 47) rounded down to 16, in 16 bits
// Bytes per vertex of the kit's list vertex buffers (model_base.h), by kind.
int64_t Mv1KitListVertexUnit(uint16_t kind, uint16_t maxBonesPerVertex);
