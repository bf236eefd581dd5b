// The stages and the warp gate in the running game: loaded once however
// many duels are played, drawn in their states, and the gate's effect kept
// playing in the training stage.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/scene_flow.h"
#include "effects_test.h"
#include "fighter_fixture.h"
#include "support/game_run.h"

namespace {

class StagesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGameGlobals(); }
};

size_t CountCalls(const std::vector<KitCall>& calls, const std::string& name) {
    return size_t(std::count_if(calls.begin(), calls.end(), [&](const KitCall& c) { return c.name == name; }));
}

// Every return to the title loads the stages: a thousand of them must leave
// as many model and shader handles in the kit as one does.
TEST_F(StagesTest, ReturnsToTheTitleTakeNoNewHandles) {
    auto run = [](int returns) {
        ResetGameGlobals();
        return RunGame(InputScript(), 3, [returns](int frame) {
            if (frame == 1)
                for (int i = 0; i < returns; ++i) ResetToTitle();
        });
    };
    const GameRun one = run(1);
    const GameRun many = run(1000);
    for (const char* name : {"LoadModelFile", "LoadVertexShaderFile", "LoadPixelShaderFile", "ReleaseModel"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CountCalls(many.all, name), CountCalls(one.all, name));
    }
    for (const StageModel& stage : stages) {
        EXPECT_GE(stage.model.model, 0);
        EXPECT_EQ(stage.model.vertexShaders.size(), 8u);
        EXPECT_TRUE(Near(stage.position, {0, -10, 0}));
        EXPECT_TRUE(Near(stage.scale, {0.5f, 0.5f, 0.5f}));
    }
    EXPECT_TRUE(Near(warpGate.position, {0, 0, -200}));
    EXPECT_GE(warpGate.effect, 0);
}

// Training draws the training stage (the arena only into the shadow map) and
// starts the gate's effect on its first frame; a run that has ended is
// started again in the next frame.
TEST_F(StagesTest, TrainingShowsItsStageAndKeepsTheGateEffectPlaying) {
    EffectInstanceHandle first = -1;
    std::vector<EffectInstanceInfo> playing;
    GameRun run = RunGame(InputScript(), 5, [&](int frame) {
        if (frame == 0) sceneState = SceneState::Training;
        if (frame == 1) {
            first = warpGate.instance;
            playing = EffectsTest_Instances();
        }
        if (frame == 2) warpGate.instance = -1;   // as if the run had ended
    });
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].effect, warpGate.effect);
    EXPECT_TRUE(Near(playing[0].position, {0, 0, -200}));
    EXPECT_FALSE(run.frames[0].state.warpGate.started);
    EXPECT_TRUE(run.frames[1].state.warpGate.started);
    EXPECT_GE(first, 0);
    EXPECT_EQ(run.frames[2].state.warpGate.instance, first);   // still playing: not restarted
    EXPECT_GE(run.frames[3].state.warpGate.instance, 0);
    EXPECT_NE(run.frames[3].state.warpGate.instance, first);

    // The models drawn in a Training frame: the arena into the shadow map,
    // then the training stage and the player.
    const ModelHandle arena = stages[ArenaStage].model.model, training = stages[TrainingStage].model.model;
    std::vector<double> drawn;
    for (const KitCall& call : run.frames[3].calls)
        if (call.name == "DrawModelTriangleList" && (drawn.empty() || drawn.back() != call.args[0]))
            drawn.push_back(call.args[0]);
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], arena);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), double(arena)), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), double(training)), 1);
}

}  // namespace
