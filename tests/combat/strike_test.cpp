// The strike rules on the two fighters' fields: damage to the boss's HP and
// bar, reactions, downs, blow-offs and death, the grace after a blow-off, the
// hit-stop, and the boss's strikes on the player.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/game_state.h"
#include "fighters/boss.h"
#include "fighters/combat.h"
#include "fighters/player.h"

namespace {

const float Inf = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

// A fresh duel in the middle of a battle: the boss walking with full health,
// the player swinging. No models: the rules read and write fields only.
class StrikeTest : public ::testing::Test {
protected:
    // Each loop over cases calls SetUp again, so every case starts from these values and not from
    // the previous case's leftovers; ResetGameGlobals runs first so these assignments override
    // whatever it resets.
    void SetUp() override {
        ResetGameGlobals();
        player.target = &boss;
        boss.target = &player;
        player.healthBar = 305;
        player.attacking = true;
        player.attackPower = 5.0f;
        player.comboStep = 1;
        boss.hp = 150.0f;
        boss.healthBar = 1180;
        boss.damageAccumulator = 0;
        boss.reactCount = 0;
        // Walking is the state in which a strike counts toward a reaction or a blow-off, unlike
        // the React, Down, BlowOff and Death states the tests below put the boss in.
        boss.state = BossState::Walking;
        // A player strike that lands shows as timeScale dropping to 0 with hitStopCounter at 10,
        // so both start from their idle values.
        timeScale = 1.0f;
        hitStopCounter = 0.0f;
    }

    // One swing of the combo landing: the step and power it starts with.
    static void Strike(int comboStep, float power) {
        // hitRegistered is cleared on every call, so each call is a fresh swing that
        // ApplyPlayerHit may land and mark again.
        player.comboStep = comboStep;
        player.attackPower = power;
        player.hitRegistered = false;
        ApplyPlayerHit();
    }

    // The combo's first three strikes, broken off before the fourth.
    static void BrokenCombo() {
        // Counted damage is 5 + 3 + 7 = 15, well short of the reaction threshold, so the boss
        // keeps walking.
        Strike(1, 5);
        Strike(2, 3);
        Strike(3, 7);
    }
};

// ---------------------------------------------------------------------------
// The player's sword on the boss

TEST_F(StrikeTest, DamageTakesTheSameShareOfBarAndHp) {
    struct Case {
        const char* name;
        int bar;
        float hp, power;
        int wantBar;
        float wantHp;
        int wantAccumulator;
    };
    // The bar loses bar × power / HP cut to an int: 1180 × 10 / 150 = 78.67 → 78 gives 1102, and
    // 1121 × 3 / 95 = 35.4 → 35 gives 1086. With 12.7, 1180 × 12.7 / 150 = 99.9 → 99 gives 1081,
    // HP loses the full 12.7 and the accumulator only 12. With 300 HP, 1180 × 10 / 300 = 39.3 → 39
    // gives 1141.
    const Case cases[] = {
        {"1180 / 150 / 10: 78.67 is cut to 78", 1180, 150, 10, 1102, 140, 10},
        {"1121 / 95 / 3", 1121, 95, 3, 1086, 92, 3},
        {"fractional power counts whole points", 1180, 150, 12.7f, 1081, 137.3f, 12},
        {"a table HP of 300 shortens the bar slower", 1180, 300, 10, 1141, 290, 10},
    };
    for (const Case& c : cases) {
        SetUp();
        boss.healthBar = c.bar;
        boss.hp = c.hp;
        Strike(1, c.power);
        EXPECT_EQ(boss.healthBar, c.wantBar) << c.name;
        EXPECT_FLOAT_EQ(boss.hp, c.wantHp) << c.name;
        EXPECT_EQ(boss.damageAccumulator, c.wantAccumulator) << c.name;
        EXPECT_EQ(boss.state, BossState::Walking) << c.name;
        // A strike that lands sets the flash to 60, registers the swing and freezes time for a
        // hit-stop of 10.
        EXPECT_EQ(boss.hitFlashTimer, 60) << c.name;
        EXPECT_TRUE(player.hitRegistered) << c.name;
        EXPECT_EQ(hitStopCounter, 10.0f) << c.name;
        EXPECT_EQ(timeScale, 0.0f) << c.name;
    }
}

TEST_F(StrikeTest, BarRunningOutKillsTheBossAtTheMinimum) {
    struct Case {
        const char* name;
        int bar;
        float hp, power;
        int comboStep;
    };
    // A bar at or below 100 means death: the bar is clamped to 100 and HP set to 0 even with HP
    // left, as in 101 × 10 / 150 = 6.67 → 6, which drops 101 to 95. HP that is tiny, zero,
    // negative, NaN or infinite must still end in Death at 100.
    const Case cases[] = {
        {"to exactly 100", 110, 10, 1, 1},        // loses 11
        {"below 100", 101, 1, 5, 1},              // loses 505
        {"140 HP left: the bar gets there first", 101, 150, 10, 1},   // loses 6
        {"fourth strike: dies, not blown off", 105, 5, 10, 4},
        {"a near-zero HP takes the whole bar", 1180, 1e-30f, 5, 1},
        {"no HP at all (missing table)", 1180, 0, 5, 1},
        {"negative HP (edited table)", 1180, -5, 5, 1},
        {"HP not a number", 1180, NaN, 5, 1},
        {"HP infinite", 1180, Inf, 5, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        boss.healthBar = c.bar;
        boss.hp = c.hp;
        Strike(c.comboStep, c.power);
        EXPECT_EQ(boss.healthBar, 100) << c.name;
        EXPECT_EQ(boss.hp, 0.0f) << c.name;
        EXPECT_EQ(boss.state, BossState::Death) << c.name;
        EXPECT_FALSE(boss.blownOff) << c.name;
        EXPECT_FALSE(boss.dead) << c.name << ": the Death state sets it later";
        EXPECT_EQ(hitStopCounter, 10.0f) << c.name;
    }
}

// A boss killed mid-attack has both ends of its attack window set to -1.
TEST_F(StrikeTest, AttackingBossKilledLosesItsAttackWindow) {
    boss.heavyAttack = true;
    boss.attackWindowStart = 25.0f;
    boss.attackWindowEnd = 38.0f;
    boss.healthBar = 101;
    Strike(1, 10);
    EXPECT_EQ(boss.state, BossState::Death);
    EXPECT_EQ(boss.attackWindowStart, -1.0f);
    EXPECT_EQ(boss.attackWindowEnd, -1.0f);
}

TEST_F(StrikeTest, DyingBossOnlyFlashes) {
    boss.healthBar = 101;
    Strike(1, 10);
    ASSERT_EQ(boss.state, BossState::Death);
    boss.hitFlashTimer = 0;
    timeScale = 1.0f;
    hitStopCounter = 0.0f;
    // HP is saved to show that a strike on a dying boss takes none.
    const float hp = boss.hp;
    // Even the fourth strike changes nothing but the flash, the effect and the hit-stop.
    Strike(4, 10);
    EXPECT_EQ(boss.healthBar, 100);
    EXPECT_EQ(boss.hp, hp);
    EXPECT_EQ(boss.state, BossState::Death);
    EXPECT_FALSE(boss.blownOff);
    EXPECT_EQ(boss.hitFlashTimer, 60);
    EXPECT_TRUE(player.hitRegistered);
    EXPECT_EQ(hitStopCounter, 10.0f);
    EXPECT_EQ(timeScale, 0.0f);
}

// The full combo's fourth strike blows the boss off, resets both counters and cancels the boss's
// own light attack.
TEST_F(StrikeTest, FullComboBlowsTheBossOff) {
    BrokenCombo();
    EXPECT_EQ(boss.damageAccumulator, 15);
    EXPECT_EQ(boss.state, BossState::Walking);
    boss.lightAttack = true;
    Strike(4, 10);   // 25 before the blow-off sets it back
    EXPECT_EQ(boss.damageAccumulator, 0);
    EXPECT_EQ(boss.reactCount, 0);
    EXPECT_TRUE(boss.blownOff);
    EXPECT_FALSE(boss.react);
    EXPECT_FALSE(boss.lightAttack);
    EXPECT_EQ(boss.state, BossState::BlowOff);
}

// The reaction fires when the accumulator reaches 30. At 23 it does not, and 23 + 7 = 30 does. The
// reaction resets the count, adds one to reactCount and cancels the boss's combo attack.
TEST_F(StrikeTest, TwoBrokenCombosReactOnTheSixthStrike) {
    BrokenCombo();
    Strike(1, 5);
    Strike(2, 3);
    EXPECT_EQ(boss.damageAccumulator, 23);
    EXPECT_FALSE(boss.react);
    boss.comboAttack = true;
    Strike(3, 7);   // 30
    EXPECT_EQ(boss.damageAccumulator, 0);
    EXPECT_EQ(boss.reactCount, 1);
    EXPECT_TRUE(boss.react);
    EXPECT_FALSE(boss.comboAttack);
    EXPECT_EQ(boss.state, BossState::React);
    // While it reacts, strikes hurt but count nothing.
    Strike(1, 5);
    EXPECT_EQ(boss.damageAccumulator, 0);
    EXPECT_EQ(boss.state, BossState::React);
}

// With one reaction already counted, reaching 30 again (25 + 5) skips React and goes straight
// Down. This resets reactCount and the accumulator and cancels the heavy attack.
TEST_F(StrikeTest, SecondReactionGoesDownInTheSameStrike) {
    boss.reactCount = 1;
    boss.damageAccumulator = 25;
    boss.heavyAttack = true;
    Strike(1, 5);
    EXPECT_EQ(boss.reactCount, 0);
    EXPECT_EQ(boss.damageAccumulator, 0);
    EXPECT_FALSE(boss.react);
    EXPECT_FALSE(boss.heavyAttack);
    EXPECT_TRUE(boss.down);
    EXPECT_EQ(boss.state, BossState::Down);
    // Down, the fourth strike does not blow it off and nothing accumulates.
    Strike(4, 10);
    EXPECT_FALSE(boss.blownOff);
    EXPECT_EQ(boss.damageAccumulator, 0);
    EXPECT_EQ(boss.state, BossState::Down);
}

// Before time 33 of the blow-off animation a strike is ignored entirely: no damage, flash or
// hit-stop. From 33.0 on it hurts as usual, 1180 → 1102 as in the first case, but it adds nothing
// to the count and the state stays BlowOff.
TEST_F(StrikeTest, BlownOffBossHasGraceBelowTime33) {
    boss.blownOff = true;
    boss.state = BossState::BlowOff;
    boss.damageAccumulator = 7;
    boss.animations.current.time = 32.9f;
    Strike(4, 10);
    EXPECT_EQ(boss.healthBar, 1180);
    EXPECT_EQ(boss.hp, 150.0f);
    EXPECT_EQ(boss.hitFlashTimer, 0);
    EXPECT_FALSE(player.hitRegistered) << "the same swing may still land";
    EXPECT_EQ(timeScale, 1.0f);
    EXPECT_EQ(hitStopCounter, 0.0f);

    boss.animations.current.time = 33.0f;
    Strike(4, 10);
    EXPECT_EQ(boss.healthBar, 1102);
    EXPECT_EQ(boss.damageAccumulator, 7) << "nothing accumulates while blown off";
    EXPECT_EQ(boss.state, BossState::BlowOff);
    EXPECT_TRUE(player.hitRegistered);
    EXPECT_EQ(timeScale, 0.0f);
}

// WholePoints truncates toward zero and clamps to ±1,000,000,000, with NaN giving 0, so every case
// here has a defined int result.
TEST(WholePoints, TruncatesTowardZeroAndStaysDefined) {
    struct Case {
        float power;
        int points;
    };
    const Case cases[] = {{12.7f, 12}, {-12.7f, -12}, {0.99f, 0}, {30.0f, 30},
                          {1e30f, 1000000000}, {-Inf, -1000000000}, {NaN, 0}};
    for (const Case& c : cases) EXPECT_EQ(WholePoints(c.power), c.points) << c.power;
}

// An edited table's power that heals, struck again and again: the boss's bar
// and the damage count stop at the ends of the int range, never wrap.
TEST_F(StrikeTest, StrikesThatHealStopAtTheIntRange) {
    // Each -1e30 power becomes -1e9 whole points, so the accumulator passes the int minimum on the
    // third strike and must stay pinned there. The bar's gain pins at the int maximum the same
    // way. A negative count never reaches the reaction threshold, so the boss keeps walking.
    for (int i = 0; i < 6; ++i) Strike(1, -1e30f);
    EXPECT_EQ(boss.healthBar, 2147483647);
    EXPECT_EQ(boss.damageAccumulator, -2147483647 - 1);
    EXPECT_EQ(boss.state, BossState::Walking);
}

// ---------------------------------------------------------------------------
// The boss's strikes on the player

TEST_F(StrikeTest, BossStrikeShortensTheBarAndBlowsThePlayerOff) {
    struct Case {
        const char* name;
        int bar;
        float power;
        int wantBar;
        bool dead;
    };
    // A boss strike takes whole points straight off the player's bar with no HP share, so 305 − 12
    // = 293. A bar of 5 or less is death: 16 − 10 = 6 lives and 15 − 10 = 5 dies. The bar is not
    // clamped. 1e30 becomes 1e9 points, and sums past either end of the int range stop there.
    const Case cases[] = {
        {"whole points", 305, 12.7f, 293, false},
        {"to 6 survives", 16, 10, 6, false},
        {"to exactly 5 kills", 15, 10, 5, true},
        {"below 5 is not clamped", 8, 30, -22, true},
        {"a power past any bar", 305, 1e30f, 305 - 1000000000, true},
        {"a healing power stops at the int range's end", 2147483000, -1e30f, 2147483647, false},
        {"a lethal power stops at its start", -2147483000, 1e30f, -2147483647 - 1, true},
    };
    for (const Case& c : cases) {
        SetUp();
        player.healthBar = c.bar;
        boss.attackPower = c.power;
        boss.lightAttack = true;
        ApplyBossHit();
        EXPECT_EQ(player.healthBar, c.wantBar) << c.name;
        EXPECT_EQ(player.dead, c.dead) << c.name;
        // The lethal strike too ends in BlowOff, the dead flag kept.
        EXPECT_TRUE(player.blownOff) << c.name;
        EXPECT_EQ(player.state, PlayerState::BlowOff) << c.name;
        EXPECT_TRUE(boss.hitRegistered) << c.name;
        // A boss strike starts no hit-stop.
        EXPECT_EQ(timeScale, 1.0f) << c.name;
    }
}

// Being hit cancels the player's combo and roll: both window ends go to -1, comboStep to 0, and no
// invincibility is granted.
TEST_F(StrikeTest, BossStrikeCancelsTheSwingAndTheRoll) {
    player.comboStep = 3;
    player.attackWindowStart = 22.0f;
    player.attackWindowEnd = 30.0f;
    player.rolling = true;   // the roll's first frames, before invincibility
    boss.attackPower = 10;
    ApplyBossHit();
    EXPECT_FALSE(player.attacking);
    EXPECT_EQ(player.attackWindowStart, -1.0f);
    EXPECT_EQ(player.attackWindowEnd, -1.0f);
    EXPECT_EQ(player.comboStep, 0);
    EXPECT_FALSE(player.rolling);
    EXPECT_FALSE(player.invincible);
}

TEST_F(StrikeTest, InvinciblePlayerOrGettingUpIgnoresTheStrike) {
    // There are two cases, invincible mid-roll and getting up without invincibility. In neither
    // does the player take damage, get blown off or lose the swing.
    for (bool invincible : {true, false}) {
        SetUp();
        player.invincible = invincible;
        player.gettingUp = !invincible;
        player.rolling = invincible;
        player.state = invincible ? PlayerState::Roll : PlayerState::GettingUp;
        boss.attackPower = 20;
        ApplyBossHit();
        EXPECT_EQ(player.healthBar, 305);
        EXPECT_FALSE(player.blownOff);
        EXPECT_TRUE(player.attacking);
        EXPECT_EQ(player.state, invincible ? PlayerState::Roll : PlayerState::GettingUp);
        EXPECT_FALSE(boss.hitRegistered) << "the same attack may land once the player is open";
    }
}

}  // namespace
