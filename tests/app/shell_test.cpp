// The shell: start-up order, the first frame, the two ways the loop ends,
// failed starts, the effects' file callbacks and running without data files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/resources.h"
#include "app/win_main.h"
#include "editor/edit_mode.h"
#include "effects.h"
#include "fighters/boss.h"
#include "fighters/camera.h"
#include "fighters/player.h"
#include "support/game_run.h"
#include "imgui_platform.h"
#include "kit.h"
#include "null/kit_null.h"

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGameGlobals(); }
};

TEST_F(ShellTest, StartUpConfiguresTheKitInOrderAndOpensOnTheTitle) {
    GameRun run = RunGame(InputScript(), 2);
    ASSERT_EQ(run.exitCode, 0);

    // Everything the kit records from the start up to the font, in exactly this order.
    const std::vector<std::string> expected = {
        "SetLogFileEnabled", "SetWindowedMode", "SetScreenMode", "SetClearColor", "SetWindowTitle",
        "SetDepthBufferBits", "SetLive2DCorePath", "SetPerspectiveFov", "SelectDirect3DVersion",
        "SetWindowMessageHook", "SetRunWhenInactive", "InitializeKit", "SelectDrawTarget",
        "SetClipDistances", "SetDirectionalLight", "CreateShadowMap", "SetShadowMapArea",
        "EnableDepthTest3D", "EnableDepthWrite3D", "SetGraphicsResetOnModeChange", "LoadImageFile",
        "LoadImageFile", "AddFontResourceA", "SetFontFace",
    };
    const auto& s = run.startup;
    ASSERT_GE(s.size(), expected.size());
    std::vector<std::string> head = Names(s);
    head.resize(expected.size());
    EXPECT_EQ(head, expected);

    EXPECT_EQ(s[0].args, (std::vector<double>{FALSE}));
    EXPECT_EQ(s[2].args, (std::vector<double>{1280, 720, 32, 60}));
    EXPECT_EQ(s[3].args, (std::vector<double>{32, 32, 64, 0}));
    EXPECT_EQ(s[4].text, "Vorlix");
    EXPECT_EQ(s[5].args, (std::vector<double>{32}));
    EXPECT_EQ(s[6].text, "data/Live2DCubismCore.dll");
    EXPECT_FLOAT_EQ(s[7].args[0], 0.7853982f);
    EXPECT_EQ(s[8].args, (std::vector<double>{3}));
    EXPECT_EQ(s[9].args, (std::vector<double>{1}));   // a hook was given
    EXPECT_EQ(s[12].args, (std::vector<double>{-2}));
    EXPECT_FLOAT_EQ(s[13].args[0], 0.01f);
    EXPECT_FLOAT_EQ(s[13].args[1], 3000.0f);
    EXPECT_EQ(s[14].args, (std::vector<double>{1, -1, -1}));
    EXPECT_EQ(s[15].args, (std::vector<double>{1024, 1024}));
    EXPECT_EQ(s[16].args, (std::vector<double>{-100, -100, -100, 100, 30, 100, double(shadowMap)}));
    EXPECT_EQ(s[19].args, (std::vector<double>{FALSE}));
    EXPECT_EQ(s[20].text, "data/image/TargetMarker.png");
    EXPECT_EQ(s[21].text, "data/image/TitleLogo.png");
    EXPECT_EQ(s[22].text, "data/font/phantom.ttf");
    EXPECT_EQ(s[23].text, "Phantom of the Opera");

    // The first frame is the title, drawn without a fade.
    ASSERT_EQ(run.frames.size(), 2u);
    EXPECT_EQ(run.frames[0].state.sceneState, SceneState::Title);
    EXPECT_EQ(run.frames[0].state.fadeAlpha, 0);
    EXPECT_TRUE(ContainsInOrder(run.frames[0].calls,
                                {"BeginShadowMapPass", "EndShadowMapPass", "SetCameraLookAt", "SetTextSize",
                                 "DrawPlainText", "SetTextSize", "DrawImage", "DrawFilledBox", "ReapplyDeviceState",
                                 "FlipScreen", "ClearDrawTarget"}));
}

// The shut-down's recorded calls: the arena's, the player's and the boss's
// models (no animations load yet), the shadow map, the kit.
void ExpectWholeShutDown(const GameRun& run) {
    std::vector<std::string> tail = Names(run.all);
    ASSERT_GE(tail.size(), 5u);
    tail.erase(tail.begin(), tail.end() - 5);
    EXPECT_EQ(tail, (std::vector<std::string>{"ReleaseModel", "ReleaseModel", "ReleaseModel", "ReleaseShadowMap",
                                              "ShutdownKit"}));
    EXPECT_EQ(run.all[run.all.size() - 2].args, (std::vector<double>{double(shadowMap)}));
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_EQ(UpdateEffects(), -1);   // the effects runtime has ended
    EXPECT_EQ(IsKitInitialized(), 0);
}

TEST_F(ShellTest, BackspaceHeldAtTheFirstFrameEndsBeforeAnythingIsDrawn) {
    InputScript script;
    script.At(0).Press(KEY_BACK);
    GameRun run = RunGame(script, 10);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.frames.empty());
    EXPECT_TRUE(run.AllCalls("FlipScreen").empty());
    EXPECT_TRUE(run.AllCalls("BeginShadowMapPass").empty());
    EXPECT_TRUE(run.AllCalls("DrawFilledBox").empty());
    ExpectWholeShutDown(run);
}

TEST_F(ShellTest, BackspaceEndsTheLoopAtTheFrameItIsHeldIn) {
    InputScript script;
    script.At(4).Press(KEY_BACK);
    GameRun run = RunGame(script, 10);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.frames.size(), 4u);
    ExpectWholeShutDown(run);
}

TEST_F(ShellTest, ClosingTheWindowLetsTheFrameFinishAndShutsDown) {
    InputScript script;
    script.At(3).Close();
    GameRun run = RunGame(script, 10);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.frames.size(), 3u);
    EXPECT_EQ(run.frames[2].calls.back().name, "ClearDrawTarget");
    ExpectWholeShutDown(run);
}

TEST_F(ShellTest, AFailedKitStartEndsWithMinusOneAndLoadsNothing) {
    KitNull_FailNextInit();
    GameRun run = RunGame(InputScript(), 10);
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_TRUE(run.frames.empty());
    ASSERT_FALSE(run.all.empty());
    EXPECT_EQ(run.all.back().name, "InitializeKit");
    EXPECT_TRUE(run.AllCalls("LoadImageFile").empty());
    EXPECT_TRUE(run.AllCalls("LoadModelFile").empty());
    EXPECT_TRUE(run.AllCalls("CreateShadowMap").empty());
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_EQ(UpdateEffects(), -1);
    // The frame loop's globals were never given their start-up values.
    EXPECT_EQ(player.target, nullptr);
}

TEST_F(ShellTest, StartUpWiresTheFighters) {
    GameRun run = RunGame(InputScript(), 1);
    EXPECT_EQ(player.target, &boss);
    EXPECT_EQ(boss.target, &player);
    EXPECT_EQ(cameraFollow, &player);
    EXPECT_EQ(cameraLockTarget, &boss);
    EXPECT_EQ(editPlayer, &player);
    EXPECT_EQ(editBoss, &boss);
}

TEST(EffectFiles, CallbacksOpenAndMeasureThroughTheKit) {
    const std::string path = std::filesystem::temp_directory_path() / "vorlix_effect_callback.efk";
    {
        std::ofstream out(path, std::ios::binary);
        out << "0123456789";
    }
    FileHandle file = OpenEffectFile(path.c_str());
    EXPECT_NE(file, 0);
    CloseReadFile(file);
    EXPECT_EQ(GetEffectFileSize(path.c_str()), 10);
    std::filesystem::remove(path);
    EXPECT_EQ(OpenEffectFile(path.c_str()), 0);
    EXPECT_EQ(GetEffectFileSize(path.c_str()), -1);
}

TEST(HookWindowProc, PassesEveryMessageOnAndReturnsZero) {
    EXPECT_EQ(HookWindowProc(nullptr, KIT_MESSAGE_NATIVE_EVENT, 1, 2), 0);
}

// An empty layout file (a crash while it was written) is read as no layout,
// never past its end, and written anew at the end.
TEST_F(ShellTest, AnEmptyPanelLayoutFileIsTreatedAsNone) {
    { std::ofstream empty("imgui.ini", std::ios::trunc); }
    GameRun run = RunGame(InputScript(), 3);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.frames.size(), 3u);
    EXPECT_GT(std::filesystem::file_size("imgui.ini"), 0u);
    std::filesystem::remove("imgui.ini");
}

// The game runs from a folder without data/: every load fails quietly, the
// title shows, the edit mode opens and closes, and the game ends normally.
TEST_F(ShellTest, RunsWithoutAnyDataFiles) {
    const std::filesystem::path home = std::filesystem::current_path();
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "vorlix_no_data";
    std::filesystem::create_directories(empty);
    std::filesystem::current_path(empty);

    InputScript script;
    script.At(2).Press(KEY_RETURN).At(3).Release(KEY_RETURN);
    script.At(4).Press(KEY_DOWN).At(5).Release(KEY_DOWN);
    script.At(6).Press(KEY_RETURN).At(7).Release(KEY_RETURN);
    script.At(120).Press(KEY_ESCAPE).At(121).Release(KEY_ESCAPE);
    GameRun run = RunGame(script, 200);

    std::filesystem::current_path(home);
    std::filesystem::remove_all(empty);

    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.frames.size(), 200u);
    EXPECT_EQ(run.frames[60].state.sceneState, SceneState::EditMode);
    EXPECT_EQ(run.frames[199].state.sceneState, SceneState::Title);
    // Missing tables leave the edit records as they were.
    EXPECT_EQ(editStatus.Hp, -1.0f);
}

}  // namespace
