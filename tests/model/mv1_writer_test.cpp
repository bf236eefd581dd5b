// The writer's layout of animations, shapes and physics: where each record
// and field goes, as the reader expects them, and the key-set encodings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "lz_decoder.h"
#include "mv1_writer.h"

namespace {

namespace H = Mv1HeaderField;
namespace F = Mv1KeyFlags;

// Takes the 32-bit word at `at` and copies its bits into a float with memcpy, so the bit pattern
// is reinterpreted without aliasing through a pointer cast.
float FloatAt(const Mv1Layout& l, uint32_t at) {
    uint32_t bits = l.Get32(at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Walk's root anim has a three-key translation of float vectors and a packed angle set; Hand has a
// single quaternion key; Idle has no anims. That gives three key sets, two anims and two sets in
// all.
Mv1Builder MakeAnimatedModel() {
    Mv1Builder b = MakeTriangleModel();
    FrameSpec hand;
    hand.name = "Hand";
    hand.parent = 0;
    b.frames.push_back(hand);
    AnimSetSpec walk;
    walk.name = "Walk";
    walk.totalTime = 30.0f;
    walk.flags = 0x5;
    AnimSpec root;
    root.frame = 0;
    KeySetSpec translate;
    translate.times = {0, 10, 30};
    translate.values = {0, 0, 0, 1, 2, 3, 4, 5, 6};
    KeySetSpec turn;
    turn.keyType = 5;
    turn.dataType = 2;
    // Times start at zero and advance by a 16-bit step of 15. The key count is one byte and values
    // are 16-bit words mapped from -π upward.
    turn.flags = F::UniformTimes | F::StartZero | F::StepU16 | F::CountU8 | F::PackedValues | F::AngleMinusPi;
    turn.step = 15;
    // Under the -π mapping these three words stand for -π, 0 and π, the same values the
    // PackKeyAngle test below produces.
    turn.packedValues = {0, 32768, 65535};
    root.keySets = {translate, turn};
    AnimSpec hands;
    hands.frame = 1;
    KeySetSpec quaternion;
    quaternion.keyType = 0;
    quaternion.dataType = 0;
    quaternion.flags = F::OneKey;
    quaternion.values = {0, 0, 0, 1};
    hands.keySets = {quaternion};
    walk.anims = {root, hands};
    AnimSetSpec idle;
    idle.name = "Idle";
    b.animSets = {walk, idle};
    return b;
}

TEST(Mv1Writer, AnimationRecordsLieWhereTheHeaderSays) {
    Mv1Layout l = MakeAnimatedModel().Build();
    ASSERT_EQ(l.keySets.size(), 3u);
    ASSERT_EQ(l.anims.size(), 2u);
    ASSERT_EQ(l.animSets.size(), 2u);
    EXPECT_EQ(l.Get32(H::KeySetCount), 3u);
    EXPECT_EQ(l.Get32(H::KeySetStride), 20u);
    EXPECT_EQ(l.Get32(H::FirstKeySet), l.keySets[0]);
    // Key-set records are contiguous: the third lies two strides of 20, that is 40 bytes, after
    // the first.
    EXPECT_EQ(l.keySets[2] - l.keySets[0], 40u);
    EXPECT_EQ(l.Get32(H::AnimCount), 2u);
    EXPECT_EQ(l.Get32(H::AnimStride), 28u);
    EXPECT_EQ(l.Get32(H::FirstAnim), l.anims[0]);
    EXPECT_EQ(l.Get32(H::AnimSetCount), 2u);
    EXPECT_EQ(l.Get32(H::FirstAnimSet), l.animSets[0]);
    // Key data: 3 times and 3 vectors, 3 one-float values, one quaternion.
    EXPECT_EQ(l.Get32(H::KeyDataBytes), uint32_t(3 * 4 + 3 * 12 + 3 * 4 + 16));

    // The sets chain; each names its first anim (0 for none) and its flags.
    EXPECT_EQ(l.Get32(l.animSets[0] + 4), l.animSets[1]);
    EXPECT_EQ(l.Get32(l.animSets[0] + 12), 0u);
    EXPECT_FLOAT_EQ(FloatAt(l, l.animSets[0] + 16), 30.0f);
    EXPECT_EQ(l.Get32(l.animSets[0] + 20), 2u);
    EXPECT_EQ(l.Get32(l.animSets[0] + 24), l.anims[0]);
    EXPECT_EQ(l.image[l.animSets[0] + 44], 0x5);
    EXPECT_EQ(l.Get32(l.animSets[1] + 24), 0u);

    // Anims: index, set, frame, key-set count and first key set.
    EXPECT_EQ(l.Get32(l.anims[1]), 1u);
    // The second anim belongs to Hand (frame 1). Its one key set is the third record, because the
    // root's two sets are written first.
    EXPECT_EQ(l.Get32(l.anims[1] + 4), l.animSets[0]);
    EXPECT_EQ(l.Get32(l.anims[1] + 8), 1u);
    EXPECT_EQ(l.Get32(l.anims[1] + 20), 1u);
    EXPECT_EQ(l.Get32(l.anims[1] + 24), l.keySets[2]);

    // Key-set records: key type, data type, flags, data offset.
    EXPECT_EQ(l.image[l.keySets[1]], 5);
    EXPECT_EQ(l.image[l.keySets[1] + 1], 2);
    // The first word holds the key type in byte 0 and the data type in byte 1, with the flags in
    // its upper 16 bits, so a shift by 16 recovers them.
    EXPECT_EQ(l.Get32(l.keySets[1]) >> 16, uint32_t(F::UniformTimes | F::StartZero | F::StepU16 | F::CountU8 |
                                                     F::PackedValues | F::AngleMinusPi));
    EXPECT_EQ(l.Get32(l.keySets[1] + 4), l.keySetData[1]);
}

// Each case gives the exact bytes its flags call for. Packed: a 16-bit count of 2, then the time
// offset and scale bytes, two 16-bit times, the value offset and scale bytes, and six 16-bit
// values. Shape: 16-bit shape 3, then 0.5f in little-endian order. Times only: a 32-bit count, a
// 16-bit start of 7, and a float step of 0.5.
TEST(Mv1Writer, KeySetDataFollowsItsFlags) {
    struct Case {
        const char* what;
        KeySetSpec keySet;
        std::vector<uint8_t> bytes;
    };
    KeySetSpec packed;
    packed.keyType = 1;
    packed.flags = F::CountU16 | F::PackedTimes | F::PackedValues;
    packed.timeOffsetByte = 0x80;
    packed.timeScaleByte = 0x01;
    packed.packedTimes = {0, 1};
    packed.valueOffsetByte = 0x42;
    packed.valueScaleByte = 0x31;
    packed.packedValues = {1, 2, 3, 4, 5, 6};
    KeySetSpec shape;
    shape.keyType = 5;
    shape.dataType = 18;
    shape.flags = F::OneKey;
    shape.shape = 3;
    shape.values = {0.5f};
    KeySetSpec timesOnly;
    timesOnly.keyType = 3;
    timesOnly.flags = F::UniformTimes | F::StartU16;
    timesOnly.keyCount = 2;
    timesOnly.start = 7;
    timesOnly.step = 0.5f;
    KeySetSpec matrix;
    matrix.keyType = 2;
    matrix.flags = F::CountU8 | F::UniformTimes | F::StartZero | F::StepU16 | F::PackedValues;
    matrix.keyCount = 2;
    const Case cases[] = {
        {"packed times and values", packed,
         {2, 0, 0x80, 0x01, 0, 0, 1, 0, 0x42, 0x31, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}},
        {"one shape key", shape, {3, 0, 0x00, 0x00, 0x00, 0x3F}},
        {"uniform times, no values", timesOnly, {2, 0, 0, 0, 7, 0, 0x00, 0x00, 0x00, 0x3F}},
        {"a packed matrix stores no values", matrix, {2, 1, 0, 0x80, 0x01}},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeKeySetData(c.keySet), c.bytes) << c.what;
    // The decoded size is keys times (time plus value). For the packed set that is 2 × 4 + 2 × 12
    // = 32; the shape key is one 4-byte float. Sets with no values decode to 0 bytes.
    EXPECT_EQ(KeySetDecodedBytes(packed), 2 * 4 + 2 * 12);
    EXPECT_EQ(KeySetDecodedBytes(shape), 4);
    EXPECT_EQ(KeySetDecodedBytes(timesOnly), 0);
    EXPECT_EQ(KeySetDecodedBytes(matrix), 0);
}

// With the -π flag, -π to π spreads over 0 to 65535, so 0 lands at 32768. Without it the range
// starts at 0, so 2π gives 65535 and -1 gives 0.
TEST(Mv1Writer, PackedAnglesRoundToTheNearestStep) {
    EXPECT_EQ(PackKeyAngle(-3.14159265f, true), 0);
    EXPECT_EQ(PackKeyAngle(0.0f, true), 32768);
    EXPECT_EQ(PackKeyAngle(3.14159265f, true), 65535);
    EXPECT_EQ(PackKeyAngle(6.28318531f, false), 65535);
    EXPECT_EQ(PackKeyAngle(-1.0f, false), 0);
}

TEST(Mv1Writer, ShapeAndPhysicsSections) {
    Mv1Builder b = MakeTriangleModel();
    b.shapeVertexStride = 32;
    b.shapeBufferSizes = {1, 2, 3, 4, 5};
    ShapeSpec smile;
    smile.name = "Smile";
    smile.frame = 0;
    ShapeMeshSpec moved;
    moved.mesh = 0;
    moved.vertices = {{1, {0, 1, 0}, {0, 0, 0}}, {2, {0, 2, 0}, {0, 0, 0}}};
    ShapeMeshSpec empty;
    empty.mesh = 0;
    empty.vertexCount = 4;
    empty.noVertexData = true;
    smile.meshes = {moved, empty};
    b.shapes = {smile};
    RigidBodySpec body;
    body.name = "Body";
    body.frame = 0;
    body.values20[0] = 9;
    b.rigidBodies = {body, body};
    JointSpec joint;
    joint.name = "Joint";
    joint.body1 = 0;
    joint.body2 = 1;
    joint.vectors[7] = {1, 2, 3};
    b.joints = {joint};
    Mv1Layout l = b.Build();

    const uint32_t s = l.shapeSection;
    ASSERT_NE(s, 0u);
    EXPECT_EQ(l.Get32(H::ShapeSection), s);
    EXPECT_EQ(l.Get32(s + 8), 1u);
    EXPECT_EQ(l.Get32(s + 12), l.shapes[0]);
    EXPECT_EQ(l.Get32(s + 16), 2u);
    EXPECT_EQ(l.Get32(s + 20), l.shapeMeshes[0]);
    EXPECT_EQ(l.Get32(s + 24), 2u);   // only vertices that are stored count
    EXPECT_EQ(l.Get32(s + 40), 1u);
    EXPECT_EQ(l.Get32(s + 44), 32u);
    EXPECT_EQ(l.Get32(s + 60), 5u);
    EXPECT_EQ(l.Get32(l.shapes[0] + 16), l.frames[0]);
    EXPECT_EQ(l.Get32(l.shapes[0] + 24), l.shapeMeshes[0]);
    EXPECT_EQ(l.Get32(l.shapeMeshes[1] + 8), 1u);
    // The empty mesh keeps its vertex count of 4 but has a zero data offset, the marker the reader
    // takes as no stored vertices.
    EXPECT_EQ(l.Get32(l.shapeMeshes[1] + 20), 4u);
    EXPECT_EQ(l.Get32(l.shapeMeshes[1] + 24), 0u);
    EXPECT_EQ(l.Get32(l.shapeVertices[0] + 32), 2u);   // the second record, one stride on
    // Within a vertex record the vertex number comes first and then the position, so y sits at +8.
    EXPECT_FLOAT_EQ(FloatAt(l, l.shapeVertices[0] + 32 + 8), 2.0f);
    // Word 216 of the frame record points at a link block that holds the shape count followed by
    // the first shape.
    const uint32_t link = l.Get32(l.frames[0] + 216);
    EXPECT_EQ(link, l.frameShapeLinks[0]);
    EXPECT_EQ(l.Get32(link), 1u);
    EXPECT_EQ(l.Get32(link + 4), l.shapes[0]);

    const uint32_t p = l.physicsSection;
    EXPECT_EQ(l.Get32(H::PhysicsSection), p);
    // The section holds the body count, the first body and the joint count. Bodies chain through
    // their word at +4.
    EXPECT_EQ(l.Get32(p + 4), 2u);
    EXPECT_EQ(l.Get32(p + 8), l.rigidBodies[0]);
    EXPECT_EQ(l.Get32(p + 12), 1u);
    EXPECT_EQ(l.Get32(l.rigidBodies[0] + 4), l.rigidBodies[1]);
    EXPECT_EQ(l.Get32(l.rigidBodies[1] + 12), 1u);
    EXPECT_EQ(l.Get32(l.rigidBodies[0] + 16), l.frames[0]);
    EXPECT_EQ(l.Get32(l.rigidBodies[0] + 20), 9u);
    EXPECT_EQ(l.Get32(l.joints[0] + 20), l.rigidBodies[1]);
    // Joint vectors begin at +24 and take 12 bytes each, so vector 7's z lies at 24 + 84 + 8.
    EXPECT_FLOAT_EQ(FloatAt(l, l.joints[0] + 24 + 7 * 12 + 8), 3.0f);
}

TEST(Mv1Writer, CompressedFilesUnpackToTheSameImage) {
    Mv1Layout l = MakeAnimatedModel().Build();
    std::vector<uint8_t> literal = l.File(), packed = PackMv1Compressed(l.image);
    EXPECT_LT(packed.size(), literal.size());
    ASSERT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + 4), std::vector<uint8_t>({'M', 'V', '1', '1'}));
    std::vector<uint8_t> body(l.image.size() - 4);
    // The decoder returns the number of bytes it wrote, which must fill the image after its first
    // four bytes exactly.
    EXPECT_EQ(DecodeLzBlock(packed.data() + 4, packed.size() - 4, body.data(), body.size()), int32_t(body.size()));
    EXPECT_TRUE(std::equal(body.begin(), body.end(), l.image.begin() + 4));
}

}  // namespace
