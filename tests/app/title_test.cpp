// The title screen: the blink, the prompt, the menu and its keys, the fade
// that leaves it; the result screen's texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/resources.h"
#include "fighters/boss.h"
#include "fighters/player.h"
#include "fighters/stages.h"
#include "support/game_run.h"
#include "kit.h"

namespace {

// Resets the game's globals before each test, because every run drives the same global scene, fade
// and fighter state; tests that call RunGame more than once in a loop reset again themselves.
class TitleTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGameGlobals(); }
};

// All four channels set; expected draw arguments compare it as a double, like every other recorded
// argument.
const PackedColor White = 0xFFFFFFFF;

TEST_F(TitleTest, PromptBlinksDownThenUpFromFullyOpaque) {
    GameRun run = RunGame(InputScript(), 70);
    ASSERT_EQ(run.frames.size(), 70u);
    // frame, blink alpha after the frame's update, alpha the prompt is drawn with
    struct Case { int frame, alpha, drawn; };
    // The alpha falls by 8 per frame from 255: 247 after frame 0, 7 after frame 30 and -1 after
    // frame 31, which is drawn as 0. It then climbs by 8 from -1, so 7 at frame 32 and 255 at
    // frame 63, where it turns down again to 247.
    const Case cases[] = {
        {0, 247, 247}, {1, 239, 239}, {29, 15, 15}, {30, 7, 7}, {31, -1, 0},
        {32, 7, 7}, {33, 15, 15}, {62, 247, 247}, {63, 255, 255}, {64, 247, 247},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(run.frames[c.frame].state.blinkAlpha, c.alpha);
        // A title frame before the menu opens has exactly one plain text call, the prompt.
        auto prompt = run.Calls(c.frame, "DrawPlainText");
        ASSERT_EQ(prompt.size(), 1u);
        EXPECT_EQ(prompt[0].text, "Push Enter Key");
        EXPECT_EQ(prompt[0].args, (std::vector<double>{425, 450, double(White), 0}));
        EXPECT_EQ(prompt[0].blendMode, BLEND_ALPHA);
        // The blend parameter is the blink alpha clamped at 0, so frame 31's -1 draws as 0.
        EXPECT_EQ(prompt[0].blendParam, c.drawn);
    }
    // The title leaves blending off and draws the logo last, over the prompt.
    auto images = run.Calls(5, "DrawImage");
    ASSERT_EQ(images.size(), 1u);
    // The logo image handle loaded at start-up, drawn at 190, 220.
    EXPECT_EQ(images[0].args, (std::vector<double>{190, 220, double(titleLogo), TRUE}));
    EXPECT_EQ(images[0].blendMode, BLEND_NONE);
    // The prompt is drawn at size 62; the size then goes back to 14 before the logo.
    EXPECT_TRUE(ContainsInOrder(run.frames[5].calls, {"SetTextSize", "DrawPlainText", "SetTextSize", "DrawImage"}));
    auto sizes = run.Calls(5, "SetTextSize");
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].args[0], 62);
    EXPECT_EQ(sizes[1].args[0], 14);
}

// The menu opens on Enter or a click and the same press chooses nothing.
TEST_F(TitleTest, EnterOrClickOpensTheMenuWithoutChoosing) {
    // The same checks run once for each input, with the globals reset between runs.
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "Enter");
        ResetGameGlobals();
        InputScript script;
        if (click)
            script.At(3).Button(MOUSE_INPUT_LEFT, true).At(4).Button(MOUSE_INPUT_LEFT, false);
        else
            script.At(3).Press(KEY_RETURN).At(4).Release(KEY_RETURN);
        GameRun run = RunGame(script, 12);
        // The press in frame 3 opens the menu within that same frame.
        EXPECT_EQ(run.frames[2].state.titleStep, TitleStep::PressEnter);
        EXPECT_EQ(run.frames[3].state.titleStep, TitleStep::ModeSelect);
        // The choice stays on Training and no fade starts, neither on the opening press nor on its
        // release in frame 4.
        for (int f = 3; f < 12; ++f) {
            EXPECT_FALSE(run.frames[f].state.fadingOut) << f;
            EXPECT_EQ(run.frames[f].state.sceneState, SceneState::Title) << f;
            EXPECT_EQ(run.frames[f].state.menuChoice, SceneState::Training) << f;
        }
        // From the frame it opens, the menu replaces the prompt.
        EXPECT_TRUE(run.Calls(3, "DrawPlainText").empty());
        // The two menu entries, with Game Mode at y 510 and Edit Mode at y 590.
        auto texts = run.Calls(3, "DrawFormattedText");
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "Game Mode");
        EXPECT_EQ(texts[0].args, (std::vector<double>{448, 510, double(White)}));
        EXPECT_EQ(texts[1].text, "Edit Mode");
        EXPECT_EQ(texts[1].args, (std::vector<double>{480, 590, double(White)}));
        EXPECT_EQ(texts[1].blendMode, BLEND_NONE);
    }
}

// The menu opens in frame 1; a click in frame 4 never starts a fade, so clicks only open the menu.
TEST_F(TitleTest, AClickOnTheMenuChoosesNothing) {
    InputScript script;
    script.At(1).Press(KEY_RETURN).At(2).Release(KEY_RETURN);
    script.At(4).Button(MOUSE_INPUT_LEFT, true).At(5).Button(MOUSE_INPUT_LEFT, false);
    GameRun run = RunGame(script, 8);
    for (int f = 1; f < 8; ++f) EXPECT_FALSE(run.frames[f].state.fadingOut) << f;
}

// The highlight box blinks under the chosen entry; Up and Down both toggle,
// and both in one frame toggle once.
TEST_F(TitleTest, UpAndDownToggleTheChoice) {
    InputScript script;
    script.At(1).Press(KEY_RETURN).At(2).Release(KEY_RETURN);
    script.At(4).Press(KEY_DOWN).At(5).Release(KEY_DOWN);
    script.At(6).Press(KEY_DOWN).At(7).Release(KEY_DOWN);
    script.At(8).Press(KEY_UP).At(9).Release(KEY_UP);
    // Up and Down pressed together in frame 10 toggle once, from EditMode back to Training.
    script.At(10).Press(KEY_UP).Press(KEY_DOWN).At(11).Release(KEY_UP).Release(KEY_DOWN);
    GameRun run = RunGame(script, 14);

    // The highlight box's top edge is 502 under Game Mode and 588 under Edit Mode; the box spans x
    // 445 to 810 and is 62 high.
    struct Case { int frame; SceneState choice; int boxY; };
    const Case cases[] = {
        {3, SceneState::Training, 502}, {4, SceneState::EditMode, 588}, {5, SceneState::EditMode, 588},
        {6, SceneState::Training, 502}, {8, SceneState::EditMode, 588}, {10, SceneState::Training, 502},
        {13, SceneState::Training, 502},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(run.frames[c.frame].state.menuChoice, c.choice);
        // The highlight comes first and the full-screen fade box last.
        auto boxes = run.Calls(c.frame, "DrawFilledBox");
        ASSERT_GE(boxes.size(), 2u);   // the highlight, then the fade box
        EXPECT_EQ(boxes[0].args, (std::vector<double>{445, double(c.boxY), 810, double(c.boxY + 62), double(White)}));
        EXPECT_EQ(boxes[0].blendMode, BLEND_ALPHA);
        // The highlight blinks with the same clamped blink alpha as the prompt.
        EXPECT_EQ(boxes[0].blendParam, std::max(run.frames[c.frame].state.blinkAlpha, 0));
    }
}

// Enter on the menu fades to black in 51 frames, switches in the 51st and the
// new state fades in over 51 more.
TEST_F(TitleTest, EnterFadesOutToTheChoiceAndItFadesIn) {
    // Runs once with the default choice and once after Down moves it to Edit Mode.
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "Edit Mode" : "Game Mode");
        ResetGameGlobals();
        InputScript script;
        script.At(1).Press(KEY_RETURN).At(2).Release(KEY_RETURN);
        if (edit) script.At(3).Press(KEY_DOWN).At(4).Release(KEY_DOWN);
        const int start = 5;
        script.At(start).Press(KEY_RETURN).At(start + 1).Release(KEY_RETURN);
        // Keep the player away from the warp gate so the training goes on.
        GameRun run = RunGame(script, start + 110, [](int frame) {
            if (frame == 0) {
                player.position = Vec3(0.0f, 0.0f, -80.0f);
                warpGate.position = Vec3(0.0f, 0.0f, -200.0f);
            }
        });
        const SceneState target = edit ? SceneState::EditMode : SceneState::Training;

        // The alpha rises by 5 per frame from the Enter frame: 5 at start, 250 at start + 49 (5
        // times 50), and 255 at start + 50, where the state switches and the fade reverses.
        EXPECT_EQ(run.frames[start - 1].state.fadeAlpha, 0);
        EXPECT_EQ(run.frames[start].state.fadeAlpha, 5);
        EXPECT_TRUE(run.frames[start].state.fadingOut);
        EXPECT_EQ(run.frames[start + 49].state.fadeAlpha, 250);
        EXPECT_EQ(run.frames[start + 49].state.sceneState, SceneState::Title);
        EXPECT_EQ(run.frames[start + 50].state.fadeAlpha, 255);
        EXPECT_EQ(run.frames[start + 50].state.sceneState, target);
        EXPECT_FALSE(run.frames[start + 50].state.fadingOut);
        EXPECT_TRUE(run.frames[start + 50].state.fadingIn);
        // It falls by 5 per frame: 250 at start + 51, 5 at start + 100, and 0 at start + 101,
        // where the fade-in ends.
        EXPECT_EQ(run.frames[start + 51].state.fadeAlpha, 250);
        EXPECT_EQ(run.frames[start + 100].state.fadeAlpha, 5);
        EXPECT_TRUE(run.frames[start + 100].state.fadingIn);
        EXPECT_EQ(run.frames[start + 101].state.fadeAlpha, 0);
        EXPECT_FALSE(run.frames[start + 101].state.fadingIn);
        EXPECT_EQ(run.frames[start + 105].state.sceneState, target);

        // The fade box is drawn in every frame with the fade's alpha.
        for (int f = 0; f < start + 110; ++f) {
            auto boxes = run.Calls(f, "DrawFilledBox");
            ASSERT_FALSE(boxes.empty()) << f;
            const KitCall& fade = boxes.back();
            EXPECT_EQ(fade.args, (std::vector<double>{0, 0, 1280, 720, double(PackColor(0, 0, 0))})) << f;
            EXPECT_EQ(fade.blendMode, BLEND_ALPHA) << f;
            EXPECT_EQ(fade.blendParam, run.frames[f].state.fadeAlpha) << f;
        }
    }
}

// The fade starts in frame 3 and switches in frame 53 (3 + 50); Down in frame 30 moves the choice
// mid-fade, so the switch goes to Edit Mode.
TEST_F(TitleTest, DownDuringTheFadeOutChangesWhereItLeads) {
    InputScript script;
    script.At(1).Press(KEY_RETURN).At(2).Release(KEY_RETURN);
    script.At(3).Press(KEY_RETURN).At(4).Release(KEY_RETURN);
    script.At(30).Press(KEY_DOWN).At(31).Release(KEY_DOWN);
    GameRun run = RunGame(script, 60);
    EXPECT_EQ(run.frames[52].state.sceneState, SceneState::Title);
    EXPECT_EQ(run.frames[53].state.sceneState, SceneState::EditMode);
}

// A key already down in frame 0 counts as a new press, so it opens the menu but does not also
// choose.
TEST_F(TitleTest, AKeyHeldWhenTheGameStartsCountsAsPressedInTheFirstFrame) {
    InputScript script;
    script.At(0).Press(KEY_RETURN);
    GameRun run = RunGame(script, 5);
    EXPECT_EQ(run.frames[0].state.titleStep, TitleStep::ModeSelect);
    for (int f = 0; f < 5; ++f) EXPECT_FALSE(run.frames[f].state.fadingOut) << f;
}

// The F1 cross shows on the title only while the debug view is on, and the
// title has no key that toggles it.
TEST_F(TitleTest, DebugCrossFollowsTheDebugView) {
    // F1 in frame 2 toggles nothing on the title; the hook turns the debug view on after frame 4,
    // so frame 5 is the first to show the cross.
    InputScript script;
    script.At(2).Press(KEY_F1).At(3).Release(KEY_F1);
    GameRun run = RunGame(script, 8, [](int frame) {
        if (frame == 4) debugMode = true;
    });
    for (int f = 0; f <= 4; ++f) {
        EXPECT_FALSE(run.frames[f].state.debugMode) << f;
        EXPECT_TRUE(run.Calls(f, "DrawScreenLine").empty()) << f;
    }
    auto lines = run.Calls(5, "DrawScreenLine");
    ASSERT_EQ(lines.size(), 2u);
    // A vertical line at x 640 and a horizontal one at y 360 cross at the screen's centre.
    EXPECT_EQ(lines[0].args, (std::vector<double>{640, 0, 640, 720, double(PackColor(0, 0, 255)), 1}));
    EXPECT_EQ(lines[1].args, (std::vector<double>{0, 360, 1280, 360, double(PackColor(255, 0, 0)), 1}));
}

TEST_F(TitleTest, ResultScreenShowsWhoWon) {
    struct Case { bool playerDead, bossDead, lose, win; };
    // With both fighters dead both headings show, LOSE first; with neither dead only the prompt
    // shows.
    const Case cases[] = {
        {true, false, true, false}, {false, true, false, true}, {true, true, true, true}, {false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player dead " << c.playerDead << ", boss dead " << c.bossDead);
        ResetGameGlobals();
        // The hook switches to the result after frame 0, so frame 1 is the first result frame.
        GameRun run = RunGame(InputScript(), 3, [&](int frame) {
            if (frame != 0) return;
            sceneState = SceneState::Result;
            player.dead = c.playerDead;
            boss.dead = c.bossDead;
        });
        std::vector<std::string> texts;
        for (const KitCall& t : run.Calls(1, "DrawFormattedText")) texts.push_back(t.text);
        std::vector<std::string> expected;
        if (c.lose) expected.push_back(" L O S E ");
        if (c.win) expected.push_back(" W I N ");
        expected.push_back("Push Any Key");
        EXPECT_EQ(texts, expected);
        auto all = run.Calls(1, "DrawFormattedText");
        EXPECT_EQ(all.back().args, (std::vector<double>{588, 430, double(White)}));
        if (c.lose) {
            EXPECT_EQ(all[0].args, (std::vector<double>{440, 260, double(PackColor(16, 16, 255))}));
        }
        if (c.win) {
            // WIN is the second text when LOSE is also shown and the first otherwise.
            EXPECT_EQ(all[c.lose ? 1 : 0].args, (std::vector<double>{490, 260, double(PackColor(255, 16, 16))}));
        }
        auto sizes = run.Calls(1, "SetTextSize");
        ASSERT_EQ(sizes.size(), 2u);
        // The headings use size 84, which goes back to 14 afterwards.
        EXPECT_EQ(sizes[0].args[0], 84);
        EXPECT_EQ(sizes[1].args[0], 14);
    }
}

}  // namespace
