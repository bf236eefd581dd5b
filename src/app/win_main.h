// win_main.h - the game's entry function.
#pragma once

// Runs the whole game: start-up, the frame loop, shut-down. Returns the
// process exit code: 0 after a normal end, -1 when the kit or the effects
// runtime fails to start.
int WinMain();
