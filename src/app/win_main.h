// win_main.h - the game's entry function and the callbacks it hands out.
#pragma once

#include <cstdint>

#include "kit_types.h"

// Runs the whole game: start-up, the frame loop, shut-down. Returns the
// process exit code: 0 after a normal end, -1 when the kit or the effects
// runtime fails to start.
int WinMain();

// Makes the folder whose data/ holds the game's models, font and images the
// working folder, so that the game's relative paths find them however it was
// started (from build/, the repository's root, a launcher); run before
// WinMain. 0 when they were all found.
int FindGameDataFolder();

// The kit's window-message hook: hands every message of the main window to
// the panels' platform glue, then lets the kit handle it (the result is 0 and
// the kit ignores it).
intptr_t HookWindowProc(void* window, unsigned int message, uintptr_t wparam, intptr_t lparam);

// The effects runtime's file callbacks, through the kit's file layer. Paths
// are code page 932 strings.
FileHandle OpenEffectFile(const char* path);        // non-zero handle, 0 when it cannot be opened
long long GetEffectFileSize(const char* path);      // bytes, -1 when it cannot be opened
