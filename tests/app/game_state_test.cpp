// The list of game globals: every global the game declares is on it, the
// reset puts back what a run changed, and a run after the reset repeats the
// one before it call for call.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "fighters/boss.h"
#include "kit.h"
#include "support/game_run.h"

namespace {

#define VORLIX_STATE_NAME(type, name, ...) #name,
const std::set<std::string> listedNames = {VORLIX_GAME_STATE(VORLIX_STATE_NAME)};
#undef VORLIX_STATE_NAME

// The name of a changeable global that a header line declares
// (`extern TYPE name[...];`), or "" for any other line, constants included.
std::string DeclaredGlobal(const std::string& line) {
    if (line.rfind("extern ", 0) != 0 || line.rfind("extern const ", 0) == 0) return "";
    std::string declaration = line.substr(0, line.find(';'));
    if (declaration.size() == line.size() || declaration.find('(') != std::string::npos) return "";
    declaration = declaration.substr(0, declaration.find('['));
    size_t end = declaration.find_last_not_of(' ') + 1;
    size_t begin = end;
    while (begin > 0 && (std::isalnum(static_cast<unsigned char>(declaration[begin - 1])) || declaration[begin - 1] == '_'))
        --begin;
    return declaration.substr(begin, end - begin);
}

TEST(GameStateList, ReadsTheDeclaredName) {
    const struct {
        const char* line;
        const char* name;
    } cases[] = {
        {"extern int fadeAlpha;            // 0..255", "fadeAlpha"},
        {"extern char keyState[KeyTableSize];", "keyState"},
        {"extern char telopText[TelopRows][TelopColumns * 2 + 1];", "telopText"},
        {"extern CharacterBase* cameraLockTarget; // the boss", "cameraLockTarget"},
        {"extern std::vector<std::string> telops;", "telops"},
        {"extern const float cameraDistance;", ""},
        {"extern \"C\" int Run();", ""},
        {"int fadeAlpha;", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DeclaredGlobal(c.line), c.name) << c.line;
}

// A global declared in a game header but missing from the list would keep its
// value from one test's run into the next.
TEST(GameStateList, HoldsEveryGlobalTheGameDeclares) {
    int found = 0;
    for (const char* area : {"app", "common", "data", "editor", "fighters"}) {
        const std::filesystem::path folder = std::filesystem::path(VORLIX_SOURCE_DIR) / "src" / area;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                const std::string name = DeclaredGlobal(line);
                if (name.empty()) continue;
                ++found;
                EXPECT_TRUE(listedNames.count(name))
                    << name << " (" << entry.path().filename().string() << ") is not in VORLIX_GAME_STATE";
            }
        }
    }
    // The scan must see the declarations it guards.
    EXPECT_GE(found, static_cast<int>(listedNames.size()));
}

class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGameGlobals(); }
};

// Values no run of the game leaves behind, in globals of every kind: plain
// values, arrays, strings, pointers and fields deep inside the fighters.
void Scribble() {
    sceneState = SceneState::Result;
    fadeAlpha = 77;
    timeScale = 0.0f;
    runtimeRandomState = 12345u;
    keyState[KEY_K] = 1;
    prevKeyState[255] = 1;
    telopText[TelopRows - 1][TelopColumns * 2] = 'x';
    telops.assign(3, "caption");
    modelPaths[PlayerModelPath] = "elsewhere.mv1";
    stagePaths[TrainingStage] = "elsewhere.mv1";
    cameraFollow = &player;
    editBoss = &boss;
    shadowMap = 9;
    player.runSpeed = 1.5f;
    player.animations.current.time = 33.0f;
    boss.hp = 1.0f;
    boss.animations.animationModels.assign(4, 7);
    stages[ArenaStage].position = Vec3(1.0f, 2.0f, 3.0f);
    warpGate.started = true;
    editColl.claw.tip = Vec3(4.0f, 5.0f, 6.0f);
    lastMousePosition = MousePoint{10, 20};
}

TEST_F(GameStateTest, ResetPutsBackTheFirstValues) {
    const GameState first = CaptureGameState();
    Scribble();
    ResetGameGlobals();
    const GameState reset = CaptureGameState();

    EXPECT_EQ(reset.sceneState, SceneState::Title);
    EXPECT_EQ(reset.fadeAlpha, 0);
    EXPECT_EQ(reset.timeScale, 1.0f);
    EXPECT_EQ(reset.runtimeRandomState, 1u);
    EXPECT_EQ(reset.keyState[KEY_K], 0);
    EXPECT_EQ(reset.prevKeyState[255], 0);
    EXPECT_EQ(reset.telopText[TelopRows - 1][TelopColumns * 2], '\0');
    EXPECT_TRUE(reset.telops.empty());
    EXPECT_EQ(reset.modelPaths[PlayerModelPath], "data/model/Player/Player.mv1");
    // The stage path copies follow the model paths, as at start-up.
    EXPECT_EQ(reset.stagePaths[ArenaStage], reset.modelPaths[ArenaModelPath]);
    EXPECT_EQ(reset.stagePaths[TrainingStage], "data/model/Stage/TrainingStage.mv1");
    EXPECT_EQ(reset.cameraFollow, nullptr);
    EXPECT_EQ(reset.editBoss, nullptr);
    EXPECT_EQ(reset.shadowMap, -1);
    EXPECT_EQ(reset.player.runSpeed, first.player.runSpeed);
    EXPECT_EQ(reset.player.animations.current.time, first.player.animations.current.time);
    EXPECT_EQ(reset.boss.hp, first.boss.hp);
    EXPECT_TRUE(reset.boss.animations.animationModels.empty());
    EXPECT_EQ(reset.stages[ArenaStage].position.x, -1.0f);
    EXPECT_FALSE(reset.warpGate.started);
    EXPECT_EQ(reset.editColl.claw.tip.x, -1.0f);
    EXPECT_EQ(reset.editColl.bodySize, -1.0f);
    EXPECT_EQ(reset.editStatus.Hp, -1.0f);
    EXPECT_EQ(reset.lastMousePosition.x, 0);
}

// A snapshot is a copy: the game going on does not change it.
TEST_F(GameStateTest, SnapshotKeepsItsValuesWhileTheGameMovesOn) {
    const GameState before = CaptureGameState();
    Scribble();
    EXPECT_EQ(before.sceneState, SceneState::Title);
    EXPECT_EQ(before.keyState[KEY_K], 0);
    EXPECT_TRUE(before.telops.empty());
    EXPECT_NE(before.player.runSpeed, 1.5f);
    EXPECT_TRUE(before.boss.animations.animationModels.empty());
}

std::string Describe(const KitCall& c) {
    std::ostringstream out;
    out << c.name << '(';
    for (double a : c.args) out << a << ',';
    out << '"' << c.text << "\" blend " << c.blendMode << '/' << c.blendParam << ')';
    return out.str();
}

// Title -> Training, then to the warp gate: the boss entry with its shake,
// which draws from the game's own random state, and on into the battle.
GameRun PlayIntoTheBattle() {
    InputScript script;
    script.At(0).Press(KEY_RETURN).At(1).Release(KEY_RETURN);
    script.At(2).Press(KEY_RETURN).At(3).Release(KEY_RETURN);
    script.At(60).Mouse(700, 400);
    bool jumped = false;
    return RunGame(script, 160, [&](int frame) {
        if (frame == 70) player.position = warpGate.position;
        // Straight to the part of the entry jump that asks for the shake.
        if (sceneState == SceneState::BossEntry && !jumped) {
            jumped = true;
            boss.state = BossState::EntryJump;
            boss.animations.current.time = 16.0f;
            boss.animations.current.total = 1000.0f;
        }
    });
}

// Everything a run changes is reset before the next, so the second run of the
// same script draws exactly what the first drew.
TEST_F(GameStateTest, RunAfterTheResetRepeatsTheRunBefore) {
    const GameRun first = PlayIntoTheBattle();
    ResetGameGlobals();
    const GameRun second = PlayIntoTheBattle();

    ASSERT_EQ(first.frames.size(), second.frames.size());
    // The script reaches the boss entry and its shake, or it proves little.
    bool shook = false;
    for (const FrameRecord& f : first.frames) shook = shook || f.state.shakeFrames > 0;
    EXPECT_TRUE(shook);

    ASSERT_EQ(first.all.size(), second.all.size());
    for (size_t i = 0; i < first.all.size(); ++i)
        ASSERT_EQ(Describe(first.all[i]), Describe(second.all[i])) << "call " << i;
    for (size_t f = 0; f < first.frames.size(); ++f) {
        EXPECT_EQ(first.frames[f].state.runtimeRandomState, second.frames[f].state.runtimeRandomState) << f;
        EXPECT_EQ(first.frames[f].state.sceneState, second.frames[f].state.sceneState) << f;
    }
}

}  // namespace
