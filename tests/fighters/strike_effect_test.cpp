// The strike effects in the running game: blood at a blown-off player, a
// slash at the boss when the player's attack lands, nothing otherwise.
#include <gtest/gtest.h>

#include "effects_test.h"
#include "fighter_fixture.h"
#include "support/game_run.h"

namespace {

// What one PlayStrikeEffect call left behind: any stays false and effect stays -1 when no new
// instance appeared, so a case that expects nothing can still compare the fields.
struct Played {
    bool any = false;
    int effect = -1;
    Vec3 position;
};

// The newest instance, if the call started one.
Played PlayAndSee(const std::function<void()>& arrange) {
    Played seen;
    ResetGameGlobals();
    RunGame(InputScript(), 2, [&](int frame) {
        // Only frame 0 arranges the globals and probes the call; the run's second frame does
        // nothing here.
        if (frame != 0) return;
        arrange();
        size_t before = EffectsTest_Instances().size();
        PlayStrikeEffect();
        std::vector<EffectInstanceInfo> after = EffectsTest_Instances();
        // An unchanged instance count means the call started no effect, so seen keeps its
        // defaults.
        if (after.size() == before) return;
        seen.any = true;
        // The effect and position are read from the back of the instance list, taken as the
        // instance just started.
        seen.effect = after.back().effect;
        seen.position = after.back().position;
    });
    return seen;
}

TEST(StrikeEffect, BloodAtABlownOffPlayerElseASlashAtTheBoss) {
    struct Case {
        const char* name;
        bool blownOff, attacking;
        bool blood, slash;
    };
    // The two blown-off rows show that blood takes precedence over the slash even while attacking
    // is set; a slash appears only for an attack alone.
    const Case cases[] = {
        {"blown off", true, false, true, false},
        {"blown off while attacking", true, true, true, false},
        {"attacking", false, true, false, true},
        {"neither", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played seen = PlayAndSee([&] {
            player.position = Vec3(3, 2, -40);
            boss.position = Vec3(-7, 0, 25);
            player.blownOff = c.blownOff;
            player.attacking = c.attacking;
        });
        EXPECT_EQ(seen.any, c.blood || c.slash);
        if (c.blood) {
            EXPECT_EQ(seen.effect, player.bloodEffect);
            // Blood sits 10 above the player, (3, 2, -40) to (3, 12, -40); the slash sits 15 above
            // the boss, (-7, 0, 25) to (-7, 15, 25).
            EXPECT_TRUE(Near(seen.position, {3, 12, -40}));
        }
        if (c.slash) {
            EXPECT_EQ(seen.effect, player.slashEffect);
            EXPECT_TRUE(Near(seen.position, {-7, 15, 25}));
        }
    }
    // Both handles must be loaded and distinct, or the effect checks above could pass by matching
    // the same handle for blood and slash.
    EXPECT_GE(player.slashEffect, 0);
    EXPECT_GE(player.bloodEffect, 0);
    EXPECT_NE(player.slashEffect, player.bloodEffect);
}

}  // namespace
