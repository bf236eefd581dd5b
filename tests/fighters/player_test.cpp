// The player fighter on the game's content: running relative to the camera,
// the arena's edge, the combo and its chain windows, rolls, lock-on, the
// resets, the debug key and the health bar.
#include <cmath>

#include "fighter_fixture.h"
#include "player_fixture.h"

namespace {

using PlayerTest = PlayerFixture;

TEST_F(PlayerTest, LoadPutsThePlayerAtItsStartInIdle) {
    EXPECT_EQ(player.state, PlayerState::Idle);
    EXPECT_TRUE(Near(player.position, {0, 0, -80}));
    EXPECT_FLOAT_EQ(player.rotation.y, 3.1415927f);
    EXPECT_EQ(player.healthBar, 305);
    EXPECT_EQ(player.animations.animationModels.size(), 13u);
    for (ModelHandle animation : player.animations.animationModels) EXPECT_GE(animation, 0);
    EXPECT_EQ(player.animations.model, player.model.model);
    EXPECT_EQ(player.runSpeed, 1.0f);
    EXPECT_EQ(player.bodyRadius, 7.0f);
    EXPECT_EQ(player.swordRadius, 3.0f);
    EXPECT_EQ(player.arenaRadius, 210.0f);
}

// Movement keys are read in camera space: W runs away from the camera.
TEST_F(PlayerTest, RunDirectionAndFacingFollowTheKeysAndTheCameraYaw) {
    const float s30 = std::sin(Degrees(30)), c30 = std::cos(Degrees(30));
    const float diagonal = 1.0f / std::sqrt(2.0f);
    struct Case {
        const char* name;
        std::initializer_list<int> keys;
        float yaw, facing;   // degrees
        Vec3 direction;
    };
    const Case cases[] = {
        {"W", {KEY_W}, 0, 180, {0, 0, 1}},
        {"S", {KEY_S}, 0, 0, {0, 0, -1}},
        {"A", {KEY_A}, 0, 90, {-1, 0, 0}},
        {"D at yaw 90", {KEY_D}, 90, -180, {0, 0, 1}},
        {"W+D at yaw 30", {KEY_W, KEY_D}, 30, -165, Vec3(c30 - s30, 0, c30 + s30) / std::sqrt(2.0f)},
        {"W+A", {KEY_W, KEY_A}, 0, 135, {-diagonal, 0, diagonal}},
        {"S+D", {KEY_S, KEY_D}, 0, -45, {diagonal, 0, -diagonal}},
        {"W+S: S wins", {KEY_W, KEY_S}, 0, 0, {0, 0, -1}},
        {"A+D: D wins", {KEY_A, KEY_D}, 0, -90, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPlayer();
        player.cameraYaw = c.yaw;
        Frame(c.keys);   // Idle sees the key and starts the run
        EXPECT_EQ(player.state, PlayerState::Run);
        EXPECT_TRUE(Near(player.position, {0, 0, -80}));
        Frame(c.keys);
        EXPECT_TRUE(player.moving);
        EXPECT_NEAR(player.rotation.y, Degrees(c.facing), 1e-5f);
        EXPECT_FLOAT_EQ(player.runSpeed, 1.015f);
        EXPECT_TRUE(Near(player.position, Vec3(0, 0, -80) + c.direction * 1.015f, 1e-4f));
    }
}

TEST_F(PlayerTest, RunSpeedRisesByStepsToItsCapAndFallsBackWhenTheKeysAreReleased) {
    Frame({KEY_W});
    float z = player.position.z;
    for (int i = 1; i <= 3; ++i) {
        Frame({KEY_W});
        EXPECT_NEAR(player.position.z - z, 1.0f + 0.015f * float(i), 1e-4f) << i;
        z = player.position.z;
    }
    for (int i = 0; i < 80; ++i) Frame({KEY_W});
    EXPECT_NEAR(player.runSpeed, 1.81f, 1e-3f);
    EXPECT_GE(player.runSpeed, 1.8f);

    // An attack breaks the run off: its speed waits for the next run.
    Frame({KEY_W}, true);
    EXPECT_EQ(player.state, PlayerState::Attack1);
    EXPECT_NEAR(player.runSpeed, 1.81f, 1e-3f);
    FramesUntilStateLeaves(PlayerState::Attack1);
    Frame({KEY_W});
    EXPECT_EQ(player.state, PlayerState::Run);
    Frame();
    EXPECT_EQ(player.state, PlayerState::Idle);
    EXPECT_EQ(player.runSpeed, 1.0f);
}

TEST_F(PlayerTest, LettingGoOfLeftShiftEndsTheRun) {
    Frame({KEY_W, KEY_LSHIFT});
    Frame({KEY_W, KEY_LSHIFT});
    EXPECT_EQ(player.state, PlayerState::Run);
    Frame({KEY_W});
    EXPECT_EQ(player.state, PlayerState::Idle);
}

TEST_F(PlayerTest, ArenaEdgeHoldsThePlayerAtTheRadius) {
    struct Case {
        Vec3 start, end;
    };
    const Case cases[] = {
        {{0, 0, 215}, {0, 0, 210}},
        {{0, 0, 210}, {0, 0, 210}},
        {{0, 0, 209}, {0, 0, 209}},
        {{150, 200, 0}, {126, 168, 0}},   // a height is scaled with the rest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.z);
        player.position = c.start;
        Frame();
        EXPECT_TRUE(Near(player.position, c.end, 1e-3f));
    }
}

// Each attack takes its windows and power from the row of the combo step it
// starts at; a click chains only strictly inside the chain window.
TEST_F(PlayerTest, ClicksChainTheComboOnlyStrictlyInsideTheChainWindow) {
    struct Case {
        float time;
        bool chains;
    };
    const Case cases[] = {{10.0f, false}, {23.0f, false}, {10.1f, true}, {22.9f, true}, {5.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        ResetPlayer();
        Frame();   // the button up after the last case's click
        Frame({}, true);
        ASSERT_EQ(player.state, PlayerState::Attack1);
        EXPECT_EQ(player.comboStep, 1);
        EXPECT_EQ(player.attackPower, 5.0f);
        EXPECT_EQ(player.attackWindowStart, 5.5f);
        EXPECT_EQ(player.attackWindowEnd, 12.0f);
        FrozenFrameAt(c.time);   // the button goes up
        FrozenFrameAt(c.time, {}, true);
        EXPECT_EQ(player.state, c.chains ? PlayerState::Attack2 : PlayerState::Attack1);
        if (!c.chains) continue;
        EXPECT_EQ(player.comboStep, 2);
        EXPECT_EQ(player.attackPower, 3.0f);
        EXPECT_EQ(player.attackWindowStart, 6.0f);
        EXPECT_EQ(player.attackWindowEnd, 10.5f);
        EXPECT_EQ(player.chainWindowStart, 19.0f);
        EXPECT_EQ(player.chainWindowEnd, 28.0f);
        EXPECT_FALSE(player.hitRegistered);
    }
}

// Clicking on every other frame plays the whole combo: four attacks with
// their rows, the last without a chain window, then back to Idle.
TEST_F(PlayerTest, FullComboRunsThroughFourAttacksAndEndsInIdle) {
    struct Row {
        int state;
        float attackStart, attackEnd, chainStart, chainEnd, power;
    };
    const Row rows[] = {
        {PlayerState::Attack1, 5.5f, 12.0f, 10.0f, 23.0f, 5.0f},
        {PlayerState::Attack2, 6.0f, 10.5f, 19.0f, 28.0f, 3.0f},
        {PlayerState::Attack_Trun, 22.0f, 30.0f, 27.0f, 44.0f, 7.0f},
        {PlayerState::Attack3, 43.0f, 57.5f, -1.0f, -1.0f, 10.0f},
    };
    int frame = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        while (player.state != row.state && frame < 400) Frame({}, frame++ % 2 == 0);
        ASSERT_EQ(player.state, row.state);
        EXPECT_TRUE(player.attacking);
        EXPECT_EQ(player.attackWindowStart, row.attackStart);
        EXPECT_EQ(player.attackWindowEnd, row.attackEnd);
        EXPECT_EQ(player.chainWindowStart, row.chainStart);
        EXPECT_EQ(player.chainWindowEnd, row.chainEnd);
        EXPECT_EQ(player.attackPower, row.power);
    }
    EXPECT_EQ(player.comboStep, 4);
    // Attack_Trun and Attack3 swing at 0.9 up to 56.5, then recover at 0.5.
    EXPECT_EQ(player.animationSpeed, 0.9f);
    FrozenFrameAt(56.5f);
    EXPECT_EQ(player.animationSpeed, 0.5f);
    FramesUntilStateLeaves(PlayerState::Attack3);
    EXPECT_EQ(player.state, PlayerState::Idle);
    EXPECT_FALSE(player.attacking);
    EXPECT_EQ(player.comboStep, 0);
    EXPECT_EQ(player.attackWindowStart, -1.0f);
    EXPECT_EQ(player.attackWindowEnd, -1.0f);
}

// During hit-stop the attack's time stands still, so a click still lands
// inside the chain window.
TEST_F(PlayerTest, HitStopFreezesTheAttackAndItsSpeedReturnsAfter) {
    Frame({}, true);
    player.animations.current.time = 11.0f;
    for (int i = 0; i < 10; ++i) Frame({}, false, 0.0f);
    EXPECT_EQ(player.animations.current.time, 11.0f);
    Frame({}, false, 1.0f);
    EXPECT_NEAR(player.animations.current.time, 11.6f, 1e-5f);
}

TEST_F(PlayerTest, RollIsInvincibleStrictlyInsideFiveToThirtyAndMovesUntilTwenty) {
    struct Case {
        float time;
        bool invincible, moves;
    };
    const Case cases[] = {{4.9f, false, true}, {5.0f, false, true},  {5.1f, true, true},   {19.9f, true, true},
                          {20.0f, true, false}, {29.9f, true, false}, {30.0f, false, false}};
    Frame({KEY_SPACE});
    ASSERT_EQ(player.state, PlayerState::Roll);
    EXPECT_TRUE(player.rolling);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        Vec3 before = player.position;
        FrozenFrameAt(c.time);
        EXPECT_EQ(player.invincible, c.invincible);
        // Facing +Z: forward is +Z.
        EXPECT_NEAR(player.position.z - before.z, c.moves ? 0.8f : 0.0f, 1e-4f);
        EXPECT_EQ(player.animationSpeed, c.moves ? 1.0f : 0.5f);
    }
    FramesUntilStateLeaves(PlayerState::Roll);
    EXPECT_EQ(player.state, PlayerState::Idle);
    EXPECT_FALSE(player.rolling);
    EXPECT_FALSE(player.invincible);
}

// Space and a click in one free frame: the roll takes the frame, and the
// player is free again once it ends.
TEST_F(PlayerTest, ClickInTheFrameARollStartsIsIgnored) {
    Frame({KEY_SPACE}, true);
    EXPECT_EQ(player.state, PlayerState::Roll);
    EXPECT_FALSE(player.attacking);
    for (int i = 0; i < 4; ++i) Frame({}, i % 2 == 0);   // clicks during the roll do nothing
    EXPECT_EQ(player.state, PlayerState::Roll);
    FramesUntilStateLeaves(PlayerState::Roll);
    Frame({}, true);
    EXPECT_EQ(player.state, PlayerState::Attack1);
    // Space while attacking does nothing.
    Frame({KEY_SPACE});
    EXPECT_EQ(player.state, PlayerState::Attack1);
    EXPECT_FALSE(player.rolling);
}

// A duel lost to a lethal strike ends in BlowOff: the next duel's player
// must still be able to roll and attack.
TEST_F(PlayerTest, BothResetsEndABlowOffLeftFromTheLastDuel) {
    struct Case {
        const char* name;
        void (*reset)();
        int bar;   // ResetPlayer fills the bar; the test reset leaves it
    };
    const Case cases[] = {{"ResetPlayer", [] { ResetPlayer(); }, 305},
                          {"ResetPlayerForTest", [] { ResetPlayerForTest(player); }, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPlayer();
        player.ChangeState(PlayerState::BlowOff);
        player.blownOff = true;
        player.gettingUp = true;
        player.dead = true;
        player.healthBar = 40;
        player.runSpeed = 1.5f;
        player.position = Vec3(30, 0, 30);
        c.reset();
        EXPECT_FALSE(player.blownOff);
        EXPECT_FALSE(player.gettingUp);
        EXPECT_FALSE(player.dead);
        EXPECT_EQ(player.state, PlayerState::Idle);
        EXPECT_TRUE(Near(player.position, {0, 0, -80}));
        EXPECT_EQ(player.healthBar, c.bar);
        EXPECT_EQ(player.runSpeed, c.bar == 305 ? 1.0f : 1.5f);
        Frame();
        Frame({}, true);
        EXPECT_EQ(player.state, PlayerState::Attack1);
    }
}

TEST_F(PlayerTest, BlowOffPushesBackThenGetsUpAtTheSameSpeed) {
    player.blownOff = true;
    player.ChangeState(PlayerState::BlowOff);
    Frame();
    Vec3 before = player.position;
    Frame();
    EXPECT_NEAR(player.position.z - before.z, -1.0f, 1e-4f);   // away from its facing (+Z)
    FrozenFrameAt(22.0f);
    EXPECT_NEAR(player.position.z - before.z, -1.0f, 1e-4f);
    FramesUntilStateLeaves(PlayerState::BlowOff);
    EXPECT_EQ(player.state, PlayerState::GettingUp);
    EXPECT_TRUE(player.gettingUp);
    Frame({}, true);   // not free while getting up
    EXPECT_FALSE(player.attacking);
    EXPECT_EQ(player.animationSpeed, 0.5f);
    FramesUntilStateLeaves(PlayerState::GettingUp);
    EXPECT_EQ(player.state, PlayerState::Idle);
    EXPECT_FALSE(player.gettingUp);
}

TEST_F(PlayerTest, DebugKeyTakesTheBossPowerOffTheBarAndIgnoresNoDamage) {
    struct Case {
        float power;
        int bar, after;
        bool dead;
    };
    const Case cases[] = {{-1.0f, 305, 305, false},   // the boss has not attacked yet
                          {0.9f, 305, 305, false},
                          {12.7f, 305, 293, false},
                          {12.7f, 18, 6, false},
                          {12.7f, 17, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        SCOPED_TRACE(c.bar);
        ResetPlayer();
        Frame();
        boss.attackPower = c.power;
        player.healthBar = c.bar;
        Frame({KEY_Y});
        EXPECT_EQ(player.healthBar, c.after);
        EXPECT_EQ(player.dead, c.dead);
        EXPECT_EQ(player.state, c.dead ? PlayerState::Death : PlayerState::Idle);
        Frame({KEY_Y});   // held, not pressed again
        EXPECT_EQ(player.healthBar, c.after);
    }
}

TEST_F(PlayerTest, KHeldTurnsThePlayerToTheBossButARunFacesByTheKeys) {
    boss.position = Vec3(30, 0, 0);
    Frame({KEY_K});
    EXPECT_TRUE(player.lockedOn);
    EXPECT_FLOAT_EQ(player.rotation.y, std::atan2(0.0f - 30.0f, -80.0f - 0.0f));
    // A roll while locked on goes toward the boss.
    Frame({KEY_K, KEY_SPACE});
    Vec3 before = player.position;
    Frame({KEY_K});
    Vec3 step = player.position - before;
    EXPECT_NEAR(step.x / step.z, 30.0f / 80.0f, 1e-2f);
    FramesUntilStateLeaves(PlayerState::Roll);
    Frame({KEY_K, KEY_W});
    Frame({KEY_K, KEY_W});
    EXPECT_EQ(player.state, PlayerState::Run);
    EXPECT_NEAR(player.rotation.y, Degrees(180), 1e-5f);
    EXPECT_TRUE(player.lockedOn);
    Frame();
    EXPECT_FALSE(player.lockedOn);
}

TEST_F(PlayerTest, HealthBarIsAWhiteFrameRoundAGreenFill) {
    for (int bar : {305, 5, 2}) {
        player.healthBar = bar;
        KitRecorder_Start();
        player.DrawUI();
        KitRecorder_Stop();
        const auto& calls = KitRecorder_Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].name, "DrawOutlineBox");
        EXPECT_EQ(calls[0].args, (std::vector<double>{4, 2, 306, 31, double(PackColor(255, 255, 255))}));
        EXPECT_EQ(calls[1].name, "DrawRectangle");
        EXPECT_EQ(calls[1].args, (std::vector<double>{5, 3, double(bar), 30, double(PackColor(0, 255, 0)), 1}));
    }
}

}  // namespace
