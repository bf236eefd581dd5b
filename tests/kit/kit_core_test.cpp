// The kit's backend-free core: colours, vectors, matrices, the capsule test,
// random integers, handles and the file layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "kit.h"
#include "handle_table.h"
#include "kit_test.h"

namespace {

// Compares all sixteen elements; a tolerance of 0 demands an exact copy.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "[" << i << "][" << j << "]";
}

TEST(Colour, PackAndFloat) {
    // Colours pack as 0xAARRGGBB with alpha fixed at 0xFF, so 255, 128, 64 become FF, 80, 40; 300
    // clamps to FF and -5 to 00.
    EXPECT_EQ(PackColor(0, 0, 0), 0xFF000000u);
    EXPECT_EQ(PackColor(255, 128, 64), 0xFFFF8040u);
    EXPECT_EQ(PackColor(300, -5, 16), 0xFFFF0010u);   // channels clamp
    FloatColor c = MakeFloatColor(255, 0, 0, 1);     // no scaling: red stays 255
    EXPECT_EQ(c.r, 255.0f);
    EXPECT_EQ(c.a, 1.0f);
}

TEST(Matrix, YRotationRowsAndFacing) {
    const float a = 0.7f;
    Matrix4 m = MakeYRotation(a);
    // Row 0 holds (cos, 0, -sin) and row 2 holds (sin, 0, cos), so transforming (0, 0, -1) picks
    // out minus row 2.
    EXPECT_FLOAT_EQ(m.m[0][0], std::cos(a));
    EXPECT_FLOAT_EQ(m.m[0][2], -std::sin(a));
    EXPECT_FLOAT_EQ(m.m[2][0], std::sin(a));
    EXPECT_FLOAT_EQ(m.m[2][2], std::cos(a));
    // A model's front (-Z) turned by y looks along (-sin y, 0, -cos y).
    KitVector front = VectorTransform({0, 0, -1}, m);
    EXPECT_NEAR(front.x, -std::sin(a), 1e-6);
    EXPECT_NEAR(front.z, -std::cos(a), 1e-6);
}

TEST(Matrix, AxisRotationMatchesYAndTurnsRightHandedAboutItsAxis) {
    // The axis (0, 3, 0) is not of unit length, yet it gives the same matrix as MakeYRotation, so
    // the axis is normalized first.
    ExpectMatrixNear(MakeAxisRotation({0, 3, 0}, 1.1f), MakeYRotation(1.1f));
    // Element rule: [0][1] gains s*n_z for the axis (0, 0, 1).
    Matrix4 z = MakeAxisRotation({0, 0, 1}, 0.5f);
    EXPECT_NEAR(z.m[0][1], std::sin(0.5f), 1e-6);
    EXPECT_NEAR(z.m[1][0], -std::sin(0.5f), 1e-6);
    ExpectMatrixNear(z, MakeZRotation(0.5f));
    ExpectMatrixNear(MakeAxisRotation({1, 0, 0}, -0.3f), MakeXRotation(-0.3f));
}

// Each caller's rule for a vector too short to have a direction: the model
// data's (-1, -1, -1) below a squared length of 1e-7, the caller's fallback
// at 1e-6 and below; both give exact unit vectors above them.
TEST(Vector, UnitVectorsAndTheRulesForNoDirection) {
    const KitVector fallback{0, 1, 0};
    struct Case {
        const char* what;
        KitVector v;
        KitVector model;      // NormalizeVector
        KitVector orElse;     // VectorNormalizeOr(v, fallback)
    } cases[] = {
        {"3-4-5", {3, 0, -4}, {0.6f, 0, -0.8f}, {0.6f, 0, -0.8f}},
        {"zero", {0, 0, 0}, {-1, -1, -1}, fallback},
        {"below the model threshold only", {3e-4f, 0, 0}, {-1, -1, -1}, {1, 0, 0}},
        {"at the direction threshold", {1e-6f, 0, 0}, {-1, -1, -1}, fallback},
        {"just above the model threshold", {0, 0, 4e-4f}, {0, 0, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // The 3e-4 case squares to 9e-8, under 1e-7, so NormalizeVector returns its (-1, -1, -1)
        // marker, while its length is above 1e-6, so VectorNormalizeOr still gives (1, 0, 0). The
        // 4e-4 case squares to 1.6e-7, just over the model threshold.
        KitVector m = NormalizeVector(c.v), o = VectorNormalizeOr(c.v, fallback);
        EXPECT_FLOAT_EQ(m.x, c.model.x) << c.what;
        EXPECT_FLOAT_EQ(m.y, c.model.y) << c.what;
        EXPECT_FLOAT_EQ(m.z, c.model.z) << c.what;
        EXPECT_FLOAT_EQ(o.x, c.orElse.x) << c.what;
        EXPECT_FLOAT_EQ(o.y, c.orElse.y) << c.what;
        EXPECT_FLOAT_EQ(o.z, c.orElse.z) << c.what;
    }
    // A zero axis has no direction, and the rotation falls back to the identity matrix.
    ExpectMatrixNear(MakeAxisRotation({0, 0, 0}, 1.0f), IdentityMatrix());   // no axis, no turn
}

// A direction turns and scales with the matrix but never moves with it.
TEST(Matrix, DirectionsIgnoreTheTranslationAndFileMatricesExpandToFourColumns) {
    // Scale 2, a quarter turn about Y, then the move: (1, 0, 0) turns to (0, 0, -1) and scales to
    // (0, 0, -2). As a point it also gains the translation, so z is -2 + 300 = 298, which shows
    // the translation is applied last.
    Matrix4 m = MultiplyMatrix(MakeScaleMatrix({2, 2, 2}), MakeYRotation(1.5707964f));
    m = MultiplyMatrix(m, MakeTranslationMatrix({100, 200, 300}));
    KitVector d = VectorTransformDirection({1, 0, 0}, m);
    EXPECT_NEAR(d.x, 0, 1e-5);
    EXPECT_NEAR(d.y, 0, 1e-5);
    EXPECT_NEAR(d.z, -2, 1e-5);
    KitVector p = VectorTransform({1, 0, 0}, m);
    EXPECT_NEAR(p.z, 298, 1e-4);

    const float rows[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Each of the four rows of three gains a fourth column, 0 for the first three rows and 1 for
    // the last, so the translation ends up in row 3.
    const Matrix4 e = ExpandMatrix4x3(rows);
    const Matrix4 expected{{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 1}}};
    ExpectMatrixNear(e, expected, 0);
}

TEST(Matrix, InverseUndoesTransforms) {
    Matrix4 m = MultiplyMatrix(MultiplyMatrix(MakeScaleMatrix({2, 3, 0.5f}), MakeAxisRotation({1, 2, 3}, 0.9f)),
                               MakeTranslationMatrix({10, -4, 7}));
    ExpectMatrixNear(MultiplyMatrix(m, InvertMatrix(m)), IdentityMatrix());
    Matrix4 singular = MakeScaleMatrix({1, 0, 1});
    // A zero Y scale has no inverse, and InvertMatrix returns the identity for it.
    ExpectMatrixNear(InvertMatrix(singular), IdentityMatrix());
}

// Two capsules given by segment end points and radii; expected is 1 when they overlap and 0
// otherwise.
struct CapsuleCase {
    const char* name;
    KitVector a1, a2;
    float ra;
    KitVector b1, b2;
    float rb;
    int expected;
};

TEST(Capsules, ClosestDistanceStrictlyBelowTheRadii) {
    const CapsuleCase cases[] = {
        {"parallel, exactly touching", {0, 0, 0}, {0, 10, 0}, 1, {3, 0, 0}, {3, 10, 0}, 2, 0},
        {"parallel, just inside", {0, 0, 0}, {0, 10, 0}, 1, {2.99f, 0, 0}, {2.99f, 10, 0}, 2, 1},
        {"crossing segments", {-5, 0, 0}, {5, 0, 0}, 0.1f, {0, -5, 0.1f}, {0, 5, 0.1f}, 0.1f, 1},
        {"end beyond the other segment", {0, 0, 0}, {0, 10, 0}, 1, {0, 12, 0}, {0, 20, 0}, 1, 0},
        {"end caps overlap", {0, 0, 0}, {0, 10, 0}, 1, {0, 11.5f, 0}, {0, 20, 0}, 1, 1},
        {"a point against a segment", {1, 5, 0}, {1, 5, 0}, 0.5f, {0, 0, 0}, {0, 10, 0}, 0.6f, 1},
        {"two points", {0, 0, 0}, {0, 0, 0}, 1, {0, 0, 2}, {0, 0, 2}, 1, 0},
        // The player's body capsule against a boss sword far away.
        {"game bodies apart", {0, 3.5f, -70}, {0, 10.5f, -80}, 7, {0, 10, 90}, {0, 30, 80}, 20, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CapsulesOverlap(c.a1, c.a2, c.ra, c.b1, c.b2, c.rb), c.expected) << c.name;
        // Each case is checked again with the capsules swapped, since the result must not depend
        // on argument order.
        EXPECT_EQ(CapsulesOverlap(c.b1, c.b2, c.rb, c.a1, c.a2, c.ra), c.expected) << c.name << " (swapped)";
    }
}

TEST(Random, UniformOverTheWholeRangeAndRepeatable) {
    KitTest_SetRandomSeed(42);
    int counts[10] = {};
    std::vector<int> first;
    // With seed 42, each of 10000 draws over 0..9 must land within 150 of 1000 per value, and
    // reseeding replays the first 20 draws. A bound of 0 or below gives 0.
    for (int i = 0; i < 10000; ++i) {
        int r = RandomUpTo(9);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 9);
        ++counts[r];
        if (i < 20) first.push_back(r);
    }
    for (int c : counts) EXPECT_NEAR(c, 1000, 150);
    KitTest_SetRandomSeed(42);
    for (int v : first) EXPECT_EQ(RandomUpTo(9), v);
    EXPECT_EQ(RandomUpTo(0), 0);
    EXPECT_EQ(RandomUpTo(-3), 0);
}

TEST(Handles, ReuseAndRejectStaleHandles) {
    HandleTable<int> table;
    int a = table.Create(std::make_unique<int>(1));
    int b = table.Create(std::make_unique<int>(2));
    // Handles are slot indices from 0. A released slot reads as nullptr and refuses a second
    // release, and it is the slot the next Create takes.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(table.Release(a), 0);
    EXPECT_EQ(table.Get(a), nullptr);
    EXPECT_EQ(table.Release(a), -1);   // twice
    EXPECT_EQ(table.Get(-1), nullptr);
    EXPECT_EQ(table.Get(99), nullptr);
    EXPECT_EQ(table.Create(std::make_unique<int>(3)), 0);   // slot reused
}

TEST(Files, ReadThroughHandlesWithCp932Paths) {
    // "Roaring - コピー.txt": the effect name the game opens, in CP932 bytes.
    const std::string cp932 = std::string(::testing::TempDir()) + "Roaring - \x83\x52\x83\x73\x81\x5b.txt";
    const std::string utf8 = std::string(::testing::TempDir()) + "Roaring - \xe3\x82\xb3\xe3\x83\x94\xe3\x83\xbc.txt";
    // The file is written under its UTF-8 name but opened by its CP932 name, so these checks pass
    // only if the file layer converts the path.
    FILE* f = std::fopen(utf8.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("hello effects", f);
    std::fclose(f);

    // "hello effects" is 13 bytes; after seeking to 6, a 32-byte read returns the 7 that remain,
    // and a further read returns 0 at the end.
    EXPECT_EQ(QueryFileSize(cp932.c_str()), 13);
    FileHandle h = OpenReadFile(cp932.c_str(), 0);
    ASSERT_NE(h, 0);
    char buffer[32] = {};
    EXPECT_EQ(ReadFileBytes(h, buffer, 5), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(SeekReadFile(h, 6), 0);
    EXPECT_EQ(ReadFileBytes(h, buffer, 32), 7);
    EXPECT_EQ(ReadFileBytes(h, buffer, 32), 0);
    EXPECT_EQ(CloseReadFile(h), 0);
    // A closed handle is refused by both close and read. File handles fail as 0, unlike the -1 of
    // other kinds.
    EXPECT_EQ(CloseReadFile(h), -1);
    EXPECT_EQ(ReadFileBytes(h, buffer, 1), -1);

    EXPECT_EQ(OpenReadFile("no/such/file", 0), 0);
    EXPECT_EQ(QueryFileSize("no/such/file"), -1);
    EXPECT_EQ(OpenReadFile(nullptr, 0), 0);
    std::remove(utf8.c_str());
}

TEST(Files, InvalidCp932BytesStillGiveUsableText) {
    std::string s = ConvertCp932ToUtf8("ab\x81");   // a lead byte with no trail byte
    // Only the first two characters are pinned for the lone lead byte; what follows them is left
    // open.
    EXPECT_EQ(s.substr(0, 2), "ab");
    EXPECT_EQ(ConvertCp932ToUtf8("\x83\x52"), "\xe3\x82\xb3");
    EXPECT_EQ(ConvertUtf8ToCp932("\xe3\x82\xb3"), "\x83\x52");
}

TEST(Input, KeyTableAndMouseBeforeAnyEvent) {
    char keys[256];
    // A fresh key table can be read before any event arrives; a null table gives -1, and codes
    // outside 0..255 never report as down.
    EXPECT_EQ(ReadKeyboard(keys), 0);
    EXPECT_EQ(ReadKeyboard(nullptr), -1);
    EXPECT_EQ(IsKeyDown(-1), 0);
    EXPECT_EQ(IsKeyDown(256), 0);
}

}  // namespace
