// mv1_shapes.cpp - the two optional sections: shapes (morph targets of a
// frame's meshes) and physics (rigid bodies that follow frames, joints).
#include "mv1_read_context.h"

// Fills b.shapes, b.shapeMeshes and b.shapeVertices by index from the record offsets in
// ctx.chains, so those arrays must already hold at least as many entries as the chains and runs
// need; returns 0, or -1 as soon as a reference or string fails to resolve.
int Mv1ReadShapes(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    ModelBase& b = *ctx.base;
    const uint64_t section = ctx.header.shapeSection;
    // A zero section offset means the file has no shapes, and the model is left untouched.
    if (section == 0) return 0;
    namespace S = MV1FileShapeSection;
    b.shapeBufferSizes = {im.I32(section + S::Buffer24), im.I32(section + S::Buffer32), im.I32(section + S::Buffer48),
                          im.I32(section + S::Buffer64), im.I32(section + S::BufferBytes)};
    for (size_t k = 0; k < ctx.chains.shapes.size(); ++k) {
        namespace R = MV1FileShape;
        const uint64_t r = ctx.chains.shapes[k];
        ModelShape& shape = b.shapes[k];
        if (Mv1ResolveReference(ctx, im.U32(r + R::Frame), MV1FileFrame::Index, "frame", shape.frame) ||
            MV1ReadFileString(ctx, im.U32(r + R::Name), shape.name) ||
            Mv1ResolveReference(ctx, im.U32(r + R::FirstMesh), MV1FileShapeMesh::Index, "shape mesh", shape.firstMesh))
            return -1;
        shape.meshCount = im.Count(r + R::MeshCount);
    }
    // Shape meshes take consecutive runs of the shape-vertex area; the
    // counting pass checked each run against the image and the area.
    const int64_t stride = im.I32(section + S::VertexStride);   // signed: runs may overlap, repeat or run back
    // fill is the next free slot in b.shapeVertices: each mesh's run is copied in chain order,
    // right after the previous one, so a mesh's span starts at the value fill has before its loop.
    size_t fill = 0;
    for (size_t k = 0; k < ctx.chains.shapeMeshes.size(); ++k) {
        namespace R = MV1FileShapeMesh;
        const uint64_t r = ctx.chains.shapeMeshes[k];
        ModelShapeMesh& mesh = b.shapeMeshes[k];
        if (Mv1ResolveReference(ctx, im.U32(r + R::Mesh), MV1FileMesh::Index, "mesh", mesh.mesh) != 0) return -1;
        mesh.vertexCount = im.U32(r + R::VertexCount);
        const uint64_t first = im.U32(r + R::FirstVertex);
        // A mesh with no first-vertex offset keeps its vertexCount but gets no span and uses no
        // slots.
        if (first == 0) continue;
        // Stored vertices fit the header's int32 total (the counting pass).
        mesh.vertices = AreaSpan{int32_t(fill), int32_t(mesh.vertexCount)};
        for (int32_t i = 0; i < mesh.vertices.count; ++i) {
            namespace V = MV1FileShapeVertex;
            // Signed arithmetic lets the stride be negative, e.g. first 1000, stride -40, i 2
            // gives 920.
            const uint64_t v = uint64_t(int64_t(first) + int64_t(i) * stride);
            b.shapeVertices[fill++] = ShapeVertex{im.I32(v + V::Vertex), im.Vector(v + V::Position),
                                                  im.Vector(v + V::Normal)};
        }
    }
    return 0;
}

int Mv1ReadPhysics(Mv1ReadContext& ctx) {
    // When physics is not requested, no physics data is read and the call succeeds.
    if (!ctx.readPhysics) return 0;
    const Mv1Image& im = ctx.image;
    ModelBase& b = *ctx.base;
    b.physicsValue0 = im.I32(uint64_t(ctx.header.physicsSection) + MV1FilePhysicsSection::Value0);
    for (size_t k = 0; k < ctx.chains.rigidBodies.size(); ++k) {
        namespace R = MV1FileRigidBody;
        const uint64_t r = ctx.chains.rigidBodies[k];
        ModelRigidBody& body = b.rigidBodies[k];
        if (MV1ReadFileString(ctx, im.U32(r + R::Name), body.name) ||
            Mv1ResolveReference(ctx, im.U32(r + R::Frame), MV1FileFrame::Index, "frame", body.frame))
            return -1;
        // The frame links back to its body, so its index is checked here.
        if (body.frame != -1) {
            // -1 stands for no frame; any other value is used as an index into b.frames on the
            // next line, so it must be in range.
            if (body.frame < 0 || size_t(body.frame) >= b.frames.size())
                return Mv1Fail(ctx, "rigid body %zu follows a frame that does not exist (%d)", k, body.frame);
            // If two bodies name the same frame, the later body's index is the one the frame
            // keeps.
            b.frames[size_t(body.frame)].rigidBody = int32_t(k);
        }
        // values20 is filled from consecutive 4-byte words starting at Values20, one word per
        // array entry.
        for (size_t i = 0; i < body.values20.size(); ++i) body.values20[i] = im.U32(r + R::Values20 + 4 * i);
        body.vector44 = im.Vector(r + R::Vector44);
        body.vector56 = im.Vector(r + R::Vector56);
        for (size_t i = 0; i < body.values68.size(); ++i) body.values68[i] = im.U32(r + R::Values68 + 4 * i);
    }
    for (size_t k = 0; k < ctx.chains.joints.size(); ++k) {
        namespace R = MV1FileJoint;
        const uint64_t r = ctx.chains.joints[k];
        ModelJoint& joint = b.joints[k];
        if (MV1ReadFileString(ctx, im.U32(r + R::Name), joint.name) ||
            Mv1ResolveReference(ctx, im.U32(r + R::Body1), MV1FileRigidBody::Index, "rigid body", joint.body1) ||
            Mv1ResolveReference(ctx, im.U32(r + R::Body2), MV1FileRigidBody::Index, "rigid body", joint.body2))
            return -1;
        // Each stored vector starts 12 bytes after the previous one.
        for (size_t i = 0; i < joint.vectors.size(); ++i) joint.vectors[i] = im.Vector(r + R::Vectors + 12 * i);
    }
    return 0;
}
