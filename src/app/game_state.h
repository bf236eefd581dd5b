// game_state.h - the one list of the game's changeable globals with their
// first values. Everything that must agree on what the game's state is reads
// this list: the definitions (global_objects.cpp), ResetGameGlobals, the
// GameState snapshot, and through it the test harness and vorlix-run's state
// line. A new global, or a new field of a fighter, therefore needs one edit.
//
// Each entry is X(type, name, first value...): the definition is
// `type name{first value...}`, so an empty first value means value-initialised
// (zeros, or the type's own member defaults). Array types are written as
// such (char[KeyTableSize]). The first value is evaluated again by every
// reset, in list order, so an entry may read an earlier one (stagePaths copies
// two model paths).
//
// The order is the construction order of the objects whose constructors do
// work, destroyed in reverse after the entry point returns: stages and warp
// gate, player, boss, edit-mode globals, caption list, model paths, the other
// resource strings, the stage path copies. The plain values after them are
// constant-initialised and their order does not matter. Constants (the
// camera's distance, the shake length) are not state and are not listed.
//
// Each global keeps its extern declaration, with its comment, in the header of
// the area that owns it; the definitions here must match them.
#pragma once

#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "common/frame_input.h"
#include "app/resources.h"
#include "app/scene_flow.h"
#include "app/title_screen.h"
#include "data/boss_tables.h"
#include "data/telops.h"
#include "editor/edit_camera.h"
#include "editor/edit_mode.h"
#include "fighters/boss.h"
#include "fighters/camera.h"
#include "fighters/player.h"
#include "fighters/stages.h"

// clang-format off
#define VORLIX_GAME_STATE(X)                                                                    \
    /* 1. The stages and the warp gate. */                                                      \
    X(StageModel[2], stages)                                                                    \
    X(WarpGate, warpGate)                                                                       \
    /* 2. and 3. The fighters. */                                                               \
    X(Player, player)                                                                           \
    X(Boss, boss)                                                                               \
    /* 4. The edit mode's records, fighters, test switch and camera. */                         \
    X(BossStatus, editStatus, .Hp = -1.0f)                                                      \
    X(BossColl, editColl, .bodySize = -1.0f, .fist = {}, .fistSize = 0.0f, .claw = {},          \
      .clawSize = 0.0f)                                                                         \
    X(Boss*, editBoss, nullptr)                                                                 \
    X(Player*, editPlayer, nullptr)                                                             \
    X(bool, testRunning, false)                                                                 \
    X(Vec3, editCameraPosition)                                                                 \
    X(Vec3, editCameraTarget)                                                                   \
    X(MousePoint, lastMousePosition)                                                            \
    /* 5. The caption list, empty until start-up reads the file. */                            \
    X(std::vector<std::string>, telops)                                                         \
    /* 6. The model paths: player, boss, arena stage, training stage. */                        \
    X(std::string[4], modelPaths,                                                               \
      "data/model/Player/Player.mv1",                                                           \
      "data/model/Boss/Boss.mv1",                                                               \
      "data/model/Stage/Stage.mv1",                                                             \
      "data/model/Stage/TrainingStage.mv1")                                                     \
    /* 7. The other resource strings. */                                                        \
    X(std::string, fontPath, "data/font/phantom.ttf")                                           \
    X(std::string, fontFace, "Phantom of the Opera")                                            \
    X(std::string, titleLogoPath, "data/image/TitleLogo.png")                                   \
    X(std::string, targetMarkerPath, "data/image/TargetMarker.png")                             \
    X(std::string, telopPath, "data/text/TutorialTelops.txt")                                   \
    /* 8. Copies of the two stage paths, which exist by now. */                                 \
    X(std::string[2], stagePaths, modelPaths[ArenaModelPath], modelPaths[TrainingModelPath])    \
    /* The scene. */                                                                            \
    X(SceneState, sceneState, SceneState::Title)                                                \
    X(int, fadeAlpha, 0)                                                                        \
    X(bool, fadingOut, false)                                                                   \
    X(bool, fadingIn, false)                                                                    \
    X(SceneState, menuChoice, SceneState::Training)                                             \
    X(bool, debugMode, false)                                                                   \
    X(float, timeScale, 1.0f)                                                                   \
    X(float, hitStopCounter, 0.0f)                                                              \
    X(unsigned int, runtimeRandomState, 1u)                                                     \
    /* The title screen. */                                                                     \
    X(TitleStep, titleStep, TitleStep::PressEnter)                                              \
    X(int, blinkAlpha, 255)                                                                     \
    X(bool, blinkRising, false)                                                                 \
    /* The caption typewriter. */                                                               \
    X(int, telopIndex, 0)                                                                       \
    X(int, telopBytePos, 0)                                                                     \
    X(int, telopFrameCounter, 0)                                                                \
    X(char[TelopRows][TelopColumns * 2 + 1], telopText)                                         \
    X(int, telopColumn, 0)                                                                      \
    X(int, telopRow, 0)                                                                         \
    /* The third-person camera and the boss entry's cut-in. */                                  \
    X(float, cameraYaw, 0.0f)                                                                   \
    X(float, cameraPitch, 0.0f)                                                                 \
    X(Vec3, cameraPosition)                                                                     \
    X(Vec3, cameraTarget)                                                                       \
    X(int, shakeFrames, 0)                                                                      \
    X(bool, shaking, false)                                                                     \
    X(Vec3, entryGoalPosition)                                                                  \
    X(Vec3, entryGoalTarget)                                                                    \
    X(bool, entryCameraDone, false)                                                             \
    X(Player*, cameraFollow, nullptr)                                                           \
    X(CharacterBase*, cameraLockTarget, nullptr)                                                \
    /* The frame input. */                                                                      \
    X(char[KeyTableSize], keyState)                                                             \
    X(char[KeyTableSize], prevKeyState)                                                         \
    X(bool, mouseLeft, false)                                                                   \
    X(bool, prevMouseLeft, false)                                                               \
    /* The start-up's handles. */                                                               \
    X(ShadowMapHandle, shadowMap, -1)                                                           \
    X(ImageHandle, targetMarker, 0)                                                             \
    X(ImageHandle, titleLogo, 0)                                                                \
    /* The tables' faults named on stderr so far (an empty set: no work to order). */           \
    X(std::set<std::string>, tableFaultsSaid)
// clang-format on

// A copy of every listed global, under the global's own name: a test reads
// state.player.runSpeed or state.keyState[KEY_K]. Pointers are copied
// as pointers and still point at the live globals.
struct GameState {
#define VORLIX_STATE_MEMBER(type, name, ...) std::type_identity_t<type> name{__VA_ARGS__};
    VORLIX_GAME_STATE(VORLIX_STATE_MEMBER)
#undef VORLIX_STATE_MEMBER
};

// Puts every listed global back to its first value, as before start-up, so
// that runs of the game in one process do not see each other.
void ResetGameGlobals();

// A copy of every listed global as it is now.
GameState CaptureGameState();
