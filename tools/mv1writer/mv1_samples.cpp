// mv1_samples.cpp - a skinned humanoid and its animations, built record by
// record with the writer.
#include "mv1_samples.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// One row of the skeleton table: parent is a row number in kSkeleton that always comes before the
// row itself, and offset is a pure translation that RestPosition adds up along the parent chain.
struct Bone {
    const char* name;
    int parent;          // bone number, -1 for the hips
    Vec3f offset;        // from the parent
};

// A humanoid skeleton in the exporters' naming; parents come first.
const Bone kSkeleton[] = {
    {"mixamorig:Hips", -1, {0, 100, 0}},          {"mixamorig:Spine", 0, {0, 10, 0}},
    {"mixamorig:Spine1", 1, {0, 12, 0}},          {"mixamorig:Spine2", 2, {0, 14, 0}},
    {"mixamorig:Neck", 3, {0, 16, 0}},            {"mixamorig:Head", 4, {0, 9, 2}},
    {"mixamorig:LeftShoulder", 3, {6, 12, 0}},    {"mixamorig:LeftArm", 6, {12, 0, 0}},
    {"mixamorig:LeftForeArm", 7, {26, 0, 0}},     {"mixamorig:LeftHand", 8, {24, 0, 0}},
    {"mixamorig:RightShoulder", 3, {-6, 12, 0}},  {"mixamorig:RightArm", 10, {-12, 0, 0}},
    {"mixamorig:RightForeArm", 11, {-26, 0, 0}},  {"mixamorig:RightHand", 12, {-24, 0, 0}},
    {"mixamorig:LeftUpLeg", 0, {9, -6, 0}},       {"mixamorig:LeftLeg", 14, {0, -42, 0}},
    {"mixamorig:LeftFoot", 15, {0, -40, 0}},      {"mixamorig:LeftToeBase", 16, {0, -6, 12}},
    {"mixamorig:RightUpLeg", 0, {-9, -6, 0}},     {"mixamorig:RightLeg", 18, {0, -42, 0}},
    {"mixamorig:RightFoot", 19, {0, -40, 0}},     {"mixamorig:RightToeBase", 20, {0, -6, 12}},
    {"mixamorig:HeadTop_End", 5, {0, 20, 0}},     {"mixamorig:LeftHandIndex1", 9, {8, 0, 2}},
};
// 24 named rows, so the default of 24 bones uses exactly the named skeleton, and every bone number
// from 24 upward goes through BoneOf's synthetic branch.
constexpr int kSkeletonBones = int(std::size(kSkeleton));

// Bones past the named skeleton hang off the hips.
Bone BoneOf(int k) {
    // Only rows below kSkeletonBones come from the table; callers clamp the bone count to 54, so k
    // never goes past 53.
    if (k < kSkeletonBones) return kSkeleton[k];
    // Extra bones have parent 0 (the hips) and an x offset of k % 5 - 2, spread from -2 to 2; for
    // example k = 27 gives x = 0 and k = 25 gives x = -2. The name is null, so callers take names
    // from BoneName instead.
    return Bone{nullptr, 0, {float(k % 5) - 2.0f, 5.0f, 0}};
}

// Extra bones get their number appended, for example "mixamorig:Extra30", which keeps frame names
// distinct; SampleBoneName cannot do this because it returns a const char* with no storage for a
// built string.
std::string BoneName(int k) { return k < kSkeletonBones ? kSkeleton[k].name : "mixamorig:Extra" + std::to_string(k); }

// The skeleton's frames: "Root" (frame 0) and bone k as frame k + 1.
void AddSkeleton(Mv1Builder& b, int bones) {
    // The root frame is pushed first so that table bone k lands at frame k + 1, which is the frame
    // number every later record in this file relies on.
    FrameSpec root;
    root.name = "Root";
    b.frames.push_back(root);
    for (int k = 0; k < bones; ++k) {
        const Bone bone = BoneOf(k);
        FrameSpec f;
        f.name = BoneName(k);
        // Shifting by one turns the hips' -1 into 0, the Root frame, and table parent p into frame
        // p + 1; because parents come first, each frame's parent frame is already in the list.
        f.parent = bone.parent + 1;
        f.translation = bone.offset;
        b.frames.push_back(f);
    }
}

// Adds the offsets of bone k and all its ancestors until the parent is -1, giving the bone's rest
// position in model space; for example Spine1 (k = 2) gives 12 + 10 + 100 = y 122.
Vec3f RestPosition(int k) {
    Vec3f p;
    for (int j = k; j >= 0; j = BoneOf(j).parent) {
        const Vec3f o = BoneOf(j).offset;
        p = {p.x + o.x, p.y + o.y, p.z + o.z};
    }
    return p;
}

// A small deterministic random sequence.
struct Random {
    // Linear congruential generator over uint32_t, so the multiply-add wraps modulo 2^32 and the
    // same seed always yields the same sequence.
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value in [0, 1) that a float represents exactly.
        return float(state >> 8) / float(1u << 24);
    }
};

}  // namespace

const char* SampleBoneName(int k) { return k < kSkeletonBones ? kSkeleton[k].name : "mixamorig:Extra"; }

Mv1Builder MakeSampleHumanoid(const SampleHumanoidSpec& spec) {
    Mv1Builder b;
    // The clamp keeps at least one bone, which also keeps the weight loop's bone numbers valid,
    // and it caps the count at 54.
    const int bones = std::clamp(spec.bones, 1, 54);
    AddSkeleton(b, bones);

    // The body: a cylinder of rings x segments around the spine, each vertex
    // weighted to the bone nearest its height and the next.
    const int rings = std::max(spec.rings, 2), segments = std::max(spec.segments, 3);
    // rings is at least 2 and segments at least 3, so the divisions by rings - 1 and segments
    // below never divide by zero.
    const int vertexCount = rings * segments;
    FrameSpec body;
    body.name = "Body";
    body.parent = 0;
    body.vertexFlags = 0x3;   // float normals, 8-bit bones and weights
    // Each vertex written below carries at most two (bone, weight) pairs followed by a 0xFF
    // terminator, which stays within the four-bone limit set here.
    body.maxBonesPerVertex = 4;
    body.positionCount = body.normalCount = vertexCount;
    // Weight bone numbers are positions in this list, and since it is simply 0..bones-1, weight
    // bone k is skin bone k.
    for (int k = 0; k < bones; ++k) body.usedSkinBones.push_back(k);
    ByteWriter data;
    // Positions, then weights, then normals are appended into one buffer in that order, one block
    // after the other. Ring r sits at height 180 * r / (rings - 1), so the rings run from 0 to
    // 180; the cross-section has radius 18 in x and 12 in z.
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float angle = 6.2831853f * float(s) / float(segments);
            data.F32(18.0f * std::cos(angle)).F32(180.0f * float(r) / float(rings - 1)).F32(12.0f * std::sin(angle));
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // The ring number is mapped linearly onto the range of bone numbers; it does not look
            // at the bones' rest heights. For example, with 60 rings and 24 bones, ring 30 gives
            // along = 30 * 23 / 59 = 11.69, so the vertex uses bone 11 with weight 78 and bone 12
            // with weight 177.
            const float along = float(r) * float(bones - 1) / float(rings - 1);
            const int bone = int(along);
            // Rounding half up to 0..255 keeps the two weights summing to exactly 255.
            const uint32_t second = uint32_t((along - float(bone)) * 255.0f + 0.5f);
            data.U8(uint32_t(bone)).U8(255 - second);
            // A second pair is written only when the weight is split; on the last ring along is
            // exactly bones - 1, so second is 0 and no bone number past the end is written.
            if (bone + 1 < bones && second != 0) data.U8(uint32_t(bone + 1)).U8(second);
            // The terminator follows every vertex, including those with two pairs.
            data.U8(0xFF);
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float angle = 6.2831853f * float(s) / float(segments);
            // Unit normals lie in the horizontal plane and point out from the axis at the same
            // angle as their position, one for each position, matching normalCount.
            data.F32(std::cos(angle)).F32(0).F32(std::sin(angle));
        }
    body.vertexData = data.bytes;
    b.frames.push_back(body);
    // The body comes right after the skeleton, so its frame number is bones + 1.
    const int bodyFrame = int(b.frames.size()) - 1;

    for (int k = 0; k < bones; ++k) {
        SkinBoneSpec bone;
        bone.frame = k + 1;
        const Vec3f rest = RestPosition(k);
        // An identity basis followed by the negated rest position moves a model-space vertex into
        // the bone's rest-local space.
        bone.offsetMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, -rest.x, -rest.y, -rest.z};
        bone.identity = 0;
        // The single user pair is the body frame and this bone's slot k in that frame's
        // usedSkinBones.
        bone.users = {{bodyFrame, k}};
        b.skinBones.push_back(bone);
    }

    MaterialSpec material;
    material.name = "Skin";
    material.diffuse = {0.8f, 0.7f, 0.6f, 1.0f};
    b.materials.push_back(material);
    MeshSpec mesh;
    mesh.frame = bodyFrame;
    mesh.material = 0;
    mesh.flags = 0x2 | 0x8;   // 16-bit position and normal indices
    mesh.uvSetCount = 1;
    mesh.vertexCount = vertexCount;
    std::vector<StreamVertex> vertices(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        StreamVertex& v = vertices[size_t(i)];
        // Mesh vertex i points straight at position i and normal i, so the stream needs no
        // remapping.
        v.position = v.normal = uint32_t(i);
        // u follows the segment and v follows the ring; for example, with 50 segments, i = 125
        // gives u = 25 / 50 = 0.5 and v = 2 / (rings - 1).
        v.uvs = {{float(i % segments) / float(segments), float(i / segments) / float(rings - 1)}};
    }
    // The 1 passed here matches uvSetCount, since EncodeMeshStream writes exactly that many UV
    // pairs per vertex.
    mesh.stream = EncodeMeshStream(mesh.flags, 1, vertices);
    b.meshes.push_back(mesh);

    ListSpec list;
    // A kind-1 list makes EncodeListData write the bone count and bone numbers ahead of the vertex
    // numbers.
    list.kind = 1;
    for (int k = 0; k < bones; ++k) list.bones.push_back(uint16_t(k));
    for (int i = 0; i < vertexCount; ++i) list.vertexNumbers.push_back(uint32_t(i));
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // The modulo closes the seam: with 50 segments, r = 0 and s = 49 give a = 49 and c =
            // 0, with d = 99 and e = 50 on the next ring.
            const uint32_t a = uint32_t(r * segments + s), c = uint32_t(r * segments + (s + 1) % segments);
            const uint32_t d = a + uint32_t(segments), e = c + uint32_t(segments);
            // Two triangles per quad give (rings - 1) * segments * 2 triangles, which is 5900 with
            // the defaults.
            list.indices.insert(list.indices.end(), {a, d, c, c, d, e});
        }
    b.lists.push_back(list);

    if (spec.shapesAndPhysics) {
        ShapeSpec breathe;
        breathe.name = "Breathe";
        breathe.frame = bodyFrame;
        ShapeMeshSpec moved;
        moved.mesh = 0;
        // Every tenth vertex gets the vector (0, 0, 0.5) in the position slot and a zero normal
        // slot of the shape vertex.
        for (int i = 0; i < vertexCount; i += 10) moved.vertices.push_back({uint32_t(i), {0, 0, 0.5f}, {0, 0, 0}});
        breathe.meshes = {moved};
        b.shapes = {breathe};
        // The first buffer size is the body's vertex count, and the other four sizes are zero;
        // Build copies these values unchanged into the shape header.
        b.shapeBufferSizes = {int32_t(vertexCount), 0, 0, 0, 0};
        // Bones 7 and 11 are LeftArm and RightArm. When the skeleton is too short to contain a
        // bone, its frame is -1, which the writer stores as a null offset, but the body still
        // takes its name from the table.
        for (int arm : {7, 11}) {
            RigidBodySpec body;
            body.name = BoneName(arm) + "_Body";
            body.frame = arm < bones ? arm + 1 : -1;
            body.vector44 = {2, 2, 10};
            b.rigidBodies.push_back(body);
        }
        JointSpec joint;
        joint.name = "Arms";
        // The joint refers to the two rigid bodies by their index in rigidBodies, which is the
        // order they were pushed in.
        joint.body1 = 0;
        joint.body2 = 1;
        b.joints = {joint};
    }
    return b;
}

Mv1Builder MakeSampleAnimation(const SampleAnimationSpec& spec) {
    namespace F = Mv1KeyFlags;
    Mv1Builder b;
    const int bones = std::clamp(spec.bones, 1, 54);
    // The same frame numbering as the humanoid, so anim.frame = k + 1 addresses bone k.
    AddSkeleton(b, bones);
    // At least two keys, so keys - 1 is never zero; the defaults give a step of 60 / 59, about
    // 1.017.
    const int keys = std::max(spec.keys, 2);
    const float step = spec.totalTime / float(keys - 1);
    // The count is written as a byte below 256 keys and as a short from 256 keys upward.
    const uint16_t countFlag = keys < 256 ? F::CountU8 : F::CountU16;
    // Each bone draws two values in order, so the curves depend on both the seed and the bone
    // number.
    Random random{spec.seed};

    AnimSetSpec set;
    set.name = "Take";
    set.totalTime = spec.totalTime;
    for (int k = 0; k < bones; ++k) {
        AnimSpec anim;
        anim.frame = k + 1;
        // phase lies in [0, 2π) and swing in [0.2, 0.8) radians.
        const float phase = random.Next() * 6.2831853f, swing = 0.2f + random.Next() * 0.6f;
        // Frame translations are relative to the parent, so the local offset is used here and not
        // RestPosition.
        const Vec3f rest = BoneOf(k).offset;

        KeySetSpec rotate, move, scale;
        rotate.dataType = 0;
        move.keyType = 1;
        move.dataType = 10;
        scale.keyType = 1;
        scale.dataType = 5;
        // With uniform times only start and step are stored, so the scale set carries no time
        // array and its key count comes from its values: 3 floats per key at 12 bytes per key.
        scale.flags = uint16_t(countFlag | F::UniformTimes);
        scale.start = 0;
        scale.step = step;
        for (int i = 0; i < keys; ++i) {
            const float t = float(i) * step;
            // The sine covers exactly one full cycle from key 0 to key keys - 1, so the first and
            // last angles are equal and the swing loops.
            const float angle = swing * std::sin(phase + 6.2831853f * float(i) / float(keys - 1));
            // The bob advances 0.1 radian per key and is not tied to the cycle length.
            const float bob = std::sin(phase + 0.1f * float(i));
            if (spec.packed) {
                // Times are rounded to whole units; for example, key 30 of 60 has t = 30.51 and is
                // stored as 31.
                rotate.packedTimes.push_back(uint16_t(std::lround(t)));
                // The packed form stores three angles per key, one for each axis, with the -π
                // offset applied.
                for (float a : {angle, 0.3f * angle, -0.2f * angle}) rotate.packedValues.push_back(PackKeyAngle(a, true));
                move.packedTimes.push_back(uint16_t(std::lround(t)));
                // offset byte 0x42: -100; scale byte 0xA1: 0.01
                for (float v : {rest.x, rest.y + bob, rest.z}) move.packedValues.push_back(uint16_t(std::lround((v + 100.0f) * 100.0f)));
            } else {
                // Float times are stored as they are; without UniformTimes, KeyCountOf takes the
                // count from this array.
                rotate.times.push_back(t);
                const float half = 0.5f * angle;
                // A quaternion for a rotation of angle about the x axis only.
                rotate.values.insert(rotate.values.end(), {std::sin(half), 0, 0, std::cos(half)});
                move.times.push_back(t);
                move.values.insert(move.values.end(), {rest.x, rest.y + bob, rest.z});
            }
            // The scale stays within 1 ± 0.02.
            const float s = 1.0f + 0.02f * bob;
            scale.values.insert(scale.values.end(), {s, s, s});
        }
        if (spec.packed) {
            // The flags are set after the loop because the key type and the packing choice depend
            // on spec.packed.
            rotate.keyType = 1;   // Euler angles, packed with the -pi offset
            // Because AngleMinusPi is set, EncodeKeySetData writes no offset and scale bytes for
            // the rotation.
            rotate.flags = uint16_t(countFlag | F::PackedTimes | F::PackedValues | F::AngleMinusPi);
            move.flags = uint16_t(countFlag | F::PackedTimes | F::PackedValues);
            move.valueOffsetByte = 0x42;
            move.valueScaleByte = 0xA1;
        } else {
            rotate.keyType = 0;
            rotate.flags = countFlag;
            move.flags = countFlag;
        }
        anim.keySets = {rotate, move, scale};
        set.anims.push_back(anim);
    }
    b.animSets = {set};
    return b;
}
