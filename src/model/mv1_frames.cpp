// mv1_frames.cpp - frames with their vertex data (positions, skin weights,
// normals), and skin bones with the frames that use them.
#include "mv1_read_context.h"

#include <algorithm>

namespace {

// A change entry's table offset as a byte position in the base's copy of the
// table, rounded down to a whole word; its words must lie inside the table.
int ReadChangeEntry(Mv1ReadContext& ctx, uint64_t at, uint32_t tableOffset, size_t tableSize, const char* table,
                    int frame, ChangeEntry& out) {
    const Mv1Image& im = ctx.image;
    out.wordIndex = im.U32(at);
    uint32_t offset = im.U32(at + 4);
    out.firstBitMask = im.U32(at + 8);
    out.wordCount = im.U32(at + 12);
    out.tablePosition = 0;
    if (out.wordCount == 0) return 0;
    uint64_t position = offset >= tableOffset ? (uint64_t(offset) - tableOffset) & ~uint64_t(3) : ~uint64_t(0);
    if (position > tableSize || uint64_t(out.wordCount) > (tableSize - position) / 4)
        return Mv1Fail(ctx, "frame %d's change entry lies outside the %s change table", frame, table);
    out.tablePosition = uint32_t(position);
    return 0;
}

// Positions, skin weights and normals of one frame, decoded into its areas.
int ReadVertexData(Mv1ReadContext& ctx, int k, uint32_t dataOffset) {
    ModelBase& b = *ctx.base;
    ModelFrame& f = b.frames[size_t(k)];
    Mv1Cursor c{&ctx.image, dataOffset};
    const uint16_t flags = f.vertexFlags;

    KitVector* positions = b.positions.data() + size_t(f.firstPosition);
    if (flags & FRAME_VERTEX_PACKED_POSITIONS) {
        float range[6];   // min x, width x, min y, width y, min z, width z
        for (float& r : range) r = c.F32();
        for (int i = 0; i < f.positionCount; ++i) {
            float v[3];
            for (int a = 0; a < 3; ++a) v[a] = float(c.U16()) * range[2 * a + 1] / 60000.0f + range[2 * a];
            positions[i] = {v[0], v[1], v[2]};
        }
    } else if (c.Take(12 * uint64_t(f.positionCount))) {
        // Little-endian float triples, as KitVector holds them.
        static_assert(sizeof(KitVector) == 12, "positions are copied as they stand");
        std::memcpy(positions, ctx.image.data + c.at - 12 * uint64_t(f.positionCount), 12 * size_t(f.positionCount));
    }

    const int m = f.maxBonesPerVertex;
    if (!(flags & FRAME_VERTEX_NO_WEIGHTS) && m != 0) {
        const bool wideBones = flags & FRAME_VERTEX_WIDE_BONES;
        const bool wideWeights = flags & FRAME_VERTEX_WIDE_WEIGHTS;
        for (int i = 0; i < f.positionCount && !c.failed; ++i) {
            BoneWeight* pairs = b.weights.data() + size_t(f.firstWeight) + size_t(i) * size_t(m);
            int read = 0;
            float sum = 0.0f;
            while (read < m) {
                uint32_t bone = wideBones ? c.U16() : c.U8();
                if (bone == (wideBones ? 0xFFFFu : 0xFFu)) {
                    pairs[read].bone = -1;
                    break;
                }
                float weight = wideWeights ? float(c.U16()) / 65535.0f : float(c.U8()) / 255.0f;
                pairs[read] = BoneWeight{int32_t(bone), weight};
                sum += weight;
                ++read;
            }
            // Stored weights are rounded; the last one takes up what they miss.
            if (sum < 1.0f && read >= 2) pairs[read - 1].weight += 1.0f - sum;
        }
    }

    const int kind = flags & FRAME_VERTEX_NORMAL_KIND;
    if (kind == 0) {
        ctx.lacksNormals = true;
    } else {
        const int values = (flags & FRAME_VERTEX_TANGENTS) ? 9 : 3;
        for (int i = 0; i < f.normalCount; ++i) {
            float v[9] = {};
            for (int j = 0; j < values; ++j) {
                v[j] = kind == 1   ? float(int8_t(c.U8())) / 127.0f
                       : kind == 2 ? float(int16_t(c.U16())) / 32767.0f
                                   : c.F32();
            }
            b.normals[size_t(f.firstNormal) + size_t(i)] =
                FrameNormal{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}};
        }
        if (flags & FRAME_VERTEX_TANGENTS) f.flags |= FRAME_HAS_TANGENTS;
    }
    if (c.failed) return Mv1Fail(ctx, "frame %d's vertex data runs past the end of the file", k);
    return 0;
}

}  // namespace

// Positions and normals have a fixed size; each weighted position takes at
// least its first bone number (or the terminator).
uint64_t Mv1FrameDataLeastBytes(const Mv1Image& im, uint64_t r) {
    namespace R = MV1FileFrame;
    const uint64_t positions = uint64_t(im.Count(r + R::PositionCount));
    const uint64_t normals = uint64_t(im.Count(r + R::NormalCount));
    const uint16_t flags = im.U16(r + R::VertexFlags);
    const uint64_t m = im.U16(r + R::MaxBonesPerVertex);
    uint64_t bytes = (flags & FRAME_VERTEX_PACKED_POSITIONS) ? 24 + 6 * positions : 12 * positions;
    if (!(flags & FRAME_VERTEX_NO_WEIGHTS) && m != 0) bytes += positions * ((flags & FRAME_VERTEX_WIDE_BONES) ? 2 : 1);
    static const uint64_t kNormalValueBytes[4] = {0, 1, 2, 4};
    bytes += normals * ((flags & FRAME_VERTEX_TANGENTS) ? 9 : 3) * kNormalValueBytes[flags & FRAME_VERTEX_NORMAL_KIND];
    return bytes;
}

int Mv1ReadFrames(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    const MV1FileHeader& h = ctx.header;
    ModelBase& b = *ctx.base;
    namespace R = MV1FileFrame;
    if (Mv1ResolveReference(ctx, h.firstTopLevelFrame, R::Index, "frame", b.firstTopLevelFrame) ||
        Mv1ResolveReference(ctx, h.lastTopLevelFrame, R::Index, "frame", b.lastTopLevelFrame))
        return -1;

    size_t positionFill = 0, weightFill = 0, normalFill = 0;
    for (size_t k = 0; k < ctx.chains.frames.size(); ++k) {
        const uint64_t r = ctx.chains.frames[k];
        ModelFrame& f = b.frames[k];
        if (MV1ReadFileString(ctx, im.U32(r + R::Name), f.name) ||
            ReadChangeEntry(ctx, r + R::DrawMaterialChange, h.drawMaterialChangeOffset,
                            b.drawMaterialChangeTable.size(), "draw-material", int(k), f.drawMaterialChange) ||
            ReadChangeEntry(ctx, r + R::MatrixChange, h.matrixChangeOffset, b.matrixChangeTable.size(), "matrix",
                            int(k), f.matrixChange))
            return -1;
        f.changeBits48 = im.I32(r + R::ChangeBits48);
        f.changeBits52 = im.I32(r + R::ChangeBits52);
        if (Mv1ResolveReference(ctx, im.U32(r + R::Parent), R::Index, "frame", f.parent) ||
            Mv1ResolveReference(ctx, im.U32(r + R::FirstChild), R::Index, "frame", f.firstChild) ||
            Mv1ResolveReference(ctx, im.U32(r + R::LastChild), R::Index, "frame", f.lastChild) ||
            Mv1ResolveReference(ctx, im.U32(r + R::PrevSibling), R::Index, "frame", f.prevSibling) ||
            Mv1ResolveReference(ctx, im.U32(r + R::NextSibling), R::Index, "frame", f.nextSibling))
            return -1;

        f.translation = im.Vector(r + R::Translation);
        f.scale = ctx.request->options.IgnoreScaling ? KitVector{1, 1, 1} : im.Vector(r + R::Scale);
        f.rotation = im.Vector(r + R::Rotation);
        f.rotationOrder = im.I32(r + R::RotationOrder);
        for (int i = 0; i < 4; ++i) f.restQuaternion[size_t(i)] = im.F32(r + R::Quaternion + 4 * i);
        f.flags = im.U32(r + R::Flags);
        if (f.flags & (FRAME_HAS_PRE_ROTATION | FRAME_HAS_POST_ROTATION)) {
            uint64_t end = (f.flags & FRAME_HAS_POST_ROTATION) ? R::PostRotation + 12 : R::PreRotation + 12;
            if (!im.Has(r, end)) return Mv1Fail(ctx, "frame %zu's rotations lie outside the file", k);
            if (f.flags & FRAME_HAS_PRE_ROTATION) f.preRotation = im.Vector(r + R::PreRotation);
            if (f.flags & FRAME_HAS_POST_ROTATION) f.postRotation = im.Vector(r + R::PostRotation);
        }

        f.value136 = im.U32(r + R::Value136);
        f.triangleCount = im.I32(r + R::TriangleCount);
        f.listVertexCount = im.I32(r + R::ListVertexCount);
        f.meshCount = im.Count(r + R::MeshCount);
        f.skinBoneRecordCount = im.I32(r + R::SkinBoneRecordCount);
        if (Mv1ResolveReference(ctx, im.U32(r + R::FirstMesh), MV1FileMesh::Index, "mesh", f.firstMesh) ||
            Mv1ResolveReference(ctx, im.U32(r + R::SkinBoneRecord), MV1FileSkinBone::Index, "skin bone",
                                f.skinBoneRecord) ||
            Mv1ResolveReference(ctx, im.U32(r + R::Light), MV1FileLight::Index, "light", f.light))
            return -1;

        // The used skin bones: a slice of the frame skin-bone array.
        f.usedSkinBones.count = im.Count(r + R::UsedSkinBoneCount);
        uint32_t slice = im.U32(r + R::UsedSkinBones);
        if (f.usedSkinBones.count != 0) {
            if (slice < h.frameSkinBoneOffset || (uint64_t(slice) - h.frameSkinBoneOffset) / 4 > uint64_t(INT32_MAX))
                return Mv1Fail(ctx, "frame %zu's used skin bones lie outside the frame skin-bone array", k);
            f.usedSkinBones.start = int32_t((uint64_t(slice) - h.frameSkinBoneOffset) / 4);
        }

        // The shape link: the frame's shape count and first shape.
        if (const uint32_t link = im.U32(r + R::ShapeLink)) {
            namespace K = MV1FileFrameShapeLink;
            if (!im.Has(link, K::Size)) return Mv1Fail(ctx, "frame %zu's shape link lies outside the file", k);
            f.shapeCount = im.Count(uint64_t(link) + K::Count);
            if (Mv1ResolveReference(ctx, im.U32(uint64_t(link) + K::FirstShape), MV1FileShape::Index, "shape",
                                    f.firstShape))
                return -1;
        }

        f.vertexFlags = im.U16(r + R::VertexFlags);
        f.maxBonesPerVertex = im.U16(r + R::MaxBonesPerVertex);
        f.smoothingAngle = im.F32(r + R::SmoothingAngle);
        f.normalPassValue = im.U32(r + R::NormalPassValue);
        f.positionCount = im.Count(r + R::PositionCount);
        // A frame without positions holds no vertex data, normals included.
        f.normalCount = f.positionCount != 0 ? im.Count(r + R::NormalCount) : 0;
        f.firstPosition = int32_t(positionFill);
        f.firstWeight = int32_t(weightFill);
        f.firstNormal = int32_t(normalFill);
        if (f.positionCount == 0) continue;
        positionFill += size_t(f.positionCount);
        weightFill += size_t(f.positionCount) * size_t(f.maxBonesPerVertex);
        normalFill += size_t(f.normalCount);
        if (ReadVertexData(ctx, int(k), im.U32(r + R::VertexData)) != 0) return -1;
    }
    return 0;
}

int Mv1ReadSkinBones(Mv1ReadContext& ctx) {
    const Mv1Image& im = ctx.image;
    const MV1FileHeader& h = ctx.header;
    ModelBase& b = *ctx.base;
    namespace R = MV1FileSkinBone;
    for (size_t k = 0; k < ctx.chains.skinBones.size(); ++k) {
        const uint64_t r = ctx.chains.skinBones[k];
        ModelSkinBone& bone = b.skinBones[k];
        bone.frame = im.I32(r + R::Frame);
        for (int i = 0; i < 12; ++i) bone.offsetMatrix[size_t(i)] = im.F32(r + R::OffsetMatrix + 4 * i);
        bone.offsetIsIdentity = im.I32(r + R::Identity);
        bone.userCount = im.Count(r + R::UserCount);
        // Only a bone that gives its slice lists users from the file; a bone
        // without one, among bones that give theirs, lists none.
        uint32_t slice = im.U32(r + R::Users);
        if (slice == 0) continue;
        ctx.skinBoneUsersGiven = true;
        if (bone.userCount == 0) continue;   // an empty run's start is never followed
        if (slice < h.skinBoneUserOffset || (uint64_t(slice) - h.skinBoneUserOffset) / 8 > uint64_t(INT32_MAX))
            return Mv1Fail(ctx, "skin bone %zu's users lie outside the skin-bone user array", k);
        bone.users = AreaSpan{int32_t((uint64_t(slice) - h.skinBoneUserOffset) / 8), bone.userCount};
    }
    return 0;
}

// When no skin bone names its users, each bone gets the next run of the user
// array as long as its user count, and the runs are filled from the frames:
// every frame that lists a bone among its used skin bones is a user. A bone
// with more users than it counted runs on into the next bone's run, as the
// format fills them; only the writes are bounded by the array's end, so a
// bone that gets no users may start past it.
int Mv1WorkOutSkinBoneUsers(Mv1ReadContext& ctx) {
    ModelBase& b = *ctx.base;
    if (ctx.skinBoneUsersGiven) return 0;
    uint64_t next = 0;
    for (ModelSkinBone& bone : b.skinBones) {
        // Counts past the int range start no run that a write could reach.
        bone.users = AreaSpan{int32_t(std::min(next, uint64_t(INT32_MAX))), 0};
        next += uint64_t(bone.userCount);
        bone.userCount = 0;
    }
    for (size_t frame = 0; frame < b.frames.size(); ++frame) {
        const AreaSpan used = b.frames[frame].usedSkinBones;
        for (int32_t i = 0; i < used.count; ++i) {
            const int32_t number = b.frameSkinBones[size_t(used.start + i)];
            if (number < 0 || size_t(number) >= b.skinBones.size())
                return Mv1Fail(ctx, "frame %zu's used skin bone %d names no skin bone", frame, i);
            ModelSkinBone& bone = b.skinBones[size_t(number)];
            if (uint64_t(bone.users.start) + uint64_t(bone.users.count) >= b.skinBoneUsers.size())
                return Mv1Fail(ctx, "skin bone %d's users run past the skin-bone user array", number);
            b.skinBoneUsers[size_t(bone.users.start + bone.users.count)] = SkinBoneUser{int32_t(frame), i};
            bone.userCount = ++bone.users.count;
        }
    }
    return 0;
}
