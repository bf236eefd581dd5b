// title_screen.h - the title screen (the blinking "Push Enter Key" prompt,
// then the "Game Mode" / "Edit Mode" menu under the title logo) and the result
// screen. The fades and the result screen's keys belong to the scene flow.
#pragma once

enum class TitleStep : int { PressEnter = 0, ModeSelect = 1 };

// Start-up sets all three; ResetToTitle sets titleStep back to PressEnter.
// The blink resumes from its last value whenever the title shows again.
extern TitleStep titleStep;
extern int blinkAlpha;     // alpha of the prompt and the highlight box; runs between -1 and 255
extern bool blinkRising;

// The blink and the title's keys, once per Title frame.
void UpdateTitleScreen();
void DrawTitleScreen();
// The prompt or the menu.
void DrawTitleMenu();
void DrawResultScreen();
