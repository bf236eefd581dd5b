// Meshes and triangle lists: vertex streams in every index width, shared
// colours, packed UVs and toon-edge bits; list kinds with their data and
// vertex buffers; faces; the face-normal pass.
#include <gtest/gtest.h>

#include "reader_test_support.h"

namespace {

// One frame with n float positions (x = i) and n float normals, one
// material, and one mesh of n vertices naming position i and normal i.
Mv1Builder OneMesh(uint32_t meshFlags, int uvSets, std::vector<StreamVertex> vertices) {
    Mv1Builder b;
    const int n = int(vertices.size());
    FrameSpec f;
    f.name = "Root";
    f.vertexFlags = 0x3 | 0x8;
    f.positionCount = f.normalCount = n;
    std::vector<Vec3f> p, normals;
    for (int i = 0; i < n; ++i) {
        p.push_back({float(i), float(i % 3), 0});
        normals.push_back({0, 0, -1});
    }
    f.vertexData = EncodeFloatVertexData(p, normals);
    b.frames.push_back(f);
    b.materials.push_back(MaterialSpec{});
    b.materials[0].name = "Mat";
    MeshSpec m;
    m.material = 0;
    m.flags = meshFlags;
    m.uvSetCount = uint8_t(uvSets);
    m.vertexCount = n;
    m.stream = EncodeMeshStream(meshFlags, uvSets, vertices);
    b.meshes.push_back(m);
    return b;
}

std::vector<StreamVertex> Vertices(int n) {
    std::vector<StreamVertex> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[size_t(i)].position = v[size_t(i)].normal = uint32_t(i);
        v[size_t(i)].diffuse = {uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i), 255};
        v[size_t(i)].specular = {uint8_t(i), 0, 0, 128};
    }
    return v;
}

TEST(Mv1Meshes, IndexWidthsOfPositionsAndNormals) {
    for (uint32_t positionWidth : {1u, 2u, 3u}) {
        for (uint32_t normalWidth : {1u, 2u, 3u}) {
            std::vector<StreamVertex> v = Vertices(3);
            v[0].position = 2;
            v[2].normal = 1;
            ReadModel m;
            Read(OneMesh(positionWidth | normalWidth << 2, 0, v).File(), m);
            ASSERT_TRUE(m.ok()) << m.error;
            const std::vector<MeshVertex>& mv = m.base->meshVertices;
            EXPECT_EQ(mv[0].positionIndex, 2u);
            EXPECT_EQ(mv[1].positionIndex, 1u);
            EXPECT_EQ(mv[2].normalIndex, 1u);
            EXPECT_EQ(mv[1].diffuse[2], 31);   // the colours follow the indices
            EXPECT_EQ(mv[2].specular[3], 128);
        }
    }
}

TEST(Mv1Meshes, WidthZeroReadsNoIndices) {
    std::vector<StreamVertex> v = Vertices(3);
    for (StreamVertex& s : v) s.position = s.normal = 0;
    ReadModel m;
    Read(OneMesh(0, 0, v).File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    for (const MeshVertex& mv : m.base->meshVertices) {
        EXPECT_EQ(mv.positionIndex, 0u);
        EXPECT_EQ(mv.normalIndex, 0u);
    }
    EXPECT_EQ(m.base->meshVertices[2].diffuse[0], 12);
}

TEST(Mv1Meshes, OneColourPairForTheWholeMesh) {
    std::vector<StreamVertex> v = Vertices(3);
    std::vector<uint8_t> stream = EncodeMeshStream(0x2 | 0x20, 0, v);
    EXPECT_EQ(stream.size(), 8u + 3 * 2);   // the pair before the indices, none after
    ReadModel m;
    Read(OneMesh(0x2 | 0x20, 0, v).File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    for (const MeshVertex& mv : m.base->meshVertices) {
        EXPECT_EQ(mv.diffuse[0], 10);
        EXPECT_EQ(mv.specular[3], 128);
    }
    EXPECT_EQ(m.base->meshVertices[2].positionIndex, 2u);
}

TEST(Mv1Meshes, UvPairsAsFloatsOrSixteenBits) {
    std::vector<StreamVertex> v = Vertices(2);
    v[0].uvs = {{0.0f, 1.0f}, {0.25f, 0.5f}};
    v[1].uvs = {{1.0f, 0.0f}, {0.75f, 0.125f}};
    for (uint32_t packed : {0u, 0x10u}) {
        ReadModel m;
        Read(OneMesh(0x1 | 0x4 | packed, 2, v).File(), m);
        ASSERT_TRUE(m.ok()) << m.error;
        const std::vector<UvPair>& uv = m.base->uvs;
        ASSERT_EQ(uv.size(), 4u);
        EXPECT_EQ(uv[0].u, 0.0f);
        EXPECT_EQ(uv[0].v, 1.0f);   // 65535 gives exactly 1
        EXPECT_EQ(uv[2].u, 1.0f);
        EXPECT_NEAR(uv[1].u, 0.25f, packed ? 1e-5f : 0.0f);
        EXPECT_NEAR(uv[3].v, 0.125f, packed ? 1e-5f : 0.0f);
    }
}

TEST(Mv1Meshes, ToonEdgeBitsLeastSignificantFirst) {
    std::vector<StreamVertex> v = Vertices(9);
    v[0].toonBit = v[2].toonBit = v[8].toonBit = true;   // bits 0b00000101, then 0b00000001
    std::vector<uint8_t> stream = EncodeMeshStream(0x1 | 0x4 | 0x40, 0, v);
    EXPECT_EQ(stream[stream.size() - 2], 0x05);
    ReadModel m;
    Read(OneMesh(0x1 | 0x4 | 0x40, 0, v).File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    const std::vector<MeshVertex>& mv = m.base->meshVertices;
    EXPECT_EQ(mv[0].toonEdge, 0.0f);
    EXPECT_EQ(mv[1].toonEdge, 1.0f);
    EXPECT_EQ(mv[2].toonEdge, 0.0f);
    EXPECT_EQ(mv[7].toonEdge, 1.0f);
    EXPECT_EQ(mv[8].toonEdge, 0.0f);

    ReadModel plain;
    Read(OneMesh(0x1 | 0x4, 0, v).File(), plain);
    ASSERT_TRUE(plain.ok()) << plain.error;
    EXPECT_EQ(plain.base->meshVertices[1].toonEdge, 0.0f);   // no bits: every value stays 0
}

// Lists of kinds 0-3 on one mesh: kind data, vertex numbers, indices,
// vertex buffers by kind and faces with their list positions.
TEST(Mv1Meshes, ListKindsWithTheirDataBuffersAndFaces) {
    Mv1Builder b = OneMesh(0x1 | 0x4, 0, Vertices(6));
    b.frames[0].usedSkinBones = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        b.skinBones.push_back(SkinBoneSpec{});
        b.skinBones.back().users = {{0, i}};
    }
    ListSpec rigid;
    rigid.vertexNumbers = {0, 1, 2};
    rigid.indices = {0, 1, 2};
    rigid.flags = 0x0;   // 8-bit numbers and indices
    ListSpec four;
    four.kind = 1;
    four.bones = {2, 0};
    four.vertexNumbers = {3, 4, 5};
    four.indices = {2, 1, 0};
    four.flags = 0x2 | 0x4;   // 32-bit numbers, 16-bit indices
    ListSpec eight;
    eight.kind = 2;
    eight.bones = {1};
    eight.vertexNumbers = {0, 5};
    eight.indices = {};
    ListSpec free5;
    free5.kind = 3;
    free5.maxBonesPerVertex = 5;
    free5.vertexNumbers = {1, 2, 3};
    free5.indices = {0, 1, 2, 2, 1, 0};
    ListSpec free4 = free5;
    free4.maxBonesPerVertex = 4;
    b.lists = {rigid, four, eight, free5, free4};
    ReadModel m;
    Read(b.File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    const ModelBase& base = *m.base;
    const std::vector<ModelTriangleList>& l = base.triangleLists;
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[1].bones.count, 2);
    EXPECT_EQ(base.listBones[size_t(l[1].bones.start)], 2);
    EXPECT_EQ(base.vertexNumbers[size_t(l[1].firstVertexNumber + 2)], 5u);
    EXPECT_EQ(base.indices[size_t(l[1].firstIndex)], 2);
    EXPECT_EQ(l[3].maxBonesPerVertex, 5);
    // The kit's vertex units (model_base.h): 72, 92, 112, and 72 + 8m.
    EXPECT_EQ(l[0].vertexUnit, 72);
    EXPECT_EQ(l[1].vertexUnit, 92);
    EXPECT_EQ(l[2].vertexUnit, 112);
    EXPECT_EQ(l[3].vertexUnit, 112);
    EXPECT_EQ(l[4].vertexUnit, 104);
    EXPECT_EQ(l[3].bufferStart, 0);
    EXPECT_EQ(l[4].bufferStart, 3 * 112);
    EXPECT_EQ(base.listVertices[3].size(), 3u * 112 + 3u * 104);
    EXPECT_EQ(base.listVertices[1].size(), 3u * 92);

    const ModelMesh& mesh = base.meshes[0];
    EXPECT_EQ(mesh.triangleListCount, 5);
    EXPECT_EQ(mesh.triangleCount, 1 + 1 + 0 + 2 + 2);
    ASSERT_EQ(mesh.faceCount, 6);
    const MeshFace& second = base.faces[size_t(mesh.firstFace + 1)];
    EXPECT_EQ(second.listKind, 1);
    EXPECT_EQ(second.listPosition, 1);
    EXPECT_EQ(second.vertices, (std::array<uint32_t, 3>{5, 4, 3}));
    const MeshFace& third = base.faces[size_t(mesh.firstFace + 2)];
    EXPECT_EQ(third.listPosition, 3);
    EXPECT_EQ(third.vertices, (std::array<uint32_t, 3>{1, 2, 3}));
}

TEST(Mv1Meshes, ListIndexWidthsTwoAndThreeStoreNoIndices) {
    for (uint16_t code : {2, 3}) {
        Mv1Builder b = OneMesh(0x1 | 0x4, 0, Vertices(3));
        ListSpec l;
        l.flags = uint16_t(0x1 | code << 2);
        l.vertexNumbers = {2, 1, 0};
        l.indices = {0, 0, 0};   // counted, not stored
        b.lists = {l};
        ReadModel m;
        Read(b.File(), m);
        ASSERT_TRUE(m.ok()) << m.error;
        EXPECT_EQ(m.base->triangleLists[0].indexCount, 3);
        EXPECT_EQ(m.base->faces[0].vertices, (std::array<uint32_t, 3>{2, 2, 2}));
    }
}

TEST(Mv1Meshes, ListsOfUnknownKindsGetNoBuffer) {
    Mv1Builder b = OneMesh(0x1 | 0x4, 0, Vertices(3));
    ListSpec l;
    l.kind = 7;
    l.vertexNumbers = {0, 1, 2};
    l.indices = {0, 1, 2};
    b.lists = {l};
    ReadModel m;
    Read(b.File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_EQ(m.base->triangleLists[0].bufferStart, -1);
    EXPECT_EQ(GetTriangleListVertexKindOf(*m.base, 0), -1);
    EXPECT_EQ(m.base->faces[0].listKind, 7);
}

// A quad of two triangles in a frame without normals: the face-normal pass
// gives every vertex the unit normal of its faces; an untouched normal and
// a degenerate face end as (-1, -1, -1).
TEST(Mv1Meshes, TheFaceNormalPassMakesMissingNormals) {
    Mv1Builder b;
    FrameSpec f;
    f.vertexFlags = 0x8;   // normal kind 0
    f.positionCount = 5;
    f.normalCount = 6;
    f.vertexData = EncodeFloatVertexData({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {1, 1, 0}}, {});
    b.frames.push_back(f);
    b.materials.resize(1);
    MeshSpec mesh;
    mesh.material = 0;
    mesh.flags = 0x1 | 0x4;
    mesh.uvSetCount = 1;
    std::vector<StreamVertex> v(6);
    const float uv[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 0.5f}};
    for (uint32_t i = 0; i < 6; ++i) {
        v[i].position = i < 5 ? i : 4;
        v[i].normal = i;
        v[i].uvs = {{uv[v[i].position][0], uv[v[i].position][1]}};
    }
    mesh.vertexCount = 6;
    mesh.stream = EncodeMeshStream(mesh.flags, 1, v);
    b.meshes.push_back(mesh);
    ListSpec quad;
    quad.vertexNumbers = {0, 1, 2, 3};
    quad.indices = {0, 1, 2, 2, 1, 3};
    b.lists.push_back(quad);
    ReadModel m;
    Read(b.File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    const std::vector<FrameNormal>& n = m.base->normals;
    for (int i : {0, 1, 2, 3}) {
        EXPECT_FLOAT_EQ(n[size_t(i)].normal.z, 1.0f) << i;   // (P2 - P1) x (P3 - P1) points along +z
        EXPECT_FLOAT_EQ(n[size_t(i)].normal.x, 0.0f) << i;
        EXPECT_NEAR(n[size_t(i)].tangent.x, 1.0f, 1e-6) << i;   // u grows along +x
        EXPECT_NEAR(n[size_t(i)].binormal.y, 1.0f, 1e-6) << i;
    }
    EXPECT_EQ(n[4].normal.x, -1.0f);   // no face touches it
    EXPECT_NE(m.base->frames[0].flags & FRAME_HAS_TANGENTS, 0u);
}

// Asked to remake normals, the pass starts from the file's own: the
// triangle's stored (0, 0, -1) plus its face normal (0, 0, 1) cancel out
// and end as (-1, -1, -1). Without the option the file's normals stand.
// Remade normals come from the faces alone (the file's own are replaced
// after reading), so the file's (0, 0, -1) gives way to the face's (0, 0, 1).
TEST(Mv1Meshes, RemakingNormalsRebuildsThemFromTheFaces) {
    for (int remake : {0, 1}) {
        ReadSettings settings;
        settings.options.RemakeNormals = remake;
        ReadModel m;
        Read(MakeTriangleModel().File(), m, settings);
        ASSERT_TRUE(m.ok()) << m.error;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m.base->normals[size_t(i)].normal.x, 0.0f);
            EXPECT_EQ(m.base->normals[size_t(i)].normal.z, remake ? 1.0f : -1.0f);
        }
    }
}

}  // namespace
