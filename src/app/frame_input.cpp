// frame_input.cpp - the frame's input snapshot and its pressed/released rules.
#include "common/frame_input.h"

#include <cstring>

#include "kit.h"

// Fills the current table. KeepInputSnapshot must run after the frame's queries and before the
// next call here, or the edges below are lost.
void TakeInputSnapshot() {
    ReadKeyboard(keyState);
    mouseLeft = (ReadMouseButtons() & MOUSE_INPUT_LEFT) != 0;
}

void KeepInputSnapshot() {
    std::memcpy(prevKeyState, keyState, sizeof keyState);
    prevMouseLeft = mouseLeft;
}

// Codes outside 0 to KeyTableSize - 1 answer false instead of indexing the tables.
static bool IsKeyCode(int code) { return code >= 0 && code < KeyTableSize; }

// True only on the frame where the key goes from 0 to 1, so a held key counts once.
bool IsKeyPressed(int code) { return IsKeyCode(code) && keyState[code] == 1 && prevKeyState[code] == 0; }

bool IsKeyReleased(int code) { return IsKeyCode(code) && keyState[code] == 0 && prevKeyState[code] == 1; }

bool IsMouseLeftClicked() { return mouseLeft && !prevMouseLeft; }
