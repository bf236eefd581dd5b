// Animations: key sets decoded into plain floats in every encoding, animation
// sets with their flags, animations and the set-by-frame table.
#include <gtest/gtest.h>

#include <cmath>

#include "mv1_read_context.h"
#include "mv1_samples.h"
#include "reader_test_support.h"

namespace {

namespace F = Mv1KeyFlags;

// Frames "Root" and "Hand"; one set "Walk" animating both with the key sets
// given for the root, and a set "Idle" without animations.
Mv1Builder MakeAnimation(const std::vector<KeySetSpec>& rootKeys) {
    Mv1Builder b;
    FrameSpec root;
    root.name = "Root";
    FrameSpec hand;
    hand.name = "Hand";
    hand.parent = 0;
    b.frames = {root, hand};
    AnimSetSpec walk;
    walk.name = "Walk";
    walk.totalTime = 40.0f;
    walk.flags = 0x3;
    AnimSpec rootAnim;
    rootAnim.frame = 0;
    rootAnim.value12 = 7;
    rootAnim.value16 = -2;
    rootAnim.keySets = rootKeys;
    AnimSpec handAnim;
    handAnim.frame = 1;
    KeySetSpec still;
    still.keyType = 0;
    still.dataType = 0;
    still.flags = F::OneKey;
    still.values = {0, 0, 0, 1};
    handAnim.keySets = {still};
    walk.anims = {handAnim, rootAnim};
    AnimSetSpec idle;
    idle.name = "Idle";
    idle.totalTime = 1.0f;
    idle.flags = 0x4;
    b.animSets = {walk, idle};
    return b;
}

// The decoded keys of a key set: times (uniform ones expanded) and values.
struct Keys {
    std::vector<float> times, values;
};

Keys KeysOf(const ModelBase& base, const ModelKeySet& k) {
    Keys out;
    for (int32_t i = 0; i < k.keyCount; ++i)
        out.times.push_back(k.uniformTimes ? k.startTime + float(i) * k.timeStep : base.keyData[size_t(k.firstTime + i)]);
    if (k.valuesPerKey > 0)
        out.values.assign(base.keyData.begin() + k.firstValue,
                          base.keyData.begin() + k.firstValue + k.keyCount * k.valuesPerKey);
    return out;
}

// The root's key sets, read back from a file holding them.
struct ReadKeys {
    ReadModel model;
    std::vector<ModelKeySet> keySets;
    std::vector<Keys> keys;
};

void ReadRootKeys(const std::vector<KeySetSpec>& specs, ReadKeys& out, const ReadSettings& settings = {}) {
    Read(MakeAnimation(specs).File(), out.model, settings);
    ASSERT_TRUE(out.model.ok()) << out.model.error;
    const ModelBase& b = *out.model.base;
    const ModelAnim& root = b.anims[1];
    for (int32_t i = 0; i < root.keySetCount; ++i) {
        out.keySets.push_back(b.keySets[size_t(root.firstKeySet + i)]);
        out.keys.push_back(KeysOf(b, out.keySets.back()));
    }
}

KeySetSpec FloatKeys(uint8_t keyType, uint8_t dataType, std::vector<float> times, std::vector<float> values) {
    KeySetSpec k;
    k.keyType = keyType;
    k.dataType = dataType;
    k.times = std::move(times);
    k.values = std::move(values);
    return k;
}

// One key of key type 5 holding the packed number u with the given bytes.
KeySetSpec PackedFloat(uint8_t offsetByte, uint8_t scaleByte, uint16_t u) {
    KeySetSpec k;
    k.keyType = 5;
    k.dataType = 11;
    k.flags = F::OneKey | F::PackedValues;
    k.valueOffsetByte = offsetByte;
    k.valueScaleByte = scaleByte;
    k.packedValues = {u};
    return k;
}

TEST(Mv1Animations, SetsAnimationsAndTheTableRoundTrip) {
    ReadKeys r;
    ReadRootKeys({FloatKeys(1, 10, {0, 10, 40}, {0, 0, 0, 1, 2, 3, 4, 5, 6}),
                  FloatKeys(0, 0, {0, 40}, {0, 0, 0, 1, 0, 0.70710677f, 0, 0.70710677f})},
                 r);
    const ModelBase& b = *r.model.base;
    ASSERT_EQ(b.animSets.size(), 2u);
    const ModelAnimSet& walk = b.animSets[0];
    EXPECT_EQ(Utf8(b, walk.name), "Walk");
    EXPECT_EQ(walk.totalTime, 40.0f);
    EXPECT_EQ(walk.firstAnim, 0);
    EXPECT_EQ(walk.animCount, 2);
    EXPECT_TRUE(walk.additive);
    EXPECT_TRUE(walk.matrixEvaluation);
    EXPECT_FALSE(walk.flag2);
    const ModelAnimSet& idle = b.animSets[1];
    EXPECT_EQ(idle.firstAnim, -1) << "a set whose first-animation offset is 0 has none";
    EXPECT_EQ(idle.animCount, 0);
    EXPECT_FALSE(idle.additive);
    EXPECT_TRUE(idle.flag2);

    ASSERT_EQ(b.anims.size(), 2u);
    EXPECT_EQ(b.anims[1].set, 0);
    EXPECT_EQ(b.anims[1].frame, 0);
    EXPECT_EQ(b.anims[1].value12, 7);
    EXPECT_EQ(b.anims[1].value16, -2);
    EXPECT_EQ(b.anims[0].firstKeySet, 0);
    EXPECT_EQ(b.anims[1].firstKeySet, 1);
    EXPECT_EQ(b.anims[1].keySetCount, 2);
    // [set x frames + frame]
    EXPECT_EQ(b.animBySetFrame, (std::vector<int32_t>{1, 0, -1, -1}));

    ASSERT_EQ(r.keys.size(), 2u);
    EXPECT_EQ(r.keySets[0].keyType, ANIM_KEY_VECTOR);
    EXPECT_EQ(r.keySets[0].dataType, ANIM_TRANSLATE);
    EXPECT_FALSE(r.keySets[0].uniformTimes);
    EXPECT_EQ(r.keys[0].times, (std::vector<float>{0, 10, 40}));
    EXPECT_EQ(r.keys[0].values, (std::vector<float>{0, 0, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.keySets[1].valuesPerKey, 4);
    EXPECT_EQ(r.keys[1].values[7], 0.70710677f);
    // The key data holds exactly what the key sets decode to.
    EXPECT_EQ(b.keyData.size(), 4u + 3 + 9 + 2 + 8);
}

TEST(Mv1Animations, OffsetAndScaleBytes) {
    struct Case {
        uint8_t offsetByte, scaleByte;
        uint16_t u;
        float value;
    };
    const Case cases[] = {
        {0x80, 0x01, 5, 5.0f},        // bit 7: no offset
        {0xC5, 0x01, 5, 5.0f},        // bit 7 wins over the rest
        {0x42, 0x01, 0, -100.0f},     // bit 6: negative, 10^2
        {0x21, 0x01, 0, 0.1f},        // bit 5: negative exponent, 10^-1
        {0x80, 0x31, 1, 1000.0f},     // 1 x 10^3
        {0x80, 0xA5, 1, 0.05f},       // 5 x 10^-2, the float32 product
        {0x42, 0x00, 60000, -100.0f}, // scale 0: every number decodes to the offset
        {0x3F, 0xFF, 2, 2.0f * 15.0f * 1e-7f + 1e-7f},   // both reach the table's last entry
    };
    for (const Case& c : cases) {
        ReadKeys r;
        ReadRootKeys({PackedFloat(c.offsetByte, c.scaleByte, c.u)}, r);
        ASSERT_EQ(r.keys.size(), 1u);
        const float expected = float(c.u) * Mv1KeyScale(c.scaleByte) + Mv1KeyOffset(c.offsetByte);
        EXPECT_EQ(r.keys[0].values, std::vector<float>{expected});
        EXPECT_FLOAT_EQ(r.keys[0].values[0], c.value) << int(c.offsetByte) << " " << int(c.scaleByte);
    }
    EXPECT_EQ(Mv1KeyScale(0xA5), 5.0f * 0.01f);
    EXPECT_EQ(Mv1KeyOffset(0x42), -100.0f);
}

TEST(Mv1Animations, PackedTimes) {
    KeySetSpec k;
    k.keyType = 5;
    k.dataType = 1;
    k.flags = F::CountU8 | F::PackedTimes;
    k.timeOffsetByte = 0x80;
    k.timeScaleByte = 0x01;
    k.packedTimes = {0, 1, 2};
    k.values = {1, 2, 3};
    KeySetSpec shifted = k;
    shifted.timeOffsetByte = 0x01;   // +10
    shifted.timeScaleByte = 0x15;    // 5 x 10
    ReadKeys r;
    ReadRootKeys({k, shifted}, r);
    EXPECT_EQ(r.keys[0].times, (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(r.keys[1].times, (std::vector<float>{10, 60, 110}));
    EXPECT_EQ(r.keys[1].values, (std::vector<float>{1, 2, 3}));
}

TEST(Mv1Animations, PackedAngles) {
    auto angles = [](uint16_t flags) {
        KeySetSpec k;
        k.keyType = 1;
        k.dataType = 0;
        k.flags = uint16_t(F::CountU16 | F::UniformTimes | F::StartZero | F::StepU16 | F::PackedValues | flags);
        k.step = 1;
        k.keyCount = 1;
        k.packedValues = {0, 32768, 65535};
        return k;
    };
    ReadKeys r;
    ReadRootKeys({angles(F::AngleMinusPi), angles(F::Angle), angles(F::AngleMinusPi | F::Angle)}, r);
    ASSERT_EQ(r.keys.size(), 3u);
    EXPECT_EQ(r.keys[0].values[0], -3.1415927f);
    EXPECT_EQ(r.keys[0].values[2], 3.1415927f);
    EXPECT_NEAR(r.keys[0].values[1], 0.0000479f, 1e-6f);
    EXPECT_EQ(r.keys[1].values[0], 0.0f);
    EXPECT_NEAR(r.keys[1].values[1], 3.1416407f, 1e-6f);
    EXPECT_EQ(r.keys[1].values[2], 6.2831855f);
    EXPECT_EQ(r.keys[2].values, r.keys[0].values) << "with both angle flags the -pi form is used";
}

// Quaternions take u x scale + offset even under an angle flag, with the
// offset and scale left by packed times (none: 0 and 0).
TEST(Mv1Animations, PackedQuaternions) {
    KeySetSpec plain;
    plain.keyType = 7;
    plain.dataType = 0;
    plain.flags = F::OneKey | F::PackedValues;
    plain.valueOffsetByte = 0x40;   // -1
    plain.valueScaleByte = 0xA2;    // 2 x 10^-2... times u
    plain.packedValues = {0, 50, 100, 25};
    KeySetSpec underAngle;
    underAngle.keyType = 0;
    underAngle.dataType = 0;
    underAngle.flags = F::CountU8 | F::PackedTimes | F::PackedValues | F::Angle;
    underAngle.timeOffsetByte = 0x01;   // 10
    underAngle.timeScaleByte = 0x02;    // 2
    underAngle.packedTimes = {1};
    underAngle.packedValues = {0, 1, 2, 3};
    KeySetSpec noOffset = underAngle;
    noOffset.flags = F::OneKey | F::PackedValues | F::AngleMinusPi;
    ReadKeys r;
    ReadRootKeys({plain, underAngle, noOffset}, r);
    EXPECT_EQ(r.keySets[0].keyType, ANIM_KEY_QUATERNION_2) << "the two quaternion kinds stay apart";
    EXPECT_EQ(r.keySets[1].keyType, ANIM_KEY_QUATERNION);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(r.keys[0].values[i], float(plain.packedValues[i]) * (2.0f * 0.01f) + -1.0f);
    EXPECT_EQ(r.keys[1].times, std::vector<float>{12.0f});
    EXPECT_EQ(r.keys[1].values, (std::vector<float>{10, 12, 14, 16}));
    EXPECT_EQ(r.keys[2].values, (std::vector<float>{0, 0, 0, 0}));
}

TEST(Mv1Animations, CountWidthsAndUniformTimes) {
    struct Case {
        uint16_t flags;
        float start, step;
        std::vector<float> times;
    };
    const Case cases[] = {
        {F::CountU8 | F::UniformTimes, 2.5f, 0.5f, {2.5f, 3.0f, 3.5f}},
        {F::CountU16 | F::UniformTimes | F::StartU16 | F::StepU16, 4, 3, {4, 7, 10}},
        {F::CountU8 | F::CountU16 | F::UniformTimes | F::StartZero, 9, 2, {0, 2, 4}},   // 0x0002 wins
        {F::UniformTimes | F::StartU16 | F::StartZero, 6, 1.5f, {6, 7.5f, 9}},          // 0x0010 wins
        {F::UniformTimes, -1, 0, {-1, -1, -1}},                                          // uint32 count
    };
    std::vector<KeySetSpec> specs;
    for (const Case& c : cases) {
        KeySetSpec k;
        k.keyType = 1;
        k.dataType = 5;
        k.flags = c.flags;
        k.start = c.start;
        k.step = c.step;
        k.values = {1, 1, 1, 2, 2, 2, 3, 3, 3};
        specs.push_back(k);
    }
    ReadKeys r;
    ReadRootKeys(specs, r);
    ASSERT_EQ(r.keys.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(r.keySets[i].uniformTimes);
        EXPECT_EQ(r.keySets[i].firstTime, -1);
        EXPECT_EQ(r.keys[i].times, cases[i].times) << i;
        EXPECT_EQ(r.keys[i].values[8], 3.0f) << i;
    }
}

TEST(Mv1Animations, OneShapeKeyReadsTheShapeNumberThenItsValue) {
    KeySetSpec weight;
    weight.keyType = 5;
    weight.dataType = 18;
    weight.flags = F::OneKey;
    weight.shape = 2;
    weight.values = {0.75f};
    KeySetSpec after = FloatKeys(5, 12, {3}, {9});
    ReadKeys r;
    ReadRootKeys({weight, after}, r);
    EXPECT_EQ(r.keySets[0].shape, 2);
    EXPECT_EQ(r.keySets[0].keyCount, 1);
    EXPECT_TRUE(r.keySets[0].uniformTimes);
    EXPECT_EQ(r.keySets[0].startTime, 0.0f);
    EXPECT_EQ(r.keySets[0].timeStep, 1.0f);
    EXPECT_EQ(r.keys[0].values, std::vector<float>{0.75f});
    EXPECT_EQ(r.keys[1].times, std::vector<float>{3});
    EXPECT_EQ(r.keys[1].values, std::vector<float>{9});
    EXPECT_EQ(r.keySets[1].shape, 0);
}

// A key type without values backs its count with no bytes once its times
// are uniform: a few bytes of file could promise billions of keys. Such key
// sets are refused whatever their times, and the known types still read.
TEST(Mv1Animations, KeyTypesWithoutValuesAreRefused) {
    for (uint8_t type : {3, 4, 6, 8, 255}) {
        for (uint16_t flags : {uint16_t(F::CountU8), uint16_t(F::CountU8 | F::UniformTimes), uint16_t(F::OneKey)}) {
            KeySetSpec k;
            k.keyType = type;
            k.dataType = 10;
            k.flags = flags;
            k.keyCount = 2;
            if (!(flags & (F::UniformTimes | F::OneKey))) k.times = {0, 5};
            ReadModel m;
            Read(MakeAnimation({FloatKeys(1, 10, {1}, {4, 5, 6}), k}).File(), m);
            EXPECT_FALSE(m.ok()) << "key type " << int(type) << ", flags " << flags;
            EXPECT_NE(m.error.find("has key type " + std::to_string(type)), std::string::npos) << m.error;
        }
    }
    for (uint8_t type : {0, 1, 2, 5, 7}) {
        KeySetSpec k;
        k.keyType = type;
        k.dataType = 10;
        k.flags = F::OneKey;
        k.values.assign(type == 2 ? 12 : type == 1 ? 3 : type == 5 ? 1 : 4, 0.5f);
        ReadKeys r;
        ReadRootKeys({k}, r);
        EXPECT_EQ(r.keys[0].values, k.values) << "key type " << int(type);
    }
}

TEST(Mv1Animations, IgnoreScalingEmptiesScaleSetsAfterReadingThem) {
    std::vector<KeySetSpec> specs = {FloatKeys(1, 5, {0, 1}, {2, 2, 2, 3, 3, 3}), FloatKeys(5, 6, {0}, {4}),
                                     FloatKeys(5, 8, {0}, {4}), FloatKeys(1, 10, {7}, {1, 2, 3})};
    for (int ignore : {0, 1}) {
        ReadSettings settings;
        settings.options.IgnoreScaling = ignore;
        ReadKeys r;
        ReadRootKeys(specs, r, settings);
        EXPECT_EQ(r.keySets[0].keyCount, ignore ? 0 : 2);
        EXPECT_EQ(r.keySets[1].keyCount, ignore ? 0 : 1);
        EXPECT_EQ(r.keySets[2].keyCount, ignore ? 0 : 1);
        EXPECT_EQ(r.keySets[3].keyCount, 1) << "translations are kept";
        EXPECT_EQ(r.keys[3].times, std::vector<float>{7});
        EXPECT_EQ(r.keys[3].values, (std::vector<float>{1, 2, 3}));
        // The emptied sets keep their arrays: the key data is the same size.
        EXPECT_EQ(r.model.base->keyData.size(), 4u + 2 + 6 + 2 + 2 + 1 + 3);
    }
}

TEST(Mv1Animations, MatrixKeys) {
    std::vector<float> values;
    for (int i = 0; i < 24; ++i) values.push_back(float(i));
    ReadKeys r;
    ReadRootKeys({FloatKeys(2, 0, {0, 1}, values)}, r);
    EXPECT_EQ(r.keySets[0].valuesPerKey, 12);
    EXPECT_EQ(r.keys[0].values, values);
}

TEST(Mv1Animations, AnAnimationFileLoadsWithoutAModel) {
    ReadKeys r;
    ReadRootKeys({}, r);
    const ModelBase& b = *r.model.base;
    EXPECT_TRUE(b.meshes.empty());
    EXPECT_EQ(b.anims[0].frame, 1) << "animations refer to the file's own frames";
    EXPECT_EQ(b.anims[1].keySetCount, 0);
}

}  // namespace

namespace {

// The writer's sample humanoid and its animations, plain and packed, read
// back: what the benchmark and the fuzzers' seeds rely on.
TEST(Mv1Samples, HumanoidAndAnimationsReadBack) {
    SampleHumanoidSpec humanoid;
    humanoid.shapesAndPhysics = true;
    ReadModel model;
    Read(PackMv1Compressed(MakeSampleHumanoid(humanoid).Build().image), model);
    ASSERT_TRUE(model.ok()) << model.error;
    const ModelBase& m = *model.base;
    EXPECT_EQ(m.frames.size(), 26u);
    EXPECT_EQ(Utf8(m, m.frames[1].name), "mixamorig:Hips");
    EXPECT_EQ(m.meshes[0].vertexCount, 3000);
    EXPECT_EQ(m.triangleLists[0].kind, LIST_SKIN_4);
    EXPECT_EQ(m.shapes.size(), 1u);
    EXPECT_EQ(m.rigidBodies.size(), 2u);
    EXPECT_NEAR(m.frames[10].worldMatrix.m[3][1], 100 + 10 + 12 + 14 + 12, 1e-4f);   // the left hand's height

    for (bool packed : {false, true}) {
        SampleAnimationSpec spec;
        spec.packed = packed;
        spec.keys = 40;
        ReadModel anim;
        Read(PackMv1Compressed(MakeSampleAnimation(spec).Build().image), anim);
        ASSERT_TRUE(anim.ok()) << anim.error;
        const ModelBase& a = *anim.base;
        ASSERT_EQ(a.animSets.size(), 1u);
        EXPECT_EQ(a.animSets[0].totalTime, 60.0f);
        EXPECT_EQ(a.anims.size(), 24u);
        EXPECT_EQ(a.keySets.size(), 72u);
        const ModelKeySet& move = a.keySets[4];   // the spine's translation
        EXPECT_EQ(move.dataType, ANIM_TRANSLATE);
        EXPECT_EQ(move.keyCount, 40);
        EXPECT_NEAR(a.keyData[size_t(move.firstValue + 1)], 10.0f, 1.01f) << "rest height 10, bobbing by at most 1";
        EXPECT_NEAR(a.keyData[size_t(move.firstTime + 39)], 60.0f, 0.5f);
        EXPECT_EQ(a.animBySetFrame[5], 4) << "frame 5 is bone 4's";
    }
}

}  // namespace
