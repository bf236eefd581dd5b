// A thousand returns to the title leave the kit's handles where one leaves
// them: every return resets the stages, the fighters and the camera, and
// none of that may load anything again.
#include <gtest/gtest.h>

#include <string>

#include "app/game_state.h"
#include "app/win_main.h"
#include "kit.h"
#include "null/kit_scenario.h"

namespace {

bool SameCounts(const KitHandleCounts& a, const KitHandleCounts& b) {
    return a.models == b.models && a.modelBases == b.modelBases && a.images == b.images && a.shaders == b.shaders &&
           a.shadowMaps == b.shadowMaps && a.files == b.files;
}

std::string Describe(const KitHandleCounts& c) {
    return "models " + std::to_string(c.models) + ", model bases " + std::to_string(c.modelBases) + ", images " +
           std::to_string(c.images) + ", shaders " + std::to_string(c.shaders) + ", shadow maps " +
           std::to_string(c.shadowMaps) + ", files " + std::to_string(c.files);
}

// Leaves the result screen or the edit mode as a player does, but with the
// fade-out one step from black, so each return takes two frames.
void StartLeaving(SceneState from) {
    sceneState = from;
    fadingIn = false;
    fadingOut = true;
    fadeAlpha = FadeOpaque - FadeStep;
}

TEST(TitleReturns, AThousandReturnsLeaveTheHandleCountsWhereOneLeavesThem) {
    ResetGameGlobals();
    constexpr int Returns = 1000;
    int returns = 0;
    bool leaving = false;
    KitHandleCounts atStart, afterOne, afterAll;
    ScenarioOptions options;
    options.maxFrames = 2 * Returns + 10;
    const int code = RunScenario(
        InputScript(), [] { return WinMain(); },
        [&](int frame) {
            if (frame == 0) GetKitHandleCounts(&atStart);
            if (leaving && sceneState == SceneState::Title) {
                leaving = false;
                ++returns;
                if (returns == 1) GetKitHandleCounts(&afterOne);
                if (returns == Returns) GetKitHandleCounts(&afterAll);
            }
            if (returns < Returns && !leaving) {
                // Half of them from a result, half from the edit mode.
                StartLeaving(returns % 2 ? SceneState::EditMode : SceneState::Result);
                leaving = true;
            }
        },
        options);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(returns, Returns);
    EXPECT_TRUE(SameCounts(afterOne, atStart)) << "start: " << Describe(atStart) << "; after one return: " << Describe(afterOne);
    EXPECT_TRUE(SameCounts(afterAll, afterOne)) << "after one return: " << Describe(afterOne)
                                                << "; after a thousand: " << Describe(afterAll);
}

}  // namespace
