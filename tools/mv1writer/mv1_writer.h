// mv1_writer.h - writes MV1 files record by record: the content tool's models
// and the reader tests' fixtures.
//
// A caller describes the records it needs (frames, textures, materials,
// lights, meshes, skin bones, triangle lists, animation sets with their
// animations and key sets, shapes, physics) and the builder lays out a
// consistent unpacked image: header, chains with their links and indices,
// references as record offsets, the arrays, the string table and every data
// run, with the header's totals worked out from the records. The layout
// records where everything went so a test can then break one field on
// purpose (Mv1Layout::Put32) before packing the file. Bodies are stored as
// LZ literal codes (File) or compressed (PackMv1Compressed); the data runs (vertex data, vertex streams) are given
// in the file's own encoding through the Encode* helpers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Little-endian byte writing.
struct ByteWriter {
    std::vector<uint8_t> bytes;
    ByteWriter& U8(uint32_t v);
    ByteWriter& U16(uint32_t v);
    ByteWriter& U32(uint32_t v);
    ByteWriter& I32(int32_t v) { return U32(uint32_t(v)); }
    ByteWriter& F32(float v);
    ByteWriter& Append(const std::vector<uint8_t>& more);
};

// An LZ block from a hand-made stream: the 9-byte header, then the stream.
std::vector<uint8_t> MakeLzBlock(uint32_t unpackedSize, uint8_t escape, const std::vector<uint8_t>& stream);
// An LZ block that stores body as literal codes (each escape byte doubled).
std::vector<uint8_t> LzStoreLiterals(const std::vector<uint8_t>& body, uint8_t escape = 0xFF);
// "MV11" followed by the LZ block of image from byte 4 on.
std::vector<uint8_t> PackMv1(const std::vector<uint8_t>& image);

struct Vec3f {
    float x = 0, y = 0, z = 0;
};

// A change entry as the model sees it: the byte position in the table (the
// builder writes it as a file offset).
struct ChangeEntrySpec {
    uint32_t wordIndex = 0, position = 0, mask = 0, words = 0;
};

struct FrameSpec {
    std::string name;                 // bytes in the file's encoding
    int parent = -1;                  // children, siblings and top-level links follow from the parents
    ChangeEntrySpec drawMaterialChange, matrixChange;
    int32_t changeBits48 = 0, changeBits52 = 0;
    Vec3f translation, scale{1, 1, 1}, rotation;
    int32_t rotationOrder = 0;
    std::array<float, 4> quaternion{0, 0, 0, 1};
    uint32_t flags = 0;
    Vec3f preRotation, postRotation;
    uint32_t value136 = 0;
    int32_t triangleCount = 0, listVertexCount = 0;
    int32_t skinBoneRecordCount = 0, skinBoneRecord = -1;
    std::vector<int> usedSkinBones;   // skin-bone numbers; written into the frame skin-bone array
    int light = -1;
    uint16_t vertexFlags = 0, maxBonesPerVertex = 0;
    float smoothingAngle = 0.0f;
    uint32_t normalPassValue = 1;
    int32_t positionCount = 0, normalCount = 0;
    std::vector<uint8_t> vertexData;  // see EncodeFloatVertexData
    // The frame's meshes are the meshes whose frame is this one (consecutive).
};

struct LayerSpec {
    int32_t texture = 0, blendType = 0;
};

struct ToonSpec {
    int32_t type = 1, texture3 = -1, texture4 = -1, mode3 = 2, mode4 = 1;
    float outlineWidth = 0;
    std::array<float, 4> outlineColor{0, 0, 0, 1};
    float outlineScreenWidth = 0;
    uint8_t sphereFlag = 0, sphereBlend = 0;
    int16_t sphereTexture = -1;
};

struct MaterialSpec {
    std::string name;
    std::array<float, 4> diffuse{1, 1, 1, 1}, ambient{}, specular{}, emissive{};
    float power = 0;
    int32_t layerCounts[3] = {0, 0, 0};   // diffuse, specular map, normal map
    LayerSpec layers[3][8] = {};
    int32_t alphaTestMode = 0, alphaTestFunction = 0, alphaTestReference = 0;
    int32_t blendMode = 1, blendParam = 255;
    bool hasToon = false;
    ToonSpec toon;
};

struct TextureSpec {
    std::string name;
    std::string colorPath;            // empty: none
    std::string alphaPath;            // empty: none
    int32_t bump = 0;
    float bumpDistance = 1.0f;
    int32_t addressU = 1, addressV = 1, filter = 1;
    uint8_t flags = 0;
    float uvScaleU = 1.0f, uvScaleV = 1.0f;
};

struct LightSpec {
    std::string name;
    int32_t value16 = 0, value20 = 0;
    std::array<float, 12> colors{};
    std::array<uint32_t, 7> words{};
};

struct MeshSpec {
    int frame = 0;                    // -1: none
    int material = -1;
    ChangeEntrySpec change;
    uint32_t hasVertexColors = 0, value40 = 0;
    uint8_t nonOpaqueVertexColors = 0, shapeChanged = 0, backCulling = 1, value57 = 0;
    uint8_t uvSetCount = 0, uvValuesPerSet = 2;
    uint32_t flags = 0;
    int32_t vertexCount = 0;
    int32_t faceCount = -1;           // -1: the triangles of its lists
    std::vector<uint8_t> stream;      // see EncodeMeshStream
    // The mesh's lists are the lists whose mesh is this one (consecutive).
};

struct ListSpec {
    int mesh = 0;
    uint16_t kind = 0;
    uint16_t flags = 0x5;             // 16-bit vertex numbers, 16-bit indices
    std::vector<uint16_t> bones;      // kinds 1 and 2
    uint16_t maxBonesPerVertex = 0;   // kind 3
    std::vector<uint32_t> vertexNumbers;
    std::vector<uint32_t> indices;
};

struct SkinBoneSpec {
    int frame = 0;
    std::array<float, 12> offsetMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int32_t identity = 1;
    bool usersGiven = true;           // false: the file leaves them to be worked out
    std::vector<std::array<int32_t, 2>> users;   // (frame, position) when given
    int32_t userCount = -1;           // -1: users.size()
};

// Animations. A key set is one animated value of a frame: its keys' times
// and values in the file's own encoding, which the flags choose.
namespace Mv1KeyFlags {
constexpr uint16_t OneKey = 0x0001,            // no count, no times: one key at time 0
    CountU8 = 0x0002, CountU16 = 0x0004,       // else the count is a uint32
    UniformTimes = 0x0008,                     // a start and a step instead of one time per key
    StartU16 = 0x0010, StartZero = 0x0020,     // else the start is a float32
    StepU16 = 0x0040,                          // else the step is a float32
    PackedTimes = 0x0080,                      // offset byte, scale byte, then a uint16 per key
    PackedValues = 0x0100,                     // uint16 per value (offset and scale bytes first, unless an angle flag)
    AngleMinusPi = 0x0200,                     // value = u x 2pi / 65535 - pi
    Angle = 0x0400;                            // value = u x 2pi / 65535
}

// Key types: 0 and 7 quaternions (x, y, z, w), 1 three floats, 2 a 4 x 3
// matrix (rows: three axes, then the translation), 5 one float; other types
// carry times only. Data types: 0 Euler rotation, 1-3 rotation about x/y/z,
// 5 scale, 6-8 scale x/y/z, 10 translation, 11-13 translation x/y/z,
// 18 shape weight.
struct KeySetSpec {
    uint8_t keyType = 1, dataType = 10;
    uint16_t flags = 0;                // Mv1KeyFlags
    uint16_t shape = 0;                // data type 18: the shape's number among its frame's shapes
    int64_t keyCount = -1;             // -1: times.size(), packedTimes.size(), else the values' keys
    float start = 0.0f, step = 1.0f;   // UniformTimes (written as uint16 with StartU16 / StepU16)
    std::vector<float> times;          // per key, float32
    uint8_t timeOffsetByte = 0x80, timeScaleByte = 0x01;   // PackedTimes
    std::vector<uint16_t> packedTimes;
    std::vector<float> values;         // float32, the key type's floats per key in key order
    uint8_t valueOffsetByte = 0x80, valueScaleByte = 0x01;   // PackedValues without an angle flag
    std::vector<uint16_t> packedValues;
};

// One animated frame of an animation set.
struct AnimSpec {
    int frame = 0;                     // the animated frame (a frame of this file)
    int32_t value12 = 0, value16 = 0;  // copied by the reader
    std::vector<KeySetSpec> keySets;
};

struct AnimSetSpec {
    std::string name;
    float totalTime = 0.0f;            // in the keys' time units
    uint8_t flags = 0;                 // bit 0 additive, bit 1 matrix evaluation, bit 2 copied
    std::vector<AnimSpec> anims;       // none: the set's first-animation offset is 0
};

// Shapes: named morph targets of a frame that move chosen vertices of its
// meshes. A frame's shapes are the shapes whose frame is that frame
// (consecutive in the list).
struct ShapeVertexSpec {
    uint32_t vertex = 0;               // the mesh vertex that moves
    Vec3f position, normal;            // offsets at weight 1
};

struct ShapeMeshSpec {
    int mesh = 0;                      // -1: none
    std::vector<ShapeVertexSpec> vertices;
    int64_t vertexCount = -1;          // -1: vertices.size()
    bool noVertexData = false;         // true: the vertex data offset is 0
};

struct ShapeSpec {
    std::string name;
    int frame = 0;                     // -1: none
    std::vector<ShapeMeshSpec> meshes;
};

// Physics: rigid bodies that follow frames and joints between two bodies;
// the values are the kit's and are copied as given.
struct RigidBodySpec {
    std::string name;
    int frame = -1;
    std::array<uint32_t, 6> values20{};
    Vec3f vector44, vector56;
    std::array<uint32_t, 7> values68{};
};

struct JointSpec {
    std::string name;
    int body1 = -1, body2 = -1;
    std::array<Vec3f, 8> vectors{};
};

// Where the builder put everything, and the image itself.
struct Mv1Layout {
    std::vector<uint8_t> image;
    std::vector<uint32_t> frames, textures, materials, lights, meshes, skinBones, lists;
    std::vector<uint32_t> frameData, meshStreams, listData, toonBlocks;
    uint32_t stringTable = 0, frameSkinBoneArray = 0, userArray = 0;
    // Animations: key sets and anims in the flattened order (sets in order,
    // each set's anims, each anim's key sets), the data of every key set.
    std::vector<uint32_t> keySets, keySetData, anims, animSets;
    // Shapes and physics (0 when the section is not written).
    uint32_t shapeSection = 0, physicsSection = 0;
    std::vector<uint32_t> shapes, shapeMeshes, shapeVertices, frameShapeLinks, rigidBodies, joints;
    std::map<std::string, uint32_t> strings;   // text -> offset in the table

    void Put8(uint32_t at, uint8_t v) { image.at(at) = v; }
    void Put16(uint32_t at, uint16_t v);
    void Put32(uint32_t at, uint32_t v);
    uint32_t Get32(uint32_t at) const;
    std::vector<uint8_t> File() const { return PackMv1(image); }
};

struct Mv1Builder {
    uint8_t encoding = 0;             // header byte 249: 0 code page 932, else UTF-8
    uint32_t modelValue8 = 0;
    uint8_t modelValue248 = 0;
    bool shareStrings = false;        // true: equal names share one table offset
    std::vector<uint8_t> drawMaterialChangeTable, matrixChangeTable;
    std::vector<FrameSpec> frames;
    std::vector<TextureSpec> textures;
    std::vector<MaterialSpec> materials;
    std::vector<LightSpec> lights;
    std::vector<MeshSpec> meshes;
    std::vector<SkinBoneSpec> skinBones;
    std::vector<ListSpec> lists;
    std::vector<AnimSetSpec> animSets;
    int32_t keyDataBytes = -1;         // header +180; -1: what the key sets need
    std::vector<ShapeSpec> shapes;
    bool writeShapeSection = false;    // also without shapes (the section is written when there are some)
    std::array<int32_t, 5> shapeBufferSizes{};   // instance buffers: 24-, 32-, 48-, 64-byte entries, bytes
    int32_t shapeVertexStride = 28;    // bytes between shape-vertex records (at least 28)
    bool writePhysicsSection = false;  // also without bodies (the section is written when there are some)
    int32_t physicsValue0 = 0;
    std::vector<RigidBodySpec> rigidBodies;
    std::vector<JointSpec> joints;

    Mv1Layout Build() const;
    std::vector<uint8_t> File() const { return Build().File(); }
};

// Header field offsets the tests patch.
namespace Mv1HeaderField {
constexpr uint32_t FrameCount = 32, FirstFrame = 36, FrameSkinBoneCount = 52, MaterialCount = 60, TextureCount = 68,
                   MeshCount = 76, LightCount = 84, SkinBoneCount = 92, UserCount = 100, ListCount = 108,
                   RigidVertices = 124, Skin4Vertices = 128, Skin8Vertices = 132, FreeVertexBytes = 136,
                   PositionUnitBytes = 140, FrameNormals = 144, MeshFaces = 152, VertexNumbers = 156,
                   Indices = 160, StringTableSize = 172, StringTableOffset = 176, KeyDataBytes = 180,
                   KeySetCount = 192, KeySetStride = 196, FirstKeySet = 200, AnimCount = 204, AnimStride = 208,
                   FirstAnim = 212, AnimSetCount = 216, FirstAnimSet = 220, ShapeSection = 240,
                   PhysicsSection = 244, Encoding = 249;
}

// Bytes of one key's value by key type (0 for types without values).
int KeyValueBytes(uint8_t keyType);
// A key set's data in the file's encoding, as its flags give it.
std::vector<uint8_t> EncodeKeySetData(const KeySetSpec& keySet);
// The key data a key set decodes to (its share of header +180).
int64_t KeySetDecodedBytes(const KeySetSpec& keySet);
// An angle in radians as a packed angle value (flags AngleMinusPi or Angle),
// rounded to the nearest step and clamped to 0-65535.
uint16_t PackKeyAngle(float radians, bool minusPi);

// The LZ block of body, compressed by the LZ encoder (lz_encoder.h: greedy
// matching on hash chains, the rarest byte as the escape).
std::vector<uint8_t> LzCompress(const std::vector<uint8_t>& body);
// "MV11" followed by the compressed LZ block of image from byte 4 on.
std::vector<uint8_t> PackMv1Compressed(const std::vector<uint8_t>& image);

// Vertex data of a frame with float positions (no weights) and float normals
// (vertex flags 0x3 | 0x8).
std::vector<uint8_t> EncodeFloatVertexData(const std::vector<Vec3f>& positions, const std::vector<Vec3f>& normals);

// One mesh vertex as the stream spells it.
struct StreamVertex {
    uint32_t position = 0, normal = 0;
    std::array<uint8_t, 4> diffuse{255, 255, 255, 255};   // b, g, r, a
    std::array<uint8_t, 4> specular{0, 0, 0, 255};
    std::vector<std::array<float, 2>> uvs;   // one pair per UV set (16-bit when flag 0x10)
    bool toonBit = false;
};
// A mesh vertex stream in the order and widths the mesh flags give.
std::vector<uint8_t> EncodeMeshStream(uint32_t flags, int uvSets, const std::vector<StreamVertex>& vertices);

// A one-triangle model: frame "Root" with three float positions and
// normals, material "Mat", one rigid mesh and one list of kind 0.
Mv1Builder MakeTriangleModel();
