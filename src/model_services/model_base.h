// model_base.h - the kit's model data: what one MV1 file holds once read.
//
// A ModelBase is plain data. Every reference between its parts is an index
// into one of its arrays (-1 for none) and every run of entries is an
// AreaSpan into a model-wide array, so the data can be checked, copied and
// released as a whole and holds no pointer into the file it came from.
// The MV1 reader (src/model) fills it and checks every index and span before
// it hands the base out; code that reads a finished base may rely on:
// - every count of records or entries is 0 or more (the file's negative
//   counts read as 0); the start of an empty run is never to be followed;
// - frames: parent < own index (parents come first), a frame's meshes
//   [firstMesh, +meshCount) in range (a mesh may hang from another frame;
//   when normals are made, its vertices name positions and normals of this
//   frame too), its spans lie inside positions/weights/normals/frameSkinBones;
// - references that nothing follows are kept as the file names them, in
//   range or not: the top-level frames, a frame's child and sibling links,
//   skinBoneRecord and light, a skin bone's frame, the skin-bone users'
//   entries. Whoever follows one checks it;
// - skin bones: frameSkinBones entries are the skin-bone numbers the file
//   names (-1 for an offset before the first bone), and weights and lists
//   may name any position among a frame's used skin bones: whoever follows
//   one to a skin bone checks it. A bone's users [start, +count) lie inside
//   skinBoneUsers; a bone the file gives no list of users has none;
// - meshes: frame and material in range or -1, triangle lists
//   [firstTriangleList, +triangleListCount) in range, every vertex's
//   position and normal index below its frame's counts;
// - triangle lists: mesh in range, indices below vertexCount, vertex
//   numbers below the mesh's vertexCount, and no mesh's lists hold more
//   triangles than its faces;
// - materials: layer counts as the file gives them, any value (whoever
//   reads layers reads at most the eight slots, and none for a count of 0 or
//   less); layer and toon texture positions as the file gives them (who
//   uses one looks it up with TextureAt);
// - texture positions: textures is empty only when textureCount is 0, and
//   textureCycleStart is at most textures.size();
// - shapes: frame in range or -1, shape meshes [firstMesh, +meshCount) in
//   range, a frame's shapes [firstShape, +shapeCount) in range, every shape
//   vertex names a vertex of its shape mesh's mesh;
// - physics: rigid-body frames and joint bodies in range or -1;
// - animations: every anim names a set and a frame in range, its key sets
//   [firstKeySet, +keySetCount) lie in keySets and every key set's times
//   and values in keyData; a set's anims [firstAnim, +animCount) lie in
//   anims (an anim in a set's run may name another set).
// After reading, the base is completed: every frame's rest matrices
// (ModelFrame "Completed data"), every mesh's semiTransparent, the
// triangle-list vertex buffers (ListVertex layouts) and outline indices.
// Animation data is decoded: key times and values are plain floats in
// keyData (ModelKeySet), so evaluation never unpacks bytes.
// Units: positions in model units, angles in radians, colours 0-1 floats
// unless noted; matrices in row-vector form (rows 0-2 axes, row 3 origin).
// Model instances (kit_model.cpp) refer to a base by its handle.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image_decode.h"
#include "kit_types.h"

// A name in both forms: positions of its text in the base's multibyte area
// (code page 932, NUL-terminated) and wide area (UTF-16, NUL-terminated).
struct ModelString {
    int32_t multibyte = -1;
    int32_t wide = -1;
    bool Present() const { return wide >= 0; }
};

// A run of entries of one model-wide array.
struct AreaSpan {
    int32_t start = 0;
    int32_t count = 0;
};

// Where a frame's or mesh's change bits live in a change table: the first
// 32-bit word's number, its byte position in the base's copy of the table
// (frames only), the mask of its first bit and the number of words.
struct ChangeEntry {
    uint32_t wordIndex = 0;
    uint32_t tablePosition = 0;
    uint32_t firstBitMask = 0;
    uint32_t wordCount = 0;
};

// Frame flags (ModelFrame::flags).
enum : uint32_t {
    FRAME_IGNORES_PARENT = 0x2,       // starts its matrix from the model's, not its parent's
    FRAME_HAS_PRE_ROTATION = 0x4,
    FRAME_HAS_POST_ROTATION = 0x8,
    FRAME_HAS_TANGENTS = 0x10,        // its normals carry tangents and binormals
};

// Vertex flags of a frame's vertex data (ModelFrame::vertexFlags).
enum : uint16_t {
    FRAME_VERTEX_NORMAL_KIND = 0x3,   // 0 none, 1 int8, 2 int16, 3 float
    FRAME_VERTEX_PACKED_POSITIONS = 0x4,
    FRAME_VERTEX_NO_WEIGHTS = 0x8,
    FRAME_VERTEX_WIDE_BONES = 0x10,
    FRAME_VERTEX_WIDE_WEIGHTS = 0x20,
    FRAME_VERTEX_TANGENTS = 0x40,
};

struct BoneWeight {
    int32_t bone = 0;       // position in the frame's used skin bones (as the file gives it); -1 ends the list
    float weight = 0.0f;
};

struct FrameNormal {
    KitVector normal{0, 0, 0};
    KitVector tangent{0, 0, 0};
    KitVector binormal{0, 0, 0};
};

struct ModelFrame {
    ModelString name;
    ChangeEntry drawMaterialChange;   // into drawMaterialChangeTable
    ChangeEntry matrixChange;         // into matrixChangeTable
    int32_t changeBits48 = 0;         // file values kept for the change tracking
    int32_t changeBits52 = 0;
    int32_t parent = -1, firstChild = -1, lastChild = -1, prevSibling = -1, nextSibling = -1;
    KitVector translation{0, 0, 0};
    KitVector scale{1, 1, 1};
    KitVector rotation{0, 0, 0};
    int32_t rotationOrder = 0;        // 0 XYZ, 1 XZY, 2 YZX, 3 YXZ, 4 ZXY, 5 ZYX
    std::array<float, 4> restQuaternion{0, 0, 0, 1};   // x, y, z, w
    KitVector preRotation{0, 0, 0};   // when FRAME_HAS_PRE_ROTATION
    KitVector postRotation{0, 0, 0};  // when FRAME_HAS_POST_ROTATION
    uint32_t flags = 0;
    uint32_t value136 = 0;            // kept as read
    int32_t triangleCount = 0;        // as the file gives it
    int32_t listVertexCount = 0;      // as the file gives it
    int32_t firstMesh = -1;
    int32_t meshCount = 0;
    int32_t skinBoneRecord = -1;      // a skin bone's number, kept as read with its count (unchecked)
    int32_t skinBoneRecordCount = 0;
    AreaSpan usedSkinBones;           // into frameSkinBones: the bones its vertices use
    int32_t light = -1;               // a light's number, as read (unchecked)
    uint16_t vertexFlags = 0;
    int32_t maxBonesPerVertex = 0;    // m: weight pairs per position
    float smoothingAngle = 0.0f;
    uint32_t normalPassValue = 0;     // the face-normal pass skips the frame when 0
    int32_t positionCount = 0;
    int32_t normalCount = 0;
    int32_t firstPosition = 0;        // positions[firstPosition, +positionCount)
    int32_t firstWeight = 0;          // weights[firstWeight, +positionCount * m)
    int32_t firstNormal = 0;          // normals[firstNormal, +normalCount)
    int32_t firstShape = -1;          // shapes[firstShape, +shapeCount): its morph targets
    int32_t shapeCount = 0;
    int32_t rigidBody = -1;           // the rigid body that follows it, when physics was read

    // Completed data: the rest pose.
    bool scaled = false;              // a scale component outside [0.99999988, 1.00000012]
    int32_t matrixKind = 0;           // 0 identity, 1 translation only, 2 full (see MakeFrameRestMatrix)
    Matrix4 localMatrix{};            // relative to the parent
    Matrix4 worldMatrix{};            // local x parent's world (local alone without parent or with FRAME_IGNORES_PARENT)
    Matrix4 inverseWorldMatrix{};
};

struct MaterialLayer {
    int32_t texture = 0;    // position in the base's texture list (ModelBase::TextureAt)
    int32_t blendType = 0;  // how the layer combines with the one before it
};

constexpr int kMaterialLayerSlots = 8;

struct ModelMaterial {
    ModelString name;
    FloatColor diffuse{0, 0, 0, 0}, ambient{0, 0, 0, 0}, specular{0, 0, 0, 0}, emissive{0, 0, 0, 0};
    float power = 0.0f;
    // Each group's count as the file gives it, any value; only the eight
    // slots are stored, so a count above eight still reads eight layers.
    int32_t diffuseLayerCount = 0;
    std::array<MaterialLayer, kMaterialLayerSlots> diffuseLayers{};
    int32_t specularLayerCount = 0;
    std::array<MaterialLayer, kMaterialLayerSlots> specularLayers{};
    int32_t normalLayerCount = 0;
    std::array<MaterialLayer, kMaterialLayerSlots> normalLayers{};
    int32_t alphaTestMode = 0, alphaTestFunction = 0, alphaTestReference = 0;
    int32_t blendMode = 0;            // the kit's blend modes; 0 no blending
    int32_t blendParam = 0;           // 0-255
    FloatColor addColor{0, 0, 0, 0};
    // Toon values (defaults: no toon block in the file).
    int32_t toonType = 0;             // 0 plain, 1 and 2 toon
    int32_t toonTexture3 = -1, toonTexture4 = -1;   // texture positions; negative: the kit's substitute
    int32_t toonMode3 = 2, toonMode4 = 1;
    float outlineWidth = 0.0f;
    FloatColor outlineColor{0, 0, 0, 1};
    float outlineScreenWidth = 0.0f;  // pixels
    int32_t sphereMapBlendType = 2;
    int32_t sphereMapTexture = -1;
};

struct ModelTexture {
    ModelString name;
    ModelString colorPath;            // as the file names it; absent when none or not read
    ModelString alphaPath;
    int64_t colorFileSize = 0;        // bytes of the colour and alpha files as read
    int64_t alphaFileSize = 0;
    DecodedImage image;               // RGBA pixels (empty when images were skipped)
    bool hasImage = false;
    int32_t width = 0, height = 0;
    bool semiTransparent = false;     // the image has partly transparent pixels
    bool builtin = false;             // the colour file was missing: 8 x 8 white
    int32_t bump = 0;                 // the colour file was a height map
    float bumpDistance = 1.0f;
    int32_t addressU = 1, addressV = 1;   // 1 wrap, 2 mirror, 3 clamp, 4 border, 5 mirror once
    int32_t filter = 0;               // 0 point, 1 linear, 2 anisotropic
    float uvScaleU = 1.0f, uvScaleV = 1.0f;
    bool reverse = false;             // turned by 180 degrees
    bool opaqueBmp = false;           // an all-zero alpha of a 32-bit BMP read as opaque
};

struct ModelLight {
    ModelString name;
    int32_t value16 = 0, value20 = 0;
    std::array<float, 12> colors{};   // three four-float groups, as read
    std::array<uint32_t, 7> words{};  // as read
};

struct MeshVertex {
    uint32_t positionIndex = 0;       // into the frame's positions (and weights)
    uint32_t normalIndex = 0;         // into the frame's normals
    std::array<uint8_t, 4> diffuse{};  // blue, green, red, alpha
    std::array<uint8_t, 4> specular{};
    float toonEdge = 0.0f;            // 1.0 draws the outline, 0.0 not
};

struct UvPair {
    float u = 0.0f, v = 0.0f;
};

// Mesh flags (ModelMesh::flags).
enum : uint32_t {
    MESH_POSITION_INDEX_WIDTH = 0x3,  // 0 none, 1 8-bit, 2 16-bit, 3 32-bit
    MESH_NORMAL_INDEX_WIDTH = 0xC,
    MESH_PACKED_UVS = 0x10,
    MESH_SHARED_COLORS = 0x20,
    MESH_TOON_EDGE_BITS = 0x40,
};

// One triangle of a mesh: the list it came from and its three mesh vertices.
struct MeshFace {
    uint16_t listKind = 0;
    uint16_t listPosition = 0;        // among the mesh's lists
    std::array<uint32_t, 3> vertices{};
};

struct ModelMesh {
    int32_t frame = -1;
    int32_t material = -1;
    ChangeEntry change;               // tablePosition unused
    uint32_t hasVertexColors = 0;     // judge opacity by the vertex colours
    uint32_t value40 = 0;             // kept as read
    uint8_t nonOpaqueVertexColors = 0;
    uint8_t shapeChanged = 0;
    uint8_t backCulling = 0;          // non-zero: back faces are not drawn (the kit's builder writes 1)
    uint8_t value57 = 0;
    int32_t firstTriangleList = -1;
    int32_t triangleListCount = 0;
    int32_t uvSetCount = 0;
    int32_t uvValuesPerSet = 0;
    uint32_t flags = 0;
    int32_t vertexCount = 0;
    int32_t firstVertex = 0;          // vertices[firstVertex, +vertexCount)
    int32_t firstUv = 0;              // uvs[firstUv, +vertexCount * uvSetCount)
    int32_t faceCapacity = 0;         // faces[firstFace, +faceCapacity) set aside
    int32_t firstFace = 0;
    int32_t faceCount = 0;            // faces filled
    int32_t triangleCount = 0;        // sum of its lists' index count / 3
    bool semiTransparent = false;     // completed: drawn in the semi-transparent pass
};

// Triangle-list kinds (skinning kinds).
enum : uint16_t {
    LIST_RIGID = 0,
    LIST_SKIN_4 = 1,
    LIST_SKIN_8 = 2,
    LIST_SKIN_FREE = 3,
};

constexpr int kMaxListBones = 54;

struct ModelTriangleList {
    int32_t mesh = -1;
    uint16_t kind = 0;
    uint16_t flags = 0;               // widths of vertex numbers and indices in the file
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    AreaSpan bones;                   // into listBones (kinds 1 and 2)
    int32_t maxBonesPerVertex = 0;    // kind 3
    int32_t firstVertexNumber = 0;    // vertexNumbers[first, +vertexCount)
    int32_t firstIndex = 0;           // indices and outlineIndices[first, +indexCount)
    int32_t outlineCount = 0;         // outline indices filled (three per outline triangle)
    int32_t vertexUnit = 0;           // bytes per vertex of its buffer; 0 for none
    int64_t bufferStart = -1;         // byte position in listVertices[kind]; -1 for none
};

// Triangle-list vertex buffers (ModelBase::listVertices[kind]), filled after
// reading for drawing. A list's vertices lie at bufferStart, vertexUnit
// bytes each, in the order of its vertex numbers, so its indices address
// them directly. Every kind starts with ListVertex; kinds 1 and 2 add their
// bone slots; kind 3 adds maxBonesPerVertex (bone, weight) pairs of two
// 32-bit values (int32 bone, float weight; bone -1 ends the list early).
// Tightly packed, little-endian, no padding: an OpenGL attribute layout
// can point at the offsets of these structs.
struct ListVertex {                   // kind 0: 72 bytes
    KitVector position;               // in the frame's space, as the frame stores it
    KitVector normal;
    std::array<uint8_t, 4> diffuse;   // red, green, blue, alpha
    std::array<uint8_t, 4> specular;
    std::array<UvPair, 2> uv;         // UV sets 0 and 1; set 1 repeats set 0 for a mesh with one, (0, 0) without
    KitVector tangent;                // (0, 0, 0) when the frame's normals carry none
    KitVector binormal;
};
struct ListVertexSkin4 {              // kind 1: 92 bytes
    ListVertex vertex;
    std::array<uint8_t, 4> bones;     // positions in the list's bones (its palette of up to 54 matrices)
    std::array<float, 4> weights;     // unused slots: bone 0, weight 0
};
struct ListVertexSkin8 {              // kind 2: 112 bytes
    ListVertex vertex;
    std::array<uint8_t, 8> bones;
    std::array<float, 8> weights;
};
struct ListVertexBoneWeight {         // kind 3: maxBonesPerVertex of these follow the ListVertex
    int32_t bone;                     // position in the frame's used skin bones; -1 for none
    float weight;
};
static_assert(sizeof(ListVertex) == 72 && sizeof(ListVertexSkin4) == 92 && sizeof(ListVertexSkin8) == 112 &&
                  sizeof(ListVertexBoneWeight) == 8,
              "the list vertex layouts are uploaded as they stand: keep them packed");

struct SkinBoneUser {
    int32_t frame = 0;
    int32_t position = 0;             // the bone's position in the frame's used skin bones
};

struct ModelSkinBone {
    int32_t frame = -1;               // the frame that is the bone, as read (unchecked)
    std::array<float, 12> offsetMatrix{};   // 4 x 3, row-vector form: axes, then translation
    int32_t offsetIsIdentity = 0;
    int32_t userCount = 0;            // as the file counts them (worked out: as found)
    AreaSpan users;                   // into skinBoneUsers; empty when the file gives the bone no list
};

// Shapes (morph targets): a shape of a frame moves chosen vertices of its
// meshes by weight x the offsets.
struct ModelShape {
    ModelString name;
    int32_t frame = -1;
    int32_t firstMesh = -1;           // shapeMeshes[firstMesh, +meshCount)
    int32_t meshCount = 0;
};

struct ModelShapeMesh {
    int32_t mesh = -1;
    uint32_t vertexCount = 0;         // as the file counts them
    AreaSpan vertices;                // into shapeVertices; empty when the file stores none
};

struct ShapeVertex {
    int32_t vertex = 0;               // the mesh vertex that moves (below the mesh's vertexCount)
    KitVector position{0, 0, 0};      // offsets at weight 1
    KitVector normal{0, 0, 0};
};

// Physics records, copied for the kit's simulation (the game runs none).
struct ModelRigidBody {
    ModelString name;
    int32_t frame = -1;               // the frame the body follows
    std::array<uint32_t, 6> values20{};
    KitVector vector44{0, 0, 0}, vector56{0, 0, 0};
    std::array<uint32_t, 7> values68{};
};

struct ModelJoint {
    ModelString name;
    int32_t body1 = -1, body2 = -1;
    std::array<KitVector, 8> vectors{};
};

// Animation key types (ModelKeySet::keyType) and the floats of one key.
enum : uint8_t {
    ANIM_KEY_QUATERNION = 0,               // 4 floats x, y, z, w: the whole rotation
    ANIM_KEY_VECTOR = 1,                   // 3 floats
    ANIM_KEY_MATRIX = 2,                   // 12 floats, 4 x 3 row-vector matrix: the whole local matrix
    ANIM_KEY_FLOAT = 5,                    // 1 float
    ANIM_KEY_QUATERNION_2 = 7,             // 4 floats; the second kind of quaternion, evaluated apart from 0
};

// What a key set animates (ModelKeySet::dataType).
enum : uint8_t {
    ANIM_ROTATE = 0,                  // Euler angles (x, y, z), radians, in the frame's rotation order
    ANIM_ROTATE_X = 1, ANIM_ROTATE_Y = 2, ANIM_ROTATE_Z = 3,
    ANIM_SCALE = 5,
    ANIM_SCALE_X = 6, ANIM_SCALE_Y = 7, ANIM_SCALE_Z = 8,
    ANIM_TRANSLATE = 10,
    ANIM_TRANSLATE_X = 11, ANIM_TRANSLATE_Y = 12, ANIM_TRANSLATE_Z = 13,
    ANIM_SHAPE_WEIGHT = 18,           // weight of shape number `shape` among the frame's shapes
};

// One animated value of a frame: keyCount keys, decoded. Key k's time is
// startTime + k x timeStep for uniform times, else keyData[firstTime + k];
// its value is keyData[firstValue + k x valuesPerKey, +valuesPerKey).
// keyCount is the file's count, whole: a key set without values and with
// uniform times stores nothing per key, so its count may be in the billions
// and nothing should walk it key by key.
struct ModelKeySet {
    uint8_t keyType = 0;
    uint8_t dataType = 0;
    bool uniformTimes = false;
    int32_t shape = 0;                // ANIM_SHAPE_WEIGHT only, else 0; not checked against any frame
    uint32_t keyCount = 0;
    float startTime = 0.0f, timeStep = 0.0f;
    int32_t firstTime = -1;           // -1 with uniform times
    int32_t firstValue = -1;          // -1 when the key type carries no values
    int32_t valuesPerKey = 0;         // 4, 3, 12, 1 by key type; 0 for other types

    // Whether anything is stored per key (times or values); when not, only
    // the count, start and step describe the keys.
    bool StoresKeys() const { return !uniformTimes || valuesPerKey > 0; }
};

// One animated frame in one set.
struct ModelAnim {
    int32_t set = -1;
    int32_t frame = -1;               // a frame of this base (matched by name when attached elsewhere)
    int32_t value12 = 0, value16 = 0; // copied
    int32_t firstKeySet = 0;          // keySets[firstKeySet, +keySetCount)
    int32_t keySetCount = 0;
};

struct ModelAnimSet {
    ModelString name;
    float totalTime = 0.0f;           // end of the time line, in key time units
    int32_t firstAnim = -1;           // anims[firstAnim, +animCount), all of this set
    int32_t animCount = 0;
    bool additive = false;            // values add to the rest pose instead of replacing it
    bool matrixEvaluation = false;    // the frame's matrix is built from the set's values at once
    bool flag2 = false;               // copied
};

struct ModelBase {
    // From the load request
    std::string fileName;             // without folder and extension
    std::string filePath;             // as passed to the kit
    std::string folder;               // ends in "/" or "\"; empty without one

    // Header values kept as read
    uint32_t modelValue8 = 0;
    uint8_t modelValue248 = 0;
    int32_t listCountForQueries = 0;  // triangle lists the kit's queries accept
    uint32_t listVertexTotal = 0;
    int packedDraw = 0;
    int32_t topLevelFrameCount = 0;
    int32_t firstTopLevelFrame = -1, lastTopLevelFrame = -1;

    std::vector<ModelFrame> frames;
    std::vector<ModelMaterial> materials;
    // The texture list that materials name by position, as the file chains
    // it. A chain may name one texture record at many positions: the record
    // is read, and its image decoded, once, into textures, in the order the
    // chain first names them. Since each record links to one next record,
    // the chain names textures[0], [1], ... until it comes back to one it
    // named before, textures[textureCycleStart], and from there goes round
    // the same records again: so textureCount positions, however many,
    // take no room of their own (TextureIndexAt).
    std::vector<ModelTexture> textures;
    int32_t textureCount = 0;                 // positions in the list, as the file counts them
    int32_t textureCycleStart = 0;            // where the chain comes back to (textures.size(): never)
    std::vector<ModelLight> lights;
    std::vector<ModelMesh> meshes;
    std::vector<ModelSkinBone> skinBones;
    std::vector<ModelTriangleList> triangleLists;
    std::vector<ModelShape> shapes;
    std::vector<ModelShapeMesh> shapeMeshes;
    std::vector<ModelRigidBody> rigidBodies;
    std::vector<ModelJoint> joints;
    std::vector<ModelKeySet> keySets;
    std::vector<ModelAnim> anims;
    std::vector<ModelAnimSet> animSets;

    // Model-wide arrays that the records' spans point into
    std::vector<int32_t> frameSkinBones;      // skin-bone numbers
    std::vector<SkinBoneUser> skinBoneUsers;
    std::vector<KitVector> positions;
    std::vector<BoneWeight> weights;
    std::vector<FrameNormal> normals;
    std::vector<MeshVertex> meshVertices;
    std::vector<UvPair> uvs;
    std::vector<MeshFace> faces;
    std::vector<uint16_t> listBones;
    std::vector<uint32_t> vertexNumbers;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> outlineIndices;     // filled after reading; same positions as indices
    std::array<std::vector<uint8_t>, 4> listVertices;   // vertex buffers by list kind (ListVertex...)
    std::vector<ShapeVertex> shapeVertices;
    std::vector<float> keyData;               // key times and values, decoded
    std::vector<int32_t> animBySetFrame;      // [set x frames.size() + frame]: its anim, or -1

    // Shape and physics values kept as read
    std::array<int32_t, 5> shapeBufferSizes{};   // instance buffers: 24-, 32-, 48-, 64-byte entries, bytes
    int32_t physicsValue0 = 0;
    int32_t packedDrawMax = 0;                // copies drawn in one batch when packedDraw stays on
    std::vector<uint8_t> drawMaterialChangeTable;
    std::vector<uint8_t> matrixChangeTable;

    // String areas: the multibyte area holds code page 932 text, the wide
    // area UTF-16; each name's text is NUL-terminated.
    std::vector<char> multibyteArea;
    std::vector<char16_t> wideArea;
    size_t multibyteFill = 0;
    size_t wideFill = 0;

    // Which of textures a position of the texture list names; -1 outside
    // the list. TextureAt gives the texture itself, or null.
    int32_t TextureIndexAt(int32_t position) const;
    const ModelTexture* TextureAt(int32_t position) const;

    // Text of a name; "" (u"") when absent.
    const char* Multibyte(ModelString s) const;
    const char16_t* Wide(ModelString s) const;
};
