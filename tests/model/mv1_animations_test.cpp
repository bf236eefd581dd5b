// Animations: key sets decoded into plain floats in every encoding, animation
// sets with their flags, animations and the set-by-frame table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "mv1_read_context.h"
#include "mv1_samples.h"
#include "reader_test_support.h"

namespace {

namespace F = Mv1KeyFlags;

// Frames "Root" and "Hand"; one set "Walk" animating both with the key sets
// given for the root, and a set "Idle" without animations.
Mv1Builder MakeAnimation(const std::vector<KeySetSpec>& rootKeys) {
    // Walk lists the hand's animation before the root's, so after reading the root's animation is
    // anims[1], which ReadRootKeys and the tests index directly. Walk's flags 0x3 read back as
    // additive and matrix evaluation without flag2, while Idle's 0x4 reads back as flag2 alone.
    Mv1Builder b;
    FrameSpec root;
    root.name = "Root";
    FrameSpec hand;
    hand.name = "Hand";
    // Hand is a child of frame 0, Root.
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
    // The hand's single key of four floats is always the first four entries of the key data, which
    // is why every key data size check below starts with 4.
    KeySetSpec still;
    still.keyType = 0;
    still.dataType = 0;
    still.flags = F::OneKey;
    still.values = {0, 0, 0, 1};
    handAnim.keySets = {still};
    // With this order the set-by-frame table maps set 0, frame 0 to animation 1 and frame 1 to
    // animation 0, and has -1 for both frames of Idle.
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

// Uniform times are rebuilt as startTime + i * timeStep, for example 2.5, 3.0 and 3.5 for start
// 2.5, step 0.5 and three keys. Other times are copied from keyData at firstTime. Values are
// keyCount * valuesPerKey floats from firstValue. Valueless sets have valuesPerKey 0 and
// firstValue -1, so they are skipped.
Keys KeysOf(const ModelBase& base, const ModelKeySet& k) {
    Keys out;
    for (uint32_t i = 0; i < k.keyCount; ++i)
        out.times.push_back(k.uniformTimes ? k.startTime + float(i) * k.timeStep : base.keyData[size_t(k.firstTime) + i]);
    if (k.valuesPerKey > 0)
        out.values.assign(base.keyData.begin() + k.firstValue,
                          base.keyData.begin() + k.firstValue + int64_t(k.keyCount) * k.valuesPerKey);
    return out;
}

// The root's key sets, read back from a file holding them.
struct ReadKeys {
    ReadModel model;
    std::vector<ModelKeySet> keySets;
    std::vector<Keys> keys;
};

// ASSERT_TRUE in a void function only returns from this function, so a caller's test goes on with
// empty keySets and keys. Callers either check keys.size() first or index only after a read the
// other cases show succeeds.
void ReadRootKeys(const std::vector<KeySetSpec>& specs, ReadKeys& out, const ReadSettings& settings = {}) {
    Read(MakeAnimation(specs).File(), out.model, settings);
    ASSERT_TRUE(out.model.ok()) << out.model.error;
    const ModelBase& b = *out.model.base;
    const ModelAnim& root = b.anims[1];
    // A root with no key sets (keySetCount 0) leaves both vectors empty.
    for (int32_t i = 0; i < root.keySetCount; ++i) {
        out.keySets.push_back(b.keySets[size_t(root.firstKeySet + i)]);
        out.keys.push_back(KeysOf(b, out.keySets.back()));
    }
}

// Gives explicit per-key float times and plain float values. Flags and packing bytes stay at the
// spec's defaults.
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
    // The key is read as u * Mv1KeyScale(scaleByte) + Mv1KeyOffset(offsetByte), which
    // OffsetAndScaleBytes checks.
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
    // The key data counted at the end is 4 for the hand, 3 times and 9 values for the translation,
    // and 2 times and 8 values for the quaternion, 26 floats in all.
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
    // anims[1] is the root's record: it belongs to set 0 and keeps value12 and value16 as written.
    EXPECT_EQ(b.anims[1].set, 0);
    EXPECT_EQ(b.anims[1].frame, 0);
    EXPECT_EQ(b.anims[1].value12, 7);
    EXPECT_EQ(b.anims[1].value16, -2);
    // The hand's animation has one key set, so the root's key sets begin at index 1.
    EXPECT_EQ(b.anims[0].firstKeySet, 0);
    EXPECT_EQ(b.anims[1].firstKeySet, 1);
    EXPECT_EQ(b.anims[1].keySetCount, 2);
    // [set x frames + frame]
    EXPECT_EQ(b.animBySetFrame, (std::vector<int32_t>{1, 0, -1, -1}));

    ASSERT_EQ(r.keys.size(), 2u);
    // Key type 1 reads back as ANIM_KEY_VECTOR, with three values per key, and data type 10 as
    // ANIM_TRANSLATE.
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

// Each case puts one packed number into a one-key set and checks the decoded float in two ways.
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
        // The expected float is built with the reader's own helpers in the same order, so
        // EXPECT_EQ can demand bit equality. EXPECT_FLOAT_EQ against c.value then ties those
        // helpers to the numbers in the case comments, for example 60000 * 0 + -100 = -100 for
        // scale byte 0.
        const float expected = float(c.u) * Mv1KeyScale(c.scaleByte) + Mv1KeyOffset(c.offsetByte);
        EXPECT_EQ(r.keys[0].values, std::vector<float>{expected});
        EXPECT_FLOAT_EQ(r.keys[0].values[0], c.value) << int(c.offsetByte) << " " << int(c.scaleByte);
    }
    // The scale is the float product of digit and power, so it is compared with 5.0f * 0.01f
    // rather than the literal 0.05f.
    EXPECT_EQ(Mv1KeyScale(0xA5), 5.0f * 0.01f);
    EXPECT_EQ(Mv1KeyOffset(0x42), -100.0f);
}

// Packed times decode as u * scale + offset. Under 0x80 and 0x01 they stay 0, 1, 2. Under offset
// 10 and scale 50 they become 0*50+10 = 10, 60 and 110.
TEST(Mv1Animations, PackedTimes) {
    KeySetSpec k;
    k.keyType = 5;
    k.dataType = 1;
    k.flags = F::CountU8 | F::PackedTimes;
    k.timeOffsetByte = 0x80;
    k.timeScaleByte = 0x01;
    k.packedTimes = {0, 1, 2};
    k.values = {1, 2, 3};
    // The copy keeps the packed times and the plain values, so only the two time bytes differ
    // between the sets.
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
    // Each set is one key of key type 1, so the three packed numbers 0, 32768 and 65535 are its
    // three values.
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
    // AngleMinusPi maps 0..65535 onto -pi..pi. For 32768 that is -pi + 32768 * 2pi / 65535, about
    // 0.0000479. Angle maps onto 0..2pi, giving about 3.1416407 for the same number.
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
    // Key type 7: 0, 50, 100 and 25 times 0.02 minus 1 give -1, 0, 1 and -0.5.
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
    // Key type 0 under Angle still takes u * scale + offset, using the bytes the packed times set.
    // Time 1*2+10 = 12, and values 0..3 give 10, 12, 14 and 16.
    underAngle.flags = F::CountU8 | F::PackedTimes | F::PackedValues | F::Angle;
    underAngle.timeOffsetByte = 0x01;   // 10
    underAngle.timeScaleByte = 0x02;    // 2
    underAngle.packedTimes = {1};
    underAngle.packedValues = {0, 1, 2, 3};
    KeySetSpec noOffset = underAngle;
    // Without packed times this copy has no offset or scale to take, and every value reads as 0 *
    // 0 + 0.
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

// Every case is three keys of key type 1: nine values, no stored times, and only the count, start
// and step widths vary.
TEST(Mv1Animations, CountWidthsAndUniformTimes) {
    struct Case {
        uint16_t flags;
        float start, step;
        std::vector<float> times;
    };
    // Expected times are start + i * step, for example 4, 7 and 10 for start 4 and step 3.
    // StartZero replaces the written start 9 with 0, and step 0 keeps all three keys at -1.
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
        // A last value of 3 shows that each case's count, start and step were consumed at the
        // right widths before its values.
        EXPECT_EQ(r.keys[i].values[8], 3.0f) << i;
    }
}

// The following set reads back intact, which shows the one-key shape set used exactly the shape
// number and one value.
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
    EXPECT_EQ(r.keySets[0].keyCount, 1u);
    // A one-key set has uniform times at start 0 and step 1.
    EXPECT_TRUE(r.keySets[0].uniformTimes);
    EXPECT_EQ(r.keySets[0].startTime, 0.0f);
    EXPECT_EQ(r.keySets[0].timeStep, 1.0f);
    EXPECT_EQ(r.keys[0].values, std::vector<float>{0.75f});
    EXPECT_EQ(r.keys[1].times, std::vector<float>{3});
    EXPECT_EQ(r.keys[1].values, std::vector<float>{9});
    EXPECT_EQ(r.keySets[1].shape, 0);
}

// Files the format accepts, however unusual: key sets of key types without
// values (their count and times are read, nothing more, and the key data
// does not move for values), a count that sizes nothing kept whole, an
// animation stride that no second record uses, animations laid out
// backwards, and a body whose last byte is the 0 after the file's end.
TEST(Mv1Animations, UnusualFilesTheFormatAcceptsLoad) {
    // The root's key sets: a translation, the key set under test, one float.
    auto around = [](const KeySetSpec& k) {
        // The middle set is flanked by a translation and a float set, so a misjudged size for the
        // middle would show up in the set after it.
        return MakeAnimation({FloatKeys(1, 10, {1}, {4, 5, 6}), k, FloatKeys(5, 12, {2}, {9})});
    };
    auto valueless = [](uint8_t type, uint16_t flags, int64_t count, std::vector<float> times) {
        KeySetSpec k;
        k.keyType = type;
        k.dataType = 10;
        k.flags = flags;
        k.keyCount = count;
        k.start = 3;
        k.step = 0.5f;
        k.times = std::move(times);
        return k;
    };
    // The middle key set holds count keys at these times (uniform: start,
    // step) and no values; its neighbours read as written.
    auto timesOnly = [](uint32_t count, bool uniform, std::vector<float> times) {
        // Returns a check of the built model for a middle set of count keys at the given times.
        return [=](const ModelBase& b) {
            const ModelAnim& root = b.anims[1];
            ASSERT_EQ(root.keySetCount, 3);
            const ModelKeySet& k = b.keySets[size_t(root.firstKeySet + 1)];
            EXPECT_EQ(k.keyCount, count);
            EXPECT_EQ(k.uniformTimes, uniform);
            EXPECT_EQ(k.valuesPerKey, 0);
            EXPECT_EQ(k.firstValue, -1);
            if (uniform) {
                EXPECT_EQ(k.firstTime, -1);
                // One-key sets get start 0 and step 1 whatever the spec wrote, while the others
                // keep start 3 and step 0.5.
                EXPECT_EQ(k.startTime, count == 1 ? 0.0f : 3.0f);
                EXPECT_EQ(k.timeStep, count == 1 ? 1.0f : 0.5f);
            } else {
                EXPECT_EQ(std::vector<float>(b.keyData.begin() + k.firstTime, b.keyData.begin() + k.firstTime + count),
                          times);
            }
            // Uniform middles add nothing to the key data, so even the 3,000,000,000-key set
            // leaves it at the 10 floats of the hand and neighbours.
            const ModelKeySet& before = b.keySets[size_t(root.firstKeySet)];
            const ModelKeySet& after = b.keySets[size_t(root.firstKeySet + 2)];
            EXPECT_EQ(KeysOf(b, before).values, (std::vector<float>{4, 5, 6}));
            EXPECT_EQ(KeysOf(b, after).times, std::vector<float>{2});
            EXPECT_EQ(KeysOf(b, after).values, std::vector<float>{9});
            // The hand's key, the neighbours' times and values, the middle's times.
            EXPECT_EQ(b.keyData.size(), 4u + 4 + 2 + times.size());
        };
    };

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::function<void(const ModelBase&)> check;
    };
    std::vector<Case> cases = {
        {"key type 3, per-key times", around(valueless(3, F::CountU8, -1, {0, 5})).File(), timesOnly(2, false, {0, 5})},
        {"key type 3, packed-values flag", around(valueless(3, F::CountU8 | F::PackedValues, -1, {1, 2})).File(),
         timesOnly(2, false, {1, 2})},
        {"key type 4, uniform times", around(valueless(4, F::CountU8 | F::UniformTimes, 2, {})).File(),
         timesOnly(2, true, {})},
        {"key type 6, one key", around(valueless(6, F::OneKey, -1, {})).File(), timesOnly(1, true, {})},
        {"key type 9, uniform times", around(valueless(9, F::CountU16 | F::UniformTimes, 3, {})).File(),
         timesOnly(3, true, {})},
        {"key type 3, 3,000,000,000 uniform keys", around(valueless(3, F::UniformTimes, 3000000000, {})).File(),
         timesOnly(3000000000u, true, {})},
    };

    // One animation: the stride between records is never used.
    Mv1Builder single;
    single.frames.resize(1);
    single.frames[0].name = "Root";
    single.animSets.resize(1);
    single.animSets[0].name = "Turn";
    single.animSets[0].anims.resize(1);
    single.animSets[0].anims[0].keySets = {FloatKeys(5, 2, {0, 1}, {0.5f, 1.5f})};
    Mv1Layout stride0 = single.Build();
    // Offset 208 holds the stride the case names refer to. With a single record it is never
    // stepped, so 0 still loads.
    stride0.Put32(208, 0);
    cases.push_back({"one animation, stride 0", stride0.File(), [](const ModelBase& b) {
                         ASSERT_EQ(b.anims.size(), 1u);
                         EXPECT_EQ(b.anims[0].set, 0);
                         EXPECT_EQ(KeysOf(b, b.keySets[0]).values, (std::vector<float>{0.5f, 1.5f}));
                     }});

    // The two animations of "Walk" listed backwards: the root's record first.
    Mv1Layout backwards = MakeAnimation({FloatKeys(1, 10, {1}, {4, 5, 6})}).Build();
    // The two records swap frames, and the positions that name the first record are pointed at
    // anims[1]. The stride -28 then steps back to anims[0], so the reader lists the frame-0 record
    // first.
    backwards.Put32(backwards.anims[0], 1);
    backwards.Put32(backwards.anims[1], 0);
    backwards.Put32(backwards.animSets[0] + 24, backwards.anims[1]);
    backwards.Put32(212, backwards.anims[1]);
    backwards.Put32(208, uint32_t(-28));
    cases.push_back({"animations at stride -28", backwards.File(), [](const ModelBase& b) {
                         ASSERT_EQ(b.anims.size(), 2u);
                         EXPECT_EQ(b.anims[0].frame, 0);
                         EXPECT_EQ(b.anims[1].frame, 1);
                         EXPECT_EQ(b.animSets[0].firstAnim, 0);
                         EXPECT_EQ(b.animBySetFrame, (std::vector<int32_t>{0, 1, -1, -1}));
                         EXPECT_EQ(KeysOf(b, b.keySets[size_t(b.anims[0].firstKeySet)]).values,
                                   (std::vector<float>{4, 5, 6}));
                     }});

    // A body ending in a 0 byte, stored as a literal: the file may end
    // before it, since the image carries a 0 after the file's end.
    Mv1Layout zeroEnd = MakeAnimation({FloatKeys(1, 10, {1}, {4, 5, 6})}).Build();
    // The packed file ends in the appended 0. Dropping that byte leaves the body's last byte to
    // come from the 0 the image carries past the file's end.
    zeroEnd.image.push_back(0);
    std::vector<uint8_t> cut = zeroEnd.File();
    EXPECT_EQ(cut.back(), 0);
    cut.pop_back();
    cases.push_back({"a packed size that counts the trailing 0", cut, [](const ModelBase& b) {
                         ASSERT_EQ(b.anims.size(), 2u);
                         EXPECT_EQ(KeysOf(b, b.keySets[size_t(b.anims[1].firstKeySet)]).values,
                                   (std::vector<float>{4, 5, 6}));
                     }});

    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case's name.
        SCOPED_TRACE(c.what);
        ReadModel m;
        Read(c.file, m);
        ASSERT_TRUE(m.ok()) << m.error;
        c.check(*m.base);
    }
    // The types with values still read theirs.
    for (uint8_t type : {0, 1, 2, 5, 7}) {
        // Values per key: four for types 0 and 7, three for 1, twelve for 2 and one for 5.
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
    // Data types 5, 6 and 8 are the scale sets this test empties, and type 10 is the kept
    // translation.
    std::vector<KeySetSpec> specs = {FloatKeys(1, 5, {0, 1}, {2, 2, 2, 3, 3, 3}), FloatKeys(5, 6, {0}, {4}),
                                     FloatKeys(5, 8, {0}, {4}), FloatKeys(1, 10, {7}, {1, 2, 3})};
    for (int ignore : {0, 1}) {
        ReadSettings settings;
        settings.options.IgnoreScaling = ignore;
        ReadKeys r;
        ReadRootKeys(specs, r, settings);
        // With IgnoreScaling the scale sets are still read and then report zero keys, and the
        // translation's times and values are unaffected.
        EXPECT_EQ(r.keySets[0].keyCount, ignore ? 0u : 2u);
        EXPECT_EQ(r.keySets[1].keyCount, ignore ? 0u : 1u);
        EXPECT_EQ(r.keySets[2].keyCount, ignore ? 0u : 1u);
        EXPECT_EQ(r.keySets[3].keyCount, 1u) << "translations are kept";
        EXPECT_EQ(r.keys[3].times, std::vector<float>{7});
        EXPECT_EQ(r.keys[3].values, (std::vector<float>{1, 2, 3}));
        // The emptied sets keep their arrays: the key data is the same size.
        EXPECT_EQ(r.model.base->keyData.size(), 4u + 2 + 6 + 2 + 2 + 1 + 3);
    }
}

// Key type 2 holds 12 values per key, so 24 values make two keys.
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
    // No key sets for the root leaves it with keySetCount 0, while the hand's animation still
    // refers to frame 1.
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
    // The humanoid goes through PackMv1Compressed, so the compressed read path is exercised too.
    Read(PackMv1Compressed(MakeSampleHumanoid(humanoid).Build().image), model);
    ASSERT_TRUE(model.ok()) << model.error;
    const ModelBase& m = *model.base;
    EXPECT_EQ(m.frames.size(), 26u);
    EXPECT_EQ(Utf8(m, m.frames[1].name), "mixamorig:Hips");
    EXPECT_EQ(m.meshes[0].vertexCount, 3000);
    EXPECT_EQ(m.triangleLists[0].kind, LIST_SKIN_4);
    EXPECT_EQ(m.shapes.size(), 1u);
    EXPECT_EQ(m.rigidBodies.size(), 2u);
    // The hand's world height is the sum of translations down its chain of frames, 100 + 10 + 12 +
    // 14 + 12 = 148.
    EXPECT_NEAR(m.frames[10].worldMatrix.m[3][1], 100 + 10 + 12 + 14 + 12, 1e-4f);   // the left hand's height

    // The plain and packed animations must match in structure, and their values only within the
    // tolerances below, which leave room for packing.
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
        // 72 key sets across 24 animations.
        EXPECT_EQ(a.keySets.size(), 72u);
        const ModelKeySet& move = a.keySets[4];   // the spine's translation
        EXPECT_EQ(move.dataType, ANIM_TRANSLATE);
        EXPECT_EQ(move.keyCount, 40u);
        EXPECT_NEAR(a.keyData[size_t(move.firstValue + 1)], 10.0f, 1.01f) << "rest height 10, bobbing by at most 1";
        EXPECT_NEAR(a.keyData[size_t(move.firstTime + 39)], 60.0f, 0.5f);
        // With a single set, animBySetFrame is indexed by frame alone.
        EXPECT_EQ(a.animBySetFrame[5], 4) << "frame 5 is bone 4's";
    }
}

}  // namespace
