// The boss's per-frame behaviour on the game's own content.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "boss_fixture.h"
#include "kit.h"

namespace {

using BossStateMachineTest = LoadedBossTest;

// ---- Walking -------------------------------------------------------------------

// The sense is taken once, toward the side the player stands on (false turns
// by -0.03, true by +0.03); ahead and behind count as the + side.
TEST_F(BossStateMachineTest, ResumeWalkingTurnsTowardThePlayersSide) {
    struct Case {
        const char* what;
        Vec3 player;
        bool turnDirection;
    };
    // The boss at the origin faces -z, so +x is on its right.
    for (Case c : {Case{"ahead on the right", Vec3(10, 0, -10), false}, Case{"ahead on the left", Vec3(-10, 0, -10), true},
                   Case{"behind on the right", Vec3(10, 0, 10), false}, Case{"behind on the left", Vec3(-10, 0, 10), true},
                   Case{"straight ahead", Vec3(0, 0, -10), true}, Case{"straight behind", Vec3(0, 0, 10), true}}) {
        SCOPED_TRACE(c.what);
        Enter(BossState::React);
        boss_.position = Vec3(0, 0, 0);
        boss_.rotation = Vec3(0, 0, 0);
        boss_.turnDirection = !c.turnDirection;
        boss_.react = boss_.down = boss_.blownOff = boss_.lightAttack = boss_.heavyAttack = boss_.comboAttack = true;
        player_.position = c.player;
        boss_.ResumeWalking();
        EXPECT_EQ(boss_.turnDirection, c.turnDirection);
        EXPECT_EQ(boss_.state, BossState::Walking);
        EXPECT_FALSE(boss_.react || boss_.down || boss_.blownOff || boss_.IsAttacking());

        // Turning that way brings the player on the right nearer the facing.
        if (c.player.z < 0 && c.player.x != 0) {
            player_.position.y = -1000.0f;   // out of sight: the boss only turns
            boss_.Update(1.0f);
            EXPECT_FLOAT_EQ(boss_.rotation.y, c.turnDirection ? 0.03f : -0.03f);
        }
    }
}

TEST_F(BossStateMachineTest, ResumeWalkingOnAWalkingBossChangesNothing) {
    Enter(BossState::Walking, 3.0f);
    boss_.turnDirection = false;
    boss_.react = boss_.down = true;
    player_.position = Vec3(-10, 0, 70);
    boss_.ResumeWalking();
    EXPECT_FALSE(boss_.turnDirection);
    EXPECT_TRUE(boss_.react && boss_.down);
    EXPECT_EQ(Clip().time, 3.0f);
}

// The centre of the circle through three points of the ground (x, z).
Vec3 CircleCentre(const Vec3& a, const Vec3& b, const Vec3& c) {
    float d = 2.0f * (a.x * (b.z - c.z) + b.x * (c.z - a.z) + c.x * (a.z - b.z));
    float a2 = a.x * a.x + a.z * a.z, b2 = b.x * b.x + b.z * b.z, c2 = c.x * c.x + c.z * c.z;
    return Vec3((a2 * (b.z - c.z) + b2 * (c.z - a.z) + c2 * (a.z - b.z)) / d, 0.0f,
                (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d);
}

// A boss that cannot see the player turns 0.03 a step and moves MoveSpeed a
// step: a circle of radius MoveSpeed / 0.03 (0.5 / 0.03 = 16.67).
TEST_F(BossStateMachineTest, BlindBossWalksACircle) {
    Enter(BossState::Walking);
    boss_.position = Vec3(0, 0, 0);
    boss_.rotation = Vec3(0, 0, 0);
    boss_.turnDirection = true;
    player_.position = Vec3(0, -1000, 0);   // straight below: never inside the cone
    std::vector<Vec3> path;
    for (int i = 0; i < 210; ++i) {   // one lap: 2 pi / 0.03 = 209.4 steps
        float facing = boss_.rotation.y;
        boss_.Update(1.0f);
        path.push_back(boss_.position);
        ASSERT_EQ(boss_.state, BossState::Walking);
        EXPECT_NEAR(boss_.rotation.y - facing, 0.03f, 1e-5f);
    }
    Vec3 centre = CircleCentre(path[0], path[70], path[140]);
    const float radius = 0.5f / 0.03f;
    for (const Vec3& p : path) EXPECT_NEAR(std::hypot(p.x - centre.x, p.z - centre.z), radius, 0.01f);
    EXPECT_TRUE(boss_.loop);
    EXPECT_EQ(boss_.animationSpeed, 0.2f);
}

// Once the player is inside the cone the walking boss faces it exactly, from
// where the step took it.
TEST_F(BossStateMachineTest, WalkingBossThatSeesThePlayerFacesItAtOnce) {
    Enter(BossState::Walking);
    boss_.position = Vec3(0, 0, 80);
    boss_.rotation = Vec3(0, 0.1f, 0);
    player_.position = Vec3(-5, 0, -40);
    boss_.Update(1.0f);
    EXPECT_FLOAT_EQ(boss_.position.x, -0.5f * std::sin(0.1f));
    EXPECT_FLOAT_EQ(boss_.position.z, 80.0f - 0.5f * std::cos(0.1f));
    EXPECT_FLOAT_EQ(boss_.rotation.y,
                    std::atan2(boss_.position.x - player_.position.x, boss_.position.z - player_.position.z));
}

// In the battle Idle lasts one update: the boss steps onto the midpoint of
// its toes (height included) and walks.
TEST_F(BossStateMachineTest, IdleStepsOntoItsToesAndWalks) {
    boss_.animations.EmptySlots();
    Enter(BossState::Idle);
    boss_.animationSpeed = 0.0f;   // the pose stays the one measured here
    boss_.position = Vec3(3, 2, 4);
    Vec3 toes = boss_.animations.GetFramesMidpoint("mixamorig:LeftToeBase", "mixamorig:RightToeBase");
    boss_.Update(1.0f);
    EXPECT_EQ(boss_.state, BossState::Walking);
    EXPECT_NEAR(boss_.position.x, toes.x, 1e-4f);
    EXPECT_NEAR(boss_.position.y, toes.y, 1e-4f);
    EXPECT_NEAR(boss_.position.z, toes.z, 1e-4f);
}

// A model without the skeleton's toe and hips bones (the arena's model here)
// leaves the boss where it stands at Idle and at the end of a down, instead
// of sending it to the origin.
TEST_F(BossStateMachineTest, ModelWithoutTheBonesKeepsThePosition) {
    ModelHandle stage = LoadModelFile("data/model/Stage/Stage.mv1");
    ASSERT_GE(stage, 0);
    ASSERT_LT(FindModelFrame(stage, "mixamorig:Hips"), 0);
    ModelHandle own = boss_.model.model;
    boss_.animations.EmptySlots();
    boss_.model.model = boss_.animations.model = stage;

    Enter(BossState::Idle);
    boss_.position = Vec3(3, 2, 4);
    boss_.Update(1.0f);
    EXPECT_EQ(boss_.state, BossState::Walking);
    EXPECT_EQ(boss_.position.x, 3.0f);
    EXPECT_EQ(boss_.position.y, 2.0f);
    EXPECT_EQ(boss_.position.z, 4.0f);

    Enter(BossState::Down, 45.0f);
    boss_.down = true;
    boss_.downCounter = boss_.downFrames - 1;
    boss_.position = Vec3(7, 2, 9);
    boss_.Update(1.0f);
    EXPECT_EQ(boss_.state, BossState::DownGettingUp);
    EXPECT_EQ(boss_.position.x, 7.0f);
    EXPECT_EQ(boss_.position.y, 2.0f);
    EXPECT_EQ(boss_.position.z, 9.0f);

    boss_.animations.EmptySlots();
    boss_.model.model = boss_.animations.model = own;
    ReleaseModel(stage);
}

// ---- Attacks ---------------------------------------------------------------------

// The end of each animation, as the next state, the attack window, the power
// and the flags it leaves.
TEST_F(BossStateMachineTest, EachAnimationsEndLeadsOn) {
    struct Case {
        const char* what;
        int from;
        bool Boss::*flag;   // set before, as the state's entry sets it
        int to;
        float windowStart, windowEnd, power;
        bool flagAfter;
    };
    for (Case c : {
             Case{"light wind-up", BossState::LightAttackIdle, &Boss::lightAttack, BossState::LightAttack, 2, 10.5f, 10, true},
             Case{"light strike", BossState::LightAttack, &Boss::lightAttack, BossState::Walking, -1, -1, -5, false},
             Case{"heavy wind-up", BossState::HeavyAttackIdle, &Boss::heavyAttack, BossState::HeavyAttack, 25, 38, 20, true},
             Case{"heavy strike", BossState::HeavyAttack, &Boss::heavyAttack, BossState::Walking, -1, -1, -5, false},
             Case{"combo", BossState::ComboAttack, &Boss::comboAttack, BossState::Idle, -1, -1, -5, false},
             Case{"turn attack", BossState::TurnAttack, &Boss::down, BossState::Walking, -1, -1, -5, false},
             Case{"blow-off", BossState::BlowOff, &Boss::blownOff, BossState::GettingUp, 7, 8, -5, true},
             Case{"getting up", BossState::GettingUp, &Boss::blownOff, BossState::Idle, 7, 8, -5, false},
             Case{"react", BossState::React, &Boss::react, BossState::Walking, 7, 8, -5, false},
         }) {
        SCOPED_TRACE(c.what);
        Enter(BossState::Walking);
        Enter(c.from);
        boss_.*c.flag = true;
        boss_.effectStarted = true;
        boss_.attackPower = -5.0f;
        boss_.attackWindowStart = 7.0f;
        boss_.attackWindowEnd = 8.0f;
        int updates = UpdateWhileIn(c.from, 2000);
        EXPECT_LT(updates, 2000);
        // The last update is the one that found the animation at its end.
        EXPECT_EQ(boss_.state, c.to);
        EXPECT_EQ(boss_.attackWindowStart, c.windowStart);
        EXPECT_EQ(boss_.attackWindowEnd, c.windowEnd);
        EXPECT_EQ(boss_.attackPower, c.power);
        EXPECT_EQ(boss_.*c.flag, c.flagAfter);
        if (c.from == BossState::ComboAttack) {
            EXPECT_FALSE(boss_.effectStarted);
        }
        boss_.*c.flag = false;
    }
}

// Each state's speed is written after the animation step, from the time
// that step reached; the heavy strike and the combo change speed by bands,
// a time on an edge belonging to the later band.
TEST_F(BossStateMachineTest, SpeedsByStateAndTimeBand) {
    struct Case {
        int state;
        float time;
        float speed;
    };
    for (Case c : {Case{BossState::Walking, 1, 0.2f}, Case{BossState::LightAttackIdle, 1, 0.6f},
                   Case{BossState::LightAttack, 1, 0.25f}, Case{BossState::HeavyAttackIdle, 1, 0.6f},
                   Case{BossState::HeavyAttack, 24.9f, 0.25f}, Case{BossState::HeavyAttack, 25, 0.55f},
                   Case{BossState::HeavyAttack, 37.9f, 0.55f}, Case{BossState::HeavyAttack, 38, 0.25f},
                   Case{BossState::ComboAttack, 49.9f, 0.25f}, Case{BossState::ComboAttack, 50, 0.45f},
                   Case{BossState::ComboAttack, 97.9f, 0.45f}, Case{BossState::ComboAttack, 98, 0.3f},
                   Case{BossState::TurnAttack, 1, 0.4f}, Case{BossState::BlowOff, 1, 0.35f},
                   Case{BossState::GettingUp, 1, 0.6f}, Case{BossState::React, 1, 0.2f}, Case{BossState::Down, 1, 0.3f},
                   Case{BossState::DownGettingUp, 1, 0.4f}, Case{BossState::Death, 1, 0.3f}}) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state << " at " << c.time);
        Enter(c.state, c.time);
        boss_.animationSpeed = 0.0f;   // the step leaves the time where it is
        boss_.Update(1.0f);
        ASSERT_EQ(boss_.state, c.state);
        EXPECT_EQ(Clip().time, c.time);
        EXPECT_EQ(boss_.animationSpeed, c.speed);
    }
}

// During hit-stop (time scale 0) only the light strike stands still, from
// the update after the scale drops until the update after it returns.
TEST_F(BossStateMachineTest, HitStopFreezesOnlyTheLightStrike) {
    struct Case {
        int state;
        bool frozen;
    };
    for (Case c : {Case{BossState::LightAttack, true}, Case{BossState::HeavyAttack, false},
                   Case{BossState::Walking, false}, Case{BossState::React, false}}) {
        SCOPED_TRACE(c.state);
        Enter(c.state, 1.0f);
        boss_.Update(1.0f);
        float t = Clip().time;
        boss_.Update(0.0f);   // still advances by the speed written before the stop
        EXPECT_GT(Clip().time, t);
        t = Clip().time;
        boss_.Update(0.0f);
        EXPECT_EQ(Clip().time == t, c.frozen);
        t = Clip().time;
        boss_.Update(1.0f);   // the scale is back, the speed from the stop still 0
        EXPECT_EQ(Clip().time == t, c.frozen);
        t = Clip().time;
        boss_.Update(1.0f);
        EXPECT_GT(Clip().time, t);
    }
}

// ---- Down, get-up and death -------------------------------------------------------

// The down counter runs once the down animation has passed 42; 180 updates
// later the boss gets up on the ground under its hips. A second down lasts
// as long as the first.
TEST_F(BossStateMachineTest, DownLasts180UpdatesPastTime42) {
    for (int down = 0; down < 2; ++down) {
        SCOPED_TRACE(down);
        Enter(BossState::Down);
        boss_.down = true;
        boss_.loop = true;
        int lying = 0;
        Vec3 hips;
        while (boss_.state == BossState::Down && lying <= 180) {
            hips = boss_.animations.GetFramePosition("mixamorig:Hips");
            boss_.Update(1.0f);
            EXPECT_FALSE(boss_.loop);
            if (Clip().time > 42.0f || boss_.state != BossState::Down) ++lying;
        }
        EXPECT_EQ(lying, 180);
        EXPECT_EQ(boss_.state, BossState::DownGettingUp);
        EXPECT_EQ(boss_.downCounter, 0);
        EXPECT_EQ(boss_.position.y, 0.0f);
        EXPECT_NEAR(boss_.position.x, hips.x, 1e-3f);
        EXPECT_NEAR(boss_.position.z, hips.z, 1e-3f);
    }
}

// Getting up after a down swings into the turn attack past time 100, but
// only while the down flag is set.
TEST_F(BossStateMachineTest, GetUpFromADownTurnsIntoTheTurnAttack) {
    for (bool down : {true, false}) {
        SCOPED_TRACE(down);
        Enter(BossState::DownGettingUp, 99.5f);
        boss_.down = down;
        boss_.hitRegistered = true;
        boss_.Update(1.0f);   // 99.9: not yet
        EXPECT_EQ(boss_.state, BossState::DownGettingUp);
        boss_.Update(1.0f);   // 100.3
        if (down) {
            EXPECT_EQ(boss_.state, BossState::TurnAttack);
            EXPECT_EQ(boss_.attackWindowStart, 20.0f);
            EXPECT_EQ(boss_.attackWindowEnd, 40.0f);
            EXPECT_EQ(boss_.attackPower, 10.0f);
            EXPECT_FALSE(boss_.hitRegistered);
            EXPECT_TRUE(boss_.down);   // until the turn attack ends
        } else {
            EXPECT_EQ(boss_.state, BossState::DownGettingUp);
        }
    }
}

// The dead flag comes once the death animation's time passes 60. The loop
// flag is off from the first update, so a death animation shorter than that
// (stood in for by a shortened total) cannot wrap for ever.
TEST_F(BossStateMachineTest, DeathSetsTheDeadFlagPastTime60) {
    for (bool shortClip : {false, true}) {
        SCOPED_TRACE(shortClip);
        Enter(BossState::Walking);
        boss_.loop = true;
        boss_.dead = false;
        Enter(BossState::Death);
        if (shortClip) boss_.animations.current.total = 10.0f;
        int updates = 0;
        while (!boss_.dead && updates < 1000) {
            EXPECT_LE(Clip().time, 60.0f);
            boss_.Update(1.0f);
            ++updates;
            EXPECT_FALSE(boss_.loop);
        }
        EXPECT_TRUE(boss_.dead);
        EXPECT_GT(Clip().time, 60.0f);
        EXPECT_LT(Clip().time, 60.0f + 0.3f + 1e-3f);
        EXPECT_EQ(boss_.state, BossState::Death);
    }
}

TEST_F(BossStateMachineTest, HitFlashCountsDownToZero) {
    Enter(BossState::Walking);
    boss_.hitFlashTimer = 2;
    boss_.Update(1.0f);
    EXPECT_EQ(boss_.hitFlashTimer, 1);
    boss_.Update(1.0f);
    boss_.Update(1.0f);
    EXPECT_EQ(boss_.hitFlashTimer, 0);
    boss_.hitFlashTimer = -3;   // never below 0, whatever set it
    boss_.Update(1.0f);
    EXPECT_EQ(boss_.hitFlashTimer, 0);
}

}  // namespace
