// The fighter base: state changes and the cross-fade they start, the looping
// wrap, frame positions, and the guards against an animation that is not
// there. Root's position in the fixture shows the weights (see the fixture).
#include <gtest/gtest.h>

#include "fighter_fixture.h"

namespace {

float Fade(float blend) { return blend < 0.5f ? 2 * blend * blend : (4 - 2 * blend) * blend - 1; }

TEST(CharacterBaseTest, FirstChangeAfterALoadAttachesOnlyTheCurrentAndFadesNothing) {
    FixtureFighter f;
    KitRecorder_Start();
    f.fighter.ChangeState(HoldAnimation);
    KitRecorder_Stop();
    EXPECT_EQ(RecordedCalls("AttachModelAnimation").size(), 1u);
    EXPECT_EQ(f.fighter.state, HoldAnimation);
    EXPECT_EQ(f.fighter.animations.blend, -1.0f);
    EXPECT_EQ(f.fighter.animations.current.total, 30.0f);
    EXPECT_EQ(f.fighter.animations.previous.attach, -1);
    // Blend -1 gives the current animation its full weight on the next update.
    f.fighter.animations.Update(0.3f, true);
    EXPECT_TRUE(Near(f.Root(), {0, 0, -20}));
}

TEST(CharacterBaseTest, CrossFadeWeightsFallOverTwentyUpdatesAndTheTwentiethDetaches) {
    FixtureFighter f;
    AnimationSet& set = f.fighter.animations;
    f.fighter.ChangeState(HoldAnimation);
    set.Update(0.3f, true);
    f.fighter.ChangeState(SlideAnimation);
    EXPECT_EQ(set.blend, 1.0f);
    // The outgoing animation is held on its last frame whatever its time was.
    EXPECT_EQ(set.previous.time, 30.0f);
    EXPECT_EQ(set.previous.animation, HoldAnimation);
    ASSERT_GE(set.previous.attach, 0);

    struct Check {
        int updates;
        float fade;   // the outgoing animation's weight
    };
    const Check checks[] = {{1, 0.995f}, {10, 0.5f}, {19, 0.005f}};
    int updates = 0;
    for (const Check& check : checks) {
        for (; updates < check.updates; ++updates) set.Update(0.3f, true);
        SCOPED_TRACE(updates);
        EXPECT_NEAR(Fade(set.blend), check.fade, 1e-4f);
        EXPECT_TRUE(Near(f.Root(), {(1 - check.fade) * set.current.time, 0, -20 * check.fade}, 2e-3f));
        EXPECT_GE(set.previous.attach, 0);
    }
    KitRecorder_Start();
    set.Update(0.3f, true);
    KitRecorder_Stop();
    EXPECT_EQ(set.blend, 0.0f);
    EXPECT_EQ(set.previous.attach, -1);
    EXPECT_EQ(set.previous.animation, -1);
    EXPECT_EQ(RecordedCalls("DetachModelAnimation").size(), 1u);
    EXPECT_TRUE(Near(f.Root(), {set.current.time, 0, 0}));
}

TEST(CharacterBaseTest, ChangeDuringAFadeDropsTheFadingAnimationAndHoldsTheCurrentOne) {
    FixtureFighter f;
    AnimationSet& set = f.fighter.animations;
    f.fighter.ChangeState(HoldAnimation);
    f.fighter.ChangeState(SlideAnimation);
    for (int i = 0; i < 5; ++i) set.Update(1.0f, true);
    // Re-entering Slide restarts it from 0, fading in from its own last frame.
    f.fighter.ChangeState(SlideAnimation);
    EXPECT_EQ(set.previous.animation, SlideAnimation);
    EXPECT_EQ(set.previous.time, 30.0f);
    EXPECT_EQ(set.current.time, 0.0f);
    EXPECT_EQ(set.blend, 1.0f);
    set.Update(0.0f, true);
    // Only the two slides are attached: Hold's -20 has gone from Root.
    EXPECT_TRUE(Near(f.Root(), {30 * Fade(set.blend), 0, 0}, 1e-3f));
}

TEST(CharacterBaseTest, LoopingWrapsOnlyOnceTheTimeHasReachedTheTotal) {
    struct Case {
        float start, after, rootX;
    };
    // At 30 the update wraps first and shows 0.3; at 29.9 it shows 30.2,
    // held on the last pose, and wraps on the next update.
    const Case cases[] = {{30.0f, 0.3f, 0.3f}, {29.9f, 30.2f, 30.0f}, {30.2f, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        FixtureFighter f;
        f.fighter.ChangeState(SlideAnimation);
        f.fighter.animations.current.time = c.start;
        f.fighter.animations.Update(0.3f, true);
        SCOPED_TRACE(c.start);
        EXPECT_NEAR(f.fighter.animations.current.time, c.after, 1e-5f);
        EXPECT_TRUE(Near(f.Root(), {c.rootX, 0, 0}));
    }
}

TEST(CharacterBaseTest, NonLoopingTimeCountsPastTheTotal) {
    FixtureFighter f;
    f.fighter.ChangeState(SlideAnimation);
    for (int i = 0; i < 80; ++i) f.fighter.animations.Update(0.5f, false);
    EXPECT_FLOAT_EQ(f.fighter.animations.current.time, 40.0f);
    EXPECT_TRUE(Near(f.Root(), {30, 0, 0}));
}

// A state with no animation behind it (outside the list, or a file that did
// not load) attaches nothing: a looping state keeps counting instead of
// wrapping by -1 or 0, and the next change fades from nothing attached.
TEST(CharacterBaseTest, StateWithoutALoadedAnimationAttachesNothing) {
    for (int state : {2, 40, -5}) {
        FixtureFighter f;
        SCOPED_TRACE(state);
        KitRecorder_Start();
        f.fighter.ChangeState(state);
        KitRecorder_Stop();
        EXPECT_TRUE(RecordedCalls("AttachModelAnimation").empty());
        EXPECT_EQ(f.fighter.state, state);
        EXPECT_EQ(f.fighter.animations.current.attach, -1);
        EXPECT_EQ(f.fighter.animations.current.total, -1.0f);
        for (int i = 0; i < 3; ++i) f.fighter.animations.Update(0.5f, true);
        EXPECT_FLOAT_EQ(f.fighter.animations.current.time, 1.5f);
        f.fighter.ChangeState(SlideAnimation);
        EXPECT_EQ(f.fighter.animations.previous.attach, -1);
        EXPECT_GE(f.fighter.animations.current.attach, 0);
    }
}

TEST(CharacterBaseTest, FailedAnimationFileLeavesMinusOneInTheList) {
    BareFighter fighter;
    fighter.animations.LoadAnimation("fighters_fixtures/no_such_animation.mv1");
    ASSERT_EQ(fighter.animations.animationModels.size(), 1u);
    EXPECT_EQ(fighter.animations.animationModels[0], -1);
}

TEST(CharacterBaseTest, FramePositionsFollowThePlacementAndAMissingFrameIsTheOrigin) {
    FixtureFighter f;
    f.fighter.position = Vec3(100, 0, 0);
    f.fighter.rotation = Vec3(0, 0, 0);
    f.fighter.scale = Vec3(1, 1, 1);
    f.fighter.Draw();
    EXPECT_TRUE(Near(f.fighter.animations.GetFramePosition("Hand"), {104, 10, 0}));
    EXPECT_TRUE(Near(f.fighter.animations.GetFramesMidpoint("Root", "Hand"), {102, 5, 0}));
    EXPECT_TRUE(Near(f.fighter.animations.GetFramePosition("mixamorig:Nothing"), {0, 0, 0}));
    EXPECT_TRUE(Near(f.fighter.animations.GetFramesMidpoint("Hand", "mixamorig:Nothing"), {52, 5, 0}));
}

TEST(CharacterBaseTest, EmptySlotsDetachesBothAndTheNextChangeFadesNothing) {
    FixtureFighter f;
    AnimationSet& set = f.fighter.animations;
    f.fighter.ChangeState(HoldAnimation);
    f.fighter.ChangeState(SlideAnimation);
    set.Update(0.3f, true);
    set.EmptySlots();
    EXPECT_EQ(set.current.animation, -1);
    EXPECT_EQ(set.previous.attach, -1);
    // A reset made during a fade leaves the blend falling: the new animation
    // shows below full weight until it reaches 0.
    float blendLeft = set.blend;
    f.fighter.ChangeState(HoldAnimation);
    EXPECT_EQ(set.blend, blendLeft);
    EXPECT_EQ(set.previous.attach, -1);
    set.Update(0.3f, true);
    EXPECT_TRUE(Near(f.Root(), {0, 0, -20 * (1 - Fade(set.blend))}, 1e-3f));
}

TEST(CharacterBaseTest, BaseLoadPlacesTheModelAtTheOriginWithItsShaders) {
    FixtureModel body(FixtureBody().File(), "body");
    BareFighter fighter;
    KitRecorder_Start();
    fighter.Load(body.path());
    KitRecorder_Stop();
    EXPECT_GE(fighter.model.model, 0);
    EXPECT_EQ(fighter.model.vertexShaders.size(), 8u);
    EXPECT_EQ(RecordedCalls("LoadPixelShaderFile").size(), 1u);
    EXPECT_EQ(fighter.state, -1);
    EXPECT_TRUE(Near(fighter.position, {0, 0, 0}));
    EXPECT_TRUE(Near(fighter.scale, {1, 1, 1}));
    EXPECT_EQ(fighter.healthBar, 0);
    EXPECT_EQ(fighter.animations.model, -1);   // the animation set is the fighter's own business
    fighter.DeleteModels();
}

}  // namespace
