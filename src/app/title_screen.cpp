// title_screen.cpp - the title and result screens.
#include "app/title_screen.h"

#include "common/frame_input.h"
#include "app/resources.h"
#include "app/scene_flow.h"
#include "fighters/boss.h"
#include "fighters/player.h"
#include "kit.h"

static constexpr int BlinkStep = 8;

// Runs 255, 247, ..., 7, -1, 7, ..., 255: 32 frames down and 32 up. The
// blend clamps -1 to 0.
static void StepBlink() {
    if (blinkRising) {
        blinkAlpha += BlinkStep;
        if (blinkAlpha >= 255) blinkRising = false;
    } else {
        blinkAlpha -= BlinkStep;
        if (blinkAlpha < 0) blinkRising = true;
    }
}

void UpdateTitleScreen() {
    StepBlink();
    switch (titleStep) {
    case TitleStep::PressEnter:
        // The menu reads its keys from the next frame on, so this press chooses nothing.
        if (IsKeyPressed(KEY_RETURN) || IsMouseLeftClicked()) titleStep = TitleStep::ModeSelect;
        break;
    case TitleStep::ModeSelect:
        // Also during a fade: the choice when the fade-out ends decides.
        if (IsKeyPressed(KEY_UP) || IsKeyPressed(KEY_DOWN))
            menuChoice = menuChoice == SceneState::Training ? SceneState::EditMode : SceneState::Training;
        // Only Enter chooses; a click does nothing here.
        if (IsKeyPressed(KEY_RETURN) && !fadingIn) fadingOut = true;
        break;
    }
}

void DrawTitleMenu() {
    PackedColor white = PackColor(255, 255, 255);
    switch (titleStep) {
    case TitleStep::PressEnter:
        SetBlendMode(BLEND_ALPHA, blinkAlpha);
        DrawPlainText(425, 450, "Push Enter Key", white, 0);
        SetBlendMode(BLEND_NONE, 255);
        break;
    case TitleStep::ModeSelect: {
        int y = menuChoice == SceneState::EditMode ? 588 : 502;
        SetBlendMode(BLEND_ALPHA, blinkAlpha);
        DrawFilledBox(445, y, 810, y + 62, white);
        SetBlendMode(BLEND_NONE, 255);
        DrawFormattedText(448, 510, white, "Game Mode");
        DrawFormattedText(480, 590, white, "Edit Mode");
        break;
    }
    }
}

void DrawTitleScreen() {
    SetTextSize(62);
    DrawTitleMenu();
    SetTextSize(14);
    if (debugMode) {
        // A cross through the screen's centre, left on from the battle's debug view.
        DrawScreenLine(640, 0, 640, 720, PackColor(0, 0, 255), 1);
        DrawScreenLine(0, 360, 1280, 360, PackColor(255, 0, 0), 1);
    }
    // Last, so the logo lies over the menu.
    DrawImage(190, 220, titleLogo, TRUE);
}

void DrawResultScreen() {
    SetTextSize(84);
    // Both texts show, overlapping, when both fighters died in the same frame.
    if (player.dead) DrawFormattedText(440, 260, PackColor(16, 16, 255), " L O S E ");
    if (boss.dead) DrawFormattedText(490, 260, PackColor(255, 16, 16), " W I N ");
    SetTextSize(14);
    // Only Enter and a click leave this screen, whatever the text says.
    DrawFormattedText(588, 430, PackColor(255, 255, 255), "Push Any Key");
}
