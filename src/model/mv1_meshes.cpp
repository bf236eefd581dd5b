// mv1_meshes.cpp - meshes with their vertex streams, triangle lists, the
// meshes' faces and the face-normal pass.
#include "mv1_read_context.h"

namespace {

// Bytes of an index by its width code: mesh codes 0 none, 1 8-bit, 2 16-bit,
// 3 32-bit; list codes 0 8-bit, 1 16-bit, 2 32-bit, 3 none.
int MeshIndexBytes(uint32_t code) { return code == 0 ? 0 : code == 1 ? 1 : code == 2 ? 2 : 4; }
// List codes are shifted by one from mesh codes, so code 3 means no index. Code 1 gives 2 bytes
// for a list but 1 byte for a mesh.
int ListIndexBytes(uint32_t code) { return code == 0 ? 1 : code == 1 ? 2 : code == 2 ? 4 : 0; }

// Reads the diffuse bytes and then the specular bytes, in that order. Mv1MeshStreamBytes counts
// the pair as 8 bytes.
void ReadColorPair(Mv1Cursor& c, MeshVertex& v) {
    for (uint8_t& b : v.diffuse) b = c.U8();
    for (uint8_t& b : v.specular) b = c.U8();
}

// The stream is laid out as the shared color pair (if any), then every position index, then every
// normal index, then per-vertex color pairs (when not shared), then UV pairs, then toon edge bits.
// Mv1MeshStreamBytes must count the same layout.
int ReadVertexStream(Mv1ReadContext& ctx, int k, uint32_t streamOffset) {
    ModelBase& b = *ctx.base;
    const ModelMesh& mesh = b.meshes[size_t(k)];
    Mv1Cursor c{&ctx.image, streamOffset};
    const int n = mesh.vertexCount;
    MeshVertex* vertices = b.meshVertices.data() + size_t(mesh.firstVertex);
    const bool shared = mesh.flags & MESH_SHARED_COLORS;

    if (shared) {
        MeshVertex pair;
        ReadColorPair(c, pair);
        for (int i = 0; i < n; ++i) {
            vertices[i].diffuse = pair.diffuse;
            vertices[i].specular = pair.specular;
        }
    }
    // The normal code is shifted down by 2, so both widths go through the same 0 to 3 mapping.
    const int positionBytes = MeshIndexBytes(mesh.flags & MESH_POSITION_INDEX_WIDTH);
    const int normalBytes = MeshIndexBytes((mesh.flags & MESH_NORMAL_INDEX_WIDTH) >> 2);
    // A width code of 0 reads nothing and leaves the vertices' index fields as they were.
    if (positionBytes)
        for (int i = 0; i < n; ++i) vertices[i].positionIndex = c.Unsigned(positionBytes);
    if (normalBytes)
        for (int i = 0; i < n; ++i) vertices[i].normalIndex = c.Unsigned(normalBytes);
    if (!shared)
        for (int i = 0; i < n; ++i) ReadColorPair(c, vertices[i]);

    // There are n × uvSetCount pairs, the same run Mv1ReadMeshes reserved at firstUv. For example,
    // 10 vertices with 2 sets give 20 pairs: 80 bytes unpacked or 40 packed.
    const size_t pairs = size_t(n) * size_t(mesh.uvSetCount);
    UvPair* uvs = b.uvs.data() + size_t(mesh.firstUv);
    for (size_t i = 0; i < pairs && !c.failed; ++i) {
        // Elements of a braced initializer are evaluated left to right, so U is read before V. A
        // packed value of 65535 gives 1.0.
        if (mesh.flags & MESH_PACKED_UVS) uvs[i] = UvPair{c.U16() / 65535.0f, c.U16() / 65535.0f};
        else uvs[i] = UvPair{c.F32(), c.F32()};
    }
    if (mesh.flags & MESH_TOON_EDGE_BITS) {
        // Each byte covers 8 vertices, with bit j belonging to vertex i + j; a set bit gives
        // toonEdge 0. For 10 vertices two bytes are read, and bits 2 to 7 of the second byte are
        // ignored, matching (n + 7) / 8.
        for (int i = 0; i < n && !c.failed; i += 8) {
            uint8_t bits = c.U8();
            for (int j = 0; j < 8 && i + j < n; ++j) vertices[i + j].toonEdge = (bits >> j) & 1 ? 0.0f : 1.0f;
        }
    }
    // The cursor's failure is checked once, after all reads; only the UV and edge-bit loops stop
    // early.
    if (c.failed) return Mv1Fail(ctx, "mesh %d's vertex stream runs past the end of the file", k);
    return 0;
}

}  // namespace

// Gives the byte length ReadVertexStream consumes for record r. For example, 100 vertices with
// code-2 position indices, no normal indices, unshared colors and one unpacked UV set take 100 ×
// (2 + 8 + 8) = 1800 bytes.
uint64_t Mv1MeshStreamBytes(const Mv1Image& im, uint64_t r) {
    namespace R = MV1FileMesh;
    const uint64_t n = uint64_t(im.Count(r + R::VertexCount));
    const uint32_t flags = im.U32(r + R::Flags);
    const uint64_t uvPairBytes = (flags & MESH_PACKED_UVS) ? 4 : 8;
    uint64_t perVertex = uint64_t(MeshIndexBytes(flags & MESH_POSITION_INDEX_WIDTH)) +
                         uint64_t(MeshIndexBytes((flags & MESH_NORMAL_INDEX_WIDTH) >> 2)) +
                         (flags & MESH_SHARED_COLORS ? 0 : 8) + im.U8(r + R::UvSetCount) * uvPairBytes;
    return n * perVertex + (flags & MESH_SHARED_COLORS ? 8 : 0) + (flags & MESH_TOON_EDGE_BITS ? (n + 7) / 8 : 0);
}

// Allows 8 bytes per bone plus 47, rounded down to a multiple of 16. For example, 3 bones give 71,
// which becomes 64, and 0 bones give 47, which becomes 32.
int64_t Mv1FreeListVertexUnit(uint16_t maxBonesPerVertex) {
    uint16_t unit = uint16_t(8 * maxBonesPerVertex + 47);   // wraps as the format's 16-bit sum does
    return unit & 0xFFF0;
}

// These are the kit's own per-vertex sizes. A free-skin list grows by one ListVertexBoneWeight per
// bone, and unknown kinds get 0, so they take no buffer space.
int64_t Mv1KitListVertexUnit(uint16_t kind, uint16_t maxBonesPerVertex) {
    switch (kind) {
    case LIST_RIGID: return sizeof(ListVertex);
    case LIST_SKIN_4: return sizeof(ListVertexSkin4);
    case LIST_SKIN_8: return sizeof(ListVertexSkin8);
    case LIST_SKIN_FREE: return int64_t(sizeof(ListVertex)) + int64_t(sizeof(ListVertexBoneWeight)) * maxBonesPerVertex;
    default: return 0;
    }
}

// Meshes take consecutive runs of meshVertices, uvs and faces in chain order, each getting its
// start before its own size is added. For example, meshes of 4 and 6 vertices with 2 UV sets get
// firstVertex 0 and 4, and firstUv 0 and 8.
int Mv1ReadMeshes(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    ModelBase& b = *ctx.base;
    namespace R = MV1FileMesh;
    size_t vertexFill = 0, uvFill = 0, faceFill = 0;
    for (size_t k = 0; k < ctx.chains.meshes.size(); ++k) {
        const uint64_t r = ctx.chains.meshes[k];
        ModelMesh& m = b.meshes[k];
        if (Mv1ResolveReference(ctx, im.U32(r + R::Frame), MV1FileFrame::Index, "frame", m.frame) ||
            Mv1ResolveReference(ctx, im.U32(r + R::Material), MV1FileMaterial::Index, "material", m.material) ||
            Mv1ResolveReference(ctx, im.U32(r + R::FirstList), MV1FileTriangleList::Index, "triangle list",
                                m.firstTriangleList))
            return -1;
        m.change = ChangeEntry{im.U32(r + R::Change), 0, im.U32(r + R::Change + 8), im.U32(r + R::Change + 12)};
        m.hasVertexColors = im.U32(r + R::HasVertexColors);
        m.value40 = im.U32(r + R::Value40);
        m.nonOpaqueVertexColors = im.U8(r + R::NonOpaqueColors);
        m.shapeChanged = im.U8(r + R::ShapeChanged);
        m.triangleListCount = im.Count(r + R::ListCount);
        m.backCulling = im.U8(r + R::BackCulling);
        m.value57 = im.U8(r + R::Value57);
        m.uvSetCount = im.U8(r + R::UvSetCount);
        m.uvValuesPerSet = im.U8(r + R::UvValuesPerSet);
        m.flags = im.U32(r + R::Flags);
        m.vertexCount = im.Count(r + R::VertexCount);
        // The file's face count sets the length of this mesh's face run. Mv1BuildMeshFaces later
        // advances faceCount inside that run.
        m.faceCapacity = im.Count(r + R::FaceCount);
        m.firstVertex = int32_t(vertexFill);
        m.firstUv = int32_t(uvFill);
        m.firstFace = int32_t(faceFill);
        vertexFill += size_t(m.vertexCount);
        uvFill += size_t(m.vertexCount) * size_t(m.uvSetCount);
        faceFill += size_t(m.faceCapacity);
        // The stream is read only after the starts are set, because ReadVertexStream finds its
        // output through firstVertex and firstUv.
        if (ReadVertexStream(ctx, int(k), im.U32(r + R::VertexStream)) != 0) return -1;
    }
    return 0;
}

int Mv1ReadTriangleLists(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    ModelBase& b = *ctx.base;
    namespace R = MV1FileTriangleList;
    size_t numberFill = 0, indexFill = 0, boneFill = 0;
    // There is one buffer offset per list kind, indexed by kind, so each kind's vertex buffer is
    // packed on its own.
    int64_t bufferFill[4] = {};
    for (size_t k = 0; k < ctx.chains.triangleLists.size(); ++k) {
        const uint64_t r = ctx.chains.triangleLists[k];
        ModelTriangleList& l = b.triangleLists[k];
        if (Mv1ResolveReference(ctx, im.U32(r + R::Mesh), MV1FileMesh::Index, "mesh", l.mesh) != 0) return -1;
        l.kind = im.U16(r + R::Kind);
        l.flags = im.U16(r + R::Flags);
        l.vertexCount = im.U16(r + R::VertexCount);
        l.indexCount = im.U16(r + R::IndexCount);
        l.firstVertexNumber = int32_t(numberFill);
        l.firstIndex = int32_t(indexFill);
        numberFill += size_t(l.vertexCount);
        indexFill += size_t(l.indexCount);

        Mv1Cursor c{&ctx.image, im.U32(r + R::Data)};
        if (l.kind == LIST_SKIN_4 || l.kind == LIST_SKIN_8) {
            // The bone count comes first in the list data and is followed by that many 16-bit bone
            // numbers.
            l.bones = AreaSpan{int32_t(boneFill), c.U16()};   // at most 54, as the counting pass checked
            for (int32_t i = 0; i < l.bones.count; ++i) b.listBones[boneFill + size_t(i)] = c.U16();
            boneFill += size_t(l.bones.count);
        } else if (l.kind == LIST_SKIN_FREE) {
            // Only the free kind stores its bones per vertex; for the other kinds,
            // Mv1KitListVertexUnit does not use the field.
            l.maxBonesPerVertex = c.U16();
        }
        // The low two bits choose the vertex-number width: 1 gives 2 bytes and 3 gives none.
        const int numberBytes = ListIndexBytes(l.flags & 3);
        if (numberBytes)
            for (int32_t i = 0; i < l.vertexCount; ++i)
                b.vertexNumbers[size_t(l.firstVertexNumber + i)] = c.Unsigned(numberBytes);
        // Indices are 8 or 16 bits (codes 0 and 1); codes 2 and 3 store none.
        const int indexBytes = ((l.flags >> 2) & 3) < 2 ? ListIndexBytes((l.flags >> 2) & 3) : 0;
        if (indexBytes)
            for (int32_t i = 0; i < l.indexCount; ++i)
                b.indices[size_t(l.firstIndex + i)] = uint16_t(c.Unsigned(indexBytes));
        // All of the list's reads are checked here at once, before its buffer space is assigned.
        if (c.failed) return Mv1Fail(ctx, "triangle list %zu's data runs past the end of the file", k);

        // The list's vertex buffer, filled from its mesh after reading.
        if (l.kind <= LIST_SKIN_FREE) {
            l.vertexUnit = int32_t(Mv1KitListVertexUnit(l.kind, uint16_t(l.maxBonesPerVertex)));
            // For example, two rigid lists of 10 and 20 vertices with unit U start at 0 and 10U,
            // leaving the rigid offset at 30U.
            l.bufferStart = bufferFill[l.kind];
            bufferFill[l.kind] += int64_t(l.vertexUnit) * l.vertexCount;
        }
    }
    return 0;
}

int Mv1BuildMeshFaces(Mv1ReadContext& ctx) {
    ModelBase& b = *ctx.base;
    for (size_t k = 0; k < b.triangleLists.size(); ++k) {
        const ModelTriangleList& l = b.triangleLists[k];
        ModelMesh& mesh = b.meshes[size_t(l.mesh)];
        const uint32_t* numbers = b.vertexNumbers.data() + size_t(l.firstVertexNumber);
        const uint16_t* indices = b.indices.data() + size_t(l.firstIndex);
        // Only whole triangles count: an indexCount of 7 gives 2, and the loop stops before index
        // 6.
        mesh.triangleCount += l.indexCount / 3;
        for (int32_t t = 0; t + 2 < l.indexCount; t += 3) {
            // Faces are appended at the mesh's running faceCount after firstFace. The count is not
            // reset here, so this pass must run once.
            MeshFace& face = b.faces[size_t(mesh.firstFace + mesh.faceCount++)];
            face.listKind = l.kind;
            // Kept as 16 bits, as the format keeps it, and read by nothing: a
            // list outside its mesh's run, or a run that starts anywhere,
            // just wraps.
            face.listPosition = uint16_t(uint32_t(k) - uint32_t(mesh.firstTriangleList));
            // Each index picks an entry in the list's vertex-number run. The number found there is
            // a mesh vertex, relative to mesh.firstVertex.
            face.vertices = {numbers[indices[t]], numbers[indices[t + 1]], numbers[indices[t + 2]]};
        }
    }
    return 0;
}

// Normals for files that have none (or when the kit is asked to remake
// them): each face's unit normal is added to its three vertices' normals,
// which are then made unit length; degenerate faces add (-1, -1, -1), and
// a normal no face touches ends as (-1, -1, -1).
int Mv1BuildFaceNormals(Mv1ReadContext& ctx) {
    if (!Mv1FaceNormalPassRuns(ctx)) return 0;
    ModelBase& b = *ctx.base;
    for (ModelFrame& frame : b.frames) {
        // Frames whose normalPassValue is 0 keep the normals they read.
        if (frame.normalPassValue == 0) continue;
        // A negative firstMesh ends the loop at once, so such a frame adds nothing before its
        // normals are normalized.
        for (int32_t m = frame.firstMesh; m >= 0 && m < frame.firstMesh + frame.meshCount; ++m) {
            const ModelMesh& mesh = b.meshes[size_t(m)];
            for (int32_t f = 0; f < mesh.faceCount; ++f) {
                const MeshFace& face = b.faces[size_t(mesh.firstFace + f)];
                const MeshVertex* v[3];
                KitVector p[3];
                for (int i = 0; i < 3; ++i) {
                    // Face vertices are relative to the mesh's first vertex, while positionIndex
                    // and normalIndex are relative to the frame's first position and first normal.
                    v[i] = b.meshVertices.data() + size_t(mesh.firstVertex) + face.vertices[size_t(i)];
                    p[i] = b.positions[size_t(frame.firstPosition) + v[i]->positionIndex];
                }
                // The face normal is e1 × e2, so the winding order sets its direction. For p0
                // (0,0,0), p1 (1,0,0) and p2 (0,1,0) it is (0,0,1).
                KitVector e1{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
                KitVector e2{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
                KitVector n = NormalizeVector(
                    {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x});
                for (int i = 0; i < 3; ++i) {
                    // Face normals are added onto whatever value the normal held before this pass.
                    KitVector& sum = b.normals[size_t(frame.firstNormal) + v[i]->normalIndex].normal;
                    sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
                }
            }
        }
        // Every normal in the frame's run is normalized, including ones no face touched.
        for (int32_t i = 0; i < frame.normalCount; ++i) {
            KitVector& normal = b.normals[size_t(frame.firstNormal + i)].normal;
            normal = NormalizeVector(normal);
        }
        frame.flags |= FRAME_HAS_TANGENTS;
    }
    // Tangents are built for every mesh, including meshes of frames the pass skipped.
    for (size_t m = 0; m < b.meshes.size(); ++m) BuildMeshTangents(b, int(m));
    return 0;
}
