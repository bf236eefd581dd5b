// frame_input.h - the frame's input snapshot: the key table and the left
// mouse button as they were when the frame began, and as they were in the
// frame before.
//
// Keys that act once per press (menu choices, attacks, rolls, toggles) are
// judged against the snapshot, so every part of the game gets the same answer
// within one frame. Keys that act while held, and the mouse position, are
// asked of the kit (IsKeyDown, ReadMouseButtons, ReadMousePosition) at the
// moment of use and never touch the snapshot.
//
// Key codes are the kit's (DirectInput scan codes, KEY_* in kit_input.h).
#pragma once

constexpr int KeyTableSize = 256;

// Written only by the frame loop: the current pair when a frame begins, the
// previous pair as the frame's last step. All zero until the first frame.
extern char keyState[KeyTableSize];       // 1 = held in this frame's snapshot
extern char prevKeyState[KeyTableSize];   // keyState of the frame before
extern bool mouseLeft;                    // left button held in this frame's snapshot
extern bool prevMouseLeft;                // mouseLeft of the frame before

// Takes this frame's snapshot from the kit (frame loop, after the Backspace test).
void TakeInputSnapshot();
// Keeps this frame's snapshot as the previous one (frame loop, last step).
void KeepInputSnapshot();

// Down in this frame's snapshot and up in the frame before's. Codes outside
// the table are never pressed or released.
bool IsKeyPressed(int code);
// Up in this frame's snapshot and down in the frame before's.
bool IsKeyReleased(int code);
// Left button down in this frame's snapshot and up in the frame before's.
bool IsMouseLeftClicked();
