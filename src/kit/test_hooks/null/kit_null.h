// kit_null.h - the null backend's hooks for tests and tools.
//
// The null backend opens no window: every drawing is accepted (and recorded
// when the recorder runs), frames are not paced, and input comes from the
// test. Frame n begins at the n-th PumpWindowMessages (counting from 0) and
// ends at the n-th FlipScreen.
#pragma once

#include <functional>

// begin runs inside PumpWindowMessages before frame n (set input there);
// end runs inside FlipScreen after frame n was drawn.
void KitNull_SetFrameHooks(std::function<void(int frame)> begin, std::function<void(int frame)> end);
void KitNull_RequestClose();          // the next PumpWindowMessages reports the window closed
int KitNull_FramesFlipped();          // FlipScreen calls since InitializeKit
void KitNull_SetKey(int code, bool down);
void KitNull_SetMouseButtons(int bits);
void KitNull_SetMousePosition(int x, int y);
void KitNull_SetWindowOrigin(int x, int y);   // desktop position reported for the client area
void KitNull_FailNextInit();          // the next InitializeKit fails, as on a machine without a display
