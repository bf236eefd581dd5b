// Frames: vertex data (packed positions, skin weights, the three normal
// kinds), the frame tree, transforms, change entries, and skin bones with
// their users given or worked out.
#include <gtest/gtest.h>

#include <cmath>

#include "kit_math.h"
#include "reader_test_support.h"

namespace {

// A model of one frame with the given vertex data, and (when bones > 0)
// that many skin bones, all used by the frame.
Mv1Builder OneFrame(uint16_t vertexFlags, uint16_t m, int positions, int normals, std::vector<uint8_t> data,
                    int bones = 0) {
    Mv1Builder b;
    FrameSpec f;
    f.name = "Body";
    f.vertexFlags = vertexFlags;
    f.maxBonesPerVertex = m;
    f.positionCount = positions;
    f.normalCount = normals;
    f.vertexData = std::move(data);
    // Bone i goes to position i of frame 0's used list and gets the one user (frame 0, position
    // i), so the users the file gives match what the frame implies.
    for (int i = 0; i < bones; ++i) {
        f.usedSkinBones.push_back(i);
        b.skinBones.push_back(SkinBoneSpec{});
        b.skinBones.back().users = {{0, i}};
    }
    b.frames.push_back(f);
    return b;
}

void WriteFloatPositions(ByteWriter& w, int count) {
    for (int i = 0; i < count; ++i) w.F32(float(i)).F32(0).F32(0);
}

TEST(Mv1Frames, PackedPositionsScaleSixtyThousandthsOfTheRange) {
    ByteWriter w;
    // Six floats lead the packed data, and the expectations show each axis read as min + value *
    // width / 60000.
    const float range[6] = {1.0f, 2.0f, -3.0f, 6.0f, 0.5f, 10.0f};   // min, width per axis
    for (float r : range) w.F32(r);
    // Each position stores one 16-bit value on all three axes: 0 gives the minimums (1, -3, 0.5)
    // and 60000 gives min + width (3, 3, 10.5).
    for (uint16_t v : {0, 60000, 65535}) w.U16(v).U16(v).U16(v);
    ReadModel m;
    // Flags 0x4 | 0x8 select the packed form; with no bones per vertex and no normals the data is
    // only the 24-byte range and three 6-byte positions.
    Read(OneFrame(0x4 | 0x8, 0, 3, 0, w.bytes).File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    const std::vector<KitVector>& p = m.base->positions;
    ASSERT_EQ(p.size(), 3u);
    // Value 0 must give the minimum exactly, with no rounding from the scale.
    EXPECT_EQ(p[0].x, 1.0f);
    EXPECT_EQ(p[0].y, -3.0f);
    EXPECT_FLOAT_EQ(p[1].x, 3.0f);
    EXPECT_FLOAT_EQ(p[1].y, 3.0f);
    EXPECT_FLOAT_EQ(p[1].z, 10.5f);
    // Exact equality fixes the float steps: multiply by the width, divide by 60000, then add the
    // minimum, giving about 3.18, past the range's top of 3.
    EXPECT_EQ(p[2].x, 65535.0f * 2.0f / 60000.0f + 1.0f);   // beyond the range, in single precision
    EXPECT_EQ(p[2].z, 65535.0f * 10.0f / 60000.0f + 0.5f);
}

TEST(Mv1Frames, WeightsMissingFromOneAreGivenToTheLastBone) {
    ByteWriter w;
    // The four positions take 48 bytes; each vertex's weight list follows, with up to m = 2 (bone,
    // weight) byte pairs.
    WriteFloatPositions(w, 4);
    w.U8(0).U8(0x80).U8(1).U8(0x7F);   // 128/255 + 127/255 is exactly 1
    w.U8(0).U8(0x80).U8(1).U8(0x70);   // below 1: the last weight takes the rest
    w.U8(1).U8(0x80).U8(0xFF);         // one bone and the terminator: left alone
    w.U8(0xFF);                        // no bones at all
    ReadModel m;
    // The weights array gets m slots per position, 2 * 4 = 8 in all, whether or not a vertex fills
    // them.
    Read(OneFrame(0x0, 2, 4, 0, w.bytes, 2).File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    const std::vector<BoneWeight>& pairs = m.base->weights;
    ASSERT_EQ(pairs.size(), 8u);
    // 128/255 + 127/255 is exactly 1, so nothing is added to the first vertex.
    EXPECT_EQ(pairs[0].weight + pairs[1].weight, 1.0f);
    EXPECT_EQ(pairs[1].weight, 127.0f / 255.0f);
    const float sum = 128.0f / 255.0f + 112.0f / 255.0f;
    EXPECT_EQ(pairs[3].bone, 1);
    // The second vertex sums to 240/255, so its last weight, bone 1, gets 1 - sum, about 15/255,
    // added in float.
    EXPECT_EQ(pairs[3].weight, (112.0f / 255.0f) + (1.0f - sum));
    EXPECT_EQ(pairs[4].bone, 1);
    // A list cut short by the 0xFF terminator keeps its weights as read: 128/255 stays, though it
    // sums below 1.
    EXPECT_EQ(pairs[4].weight, 128.0f / 255.0f);
    // The terminator's slot is stored as bone -1, and nothing more is read for that vertex.
    EXPECT_EQ(pairs[5].bone, -1);
    EXPECT_EQ(pairs[6].bone, -1);
    EXPECT_EQ(pairs[7].bone, 0);   // never read: stays (0, 0)
    EXPECT_EQ(pairs[7].weight, 0.0f);
}

TEST(Mv1Frames, FullWeightListsHaveNoTerminatorAndWideFormsReadSixteenBits) {
    ByteWriter w;
    WriteFloatPositions(w, 2);
    // m = 4, 16-bit bones and weights: four entries, then the next vertex.
    for (int i = 0; i < 4; ++i) w.U16(uint32_t(i)).U16(16383);
    // The second vertex: bone 3 with weight 0xFFFF, which reads as 1.0, then 0xFFFF as the 16-bit
    // terminator.
    w.U16(3).U16(0xFFFF).U16(0xFFFF);
    ReadModel m;
    // Flags 0x10 | 0x20 widen both bone numbers and weights to 16 bits; with m = 4 each vertex
    // takes up to four 4-byte pairs.
    Read(OneFrame(0x10 | 0x20, 4, 2, 0, w.bytes, 4).File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    const std::vector<BoneWeight>& pairs = m.base->weights;
    ASSERT_EQ(pairs.size(), 8u);
    EXPECT_EQ(pairs[3].bone, 3);
    // Four weights of 16383/65535 sum to 65532/65535, so bone 3 gets the missing 3/65535 on top of
    // its own.
    EXPECT_GT(pairs[3].weight, 16383.0f / 65535.0f);   // took up what the four missed
    EXPECT_EQ(pairs[4].bone, 3);
    EXPECT_EQ(pairs[4].weight, 1.0f);
    // The slot after a lone weight of 1.0 holds the terminator as bone -1.
    EXPECT_EQ(pairs[5].bone, -1);
}

TEST(Mv1Frames, NoWeightsAreReadWithoutBonesPerVertex) {
    ByteWriter w;
    WriteFloatPositions(w, 1);
    w.F32(0).F32(1).F32(0);   // the normal follows the positions at once
    ReadModel m;
    // m = 0 skips the weight section, so the 12-byte normal follows the 12-byte position.
    Read(OneFrame(0x3, 0, 1, 1, w.bytes).File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_EQ(m.base->normals[0].normal.y, 1.0f);
}

TEST(Mv1Frames, NormalsOfEachKind) {
    struct Case {
        uint16_t flags;
        std::vector<uint8_t> data;
        FrameNormal expected;
    };
    auto positions = [] {
        ByteWriter w;
        WriteFloatPositions(w, 1);
        return w;
    };
    ByteWriter bytes = positions();
    // Nine signed bytes, normal then tangent then binormal, each divided by 127: -128 reads as
    // -128/127, a little past -1, with no clamping.
    for (int8_t v : {-127, 0, 127, -128, 1, 0, 0, 0, 64}) bytes.U8(uint8_t(v));
    ByteWriter shorts = positions();
    // Shorts divide by 32767: 16384 gives 16384/32767, just above one half.
    for (int16_t v : {-32767, 16384, 32767}) shorts.U16(uint16_t(v));
    ByteWriter floats = positions();
    // Float normals are taken as stored; a length of 2.0 is not normalized.
    floats.F32(0.25f).F32(-0.5f).F32(2.0f);
    const Case cases[] = {
        {0x1 | 0x8 | 0x40, bytes.bytes,
         {{-1.0f, 0.0f, 1.0f}, {-128.0f / 127.0f, 1.0f / 127.0f, 0.0f}, {0.0f, 0.0f, 64.0f / 127.0f}}},
        {0x2 | 0x8, shorts.bytes, {{-1.0f, 16384.0f / 32767.0f, 1.0f}, {}, {}}},
        {0x3 | 0x8, floats.bytes, {{0.25f, -0.5f, 2.0f}, {}, {}}},
    };
    // Only the first case sets 0x40; the others expect a zero tangent and binormal, as nothing is
    // read for them without that flag.
    for (const Case& c : cases) {
        ReadModel m;
        Read(OneFrame(c.flags, 0, 1, 1, c.data).File(), m);
        ASSERT_TRUE(m.ok()) << m.error;
        const FrameNormal& n = m.base->normals[0];
        EXPECT_EQ(n.normal.x, c.expected.normal.x) << c.flags;
        EXPECT_EQ(n.normal.y, c.expected.normal.y) << c.flags;
        EXPECT_EQ(n.normal.z, c.expected.normal.z) << c.flags;
        EXPECT_EQ(n.tangent.x, c.expected.tangent.x) << c.flags;
        EXPECT_EQ(n.tangent.y, c.expected.tangent.y) << c.flags;
        EXPECT_EQ(n.binormal.z, c.expected.binormal.z) << c.flags;
        // The frame's tangent flag follows bit 0x40 of the vertex flags.
        EXPECT_EQ((m.base->frames[0].flags & FRAME_HAS_TANGENTS) != 0, (c.flags & 0x40) != 0) << c.flags;
    }
}

TEST(Mv1Frames, BuildsTheTreeFromTheLinks) {
    Mv1Builder b;
    // A is a root with children B and C, D is a child of B, and E is a second root.
    const int parents[] = {-1, 0, 0, 1, -1};
    for (int i = 0; i < 5; ++i) {
        b.frames.push_back(FrameSpec{});
        b.frames.back().name = std::string(1, char('A' + i));
        b.frames.back().parent = parents[i];
    }
    ReadModel m;
    Read(b.File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    const std::vector<ModelFrame>& f = m.base->frames;
    EXPECT_EQ(m.base->firstTopLevelFrame, 0);
    EXPECT_EQ(m.base->lastTopLevelFrame, 4);
    EXPECT_EQ(m.base->topLevelFrameCount, 2);
    // Children are linked in file order: B is the first child and C the last, and the two are
    // siblings.
    EXPECT_EQ(f[0].firstChild, 1);
    EXPECT_EQ(f[0].lastChild, 2);
    EXPECT_EQ(f[1].nextSibling, 2);
    EXPECT_EQ(f[2].prevSibling, 1);
    EXPECT_EQ(f[3].parent, 1);
    // The two roots are linked as siblings too, A then E, which makes the first and last top-level
    // frames 0 and 4.
    EXPECT_EQ(f[0].nextSibling, 4);
    EXPECT_EQ(f[4].prevSibling, 0);
    EXPECT_EQ(f[4].parent, -1);
}

TEST(Mv1Frames, ReadsTransformsAndOptionalRotations) {
    Mv1Builder b;
    FrameSpec f;
    f.name = "Arm";
    f.translation = {1, 2, 3};
    f.scale = {2, 3, 4};
    f.rotation = {0.1f, 0.2f, 0.3f};
    f.rotationOrder = 4;
    f.quaternion = {0.5f, 0.5f, 0.5f, 0.5f};
    // 0x100 has no named constant; the flags come back exactly as stored, that bit included.
    f.flags = FRAME_HAS_PRE_ROTATION | FRAME_HAS_POST_ROTATION | FRAME_IGNORES_PARENT | 0x100;
    f.preRotation = {0.4f, 0, 0};
    f.postRotation = {0, 0, -0.4f};
    f.smoothingAngle = 1.25f;
    b.frames.push_back(f);
    b.frames.push_back(FrameSpec{});
    b.frames[1].flags = FRAME_HAS_POST_ROTATION;   // post-rotation alone
    b.frames[1].postRotation = {0, 0.7f, 0};
    // The same file is read with and without IgnoreScaling; only the scale changes, to 1 on each
    // axis when it is set.
    for (int ignore : {0, 1}) {
        ReadSettings settings;
        settings.options.IgnoreScaling = ignore;
        ReadModel m;
        Read(b.File(), m, settings);
        ASSERT_TRUE(m.ok()) << m.error;
        const ModelFrame& r = m.base->frames[0];
        EXPECT_EQ(r.translation.z, 3.0f);
        EXPECT_EQ(r.scale.y, ignore ? 1.0f : 3.0f);
        EXPECT_EQ(r.rotation.y, 0.2f);
        EXPECT_EQ(r.rotationOrder, 4);
        EXPECT_EQ(r.restQuaternion[3], 0.5f);
        EXPECT_EQ(r.flags, f.flags);
        EXPECT_EQ(r.preRotation.x, 0.4f);
        EXPECT_EQ(r.postRotation.z, -0.4f);
        EXPECT_EQ(r.smoothingAngle, 1.25f);
        EXPECT_EQ(m.base->frames[1].postRotation.y, 0.7f);
        // Each optional rotation is read only under its own flag: frame 1 lacks the pre-rotation
        // flag, so its pre-rotation stays zero.
        EXPECT_EQ(m.base->frames[1].preRotation.x, 0.0f);
    }
}

TEST(Mv1Frames, ChangeEntriesBecomeWordPositionsInTheTables) {
    Mv1Builder b;
    // Tables of 16 and 8 bytes, that is 4 and 2 words.
    b.drawMaterialChangeTable.assign(16, 0xAA);
    b.matrixChangeTable.assign(8, 0x55);
    FrameSpec f;
    f.drawMaterialChange = {1, 6, 0x4, 2};   // position 6 rounds down to 4
    // Position 4 is already on a word boundary and stays 4.
    f.matrixChange = {0, 4, 0x80000000u, 1};
    b.frames.push_back(f);
    ReadModel m;
    Read(b.File(), m);
    ASSERT_TRUE(m.ok()) << m.error;
    const ModelFrame& r = m.base->frames[0];
    EXPECT_EQ(r.drawMaterialChange.tablePosition, 4u);
    EXPECT_EQ(r.drawMaterialChange.wordIndex, 1u);
    EXPECT_EQ(r.drawMaterialChange.firstBitMask, 0x4u);
    EXPECT_EQ(r.drawMaterialChange.wordCount, 2u);
    EXPECT_EQ(r.matrixChange.tablePosition, 4u);
    // Both tables are copied byte for byte.
    EXPECT_EQ(m.base->drawMaterialChangeTable, b.drawMaterialChangeTable);
    EXPECT_EQ(m.base->matrixChangeTable, b.matrixChangeTable);
}

// Two frames that use bones 1 and 0, and 1: the users lists, given by the
// file or worked out from the frames, come out the same.
TEST(Mv1Frames, SkinBoneUsersAreGivenOrWorkedOut) {
    // The same model is read twice, once with users written in the file and once left to be worked
    // out from each frame's used skin bones.
    for (bool given : {true, false}) {
        Mv1Builder b;
        b.frames.resize(2);
        b.frames[0].usedSkinBones = {1, 0};
        b.frames[1].usedSkinBones = {1};
        b.skinBones.resize(2);
        b.skinBones[0].frame = 0;
        b.skinBones[1].frame = 1;
        b.skinBones[1].identity = 0;
        b.skinBones[1].offsetMatrix[9] = 5.0f;
        // Bone 0 sits at position 1 of frame 0's list, and bone 1 at position 0 of both frames'
        // lists.
        b.skinBones[0].users = {{0, 1}};
        b.skinBones[1].users = {{0, 0}, {1, 0}};
        for (SkinBoneSpec& s : b.skinBones) {
            s.usersGiven = given;
            s.userCount = int32_t(s.users.size());
        }
        ReadModel m;
        Read(b.File(), m);
        ASSERT_TRUE(m.ok()) << m.error;
        const ModelBase& base = *m.base;
        // The frames' used lists are joined in frame order, {1, 0} then {1}, so frame 1's run
        // starts at 2.
        EXPECT_EQ(base.frameSkinBones, (std::vector<int32_t>{1, 0, 1}));
        EXPECT_EQ(base.frames[0].usedSkinBones.start, 0);
        EXPECT_EQ(base.frames[1].usedSkinBones.start, 2);
        // The offset matrix and its identity flag come back as stored.
        EXPECT_EQ(base.skinBones[1].offsetMatrix[9], 5.0f);
        EXPECT_EQ(base.skinBones[1].offsetIsIdentity, 0);
        ASSERT_EQ(base.skinBones[0].users.count, 1) << given;
        ASSERT_EQ(base.skinBones[1].users.count, 2) << given;
        const SkinBoneUser& u0 = base.skinBoneUsers[size_t(base.skinBones[0].users.start)];
        EXPECT_EQ(u0.frame, 0);
        EXPECT_EQ(u0.position, 1);
        const SkinBoneUser& u1 = base.skinBoneUsers[size_t(base.skinBones[1].users.start + 1)];
        EXPECT_EQ(u1.frame, 1);
        EXPECT_EQ(u1.position, 0);
    }
}

// Compares element by element within 1e-6, so matrices built by different float steps still match.
bool SameMatrix(const Matrix4& a, const Matrix4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-6f) return false;
    return true;
}

TEST(FrameRestMatrix, KindsAndTheRotationOrder) {
    ModelFrame f;
    int kind = -1;
    // A default frame gives the identity and kind 0.
    EXPECT_TRUE(SameMatrix(MakeFrameRestMatrix(f, &kind), IdentityMatrix()));
    EXPECT_EQ(kind, 0);
    f.scale = {1.00000012f, 1, 1};   // the float just above 1: not scaled
    EXPECT_TRUE(SameMatrix(MakeFrameRestMatrix(f, &kind), IdentityMatrix()));
    EXPECT_EQ(kind, 0);
    // Two float steps above 1 count as scaled and give kind 2, where one step did not.
    f.scale = {1.00000024f, 1, 1};
    MakeFrameRestMatrix(f, &kind);
    EXPECT_EQ(kind, 2);
    f.scale = {1, 1, 1};
    f.translation = {1, 2, 3};
    Matrix4 t = MakeFrameRestMatrix(f, &kind);
    EXPECT_EQ(kind, 1);
    // The translation lands in row 3, its z at m[3][2].
    EXPECT_EQ(t.m[3][2], 3.0f);

    f.scale = {2, 2, 2};
    f.rotation = {0.3f, -0.2f, 0.9f};
    f.rotationOrder = 5;   // Z, Y, X
    f.flags = FRAME_HAS_POST_ROTATION;
    f.postRotation = {0.1f, 0.2f, 0.3f};
    // The expected matrix multiplies left to right: scale, the rotations in order 5, the inverse
    // post-rotation, then the translation.
    Matrix4 expected = MakeScaleMatrix({2, 2, 2});
    expected = MultiplyMatrix(expected, MakeZRotation(0.9f));
    expected = MultiplyMatrix(expected, MakeYRotation(-0.2f));
    expected = MultiplyMatrix(expected, MakeXRotation(0.3f));
    // The inverse post-rotation: X, Y, Z with the angles negated.
    expected = MultiplyMatrix(expected, MakeXRotation(-0.1f));
    expected = MultiplyMatrix(expected, MakeYRotation(-0.2f));
    expected = MultiplyMatrix(expected, MakeZRotation(-0.3f));
    expected = MultiplyMatrix(expected, MakeTranslationMatrix({1, 2, 3}));
    EXPECT_TRUE(SameMatrix(MakeFrameRestMatrix(f, &kind), expected));
    // Over these cases kind 0 means no change, kind 1 translation alone, and kind 2 any scale or
    // rotation.
    EXPECT_EQ(kind, 2);
}

}  // namespace
