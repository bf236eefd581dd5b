// The kit's side of the fighters' animation cross-fade: the calls a
// fighter makes every update (time and weight for both slots, a detach of -1
// or of the faded-out animation), driven the way the fighters drive them,
// with the pose read back through the frame matrices.
#include <algorithm>
#include <vector>

#include "model_fixture.h"

namespace {

// Frames Root and Hip. "Slide" moves Root from x 0 at time 0 to x 30 at
// time 30, so Root's x shows the time; "Hold" keeps Root at z -20 and turns
// Hip a quarter about y.
Mv1Builder Body() {
    Mv1Builder b;
    b.frames.push_back(MakeFrame("Root", -1, {0, 0, 0}));
    b.frames.push_back(MakeFrame("Hip", 0, {0, 10, 0}));
    b.frames.push_back(MakeFrame("Hand", 1, {4, 0, 0}));
    return b;
}

Mv1Builder Animation(bool slide) {
    Mv1Builder b = Body();
    AnimSetSpec set;
    set.name = slide ? "Slide" : "Hold";
    set.totalTime = 30;
    AnimSpec root;
    root.frame = 0;
    KeySetSpec keys;
    keys.keyType = 1;
    keys.dataType = 10;
    keys.times = {0, 30};
    keys.values = slide ? std::vector<float>{0, 0, 0, 30, 0, 0} : std::vector<float>{0, 0, -20, 0, 0, -20};
    root.keySets.push_back(keys);
    set.anims.push_back(root);
    if (!slide) {
        AnimSpec hip;
        hip.frame = 1;
        KeySetSpec turn;
        turn.keyType = 0;
        turn.dataType = 0;
        turn.flags = Mv1KeyFlags::OneKey;
        turn.values = {0, std::sin(kHalfPi / 2), 0, std::cos(kHalfPi / 2)};
        hip.keySets.push_back(turn);
        set.anims.push_back(hip);
    }
    b.animSets.push_back(set);
    return b;
}

// The fighters' two-slot cross-fade, as the fighters run it each update.
struct Slot {
    int attach = -1, animation = -1;
    float time = 0, total = 0;
};

struct CrossFade {
    ModelHandle model = -1;
    std::vector<ModelHandle> animations;
    Slot current, previous;
    float blend = -1.0f;

    void ChangeState(int state) {
        DetachModelAnimation(model, current.attach);
        current.attach = -1;
        DetachModelAnimation(model, previous.attach);
        previous = Slot{-1, current.animation, 0, current.total};
        current.animation = state;
        for (Slot* slot : {&current, &previous})
            if (slot->animation != -1) slot->attach = AttachModelAnimation(model, 0, animations[size_t(slot->animation)], TRUE);
        current.total = GetAnimationLength(model, current.attach);
        previous.time = previous.total;
        current.time = 0;
        if (previous.animation != -1) blend = 1.0f;
    }

    void Update(float speed, bool loop) {
        if (loop && current.time >= current.total) current.time -= current.total;
        current.time += speed;
        SetAnimationTime(model, current.attach, current.time);
        SetAnimationTime(model, previous.attach, previous.time);
        blend = std::max(0.0f, blend - 0.05f);
        float b = blend;
        float d = b < 0.5f ? 2 * b * b : (4 - 2 * b) * b - 1;
        SetAnimationWeight(model, current.attach, 1 - d);
        SetAnimationWeight(model, previous.attach, d);
        if (blend == 0.0f) {
            DetachModelAnimation(model, previous.attach);
            previous.attach = -1;
            previous.animation = -1;
        }
    }
};

struct Fighter {
    LoadedModel body{Body().File(), "_body"};
    LoadedModel slide{Animation(true).File(), "_slide"};
    LoadedModel hold{Animation(false).File(), "_hold"};
    CrossFade fade;
    Fighter() {
        fade.model = body;
        fade.animations = {slide, hold};
    }
    KitVector Root() { return Row(GetFrameWorldMatrix(body, 0), 3); }
    KitVector Hand() { return Row(GetFrameWorldMatrix(body, 2), 3); }
};

TEST(CrossFade, LoopingAtSpeedPointThreeWrapsAndClampsAtTheEnd) {
    Fighter f;
    f.fade.ChangeState(0);
    ASSERT_GE(f.fade.current.attach, 0);
    EXPECT_EQ(f.fade.current.total, 30.0f);
    f.fade.Update(0.3f, true);
    EXPECT_TRUE(Near(f.Root(), {0.3f, 0, 0}));

    // The update that starts at 30 wraps to 0 and shows 0.3.
    f.fade.current.time = 30.0f;
    f.fade.Update(0.3f, true);
    EXPECT_FLOAT_EQ(f.fade.current.time, 0.3f);
    EXPECT_TRUE(Near(f.Root(), {0.3f, 0, 0}));
    // One that starts at 29.9 shows 30.2, clamped to the last pose, and
    // wraps on the next.
    f.fade.current.time = 29.9f;
    f.fade.Update(0.3f, true);
    EXPECT_NEAR(f.fade.current.time, 30.2f, 1e-5f);
    EXPECT_TRUE(Near(f.Root(), {30, 0, 0}));
    f.fade.Update(0.3f, true);
    EXPECT_NEAR(f.fade.current.time, 0.5f, 1e-5f);
    EXPECT_TRUE(Near(f.Root(), {0.5f, 0, 0}));
}

TEST(CrossFade, NonLoopingTimeCountsOnWhileThePoseHoldsTheLastFrame) {
    Fighter f;
    f.fade.ChangeState(0);
    for (int i = 0; i < 120; ++i) f.fade.Update(0.5f, false);
    EXPECT_FLOAT_EQ(f.fade.current.time, 60.0f);
    EXPECT_GE(f.fade.current.time, f.fade.current.total);
    EXPECT_TRUE(Near(f.Root(), {30, 0, 0}));
}

TEST(CrossFade, WeightsFadeOverTwentyUpdatesAndTheTwentiethDetaches) {
    Fighter f;
    f.fade.ChangeState(1);   // Hold: Root at z -20, Hip turned
    f.fade.Update(0.3f, true);
    EXPECT_TRUE(Near(f.Root(), {0, 0, -20}));
    f.fade.ChangeState(0);   // Slide fades in from Hold's last frame
    ASSERT_GE(f.fade.previous.attach, 0);

    // Root is the weighted mix: Slide's x = time with weight 1 - d, Hold's
    // z = -20 with weight d. The turn of Hip follows the same weights.
    const int checks[] = {1, 10, 19};
    int updates = 0;
    for (int check : checks) {
        while (updates < check) {
            f.fade.Update(0.3f, true);
            ++updates;
        }
        float b = f.fade.blend;
        float d = b < 0.5f ? 2 * b * b : (4 - 2 * b) * b - 1;
        SCOPED_TRACE(updates);
        EXPECT_TRUE(Near(f.Root(), {(1 - d) * f.fade.current.time, 0, -20 * d}, 1e-4f));
        EXPECT_GE(f.fade.previous.attach, 0);
        const float expected = check == 1 ? 0.995f : check == 10 ? 0.5f : 0.005f;
        EXPECT_NEAR(d, expected, 1e-4f);
    }
    // The 20th update detaches Hold: Slide alone, Hip back at rest.
    f.fade.Update(0.3f, true);
    ++updates;
    EXPECT_EQ(updates, 20);
    EXPECT_EQ(f.fade.blend, 0.0f);
    EXPECT_EQ(f.fade.previous.attach, -1);
    EXPECT_TRUE(Near(f.Root(), {f.fade.current.time, 0, 0}));
    EXPECT_TRUE(Near(f.Hand(), {f.fade.current.time + 4, 10, 0}));
    // Later updates pass -1 for the empty slot: nothing changes.
    EXPECT_EQ(SetAnimationTime(f.body, -1, 5.0f), -1);
    EXPECT_EQ(SetAnimationWeight(f.body, -1, 0.5f), -1);
    EXPECT_EQ(DetachModelAnimation(f.body, -1), -1);
    EXPECT_EQ(GetAnimationLength(f.body, -1), -1.0f);
    f.fade.Update(0.3f, true);
    EXPECT_TRUE(Near(f.Root(), {f.fade.current.time, 0, 0}));
}

TEST(CrossFade, HalfWeightsMixTheTurnHalfway) {
    Fighter f;
    int hold = AttachModelAnimation(f.body, 0, f.hold, TRUE);
    int slide = AttachModelAnimation(f.body, 0, f.slide, TRUE);
    SetAnimationTime(f.body, slide, 10.0f);
    SetAnimationWeight(f.body, hold, 0.5f);
    SetAnimationWeight(f.body, slide, 0.5f);
    // Root: half of (10,0,0) plus half of (0,0,-20). Hip: an eighth turn
    // about y, so the hand 4 along its x lies at 4 (cos 45, 0, -sin 45).
    const float c = std::cos(kHalfPi / 2);
    EXPECT_TRUE(Near(f.Root(), {5, 0, -10}));
    EXPECT_TRUE(Near(f.Hand(), {5 + 4 * c, 10, -10 - 4 * c}));
    // Weight 0 leaves the rest pose; both at 0 the frames are at rest.
    SetAnimationWeight(f.body, hold, 0.0f);
    SetAnimationWeight(f.body, slide, 0.0f);
    EXPECT_TRUE(Near(f.Hand(), {4, 10, 0}));
}

}  // namespace
