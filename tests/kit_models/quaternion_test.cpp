// The evaluation's quaternions against the kit's matrices: the same sense of
// rotation, the same order of composition, and the key search.
#include "kit_animation.h"
#include "model_fixture.h"

namespace {

::testing::AssertionResult SameRotation(const Matrix4& a, const Matrix4& b, float tolerance = 2e-6f) {
    // Compares the first three entries of all four rows, translation included; column 3 is not
    // looked at. The default of 2e-6 leaves room only for float rounding.
    for (int row = 0; row < 4; ++row) {
        ::testing::AssertionResult r = Near(Row(a, row), Row(b, row), tolerance);
        if (!r) return r << " in row " << row;
    }
    return ::testing::AssertionSuccess();
}

// The first argument of MakeAxisQuaternion picks the axis, 0 for x, 1 for y and 2 for z; negative
// angles and angles near pi must agree too.
TEST(Quaternion, AxisTurnsMatchTheKitsAxisMatrices) {
    for (float angle : {0.3f, -1.2f, 2.9f}) {
        EXPECT_TRUE(SameRotation(MakeQuaternionRotation(MakeAxisQuaternion(0, angle)), MakeXRotation(angle)));
        EXPECT_TRUE(SameRotation(MakeQuaternionRotation(MakeAxisQuaternion(1, angle)), MakeYRotation(angle)));
        EXPECT_TRUE(SameRotation(MakeQuaternionRotation(MakeAxisQuaternion(2, angle)), MakeZRotation(angle)));
    }
}

TEST(Quaternion, OrderedTurnsComposeLikeTheRestMatrices) {
    // Each axis gets an angle of its own so that the six orders give six different matrices.
    const KitVector angles{0.4f, -0.9f, 1.7f};
    const Matrix4 x = MakeXRotation(angles.x), y = MakeYRotation(angles.y), z = MakeZRotation(angles.z);
    // Index n of this table is rotation order n: order 0 multiplies X, Y, Z left to right, 1 is X
    // Z Y, 2 Y Z X, 3 Y X Z, 4 Z X Y and 5 Z Y X.
    const Matrix4 byOrder[6] = {
        MultiplyMatrix(MultiplyMatrix(x, y), z), MultiplyMatrix(MultiplyMatrix(x, z), y),
        MultiplyMatrix(MultiplyMatrix(y, z), x), MultiplyMatrix(MultiplyMatrix(y, x), z),
        MultiplyMatrix(MultiplyMatrix(z, x), y), MultiplyMatrix(MultiplyMatrix(z, y), x),
    };
    for (int order = 0; order < 6; ++order) {
        Quaternion q = MakeOrderedQuaternion(angles, order);
        EXPECT_TRUE(SameRotation(MakeQuaternionRotation(q), byOrder[order])) << "order " << order;
        // The round trip through QuaternionFromMatrix must rebuild each ordered matrix as well.
        EXPECT_TRUE(SameRotation(MakeQuaternionRotation(QuaternionFromMatrix(byOrder[order])), byOrder[order]))
            << "order " << order;
    }
}

TEST(Quaternion, SlerpHalfwayTurnsHalfTheAngleTheShortWay) {
    Quaternion a = MakeAxisQuaternion(1, 0.2f);
    Quaternion b = MakeAxisQuaternion(1, 1.4f);
    // Halfway between turns of 0.2 and 1.4 about y is 0.2 + 0.5 × 1.2 = 0.8.
    EXPECT_TRUE(SameRotation(MakeQuaternionRotation(SlerpQuaternion(a, b, 0.5f)), MakeYRotation(0.8f)));
    // The same end given as -b (one rotation, two quaternions) still goes the short way.
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    // A quarter of the way is 0.2 + 0.25 × 1.2 = 0.5; going from a towards -b the long way round
    // would land elsewhere.
    EXPECT_TRUE(SameRotation(MakeQuaternionRotation(SlerpQuaternion(a, negB, 0.25f)), MakeYRotation(0.5f)));
    // Nearly equal keys.
    Quaternion c = MakeAxisQuaternion(2, 0.5f), d = MakeAxisQuaternion(2, 0.5001f);
    // Keys 0.0001 apart put the angle between them near zero; the midpoint must still come out at
    // 0.50005.
    EXPECT_TRUE(SameRotation(MakeQuaternionRotation(SlerpQuaternion(c, d, 0.5f)), MakeZRotation(0.50005f)));
}

TEST(Quaternion, MirroringMatrixComesApartAndBackTogether) {
    // The negative x scale mirrors the matrix before it is turned about z and moved, so
    // decomposing and composing again must carry the mirror through the parts to rebuild m within
    // 1e-5.
    Matrix4 m = MultiplyMatrix(MultiplyMatrix(MakeScaleMatrix({-2, 3, 0.5f}), MakeZRotation(0.7f)),
                               MakeTranslationMatrix({4, 5, 6}));
    EXPECT_TRUE(SameRotation(ComposeFrameParts(DecomposeFrameMatrix(m)), m, 1e-5f));
}

struct KeySearchCase {
    float time;
    int key;
    float fraction;
};

TEST(KeySearch, TimesBeforeBetweenAndAfterTheKeys) {
    const float times[] = {0.0f, 10.0f, 30.0f};
    KeyTrack listed;
    listed.keyCount = 3;
    listed.uniform = false;
    listed.times = times;
    // At 5, halfway from 0 to 10, the fraction is 0.5; at 25, 15 of the 20 from 10 to 30 gives
    // 0.75. Times before the first key hold key 0, and times past the last hold the last key, both
    // with fraction 0.
    const KeySearchCase listedCases[] = {{-5, 0, 0}, {0, 0, 0}, {5, 0, 0.5f}, {10, 1, 0}, {25, 1, 0.75f}, {30, 2, 0}, {99, 2, 0}};
    for (const KeySearchCase& c : listedCases) {
        KeyPosition at = FindKeyPosition(listed, c.time);
        EXPECT_EQ(at.key, c.key) << c.time;
        EXPECT_FLOAT_EQ(at.fraction, c.fraction) << c.time;
    }
    KeyTrack uniform;
    uniform.keyCount = 4;
    uniform.start = 2.0f;
    uniform.step = 4.0f;   // keys at 2, 6, 10, 14
    // Uniform keys are found by arithmetic: 3 is (3 - 2) / 4 = 0.25 past key 0, and 13 is (13 -
    // 10) / 4 = 0.75 past key 2.
    const KeySearchCase uniformCases[] = {{0, 0, 0}, {3, 0, 0.25f}, {10, 2, 0}, {13, 2, 0.75f}, {14, 3, 0}, {50, 3, 0}};
    for (const KeySearchCase& c : uniformCases) {
        KeyPosition at = FindKeyPosition(uniform, c.time);
        EXPECT_EQ(at.key, c.key) << c.time;
        EXPECT_FLOAT_EQ(at.fraction, c.fraction) << c.time;
    }
    // Time 5 lies after the start, so only the zero step decides that key 0 is held.
    uniform.step = 0.0f;   // a broken step holds the first key
    EXPECT_EQ(FindKeyPosition(uniform, 5.0f).key, 0);
}

}  // namespace
