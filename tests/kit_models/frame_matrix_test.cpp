// Frame matrices of an unanimated model: the rest chain (translation,
// rotation order, scale, parents), the placement (scale, rotation X then Y
// then Z, translation), facing, skinning matrices, and the queries' answers
// for bad handles, names and indices.
#include <cmath>

#include "kit_model_pose.h"
#include "model_fixture.h"

namespace {

// Root: scale 2, turned a quarter about y, at (10, 0, 0). Arm below it: at
// (0, 5, 0), turned a quarter about x and about z in the order Z, X, Y.
// Loose: a child of Arm that does not take its parent's transform.
Mv1Builder ChainModel() {
    Mv1Builder b;
    b.frames.push_back(MakeFrame("Root", -1, {10, 0, 0}, {0, kHalfPi, 0}, 0, {2, 2, 2}));
    b.frames.push_back(MakeFrame("Arm", 0, {0, 5, 0}, {kHalfPi, 0, kHalfPi}, 4));
    FrameSpec loose = MakeFrame("Loose", 1, {0, 0, 7});
    loose.flags = 0x2;
    b.frames.push_back(loose);
    b.frames.push_back(MakeFrame("ArmXYZ", 0, {0, 5, 0}, {kHalfPi, 0, kHalfPi}, 0));
    return b;
}

struct ChainCase {
    const char* frame;
    KitVector position, rotation, scale;
    KitVector x, y, z, origin;
};

TEST(FrameMatrix, RestChainAndPlacementMatchHandWorkedValues) {
    // Root's axes are (0,0,-2), (0,2,0), (2,0,0) at (10,0,0). Arm in Z-X-Y
    // order turns its axes to (0,0,1), (-1,0,0), (0,-1,0) before Root's;
    // in X-Y-Z order the same angles give (0,1,0), (0,0,1), (1,0,0).
    // Placement: scale 0.5, a half turn about y, then (1, 2, 3).
    const KitVector none{0, 0, 0}, unit{1, 1, 1};
    const ChainCase cases[] = {
        {"Root", none, none, unit, {0, 0, -2}, {0, 2, 0}, {2, 0, 0}, {10, 0, 0}},
        {"Arm", none, none, unit, {2, 0, 0}, {0, 0, 2}, {0, -2, 0}, {10, 10, 0}},
        {"ArmXYZ", none, none, unit, {0, 2, 0}, {2, 0, 0}, {0, 0, -2}, {10, 10, 0}},
        {"Loose", none, none, unit, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 7}},
        {"Arm", {1, 2, 3}, {0, kPi, 0}, {0.5f, 0.5f, 0.5f}, {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {-4, 7, 3}},
        {"Loose", {1, 2, 3}, {0, kPi, 0}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -0.5f}, {1, 2, -0.5f}},
    };
    LoadedModel model(ChainModel().File());
    ASSERT_GE(model.handle(), 0);
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_EQ(SetModelPosition(model, c.position), 0);
        ASSERT_EQ(SetModelRotation(model, c.rotation), 0);
        ASSERT_EQ(SetModelScale(model, c.scale), 0);
        int frame = FindModelFrame(model, c.frame);
        ASSERT_GE(frame, 0);
        EXPECT_TRUE(NearMatrix(GetFrameWorldMatrix(model, frame), c.x, c.y, c.z, c.origin));
    }
}

TEST(FrameMatrix, UnplacedRestPoseIsTheBasesOwnWorldMatricesAlsoWhenKeyed) {
    Mv1Builder b = ChainModel();
    FrameSpec pre = MakeFrame("Pre", 1, {1, 2, 3}, {0.3f, -0.2f, 0.9f}, 5, {1, 2, 0.5f});
    pre.flags = 0x4 | 0x8;
    pre.preRotation = {0.1f, 0.2f, 0.3f};
    pre.postRotation = {-0.4f, 0.5f, 0.0f};
    b.frames.push_back(pre);
    // An animation of its own that keys Pre and Arm at their rest values:
    // the evaluation's quaternions must rebuild the rest matrices.
    auto keys = [](uint8_t dataType, Vec3f v) {
        KeySetSpec k;
        k.keyType = 1;
        k.dataType = dataType;
        k.flags = Mv1KeyFlags::OneKey;
        k.values = {v.x, v.y, v.z};
        return k;
    };
    AnimSetSpec rest;
    rest.name = "Rest";
    rest.totalTime = 1;
    for (int frame : {1, 4}) {
        AnimSpec a;
        a.frame = frame;
        const FrameSpec& f = b.frames[size_t(frame)];
        a.keySets = {keys(0, f.rotation), keys(5, f.scale), keys(10, f.translation)};
        rest.anims.push_back(a);
    }
    b.animSets.push_back(rest);
    LoadedModel model(b.File());
    ASSERT_GE(model.handle(), 0);
    const ModelBase* base = GetModelBase(GetModelBaseOfModel(model));
    ASSERT_NE(base, nullptr);
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "keyed at rest" : "at rest");
        if (animated) {
            ASSERT_GE(AttachModelAnimation(model, 0, -1, TRUE), 0);
        }
        int count = 0;
        const Matrix4* world = GetModelFrameWorldMatrices(model, &count);
        ASSERT_EQ(size_t(count), base->frames.size());
        for (int i = 0; i < count; ++i)
            for (int row = 0; row < 4; ++row)
                EXPECT_TRUE(Near(Row(world[i], row), Row(base->frames[size_t(i)].worldMatrix, row), 1e-5f)) << "frame " << i;
    }
}

TEST(FrameMatrix, PlacementTurnsAboutXThenYThenZ) {
    Mv1Builder b;
    b.frames.push_back(MakeFrame("Up", -1, {0, 1, 0}));
    LoadedModel model(b.File());
    ASSERT_GE(model.handle(), 0);
    // (0,1,0): a quarter about x takes it to (0,0,1), then a quarter about
    // y to (1,0,0); y first would leave it for x to turn to (0,0,1).
    SetModelRotation(model, {kHalfPi, kHalfPi, 0});
    EXPECT_TRUE(Near(Row(GetFrameWorldMatrix(model, 0), 3), {1, 0, 0}));
    // z last: (0,1,0) about x to (0,0,1) is untouched by a turn about z.
    SetModelRotation(model, {kHalfPi, 0, kHalfPi});
    EXPECT_TRUE(Near(Row(GetFrameWorldMatrix(model, 0), 3), {0, 0, 1}));
    Matrix4 expected = MultiplyMatrix(MultiplyMatrix(MakeXRotation(kHalfPi), MakeYRotation(0)), MakeZRotation(kHalfPi));
    Matrix4 placement = GetModelPlacementMatrix(model);
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(Near(Row(placement, row), Row(expected, row), 1e-6f));
}

TEST(FrameMatrix, FacingAngleLooksAlongMinusSinMinusCos) {
    Mv1Builder b;
    b.frames.push_back(MakeFrame("Nose", -1, {0, 0, -1}));   // the model's front is -Z
    LoadedModel model(b.File());
    ASSERT_GE(model.handle(), 0);
    for (float y : {0.0f, 0.5f, kHalfPi, 2.5f, -1.0f}) {
        SetModelRotation(model, {0, y, 0});
        EXPECT_TRUE(Near(Row(GetFrameWorldMatrix(model, 0), 3), {-std::sin(y), 0, -std::cos(y)}, 1e-6f)) << y;
    }
}

TEST(FrameMatrix, SkinningMatrixIsTheOffsetTimesTheBonesWorldMatrix) {
    Mv1Builder b = ChainModel();
    SkinBoneSpec bone;
    bone.frame = 1;   // Arm
    bone.offsetMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, -10, -10, 0};   // the arm's bind origin back to 0
    bone.identity = 0;
    bone.users = {{1, 0}};
    b.skinBones.push_back(bone);
    b.frames[1].usedSkinBones = {0};
    LoadedModel model(b.File());
    ASSERT_GE(model.handle(), 0);
    SetModelPosition(model, {0, 0, 5});
    int count = -1;
    const Matrix4* skin = GetModelSkinningMatrices(model, &count);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(count, 1);
    // A bind-pose point at the arm's origin (10, 10, 0) lands on the arm's
    // world origin; one a unit along world x (the arm's bind-pose x) follows
    // the arm's x axis (2, 0, 0).
    EXPECT_TRUE(Near(VectorTransform({10, 10, 0}, skin[0]), {10, 10, 5}));
    EXPECT_TRUE(Near(VectorTransform({11, 10, 0}, skin[0]), {12, 10, 5}));

    int frames = -1;
    const Matrix4* world = GetModelFrameWorldMatrices(model, &frames);
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(frames, 4);
    EXPECT_TRUE(Near(Row(world[1], 3), {10, 10, 5}));
    // The arrays follow a change of placement.
    SetModelPosition(model, {0, 0, 0});
    world = GetModelFrameWorldMatrices(model, &frames);
    EXPECT_TRUE(Near(Row(world[1], 3), {10, 10, 0}));
    skin = GetModelSkinningMatrices(model, &count);
    EXPECT_TRUE(Near(VectorTransform({10, 10, 0}, skin[0]), {10, 10, 0}));
}

TEST(FrameMatrix, BadHandlesNamesAndIndicesGiveTheDocumentedAnswers) {
    LoadedModel model(ChainModel().File());
    ASSERT_GE(model.handle(), 0);
    const Matrix4 identity = IdentityMatrix();
    auto isIdentity = [&](const Matrix4& m) { return NearMatrix(m, Row(identity, 0), Row(identity, 1), Row(identity, 2), Row(identity, 3), 0.0f); };

    EXPECT_EQ(FindModelFrame(model, "mixamorig:Nothing"), -2);
    EXPECT_EQ(FindModelFrame(model, nullptr), -2);
    EXPECT_EQ(FindModelFrame(-1, "Root"), -1);
    EXPECT_EQ(FindModelFrame(model, "Arm"), 1);
    EXPECT_TRUE(isIdentity(GetFrameWorldMatrix(model, -2)));
    EXPECT_TRUE(isIdentity(GetFrameWorldMatrix(model, 4)));
    EXPECT_TRUE(isIdentity(GetFrameWorldMatrix(-1, 0)));
    EXPECT_TRUE(isIdentity(GetModelPlacementMatrix(99)));

    int count = 7;
    EXPECT_EQ(GetModelFrameWorldMatrices(-1, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GetModelSkinningMatrices(model, &count), nullptr);   // no skin bones
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GetModelMeshCount(-1), -1);
    EXPECT_EQ(GetModelMeshCount(model), 0);
    EXPECT_EQ(SetModelPosition(-1, {1, 2, 3}), -1);
    EXPECT_EQ(SetModelRotation(12345, {1, 2, 3}), -1);
    EXPECT_EQ(SetModelScale(-1, {1, 2, 3}), -1);
}

TEST(FrameMatrix, MaterialDiffuseIsPerInstanceAndSeenByDrawing) {
    std::vector<uint8_t> file = MakeTriangleModel().File();
    LoadedModel a(file, "_a");
    LoadedModel b(file, "_b");
    ASSERT_GE(a.handle(), 0);
    ASSERT_GE(b.handle(), 0);
    FloatColor own = GetMaterialDiffuse(a, 0);
    EXPECT_EQ(own.r, 1.0f);
    EXPECT_EQ(own.a, 1.0f);
    ASSERT_EQ(SetMaterialDiffuse(a, 0, MakeFloatColor(255, 0, 0, 1)), 0);
    EXPECT_EQ(GetMaterialDiffuse(a, 0).r, 255.0f);
    EXPECT_EQ(GetMaterialDiffuse(b, 0).r, 1.0f);
    int count = 0;
    const FloatColor* colors = GetModelMaterialDiffuses(a, &count);
    ASSERT_NE(colors, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(colors[0].r, 255.0f);
    EXPECT_EQ(SetMaterialDiffuse(a, 1, own), -1);
    EXPECT_EQ(GetMaterialDiffuse(a, -1).r, -1.0f);
    EXPECT_EQ(GetModelMaterialDiffuses(-1, &count), nullptr);

    EXPECT_EQ(GetModelMeshCount(a), 1);
    EXPECT_EQ(GetMeshTriangleListCount(a, 0), 1);
    EXPECT_EQ(GetMeshTriangleListCount(a, 1), -1);
    EXPECT_EQ(GetMeshTriangleList(a, 0, 0), 0);
    EXPECT_EQ(GetMeshTriangleList(a, 0, 1), -1);
    EXPECT_EQ(GetTriangleListVertexKind(a, 0), 0);
    EXPECT_EQ(GetTriangleListVertexKind(a, 1), -1);
}

}  // namespace
