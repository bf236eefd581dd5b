// Animation evaluation through the kit's calls on writer-built files: a
// two-key animation at its mid time (vector lerp, quaternion slerp, Euler
// keys in a non-XYZ order, an additive set), the two quaternion key types
// around a pre-rotation, attaching by name and by number, and what a
// release does to animations played from the released model, and the
// recorder's view of the time and weight calls.
#include <cmath>
#include <string>
#include <vector>

#include "kit_test.h"
#include "model_fixture.h"

namespace {

constexpr float kQuarterPi = 0.785398163f;
const float kC45 = std::cos(kQuarterPi), kS45 = std::sin(kQuarterPi);

// Root
//  Hip (0, 10, 0)
//   Hand (5, 0, 0), rotation (0, 0, pi/2) in the order Y, Z, X
//    Tip (0, 0, -3)
//   Wrist, pre-rotation a quarter about y
//    Finger (2, 0, 0)
Mv1Builder BodyModel() {
    Mv1Builder b;
    b.frames.push_back(MakeFrame("Root", -1, {0, 0, 0}));
    b.frames.push_back(MakeFrame("Hip", 0, {0, 10, 0}));
    b.frames.push_back(MakeFrame("Hand", 1, {5, 0, 0}, {0, 0, kHalfPi}, 2));
    b.frames.push_back(MakeFrame("Tip", 2, {0, 0, -3}));
    FrameSpec wrist = MakeFrame("Wrist", 1, {0, 0, 0});
    wrist.flags = 0x4;
    wrist.preRotation = {0, kHalfPi, 0};
    b.frames.push_back(wrist);
    b.frames.push_back(MakeFrame("Finger", 4, {2, 0, 0}));
    return b;
}

// An animation file's frames: the body's names in another order, and one
// the body lacks, so only matching by name finds the right frames.
const std::vector<std::string> kAnimationFrames = {"Extra", "Finger", "Wrist", "Tip", "Hand", "Hip", "Root"};

int AnimFrame(const char* name) {
    for (size_t i = 0; i < kAnimationFrames.size(); ++i)
        if (kAnimationFrames[i] == name) return int(i);
    return -1;
}

KeySetSpec Keys(uint8_t keyType, uint8_t dataType, std::vector<float> times, std::vector<float> values) {
    KeySetSpec k;
    k.keyType = keyType;
    k.dataType = dataType;
    k.times = std::move(times);
    k.values = std::move(values);
    return k;
}

AnimSpec Anim(const char* frame, std::vector<KeySetSpec> keySets) {
    AnimSpec a;
    a.frame = AnimFrame(frame);
    a.keySets = std::move(keySets);
    return a;
}

AnimSetSpec Set(const char* name, float total, std::vector<AnimSpec> anims, uint8_t flags = 0) {
    AnimSetSpec s;
    s.name = name;
    s.totalTime = total;
    s.flags = flags;
    s.anims = std::move(anims);
    return s;
}

Mv1Builder AnimationFile(std::vector<AnimSetSpec> sets) {
    Mv1Builder b;
    for (const std::string& name : kAnimationFrames) b.frames.push_back(MakeFrame(name.c_str(), -1, {0, 0, 0}));
    b.animSets = std::move(sets);
    return b;
}

KitVector Origin(ModelHandle model, const char* frame) { return Row(GetFrameWorldMatrix(model, FindModelFrame(model, frame)), 3); }

// Root slides (0,0,0) -> (10,0,20); Hip turns from none to a quarter about
// y (quaternions); Hand's Euler angles go (pi/4, pi/4, 0) -> (3pi/4, 3pi/4, 0)
// in its Y, Z, X order. Total 30, keys at 0 and 30.
AnimSetSpec MoveSet() {
    return Set("Move", 30,
               {Anim("Root", {Keys(1, 10, {0, 30}, {0, 0, 0, 10, 0, 20})}),
                Anim("Hip", {Keys(0, 0, {0, 30}, {0, 0, 0, 1, 0, std::sin(kQuarterPi), 0, std::cos(kQuarterPi)})}),
                Anim("Hand", {Keys(1, 0, {0, 30}, {kQuarterPi, kQuarterPi, 0, 3 * kQuarterPi, 3 * kQuarterPi, 0})})});
}

TEST(AnimationEvaluation, TwoKeysAtTheirMidTime) {
    LoadedModel body(BodyModel().File(), "_body");
    LoadedModel move(AnimationFile({MoveSet()}).File(), "_move");
    ASSERT_GE(body.handle(), 0);
    ASSERT_GE(move.handle(), 0);
    int attach = AttachModelAnimation(body, 0, move, TRUE);
    ASSERT_GE(attach, 0);
    EXPECT_EQ(GetAnimationLength(body, attach), 30.0f);
    ASSERT_EQ(SetAnimationTime(body, attach, 15.0f), 0);

    // Root at the lerp's middle; Hip turned 45 degrees about y.
    EXPECT_TRUE(NearMatrix(GetFrameWorldMatrix(body, FindModelFrame(body, "Root")), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, 10}));
    EXPECT_TRUE(NearMatrix(GetFrameWorldMatrix(body, FindModelFrame(body, "Hip")), {kC45, 0, -kS45}, {0, 1, 0},
                           {kS45, 0, kC45}, {5, 10, 10}));
    // Hand at (pi/2, pi/2, 0) in Y, Z, X order: its axes turn to (0,1,0),
    // (0,0,1), (1,0,0) in Hip's frame (X, Y, Z order would give (0,0,-1),
    // (1,0,0), (0,-1,0) and put Tip elsewhere).
    EXPECT_TRUE(NearMatrix(GetFrameWorldMatrix(body, FindModelFrame(body, "Hand")), {0, 1, 0}, {kS45, 0, kC45},
                           {kC45, 0, -kS45}, {5 + 5 * kC45, 10, 10 - 5 * kS45}));
    EXPECT_TRUE(Near(Origin(body, "Tip"), {5 + 2 * kC45, 10, 10 - 2 * kS45}));

    // At the keys themselves, and clamped past either end.
    struct { float time; KitVector root; } ends[] = {{0, {0, 0, 0}}, {30, {10, 0, 20}}, {-4, {0, 0, 0}}, {99, {10, 0, 20}}};
    for (const auto& e : ends) {
        SetAnimationTime(body, attach, e.time);
        EXPECT_TRUE(Near(Origin(body, "Root"), e.root)) << e.time;
    }
}

TEST(AnimationEvaluation, AdditiveSetAddsToTheRestValues) {
    // Hip rises by (0,4,0) over the set; Hand's angles grow by
    // (0, pi/4, 0) -> (0, 3pi/4, 0) on top of its rest (0, 0, pi/2);
    // Wrist turns a quarter about x before its rest turn (the pre-rotation).
    KeySetSpec turn = Keys(0, 0, {}, {std::sin(kQuarterPi), 0, 0, std::cos(kQuarterPi)});
    turn.flags = Mv1KeyFlags::OneKey;
    AnimSetSpec add = Set("Add", 30,
                          {Anim("Hip", {Keys(1, 10, {0, 30}, {0, 0, 0, 0, 4, 0})}),
                           Anim("Hand", {Keys(1, 0, {0, 30}, {0, kQuarterPi, 0, 0, 3 * kQuarterPi, 0})}),
                           Anim("Wrist", {turn})},
                          1);
    LoadedModel body(BodyModel().File(), "_body");
    LoadedModel anim(AnimationFile({add}).File(), "_add");
    int attach = AttachModelAnimation(body, 0, anim, TRUE);
    ASSERT_GE(attach, 0);
    SetAnimationTime(body, attach, 15.0f);
    EXPECT_TRUE(Near(Origin(body, "Hip"), {0, 12, 0}));
    // Hand at (0, pi/2, pi/2) in Y, Z, X order: Z axis -> (0,1,0), so Tip
    // at (0,0,-3) sits 3 below Hand's origin (5,12,0).
    EXPECT_TRUE(NearMatrix(GetFrameWorldMatrix(body, FindModelFrame(body, "Hand")), {0, 0, -1}, {-1, 0, 0}, {0, 1, 0},
                           {5, 12, 0}));
    EXPECT_TRUE(Near(Origin(body, "Tip"), {5, 9, 0}));
    // Finger (2,0,0): about x leaves it, the rest's quarter about y takes
    // it to (0,0,-2); the other way round it would end at (0,2,0).
    EXPECT_TRUE(Near(Origin(body, "Finger"), {0, 12, -2}));
}

TEST(AnimationEvaluation, SingleValueKeysAndAnglesAcrossTheWrap) {
    // Root rises 0 -> 8 (uniform times), Hip's x scale 1 -> 3, Hand's y
    // angle 3 -> -3: the short way across +-pi, so at mid time it is pi,
    // not 0.
    KeySetSpec rise = Keys(5, 12, {}, {0, 8});
    rise.flags = Mv1KeyFlags::UniformTimes;
    rise.start = 0;
    rise.step = 30;
    AnimSetSpec set = Set("Parts", 30,
                          {Anim("Root", {rise}), Anim("Hip", {Keys(5, 6, {0, 30}, {1, 3})}),
                           Anim("Hand", {Keys(5, 2, {0, 30}, {3, -3})})});
    LoadedModel body(BodyModel().File(), "_body");
    LoadedModel anim(AnimationFile({set}).File(), "_parts");
    int attach = AttachModelAnimation(body, 0, anim, TRUE);
    ASSERT_GE(attach, 0);
    SetAnimationTime(body, attach, 15.0f);
    EXPECT_TRUE(Near(Origin(body, "Root"), {0, 4, 0}));
    EXPECT_TRUE(NearMatrix(GetFrameWorldMatrix(body, FindModelFrame(body, "Hip")), {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 14, 0}));
    // Hand: (0, pi, pi/2) in Y, Z, X order under Hip's doubled x.
    EXPECT_TRUE(NearMatrix(GetFrameWorldMatrix(body, FindModelFrame(body, "Hand")), {0, -1, 0}, {-2, 0, 0}, {0, 0, -1},
                           {10, 14, 0}));
    EXPECT_TRUE(Near(Origin(body, "Tip"), {10, 14, 3}));
}

TEST(AnimationEvaluation, QuaternionKindsZeroAndSevenTreatThePreRotationApart) {
    // One key: a quarter turn about x. Kind 0 replaces Wrist's whole
    // rotation; kind 7 turns it inside the pre-rotation (a quarter about y).
    const float s = std::sin(kQuarterPi), c = std::cos(kQuarterPi);
    auto oneKey = [&](uint8_t keyType) {
        KeySetSpec k = Keys(keyType, 0, {}, {s, 0, 0, c});
        k.flags = Mv1KeyFlags::OneKey;
        return Set(keyType == 0 ? "Whole" : "Inner", 10, {Anim("Wrist", {k})});
    };
    LoadedModel body(BodyModel().File(), "_body");
    LoadedModel anim(AnimationFile({oneKey(0), oneKey(7)}).File(), "_quat");
    // Rest: (2,0,0) through the pre-rotation alone is (0,0,-2) from Hip.
    EXPECT_TRUE(Near(Origin(body, "Finger"), {0, 10, -2}));
    struct { int set; KitVector finger; } cases[] = {{0, {2, 10, 0}}, {1, {0, 12, 0}}};
    for (const auto& k : cases) {
        int attach = AttachModelAnimation(body, k.set, anim, TRUE);
        ASSERT_GE(attach, 0);
        EXPECT_TRUE(Near(Origin(body, "Finger"), k.finger)) << "set " << k.set;
        EXPECT_EQ(DetachModelAnimation(body, attach), 0);
    }
    EXPECT_TRUE(Near(Origin(body, "Finger"), {0, 10, -2}));
}

TEST(AnimationAttach, ByNameByNumberAndFailures) {
    LoadedModel body(BodyModel().File(), "_body");
    LoadedModel move(AnimationFile({MoveSet()}).File(), "_move");
    // By number, the animation's frame 6 ("Root" there) drives the body's
    // frame 6, which it lacks, frame 5 ("Hip") drives "Finger", and so on.
    int byNumber = AttachModelAnimation(body, 0, move, FALSE);
    ASSERT_GE(byNumber, 0);
    SetAnimationTime(body, byNumber, 30.0f);
    EXPECT_TRUE(Near(Origin(body, "Root"), {0, 0, 0}));
    DetachModelAnimation(body, byNumber);

    EXPECT_EQ(AttachModelAnimation(body, 1, move, TRUE), -1);   // one set only
    EXPECT_EQ(AttachModelAnimation(body, -1, move, TRUE), -1);
    EXPECT_EQ(AttachModelAnimation(body, 0, 777, TRUE), -1);
    EXPECT_EQ(AttachModelAnimation(-1, 0, move, TRUE), -1);
    EXPECT_EQ(AttachModelAnimation(body, 0, -1, TRUE), -1);     // the body has no animation of its own
    // A model with its own animation plays it with -1 as the animation model.
    Mv1Builder selfAnimated = AnimationFile({MoveSet()});
    LoadedModel self(selfAnimated.File(), "_self");
    int own = AttachModelAnimation(self, 0, -1, TRUE);
    ASSERT_GE(own, 0);
    SetAnimationTime(self, own, 30.0f);
    EXPECT_TRUE(Near(Origin(self, "Root"), {10, 0, 20}));

    // Attach indices are reused after a detach.
    int first = AttachModelAnimation(body, 0, move, TRUE);
    int second = AttachModelAnimation(body, 0, move, TRUE);
    EXPECT_NE(first, second);
    EXPECT_EQ(DetachModelAnimation(body, first), 0);
    EXPECT_EQ(DetachModelAnimation(body, first), -1);
    EXPECT_EQ(AttachModelAnimation(body, 0, move, TRUE), first);
}

TEST(AnimationAttach, ATotalTimeThatIsNoLengthHoldsTheFirstPose) {
    LoadedModel body(BodyModel().File(), "_body");
    for (float total : {-5.0f, std::nanf("")}) {
        AnimSetSpec broken = MoveSet();
        broken.totalTime = total;
        LoadedModel anim(AnimationFile({broken}).File(), total < 0 ? "_negative" : "_nan");
        int attach = AttachModelAnimation(body, 0, anim, TRUE);
        ASSERT_GE(attach, 0);
        EXPECT_EQ(GetAnimationLength(body, attach), 0.0f);
        EXPECT_EQ(SetAnimationTime(body, attach, 12.0f), 0);
        EXPECT_TRUE(Near(Origin(body, "Root"), {0, 0, 0}));
        DetachModelAnimation(body, attach);
    }
}

TEST(AnimationAttach, ReleasingTheAnimationModelTakesItsAnimationOff) {
    LoadedModel body(BodyModel().File(), "_body");
    ModelHandle move;
    {
        Mv1Builder file = AnimationFile({MoveSet()});
        LoadedModel loaded(file.File(), "_move");
        move = loaded.handle();
        int attach = AttachModelAnimation(body, 0, move, TRUE);
        ASSERT_GE(attach, 0);
        SetAnimationTime(body, attach, 30.0f);
        EXPECT_TRUE(Near(Origin(body, "Root"), {10, 0, 20}));
        // loaded is released here
    }
    EXPECT_TRUE(Near(Origin(body, "Root"), {0, 0, 0}));
    EXPECT_EQ(GetAnimationLength(body, 0), -1.0f);
    EXPECT_EQ(SetAnimationTime(body, 0, 3.0f), -1);
}

// A scenario reads a fighter's animation from the recorded calls, so time
// and weight are recorded as given, the failing calls too.
TEST(AnimationAttach, TimeAndWeightCallsAreRecordedAsGiven) {
    LoadedModel body(BodyModel().File(), "_body");
    LoadedModel move(AnimationFile({MoveSet()}).File(), "_move");
    int attach = AttachModelAnimation(body, 0, move, TRUE);
    ASSERT_GE(attach, 0);
    KitRecorder_Start();
    SetAnimationTime(body, attach, 99.0f);   // clamped to 30 in the pose, recorded as 99
    SetAnimationWeight(body, attach, 0.25f);
    SetAnimationTime(body, attach + 5, 1.0f);
    KitRecorder_Stop();
    struct Expected {
        const char* name;
        std::vector<double> args;
    } expected[] = {{"SetAnimationTime", {double(body), double(attach), 99.0}},
                    {"SetAnimationWeight", {double(body), double(attach), 0.25}},
                    {"SetAnimationTime", {double(body), double(attach + 5), 1.0}}};
    const std::vector<KitCall>& calls = KitRecorder_Calls();
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].name, expected[i].name) << i;
        EXPECT_EQ(calls[i].args, expected[i].args) << i;
    }
}

}  // namespace
