// What the boss sees and which attack it chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boss_fixture.h"
#include "kit.h"
#include "kit_test.h"

namespace {

// ---- Sight ---------------------------------------------------------------------

struct SightCase {
    const char* what;
    float facing;
    Vec3 offset;   // target position - boss position
    bool seen;
};

TEST(BossSight, ConeOf35DegreesInThreeDimensions) {
    const float d = 50.0f;
    const float deg = 3.14159265f / 180.0f;
    for (SightCase c : {
             SightCase{"straight ahead", 0.0f, Vec3(0.0f, 0.0f, -d), true},
             SightCase{"17 degrees to the right", 0.0f, Vec3(d * std::sin(17 * deg), 0.0f, -d * std::cos(17 * deg)), true},
             SightCase{"20 degrees to the left", 0.0f, Vec3(-d * std::sin(20 * deg), 0.0f, -d * std::cos(20 * deg)), false},
             SightCase{"straight behind", 0.0f, Vec3(0.0f, 0.0f, d), false},
             SightCase{"at the boss's own position", 0.0f, Vec3(0.0f, 0.0f, 0.0f), false},
             SightCase{"straight ahead but far above", 0.0f, Vec3(0.0f, d, -d), false},
             SightCase{"ahead of a boss facing +90 degrees", 1.5707964f, Vec3(-d, 0.0f, 0.0f), true},
             SightCase{"beside a boss facing +90 degrees", 1.5707964f, Vec3(0.0f, 0.0f, -d), false},
         }) {
        SCOPED_TRACE(c.what);
        Boss b;
        StandIn target;
        b.target = &target;
        b.position = Vec3(10.0f, 0.0f, 20.0f);
        b.rotation = Vec3(0.0f, c.facing, 0.0f);
        target.position = b.position + c.offset;
        EXPECT_EQ(b.CanSeeTarget(), c.seen);
    }
}

// The bound is cos 17.5 degrees in single precision, 0.9537169, and a target
// exactly on it is seen; one step of a float outside it is not. The boss
// stands at the origin so the direction reaches the test unrounded.
TEST(BossSight, TheConesEdgeCountsAsSeen) {
    const float bound = 0.953716934f;
    struct Case {
        float alongFacing;
        bool seen;
    };
    for (Case c : {Case{bound, true}, Case{std::nextafter(bound, 0.0f), false}}) {
        SCOPED_TRACE(c.alongFacing);
        float side = std::sqrt(1.0f - c.alongFacing * c.alongFacing);
        ASSERT_EQ(std::sqrt(side * side + c.alongFacing * c.alongFacing), 1.0f) << "the direction must be unit already";
        Boss b;
        StandIn target;
        b.target = &target;
        b.position = Vec3(0.0f, 0.0f, 0.0f);
        b.rotation = Vec3(0.0f, 0.0f, 0.0f);
        target.position = Vec3(side, 0.0f, -c.alongFacing);
        EXPECT_EQ(b.CanSeeTarget(), c.seen);
    }
}

// ---- Attack choice ---------------------------------------------------------------

// The attack a choice started: 'L'ight, 'H'eavy, 'C'ombo, or '-' for none.
char ChosenAttack(const Boss& b) {
    switch (b.state) {
    case BossState::LightAttackIdle: return b.lightAttack ? 'L' : '?';
    case BossState::HeavyAttackIdle: return b.heavyAttack ? 'H' : '?';
    case BossState::ComboAttack: return b.comboAttack ? 'C' : '?';
    case BossState::Walking: return '-';
    default: return '?';
    }
}

class BossChoiceTest : public LoadedBossTest {
protected:
    // A walking boss that has struck with its last attack.
    void Walk() {
        boss_.lightAttack = boss_.heavyAttack = boss_.comboAttack = false;
        boss_.ChangeState(BossState::Walking);
        boss_.hitRegistered = true;
    }
};

// A seed whose first 40 rolls hold every value 0..9, so every HP meets every roll.
constexpr unsigned RollSeed = 7;
constexpr int Rolls = 40;

std::vector<int> RollsFrom(unsigned seed) {
    KitTest_SetRandomSeed(seed);
    std::vector<int> rolls;
    for (int i = 0; i < Rolls; ++i) rolls.push_back(RandomUpTo(9));
    return rolls;
}

// One roll of 0..9 per choice; the HP rows are measured against 100, not
// the table's HP, and each test is strictly greater. The pattern gives the
// attack for rolls 0 to 9.
TEST_F(BossChoiceTest, RowsByHpAgainstTheFixedReference) {
    std::vector<int> rolls = RollsFrom(RollSeed);
    for (int value = 0; value <= 9; ++value)
        ASSERT_NE(std::find(rolls.begin(), rolls.end(), value), rolls.end()) << "pick a seed that rolls " << value;

    struct Case {
        float hp;
        std::string byRoll;
    };
    for (const Case& c : {Case{300, "LLLLLLHHHH"}, Case{71, "LLLLLLHHHH"}, Case{70, "LLLLHHHHCC"},
                          Case{41, "LLLLHHHHCC"}, Case{40, "LLHHHHCCCC"}, Case{0, "LLHHHHCCCC"}}) {
        SCOPED_TRACE(c.hp);
        boss_.status.Hp = 300.0f;   // the table's HP plays no part
        KitTest_SetRandomSeed(RollSeed);
        for (int roll : rolls) {
            Walk();
            boss_.hp = c.hp;
            boss_.ChooseAttack();
            EXPECT_EQ(ChosenAttack(boss_), c.byRoll[size_t(roll)]) << "roll " << roll;
            EXPECT_FALSE(boss_.hitRegistered);
        }
    }
}

// The combo starts at once: its power, its window and the danger effect
// playing at the boss. Light and heavy set theirs when the wind-up ends.
TEST_F(BossChoiceTest, ComboStartsWithItsWindowPowerAndDangerEffect) {
    std::vector<int> rolls = RollsFrom(RollSeed);
    KitTest_SetRandomSeed(RollSeed);
    boss_.position = Vec3(3.0f, 0.0f, 4.0f);
    for (int roll : rolls) {
        Walk();
        boss_.attackPower = -1.0f;
        boss_.attackWindowStart = boss_.attackWindowEnd = -1.0f;
        boss_.effectStarted = false;
        EffectInstanceHandle before = boss_.effectInstance;
        boss_.hp = 0.0f;
        boss_.ChooseAttack();
        if (roll >= 6) {
            EXPECT_EQ(boss_.attackPower, 30.0f);
            EXPECT_EQ(boss_.attackWindowStart, 50.0f);
            EXPECT_EQ(boss_.attackWindowEnd, 98.0f);
            EXPECT_TRUE(boss_.effectStarted);
            EXPECT_GE(boss_.effectInstance, 0);
            EXPECT_NE(boss_.effectInstance, before);
            EXPECT_EQ(CheckEffectPlaying(boss_.effectInstance), 0);
        } else {
            EXPECT_EQ(boss_.attackPower, -1.0f);
            EXPECT_EQ(boss_.attackWindowEnd, -1.0f);
            EXPECT_FALSE(boss_.effectStarted);
        }
    }
}

// A boss that is busy chooses nothing and draws no roll: already attacking,
// reacting, blown off, down (the turn attack included), dead, or dying with
// no flag set yet, where a choice would lift it out of Death for good.
TEST_F(BossChoiceTest, BusyOrDyingBossChoosesNothing) {
    struct Case {
        const char* what;
        int state;
        bool Boss::*flag;
    };
    for (Case c : {Case{"winding up a light attack", BossState::LightAttackIdle, &Boss::lightAttack},
                   Case{"striking heavily", BossState::HeavyAttack, &Boss::heavyAttack},
                   Case{"in the combo", BossState::ComboAttack, &Boss::comboAttack},
                   Case{"reacting", BossState::React, &Boss::react},
                   Case{"blown off", BossState::BlowOff, &Boss::blownOff},
                   Case{"in the turn attack after a down", BossState::TurnAttack, &Boss::down},
                   Case{"dead", BossState::Death, &Boss::dead},
                   Case{"dying", BossState::Death, nullptr}}) {
        SCOPED_TRACE(c.what);
        Walk();
        boss_.ChangeState(c.state);
        if (c.flag) boss_.*c.flag = true;
        boss_.hp = 0.0f;
        boss_.attackPower = 7.0f;

        KitTest_SetRandomSeed(RollSeed);
        boss_.ChooseAttack();
        int nextRoll = RandomUpTo(9);

        EXPECT_EQ(boss_.state, c.state);
        EXPECT_TRUE(boss_.hitRegistered);
        EXPECT_EQ(boss_.attackPower, 7.0f);
        EXPECT_EQ(nextRoll, RollsFrom(RollSeed)[0]) << "no roll drawn";
        if (c.flag) boss_.*c.flag = false;
    }
}

}  // namespace
