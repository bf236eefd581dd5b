// The scene flow: the edit mode's way in and out, the result screen's way
// back, the letterbox, the boss entry's cut-in and shake, the battle's
// hit-stop, separation and deaths, and what the duel states draw.
#include <gtest/gtest.h>

#include <cmath>

#include "app/resources.h"
#include "editor/edit_camera.h"
#include "editor/edit_mode.h"
#include "fighters/boss.h"
#include "fighters/camera.h"
#include "fighters/player.h"
#include "fighters/stages.h"
#include "support/game_run.h"
#include "kit.h"

namespace {

class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGameGlobals(); }
};

float Distance(const Vec3& a, const Vec3& b) { return (a - b).Length(); }

// Fighters far apart and far from the warp gate, as at the start of a duel.
void PlaceFightersApart() {
    player.position = Vec3(0.0f, 0.0f, -80.0f);
    boss.position = Vec3(0.0f, 0.0f, 80.0f);
    warpGate.position = Vec3(0.0f, 0.0f, -200.0f);
}

// Title -> Edit Mode -> Escape -> Title; Escape counts only once the fade-in
// has ended, and Enter on the title does nothing while it fades in.
TEST_F(SceneFlowTest, EditModeLeavesByEscapeOnlyOnceFadedIn) {
    InputScript script;
    script.At(1).Press(KEY_RETURN).At(2).Release(KEY_RETURN);
    script.At(3).Press(KEY_DOWN).At(4).Release(KEY_DOWN);
    script.At(5).Press(KEY_RETURN).At(6).Release(KEY_RETURN);   // fade-out 5..55, EditMode at 55
    script.At(80).Press(KEY_ESCAPE).At(81).Release(KEY_ESCAPE);   // fading in: ignored
    script.At(110).Press(KEY_ESCAPE).At(111).Release(KEY_ESCAPE); // faded in (0 at 106): Title at 161
    script.At(170).Press(KEY_RETURN).At(171).Release(KEY_RETURN); // title fading in: opens the menu
    script.At(172).Press(KEY_RETURN).At(173).Release(KEY_RETURN); // still fading in: nothing
    GameRun run = RunGame(script, 200, [](int frame) {
        if (frame == 0) {
            editCameraPosition = Vec3(1.0f, 2.0f, 3.0f);
            testRunning = true;
            boss.healthBar = 400;
        }
    });

    EXPECT_EQ(run.frames[54].state.sceneState, SceneState::Title);
    EXPECT_EQ(run.frames[55].state.sceneState, SceneState::EditMode);
    EXPECT_EQ(run.frames[80].state.sceneState, SceneState::EditMode);
    EXPECT_FALSE(run.frames[80].state.fadingOut);
    EXPECT_EQ(run.frames[106].state.fadeAlpha, 0);
    // Escape is read after the frame's fade step: the fade-out starts with the next frame.
    EXPECT_TRUE(run.frames[110].state.fadingOut);
    EXPECT_EQ(run.frames[110].state.fadeAlpha, 0);
    EXPECT_EQ(run.frames[111].state.fadeAlpha, 5);
    EXPECT_EQ(run.frames[160].state.sceneState, SceneState::EditMode);
    EXPECT_EQ(run.frames[161].state.sceneState, SceneState::Title);
    EXPECT_EQ(run.frames[161].state.fadeAlpha, 255);
    EXPECT_TRUE(run.frames[161].state.fadingIn);
    EXPECT_EQ(run.frames[161].state.titleStep, TitleStep::PressEnter);
    EXPECT_EQ(run.frames[161].state.menuChoice, SceneState::Training);
    EXPECT_EQ(run.frames[170].state.titleStep, TitleStep::ModeSelect);
    for (int f = 170; f < 200; ++f) EXPECT_FALSE(run.frames[f].state.fadingOut) << f;
    EXPECT_EQ(run.frames[199].state.sceneState, SceneState::Title);

    // Entering the edit mode read the tables, stopped the test and placed its camera.
    EXPECT_EQ(editStatus.Hp, 150.0f);
    EXPECT_FALSE(testRunning);
    EXPECT_EQ(editCameraPosition.x, -100.0f);
    EXPECT_EQ(editCameraPosition.y, 50.0f);
    EXPECT_EQ(editCameraTarget.z, 0.0f);
    // Leaving it went through the return to the title: a new duel's boss.
    EXPECT_EQ(boss.healthBar, 1180);
}

// Enter or a click leaves the result screen through a fade and the return to
// the title, which readies a new duel; other keys and a fade-in do nothing.
TEST_F(SceneFlowTest, ResultLeavesOnEnterOrClickThroughTheReturnToTheTitle) {
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "Enter");
        ResetGameGlobals();
        InputScript script;
        script.At(2).Press(KEY_SPACE).At(3).Release(KEY_SPACE);
        if (click)
            script.At(5).Button(MOUSE_INPUT_LEFT, true).At(6).Button(MOUSE_INPUT_LEFT, false);
        else
            script.At(5).Press(KEY_RETURN).At(6).Release(KEY_RETURN);
        GameRun run = RunGame(script, 60, [](int frame) {
            if (frame != 0) return;
            sceneState = SceneState::Result;
            boss.dead = true;
            boss.down = true;
            boss.position = Vec3(5.0f, 0.0f, 5.0f);
            boss.healthBar = 100;
            boss.hp = 0.0f;
            boss.damageAccumulator = 12;
            boss.reactCount = 1;
            boss.hitFlashTimer = 7;
            boss.status.Hp = 1.0f;
            timeScale = 0.0f;
            hitStopCounter = 4.0f;
            titleStep = TitleStep::ModeSelect;
            menuChoice = SceneState::EditMode;
            debugMode = true;
        });
        EXPECT_FALSE(run.frames[2].state.fadingOut);
        EXPECT_TRUE(run.frames[5].state.fadingOut);
        EXPECT_EQ(run.frames[54].state.sceneState, SceneState::Result);
        const FrameRecord& back = run.frames[55];
        EXPECT_EQ(back.state.sceneState, SceneState::Title);
        EXPECT_EQ(back.state.fadeAlpha, 255);
        EXPECT_TRUE(back.state.fadingIn);
        EXPECT_FALSE(back.state.fadingOut);
        EXPECT_EQ(back.state.titleStep, TitleStep::PressEnter);
        EXPECT_EQ(back.state.menuChoice, SceneState::Training);
        EXPECT_EQ(back.state.timeScale, 1.0f);
        EXPECT_EQ(back.state.hitStopCounter, 0.0f);
        EXPECT_TRUE(back.state.debugMode);   // left as it was
        // The boss's duel reset, with the status table read again.
        EXPECT_EQ(back.state.boss.position.x, 0.0f);
        EXPECT_EQ(back.state.boss.position.y, 50.0f);
        EXPECT_EQ(back.state.boss.position.z, 80.0f);
        EXPECT_EQ(boss.status.Hp, 150.0f);
        EXPECT_EQ(boss.hp, 150.0f);
        EXPECT_EQ(boss.healthBar, 1180);
        EXPECT_EQ(boss.damageAccumulator, 0);
        EXPECT_EQ(boss.reactCount, 0);
        EXPECT_FALSE(boss.dead);
        EXPECT_FALSE(boss.down);
        EXPECT_EQ(boss.attackWindowStart, 0.0f);
        EXPECT_EQ(boss.animationSpeed, 0.3f);
        EXPECT_EQ(boss.hitFlashTimer, 7);   // kept through the title
    }
}

TEST_F(SceneFlowTest, ResultIgnoresEnterWhileFadingIn) {
    InputScript script;
    script.At(2).Press(KEY_RETURN).At(3).Release(KEY_RETURN);
    GameRun run = RunGame(script, 6, [](int frame) {
        if (frame != 0) return;
        sceneState = SceneState::Result;
        fadingIn = true;
        fadeAlpha = 100;
    });
    for (int f = 1; f < 6; ++f) {
        EXPECT_FALSE(run.frames[f].state.fadingOut) << f;
        EXPECT_EQ(run.frames[f].state.fadeAlpha, 100) << f;   // the result screen runs no fade-in
    }
}

// Sets up a boss entry as the warp gate leaves it, with the cut-in's goal
// where the camera reset puts it for the player's start (0, 0, -80).
void StartEntry() {
    sceneState = SceneState::BossEntry;
    PlaceFightersApart();
    cameraPosition = Vec3(0.0f, 25.0f, -45.0f);
    cameraTarget = Vec3(0.0f, 30.0f, 80.0f);
    entryGoalPosition = Vec3(0.0f, 20.0f, -105.0f);
    entryGoalTarget = Vec3(0.0f, 15.0f, -80.0f);
    entryCameraDone = false;
    shaking = false;
    shakeFrames = 0;
}

// The letterbox bars show in the boss entry only, under the fade box, which
// every frame draws; with the fade at 255 the bars are hidden too.
TEST_F(SceneFlowTest, LetterboxOnlyInTheBossEntryAndTheFadeBoxEveryFrame) {
    const SceneState plan[] = {SceneState::Title,     SceneState::Training, SceneState::BossEntry,
                               SceneState::BossEntry, SceneState::Battle,   SceneState::Result};
    const int frames = 2 * static_cast<int>(std::size(plan));
    GameRun run = RunGame(InputScript(), frames, [&](int frame) {
        if (frame == 0) StartEntry();   // a cut-in far from its end
        PlaceFightersApart();
        int next = (frame + 1) / 2;
        if (next < static_cast<int>(std::size(plan))) sceneState = plan[next];
        if (frame == 6) fadeAlpha = 255;
    });
    const PackedColor black = PackColor(0, 0, 0);
    for (int f = 0; f < frames; ++f) {
        SCOPED_TRACE(f);
        std::vector<std::vector<double>> boxes;
        for (const KitCall& c : run.Calls(f, "DrawFilledBox")) boxes.push_back(c.args);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), (std::vector<double>{0, 0, 1280, 720, double(black)}));
        const std::vector<double> top = {0, 0, 1280, 50, double(black)}, bottom = {0, 670, 1280, 720, double(black)};
        bool entry = run.frames[f].state.sceneState == SceneState::BossEntry;
        if (entry) {
            ASSERT_GE(boxes.size(), 3u);
            EXPECT_EQ(boxes[boxes.size() - 3], top);
            EXPECT_EQ(boxes[boxes.size() - 2], bottom);
            EXPECT_EQ(run.Calls(f, "DrawFilledBox")[boxes.size() - 3].blendMode, BLEND_NONE);
        } else {
            EXPECT_EQ(std::count(boxes.begin(), boxes.end(), top), 0);
            EXPECT_EQ(std::count(boxes.begin(), boxes.end(), bottom), 0);
        }
        EXPECT_EQ(run.Calls(f, "DrawFilledBox").back().blendParam, run.frames[f].state.fadeAlpha);
    }
    EXPECT_EQ(run.frames[5].state.sceneState, SceneState::BossEntry);
    EXPECT_EQ(run.frames[7].state.fadeAlpha, 255);
}

// The view sinks 0.13 a frame from 30 to 15 (116 frames) while the camera
// stays; then the camera closes in by a hundredth of the way a frame and
// snaps to its goal, which ends the entry in the same frame.
TEST_F(SceneFlowTest, BossEntryCameraSinksThenClosesInAndSnaps) {
    GameRun run = RunGame(InputScript(), 700, [](int frame) {
        if (frame == 0) StartEntry();
    });
    // Frame 1 is the first entry frame; frame 0 is the title's.
    EXPECT_FLOAT_EQ(run.frames[1].state.cameraTarget.y, 29.87f);
    int sinking = 1;
    for (int f = 2; run.frames[f].state.cameraTarget.y != run.frames[f - 1].state.cameraTarget.y; ++f) {
        EXPECT_NEAR(run.frames[f - 1].state.cameraTarget.y - run.frames[f].state.cameraTarget.y, 0.13f, 1e-4f) << f;
        EXPECT_EQ(run.frames[f].state.cameraPosition.z, -45.0f) << f;
        ++sinking;
    }
    EXPECT_EQ(sinking, 116);
    EXPECT_LE(run.frames[116].state.cameraTarget.y, 15.0f);
    EXPECT_GT(run.frames[115].state.cameraTarget.y, 15.0f);

    // The first approach: a hundredth of the 60 units to the goal.
    EXPECT_FLOAT_EQ(run.frames[117].state.cameraPosition.z, -45.6f);
    EXPECT_FLOAT_EQ(run.frames[117].state.cameraPosition.y, 24.95f);
    EXPECT_EQ(run.frames[117].state.sceneState, SceneState::BossEntry);

    int snap = 117;
    while (snap < 700 && run.frames[snap].state.sceneState == SceneState::BossEntry) ++snap;
    ASSERT_LT(snap, 700);
    const FrameRecord& done = run.frames[snap];
    EXPECT_EQ(done.state.sceneState, SceneState::Battle);
    EXPECT_TRUE(done.state.entryCameraDone);
    EXPECT_EQ(done.state.cameraPosition.z, -105.0f);
    EXPECT_EQ(done.state.cameraTarget.z, -80.0f);
    EXPECT_EQ(done.state.cameraTarget.y, 15.0f);
    // Until the snap the target stays on the boss; the snap comes once less
    // than one unit was left.
    EXPECT_EQ(run.frames[snap - 1].state.cameraTarget.z, 80.0f);
    EXPECT_LT(Distance(run.frames[snap - 1].state.cameraPosition, Vec3(0.0f, 20.0f, -105.0f)), 1.0f);
    EXPECT_GE(Distance(run.frames[snap - 2].state.cameraPosition, Vec3(0.0f, 20.0f, -105.0f)), 1.0f);
}

int ReferenceRandom(unsigned int& state) {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767u);
}

TEST(RuntimeRandom, RepeatsTheRuntimesSequenceFromOne) {
    const unsigned int kept = runtimeRandomState;
    runtimeRandomState = 1;
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724};
    for (int value : expected) EXPECT_EQ(DrawRuntimeRandom(), value);
    runtimeRandomState = kept;
}

// The entry jump asks for the shake once it passes time 15; the camera then
// shakes for 30 frames, once per entry however long the request stays; the
// next entry through the warp gate shakes again.
TEST_F(SceneFlowTest, BossEntryShakesOnceFor30Frames) {
    unsigned int random = 0;
    const int secondEntry = 70;
    GameRun run = RunGame(InputScript(), 110, [&](int frame) {
        if (frame == 0) {
            StartEntry();
            cameraTarget.y = 300.0f;   // a long sink keeps the entry going
            boss.state = BossState::EntryJump;
            boss.position.y = 50.0f;
            boss.animations.current.time = 16.0f;
            boss.animations.current.total = 1000.0f;
            random = runtimeRandomState;
        }
        if (frame == secondEntry - 1) {
            sceneState = SceneState::Training;
            player.position = warpGate.position;   // at the gate
        }
    });

    EXPECT_EQ(run.frames[1].state.boss.position.y, 49.0f);
    EXPECT_TRUE(run.frames[1].state.shaking);
    EXPECT_EQ(run.frames[1].state.shakeFrames, 30);
    EXPECT_EQ(run.frames[1].state.cameraPosition.x, 0.0f);   // the shake starts with the next frame
    for (int f = 2; f <= 31; ++f) {
        EXPECT_EQ(run.frames[f].state.shakeFrames, 31 - f) << f;
        EXPECT_FLOAT_EQ(run.frames[f].state.cameraPosition.x, static_cast<float>(ReferenceRandom(random)) / 32767.0f - 0.5f)
            << f;
    }
    for (int f = 32; f < secondEntry; ++f) {
        EXPECT_EQ(run.frames[f].state.shakeFrames, 0) << f;
        EXPECT_TRUE(run.frames[f].state.shaking) << f;
        EXPECT_EQ(run.frames[f].state.cameraPosition.x, run.frames[31].state.cameraPosition.x) << f;
    }
    EXPECT_TRUE(boss.shakeRequest);
    // The boss lands after 50 frames and stays on the ground.
    EXPECT_EQ(run.frames[50].state.boss.position.y, 0.0f);
    EXPECT_EQ(run.frames[60].state.boss.position.y, 0.0f);

    // The warp gate starts a new entry: the cut-in camera and a new shake.
    const FrameRecord& warp = run.frames[secondEntry];
    EXPECT_EQ(warp.state.sceneState, SceneState::BossEntry);
    EXPECT_FALSE(warp.state.shaking);
    EXPECT_EQ(warp.state.cameraYaw, 0.0f);
    EXPECT_EQ(warp.state.cameraPitch, 0.0f);
    EXPECT_EQ(warp.state.cameraTarget.y, 30.0f);
    EXPECT_EQ(warp.state.cameraTarget.z, 80.0f);
    EXPECT_EQ(warp.state.cameraPosition.y, 25.0f);
    EXPECT_EQ(warp.state.cameraPosition.z, -45.0f);   // the player's start, where the gate sent it, + (0, 25, 35)
    EXPECT_TRUE(run.frames[secondEntry + 1].state.shaking);
    EXPECT_EQ(run.frames[secondEntry + 1].state.shakeFrames, 30);
    EXPECT_EQ(run.frames[secondEntry + 30].state.shakeFrames, 1);
}

// The gate counts strictly inside its radius.
TEST_F(SceneFlowTest, WarpGateTriggersOnlyInsideItsRadius) {
    struct Case { float distance; bool warps; };
    for (Case c : {Case{25.0f, false}, Case{24.9f, true}}) {
        SCOPED_TRACE(c.distance);
        ResetGameGlobals();
        GameRun run = RunGame(InputScript(), 3, [&](int frame) {
            if (frame != 0) return;
            PlaceFightersApart();
            sceneState = SceneState::Training;
            player.position = warpGate.position + Vec3(0.0f, 0.0f, c.distance);
        });
        EXPECT_EQ(run.frames[1].state.sceneState, c.warps ? SceneState::BossEntry : SceneState::Training);
    }
}

// The roar plays its effect once, after time 20, at the boss's feet height 18.
TEST_F(SceneFlowTest, BossEntryRoarStartsItsEffectOnce) {
    GameRun run = RunGame(InputScript(), 4, [](int frame) {
        if (frame != 0) return;
        StartEntry();
        cameraTarget.y = 300.0f;
        boss.state = BossState::Roaring;
        boss.animations.current.time = 21.0f;
        boss.animations.current.total = 1000.0f;
        boss.animationSpeed = 0.3f;
    });
    EXPECT_TRUE(boss.effectStarted);
    EXPECT_FALSE(boss.loop);
    EXPECT_EQ(boss.animationSpeed, 0.5f);
}

// After a sword strike the fighters run ten frames with time scale 0; the
// eleventh has 1 again.
TEST_F(SceneFlowTest, HitStopLastsTenFrames) {
    GameRun run = RunGame(InputScript(), 16, [](int frame) {
        if (frame != 0) return;
        PlaceFightersApart();
        sceneState = SceneState::Battle;
        timeScale = 0.0f;
        hitStopCounter = 10.0f;
    });
    for (int f = 1; f <= 10; ++f) {
        EXPECT_EQ(run.frames[f].state.timeScale, 0.0f) << f;
        EXPECT_EQ(run.frames[f].state.hitStopCounter, 10.0f - f) << f;
    }
    for (int f = 11; f < 16; ++f) {
        EXPECT_EQ(run.frames[f].state.timeScale, 1.0f) << f;
        EXPECT_EQ(run.frames[f].state.hitStopCounter, 0.0f) << f;
    }
}

// Fighters closer than 24 are pushed apart from their midpoint.
TEST_F(SceneFlowTest, BattleSeparatesFightersCloserThan24) {
    struct Case { const char* name; Vec3 player, boss, expected; };
    const Case cases[] = {
        {"20 apart", Vec3(0, 0, 0), Vec3(0, 0, 20), Vec3(0, 0, -2)},      // 22 apart after
        {"exactly 24", Vec3(0, 0, 0), Vec3(0, 0, 24), Vec3(0, 0, 0)},     // not pushed
        {"heights", Vec3(0, 0, 0), Vec3(0, 10, 0), Vec3(0, 5, 0)},        // same x and z: the midpoint
        {"diagonal", Vec3(3, 0, 4), Vec3(0, 6, 0), Vec3(1.5f + 7.2f, 3, 2 + 9.6f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGameGlobals();
        GameRun run = RunGame(InputScript(), 2, [&](int frame) {
            if (frame != 0) return;
            sceneState = SceneState::Battle;
            player.position = c.player;
            boss.position = c.boss;
        });
        EXPECT_NEAR(run.frames[1].state.player.position.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(run.frames[1].state.player.position.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(run.frames[1].state.player.position.z, c.expected.z, 1e-5f);
    }
}

// While they stay closer than 24 the push repeats each frame: the gap
// approaches 24 from below.
TEST_F(SceneFlowTest, RepeatedPushesApproach24) {
    GameRun run = RunGame(InputScript(), 5, [](int frame) {
        if (frame != 0) return;
        sceneState = SceneState::Battle;
        player.position = Vec3(0, 0, 0);
        boss.position = Vec3(0, 0, 20);
    });
    const float gaps[] = {22.0f, 23.0f, 23.5f, 23.75f};
    for (int f = 1; f <= 4; ++f)
        EXPECT_FLOAT_EQ(Distance(run.frames[f].state.player.position, run.frames[f].state.boss.position), gaps[f - 1]) << f;
}

// A death switches to the result at once; the rest of that frame (the
// separation among it) still runs.
TEST_F(SceneFlowTest, ADeathEndsTheBattleInTheSameFrame) {
    for (bool playerDies : {false, true}) {
        SCOPED_TRACE(playerDies ? "player" : "boss");
        ResetGameGlobals();
        GameRun run = RunGame(InputScript(), 6, [&](int frame) {
            if (frame == 0) {
                PlaceFightersApart();
                sceneState = SceneState::Battle;
            }
            if (frame == 2) {
                (playerDies ? player.dead : boss.dead) = true;
                player.position = Vec3(0, 0, 60);   // 20 from the boss
            }
        });
        EXPECT_EQ(run.frames[2].state.sceneState, SceneState::Battle);
        EXPECT_EQ(run.frames[3].state.sceneState, SceneState::Result);
        EXPECT_FLOAT_EQ(run.frames[3].state.player.position.z, 58.0f);
        EXPECT_EQ(run.frames[5].state.sceneState, SceneState::Result);
    }
}

TEST_F(SceneFlowTest, F1TogglesTheDebugViewOnlyInTheBattle) {
    InputScript script;
    script.At(1).Press(KEY_F1).At(2).Release(KEY_F1);
    script.At(4).Press(KEY_F1).At(5).Release(KEY_F1);
    script.At(6).Press(KEY_F1).At(7).Release(KEY_F1);
    GameRun run = RunGame(script, 9, [](int frame) {
        if (frame != 2) return;
        PlaceFightersApart();
        sceneState = SceneState::Battle;
    });
    EXPECT_FALSE(run.frames[1].state.debugMode);   // on the title
    EXPECT_TRUE(run.frames[4].state.debugMode);
    EXPECT_FALSE(run.frames[6].state.debugMode);
}

// The duel's drawing: shadows bound around the fighters, the lock-on marker
// over the boss, the arena's edge, and the hit flash set after the boss. The
// battle's boss update counts the timer down before the frame is drawn.
TEST_F(SceneFlowTest, DuelDrawsTheMarkerTheArenaEdgeAndTheHitFlash) {
    struct Case { int timer; bool red; };
    for (Case c : {Case{7, true}, Case{11, false}, Case{10, true}, Case{1, false}, Case{0, false}, Case{59, true}}) {
        SCOPED_TRACE(c.timer);
        ResetGameGlobals();
        InputScript holdK;   // the player's update locks on only while K is held
        holdK.At(0).Press(KEY_K);
        GameRun run = RunGame(holdK, 2, [&](int frame) {
            if (frame != 0) return;
            PlaceFightersApart();
            sceneState = SceneState::Battle;
            boss.hitFlashTimer = c.timer;
            boss.savedColor = FloatColor{0.5f, 0.25f, 0.125f, 1.0f};
            boss.model.model = 9;
        });
        const auto& calls = run.frames[1].calls;
        EXPECT_TRUE(ContainsInOrder(calls, {"BeginShadowMapPass", "EndShadowMapPass", "SetCameraLookAt",
                                            "BindShadowMap", "SetMaterialDiffuse", "DrawImageBillboard",
                                            "BindShadowMap", "DrawSphere", "DrawFilledBox"}));
        auto binds = run.Calls(1, "BindShadowMap");
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_EQ(binds[0].args, (std::vector<double>{0, double(shadowMap)}));
        EXPECT_EQ(binds[1].args, (std::vector<double>{0, -1}));
        auto marker = run.Calls(1, "DrawImageBillboard");
        ASSERT_EQ(marker.size(), 1u);
        EXPECT_EQ(marker[0].args, (std::vector<double>{0, 30, 80, double(targetMarker), TRUE}));
        auto sphere = run.Calls(1, "DrawSphere");
        ASSERT_EQ(sphere.size(), 1u);
        const double edge = PackColor(128, 24, 24);
        EXPECT_EQ(sphere[0].args, (std::vector<double>{0, 0, 0, 210, 32, edge, edge, 0}));
        auto flash = run.Calls(1, "SetMaterialDiffuse");
        ASSERT_EQ(flash.size(), 1u);
        if (c.red)
            EXPECT_EQ(flash[0].args, (std::vector<double>{9, 0, 255, 0, 0, 1}));
        else
            EXPECT_EQ(flash[0].args, (std::vector<double>{9, 0, 0.5, 0.25, 0.125, 1}));
    }
}

TEST_F(SceneFlowTest, NoMarkerWithoutLockOn) {
    GameRun run = RunGame(InputScript(), 2, [](int frame) {
        if (frame != 0) return;
        PlaceFightersApart();
        sceneState = SceneState::Battle;
    });
    EXPECT_TRUE(run.Calls(1, "DrawImageBillboard").empty());
    EXPECT_EQ(run.Calls(1, "DrawSphere").size(), 1u);
    // The title and the result draw no duel.
    EXPECT_TRUE(run.Calls(0, "DrawSphere").empty());
    EXPECT_TRUE(run.Calls(0, "BindShadowMap").empty());
}

}  // namespace
