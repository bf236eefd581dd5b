// Shapes (morph targets) and physics records.
#include <gtest/gtest.h>

#include "reader_test_support.h"

namespace {

// The one-triangle model with a second frame "Face" and two shapes of the
// root: "Smile" moving two vertices, "Blink" with a mesh of no stored vertices.
Mv1Builder MakeShapedModel() {
    Mv1Builder b = MakeTriangleModel();
    FrameSpec face;
    face.name = "Face";
    face.parent = 0;
    b.frames.push_back(face);
    // The stride is wider than what each vertex record holds, so the reader has to step by the
    // stride and not by the record size; a wrong step would put vertex 2's position and normal at
    // the wrong offset.
    b.shapeVertexStride = 32;
    // These five sizes are not used to build anything here; the reader copies them through and the
    // test checks them back unchanged.
    b.shapeBufferSizes = {3, 0, 1, 0, 96};
    ShapeSpec smile;
    smile.name = "Smile";
    smile.frame = 0;
    ShapeMeshSpec moved;
    moved.mesh = 0;
    // Each entry is {vertex number, position, normal}. Vertex 2's position (-1, 0, 0) and normal
    // (0, 1, 0) are the values the test reads back.
    moved.vertices = {{1, {0, 0.5f, 0}, {0, 0, 1}}, {2, {-1, 0, 0}, {0, 1, 0}}};
    smile.meshes = {moved};
    ShapeSpec blink;
    blink.name = "Blink";
    blink.frame = 0;
    ShapeMeshSpec none;
    none.mesh = 0;
    // With no vertex data written, the mesh record keeps its count of 5 but has a zero data
    // offset.
    none.vertexCount = 5;
    none.noVertexData = true;
    blink.meshes = {none};
    b.shapes = {smile, blink};
    return b;
}

TEST(Mv1Shapes, ShapesMeshesVerticesAndTheFramesLink) {
    ReadModel m;
    Read(MakeShapedModel().File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    const ModelBase& b = *m.base;
    ASSERT_EQ(b.shapes.size(), 2u);
    EXPECT_EQ(Utf8(b, b.shapes[0].name), "Smile");
    EXPECT_EQ(Utf8(b, b.shapes[1].name), "Blink");
    EXPECT_EQ(b.shapes[1].frame, 0);
    // Shape meshes are stored in shape order, so Smile's mesh takes index 0 and Blink's single
    // mesh starts at 1.
    EXPECT_EQ(b.shapes[1].firstMesh, 1);
    EXPECT_EQ(b.shapes[1].meshCount, 1);
    EXPECT_EQ(b.frames[0].firstShape, 0);
    EXPECT_EQ(b.frames[0].shapeCount, 2);
    // A frame that owns no shapes gets -1 as its first shape, not 0.
    EXPECT_EQ(b.frames[1].firstShape, -1);
    EXPECT_EQ(b.frames[1].shapeCount, 0);
    EXPECT_EQ(b.shapeBufferSizes, (std::array<int32_t, 5>{3, 0, 1, 0, 96}));

    ASSERT_EQ(b.shapeMeshes.size(), 2u);
    const ModelShapeMesh& moved = b.shapeMeshes[0];
    EXPECT_EQ(moved.mesh, 0);
    EXPECT_EQ(moved.vertexCount, 2);
    ASSERT_EQ(moved.vertices.count, 2);
    // A stride of 32: 28 bytes read of each record, 4 skipped.
    const ShapeVertex& second = b.shapeVertices[size_t(moved.vertices.start + 1)];
    EXPECT_EQ(second.vertex, 2);
    EXPECT_EQ(second.position.x, -1.0f);
    EXPECT_EQ(second.normal.y, 1.0f);
    // Offset 0: the count is kept, no vertices are taken from the area.
    EXPECT_EQ(b.shapeMeshes[1].vertexCount, 5);
    EXPECT_EQ(b.shapeMeshes[1].vertices.count, 0);
    // The shared vertex pool holds only Smile's two records, because Blink's mesh adds nothing to
    // it.
    EXPECT_EQ(b.shapeVertices.size(), 2u);
}

// A shape section that is written but empty and a file with no shape section must read the same
// way: no shapes, no vertices and a zero count on the root.
TEST(Mv1Shapes, AnEmptyShapeSectionAndNone) {
    Mv1Builder empty = MakeTriangleModel();
    empty.writeShapeSection = true;
    for (const Mv1Builder& b : {empty, MakeTriangleModel()}) {
        ReadModel m;
        Read(b.File(), m);
        ASSERT_TRUE(m.ok()) << m.error;
        EXPECT_TRUE(m.base->shapes.empty());
        EXPECT_TRUE(m.base->shapeVertices.empty());
        EXPECT_EQ(m.base->frames[0].shapeCount, 0);
    }
}

// "Loose" keeps the default frame and so follows none. "Upper" follows frame 1 ("Arm"), and the
// joint ties only body 1, leaving body2 unset.
Mv1Builder MakePhysicsModel() {
    Mv1Builder b = MakeTriangleModel();
    FrameSpec arm;
    arm.name = "Arm";
    arm.parent = 0;
    b.frames.push_back(arm);
    b.physicsValue0 = 42;
    RigidBodySpec loose;
    loose.name = "Loose";
    RigidBodySpec upper;
    upper.name = "Upper";
    upper.frame = 1;
    upper.values20 = {1, 2, 3, 4, 5, 6};
    upper.vector44 = {0.5f, 0, 0};
    upper.vector56 = {0, 0, 2};
    upper.values68[6] = 77;
    b.rigidBodies = {loose, upper};
    JointSpec joint;
    joint.name = "Elbow";
    joint.body1 = 1;
    joint.vectors[0] = {1, 2, 3};
    joint.vectors[7] = {8, 9, 10};
    b.joints = {joint};
    return b;
}

TEST(Mv1Physics, RigidBodiesFollowFramesAndJointsTieThem) {
    ReadModel m;
    Read(MakePhysicsModel().File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    const ModelBase& b = *m.base;
    EXPECT_EQ(b.physicsValue0, 42);
    ASSERT_EQ(b.rigidBodies.size(), 2u);
    EXPECT_EQ(b.rigidBodies[0].frame, -1) << "frame offset 0 follows no frame";
    EXPECT_EQ(Utf8(b, b.rigidBodies[1].name), "Upper");
    EXPECT_EQ(b.rigidBodies[1].frame, 1);
    EXPECT_EQ(b.rigidBodies[1].values20, (std::array<uint32_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(b.rigidBodies[1].vector44.x, 0.5f);
    EXPECT_EQ(b.rigidBodies[1].vector56.z, 2.0f);
    EXPECT_EQ(b.rigidBodies[1].values68[6], 77u);
    // The body's frame link is also written back onto the frame, so Arm gets body 1 and the root
    // gets none.
    EXPECT_EQ(b.frames[1].rigidBody, 1);
    EXPECT_EQ(b.frames[0].rigidBody, -1);
    ASSERT_EQ(b.joints.size(), 1u);
    EXPECT_EQ(Utf8(b, b.joints[0].name), "Elbow");
    EXPECT_EQ(b.joints[0].body1, 1);
    // A body2 left unset in the spec reads back as -1.
    EXPECT_EQ(b.joints[0].body2, -1);
    EXPECT_EQ(b.joints[0].vectors[7].z, 10.0f);
}

// Even though the file names a body for Arm, the skipped section leaves every value at its empty
// default, including Arm's link.
TEST(Mv1Physics, PhysicsModeOneLeavesTheSectionUnread) {
    ReadSettings settings;
    settings.options.PhysicsMode = 1;
    ReadModel m;
    Read(MakePhysicsModel().File(), m, settings);
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_TRUE(m.base->rigidBodies.empty());
    EXPECT_TRUE(m.base->joints.empty());
    EXPECT_EQ(m.base->physicsValue0, 0);
    EXPECT_EQ(m.base->frames[1].rigidBody, -1);
}

}  // namespace
