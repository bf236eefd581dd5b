// stages.h - the two stage models (the arena and the training stage) and the
// training stage's warp gate, whose radius ends the training.
#pragma once

#include <string>

#include "effects.h"
#include "fighters/shaded_model.h"
#include "common/game_types.h"

struct StageModel {
    ShadedModel model;
    Vec3 position;
    Vec3 rotation;   // radians
    Vec3 scale;
};

struct WarpGate {
    std::string effectPath = "data/effect/warp/Warp2.efkefc";
    float radius = 25.0f;                 // the training ends when the player comes closer than this
    EffectInstanceHandle instance = -1;   // the playing run of the gate's effect
    bool started = false;                 // the effect has been started at least once
    EffectHandle effect = -1;
    Vec3 position = Vec3(0.0f, 0.0f, 0.0f);   // (0, 0, -200) once loaded
};

constexpr int ArenaStage = 0;
constexpr int TrainingStage = 1;

// Built before the entry point runs (see global_objects.cpp). LoadStage
// loads the models and shaders once and sets the placement and the gate at
// start-up and on every return to the title.
extern StageModel stages[2];
extern WarpGate warpGate;
extern std::string stagePaths[2];   // the arena's and the training stage's model paths

// Loads what is not loaded yet and puts both stages and the gate in place.
void LoadStage();
// Draws the arena.
void DrawStage();
// Draws the training stage and keeps the warp gate's effect playing.
void DrawTrainingStage();
