// The game goes on when memory runs out for a model: the player's model
// cannot be loaded (memory runs out as its texture file is read), the line
// that says so names its file, and the game still reaches the training
// stage, where the player runs, and ends when the window closes.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "allocation_count.h"
#include "kit.h"
#include "kit_test.h"
#include "support/game_run.h"

namespace {

std::optional<AllocationFailure> g_failure;

// Reads texture files as the kit would, but the first time the player's
// texture is asked for, the allocation that takes its bytes fails.
int ReadTextureRunningOut(const char* path, std::string& bytes) {
    if (!g_failure && std::strstr(path, "PlayerArmor.png")) {
        g_failure.emplace(AllocationFailure::AtCall{0});
        bytes.resize(4096);   // throws std::bad_alloc
    }
    return ReadWholeFile(path, bytes);
}

TEST(GameGoesOn, WhenMemoryRunsOutForTheModelOfThePlayer) {
    ResetGameGlobals();
    KitTest_SetModelTextureReader(ReadTextureRunningOut);
    InputScript script;
    script.At(0).Press(KEY_RETURN).At(1).Release(KEY_RETURN);   // the menu
    script.At(2).Press(KEY_RETURN).At(3).Release(KEY_RETURN);   // "Game Mode": Training from frame 52
    script.At(70).Press(KEY_W).At(100).Release(KEY_W);
    testing::internal::CaptureStderr();
    const GameRun run = RunGame(script, 120);
    const std::string said = testing::internal::GetCapturedStderr();
    KitTest_SetModelTextureReader(nullptr);
    ASSERT_TRUE(g_failure.has_value()) << "the player's texture was never read";
    EXPECT_EQ(g_failure->Failed(), 1);
    g_failure.reset();

    EXPECT_NE(said.find("kit: LoadModelFile of data/model/Player/Player.mv1 failed: memory ran out\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.frames.size(), 120u);
    const GameState& last = run.frames.back().state;
    EXPECT_EQ(last.player.model.model, -1);
    EXPECT_GE(last.boss.model.model, 0);
    EXPECT_EQ(last.sceneState, SceneState::Training);
    const Vec3 moved = last.player.position - run.frames[69].state.player.position;
    EXPECT_GT(moved.Length(), 10.0f) << "the player no longer runs";
}

}  // namespace
