// mv1_validate.cpp - the one pass that checks every index, span and parent
// link of a freshly read model base before anything is built from it.
//
// The read passes keep whatever index a reference names; only after this
// pass may code follow them. A base that passes satisfies what model_base.h
// promises its readers.
#include "mv1_read_context.h"

namespace {

bool InRange(int64_t index, size_t count) { return index >= 0 && uint64_t(index) < count; }
bool NoneOrInRange(int64_t index, size_t count) { return index == -1 || InRange(index, count); }
bool SpanInside(int64_t start, int64_t count, size_t size) {
    return start >= 0 && count >= 0 && uint64_t(start) <= size && uint64_t(count) <= size - uint64_t(start);
}

bool VerticesFitFrame(const ModelBase& b, const ModelMesh& mesh, const ModelFrame& f) {
    for (int32_t i = 0; i < mesh.vertexCount; ++i) {
        const MeshVertex& v = b.meshVertices[size_t(mesh.firstVertex + i)];
        if (v.positionIndex >= uint32_t(f.positionCount) || v.normalIndex >= uint32_t(f.normalCount)) return false;
    }
    return true;
}

// A run [first, +count) of a list; an empty run's first is never followed.
bool RunInside(int32_t first, int32_t count, size_t size) { return count == 0 || SpanInside(first, count, size); }

// References that nothing follows are kept as the file names them, in range
// or not: the top-level frames, child and sibling links, the skin-bone
// record (+160) and the light of a frame, a skin bone's frame and the
// entries of the skin-bone user array.
int ValidateFrames(Mv1ReadContext& ctx) {
    const ModelBase& b = *ctx.base;
    const size_t n = b.frames.size();
    for (size_t k = 0; k < n; ++k) {
        const ModelFrame& f = b.frames[k];
        // Parents come before their children: the rest matrices are built in
        // list order, and no chain of parents can loop.
        if (f.parent != -1 && !InRange(f.parent, k))
            return Mv1Fail(ctx, "frame %zu's parent (%d) does not come before it", k, f.parent);
        if (!RunInside(f.firstMesh, f.meshCount, b.meshes.size()))
            return Mv1Fail(ctx, "frame %zu's meshes lie outside the mesh list", k);
        // The face-normal pass reads and writes this frame's positions and
        // normals through the vertex indices of every mesh in its range; a
        // mesh of its own is checked with the meshes, one of another frame here.
        if (Mv1FaceNormalPassRuns(ctx) && f.normalPassValue != 0)
            for (int32_t m = f.firstMesh; m < f.firstMesh + f.meshCount; ++m)
                if (b.meshes[size_t(m)].frame != int32_t(k) && !VerticesFitFrame(b, b.meshes[size_t(m)], f))
                    return Mv1Fail(ctx, "frame %zu's mesh %d names a position or normal the frame does not have", k, m);
        // Weight and list bone numbers past the frame's used skin bones, and
        // used entries that name no skin bone, are kept: the drawing skips
        // them.
        if (!SpanInside(f.usedSkinBones.start, f.usedSkinBones.count, b.frameSkinBones.size()))
            return Mv1Fail(ctx, "frame %zu's used skin bones lie outside the frame skin-bone array", k);
    }
    return 0;
}

int ValidateSkinBones(Mv1ReadContext& ctx) {
    const ModelBase& b = *ctx.base;
    if (!ctx.skinBoneUsersGiven) return 0;   // worked out after this pass, each write bounded
    for (size_t k = 0; k < b.skinBones.size(); ++k)
        if (!RunInside(b.skinBones[k].users.start, b.skinBones[k].users.count, b.skinBoneUsers.size()))
            return Mv1Fail(ctx, "skin bone %zu's users lie outside the skin-bone user array", k);
    return 0;
}

int ValidateMeshes(Mv1ReadContext& ctx) {
    const ModelBase& b = *ctx.base;
    for (size_t k = 0; k < b.meshes.size(); ++k) {
        const ModelMesh& m = b.meshes[k];
        if (!NoneOrInRange(m.frame, b.frames.size()) || !NoneOrInRange(m.material, b.materials.size()))
            return Mv1Fail(ctx, "mesh %zu names a frame or material that does not exist", k);
        if (!RunInside(m.firstTriangleList, m.triangleListCount, b.triangleLists.size()))
            return Mv1Fail(ctx, "mesh %zu's triangle lists lie outside the list of lists", k);
        if (m.vertexCount == 0) continue;
        if (m.frame < 0) return Mv1Fail(ctx, "mesh %zu has vertices but no frame", k);
        const ModelFrame& f = b.frames[size_t(m.frame)];
        for (int32_t i = 0; i < m.vertexCount; ++i) {
            const MeshVertex& v = b.meshVertices[size_t(m.firstVertex + i)];
            if (v.positionIndex >= uint32_t(f.positionCount))
                return Mv1Fail(ctx, "mesh %zu's vertex %d names position %u of %d", k, i, v.positionIndex, f.positionCount);
            if (v.normalIndex >= uint32_t(f.normalCount))
                return Mv1Fail(ctx, "mesh %zu's vertex %d names normal %u of %d", k, i, v.normalIndex, f.normalCount);
        }
    }
    return 0;
}

int ValidateTriangleLists(Mv1ReadContext& ctx) {
    const ModelBase& b = *ctx.base;
    std::vector<int64_t> triangles(b.meshes.size(), 0);
    for (size_t k = 0; k < b.triangleLists.size(); ++k) {
        const ModelTriangleList& l = b.triangleLists[k];
        if (!InRange(l.mesh, b.meshes.size())) return Mv1Fail(ctx, "triangle list %zu names no mesh (%d)", k, l.mesh);
        const ModelMesh& mesh = b.meshes[size_t(l.mesh)];
        if (l.indexCount % 3 != 0)
            return Mv1Fail(ctx, "triangle list %zu's index count %d is not a multiple of 3", k, l.indexCount);
        for (int32_t i = 0; i < l.indexCount; ++i)
            if (b.indices[size_t(l.firstIndex + i)] >= l.vertexCount)
                return Mv1Fail(ctx, "triangle list %zu's index %d is not below its vertex count %d", k, i, l.vertexCount);
        for (int32_t i = 0; i < l.vertexCount; ++i)
            if (b.vertexNumbers[size_t(l.firstVertexNumber + i)] >= uint32_t(mesh.vertexCount))
                return Mv1Fail(ctx, "triangle list %zu's vertex number %d is not below its mesh's vertex count %d", k, i,
                               mesh.vertexCount);
        triangles[size_t(l.mesh)] += l.indexCount / 3;
    }
    for (size_t m = 0; m < b.meshes.size(); ++m)
        if (triangles[m] > b.meshes[m].faceCapacity)
            return Mv1Fail(ctx, "mesh %zu's lists hold %lld triangles, more than its %d faces", m,
                           static_cast<long long>(triangles[m]), b.meshes[m].faceCapacity);
    return 0;
}

int ValidateShapes(Mv1ReadContext& ctx) {
    const ModelBase& b = *ctx.base;
    for (size_t k = 0; k < b.frames.size(); ++k) {
        const ModelFrame& f = b.frames[k];
        if (!RunInside(f.firstShape, f.shapeCount, b.shapes.size()))
            return Mv1Fail(ctx, "frame %zu's shapes lie outside the shape list", k);
    }
    for (size_t k = 0; k < b.shapes.size(); ++k) {
        const ModelShape& shape = b.shapes[k];
        if (!NoneOrInRange(shape.frame, b.frames.size())) return Mv1Fail(ctx, "shape %zu names no frame", k);
        if (!RunInside(shape.firstMesh, shape.meshCount, b.shapeMeshes.size()))
            return Mv1Fail(ctx, "shape %zu's meshes lie outside the shape-mesh list", k);
    }
    for (size_t k = 0; k < b.shapeMeshes.size(); ++k) {
        const ModelShapeMesh& m = b.shapeMeshes[k];
        if (!NoneOrInRange(m.mesh, b.meshes.size())) return Mv1Fail(ctx, "shape mesh %zu names no mesh", k);
        if (m.vertices.count == 0) continue;
        const int32_t vertices = m.mesh >= 0 ? b.meshes[size_t(m.mesh)].vertexCount : 0;
        for (int32_t i = 0; i < m.vertices.count; ++i) {
            const int32_t v = b.shapeVertices[size_t(m.vertices.start + i)].vertex;
            if (v < 0 || v >= vertices)
                return Mv1Fail(ctx, "shape mesh %zu's vertex %d moves mesh vertex %d of %d", k, i, v, vertices);
        }
    }
    for (size_t k = 0; k < b.joints.size(); ++k)
        if (!NoneOrInRange(b.joints[k].body1, b.rigidBodies.size()) ||
            !NoneOrInRange(b.joints[k].body2, b.rigidBodies.size()))
            return Mv1Fail(ctx, "joint %zu names a rigid body that does not exist", k);
    return 0;
}

int ValidateAnimations(Mv1ReadContext& ctx) {
    const ModelBase& b = *ctx.base;
    for (size_t n = 0; n < b.anims.size(); ++n) {
        const ModelAnim& a = b.anims[n];
        // The set-by-frame table is filled through the set and the frame.
        if (!InRange(a.set, b.animSets.size())) return Mv1Fail(ctx, "animation %zu names no animation set", n);
        if (!InRange(a.frame, b.frames.size()))
            return Mv1Fail(ctx, "animation %zu animates frame %d of %zu", n, a.frame, b.frames.size());
        if (!RunInside(a.firstKeySet, a.keySetCount, b.keySets.size()))
            return Mv1Fail(ctx, "animation %zu's key sets lie outside the key-set list", n);
    }
    // A set plays the animations of its run, whichever set each of them
    // names (each fills the table under its own set).
    for (size_t k = 0; k < b.animSets.size(); ++k) {
        const ModelAnimSet& set = b.animSets[k];
        if (!RunInside(set.firstAnim, set.animCount, b.anims.size()))
            return Mv1Fail(ctx, "animation set %zu's animations lie outside the animation list", k);
    }
    return 0;
}

}  // namespace

int Mv1ValidateModel(Mv1ReadContext& ctx) {
    if (ValidateFrames(ctx) || ValidateSkinBones(ctx) || ValidateMeshes(ctx) ||
        ValidateTriangleLists(ctx) || ValidateShapes(ctx) || ValidateAnimations(ctx)) {
        ctx.error = "validation: " + ctx.error;
        return -1;
    }
    return 0;
}
