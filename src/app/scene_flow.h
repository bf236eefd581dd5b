// scene_flow.h - the game's top-level state machine: the fades, the
// transitions between title, training, boss entry, battle, result and edit
// mode, the boss entry's cut-in with its shake, the battle frame with its
// hit-stop and hit tests, and the drawing of every state.
//
// The frame loop calls UpdateScene and then DrawScene once per frame; nothing
// else changes the game's state between them.
#pragma once

#include "common/scene_globals.h"

// Frames of a full fade: the alpha moves 5 a frame between 0 and 255.
constexpr int FadeStep = 5;
constexpr int FadeOpaque = 255;
// The arena's radius: the player stays inside it, and its edge is drawn.
constexpr float ArenaRadius = 210.0f;

// The camera shake draws from the C runtime's generator, which the game never
// reseeds: state = state * 214013 + 2531011, yielding (state >> 16) & 32767.
// Starts at 1 with the program; never reset.
extern unsigned int runtimeRandomState;
int DrawRuntimeRandom();

void UpdateScene();
void DrawScene();
// Back to the title after a duel or the edit mode: stages, fighters and camera
// reset for a new duel.
void ResetToTitle();
