// Completion of a read base: rest matrices, mesh transparency, triangle-list
// vertex buffers and outlines, and the options' extras.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kit_math.h"
#include "reader_test_support.h"

namespace {

// The float nearest pi/2, a quarter turn in radians. Its cosine is about -4.4e-8 rather than 0, so
// the hand-worked 0 and ±1 entries hold only within ExpectMatrix's tolerance.
constexpr float kQuarter = 1.5707964f;

using Rows = std::array<std::array<float, 4>, 4>;

// Checks all sixteen entries against an absolute tolerance of 1e-6. Each failure is labelled with
// the caller's text and the row and column, so a mismatch names the exact element.
void ExpectMatrix(const Matrix4& m, const Rows& expected, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], expected[size_t(r)][size_t(c)], 1e-6f) << what << " [" << r << "][" << c << "]";
}

// Records a non-fatal failure carrying the reader's error text when the read fails. The returned
// reference points into m on success, so m must outlive it.
const ModelBase& ReadOk(const Mv1Builder& b, ReadModel& m, const ReadSettings& settings = {}) {
    Read(b.File(), m, settings);
    EXPECT_TRUE(m.ok()) << m.error;
    // A function-local static, built once and shared by every failing call, so a failed read still
    // returns a reference that stays valid.
    static const ModelBase empty;
    return m.ok() ? *m.base : empty;
}

// Rotations of 90 degrees about x, y and z in each order give six different
// rest matrices (worked out by hand from the axis rotations).
TEST(Mv1Completion, RestMatricesInEveryRotationOrder) {
    // The array index matches the rotationOrder value each frame gets below, so row k is the
    // matrix for order k.
    const Rows expected[6] = {
        {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}},    // X, Y, Z
        {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}},    // X, Z, Y
        {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},    // Y, Z, X
        {{{-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}},    // Y, X, Z
        {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}},    // Z, X, Y
        {{{0, 0, 1, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}},    // Z, Y, X
    };
    Mv1Builder b;
    // Every frame gets the same three quarter turns, so rotationOrder is the only difference
    // between them. None sets a parent, so each world matrix should equal its local one.
    for (int order = 0; order < 6; ++order) {
        FrameSpec f;
        f.name = "Order" + std::to_string(order);
        f.rotation = {kQuarter, kQuarter, kQuarter};
        f.rotationOrder = order;
        b.frames.push_back(f);
    }
    ReadModel m;
    const ModelBase& base = ReadOk(b, m);
    for (int order = 0; order < 6; ++order) {
        const ModelFrame& f = base.frames[size_t(order)];
        // Kind 2 is reported for a matrix with more than a translation.
        // MatrixKindsAndTheScaledBounds shows 0 for nothing set and 1 for a translation alone.
        EXPECT_EQ(f.matrixKind, 2);
        ExpectMatrix(f.localMatrix, expected[order], f.name.Present() ? "order" : "");
        ExpectMatrix(f.worldMatrix, expected[order], "world of a frame without parent");
    }
}

// S x Rpre x R x Rpost^-1 x T with scale (2, 3, 4), a pre-rotation of 90
// degrees about y, a rotation of 90 about x and a post-rotation of 90 about
// z; the child's world is its translation moved by the parent's matrix.
TEST(Mv1Completion, ScalePreRotationPostRotationAndTheParentsWorld) {
    Mv1Builder b;
    FrameSpec parent;
    parent.name = "Parent";
    parent.scale = {2, 3, 4};
    parent.preRotation = {0, kQuarter, 0};
    parent.rotation = {kQuarter, 0, 0};
    parent.postRotation = {0, 0, kQuarter};
    parent.flags = 0x4 | 0x8;
    parent.translation = {5, 6, 7};
    FrameSpec child;
    child.name = "Child";
    child.parent = 0;
    child.translation = {1, 0, 0};
    FrameSpec alone = child;
    alone.name = "Alone";
    alone.flags = 0x2;   // takes not its parent's transform
    b.frames = {parent, child, alone};
    ReadModel m;
    const ModelBase& base = ReadOk(b, m);
    // Row 3 holds the translation, so points are row vectors multiplied on the left. The net
    // rotation maps x to x, y to z and z to -y, scaled by 2, 3 and 4.
    const Rows parentRows = {{{2, 0, 0, 0}, {0, 0, 3, 0}, {0, -4, 0, 0}, {5, 6, 7, 1}}};
    ExpectMatrix(base.frames[0].localMatrix, parentRows, "parent local");
    ExpectMatrix(base.frames[0].worldMatrix, parentRows, "parent world");
    // The child sets only a translation, so its kind is 1.
    EXPECT_EQ(base.frames[1].matrixKind, 1);
    ExpectMatrix(base.frames[1].localMatrix, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}}}, "child local");
    // The child's local origin (1, 0, 0, 1) times the parent's rows gives (2, 0, 0) + (5, 6, 7) =
    // (7, 6, 7). The parent's rotation and scale carry over unchanged.
    ExpectMatrix(base.frames[1].worldMatrix, {{{2, 0, 0, 0}, {0, 0, 3, 0}, {0, -4, 0, 0}, {7, 6, 7, 1}}}, "child world");
    // With flag 0x2 the frame's world equals its own local translation, and the parent's matrix is
    // not applied.
    ExpectMatrix(base.frames[2].worldMatrix, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}}},
                 "a frame that ignores its parent");
    // The product must be the identity, which shows inverseWorldMatrix really inverts a world with
    // unequal scale and a rotation.
    const Matrix4 product = MultiplyMatrix(base.frames[1].worldMatrix, base.frames[1].inverseWorldMatrix);
    ExpectMatrix(product, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, "world x inverse");
}

TEST(Mv1Completion, MatrixKindsAndTheScaledBounds) {
    struct Case {
        const char* what;
        Vec3f scale, translation;
        bool scaled;
        int kind;
    };
    // One step above 1 (about 1.2e-7) and one step below (about 6e-8) still count as unscaled.
    // 1.00000024 (about 2.4e-7 away) and 0.99999982 (about 1.8e-7 away) count as scaled.
    const Case cases[] = {
        {"nothing set", {1, 1, 1}, {0, 0, 0}, false, 0},
        {"translation only", {1, 1, 1}, {0, -2, 0}, false, 1},
        {"the float just above 1", {1.00000012f, 1, 1}, {0, 0, 0}, false, 0},
        {"the float just below 1", {1, 0.99999994f, 1}, {0, 0, 0}, false, 0},
        {"two steps above 1", {1, 1, 1.00000024f}, {0, 0, 0}, true, 2},
        {"two steps below 1", {0.99999982f, 1, 1}, {0, 0, 0}, true, 2},
        {"half size", {0.5f, 0.5f, 0.5f}, {3, 0, 0}, true, 2},
    };
    Mv1Builder b;
    for (const Case& c : cases) {
        FrameSpec f;
        f.name = c.what;
        f.scale = c.scale;
        f.translation = c.translation;
        b.frames.push_back(f);
    }
    ReadModel m;
    const ModelBase& base = ReadOk(b, m);
    // Frame i is case i, because the loop above pushes exactly one frame per case, in order.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(base.frames[i].scaled, cases[i].scaled) << cases[i].what;
        EXPECT_EQ(base.frames[i].matrixKind, cases[i].kind) << cases[i].what;
    }
    ExpectMatrix(base.frames[0].worldMatrix, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, "identity");
    // Without rotation, entry [0][0] is exactly the x scale and [3][0] the x translation, so exact
    // equality is used.
    EXPECT_EQ(base.frames[6].worldMatrix.m[0][0], 0.5f);
    EXPECT_EQ(base.frames[6].worldMatrix.m[3][0], 3.0f);
}

TEST(Mv1Completion, MeshTransparency) {
    struct Case {
        const char* what;
        int32_t blendMode, blendParam;
        float diffuseAlpha;
        uint32_t vertexColors;
        uint8_t nonOpaqueColors;
        bool semi;
    };
    // In these cases a mesh is semi-transparent if the blend mode is not 1, the blend parameter is
    // below 255 or diffuse alpha is below 1. With vertex colours, a diffuse alpha of 0.5 still
    // reads opaque, and only the non-opaque vertex colour count makes the mesh semi-transparent.
    const Case cases[] = {
        {"blend 1 at 255, opaque diffuse", 1, 255, 1.0f, 0, 0, false},
        {"blend mode 0", 0, 255, 1.0f, 0, 0, true},
        {"blend 1 at 128", 1, 128, 1.0f, 0, 0, true},
        {"diffuse alpha below 1", 1, 255, 0.99f, 0, 0, true},
        {"vertex colours, all opaque", 1, 255, 0.5f, 1, 0, false},
        {"vertex colours, some not opaque", 1, 255, 1.0f, 1, 1, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh triangle model, so no edit carries over to the next case.
        Mv1Builder b = MakeTriangleModel();
        b.materials[0].blendMode = c.blendMode;
        b.materials[0].blendParam = c.blendParam;
        b.materials[0].diffuse[3] = c.diffuseAlpha;
        b.meshes[0].hasVertexColors = c.vertexColors;
        b.meshes[0].nonOpaqueVertexColors = c.nonOpaqueColors;
        ReadModel m;
        const ModelBase& base = ReadOk(b, m);
        ASSERT_EQ(base.meshes.size(), 1u);
        EXPECT_EQ(base.meshes[0].semiTransparent, c.semi) << c.what;
    }
}

TEST(Mv1Completion, AFileWithoutListsIsCompleted) {
    Mv1Builder b = MakeTriangleModel();
    b.lists.clear();
    b.meshes[0].faceCount = 0;
    ReadModel m;
    const ModelBase& base = ReadOk(b, m);
    EXPECT_TRUE(base.triangleLists.empty());
    // Even with no lists, every per-kind vertex buffer exists and is empty.
    for (const auto& buffer : base.listVertices) EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(base.frames[0].matrixKind, 0);
}

// Frame 0 with three positions weighted to its two used skin bones:
// position 0 to bone 1 alone, 1 to bones 0 and 1 half and half, 2 to bone 0.
Mv1Builder MakeSkinnedModel() {
    Mv1Builder b;
    FrameSpec root;
    root.name = "Root";
    root.vertexFlags = 0x3;   // float normals, 8-bit bones and weights
    root.maxBonesPerVertex = 2;
    root.positionCount = root.normalCount = 3;
    root.usedSkinBones = {0, 1};
    ByteWriter data;
    // Positions are (i, 1, 2) for i = 0..2; the bone bytes follow, and then the normals.
    for (int i = 0; i < 3; ++i) data.F32(float(i)).F32(1).F32(2);
    data.U8(1).U8(255).U8(0xFF);
    // Weights are bytes out of 255. Since 128 + 127 = 255, position 1's weights sum to 1, the
    // first being 128/255.
    data.U8(0).U8(128).U8(1).U8(127);
    data.U8(0).U8(255).U8(0xFF);
    for (int i = 0; i < 3; ++i) data.F32(0).F32(1).F32(0);
    root.vertexData = data.bytes;
    b.frames = {root};
    // Two skin bones, both on frame 0, matching usedSkinBones {0, 1}.
    for (int32_t i = 0; i < 2; ++i) {
        SkinBoneSpec bone;
        bone.frame = 0;
        bone.users = {{0, i}};
        b.skinBones.push_back(bone);
    }
    b.materials.resize(1);
    b.materials[0].name = "Mat";
    MeshSpec mesh;
    mesh.material = 0;
    mesh.flags = 0x1 | 0x4 | 0x40;   // 8-bit indices, toon-edge bits
    mesh.uvSetCount = 1;
    mesh.vertexCount = 4;
    std::vector<StreamVertex> v(4);
    // Position and normal index i % 3 make vertex 3 reuse position 0. The u value i * 0.25 gives
    // vertex 2 a u of 0.5.
    for (uint32_t i = 0; i < 4; ++i) {
        v[i].position = v[i].normal = i % 3;
        v[i].diffuse = {10, 20, 30, 40};
        v[i].uvs = {{float(i) * 0.25f, 1.0f}};
    }
    v[3].toonBit = true;   // no outline through vertex 3
    mesh.stream = EncodeMeshStream(mesh.flags, 1, v);
    b.meshes = {mesh};
    ListSpec rigid;
    // List-local vertex 0 is mesh vertex 2. The second triangle (1, 2, 3) reaches mesh vertex 3,
    // which carries the toon bit.
    rigid.vertexNumbers = {2, 1, 0, 3};
    rigid.indices = {0, 1, 2, 1, 2, 3};
    ListSpec four;
    four.kind = 1;
    four.bones = {1, 0};   // palette slot 0 is used bone 1
    four.vertexNumbers = {0, 1, 2};
    four.indices = {0, 1, 2};
    ListSpec free3;
    free3.kind = 3;
    // Three bones per vertex make each vertex three bone-weight pairs longer than a plain one. The
    // list has no indices, so it adds vertices but no triangles.
    free3.maxBonesPerVertex = 3;
    free3.vertexNumbers = {1, 0};
    free3.indices = {};
    b.lists = {rigid, four, free3};
    return b;
}

// Reads the i-th vertex of a list from the shared buffer of its kind, at bufferStart + i *
// vertexUnit. memcpy avoids any alignment demand on the byte buffer, and the 64-bit product cannot
// overflow. T must be the layout that matches the list's kind.
template <typename T> T VertexAt(const ModelBase& base, const ModelTriangleList& l, int i) {
    T v;
    std::memcpy(&v, base.listVertices[l.kind].data() + l.bufferStart + int64_t(i) * l.vertexUnit, sizeof v);
    return v;
}

TEST(Mv1Completion, TriangleListVertexBuffers) {
    ReadModel m;
    const ModelBase& base = ReadOk(MakeSkinnedModel(), m);
    ASSERT_EQ(base.triangleLists.size(), 3u);
    const ModelTriangleList& rigid = base.triangleLists[0];
    const ListVertex first = VertexAt<ListVertex>(base, rigid, 0);   // mesh vertex 2
    // Mesh vertex 2 takes position 2, which was written as (2, 1, 2).
    EXPECT_EQ(first.position.x, 2.0f);
    EXPECT_EQ(first.position.z, 2.0f);
    EXPECT_EQ(first.normal.y, 1.0f);
    EXPECT_EQ(first.diffuse, (std::array<uint8_t, 4>{30, 20, 10, 40})) << "stored red, green, blue, alpha";
    EXPECT_EQ(first.uv[0].u, 0.5f);
    EXPECT_EQ(first.uv[1].u, 0.5f) << "one UV set fills both";
    EXPECT_EQ(first.uv[0].v, 1.0f);

    const ModelTriangleList& four = base.triangleLists[1];
    const ListVertexSkin4 a = VertexAt<ListVertexSkin4>(base, four, 0);
    EXPECT_EQ(a.vertex.position.x, 0.0f);
    EXPECT_EQ(a.bones[0], 0);   // used bone 1 sits in palette slot 0
    EXPECT_EQ(a.weights[0], 1.0f);
    EXPECT_EQ(a.weights[1], 0.0f);
    const ListVertexSkin4 half = VertexAt<ListVertexSkin4>(base, four, 1);
    // Local vertex 1 is mesh vertex 1, weighted 128 to used bone 0 and 127 to used bone 1. The
    // palette {1, 0} puts used bone 0 in slot 1, so the first pair names slot 1.
    EXPECT_EQ(half.bones[0], 1);
    EXPECT_EQ(half.bones[1], 0);
    EXPECT_FLOAT_EQ(half.weights[0] + half.weights[1], 1.0f);
    EXPECT_NEAR(half.weights[0], 128.0f / 255.0f, 1e-6f);

    const ModelTriangleList& free3 = base.triangleLists[2];
    // Each vertex is the plain ListVertex part followed by three 8-byte bone-weight pairs, one per
    // bone allowed.
    EXPECT_EQ(free3.vertexUnit, 72 + 3 * 8);
    const uint8_t* second = base.listVertices[3].data() + free3.bufferStart + free3.vertexUnit;   // mesh vertex 0
    ListVertexBoneWeight pairs[3];
    std::memcpy(pairs, second + sizeof(ListVertex), sizeof pairs);
    EXPECT_EQ(pairs[0].bone, 1);
    EXPECT_EQ(pairs[0].weight, 1.0f);
    // Position 0 has one bone, so its two unused pairs hold bone -1.
    EXPECT_EQ(pairs[1].bone, -1);
    EXPECT_EQ(pairs[2].bone, -1);
}

TEST(Mv1Completion, OutlinesListTheTrianglesWhoseVerticesAllHaveEdges) {
    ReadModel m;
    const ModelBase& base = ReadOk(MakeSkinnedModel(), m);
    const ModelTriangleList& rigid = base.triangleLists[0];
    ASSERT_EQ(rigid.outlineCount, 3) << "the second triangle touches vertex 3";
    // Outline indices for a list start at its firstIndex, in list-local numbering: the first
    // triangle (0, 1, 2) is copied as it stands.
    EXPECT_EQ(base.outlineIndices[size_t(rigid.firstIndex)], 0);
    EXPECT_EQ(base.outlineIndices[size_t(rigid.firstIndex + 2)], 2);
    // List four's only triangle touches mesh vertices 0 to 2, none with the toon bit, so all three
    // indices are kept.
    EXPECT_EQ(base.triangleLists[1].outlineCount, 3);

    // A mesh without toon-edge bits has no edges at all.
    ReadModel plain;
    const ModelBase& triangle = ReadOk(MakeTriangleModel(), plain);
    EXPECT_EQ(triangle.triangleLists[0].outlineCount, 0);
}

TEST(Mv1Completion, PackedDrawSuitsRigidModelsWithoutShapes) {
    ReadSettings settings;
    // Packed drawing was granted only to the rigid model without shapes. Adding a shape or skin
    // bones loads with it off.
    settings.options.PackedDraw = 1;
    ReadModel rigid;
    const ModelBase& a = ReadOk(MakeTriangleModel(), rigid, settings);
    EXPECT_EQ(a.packedDraw, 1);
    EXPECT_EQ(a.packedDrawMax, kMaxListBones);

    Mv1Builder shaped = MakeTriangleModel();
    ShapeSpec shape;
    shape.name = "Shape";
    shaped.shapes = {shape};
    ReadModel withShapes;
    const ModelBase& b = ReadOk(shaped, withShapes, settings);
    EXPECT_EQ(b.packedDraw, 0) << "a model with shapes loads with packed drawing off";
    // Turning packed drawing off leaves the single triangle list in place.
    EXPECT_EQ(b.triangleLists.size(), 1u);

    ReadModel skinned;
    EXPECT_EQ(ReadOk(MakeSkinnedModel(), skinned, settings).packedDraw, 0);
}

TEST(Mv1Completion, OptimizingPositionsMergesEqualOnes) {
    Mv1Builder b = MakeTriangleModel();
    b.frames[0].positionCount = 4;
    // Positions 0 and 2 are equal, and three normals follow.
    b.frames[0].vertexData = EncodeFloatVertexData({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}},
                                                   {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    std::vector<StreamVertex> v(3);
    v[0].position = 2;
    v[1].position = 1;
    v[2].position = 3;
    for (uint32_t i = 0; i < 3; ++i) v[i].normal = i;
    b.meshes[0].stream = EncodeMeshStream(b.meshes[0].flags, 0, v);
    // Both runs read the same builder. Reading does not change b, so the second run sees the same
    // file.
    for (int optimize : {0, 1}) {
        ReadSettings settings;
        settings.options.OptimizePositions = optimize;
        ReadModel m;
        const ModelBase& base = ReadOk(b, m, settings);
        // With merging, duplicate position 2 folds into 0 and position 3 moves down to 2. So mesh
        // vertex 0's index goes from 2 to 0, vertex 2's from 3 to 2, and the count from 4 to 3.
        EXPECT_EQ(base.frames[0].positionCount, optimize ? 3 : 4);
        EXPECT_EQ(base.meshVertices[0].positionIndex, optimize ? 0u : 2u);
        EXPECT_EQ(base.meshVertices[2].positionIndex, optimize ? 2u : 3u);
        // List vertex 2 is mesh vertex 2, whose position (0, 1, 0) must survive renumbering.
        const ListVertex last = VertexAt<ListVertex>(base, base.triangleLists[0], 2);
        EXPECT_EQ(last.position.y, 1.0f) << "the lists see the same positions";
    }
}

}  // namespace
