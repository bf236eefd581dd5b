// The boss's loading, its two resets, its health bar and its overrides.
#include <gtest/gtest.h>

#include <set>

#include "boss_fixture.h"
#include "kit.h"
#include "kit_test.h"

namespace {

// The game's own tables (data/csv): HP 150, powers 10, 20, 30, 15, move
// speed 0.5, body radius 20; fist size 5, claw size 5.
TEST_F(LoadedBossTest, LoadPutsTheBossAtTheDuelStart) {
    EXPECT_EQ(boss_.hp, 150.0f);
    EXPECT_EQ(boss_.status.ComboAttackPower, 30.0f);
    EXPECT_EQ(boss_.collision.fistSize, 5.0f);
    EXPECT_EQ(boss_.collision.claw.tip.y, 32.0f);
    EXPECT_EQ(boss_.GetCollisionRadius(), 20.0f);
    EXPECT_EQ(boss_.healthBar, 1180);
    EXPECT_EQ(boss_.state, BossState::EntryJump);
    EXPECT_EQ(boss_.animationSpeed, 0.3f);
    EXPECT_EQ(boss_.position.y, 50.0f);
    EXPECT_EQ(boss_.position.z, 80.0f);
    EXPECT_EQ(boss_.rotation.y, 0.0f);
    EXPECT_EQ(boss_.scale.x, 0.3f);
    EXPECT_EQ(boss_.damageAccumulator, 0);
    EXPECT_EQ(boss_.reactCount, 0);
    EXPECT_EQ(boss_.attackWindowStart, 0.0f);
    EXPECT_EQ(boss_.attackWindowEnd, 0.0f);
    EXPECT_FALSE(boss_.effectStarted);

    // Nineteen animation files, each its own model, the first one attached
    // with no fade from anything before it.
    ASSERT_EQ(boss_.animations.animationModels.size(), size_t(BossState::Count));
    std::set<ModelHandle> distinct(boss_.animations.animationModels.begin(), boss_.animations.animationModels.end());
    EXPECT_EQ(distinct.size(), size_t(BossState::Count));
    EXPECT_EQ(distinct.count(-1), 0u);
    EXPECT_EQ(boss_.animations.model, boss_.model.model);
    EXPECT_GE(boss_.animations.current.attach, 0);
    EXPECT_GT(boss_.animations.current.total, 0.0f);
    EXPECT_EQ(boss_.animations.previous.animation, -1);

    // The hit flash gives back material 0's own colour.
    FloatColor own = GetMaterialDiffuse(boss_.model.model, 0);
    EXPECT_EQ(boss_.savedColor.r, own.r);
    EXPECT_EQ(boss_.savedColor.a, own.a);
    EXPECT_NE(own.a, -1.0f);

    // Three effects; the roar's file is found by its code page 932 name.
    EXPECT_GE(boss_.waveEffect, 0);
    EXPECT_GE(boss_.dangerEffect, 0);
    EXPECT_GE(boss_.roarEffect, 0);
    EXPECT_EQ(std::set<EffectHandle>({boss_.waveEffect, boss_.dangerEffect, boss_.roarEffect}).size(), 3u);
    EXPECT_EQ(boss_.effectInstance, -1);
}

const char StatusFile[] = "HP\r\n200,11,22,33,44,0.75,18\r\n";
const char CollFile[] = "Body\r\n1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\r\n";

// A boss in the middle of a duel: hurt, flashing, down and reacting, in a
// combo with a cross-fade running.
void MessUp(Boss& b) {
    b.ChangeState(BossState::Walking);
    b.ChangeState(BossState::ComboAttack);
    b.hp = 3.0f;
    b.healthBar = 400;
    b.downCounter = 17;
    b.damageAccumulator = 12;
    b.reactCount = 1;
    b.attackWindowStart = 50.0f;
    b.attackWindowEnd = 98.0f;
    b.shakeRequest = b.down = b.dead = b.turnDirection = true;
    b.react = b.comboAttack = b.blownOff = true;
    b.hitFlashTimer = 7;
    b.effectStarted = true;
    b.position = Vec3(5.0f, 1.0f, 6.0f);
    b.rotation = Vec3(0.0f, 2.0f, 0.0f);
    b.collision.fistSize = 99.0f;
}

// The return to the title: the status table read again, the collision table
// kept, the entry jump started without a cross-fade. The react, attack and
// blown-off flags and the hit flash are left for the battle to clear.
TEST_F(LoadedBossTest, DuelResetRereadsOnlyTheStatusTable) {
    MessUp(boss_);
    {
        WorkingFolder folder;
        folder.Write("data/csv/BossStatus.csv", StatusFile);
        folder.Write("data/csv/BossColl.csv", CollFile);
        ResetBossForDuel(boss_);
    }
    EXPECT_EQ(boss_.hp, 200.0f);
    EXPECT_EQ(boss_.status.MoveSpeed, 0.75f);
    EXPECT_EQ(boss_.collision.fistSize, 99.0f);
    EXPECT_EQ(boss_.healthBar, 1180);
    EXPECT_EQ(boss_.downCounter, 0);
    EXPECT_EQ(boss_.damageAccumulator, 0);
    EXPECT_EQ(boss_.reactCount, 0);
    EXPECT_EQ(boss_.attackWindowStart, 0.0f);
    EXPECT_EQ(boss_.attackWindowEnd, 0.0f);
    EXPECT_FALSE(boss_.shakeRequest || boss_.down || boss_.dead || boss_.turnDirection || boss_.effectStarted);
    EXPECT_TRUE(boss_.react && boss_.comboAttack && boss_.blownOff);
    EXPECT_EQ(boss_.hitFlashTimer, 7);
    EXPECT_EQ(boss_.position.x, 0.0f);
    EXPECT_EQ(boss_.position.y, 50.0f);
    EXPECT_EQ(boss_.position.z, 80.0f);
    EXPECT_EQ(boss_.rotation.y, 0.0f);
    EXPECT_EQ(boss_.scale.y, 0.3f);
    EXPECT_EQ(boss_.state, BossState::EntryJump);
    EXPECT_EQ(boss_.animations.current.time, 0.0f);
    EXPECT_EQ(boss_.animations.previous.animation, -1);
    EXPECT_EQ(boss_.animations.previous.attach, -1);
    EXPECT_EQ(boss_.animationSpeed, 0.3f);
}

// The edit mode's test start reads both tables from the boss's own paths,
// which the edit panel's Save has just written.
TEST_F(LoadedBossTest, ResetForTestTakesBothSavedTables) {
    MessUp(boss_);
    WorkingFolder folder;
    BossStatus saved{.Hp = 90.0f, .LightAttackPower = 1.0f, .HeavyAttackPower = 2.0f, .ComboAttackPower = 3.0f,
                     .JumpAttackPower = 4.0f, .MoveSpeed = 0.25f, .CollSize = 12.5f};
    BossColl savedColl;
    savedColl.fistSize = 7.0f;
    savedColl.claw.root = Vec3(1.0f, 2.0f, 3.0f);
    boss_.statusPath = (folder.Path() / "status.csv").string();
    boss_.collisionPath = (folder.Path() / "coll.csv").string();
    WriteBossStatus(boss_.statusPath, saved);
    WriteBossColl(boss_.collisionPath, savedColl);

    boss_.ResetForTest();

    EXPECT_EQ(boss_.hp, 90.0f);
    EXPECT_EQ(boss_.GetCollisionRadius(), 12.5f);
    EXPECT_EQ(boss_.status.MoveSpeed, 0.25f);
    EXPECT_EQ(boss_.collision.fistSize, 7.0f);
    EXPECT_EQ(boss_.collision.claw.root.z, 3.0f);
    EXPECT_EQ(boss_.position.x, 0.0f);
    EXPECT_EQ(boss_.position.y, 0.0f);
    EXPECT_EQ(boss_.position.z, 80.0f);
    EXPECT_EQ(boss_.rotation.y, 0.0f);
    EXPECT_EQ(boss_.state, BossState::Idle);
    EXPECT_EQ(boss_.animations.previous.animation, -1);
    EXPECT_EQ(boss_.animationSpeed, 0.5f);
    // Everything else stays as the duel left it.
    EXPECT_EQ(boss_.healthBar, 400);
    EXPECT_EQ(boss_.hitFlashTimer, 7);
    EXPECT_EQ(boss_.attackWindowEnd, 98.0f);
    EXPECT_EQ(boss_.downCounter, 17);
    EXPECT_TRUE(boss_.down && boss_.dead && boss_.comboAttack);
}

// The bar's frame and its orange fill at the bottom of the screen.
TEST(BossHealthBar, DrawsTheFrameAndTheFillUpToTheBar) {
    for (int bar : {1180, 640, 100}) {
        SCOPED_TRACE(bar);
        Boss b;
        b.healthBar = bar;
        KitRecorder_Start();
        b.DrawUI();
        KitRecorder_Stop();
        const std::vector<KitCall>& calls = KitRecorder_Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].name, "DrawOutlineBox");
        EXPECT_EQ(calls[0].args, (std::vector<double>{99, 699, 1181, 716, double(PackColor(255, 255, 255))}));
        EXPECT_EQ(calls[1].name, "DrawRectangle");
        EXPECT_EQ(calls[1].args, (std::vector<double>{100, 700, double(bar), 715, double(PackColor(255, 128, 64)), 1}));
    }
}

// Only the three attack flags make the boss attacking: not a reaction, a
// blow-off or a down.
TEST(BossAttacking, OnlyTheAttackFlagsCount) {
    struct Case {
        bool Boss::*flag;
        bool attacking;
    };
    for (Case c : {Case{&Boss::lightAttack, true}, Case{&Boss::heavyAttack, true}, Case{&Boss::comboAttack, true},
                   Case{&Boss::react, false}, Case{&Boss::blownOff, false}, Case{&Boss::down, false},
                   Case{&Boss::dead, false}}) {
        Boss b;
        b.*c.flag = true;
        EXPECT_EQ(b.IsAttacking(), c.attacking);
    }
    EXPECT_FALSE(Boss().IsAttacking());
}

}  // namespace
